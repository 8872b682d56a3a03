/*
 * Opens the tune dialog for whole notes or for pitch points and retunes them on Apply. Both
 * openings collect what is selected, average its position in the roll and pass show a function
 * that does the tuning. show wraps that function in the undo step, the closing and the refresh, so
 * the two kinds differ only in what they list and tune. Nothing is written to the store while the
 * dialog is just open.
 */
#include "transforms/TuneOnSelection.h"

#include "generators/JustTuning.h"
#include "generators/TuneDialog.h"
#include "transforms/Tune.h"

TuneOnSelection::TuneOnSelection (PianoRollEditor& rollToUse) : slot (rollToUse), roll (rollToUse)
{
}

juce::Rectangle<int> TuneOnSelection::boundsAround (juce::Point<float> centre) const
{
    const int w = roll.getWidth(), h = roll.getHeight();
    // In a roll 1000 wide a centre at 400 gives x = 240, and one at 900 is held at 670, which
    // leaves a margin of 20 on the right.
    const int x = centre.x < 170.0f ? 10 : std::min (w - 330, (int) centre.x - 160);
    const int above = (int) centre.y - 150;
    const int y = above >= 10 ? std::min (above, h - 310) : 10;
    return { x, y, 320, 300 };
}

void TuneOnSelection::show (std::unique_ptr<TuneDialog> d, juce::Point<float> centre, std::function<void (int, int)> apply)
{
    // The plain pointer is taken before ownership moves to the slot. The callback that uses it is
    // stored in the dialog itself.
    auto* shown = d.get();
    d->onApply = [this, shown, apply]
    {
        // The choices are read while the dialog is still open, and the snapshot is taken before
        // the tuning so that undo brings back the old pitches. Closing comes after both.
        const int root = shown->chosenRoot(), scale = shown->chosenScale();
        slot.store().pushUndoSnapshot();
        apply (root, scale);
        slot.close();
        slot.refresh();
    };
    d->onCancel = [this]
    {
        slot.close();
        roll.repaint();
    };
    // The last callback is empty because this dialog previews nothing that would have to be taken
    // back.
    slot.show (std::move (d), boundsAround (centre), [] {});
}

void TuneOnSelection::showTuneNotesDialog()
{
    if (roll.selection.selectedNoteIds.size() < 2)
        return;
    slot.cancelOpen();

    NoteList taken;
    juce::Point<float> sum;
    for (const auto& n : slot.store().getNotes())
        if (roll.selection.selectedNoteIds.count (n.id) != 0)
        {
            taken.push_back (n);
            sum += { roll.beatToX (n.startBeat), roll.noteToY (n.noteNumber) };
        }
    // The selection may name ids the store no longer holds. Stopping here also keeps the average
    // below from dividing by zero.
    if (taken.empty())
        return;

    // The ids are copied into the callback, so a selection changed while the dialog is open does
    // not alter what is tuned.
    std::set<int> ids;
    for (const auto& n : taken)
        ids.insert (n.id);
    auto d = std::make_unique<TuneDialog>();
    d->setNotes (taken);
    show (std::move (d), sum / (float) taken.size(),
          [this, ids] (int root, int scale) { applyJustTuning (slot.store(), ids, root, scale); });
}

void TuneOnSelection::showTunePointsDialog()
{
    if (roll.selection.selectedPoints.empty())
        return;
    slot.cancelOpen();

    // A copy, for the callback keeps these pairs until Apply.
    const auto points = roll.selection.selectedPoints;
    const auto listed = tunePointNotes (slot.store().getNotes(), points);
    if (listed.empty())
        return;

    NoteList pointNotes;
    juce::Point<float> sum;
    for (const auto& p : listed)
    {
        pointNotes.push_back (p.note);
        sum += { roll.beatToX (p.note.startBeat), roll.noteToY (p.ownerNoteNumber) };
    }
    auto d = std::make_unique<TuneDialog>();
    d->setNotes (pointNotes);
    show (std::move (d), sum / (float) listed.size(), [this, points] (int root, int scale)
    {
        // The points are looked up again in the store's notes at this moment, so the tuning starts
        // from their present values, not from those listed at opening.
        roll.syncNotesFromModel();
        tunePoints (slot.store(), slot.store().getNotes(), points, root, scale);
    });
}
