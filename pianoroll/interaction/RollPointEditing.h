#pragma once

#include "engine/NoteSequence.h"
#include "engine/NoteStore.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "pianoroll/view/RollState.h"

// Edits the mouse handlers share: putting a pitch point on a note and selecting the notes under a
// box. (A note's LFO regions stay on their points through every change of its curves: the note
// store sees to it.)

// Adds a point to the note's pitch curve in the store. The first point put on a flat note (as the
// view saw it) is framed by points of value 0 at the note's start and end, unless it lies within
// 0.01 of that end itself. Takes no undo snapshot; the caller syncs.
void insertPitchPoint (NoteStore& store, NoteSequence viewNotes, int noteId, double time, double semitones);

// Selects the audible notes under the box (corners in pixels, any order): flat notes by their
// rectangle shrunk by 2 px, bent notes by their drawn curve within 0.3 row. Without `additive`
// the note and point selections are replaced; the focused note becomes the smallest selected id.
void selectNotesInRect (const RollGeometry& g, NoteSequence notes, RollSelection& selection,
                        float x1, float y1, float x2, float y2, bool additive);
