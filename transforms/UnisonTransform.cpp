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
    if (! protocol.gather ({ id }))
        return;

    protocol.takeOutSources();

    auto d = std::make_unique<UnisonDialog>();
    d->sourceNote = protocol.session.sources.front();
    d->generateAndPreview(); // no callback yet
    d->onPreview = protocol.whileOpen ([this] (NoteList made) { preview (made); });
    d->onApply = protocol.whileOpen ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    protocol.show (std::move (d), dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); });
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
