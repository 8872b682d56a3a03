#pragma once

#include "engine/NoteData.h"

#include <array>

// Rate choices of the arpeggiator (dialog knob and stamp tool), index 0..6.
struct ArpRate
{
    double stepBeats;
    const char* label;
};

inline constexpr std::array<ArpRate, 7> arpRateTable { { { 4.0, "1 Bar" },
                                                         { 2.0, "1/2" },
                                                         { 1.0, "1/4" },
                                                         { 0.5, "1/8" },
                                                         { 0.25, "1/16" },
                                                         { 0.125, "1/32" },
                                                         { 0.0625, "1/64" } } };

namespace ArpNoteType
{
constexpr int plain = 0;   // step as chosen
constexpr int dotted = 1;  // step x 1.5
constexpr int triplet = 2; // step x 2/3
} // namespace ArpNoteType

namespace ArpPattern
{
constexpr int up = 0;
constexpr int down = 1;
constexpr int upDown = 2; // ping-pong without repeating the top and bottom notes
constexpr int random = 3; // mt19937 seeded with the seed
} // namespace ArpPattern

// Cuts the span from the earliest start to the latest end of `notes` into equal steps and, at
// each step, emits one of the notes sounding then (chosen by the pattern among them, lowest
// first) as a new default note of step x gate beats (at least 0.01, never past the latest end).
// A step with nothing sounding emits nothing and does not advance the pattern. The result is in
// time order. Pure: reads only its arguments.
NoteList arpeggiate (const NoteList& notes, double stepBeats, int noteType, double gate, int pattern, int seed);
