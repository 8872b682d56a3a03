#pragma once

#include "engine/NoteStore.h"

#include <set>
#include <utility>
#include <vector>

// Tuning selected pitch points to just intonation: each point snaps to its nearest semitone and
// then takes that semitone's correction above the chosen root. Whole notes are retuned by
// applyJustTuning (generators/JustTuning.h).

// One selected point as the tune dialog lists it: a note of the point's sounding semitone (its
// id the owning note's, start at the point's beat, length 0), and the owning note's number, by
// which the dialog is placed.
struct TunePointNote
{
    NoteData note;
    int ownerNoteNumber = 60;
};

// The selected points in the set's order; pairs whose note or index is missing are left out.
std::vector<TunePointNote> tunePointNotes (const NoteList& notes, const std::set<std::pair<int, int>>& points);

// The value a point of `value` semitones on note `noteNumber` takes: its nearest semitone plus
// the just correction of that semitone above `root` in `scale`.
double tunedPointValue (int noteNumber, double value, int root, int scale) noexcept;

// Retunes the points of `notes` (the view's copy) named in `points`, in the set's order; points
// that are gone are skipped. No undo step of its own.
void tunePoints (NoteStore& store, const NoteList& notes, const std::set<std::pair<int, int>>& points, int root, int scale);
