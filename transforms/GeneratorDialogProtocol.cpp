/*
 * Carries one generator dialog's preview through the note store: sources are gathered, a preview
 * is opened for the document generation read beforehand, steps are written over each other, and
 * the edit ends by being kept or reverted. Each step is built on the store's record of the edit so
 * far, while the session holds the sources, the saved selection and the ids of the generated
 * notes. close() empties the session, so whatever a caller needs from it has to be used earlier.
 * Callbacks tell other previews when they have to end or be made again.
 */
#include "transforms/GeneratorDialogProtocol.h"

#include <map>

GeneratorDialogProtocol::~GeneratorDialogProtocol()
{
    cancelOpenEdit = nullptr;
    rebasedEdit = nullptr;
    openDialogToken.reset();
    open.reset();
}

void GeneratorDialogProtocol::cancelOpen()
{
    if (open == nullptr)
        return;

    // Taken out first: the cancel closes the dialog, which empties this slot.
    auto cancel = std::move (cancelOpenEdit);
    // A moved-from function object may still hold something callable. Emptied here, a nested
    // cancelOpen() during the cancel finds nothing to run twice.
    cancelOpenEdit = nullptr;
    rebasedEdit = nullptr;
    if (cancel)
        cancel();
    // Covers an edit that had no cancel callback or whose cancel left the dialog open.
    close();
}

void GeneratorDialogProtocol::cancelAndDestroy()
{
    // Makes close() delete the dialog on the spot instead of leaving it to retireDialog.
    destroyingNow = true;
    cancelOpen();
    destroyingNow = false;
}

bool GeneratorDialogProtocol::beginOnSelection()
{
    if (roll.selection.selectedNoteIds.empty())
        return false;
    // The open edit goes before the notes are read, or its preview would be gathered as source
    // material. An empty selection has already returned, leaving that edit open.
    cancelOpen();
    roll.syncNotesFromModel();
    return gather (roll.selection.selectedNoteIds);
}

bool GeneratorDialogProtocol::gather (const std::set<int>& ids)
{
    // Taken before the notes are read: a host's restore in between must not pass for this document.
    const auto generation = store().documentGeneration();
    session.sources.clear();
    for (const auto& note : store().getNotes())
        if (ids.count (note.id) != 0)
            session.sources.push_back (note);
    session.savedSelection = roll.selection;
    // When no id matches a note, the && stops before a preview is opened.
    return ! session.sources.empty() && openPreview (generation);
}

bool GeneratorDialogProtocol::openPreview (uint64_t generation)
{
    session.documentGeneration = generation;
    session.previewOpen = store().openPreview (this, generation);
    return session.previewOpen;
}

void GeneratorDialogProtocol::settlePreviewsOf (const std::set<int>& ids) const
{
    if (roll.dialogSeams.settlePreviewsOf)
        roll.dialogSeams.settlePreviewsOf (ids, nullptr);
}

void GeneratorDialogProtocol::settleOtherPreviewsOf (const std::set<int>& ids) const
{
    if (roll.dialogSeams.settlePreviewsOf)
        roll.dialogSeams.settlePreviewsOf (ids, this);
}

bool GeneratorDialogProtocol::takeRebasedSources()
{
    auto taken = edit().takenOut;
    if (taken.empty())
        return false;
    // An edit that took nothing out keeps the sources it has; otherwise the next step generates
    // from the taken-out notes as the edit now holds them.
    session.sources = std::move (taken);
    return true;
}

std::set<int> GeneratorDialogProtocol::notesWorkedOn() const
{
    auto ids = store().previewNoteIds (this);
    for (const auto& note : session.sources)
        ids.insert (note.id);
    return ids;
}

void GeneratorDialogProtocol::settleOlderPreviews()
{
    if (! cancelOthers)
        return;
    if (const auto older = store().previewsChanging (notesWorkedOn(), this); ! older.empty())
        cancelOthers (older);
}

void GeneratorDialogProtocol::settleNewerPreviews()
{
    if (! cancelOthers)
        return;
    if (const auto newer = store().newerPreviewsOver (notesWorkedOn(), this); ! newer.empty())
        cancelOthers (newer);
}

bool GeneratorDialogProtocol::writeStep (PreviewStep& step)
{
    // The step goes in by reference because the store fills in the ids of its added notes, which
    // writeStepWithGenerated reads back.
    return store().writePreview (this, session.documentGeneration, step);
}

void GeneratorDialogProtocol::revertPreview()
{
    const auto rebased = store().cancelPreview (this);
    if (! rebased.empty() && othersRebased)
        othersRebased (rebased);
}

void GeneratorDialogProtocol::previewRebased()
{
    if (open == nullptr)
        return;
    // Made again under a newer preview, it would take that preview's notes for the document's.
    settleNewerPreviews();
    // Settling the newer previews runs callbacks that may have closed this dialog as well.
    if (open == nullptr)
        return;
    if (rebasedEdit)
        rebasedEdit();
    else
        cancelOpen();
}

void GeneratorDialogProtocol::showPreviewNotes (const NoteList& generated)
{
    if (replacePreviewNotes (generated))
        selectPreviewNotes();
}

PreviewStep GeneratorDialogProtocol::beginStep() const
{
    PreviewStep step;
    step.edit = edit();
    return step;
}

void GeneratorDialogProtocol::replaceGenerated (PreviewStep& step, NoteList generated) const
{
    // The last preview's notes leave in the same step that brings the new ones: if notes 7 and 8
    // were added before, both ids move to removed and the edit's added set starts empty.
    step.removed.insert (step.edit.added.begin(), step.edit.added.end());
    step.edit.added.clear();
    step.added = std::move (generated);
}

bool GeneratorDialogProtocol::writeStepWithGenerated (PreviewStep& step)
{
    // A refused write returns before previewIds is touched, so the ids still name the last step
    // that was written.
    if (! writeStep (step))
        return false;
    // The store gave each its id in place, in the order of the list.
    session.previewIds.clear();
    for (const auto& note : step.added)
        session.previewIds.push_back (note.id);
    return true;
}

bool GeneratorDialogProtocol::replacePreviewNotes (NoteList generated)
{
    auto step = beginStep();
    replaceGenerated (step, std::move (generated));
    return writeStepWithGenerated (step);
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
    auto step = beginStep();
    for (const auto& note : session.sources)
        step.removed.insert (note.id);
    // The edit keeps whole copies, since the notes themselves leave the store with this step;
    // takeRebasedSources reads them from here.
    step.edit.takenOut = session.sources;
    writeStep (step);
}

namespace
{
// The sources as `edit`'s Cancel would leave them, from the notes the store holds now.
NoteList keptSourcesOf (const NoteStore& store, const NoteList& sources, const PreviewEdit& edit)
{
    // Held in a local for the whole function, as the map points into its notes.
    const auto state = store.snapshot();
    std::map<int, const NoteData*> byId;
    for (const auto& note : state->notes)
        byId.emplace (note->id, note.get());

    NoteList kept;
    for (const auto& source : sources)
        if (const auto found = byId.find (source.id); found != byId.end())
            kept.push_back (edit.keptNote (*found->second));
    return kept;
}
} // namespace

NoteList GeneratorDialogProtocol::keptSources() const
{
    return keptSourcesOf (store(), session.sources, edit());
}

void GeneratorDialogProtocol::changeInPlace (PreviewStep& step, const NoteList& results) const
{
    std::map<int, const NoteData*> resultById;
    for (const auto& result : results)
        resultById.emplace (result.id, &result);

    auto& changed = step.edit.changed;
    // Starting from the kept notes, not the previewed ones, stops successive previews from piling
    // up. With sources 3 and 5 and a result for 5 only, 3 is written back as kept and 5 as its
    // result.
    for (const auto& kept : keptSourcesOf (store(), session.sources, step.edit))
    {
        const auto found = resultById.find (kept.id);
        step.written.push_back (found != resultById.end() ? *found->second : kept);
        changed[kept.id] = { kept, step.written.back(), std::nullopt };
    }
}

bool GeneratorDialogProtocol::writePreview (const NoteList& results, CurveChangeKind kind)
{
    auto step = beginStep();
    step.kind = kind;
    changeInPlace (step, results);
    return writeStep (step);
}

bool GeneratorDialogProtocol::applyPreview()
{
    // Read while the edit is still open, before the store is told to keep it.
    const bool changedAnything = ! edit().empty();
    store().keepPreview (this, changedAnything);
    return changedAnything;
}

void GeneratorDialogProtocol::select (const std::set<int>& ids, int focus)
{
    roll.selection.selectedNoteIds = ids;
    roll.selection.selectedNoteId = focus;
    roll.selection.selectedPointKeys.clear();
}

void GeneratorDialogProtocol::selectExisting (const std::set<int>& ids, int focus)
{
    std::set<int> existing;
    for (const auto& note : store().snapshot()->notes)
        if (ids.count (note->id) != 0)
            existing.insert (note->id);
    // If the focus is gone, the lowest remaining id takes over: ids 4 and 9 with focus 9 deleted
    // give 4, and none left gives -1.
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
    rebasedEdit = nullptr;
    openDialogToken.reset();
    if (destroyingNow && open != nullptr)
    {
        if (auto* parent = open->getParentComponent())
            parent->removeChildComponent (open.get());
        // Leaves the slot null, so retireDialog below has no dialog left to handle.
        open.reset();
    }
    retireDialog (open);
    // Sources, saved selection and preview ids end here, so selectStoredPreviewNotes has to run
    // before close().
    session = {};
}

void GeneratorDialogProtocol::refresh()
{
    roll.syncNotesFromModel();
    roll.repaint();
}
