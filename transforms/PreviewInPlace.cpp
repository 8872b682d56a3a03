/*
 * Carries a dialog's results onto the notes it works on and keeps no state of its own: the
 * protocol object holds the session. Previews and Apply both compute from keptSources(), so a new
 * result replaces the last preview instead of building on it.
 */
#include "transforms/PreviewInPlace.h"

namespace PreviewInPlace
{
bool begin (GeneratorDialogProtocol& protocol)
{
    auto& roll = protocol.roll;
    if (roll.selection.selectedNoteIds.empty())
        return false;
    roll.helpCard.showHelpOverlay = false;
    return protocol.beginOnSelection();
}

void preview (GeneratorDialogProtocol& protocol, const Results& results)
{
    protocol.writePreview (results.make (protocol.keptSources()), results.kind);
    protocol.refresh();
}

void apply (GeneratorDialogProtocol& protocol, const Results& results)
{
    // Written afresh, since the settings may differ from those of the last preview.
    protocol.writePreview (results.make (protocol.keptSources()), results.kind);
    protocol.applyPreview();
    protocol.close();
    protocol.refresh();
}

void cancel (GeneratorDialogProtocol& protocol)
{
    protocol.revertPreview();
    protocol.close();
    protocol.refresh();
}

void rebased (GeneratorDialogProtocol& protocol, const Results& results)
{
    if (protocol.keptSources().empty())
        cancel (protocol);
    else
        preview (protocol, results);
}
} // namespace PreviewInPlace

bool writeNotesAsOneStep (NoteStore& store, const NoteList& notes, CurveChangeKind kind)
{
    if (notes.empty())
        return false;
    // Before the update, so that the step holds the notes as they were.
    store.pushUndoSnapshot();
    store.updateNotes (notes, kind);
    return true;
}
