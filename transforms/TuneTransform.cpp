#include "transforms/TuneTransform.h"

#include "generators/JustTuning.h"
#include "generators/TuneDialog.h"
#include "transforms/Tune.h"

TuneTransform::TuneTransform (PianoRollEditor& rollToUse) : protocol (rollToUse), roll (rollToUse)
{
}

juce::Rectangle<int> TuneTransform::boundsAround (juce::Point<float> centre) const
{
    const int w = roll.getWidth(), h = roll.getHeight();
    const int x = centre.x < 170.0f ? 10 : std::min (w - 330, (int) centre.x - 160);
    const int above = (int) centre.y - 150;
    const int y = above >= 10 ? std::min (above, h - 310) : 10;
    return { x, y, 320, 300 };
}

void TuneTransform::show (std::unique_ptr<TuneDialog> d, juce::Point<float> centre, std::function<void (int, int)> apply)
{
    auto* shown = d.get();
    d->onApply = protocol.whileOpen ([this, shown, apply]
    {
        apply (shown->chosenRoot(), shown->chosenScale());
        protocol.close();
        protocol.refresh();
    });
    d->onCancel = protocol.whileOpen ([this]
    {
        protocol.close();
        roll.repaint();
    });
    protocol.show (std::move (d), boundsAround (centre), [] {});
}

void TuneTransform::showTuneNotesDialog()
{
    if (roll.selection.selectedNoteIds.size() < 2)
        return;
    protocol.cancelOpen();

    NoteList taken;
    juce::Point<float> sum;
    for (const auto& n : protocol.store().getNotes())
        if (roll.selection.selectedNoteIds.count (n.id) != 0)
        {
            taken.push_back (n);
            sum += { roll.beatToX (n.startBeat), roll.noteToY (n.noteNumber) };
        }
    if (taken.empty())
        return;

    std::set<int> ids;
    for (const auto& n : taken)
        ids.insert (n.id);
    auto d = std::make_unique<TuneDialog>();
    d->setNotes (taken);
    show (std::move (d), sum / (float) taken.size(), [this, ids] (int root, int scale)
    {
        // The tuning is worked out from the notes as the document keeps them: the dialogs
        // previewing them close first, whichever opened first.
        protocol.settleOtherPreviewsOf (ids);
        protocol.store().pushUndoSnapshot();
        applyJustTuning (protocol.store(), ids, root, scale);
    });
}

void TuneTransform::showTunePointsDialog()
{
    if (roll.selection.selectedPointKeys.empty())
        return;
    protocol.cancelOpen();

    // The points by their keys: an edit made while the dialog is open (a trim drops the points
    // beyond the note's new edges and divides its curve there) moves their indices.
    const auto keyed = roll.selection.selectedPointKeys;
    const auto listed = tunePointNotes (protocol.store().getNotes(), selectedPitchPoints (protocol.store(), keyed));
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
    show (std::move (d), sum / (float) listed.size(), [this, keyed] (int root, int scale)
    {
        // Where the points stand now, in the curves as the document keeps them: a point an edit
        // took away is not tuned, nor one only a preview showed.
        const auto kept = settlePreviewsOfPoints (protocol.store(), roll.dialogSeams, keyed);
        if (kept.empty())
            return;
        protocol.store().pushUndoSnapshot();
        roll.syncNotesFromModel();
        tunePoints (protocol.store(), protocol.store().getNotes(), kept, root, scale);
    });
}
