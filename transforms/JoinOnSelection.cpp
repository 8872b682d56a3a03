/*
 * Runs the join operations on the roll's current selection and moves the selection onto whatever
 * they return, then refreshes the slot. The settings dialog's callbacks first copy its random
 * settings into roll.joinSettings, which joinNotes() reads together with joinSeed, so that copy
 * has to come before the join.
 */
#include "transforms/JoinOnSelection.h"

#include "generators/JoinSettingsDialog.h"
#include "transforms/Join.h"

JoinOnSelection::JoinOnSelection (PianoRollEditor& rollToUse) : slot (rollToUse), roll (rollToUse)
{
}

void JoinOnSelection::joinNotes()
{
    auto& selection = roll.selection;
    if (selection.selectedNoteIds.size() < 2)
        return;
    // The leading :: reaches the free function; without it the name would find this member. With
    // no id returned the selection stays as it was.
    if (const auto id = ::joinNotes (slot.store(), selection.selectedNoteIds, roll.joinSettings, joinSeed))
    {
        selection.selectedNoteIds = { *id };
        selection.selectedNoteId = *id;
        selection.selectedPoints.clear();
    }
    slot.refresh();
}

void JoinOnSelection::joinSelectedPoints()
{
    auto& selection = roll.selection;
    if (selection.selectedPoints.size() < 2)
        return;
    const auto result = ::joinSelectedPoints (slot.store(), selection.selectedPoints);
    if (result.joinedNoteId)
    {
        selection.selectedNoteIds = { *result.joinedNoteId };
        selection.selectedNoteId = *result.joinedNoteId;
    }
    // Taken over whether or not notes were joined, so the selection follows the points of the
    // merged curve.
    selection.selectedPoints = result.selectedPoints;
    slot.refresh();
}

void JoinOnSelection::takeRandomSettings (const JoinSettingsDialog& d)
{
    roll.joinSettings.randomize = d.randomize;
    roll.joinSettings.randomMin = d.randomMin;
    roll.joinSettings.randomMax = d.randomMax;
}

void JoinOnSelection::showJoinSettingsDialog()
{
    roll.helpCard.showHelpOverlay = false;
    auto d = std::make_unique<JoinSettingsDialog> (&roll.joinSettings.length);
    d->joinEnabled = ! roll.selection.selectedNoteIds.empty();

    // Taken before d is moved into show(), because the callbacks still need to reach the dialog.
    auto* shown = d.get();
    d->onJoin = [this, shown]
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
    };
    d->onDone = [this, shown]
    {
        // Read before close(), after which shown may no longer point to a dialog.
        takeRandomSettings (*shown);
        slot.close();
        roll.repaint();
    };

    const int w = roll.getWidth(), h = roll.getHeight();
    // A 1000 by 600 roll puts the dialog at 560, 230; a small one stops at 10, 30.
    slot.show (std::move (d), { std::max (10, w - 440), std::max (30, h - 370), 420, 300 }, [] {});
}
