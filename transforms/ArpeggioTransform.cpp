#include "transforms/ArpeggioTransform.h"

juce::Rectangle<int> ArpeggioTransform::dialogBounds (float ax, float ay, int rollWidth, int rollHeight)
{
    int x = (int) ax - 150;
    x = x < 10 ? 10 : std::min (x, rollWidth - 430);
    int y = (int) ay - 120;
    y = y < 10 ? 10 : std::min (y, rollHeight - 350);
    return { x, y, 420, 340 };
}

void ArpeggioTransform::open()
{
    auto& roll = protocol.roll;
    // The arpeggio builds its notes out of the chord: the chord as the document keeps it.
    protocol.settlePreviewsOf (roll.selection.selectedNoteIds);
    if (! protocol.beginOnSelection())
        return;

    const auto& sources = protocol.session.sources;
    protocol.takeOutSources();

    auto dialog = std::make_unique<ArpDialog>();
    dialog->sourceNotes = sources;
    dialog->generateAndPreview(); // the labels only: no callback yet
    dialog->onPreview = protocol.onPreview ([this] (NoteList generated) { preview (generated); });
    dialog->onApply = protocol.onApply ([this] { apply(); });
    dialog->onCancel = protocol.whileOpen ([this] { cancel(); });

    float ax = 0.0f, ay = 0.0f;
    for (const auto& note : sources)
    {
        ax += roll.beatToX (note.startBeat);
        ay += roll.noteToY (note.noteNumber);
    }
    ax /= (float) sources.size();
    ay /= (float) sources.size();

    protocol.show (std::move (dialog), dialogBounds (ax, ay, roll.getWidth(), roll.getHeight()), [this] { cancel(); },
                   [this] { rebased(); });
    protocol.refresh();
    // The knobs announce their start values from the message loop: the first preview follows.
}

void ArpeggioTransform::preview (const NoteList& generated)
{
    protocol.showPreviewNotes (generated);
    protocol.refresh();
}

void ArpeggioTransform::apply()
{
    protocol.applyPreview();
    protocol.selectStoredPreviewNotes();
    protocol.close();
    protocol.refresh();
}

void ArpeggioTransform::rebased()
{
    // The chord as the older dialog's Cancel left it: notes that dialog made are gone from it.
    auto* d = dialog();
    if (d == nullptr || ! protocol.takeRebasedSources())
    {
        cancel();
        return;
    }
    d->sourceNotes = protocol.session.sources;
    d->generateAndPreview();
}

void ArpeggioTransform::cancel()
{
    const auto saved = protocol.session.savedSelection.selectedNoteIds;
    protocol.revertPreview();
    protocol.selectExisting (saved, -1);
    protocol.close();
    protocol.refresh();
}
