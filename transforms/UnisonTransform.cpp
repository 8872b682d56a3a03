#include "transforms/UnisonTransform.h"

#include <algorithm>

juce::Rectangle<int> UnisonTransform::dialogBounds (int rollWidth, int rollHeight)
{
    return { juce::jmax (10, rollWidth - 500), juce::jmax (30, rollHeight - 420), 480, 350 };
}

void UnisonTransform::open()
{
    auto& roll = protocol.roll;
    const auto& sel = roll.selection;
    int id = sel.selectedNoteId >= 0 ? sel.selectedNoteId
                                     : (sel.selectedNoteIds.empty() ? -1 : *sel.selectedNoteIds.begin());
    if (id < 0)
        return;

    // Asked again while open, the focus is one of the voices, which the cancel below takes away:
    // the dialog opens again on the note they were made from.
    const auto& voices = protocol.session.previewIds;
    if (protocol.isOpen() && ! protocol.session.sources.empty()
        && std::find (voices.begin(), voices.end(), id) != voices.end())
        id = protocol.session.sources.front().id;

    protocol.cancelOpen();
    // The voices are copies of the note: of the note as the document keeps it.
    protocol.settlePreviewsOf ({ id });
    if (! protocol.gather ({ id }))
        return;

    protocol.takeOutSources();

    auto d = std::make_unique<UnisonDialog>();
    d->sourceNote = protocol.session.sources.front();
    d->generateAndPreview(); // no callback yet
    d->onPreview = protocol.onPreview ([this] (NoteList made) { preview (made); });
    d->onApply = protocol.onApply ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    protocol.show (std::move (d), dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); }, [this] { rebased(); });
    protocol.refresh();
    // The sliders announce their start values from the message loop: the first voices follow.
}

void UnisonTransform::preview (const NoteList& voices)
{
    protocol.showPreviewNotes (voices);
    protocol.refresh();
}

void UnisonTransform::apply()
{
    if (protocol.session.previewIds.empty())
    {
        // No voices to keep: the note stays as it was.
        restoreSource();
    }
    else
    {
        protocol.applyPreview();
        protocol.selectStoredPreviewNotes();
    }
    protocol.close();
    protocol.refresh();
}

void UnisonTransform::rebased()
{
    // The note as the older dialog's Cancel left it, or Cancel when that dialog made the note.
    auto* d = dialog();
    if (d == nullptr || ! protocol.takeRebasedSources())
    {
        cancel();
        return;
    }
    d->sourceNote = protocol.session.sources.front();
    d->generateAndPreview();
}

void UnisonTransform::cancel()
{
    restoreSource();
    protocol.close();
    protocol.refresh();
}

void UnisonTransform::restoreSource()
{
    protocol.revertPreview();
    if (! protocol.session.sources.empty())
    {
        const int id = protocol.session.sources.front().id;
        protocol.selectExisting ({ id }, id);
    }
}
