#pragma once

#include <vector>

// One chord the stamp tool can place: its button label and its semitones above the root,
// ascending, starting with 0.
struct StampChord
{
    const char* name;
    std::vector<int> intervals;
};

constexpr int numStampFamilies = 6;

// The chords of a family (0 Single, 1 Intervals, 2 Triads, 3 7ths, 4 Extended, 5 Special);
// any other value gives the Single list. The lists live for the whole run.
const std::vector<StampChord>& stampChordsForFamily (int family);

// "Single" .. "Special"; "Single" for any other value.
const char* stampFamilyName (int family);

// The chord at an index of a family, the index clamped into the list.
const StampChord& stampChordAt (int family, int chordIndex);

// The chord voiced in an inversion: the lowest note raised an octave that many times (at most
// count - 1), relative to the new lowest note.
std::vector<int> invertChordIntervals (const std::vector<int>& intervals, int inversion);

// "Root", "1st Inv" .. "5th Inv" (every inversion a chord of the tables reaches); "Root" for
// every other value.
const char* stampInversionName (int inversion);
