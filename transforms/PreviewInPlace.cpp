#include "transforms/PreviewInPlace.h"

namespace PreviewInPlace
{
bool begin (GeneratorDialogProtocol& protocol)
{
    auto& roll = protocol.roll;
    if (roll.selection.selectedNoteIds.empty())
        return false;
    roll.helpCard.showHelpOverlay = false;
    protocol.cancelOpen();
    roll.syncNotesFromModel();
    return protocol.gather (roll.selection.selectedNoteIds);
}

void apply (GeneratorDialogProtocol& protocol, const std::function<void (const NoteList&)>& write)
{
    const auto sources = protocol.session.sources;
    protocol.store().restoreNotes (sources);
    protocol.takeUndoStep();
    write (sources);
    protocol.close();
    protocol.refresh();
}

void cancel (GeneratorDialogProtocol& protocol)
{
    protocol.store().restoreNotes (protocol.session.sources);
    protocol.close();
    protocol.refresh();
}
} // namespace PreviewInPlace

bool writeNotesAsOneStep (NoteStore& store, const NoteList& notes)
{
    if (notes.empty())
        return false;
    store.pushUndoSnapshot();
    for (const auto& n : notes)
        store.updateNote (n.id, n);
    return true;
}
