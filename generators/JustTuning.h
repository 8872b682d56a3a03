#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

class NoteStore;

enum TuningScale
{
    justMajor = 0,
    justMinor = 1,
    pythagorean = 2
};

// The correction in cents added to the equal-tempered pitch of a note `interval` semitones above
// the root (any interval, wrapped into 0..11); 0 for an unknown scale.
double justTuningCents (int interval, int scale) noexcept;

// "C" .. "B" for any note number (wrapped into 0..11).
juce::String pitchClassName (int n);

// A note name with its octave (60 gives "C5").
juce::String noteNameWithOctave (int n);

// A pitch with an offset in semitones, named by the nearest semitone with the remaining cents:
// (60, 0.12) "C5 +12¢", (60, 0.6) "C#5 -40¢", (60, 0.004) "C5".
juce::String formatPitchLabel (int pitch, double offsetSemitones);

// True when the notes, taken relative to the root, hold a minor third and no major third.
bool detectMinor (const std::vector<NoteData>& notes, int root);

// The root and scale guessed for a set of notes: the lowest note's pitch class, minor or major.
struct TuningGuess
{
    int root = 0;
    int scale = justMajor;
};
TuningGuess guessTuning (const std::vector<NoteData>& notes);

// One line per note: "E5   -13.7¢  (flatter)\n" or "C5   no change\n". The notes as given.
juce::String tuningCorrectionList (const std::vector<NoteData>& notes, int root, int scale);

// Raises the pitch curve of each selected note by its correction (a note without points gets a
// flat curve at the correction); the root's own notes stay as they are.
void applyJustTuning (NoteStore& store, const std::set<int>& selectedIds, int root, int scale);
