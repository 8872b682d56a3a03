#include "transforms/GeneratorDialogProtocol.h"

#include <map>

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
    return gather (roll.selection.selectedNoteIds);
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
    replacePreviewNotes (generated);
    selectPreviewNotes();
}

void GeneratorDialogProtocol::replacePreviewNotes (NoteList generated)
{
    auto& ids = session.previewIds;
    store().replaceNotes (std::set<int> (ids.begin(), ids.end()), generated);
    // The store gave each its id in place, in the order of the list.
    ids.clear();
    for (const auto& note : generated)
        ids.push_back (note.id);
    session.preview.added = std::set<int> (ids.begin(), ids.end());
    registerPreview();
}

void GeneratorDialogProtocol::selectPreviewNotes()
{
    const std::set<int> ids (session.previewIds.begin(), session.previewIds.end());
    roll.selection.selectedNoteIds = ids;
    if (! session.previewIds.empty())
        roll.selection.selectedNoteId = session.previewIds.front();
}

void GeneratorDialogProtocol::takeOutSources()
{
    for (const auto& note : session.sources)
        store().removeNote (note.id);
    session.preview.takenOut = session.sources;
    registerPreview();
}

NoteList GeneratorDialogProtocol::keptSources() const
{
    const auto state = store().snapshot();
    std::map<int, const NoteData*> byId;
    for (const auto& note : state->notes)
        byId.emplace (note->id, note.get());

    NoteList kept;
    for (const auto& source : session.sources)
        if (const auto found = byId.find (source.id); found != byId.end())
            kept.push_back (session.preview.keptNote (*found->second));
    return kept;
}

void GeneratorDialogProtocol::writePreview (const NoteList& results)
{
    std::map<int, const NoteData*> resultById;
    for (const auto& result : results)
        resultById.emplace (result.id, &result);

    NoteList written;
    auto& changed = session.preview.changed;
    for (const auto& kept : keptSources())
    {
        const auto found = resultById.find (kept.id);
        written.push_back (found != resultById.end() ? *found->second : kept);
        changed[kept.id] = { kept, written.back() };
    }
    store().updateNotes (written);
    registerPreview();
}

void GeneratorDialogProtocol::registerPreview()
{
    setPreview (session.preview.asRevert());
}

bool GeneratorDialogProtocol::applyPreview()
{
    const bool changedAnything = ! session.preview.empty();
    if (changedAnything)
        takeUndoStep();
    keepPreview();
    return changedAnything;
}

void GeneratorDialogProtocol::select (const std::set<int>& ids, int focus)
{
    roll.selection.selectedNoteIds = ids;
    roll.selection.selectedNoteId = focus;
    roll.selection.selectedPoints.clear();
}

void GeneratorDialogProtocol::selectExisting (const std::set<int>& ids, int focus)
{
    std::set<int> existing;
    for (const auto& note : store().snapshot()->notes)
        if (ids.count (note->id) != 0)
            existing.insert (note->id);
    if (existing.count (focus) == 0)
        focus = existing.empty() ? -1 : *existing.begin();
    select (existing, focus);
}

void GeneratorDialogProtocol::selectStoredPreviewNotes()
{
    const auto& ids = session.previewIds;
    selectExisting ({ ids.begin(), ids.end() }, ids.empty() ? -1 : ids.front());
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
