#pragma once

#include "pianoroll/interaction/RollHitTesting.h"

#include <set>

// The notes a press on the note area reaches, so that the dialogs previewing them can close
// before the press edits anything: a preview is a proposal on screen, and a gesture aimed at what
// it shows must work on the document instead. Side-effect-free, over the notes as the roll shows
// them.

// Every note with a part under the press: its body (ghosted or not), a pitch point, a bezier
// handle, a curve or LFO segment, or the curve-end chevron of a selected bent note.
std::set<int> notesUnderPress (const RollGeometry& g, NoteSequence notes, const RollSelection& selection,
                               juce::Point<float> position);

// What a press may edit: the notes under it and, when one of them is selected or the press is on
// a handle of the selection box, every selected note and the notes of the selected points (a
// drag moves them together).
std::set<int> notesAPressMayEdit (const std::set<int>& under, const RollSelection& selection, bool onSelectionHandle);
