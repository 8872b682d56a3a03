#pragma once

#include "transforms/GeneratorDialogProtocol.h"

#include <functional>

// The dialogs that preview onto the selected notes themselves (ramp, strum): every preview
// rewrites the notes from the document's notes as Cancel would leave them (an edit made meanwhile
// stays), and the one undo step is taken at Apply, holding those notes.
namespace PreviewInPlace
{
// What a dialog makes of the notes it works on (the notes it leaves out stay as they are), and
// what that does to their curves (a note whose span it changes keeps its points at their beats,
// or in their places), so that their LFO regions go where their points went.
struct Results
{
    std::function<NoteList (const NoteList& keptSources)> make;
    CurveChangeKind kind;
};

// Steps 1 and 2: nothing without a selection; the help card goes, the open dialog of this kind
// is cancelled and the selected notes are gathered. False when none of them is in the store.
bool begin (GeneratorDialogProtocol& protocol);

// A preview: the results are written over the notes as the dialog's preview.
void preview (GeneratorDialogProtocol& protocol, const Results& results);

// Apply: the final results are written, the undo step is taken (the notes as they were) and the
// preview kept; the dialog closes.
void apply (GeneratorDialogProtocol& protocol, const Results& results);

// Cancel: what the previews changed goes back, on the notes that still exist; no undo step.
void cancel (GeneratorDialogProtocol& protocol);

// The store rebased the preview (an older dialog beneath it was cancelled): the results are
// written again over the notes as they are left, or the dialog cancels when none is left.
void rebased (GeneratorDialogProtocol& protocol, const Results& results);
} // namespace PreviewInPlace

// Writes `notes` over the stored notes of their ids behind one undo step; nothing, and no step,
// for an empty list. `kind` is what the writer did to their curves. The quick forms of the keys
// end here.
bool writeNotesAsOneStep (NoteStore& store, const NoteList& notes, CurveChangeKind kind);
