#include "transforms/ExpressionLfoTransform.h"

#include "engine/CurveSplice.h"
#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteStoreEditing.h"
#include "engine/WaveParts.h"
#include "pianoroll/interaction/MenuModel.h"
#include "transforms/LfoPreviewSplice.h"
#include "transforms/PitchLfoTransform.h"

#include <algorithm>

namespace
{
// What the curve the user drew plays at note time `t`: the curve without its parts' own points
// and without any region.
double drawnValueAt (const NoteData& note, ExpressionKind kind, double t)
{
    const auto drawn = withoutOwnPoints (note, kind);
    return drawn.empty() ? undrawnExpressionValue (kind) : evaluateExpressionCurve (drawn, t);
}
} // namespace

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

    PointList withEnds;
    bool addStart = false, addEnd = false;
    if (const auto stored = protocol.store().findNote (noteId))
    {
        if (! previewed.empty())
            std::tie (fromPoint, toPoint) = keptRangeOf (previewed, fromPoint, toPoint, stored->expressionPoints (kind));
        // A new LFO lies on the curve as drawn: a part's own point at the edge gives way to the drawn
        // point beside it, and goes with the part the new region replaces.
        fromPoint = drawnPointFor (*stored, kind, fromPoint);
        toPoint = drawnPointFor (*stored, kind, toPoint);

        // Where the own point stands alone at its edge (the drawn point there moved in or taken
        // away), the new region's end there gets a point of the preview's own holding the drawn
        // curve's value, inside the own point, which goes again with Apply and Cancel as an end the
        // opening put in: the region starts on the drawn curve, and the own point goes with its part.
        addStart = isOwnPoint (*stored, kind, fromPoint);
        addEnd = isOwnPoint (*stored, kind, toPoint);
        if (addStart || addEnd)
        {
            withEnds = stored->expressionPoints (kind);
            if (addEnd)
            {
                const double t = withEnds[(size_t) toPoint].time;
                withEnds.insert (withEnds.begin() + toPoint, plainPoint (t, drawnValueAt (*stored, kind, t)));
            }
            if (addStart)
            {
                const double t = withEnds[(size_t) fromPoint].time;
                withEnds.insert (withEnds.begin() + fromPoint + 1, plainPoint (t, drawnValueAt (*stored, kind, t)));
                ++fromPoint;
                ++toPoint;
            }
        }
    }
    if (openOn (noteId, kind, fromPoint, toPoint, -1, addStart || addEnd ? &withEnds : nullptr, addStart, addEnd))
        edit.addedEndsStay = addStart || addEnd;
}

bool ExpressionLfoTransform::openOn (int noteId, ExpressionKind kind, int fromPoint, int toPoint, int removedRegion,
                                     const PointList* withEnds, bool addedStart, bool addedEnd)
{
    auto& roll = protocol.roll;
    // Taken before the note is read: a host's restore in between must not pass for this document.
    const auto generation = protocol.store().documentGeneration();
    const auto stored = protocol.store().findNote (noteId);
    if (stored == nullptr)
        return false;
    const NoteData note = *stored;
    const auto& curve = withEnds != nullptr ? *withEnds : note.expressionPoints (kind);
    if (fromPoint < 0 || toPoint >= (int) curve.size() || fromPoint >= toPoint)
        return false;
    if (! protocol.openPreview (generation))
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
    edit.openedCurve = note.expressionPoints (kind);
    edit.openedEdited = note.expressionEdited (kind);
    edit.noteStart = note.startBeat;
    edit.noteLength = note.lengthBeats;
    edit.addedStart = addedStart;
    edit.addedEnd = addedEnd;

    // The opening is the preview's first step: "Edit LFO" takes its region out with it, and the
    // ends it put in come in with it.
    NoteData written = note;
    written.expressionPoints (kind) = curve;
    if (removedRegion >= 0 && removedRegion < (int) written.exprLfos.size())
        written.exprLfos.erase (written.exprLfos.begin() + removedRegion);
    if (! writeStep (note, written, curve, fromPoint, toPoint))
    {
        finish();
        return false;
    }

    const auto& a = curve[(size_t) fromPoint];
    const auto& b = curve[(size_t) toPoint];
    auto d = std::make_unique<LFODialog>();
    d->units = ExpressionLfo::lfoUnitsOfALane();
    d->setRange (a.time, ExpressionLfo::toLfoUnits (a.value), b.time, ExpressionLfo::toLfoUnits (b.value));
    d->noteLengthBeats = note.lengthBeats;
    d->updateSpeedLabel (1.0);
    if (roll.link != nullptr)
    {
        d->bpm = roll.link->getBpm();
        d->updateSpeedLabel (1.0);
    }
    d->setBaseCurve (ExpressionLfo::chordInLfoUnits (a.time, a.value, b.time, b.value));

    d->onPreview = protocol.onPreview ([this] (PointList generated) { preview (generated); });
    d->onApply = protocol.onApply ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    protocol.show (std::move (d), PitchLfoTransform::dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); },
                   [this] { rebased(); });
    protocol.refresh();
    return true;
}

PointList ExpressionLfoTransform::curveWithoutPreview (const NoteData& note, int& from, int& to) const
{
    return curveWithoutLfoPreview (note.expressionPoints (edit.kind),
                                   { edit.savedCurve, edit.shown, edit.fromPoint, edit.toPoint, edit.shownAt, edit.shownCount },
                                   from, to);
}

PointList ExpressionLfoTransform::withoutAddedEnds (PointList curve, int from, int to) const
{
    if (edit.addedEnd && to >= 0 && to < (int) curve.size())
        curve.erase (curve.begin() + to);
    if (edit.addedStart && from >= 0 && from < (int) curve.size())
        curve.erase (curve.begin() + from);
    return curve;
}

bool ExpressionLfoTransform::writeStep (const NoteData& note, NoteData written, const PointList& base, int from, int to)
{
    if (from < 0 || to < from || to >= (int) base.size())
        return false;
    auto step = protocol.beginStep();
    auto kept = step.edit.keptNote (note);
    kept.expressionPoints (edit.kind) = withoutAddedEnds (base, from, to);
    // The curve's edited flag as it was, while the curve is as it was.
    kept.expressionEdited (edit.kind) = sameCurveWithinRounding (kept.expressionPoints (edit.kind), edit.openedCurve)
                                            ? edit.openedEdited
                                            : note.expressionEdited (edit.kind);

    CurveSplice splice;
    splice.expression = edit.kind;
    splice.at = from;
    splice.count = previewPointCount (written.expressionPoints (edit.kind), base, from, to);
    splice.stretch.assign (base.begin() + from, base.begin() + to + 1);

    step.written = { written };
    step.edit.changed[note.id] = { std::move (kept), std::move (written), std::move (splice) };
    return protocol.writeStep (step);
}

bool ExpressionLfoTransform::segmentStands() const noexcept
{
    return edit.fromPoint >= 0 && edit.fromPoint < edit.toPoint && edit.toPoint < (int) edit.savedCurve.size();
}

void ExpressionLfoTransform::followRetimedNote (int noteId)
{
    if (dialog() != nullptr && edit.noteId == noteId)
        followNote();
}

void ExpressionLfoTransform::showSegment()
{
    auto* d = dialog();
    if (d == nullptr || edit.fromPoint < 0 || edit.toPoint >= (int) edit.savedCurve.size())
        return;
    const auto& a = edit.savedCurve[(size_t) edit.fromPoint];
    const auto& b = edit.savedCurve[(size_t) edit.toPoint];
    d->noteLengthBeats = edit.noteLength;
    d->setBaseCurve (ExpressionLfo::chordInLfoUnits (a.time, a.value, b.time, b.value));
    d->setRange (a.time, ExpressionLfo::toLfoUnits (a.value), b.time, ExpressionLfo::toLfoUnits (b.value));
}

bool ExpressionLfoTransform::followNote()
{
    const auto note = protocol.store().findNote (edit.noteId);
    if (note == nullptr)
        return false;
    if (note->lengthBeats == edit.noteLength)
    {
        // Moved in time, the curves keep their places in the note.
        edit.noteStart = note->startBeat;
        return true;
    }

    // A trim or a resize keeps every point at its beat, and the dialog's segment moves with its
    // two points; a stretch keeps them where they are in the note. Either way the dialog shows the
    // segment again (which previews again).
    const auto& written = edit.shown.empty() ? edit.savedCurve : edit.shown;
    if (pointsKeptTheirBeats (written, edit.noteStart, edit.noteLength, note->expressionPoints (edit.kind), note->startBeat,
                              note->lengthBeats))
    {
        // The edges drop the points beyond them and divide the curve there: the segment and the
        // preview's points are followed to where they went, never left at their old indices.
        const double s0 = edit.noteStart, l0 = edit.noteLength, s1 = note->startBeat, l1 = note->lengthBeats;
        const auto now = retimeSegment (edit.savedCurve, edit.shown, { edit.fromPoint, edit.toPoint, edit.shownAt, edit.shownCount },
                                        s0, l0, s1, l1, CurveReading::held);
        keepBeatsThroughRetiming (edit.openedCurve, s0, l0, s1, l1, CurveReading::held);
        edit.fromPoint = now.from;
        edit.toPoint = now.to;
        edit.shownAt = now.shownAt;
        edit.shownCount = now.shownCount;
    }
    edit.noteStart = note->startBeat;
    edit.noteLength = note->lengthBeats;
    showSegment();
    return true;
}

void ExpressionLfoTransform::preview (const PointList& generated)
{
    if (edit.noteId < 0)
        return;
    const auto note = protocol.store().findNote (edit.noteId);
    if (note == nullptr)
        return;
    if (note->lengthBeats != edit.noteLength)
    {
        // Generated on the segment as it was timed before: the moved segment previews instead.
        followNote();
        return;
    }
    edit.noteStart = note->startBeat;

    // The curve as the user has it now (edits made meanwhile beside the preview kept), with the
    // new preview in place of the segment's points.
    int from = 0, to = 0;
    auto base = curveWithoutPreview (*note, from, to);
    auto shown = spliceExpressionLfoPreview (base, from, to, generated);

    NoteData written = *note;
    written.expressionPoints (edit.kind) = shown;
    written.expressionEdited (edit.kind) = true;
    if (! writeStep (*note, std::move (written), base, from, to))
        return;
    recordShown (std::move (base), from, to, std::move (shown));
    protocol.refresh();
}

void ExpressionLfoTransform::recordShown (PointList base, int from, int to, PointList shown)
{
    edit.savedCurve = std::move (base);
    edit.fromPoint = from;
    edit.toPoint = to;
    edit.shownAt = from;
    edit.shownCount = previewPointCount (shown, edit.savedCurve, from, to);
    edit.shown = std::move (shown);
}

void ExpressionLfoTransform::apply()
{
    auto* d = dialog();
    if (d == nullptr || edit.noteId < 0)
        return;

    auto& store = protocol.store();
    const bool noteThere = followNote();
    if (noteThere && ! segmentStands())
    {
        // A trim took a point of the segment away: nothing is left to lay the LFO on.
        cancel();
        return;
    }
    if (noteThere)
    {
        // The segment's points back in place of the preview; the region anchors to where they are.
        const auto note = store.findNote (edit.noteId);
        int from = 0, to = 0;
        const auto base = curveWithoutPreview (*note, from, to);
        NoteData result = *note;
        // The ends a new LFO's opening put in stay as points of their own, the region lying on
        // them; those "Edit LFO" put in go again: the region's own ends there lie on no point.
        auto curve = base;
        if (edit.addedEndsStay)
        {
            if (edit.addedStart)
                curve[(size_t) from].key = newPointKey();
            if (edit.addedEnd)
                curve[(size_t) to].key = newPointKey();
        }
        const bool freeStart = edit.addedStart && ! edit.addedEndsStay, freeEnd = edit.addedEnd && ! edit.addedEndsStay;
        result.expressionPoints (edit.kind) = edit.addedEndsStay ? curve : withoutAddedEnds (base, from, to);
        result.expressionEdited (edit.kind) = true;

        const auto a = curve[(size_t) from];
        const auto b = curve[(size_t) to];
        const auto settings = d->currentRegion();

        ExprLfoRegion region;
        region.type = edit.kind;
        region.t0 = a.time;
        region.t1 = b.time;
        region.v0 = a.value;
        region.v1 = b.value;
        region.pointKey0 = freeStart ? 0u : a.key;
        region.pointKey1 = freeEnd ? 0u : b.key;
        region.cycles = settings.cycles;
        region.depth = settings.depth;
        region.tied = settings.tied;
        region.perp = settings.perp;
        copyWaveContext (settings, region);
        region.shapePoints = settings.shapePoints;
        region.depthPoints = settings.depthPoints;
        region.speedPoints = settings.speedPoints;
        region.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (region);
        addExprLfoReplacingOverlaps (result, region);
        numberRegionEnds (result, edit.kind);

        // The last step of the preview, which then becomes the document behind one step.
        if (writeStep (*note, std::move (result), base, from, to))
            protocol.applyPreview();
    }

    finish();
    auto& lane = protocol.roll.lane;
    lane.selectedLanePointKeys.clear();
    lane.selectedLanePointsNoteId = -1;
    protocol.refresh();
}

void ExpressionLfoTransform::cancel()
{
    // After a replaced document there is nothing to take back: the store dropped the preview.
    protocol.revertPreview();
    finish();
    protocol.refresh();
}

void ExpressionLfoTransform::rebased()
{
    const auto stored = protocol.edit();
    const auto changed = stored.changed.find (edit.noteId);
    const auto note = protocol.store().findNote (edit.noteId);
    // Ends the opening put in stand on no point of the curve the older dialog left: the edit goes
    // as Cancel.
    if (dialog() == nullptr || changed == stored.changed.end() || note == nullptr || edit.addedStart || edit.addedEnd)
    {
        cancel();
        return;
    }

    // The curve as the older dialog's Cancel left it; the segment is found again on it.
    const auto& kept = changed->second.kept;
    const auto& curve = kept.expressionPoints (edit.kind);
    const auto [from, to] = keptRangeOf (edit.savedCurve, edit.fromPoint, edit.toPoint, curve);
    if (! (from >= 0 && from < to && to < (int) curve.size()))
    {
        cancel();
        return;
    }
    edit.savedCurve = curve;
    edit.fromPoint = from;
    edit.toPoint = to;
    edit.openedCurve = curve;
    edit.openedEdited = kept.expressionEdited (edit.kind);
    edit.shown = note->expressionPoints (edit.kind);
    edit.shownAt = changed->second.splice.has_value() ? changed->second.splice->at : from;
    edit.shownCount = changed->second.splice.has_value() ? changed->second.splice->count : to - from + 1;
    edit.noteStart = note->startBeat;
    edit.noteLength = note->lengthBeats;
    showSegment();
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

    const auto stored = protocol.store().findNote (noteId);
    if (stored == nullptr || regionIndex < 0 || regionIndex >= (int) stored->exprLfos.size())
        return;
    const auto region = stored->exprLfos[(size_t) regionIndex];
    const auto& curve = stored->expressionPoints (region.type);
    if (curve.empty())
        return;

    // The segment is the points the region lies on; an end that lies on none gets a point of the
    // preview's own there, holding the region's end, which goes again with Apply and Cancel: the
    // region keeps its span and its ends' values.
    int from = pointUnderRegionEnd (curve, region, 0);
    int to = pointUnderRegionEnd (curve, region, 1);
    auto withEnds = curve;
    const bool addStart = from < 0, addEnd = to < 0;
    const auto putIn = [&withEnds] (double t, double v, bool first)
    {
        // Before the points at its time for the start, after them for the end.
        auto at = first ? std::lower_bound (withEnds.begin(), withEnds.end(), t, [] (const PitchPoint& p, double x) { return p.time < x; })
                        : std::upper_bound (withEnds.begin(), withEnds.end(), t, [] (double x, const PitchPoint& p) { return x < p.time; });
        return (int) (withEnds.insert (at, plainPoint (t, v)) - withEnds.begin());
    };
    if (addStart)
    {
        from = putIn (region.t0, region.v0, true);
        if (to >= from)
            ++to;
    }
    if (addEnd)
        to = putIn (region.t1, region.v1, false);
    if (from >= to || ! openOn (noteId, region.type, from, to, regionIndex, addStart || addEnd ? &withEnds : nullptr, addStart, addEnd))
    {
        protocol.refresh(); // no segment to open on: the region stays
        return;
    }
    if (auto* d = dialog())
        d->loadRegion (ExpressionLfo::asLfoRegion (region)); // previews at once: the callbacks are in
}

int ExpressionLfoTransform::settleBeforeRegionRow (int noteId, int regionIndex, bool writesCurve)
{
    auto& store = protocol.store();
    const auto shown = store.findNote (noteId);
    if (shown == nullptr || regionIndex < 0 || regionIndex >= (int) shown->exprLfos.size())
        return -1;
    const auto region = shown->exprLfos[(size_t) regionIndex];

    bool ownPointsWritten = false;
    if (writesCurve && dialog() != nullptr && edit.noteId == noteId && edit.kind == region.type
        && edit.fromPoint >= 0 && edit.toPoint < (int) edit.savedCurve.size())
    {
        const double from = edit.savedCurve[(size_t) edit.fromPoint].time, to = edit.savedCurve[(size_t) edit.toPoint].time;
        ownPointsWritten = stretchReachesRegion (from, to, region);
    }
    const auto& seams = protocol.roll.dialogSeams;
    if (ownPointsWritten && seams.settlePreviewsOf)
        seams.settlePreviewsOf ({ noteId }, nullptr);
    else if (seams.settleBesideLfo)
        seams.settleBesideLfo ({ noteId });

    const auto now = store.findNote (noteId);
    if (now == nullptr)
        return -1;
    for (int i = 0; i < (int) now->exprLfos.size(); ++i)
        if (const auto& r = now->exprLfos[(size_t) i]; r.type == region.type && sameSpanWithinRounding (r, region))
            return i;
    return -1;
}

void ExpressionLfoTransform::bakeRegion (int noteId, int shownIndex)
{
    auto& store = protocol.store();
    const int regionIndex = settleBeforeRegionRow (noteId, shownIndex, true);
    const auto stored = store.findNote (noteId);
    if (stored == nullptr || regionIndex < 0)
    {
        protocol.refresh();
        return;
    }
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

void ExpressionLfoTransform::deleteRegion (int noteId, int shownIndex)
{
    auto& store = protocol.store();
    const int regionIndex = settleBeforeRegionRow (noteId, shownIndex, false);
    if (regionIndex < 0)
    {
        protocol.refresh();
        return;
    }
    store.pushUndoSnapshot();
    store.removeExprLfo (noteId, regionIndex);
    protocol.refresh();
}
