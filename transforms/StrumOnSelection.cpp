/*
 * Runs the strum dialog and the quick strum on the roll's selection through a dialog slot. Opening
 * gathers the selected notes as the session's sources; each preview strums those sources into the
 * store, and Apply or Cancel first puts them back. Apply also leaves its settings in the roll,
 * where the quick strum reads them.
 */
#include "transforms/StrumOnSelection.h"

#include "generators/StrumDialog.h"
#include "transforms/Strum.h"

StrumOnSelection::StrumOnSelection (PianoRollEditor& rollToUse) : slot (rollToUse), roll (rollToUse)
{
}

StrumDialog* StrumOnSelection::dialog() const
{
    return slot.dialogAs<StrumDialog>();
}

StrumSettings StrumOnSelection::settingsOf (const StrumDialog& d) const
{
    StrumSettings s;
    s.amount = d.amount;
    // A direction that is neither up nor down is taken as random, as strumMoves does with unknown
    // values.
    s.direction = d.direction == strumUp || d.direction == strumDown ? d.direction : strumRandom;
    s.keepEnds = d.endMode == strumMaintain;
    s.curve = d.timingCanvas.points;
    s.seed = d.seed;
    return s;
}

void StrumOnSelection::showStrumDialog()
{
    if (roll.selection.selectedNoteIds.empty())
        return;
    roll.helpCard.showHelpOverlay = false;
    // Comes before the sync and the gather, so that the sources are read after an earlier dialog
    // has been cancelled.
    slot.cancelOpen();
    roll.syncNotesFromModel();
    if (! slot.gather (roll.selection.selectedNoteIds))
        return;

    auto d = std::make_unique<StrumDialog>();
    if (roll.link != nullptr)
    {
        d->bpm = roll.link->getBpm();
        d->updateAmountLabel();
    }
    d->onPreview = [this] { preview(); };
    d->onApply = [this] { apply(); };
    d->onCancel = [this] { cancel(); };

    const int w = roll.getWidth(), h = roll.getHeight();
    // A roll of 1200 by 800 puts the dialog at 700, 330. In a small roll the position stops at 10
    // from the left and 30 from the top.
    slot.show (std::move (d), { std::max (10, w - 500), std::max (30, h - 470), 480, 400 }, [this] { cancel(); });
}

void StrumOnSelection::preview()
{
    const auto* d = dialog();
    if (d == nullptr || slot.session.sources.empty())
        return;
    // Starts from the gathered sources, not from the notes now in the store, so successive
    // previews do not add up.
    writeStrummedNotes (slot.store(), slot.session.sources, settingsOf (*d));
    slot.refresh();
}

void StrumOnSelection::apply()
{
    const auto* d = dialog();
    if (d == nullptr)
        return;
    roll.strumSettings = settingsOf (*d);
    roll.strumSettingsStored = true;
    const auto sources = slot.session.sources;

    // The sources go back before the undo step is taken, so undo returns to the notes before the
    // strum. In the other order the step would hold the last preview.
    slot.store().restoreNotes (sources);
    slot.takeUndoStep();
    writeStrummedNotes (slot.store(), sources, roll.strumSettings);
    slot.close();
    slot.refresh();
}

void StrumOnSelection::cancel()
{
    slot.store().restoreNotes (slot.session.sources);
    slot.close();
    slot.refresh();
}

void StrumOnSelection::applyQuickStrum()
{
    if (roll.selection.selectedNoteIds.empty())
        return;
    roll.syncNotesFromModel();
    // The new seed is kept in the roll's settings; up and down strums do not use one.
    if (roll.strumSettings.direction == strumRandom)
        roll.strumSettings.seed = juce::Random::getSystemRandom().nextInt();
    ::applyQuickStrum (slot.store(), slot.store().getNotes(), roll.selection.selectedNoteIds, roll.strumSettings);
    slot.refresh();
}
