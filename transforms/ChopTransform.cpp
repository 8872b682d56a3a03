/*
 * Runs the chop dialog on the selected notes and cuts notes by the remembered settings without it.
 * Opening starts a session in the protocol and wires the dialog's callbacks; from then on each
 * preview reads the dialog's controls and writes them onto the session's notes. Saving and baking
 * both apply that preview, and baking goes on to replace the notes through the store, while
 * cancelling reverts it. The settings kept on the roll link the two ways: saving or baking fills
 * them, and the quick chop reads them.
 */
#include "transforms/ChopTransform.h"

#include "engine/NoteStoreEditing.h"
#include "generators/CurveSimplify.h"
#include "transforms/QuickChop.h"

// Places the dialog near the roll's lower right corner: a roll of 1200 by 900 gives (700, 310),
// leaving 20 pixels at the right and 70 below. In a small roll the position stops at 10 and 30,
// and the dialog may reach past the edges.
juce::Rectangle<int> ChopTransform::dialogBounds (int rollWidth, int rollHeight)
{
    return { juce::jmax (10, rollWidth - 500), juce::jmax (30, rollHeight - 590), 480, 520 };
}

namespace
{
// Shows a chopped note's own settings in the dialog, without announcing them.
void loadSettings (ChopDialog& d, const ChopSettings& s)
{
    // Listeners do not run with dontSendNotification, so the value labels are written here by
    // hand.
    d.slicesSlider.setValue (s.slices, juce::dontSendNotification);
    d.slicesValueLabel.setText (juce::String (s.slices), juce::dontSendNotification);
    // The note stores the gap as a fraction and the slider shows percent: 0.25 becomes 25 and
    // "25%".
    d.gapSlider.setValue (s.gap * 100.0, juce::dontSendNotification);
    d.gapValueLabel.setText (juce::String ((int) (s.gap * 100.0)) + "%", juce::dontSendNotification);
    d.followCurveToggle.setToggleState (s.followCurve, juce::dontSendNotification);
    // A curve without points leaves the canvas as the new dialog set it up.
    if (! s.speedPoints.empty())
        d.speedCanvas.setPoints (s.speedPoints);
    if (! s.velocityPoints.empty())
        d.velocityCanvas.setPoints (s.velocityPoints);
    if (! s.gapPoints.empty())
        d.gapCurveCanvas.setPoints (s.gapPoints);
}
} // namespace

void ChopTransform::open()
{
    auto& roll = protocol.roll;
    if (! roll.selection.selectedNoteIds.empty())
        roll.helpCard.showHelpOverlay = false;
    if (! protocol.beginOnSelection())
        return;

    auto d = std::make_unique<ChopDialog>();
    const auto& sources = protocol.session.sources;
    // Only a single chopped note can fill the dialog; several notes may hold different settings,
    // so for them it keeps its starting values.
    if (sources.size() == 1 && sources.front().chopEnabled)
        loadSettings (*d, sources.front().chop);
    // The vector passed by the dialog is ignored, because preview() reads everything from the
    // controls. The callbacks go in before show() takes the dialog over; after that it is reached
    // through dialog().
    d->onPreview = protocol.onPreview ([this] (std::vector<double>) { preview(); });
    d->onSave = protocol.onApply ([this] { save(); });
    d->onBake = protocol.onApply ([this] { bake(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    protocol.show (std::move (d), dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); }, [this] { rebased(); });
    // Chops the notes at once, without waiting for a control to move.
    preview();
}

void ChopTransform::rebased()
{
    if (protocol.keptSources().empty())
        cancel();
    else
        preview();
}

// Needs an open dialog: it is not checked here, so callers test dialog() first.
ChopSettings ChopTransform::dialogSettings() const
{
    const auto* d = dialog();
    ChopSettings s;
    s.slices = d->sliceCount();
    s.gap = d->gapFraction();
    s.followCurve = d->followCurveToggle.getToggleState();
    s.speedPoints = d->speedCanvas.points;
    s.velocityPoints = d->velocityCanvas.points;
    s.gapPoints = d->gapCurveCanvas.points;
    s.slicePositions = d->computeSlicePositions();
    return s;
}

void ChopTransform::preview()
{
    if (dialog() == nullptr)
        return;
    const auto settings = dialogSettings();
    // Works on a copy and replaces each note's settings as a whole, so repeated previews do not
    // add up.
    auto chopped = protocol.keptSources();
    for (auto& note : chopped)
    {
        note.chopEnabled = true;
        note.chop = settings;
    }
    protocol.writePreview (chopped);
    protocol.refresh();
}

// Carries over the slice count, gap and curves, but not the follow-curve switch or the slice
// positions. Setting the flag lets applyQuick() cut without opening the dialog.
void ChopTransform::remember (const ChopSettings& settings)
{
    auto& roll = protocol.roll;
    roll.lastChopSettings.slices = settings.slices;
    roll.lastChopSettings.gap = settings.gap;
    roll.lastChopSettings.speedPoints = settings.speedPoints;
    roll.lastChopSettings.velocityPoints = settings.velocityPoints;
    roll.lastChopSettings.gapPoints = settings.gapPoints;
    roll.chopSettingsSaved = true;
}

void ChopTransform::save()
{
    if (dialog() == nullptr)
        return;
    // Must come before close(), since the settings are read from the dialog's controls.
    remember (dialogSettings());
    protocol.applyPreview();
    protocol.close();
    protocol.refresh();
}

void ChopTransform::bake()
{
    if (dialog() == nullptr)
        return;
    remember (dialogSettings());

    // The slices are new notes made out of the chopped ones: the other dialogs whose previews
    // changed those go first (this one previews again on what their Cancel leaves).
    std::set<int> chopped;
    for (const auto& note : protocol.keptSources())
        chopped.insert (note.id);
    protocol.settleOtherPreviewsOf (chopped);
    // Settling the other previews can end this one too: rebased() cancels when no notes are left.
    // The dialog is therefore looked up again.
    if (dialog() == nullptr)
        return;

    // The step holds the notes as they were; the bake works on them as the last preview chopped
    // them (the notes deleted meanwhile give nothing).
    protocol.applyPreview();
    auto& store = protocol.store();
    std::set<int> newIds;
    for (const auto& note : protocol.session.sources)
        for (const int id : store.bakeChop (note.id))
            newIds.insert (id);

    for (const int id : newIds)
    {
        const auto baked = store.findNote (id);
        if (baked == nullptr || baked->pitchPoints.size() <= 6)
            continue;
        const auto copy = *baked;
        // Aims at a third of the points, kept between 4 and 10: 7 points give 4, 18 give 6 and 60
        // give 10. Slices with 6 points or fewer were skipped above.
        const int target = juce::jlimit (4, 10, (int) copy.pitchPoints.size() / 3);
        store.setPitchPoints (id, simplifyPitchCurve (copy, target));
    }

    auto& selection = protocol.roll.selection;
    selection.selectedNoteIds = newIds;
    // The set is ordered, so the main selection becomes the slice with the smallest id. If nothing
    // was baked it stays unchanged.
    if (! newIds.empty())
        selection.selectedNoteId = *newIds.begin();
    protocol.close();
    protocol.refresh();
}

// Also the way out for rebased() when its notes are gone.
void ChopTransform::cancel()
{
    protocol.revertPreview();
    protocol.close();
    protocol.refresh();
}

void ChopTransform::applyQuick()
{
    auto& roll = protocol.roll;
    if (roll.selection.selectedNoteIds.empty())
        return;
    if (! roll.chopSettingsSaved)
    {
        open();
        return;
    }
    // The slices are new notes: made out of the notes as the document keeps them.
    const auto chopped = roll.selection.selectedNoteIds;
    // Uses the ids copied beforehand, so the notes to cut stay the same whatever settling does to
    // the selection.
    protocol.settlePreviewsOf (chopped);

    auto& store = protocol.store();
    // The cuts are collected first and made afterwards, because replacing notes inside this loop
    // would change the list it walks. A note that yields no slices is left whole.
    std::vector<std::pair<int, NoteList>> cuts;
    for (const auto& note : store.getNotes())
        if (chopped.count (note.id) != 0)
            if (auto slices = quickChopSlices (note, roll.lastChopSettings); ! slices.empty())
                cuts.push_back ({ note.id, std::move (slices) });
    // Leaves before the snapshot, so a chop that cuts nothing adds no undo step. Otherwise one
    // step covers all the notes.
    if (cuts.empty())
        return;

    store.pushUndoSnapshot();
    std::set<int> newIds;
    for (auto& [id, slices] : cuts)
    {
        // The slices stand in the note's place: a dialog's own note gives way to slices that are
        // its too.
        for (auto& slice : slices)
            applyDefaultExpressionCurves (slice);
        for (const int slice : store.replaceNoteWithPieces (id, std::move (slices)))
            newIds.insert (slice);
    }
    // Only the slices end up selected; notes that could not be cut drop out of the selection.
    roll.selection.selectedNoteIds = newIds;
    if (! newIds.empty())
        roll.selection.selectedNoteId = *newIds.begin();
    protocol.refresh();
}
