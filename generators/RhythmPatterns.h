#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <utility>
#include <vector>

// One rhythm-gate pattern: a tile of `lengthBeats` whose hits are the sounding spans
// (start, end) in beats, in rising order of start.
struct RhythmPreset
{
    juce::String name;
    double lengthBeats = 4.0;
    std::vector<std::pair<double, double>> hits;
};

// The twelve built-in patterns, "Straight 8ths" first.
std::vector<RhythmPreset> rhythmPresets();

// The pieces of a note starting at `offset` and lasting `length` beats, cut by the pattern laid
// end to end from the note's start; each hit keeps (1 - gap) of its span, at least 0.01 beat.
// Empty for a pattern without hits or shorter than 0.001 beat.
std::vector<std::pair<double, double>> gatePieces (const RhythmPreset& preset, double gapPercent, double offset,
                                                   double length);

// A pattern made from the notes of a Standard MIDI File (timestamps in ticks as read): notes are
// paired by number across all tracks, ticks turned into beats by the file's ticks per quarter
// note whatever its tempo changes, the length rounded up to whole bars of four beats. Nothing
// when the file holds no complete note or no usable time division.
std::optional<RhythmPreset> rhythmPresetFromMidi (const juce::MidiFile& file, const juce::String& name);

// Reads the bytes of a Standard MIDI File and makes a pattern of the given name; nothing when the
// bytes are no MIDI file or hold no complete note.
std::optional<RhythmPreset> importRhythmMidiData (const void* data, size_t numBytes, const juce::String& name);

// Reads a Standard MIDI File and makes a pattern named after the file; nothing when the file
// cannot be read or holds no complete note.
std::optional<RhythmPreset> importRhythmMidiFile (const juce::File& file);
