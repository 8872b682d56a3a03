#include "transforms/JoinTransform.h"

#include "generators/JoinSettingsDialog.h"
#include "transforms/Join.h"

JoinTransform::JoinTransform (PianoRollEditor& rollToUse) : protocol (rollToUse), roll (rollToUse)
{
    // The settings dialog holds nothing of the notes: it stays open through an undo (join, undo,
    // join again with other settings) and a replaced document.
    protocol.holdsNotes = false;
}

void JoinTransform::joinNotes()
{
    auto& selection = roll.selection;
    if (selection.selectedNoteIds.size() < 2)
        return;
    // The joined note is a new one: made out of the notes as the document keeps them.
    const auto joined = selection.selectedNoteIds;
    protocol.settlePreviewsOf (joined);
    if (const auto id = ::joinNotes (protocol.store(), joined, roll.joinSettings, joinSeed))
    {
        selection.selectedNoteIds = { *id };
        selection.selectedNoteId = *id;
        selection.selectedPointKeys.clear();
    }
    protocol.refresh();
}

void JoinTransform::joinSelectedPoints()
{
    auto& selection = roll.selection;
    if (selection.selectedPointKeys.size() < 2)
        return;
    // Points a preview showed are not the document's to join: the previews go first.
    const auto points = settlePreviewsOfPoints (protocol.store(), roll.dialogSeams, selection.selectedPointKeys);
    if (points.size() < 2)
    {
        protocol.refresh();
        return;
    }
    const auto result = ::joinSelectedPoints (protocol.store(), points);
    if (result.joinedNoteId)
    {
        selection.selectedNoteIds = { *result.joinedNoteId };
        selection.selectedNoteId = *result.joinedNoteId;
    }
    selection.selectedPointKeys = pitchPointKeys (protocol.store(), result.selectedPoints);
    protocol.refresh();
}

void JoinTransform::takeRandomSettings (const JoinSettingsDialog& d)
{
    roll.joinSettings.randomize = d.randomize;
    roll.joinSettings.randomMin = d.randomMin;
    roll.joinSettings.randomMax = d.randomMax;
}

void JoinTransform::showJoinSettingsDialog()
{
    roll.helpCard.showHelpOverlay = false;
    auto d = std::make_unique<JoinSettingsDialog> (&roll.joinSettings.length);
    d->joinEnabled = ! roll.selection.selectedNoteIds.empty();

    auto* shown = d.get();
    d->onJoin = protocol.whileOpen ([this, shown]
    {
        takeRandomSettings (*shown);
        if (roll.joinSettings.randomize)
        {
            // The dialog's seed (a fresh one from its "Seed" button or from the last join) is
            // the one this join uses; the next join gets a new one.
            joinSeed = shown->seed;
            shown->seed = juce::Random::getSystemRandom().nextInt();
        }
        if (! roll.selection.selectedNoteIds.empty())
            joinNotes();
        roll.repaint();
    });
    d->onDone = protocol.whileOpen ([this, shown]
    {
        takeRandomSettings (*shown);
        protocol.close();
        roll.repaint();
    });

    const int w = roll.getWidth(), h = roll.getHeight();
    protocol.show (std::move (d), { std::max (10, w - 440), std::max (30, h - 370), 420, 300 }, [] {});
}
