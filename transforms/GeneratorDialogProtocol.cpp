#include "transforms/GeneratorDialogProtocol.h"

GeneratorDialogProtocol::~GeneratorDialogProtocol()
{
    cancelOpenEdit = nullptr;
    openDialogToken.reset();
    open.reset();
}

void GeneratorDialogProtocol::cancelOpen()
{
    if (open == nullptr)
        return;

    // Taken out first: the cancel closes the dialog, which empties this slot.
    auto cancel = std::move (cancelOpenEdit);
    cancelOpenEdit = nullptr;
    if (cancel)
        cancel();
    close();
}

void GeneratorDialogProtocol::cancelAndDestroy()
{
    destroyingNow = true;
    cancelOpen();
    destroyingNow = false;
}

bool GeneratorDialogProtocol::beginOnSelection()
{
    if (roll.selection.selectedNoteIds.empty())
        return false;
    cancelOpen();
    roll.syncNotesFromModel();
    if (! gather (roll.selection.selectedNoteIds))
        return false;
    takeUndoStep();
    return true;
}

bool GeneratorDialogProtocol::gather (const std::set<int>& ids)
{
    session.sources.clear();
    for (const auto& note : store().getNotes())
        if (ids.count (note.id) != 0)
            session.sources.push_back (note);
    session.savedSelection = roll.selection;
    return ! session.sources.empty();
}

void GeneratorDialogProtocol::takeUndoStep()
{
    session.undoStep = store().pushUndoSnapshot();
}

void GeneratorDialogProtocol::withdrawUndoStep()
{
    store().withdrawUndoSnapshot (session.undoStep);
    session.undoStep = nullptr;
}

void GeneratorDialogProtocol::showPreviewNotes (const NoteList& generated)
{
    removePreviewNotes();
    for (const auto& note : generated)
        session.previewIds.push_back (store().addNote (note));
    selectPreviewNotes();
}

void GeneratorDialogProtocol::removePreviewNotes()
{
    for (const int id : session.previewIds)
        store().removeNote (id);
    session.previewIds.clear();
}

void GeneratorDialogProtocol::selectPreviewNotes()
{
    const std::set<int> ids (session.previewIds.begin(), session.previewIds.end());
    roll.selection.selectedNoteIds = ids;
    if (! session.previewIds.empty())
        roll.selection.selectedNoteId = session.previewIds.front();
}

void GeneratorDialogProtocol::restoreSources()
{
    removePreviewNotes();
    store().restoreNotes (session.sources);
}

void GeneratorDialogProtocol::select (const std::set<int>& ids, int focus)
{
    roll.selection.selectedNoteIds = ids;
    roll.selection.selectedNoteId = focus;
    roll.selection.selectedPoints.clear();
}

void GeneratorDialogProtocol::close()
{
    keepPreview();
    cancelOpenEdit = nullptr;
    openDialogToken.reset();
    if (destroyingNow && open != nullptr)
    {
        if (auto* parent = open->getParentComponent())
            parent->removeChildComponent (open.get());
        open.reset();
    }
    retireDialog (open);
    session = {};
}

void GeneratorDialogProtocol::refresh()
{
    roll.syncNotesFromModel();
    roll.repaint();
}
