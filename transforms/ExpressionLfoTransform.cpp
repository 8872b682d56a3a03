#include "transforms/ExpressionLfoTransform.h"

#include "engine/NoteStoreEditing.h"
#include "generators/ExpressionLfo.h"
#include "pianoroll/interaction/MenuModel.h"
#include "transforms/LfoPreviewSplice.h"
#include "transforms/PitchLfoTransform.h"

ExpressionKind ExpressionLfoTransform::kindOfLane (int lane) noexcept
{
    return lane == 1 ? ExpressionKind::pressure : lane == 2 ? ExpressionKind::slide : ExpressionKind::pan;
}

void ExpressionLfoTransform::open (int noteId, int lane, int fromPoint, int toPoint)
{
    protocol.roll.helpCard.showHelpOverlay = false;
    const auto kind = kindOfLane (lane);

    // Asked again on the curve being edited, the request counts the previewed curve's points:
    // they are found again on the curve that Cancel leaves.
    PointList previewed;
    if (dialog() != nullptr && edit.noteId == noteId && edit.kind == kind)
        if (const auto shown = protocol.store().findNote (noteId))
            previewed = shown->expressionPoints (kind);
    protocol.cancelOpen();

    if (const auto stored = protocol.store().findNote (noteId); stored != nullptr && ! previewed.empty())
        std::tie (fromPoint, toPoint) = keptRangeOf (previewed, fromPoint, toPoint, stored->expressionPoints (kind));
    openOn (noteId, kind, fromPoint, toPoint, std::nullopt);
}

bool ExpressionLfoTransform::openOn (int noteId, ExpressionKind kind, int fromPoint, int toPoint,
                                     std::optional<ExprLfoRegion> removed)
{
    auto& roll = protocol.roll;
    const auto stored = protocol.store().findNote (noteId);
    if (stored == nullptr)
        return false;
    NoteData note = *stored;
    const auto& curve = note.expressionPoints (kind);
    if (fromPoint < 0 || toPoint >= (int) curve.size() || fromPoint >= toPoint)
        return false;

    edit = {};
    edit.noteId = noteId;
    edit.kind = kind;
    edit.fromPoint = fromPoint;
    edit.toPoint = toPoint;
    edit.savedCurve = curve;
    edit.shown = curve;
    edit.shownAt = fromPoint;
    edit.shownCount = toPoint - fromPoint + 1;
    edit.openedCurve = curve;
    edit.openedEdited = note.expressionEdited (kind);
    edit.noteStart = note.startBeat;
    edit.noteLength = note.lengthBeats;
    edit.removedRegion = std::move (removed);
    registerRevert();

    const auto& a = curve[(size_t) fromPoint];
    const auto& b = curve[(size_t) toPoint];
    auto d = std::make_unique<LFODialog>();
    d->setRange (a.time, ExpressionLfo::toLfoUnits (a.value), b.time, ExpressionLfo::toLfoUnits (b.value));
    d->noteLengthBeats = note.lengthBeats;
    d->updateSpeedLabel (1.0);
    if (roll.link != nullptr)
    {
        d->bpm = roll.link->getBpm();
        d->updateSpeedLabel (1.0);
    }
    d->setBaseCurve (ExpressionLfo::chordInLfoUnits (a.time, a.value, b.time, b.value));

    d->onPreview = protocol.whileOpen ([this] (PointList generated) { preview (generated); });
    d->onApply = protocol.whileOpen ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    protocol.show (std::move (d), PitchLfoTransform::dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); });
    protocol.refresh();
    return true;
}

ExpressionLfoEditValues ExpressionLfoTransform::editValues() const
{
    ExpressionLfoEditValues v;
    v.noteId = edit.noteId;
    v.kind = edit.kind;
    v.noteStart = edit.noteStart;
    v.noteLength = edit.noteLength;
    v.shown = edit.shown;
    v.at = edit.shownAt;
    v.count = edit.shownCount;
    if (edit.fromPoint >= 0 && edit.fromPoint <= edit.toPoint && edit.toPoint < (int) edit.savedCurve.size())
        v.stretch.assign (edit.savedCurve.begin() + edit.fromPoint, edit.savedCurve.begin() + edit.toPoint + 1);
    v.openedCurve = edit.openedCurve;
    v.openedEdited = edit.openedEdited;
    v.removedRegion = edit.removedRegion;
    return v;
}

void ExpressionLfoTransform::registerRevert()
{
    protocol.setPreview ([values = editValues()] (SharedNoteList& notes) { revertExpressionLfoPreview (notes, values); });
}

bool ExpressionLfoTransform::followNote()
{
    const auto note = protocol.store().findNote (edit.noteId);
    if (note == nullptr)
        return false;
    if (note->startBeat == edit.noteStart && note->lengthBeats == edit.noteLength)
        return true;

    // A trim or a resize moved the note: every point keeps its beat, and the dialog's segment
    // moves with its two points (which previews again).
    for (auto* points : { &edit.savedCurve, &edit.shown, &edit.openedCurve })
        keepBeatsThroughRetiming (*points, edit.noteStart, edit.noteLength, note->startBeat, note->lengthBeats, false);
    edit.noteStart = note->startBeat;
    edit.noteLength = note->lengthBeats;
    registerRevert();
    if (auto* d = dialog(); d != nullptr && edit.toPoint < (int) edit.savedCurve.size())
    {
        const auto& a = edit.savedCurve[(size_t) edit.fromPoint];
        const auto& b = edit.savedCurve[(size_t) edit.toPoint];
        d->noteLengthBeats = note->lengthBeats;
        d->setBaseCurve (ExpressionLfo::chordInLfoUnits (a.time, a.value, b.time, b.value));
        d->setRange (a.time, ExpressionLfo::toLfoUnits (a.value), b.time, ExpressionLfo::toLfoUnits (b.value));
    }
    return true;
}

void ExpressionLfoTransform::preview (const PointList& generated)
{
    if (edit.noteId < 0)
        return;
    const auto note = protocol.store().findNote (edit.noteId);
    if (note == nullptr)
        return;
    if (note->startBeat != edit.noteStart || note->lengthBeats != edit.noteLength)
    {
        // Generated on the segment as it was timed before: the moved segment previews instead.
        followNote();
        return;
    }

    // The curve as the user has it now (edits made meanwhile beside the preview kept), with the
    // new preview in place of the segment's points.
    const auto values = editValues();
    PointList kept = note->expressionPoints (edit.kind);
    const int from = putStretchBack (kept, values.shown, values.at, values.count, values.stretch);
    const int to = from + (int) values.stretch.size() - 1;
    auto shown = spliceExpressionLfoPreview (kept, from, to, generated);

    edit.savedCurve = std::move (kept);
    edit.fromPoint = from;
    edit.toPoint = to;
    edit.shownAt = from;
    edit.shownCount = (int) shown.size() - ((int) edit.savedCurve.size() - (to - from + 1));
    edit.shown = shown;
    registerRevert();
    protocol.store().setExpressionPoints (edit.noteId, edit.kind, shown);
    protocol.refresh();
}

void ExpressionLfoTransform::apply()
{
    auto* d = dialog();
    if (d == nullptr || edit.noteId < 0)
        return;

    auto& store = protocol.store();
    if (followNote() && edit.toPoint - edit.fromPoint >= 1)
    {
        // The segment's points back in place of the preview; the region anchors to where they are.
        const auto values = editValues();
        auto note = *store.findNote (edit.noteId);
        auto& curve = note.expressionPoints (edit.kind);
        const int from = putStretchBack (curve, values.shown, values.at, values.count, values.stretch);
        const int to = from + (int) values.stretch.size() - 1;
        note.expressionEdited (edit.kind) = true;

        const auto a = curve[(size_t) from];
        const auto b = curve[(size_t) to];
        const auto settings = d->currentRegion();

        ExprLfoRegion region;
        region.type = edit.kind;
        region.t0 = a.time;
        region.t1 = b.time;
        region.v0 = a.value;
        region.v1 = b.value;
        region.anchorIndex0 = from;
        region.anchorIndex1 = to;
        region.cycles = settings.cycles;
        region.depth = settings.depth;
        region.tied = settings.tied;
        region.perp = settings.perp;
        region.shapePoints = settings.shapePoints;
        region.depthPoints = settings.depthPoints;
        region.speedPoints = settings.speedPoints;
        region.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (region);

        // Taken while the preview is registered: the step holds the document as Cancel leaves it.
        if (! protocol.hasUndoStep())
            protocol.takeUndoStep();
        protocol.keepPreview();
        addExprLfoReplacingOverlaps (note, region);
        store.updateNote (note.id, note);
    }

    finish();
    auto& lane = protocol.roll.lane;
    lane.selectedLanePoints.clear();
    lane.selectedLanePointsNoteId = -1;
    protocol.refresh();
}

void ExpressionLfoTransform::cancel()
{
    // After a replaced document there is nothing to take back: the store dropped the revert, and
    // the opening's step belongs to the old document's history.
    const bool replaced = protocol.documentReplaced();
    protocol.revertPreview();
    if (protocol.hasUndoStep() && ! replaced)
        protocol.withdrawUndoStep();
    finish();
    protocol.refresh();
}

void ExpressionLfoTransform::finish()
{
    edit = {};
    protocol.close();
}

//==============================================================================
void ExpressionLfoTransform::showRegionMenu (int noteId, int regionIndex, juce::Point<float> position)
{
    const auto menu = MenuBuilder().item (1, "Edit LFO").item (2, "Bake LFO to Points").separator().item (3, "Delete LFO").build();
    juce::Component::SafePointer<PianoRollEditor> safe (&protocol.roll);
    protocol.roll.presentMenu (menu, position, [this, safe, noteId, regionIndex] (int result)
    {
        if (safe != nullptr)
            regionMenuChosen (noteId, regionIndex, result);
    });
}

void ExpressionLfoTransform::regionMenuChosen (int noteId, int regionIndex, int result)
{
    switch (result)
    {
        case 1: editRegion (noteId, regionIndex); break;
        case 2: bakeRegion (noteId, regionIndex); break;
        case 3: deleteRegion (noteId, regionIndex); break;
        default: break;
    }
}

void ExpressionLfoTransform::editRegion (int noteId, int regionIndex)
{
    protocol.roll.helpCard.showHelpOverlay = false;
    protocol.cancelOpen();

    auto& store = protocol.store();
    const auto stored = store.findNote (noteId);
    if (stored == nullptr || regionIndex < 0 || regionIndex >= (int) stored->exprLfos.size())
        return;
    const auto region = stored->exprLfos[(size_t) regionIndex];
    const auto& curve = stored->expressionPoints (region.type);
    if (curve.empty())
        return;

    const int count = (int) curve.size();
    int from = 0, to = count - 1;
    const bool anchored = region.anchorIndex0 >= 0 && region.anchorIndex0 < count && region.anchorIndex1 >= 0
                          && region.anchorIndex1 < count;
    if (anchored)
    {
        from = region.anchorIndex0;
        to = region.anchorIndex1;
    }
    else
    {
        for (int i = 0; i < count; ++i)
            if (curve[(size_t) i].time <= region.t0 + 0.001)
                from = i;
        for (int i = 0; i < count; ++i)
            if (curve[(size_t) i].time <= region.t1 + 0.001)
                to = i;
    }
    if (from >= to)
        return; // no segment to open on: the region stays

    const auto step = store.pushUndoSnapshot();
    store.removeExprLfo (noteId, regionIndex);
    if (! openOn (noteId, region.type, from, to, region))
    {
        store.addExprLfo (noteId, region);
        store.withdrawUndoSnapshot (step);
        protocol.refresh();
        return;
    }
    protocol.adoptUndoStep (step);
    if (auto* d = dialog())
        d->loadRegion (ExpressionLfo::asLfoRegion (region)); // previews at once: the callbacks are in
}

void ExpressionLfoTransform::bakeRegion (int noteId, int regionIndex)
{
    auto& store = protocol.store();
    const auto stored = store.findNote (noteId);
    if (stored == nullptr || regionIndex < 0 || regionIndex >= (int) stored->exprLfos.size())
        return;
    const auto region = stored->exprLfos[(size_t) regionIndex];
    const auto curve = stored->expressionPoints (region.type);

    store.pushUndoSnapshot();
    if (! region.generatedPoints.empty())
    {
        PointList baked;
        for (const auto& p : curve)
            if (p.time < region.t0 - 1.0e-4)
                baked.push_back (p);
        baked.insert (baked.end(), region.generatedPoints.begin(), region.generatedPoints.end());
        for (const auto& p : curve)
            if (p.time > region.t1 + 1.0e-4)
                baked.push_back (p);
        store.setExpressionPoints (noteId, region.type, baked);
    }
    store.removeExprLfo (noteId, regionIndex);
    protocol.refresh();
}

void ExpressionLfoTransform::deleteRegion (int noteId, int regionIndex)
{
    auto& store = protocol.store();
    const auto stored = store.findNote (noteId);
    if (stored == nullptr || regionIndex < 0 || regionIndex >= (int) stored->exprLfos.size())
        return;
    store.pushUndoSnapshot();
    store.removeExprLfo (noteId, regionIndex);
    protocol.refresh();
}
