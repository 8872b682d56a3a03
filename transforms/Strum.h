#pragma once

#include "engine/NoteStore.h"
#include "pianoroll/view/PianoRollToolSettings.h"

#include <random>
#include <set>
#include <vector>

// Strumming: the selected notes' starts spread one after another over an amount of beats. Pure
// arithmetic here; the store is written through updates of whole notes, so a restore from
// copies gives back every note exactly, curves included.

// The next uniform number in [0, 1) with 53 bits: two outputs a then b, (b * 2^21 + a / 2^11) / 2^53.
double uniformFromTwister (std::mt19937& generator);

// Where a strummed note goes: its new start and length.
struct StrumMove
{
    int id = -1;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
};

// The moves of every selected note of `notes` (the view's copy, whose order Random keeps): none
// for fewer than two selected notes or an amount below 0.001 beat. With Maintain a note keeps its
// end, however small the amount leaves it (never under 1/32 beat, or its own length when it is
// shorter than that).
std::vector<StrumMove> strumMoves (const NoteList& notes, const std::set<int>& selectedIds, const StrumSettings& settings);

// The notes after the strum: copies of `notes` with the moves applied. With Maintain the start
// is trimmed and the curves keep their beats; otherwise the whole note moves later and its
// curves move with it. Only the moved notes are returned.
NoteList strummedNotes (const NoteList& notes, const std::set<int>& selectedIds, const StrumSettings& settings);

// What a strum does to the notes' curves: with Maintain it trims their starts (the points keep
// their beats), otherwise it moves the notes whole (the points keep their places in them).
CurveChangeKind strumChangeKind (const StrumSettings& settings) noexcept;

// The quick strum of the selected notes of `notes`: one undo step, taken only when a note moves;
// false when none did.
bool applyQuickStrum (NoteStore& store, const NoteList& notes, const std::set<int>& selectedIds, const StrumSettings& settings);
