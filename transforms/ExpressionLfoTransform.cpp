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
    protocol.cancelOpen();
    openOn (noteId, kindOfLane (lane), fromPoint, toPoint);
}

bool ExpressionLfoTransform::openOn (int noteId, ExpressionKind kind, int fromPoint, int toPoint)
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
    edit.savedEdited = note.expressionEdited (kind);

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

void ExpressionLfoTransform::preview (const PointList& generated)
{
    if (edit.noteId < 0)
        return;
    protocol.store().setExpressionPoints (edit.noteId, edit.kind,
                                          spliceExpressionLfoPreview (edit.savedCurve, edit.fromPoint, edit.toPoint, generated));
    protocol.refresh();
}

void ExpressionLfoTransform::apply()
{
    auto* d = dialog();
    if (d == nullptr || edit.noteId < 0)
        return;

    auto& store = protocol.store();
    if (store.findNote (edit.noteId) != nullptr)
    {
        const auto& a = edit.savedCurve[(size_t) edit.fromPoint];
        const auto& b = edit.savedCurve[(size_t) edit.toPoint];
        const auto settings = d->currentRegion();

        ExprLfoRegion region;
        region.type = edit.kind;
        region.t0 = a.time;
        region.t1 = b.time;
        region.v0 = a.value;
        region.v1 = b.value;
        region.anchorIndex0 = edit.fromPoint;
        region.anchorIndex1 = edit.toPoint;
        region.cycles = settings.cycles;
        region.depth = settings.depth;
        region.tied = settings.tied;
        region.perp = settings.perp;
        region.shapePoints = settings.shapePoints;
        region.depthPoints = settings.depthPoints;
        region.speedPoints = settings.speedPoints;
        region.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (region);

        store.setExpressionPoints (edit.noteId, edit.kind, edit.savedCurve);
        if (! protocol.hasUndoStep())
            protocol.takeUndoStep();
        store.addExprLfo (edit.noteId, region);
    }

    finish();
    auto& lane = protocol.roll.lane;
    lane.selectedLanePoints.clear();
    lane.selectedLanePointsNoteId = -1;
    protocol.refresh();
}

void ExpressionLfoTransform::cancel()
{
    auto& store = protocol.store();
    if (const auto stored = edit.noteId >= 0 ? store.findNote (edit.noteId) : nullptr)
    {
        auto note = *stored;
        note.expressionPoints (edit.kind) = edit.savedCurve;
        note.expressionEdited (edit.kind) = edit.savedEdited;
        store.updateNote (edit.noteId, note);
        if (edit.removedRegion.has_value())
        {
            store.addExprLfo (edit.noteId, *edit.removedRegion);
            protocol.withdrawUndoStep();
        }
    }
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
    if (! openOn (noteId, region.type, from, to))
    {
        store.addExprLfo (noteId, region);
        store.withdrawUndoSnapshot (step);
        protocol.refresh();
        return;
    }
    protocol.adoptUndoStep (step);
    edit.removedRegion = region;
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
