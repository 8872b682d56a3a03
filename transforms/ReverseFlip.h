#pragma once

#include "engine/NoteStore.h"

#include <set>

// The two one-shot mirrors of a selection. Reverse mirrors the notes in time within the group's
// span, and every curve and LFO region inside a note runs backwards; flip mirrors the notes in
// pitch within the group's range, and every pitch bend and pitch LFO goes the other way. Both
// keep everything else of a note (chop settings, colours, velocities) as it was.

// The mirrored copies, in the order given; empty stays empty.
NoteList reverseNotes (NoteList notes);
NoteList flipNotes (NoteList notes);

// One curve mirrored in time: t -> 1 - t with the handles swapped and mirrored, sorted by time.
void reverseCurve (PointList& curve);

// The selected notes of the store mirrored, one undo step; false (and no step) when none of the
// ids is in the store.
bool reverseSelectedNotes (NoteStore& store, const std::set<int>& ids);
bool flipSelectedNotesVertically (NoteStore& store, const std::set<int>& ids);
