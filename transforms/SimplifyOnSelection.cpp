/*
 * Runs the three simplify commands on one shared dialog slot. Each command closes what the slot
 * has open, builds a scope from the store and hands it to open(), which takes an undo step and
 * previews at once. Apply keeps what the last preview left in the store, while cancel restores the
 * gathered notes and withdraws the step.
 */
#include "transforms/SimplifyOnSelection.h"

#include "generators/SimplifyDialog.h"

SimplifyOnSelection::SimplifyOnSelection (PianoRollEditor& rollToUse) : slot (rollToUse), roll (rollToUse)
{
}

void SimplifyOnSelection::showSimplifyPitchDialog()
{
    // The cancel comes first so that the scope is built from the notes as it leaves them. When no
    // scope results, the earlier dialog is closed all the same.
    slot.cancelOpen();
    roll.syncNotesFromModel();
    if (auto s = simplifyPitchScope (slot.store().getNotes(), roll.selection.selectedNoteIds))
        open (std::move (*s));
}

void SimplifyOnSelection::showSimplifyExpressionDialog()
{
    slot.cancelOpen();
    roll.syncNotesFromModel();
    if (auto s = simplifyExpressionScope (slot.store().getNotes(), roll.selection.selectedNoteIds,
                                          roll.selection.selectedNoteId, roll.lane.laneKind))
        open (std::move (*s));
}

void SimplifyOnSelection::showSimplifyPointsDialog (int noteId, const std::set<std::pair<int, int>>& points)
{
    slot.cancelOpen();
    roll.syncNotesFromModel();
    if (auto s = simplifyPointsScope (slot.store().getNotes(), noteId, points))
        open (std::move (*s));
}

void SimplifyOnSelection::open (SimplifyScope opened)
{
    std::set<int> ids;
    for (const auto& [id, curve] : opened.originals)
        ids.insert (id);
    if (! slot.gather (ids))
        return;
    // Taken after gather, so a failed gather leaves no step, and before the first preview changes
    // the store.
    slot.takeUndoStep();
    scope = std::move (opened);

    auto d = std::make_unique<SimplifyDialog>();
    d->setMaxPoints (scope->maxPoints);
    d->setSummary (scope->noteCount, scope->totalPoints);
    d->onPointsChanged = [this] (int count) { preview (count); };
    d->onApply = [this] { apply(); };
    d->onCancel = [this] { cancel(); };

    // Centres the dialog: a roll of 1000 by 600 puts it at 360, 235.
    const int w = roll.getWidth(), h = roll.getHeight();
    slot.show (std::move (d), { (w - 280) / 2, (h - 130) / 2, 280, 130 }, [this] { cancel(); });
    // The slider's own first value follows from the message loop.
    preview (firstSimplifyTarget (scope->maxPoints));
}

void SimplifyOnSelection::preview (int count)
{
    // A count that arrives after apply or cancel finds no scope and does nothing.
    if (! scope || ! slot.isOpen())
        return;
    previewSimplify (slot.store(), slot.store().getNotes(), *scope, count);
    slot.refresh();
}

void SimplifyOnSelection::apply()
{
    // The point indices no longer match the simplified curve.
    if (scope && scope->kind == SimplifyScope::Kind::points)
        roll.selection.selectedPoints.clear();
    scope.reset();
    slot.close();
    slot.refresh();
}

void SimplifyOnSelection::cancel()
{
    // The notes go back before the step is withdrawn, and are read from the session while the slot
    // is still open.
    slot.store().restoreNotes (slot.session.sources);
    slot.withdrawUndoStep();
    scope.reset();
    slot.close();
    slot.refresh();
}
