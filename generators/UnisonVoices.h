#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <vector>

// Detune offsets in semitones, lowest first, evenly spaced from -detune to +detune. An odd
// count has one voice at exactly 0 (the source pitch); an even count has none. Fewer than two
// voices give an empty list.
std::vector<double> unisonVoiceOffsets (int voices, double detuneSemitones);

// The voice notes for one source note: one copy per offset, its pitch curve raised by the
// offset weighted by the depth curve (0..1 over note time), its pitch LFO regions raised by the
// full offset. Empty when voices < 2 or the detune is below 0.0001 semitone. Every copy keeps
// the source's id and other fields; the owner gives new ids when it stores them.
std::vector<NoteData> buildUnisonVoices (const NoteData& source, int voices, double detuneSemitones,
                                         const PointList& depth);

// The detune value after a switch of the unit shown: semitones become cents (x 100) and back
// (/ 100). Switching to the unit already shown leaves the value as it is.
double convertDetuneUnit (double value, bool fromCents, bool toCents) noexcept;

// The read-out of a detune value in the unit shown: "200 c" or "2.00 st".
juce::String formatDetune (double value, bool cents);

// The label of one voice on the voice strip, o in semitones: "+200c", "-67c" or "+2.00st".
juce::String formatVoiceOffset (double offsetSemitones, bool cents);
