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
    // The pieces are copies of the notes: of the notes as the document keeps them.
    protocol.settlePreviewsOf (roll.selection.selectedNoteIds);
    if (! protocol.beginOnSelection())
        return;

    auto d = std::make_unique<RhythmDialog>();
    d->onPreview = protocol.onPreview ([this] { preview(); });
    d->onApply = protocol.onApply ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    protocol.show (std::move (d), dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); }, [this] { rebased(); });
    preview();
}

void RhythmGateTransform::rebased()
{
    if (protocol.keptSources().empty())
        cancel();
    else
        preview();
}

void RhythmGateTransform::preview()
{
    const auto* d = dialog();
    if (d == nullptr)
        return;

    // The sources as the document holds them now: a source moved meanwhile is gated where it is.
    NoteList silenced, pieces;
    gatedSources.clear();
    for (auto source : protocol.keptSources())
    {
        auto cut = gatedNotes (source, d->gatePieces (source.startBeat, source.lengthBeats));
        if (! cut.empty())
            gatedSources.insert (source.id);
        pieces.insert (pieces.end(), std::make_move_iterator (cut.begin()), std::make_move_iterator (cut.end()));
        source.ghosted = true;
        silenced.push_back (std::move (source));
    }
    // The silenced sources and their pieces in one step.
    auto step = protocol.beginStep();
    protocol.changeInPlace (step, silenced);
    protocol.replaceGenerated (step, std::move (pieces));
    protocol.writeStepWithGenerated (step);
    protocol.refresh();
}

void RhythmGateTransform::apply()
{
    auto& selection = protocol.roll.selection;
    if (gatedSources.empty())
    {
        // Nothing came through: every source stays as it was, and no step is left.
        protocol.revertPreview();
        selection.selectedNoteIds.clear();
    }
    else
    {
        // A source that gave no piece stays as it was; the others leave with the step: the last
        // step takes them out, and the preview becomes the document.
        auto step = protocol.beginStep();
        protocol.changeInPlace (step, {}); // every source written back as it is kept
        for (const auto& kept : step.written)
            if (gatedSources.count (kept.id) != 0)
            {
                step.removed.insert (kept.id);
                step.edit.changed.erase (kept.id);
                step.edit.takenOut.push_back (kept);
            }
        step.written.erase (std::remove_if (step.written.begin(), step.written.end(),
                                            [this] (const NoteData& n) { return gatedSources.count (n.id) != 0; }),
                            step.written.end());
        protocol.writeStep (step);
        protocol.applyPreview();

        protocol.selectStoredPreviewNotes();
    }
    gatedSources.clear();
    protocol.close();
    protocol.refresh();
}

void RhythmGateTransform::cancel()
{
    std::set<int> sources;
    for (const auto& source : protocol.session.sources)
        sources.insert (source.id);
    const int focus = protocol.session.sources.empty() ? -1 : protocol.session.sources.front().id;
    protocol.revertPreview();
    protocol.selectExisting (sources, focus);
    gatedSources.clear();
    protocol.close();
    protocol.refresh();
}
