#pragma once

#include "transforms/GeneratorDialogProtocol.h"

#include <functional>

// The dialogs that preview onto the selected notes themselves (ramp, strum): every preview
// rewrites the notes from their copies taken at opening, and the one undo step is taken at
// Apply, after those copies went back, so that it returns to the notes as they were.
namespace PreviewInPlace
{
// Steps 1 and 2 without an undo step: nothing without a selection; the help card goes, the
// open dialog of this kind is cancelled and the selected notes are copied. False when none of
// them is in the store.
bool begin (GeneratorDialogProtocol& protocol);

// Apply: the copies go back, the undo step is taken, `write` writes the result from the copies,
// and the dialog closes.
void apply (GeneratorDialogProtocol& protocol, const std::function<void (const NoteList& sources)>& write);

// Cancel: the copies go back whole (curves included) and the dialog closes; no undo step.
void cancel (GeneratorDialogProtocol& protocol);
} // namespace PreviewInPlace

// Writes `notes` over the stored notes of their ids behind one undo step; nothing, and no step,
// for an empty list. The quick forms of the keys end here.
bool writeNotesAsOneStep (NoteStore& store, const NoteList& notes);
