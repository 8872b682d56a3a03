#include "transforms/RhythmGateTransform.h"

#include "transforms/GatedNotes.h"

juce::Rectangle<int> RhythmGateTransform::dialogBounds (int rollWidth, int rollHeight)
{
    return { juce::jmax (10, rollWidth - 400), juce::jmax (30, rollHeight - 590), 380, 520 };
}

void RhythmGateTransform::open()
{
    auto& roll = protocol.roll;
    if (! roll.selection.selectedNoteIds.empty())
        roll.helpCard.showHelpOverlay = false;
    if (! protocol.beginOnSelection())
        return;

    auto d = std::make_unique<RhythmDialog>();
    d->onPreview = protocol.whileOpen ([this] { preview(); });
    d->onApply = protocol.whileOpen ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    protocol.show (std::move (d), dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); });
    preview();
}

void RhythmGateTransform::preview()
{
    const auto* d = dialog();
    if (d == nullptr)
        return;

    auto& store = protocol.store();
    NoteList pieces;
    gatedSources.clear();
    for (const auto& source : protocol.session.sources)
    {
        store.setGhosted (source.id, true);
        auto cut = gatedNotes (source, d->gatePieces (source.startBeat, source.lengthBeats));
        if (! cut.empty())
            gatedSources.insert (source.id);
        pieces.insert (pieces.end(), std::make_move_iterator (cut.begin()), std::make_move_iterator (cut.end()));
    }

    auto& previewIds = protocol.session.previewIds;
    const auto ids = store.replaceNotes (std::set<int> (previewIds.begin(), previewIds.end()), pieces);
    previewIds.assign (ids.begin(), ids.end());
    protocol.refresh();
}

void RhythmGateTransform::apply()
{
    auto& store = protocol.store();
    for (const auto& source : protocol.session.sources)
    {
        if (gatedSources.count (source.id) != 0)
            store.removeNote (source.id);
        else
            store.setGhosted (source.id, source.ghosted); // nothing came through: the note stays
    }

    const auto& previewIds = protocol.session.previewIds;
    const std::set<int> pieces (previewIds.begin(), previewIds.end());
    auto& selection = protocol.roll.selection;
    selection.selectedNoteIds = pieces;
    if (! pieces.empty())
        selection.selectedNoteId = *pieces.begin();
    if (pieces.empty())
        protocol.withdrawUndoStep(); // every source stayed as it was
    gatedSources.clear();
    protocol.close();
    protocol.refresh();
}

void RhythmGateTransform::cancel()
{
    auto& store = protocol.store();
    protocol.removePreviewNotes();
    std::set<int> sources;
    for (const auto& source : protocol.session.sources)
    {
        store.setGhosted (source.id, source.ghosted);
        sources.insert (source.id);
    }
    const int focus = protocol.session.sources.empty() ? -1 : protocol.session.sources.front().id;
    protocol.withdrawUndoStep();
    protocol.select (sources, focus);
    gatedSources.clear();
    protocol.close();
    protocol.refresh();
}
