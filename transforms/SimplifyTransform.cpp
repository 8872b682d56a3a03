#include "transforms/SimplifyTransform.h"

#include "generators/SimplifyDialog.h"

SimplifyTransform::SimplifyTransform (PianoRollEditor& rollToUse) : protocol (rollToUse), roll (rollToUse)
{
}

void SimplifyTransform::showSimplifyPitchDialog()
{
    protocol.cancelOpen();
    roll.syncNotesFromModel();
    if (auto s = simplifyPitchScope (protocol.store().getNotes(), roll.selection.selectedNoteIds))
        open (std::move (*s));
}

void SimplifyTransform::showSimplifyExpressionDialog()
{
    protocol.cancelOpen();
    roll.syncNotesFromModel();
    if (auto s = simplifyExpressionScope (protocol.store().getNotes(), roll.selection.selectedNoteIds,
                                          roll.selection.selectedNoteId, roll.lane.laneKind))
        open (std::move (*s));
}

void SimplifyTransform::showSimplifyPointsDialog (int noteId, const std::set<std::pair<int, int>>& points)
{
    protocol.cancelOpen();
    roll.syncNotesFromModel();
    if (auto s = simplifyPointsScope (protocol.store().getNotes(), noteId, points))
        open (std::move (*s));
}

void SimplifyTransform::open (SimplifyScope opened)
{
    std::set<int> ids;
    for (const auto& [id, curve] : opened.originals)
        ids.insert (id);
    if (! protocol.gather (ids))
        return;
    scope = std::move (opened);

    auto d = std::make_unique<SimplifyDialog>();
    d->setMaxPoints (scope->maxPoints);
    d->setSummary (scope->noteCount, scope->totalPoints);
    d->onPointsChanged = protocol.onPreview ([this] (int count) { preview (count); });
    d->onApply = protocol.onApply ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });

    const int w = roll.getWidth(), h = roll.getHeight();
    protocol.show (std::move (d), { (w - 280) / 2, (h - 130) / 2, 280, 130 }, [this] { cancel(); },
                   [this]
                   {
                       // Simplified again from the curves as the older dialog's Cancel left them.
                       const auto* shown = protocol.dialogAs<SimplifyDialog>();
                       if (shown == nullptr || protocol.keptSources().empty())
                           cancel();
                       else
                           preview ((int) shown->pointsSlider.getValue());
                   });
    // The slider's own first value follows from the message loop.
    preview (firstSimplifyTarget (scope->maxPoints));
}

void SimplifyTransform::preview (int count)
{
    if (! scope || ! protocol.isOpen())
        return;
    // Each from the curve as the document holds it: the one saved at opening, unless the user
    // edited it since. A pitch curve is sampled anew as it is drawn beneath its LFO waves, and its
    // regions, laid again on it, go on playing their own waves where they are.
    const bool resampled = scope->kind != SimplifyScope::Kind::expression;
    protocol.writePreview (simplifiedNotes (protocol.keptSources(), *scope, count),
                           resampled ? CurveChangeKind::resample : CurveChangeKind::unsaid);
    protocol.refresh();
}

void SimplifyTransform::apply()
{
    // The chosen points were simplified into others: none of them is chosen any more.
    if (scope && scope->kind == SimplifyScope::Kind::points)
        roll.selection.selectedPointKeys.clear();
    scope.reset();
    protocol.applyPreview();
    protocol.close();
    protocol.refresh();
}

void SimplifyTransform::cancel()
{
    protocol.revertPreview();
    scope.reset();
    protocol.close();
    protocol.refresh();
}
