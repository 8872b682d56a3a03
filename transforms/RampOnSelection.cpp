/*
 * Runs the ramp dialog on the selected notes from opening to Apply or Cancel. Opening gathers the
 * notes into the session's sources, and previews, Apply and Cancel all work from those, so ramps
 * do not pile up. Apply leaves its settings in the roll, where the quick ramp reads them.
 */
#include "transforms/RampOnSelection.h"

#include "engine/Curves.h"
#include "generators/RampDialog.h"
#include "transforms/Ramp.h"

RampOnSelection::RampOnSelection (PianoRollEditor& rollToUse) : slot (rollToUse), roll (rollToUse)
{
}

RampDialog* RampOnSelection::dialog() const
{
    return slot.dialogAs<RampDialog>();
}

RampSettings RampOnSelection::settingsOf (const RampDialog& d) const
{
    RampSettings s;
    s.depth = d.depthSlider.getValue();
    s.time = d.rampTime;
    s.extendMidi = d.extendMidi;
    s.atEnd = d.atEnd;
    s.randomDepth = d.randomDepth;
    s.shape = d.shapeCanvas.points;
    return s;
}

void RampOnSelection::showRampDialog()
{
    if (roll.selection.selectedNoteIds.empty())
        return;
    roll.helpCard.showHelpOverlay = false;
    slot.cancelOpen();
    roll.syncNotesFromModel();
    if (! slot.gather (roll.selection.selectedNoteIds))
        return;

    // The first gathered note stands for all of them in the dialog: its length caps the ramp time
    // and its pitch at the start is the base.
    const auto& first = slot.session.sources.front();
    auto d = std::make_unique<RampDialog>();
    d->noteLength = first.lengthBeats;
    d->basePitch = first.pitchPoints.empty() ? 0.0 : evaluatePitchCurve (first.pitchPoints, 0.0);
    d->rampTime = std::min (d->rampTime, d->noteLength);
    d->updateTimeLabel();
    if (roll.link != nullptr)
    {
        d->bpm = roll.link->getBpm();
        d->updateTimeLabel();
    }
    d->onPreview = [this] (std::vector<PitchPoint>) { preview(); };
    d->onApply = [this] { apply(); };
    d->onCancel = [this] { cancel(); };

    const int w = roll.getWidth(), h = roll.getHeight();
    // In a roll of 1200 by 800 the dialog stands at 700, 255; in a small one it keeps at least 10
    // from the left and 30 from the top.
    slot.show (std::move (d), { std::max (10, w - 500), std::max (30, h - 545), 480, 475 }, [this] { cancel(); });
}

void RampOnSelection::preview()
{
    const auto* d = dialog();
    if (d == nullptr || slot.session.sources.empty())
        return;
    writeRampedNotes (slot.store(), slot.session.sources, settingsOf (*d), d->seed);
    slot.refresh();
}

void RampOnSelection::apply()
{
    const auto* d = dialog();
    if (d == nullptr)
        return;
    roll.rampSettings = settingsOf (*d);
    const int seed = d->seed;
    // A copy, so that the write below does not depend on the session.
    const auto sources = slot.session.sources;

    // One undo step back to the notes as they were before the dialog opened.
    slot.store().restoreNotes (sources);
    // Between restore and write: earlier the step would hold the last preview, later the final
    // ramp.
    slot.takeUndoStep();
    writeRampedNotes (slot.store(), sources, roll.rampSettings, seed);
    slot.close();
    slot.refresh();
}

void RampOnSelection::cancel()
{
    slot.store().restoreNotes (slot.session.sources);
    slot.close();
    slot.refresh();
}

void RampOnSelection::applyQuickRamp()
{
    if (roll.selection.selectedNoteIds.empty())
        return;
    roll.syncNotesFromModel();
    ::applyQuickRamp (slot.store(), slot.store().getNotes(), roll.selection.selectedNoteIds, roll.rampSettings);
    slot.refresh();
}
