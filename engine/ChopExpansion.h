#pragma once

#include "engine/NoteData.h"

#include <cstddef>
#include <cstdint>

// Chopped notes play, and bake, as a run of slice notes cut from their ChopSettings.

// Number of slices the note plays as; 0 when it plays unsliced.
size_t chopSliceCount (const NoteData& note) noexcept;

// Writes playback slice `sliceIndex` (< chopSliceCount) of `note` into `slice` under the id
// `sliceId`, reusing the capacity of slice's lists. Slices carry the note's pitch and expression
// curves re-timed into the slice, its velocities, edited flags and ghosting.
void buildChopSlice (const NoteData& note, size_t sliceIndex, int32_t sliceId, NoteData& slice);

// Each note in order: its slices when it is chopped, else an unchanged copy. The slices are
// numbered -1, -2, ... through the whole list, so no two share an id and none has a note's id;
// the same list always gets the same ids. (The store's playback list keeps a note's slice ids
// across edits: ChopSliceIds.)
NoteList expandChoppedNotes (const NoteList& notes);

// The same into a caller-owned list, assigning into its existing elements: on the audio thread
// it allocates nothing once `out` has held a list of the same shape. `notes` and `out` may be
// the same list only at the cost of a copy.
void expandChoppedNotes (const NoteList& notes, NoteList& out);

// The slices that baking turns into document notes (ids 0, the store numbers them): what
// playback plays, plus the note's drawing colours and line width.
NoteList bakeChopSlices (const NoteData& note);
