#include "transforms/PitchLfoTransform.h"

#include "engine/Curves.h"
#include "engine/LfoGenerator.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteStoreEditing.h"
#include "transforms/QuickLfo.h"

#include <algorithm>
#include <cmath>

namespace
{
bool holds (const PointList& points, const PitchPoint& p)
{
    return std::any_of (points.begin(), points.end(), [&p] (const PitchPoint& q)
                        { return std::abs (q.time - p.time) < 1.0e-9 && std::abs (q.value - p.value) < 1.0e-9; });
}

// The ends an LFO needs on a curve of fewer than two points: on one with none, at `from` and `to`
// on the note's own pitch.
PointList withEndsAt (const PointList& curve, double from, double to)
{
    if (curve.empty() && from < to)
        return { plainPoint (from, 0.0), plainPoint (to, 0.0) };
    return withLfoEndPoints (curve);
}

// The curve without the end points the opening added, which are the range's ends.
PointList withoutAddedEnds (PointList curve, int from, int to, bool dropFirst, bool dropLast)
{
    if (dropLast && to >= 0 && to < (int) curve.size())
        curve.erase (curve.begin() + to);
    if (dropFirst && from >= 0 && from < (int) curve.size())
        curve.erase (curve.begin() + from);
    return curve;
}
} // namespace

juce::Rectangle<int> PitchLfoTransform::dialogBounds (int rollWidth, int rollHeight)
{
    return { juce::jmax (10, rollWidth - 360), juce::jmax (30, rollHeight - 510), 340, 440 };
}

PointList PitchLfoTransform::curveWithoutPreview (const NoteData& note, int& from, int& to) const
{
    // The range's points as the link has them (a drag of the range's ends changes them there).
    const auto& l = link();
    return curveWithoutLfoPreview (note.pitchPoints, { l.savedPoints, l.shownPoints, l.fromPoint, l.toPoint, l.shownAt, l.shownCount },
                                   from, to);
}

bool PitchLfoTransform::writeStep (const NoteData& note, NoteData written, const PointList& base, int from, int to)
{
    if (from < 0 || to < from || to >= (int) base.size())
        return false;
    auto step = protocol.beginStep();
    auto kept = step.edit.keptNote (note);
    // The kept regions follow their points onto the curve the user has now: a range point dragged
    // beside the preview takes the region's end with it, as the drag does with no dialog open.
    NoteData keptBefore;
    keptBefore.startBeat = kept.startBeat;
    keptBefore.lengthBeats = kept.lengthBeats;
    keptBefore.pitchPoints = std::move (kept.pitchPoints);
    kept.pitchPoints = withoutAddedEnds (base, from, to, dropFirst, dropLast);
    followLfoRegions (kept.pitchLfos, keptBefore, kept);

    // The preview's own points in the written curve: what stands between the range's neighbours.
    CurveSplice splice;
    splice.at = from;
    splice.count = previewPointCount (written.pitchPoints, base, from, to);
    splice.stretch.assign (base.begin() + from, base.begin() + to + 1);
    splice.dropFirst = dropFirst;
    splice.dropLast = dropLast;

    step.written = { written };
    step.edit.changed[note.id] = { std::move (kept), std::move (written), std::move (splice) };
    return protocol.writeStep (step);
}

void PitchLfoTransform::open (const LfoOpenRequest& request)
{
    auto& roll = protocol.roll;
    auto& store = protocol.store();
    roll.helpCard.showHelpOverlay = false;

    // Asked again on the note being edited, the request counts the previewed curve's points:
    // they are found again on the curve that Cancel leaves, with the end points it added.
    int fromPoint = request.fromPoint, toPoint = request.toPoint;
    PointList previewed;
    bool endsAddedBefore = false;
    if (link().isOpenOn (request.noteId))
    {
        if (const auto shown = store.findNote (request.noteId))
            previewed = shown->pitchPoints;
        endsAddedBefore = dropFirst || dropLast;
    }
    protocol.cancelOpen();

    // Taken before the note is read: a host's restore in between must not pass for this document.
    const auto generation = store.documentGeneration();
    const auto stored = store.findNote (request.noteId);
    if (stored == nullptr)
    {
        protocol.refresh();
        return;
    }
    NoteData note = *stored;

    // A curve of fewer than two points spans nothing: it gets the ends an LFO needs, as part of
    // the preview.
    auto curve = note.pitchPoints;
    const bool addEnds = (request.addMissingEnds || endsAddedBefore) && curve.size() < 2;
    if (addEnds)
    {
        curve = withEndsAt (curve, request.endsFrom, request.endsTo);
        fromPoint = 0;
        toPoint = (int) curve.size() - 1;
    }
    else if (! previewed.empty())
    {
        std::tie (fromPoint, toPoint) = keptRangeOf (previewed, fromPoint, toPoint, curve);
    }

    // The range must hold two points in order: one point, or none, spans nothing to lay an LFO on.
    if (! (fromPoint >= 0 && fromPoint < toPoint && toPoint < (int) curve.size()))
    {
        protocol.refresh();
        return;
    }
    const auto a = curve[(size_t) fromPoint];
    const auto b = curve[(size_t) toPoint];

    int regionIndex = request.regionIndex;
    if (regionIndex < 0 || regionIndex >= (int) note.pitchLfos.size())
    {
        regionIndex = -1;
        for (size_t i = 0; i < note.pitchLfos.size() && regionIndex < 0; ++i)
            if (std::abs (note.pitchLfos[i].t0 - a.time) < 0.005 && std::abs (note.pitchLfos[i].t1 - b.time) < 0.005)
                regionIndex = (int) i;
    }

    if (! protocol.openPreview (generation))
    {
        protocol.refresh();
        return;
    }
    dropFirst = addEnds && ! holds (note.pitchPoints, a);
    dropLast = addEnds && ! holds (note.pitchPoints, b);

    auto& l = link();
    l = {};
    l.noteId = note.id;
    l.fromPoint = fromPoint;
    l.toPoint = toPoint;
    l.savedPoints = curve;
    l.shownPoints = curve;
    l.rangeGiven = { a.time, a.value, b.time, b.value };
    l.shownAt = fromPoint;
    l.shownCount = toPoint - fromPoint + 1;
    l.noteStart = note.startBeat;
    l.noteLength = note.lengthBeats;
    l.setRange = [this] (double t0, double p0, double t1, double p1)
    {
        if (auto* d = dialog())
            d->setRange (t0, p0, t1, p1);
    };
    l.setBaseCurve = [this] (std::function<double (double)> baseCurve)
    {
        if (auto* d = dialog())
            d->setBaseCurve (std::move (baseCurve));
    };

    auto d = std::make_unique<LFODialog>();
    d->setRange (a.time, a.value, b.time, b.value); // no callback yet: nothing reaches the store
    d->noteLengthBeats = note.lengthBeats;
    d->updateSpeedLabel (1.0);
    if (roll.link != nullptr)
    {
        d->bpm = roll.link->getBpm();
        d->updateSpeedLabel (1.0);
    }
    d->setBaseCurve (pitchWaveBase (curve, a.time, a.value, b.time, b.value));

    if (regionIndex >= 0)
    {
        // The region is held by its key: the store gives every region one of its own.
        const auto& region = note.pitchLfos[(size_t) regionIndex];
        d->loadRegion (region);
        l.regionKey = region.key;
    }

    // The opening is the preview's first step: the end points it added, and the edited region
    // no longer covering the curve while its preview is shown.
    NoteData written = note;
    written.pitchPoints = curve;
    for (auto& region : written.pitchLfos)
        if (l.regionKey != 0 && region.key == l.regionKey)
            region.generatedPoints.clear();
    if (! writeStep (note, written, curve, fromPoint, toPoint))
    {
        finish();
        protocol.refresh();
        return;
    }

    d->onPreview = protocol.onPreview ([this] (PointList generated) { preview (generated); });
    d->onApply = protocol.onApply ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    auto& shown = protocol.show (std::move (d), dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); },
                                 [this] { rebased(); });

    // An edited region shows at once; a new one when the sliders announce their start values.
    if (regionIndex >= 0)
        shown.generateAndPreview();
    protocol.refresh();
}

bool PitchLfoTransform::followNote()
{
    auto& l = link();
    const auto note = protocol.store().findNote (l.noteId);
    if (note == nullptr)
        return false;
    // The dialog's range moves with the note's points; its preview comes back through preview().
    if (l.followTiming (*note))
        l.refresh();
    return true;
}

void PitchLfoTransform::preview (const PointList& generated)
{
    auto& l = link();
    if (l.noteId < 0)
        return;
    const auto note = protocol.store().findNote (l.noteId);
    if (note == nullptr)
        return;
    if (l.followTiming (*note))
    {
        // Generated on the range as it was timed before: the moved range previews instead.
        l.refresh();
        return;
    }

    // The curve as the user has it now (edits made meanwhile beside the preview kept), with the
    // new preview in place of the range's points.
    int from = 0, to = 0;
    auto base = curveWithoutPreview (*note, from, to);
    const auto* d = dialog();
    // A wave is tied to the range's points where it ends; a part of a longer wave goes on past
    // an end the cut left, and shows its own value there.
    const bool tied = d == nullptr || d->shapeCanvas.endsLocked;
    const LfoPreviewTies ties { tied && (d == nullptr || d->wave.waveBefore == 0.0), tied && (d == nullptr || d->wave.waveAfter == 0.0) };
    auto shown = spliceLfoPreview (base, from, to, generated, ties);

    NoteData written = *note;
    written.pitchPoints = shown;
    if (! writeStep (*note, std::move (written), base, from, to))
        return;
    recordShown (std::move (base), from, to, std::move (shown));
    l.previewPoints = generated;
    protocol.refresh();
}

void PitchLfoTransform::recordShown (PointList base, int from, int to, PointList shown)
{
    auto& l = link();
    l.savedPoints = std::move (base);
    l.fromPoint = from;
    l.toPoint = to;
    l.shownAt = from;
    l.shownCount = previewPointCount (shown, l.savedPoints, from, to);
    l.shownPoints = std::move (shown);
}

void PitchLfoTransform::apply()
{
    auto* d = dialog();
    auto& l = link();
    if (d == nullptr || l.noteId < 0)
        return;

    auto& store = protocol.store();
    auto& roll = protocol.roll;
    if (followNote())
    {
        // A trim took a point of the range away: nothing is left to lay the LFO on.
        if (! l.rangeStands())
        {
            cancel();
            return;
        }
        // The region lies where its wave does, over the range's points as the user has them now:
        // a dialog left on an older range (the points moved by an edit it did not hear of)
        // previews on the present one first.
        if (l.rangeMovedSinceGiven())
            l.refresh();
    }
    if (const auto note = store.findNote (l.noteId); note != nullptr && dialog() == d)
    {
        auto region = d->currentRegion();
        region.generatedPoints = l.previewPoints;

        // The range's points back in place of the preview, and the region in place of the one
        // edited: the last step of the preview, which then becomes the document behind one step.
        int from = 0, to = 0;
        const auto base = curveWithoutPreview (*note, from, to);
        NoteData result = *note;
        result.pitchPoints = base;
        // Its ends lie on the range's own points, whichever other point shares their time.
        if (from >= 0 && to < (int) base.size())
        {
            region.pointKey0 = base[(size_t) from].key;
            region.pointKey1 = base[(size_t) to].key;
        }
        if (l.regionKey != 0)
            result.pitchLfos.erase (std::remove_if (result.pitchLfos.begin(), result.pitchLfos.end(),
                                                    [&l] (const PitchLfoRegion& r) { return r.key == l.regionKey; }),
                                    result.pitchLfos.end());
        addPitchLfoReplacingOverlaps (result, region);
        if (writeStep (*note, std::move (result), base, from, to))
        {
            protocol.applyPreview();
            roll.lastLfoSettings = region;
            roll.lfoSettingsSaved = true;
        }
    }

    finish();
    roll.selection.clear();
    protocol.refresh();
}

void PitchLfoTransform::cancel()
{
    // After a replaced document there is nothing to take back: the store dropped the preview.
    protocol.revertPreview();
    finish();
    protocol.refresh();
}

void PitchLfoTransform::rebased()
{
    auto& l = link();
    const auto edit = protocol.edit();
    const auto changed = edit.changed.find (l.noteId);
    const auto note = protocol.store().findNote (l.noteId);
    if (dialog() == nullptr || changed == edit.changed.end() || note == nullptr)
    {
        cancel();
        return;
    }

    // The curve as the older dialog's Cancel left it, with the ends this edit added when it
    // still lacks them; the range is found again on it by its points' times.
    const auto& kept = changed->second.kept;
    auto curve = kept.pitchPoints;
    const bool addEnds = (dropFirst || dropLast) && curve.size() < 2;
    if (addEnds)
    {
        // The ends where this edit put them.
        const bool held = l.fromPoint >= 0 && l.fromPoint < l.toPoint && l.toPoint < (int) l.savedPoints.size();
        curve = withEndsAt (curve, held ? l.savedPoints[(size_t) l.fromPoint].time : 0.0, held ? l.savedPoints[(size_t) l.toPoint].time : 1.0);
    }
    const auto [from, to] = keptRangeOf (l.savedPoints, l.fromPoint, l.toPoint, curve);
    if (! (from >= 0 && from < to && to < (int) curve.size()))
    {
        cancel();
        return;
    }
    dropFirst = addEnds && ! holds (kept.pitchPoints, curve[(size_t) from]);
    dropLast = addEnds && ! holds (kept.pitchPoints, curve[(size_t) to]);

    l.savedPoints = curve;
    l.fromPoint = from;
    l.toPoint = to;
    l.shownPoints = note->pitchPoints;
    l.shownAt = changed->second.splice.has_value() ? changed->second.splice->at : from;
    l.shownCount = changed->second.splice.has_value() ? changed->second.splice->count : to - from + 1;
    l.noteStart = note->startBeat;
    l.noteLength = note->lengthBeats;
    if (auto* d = dialog())
        d->noteLengthBeats = note->lengthBeats;
    // The dialog takes the range and the curve under it, and previews there.
    l.refresh();
}

void PitchLfoTransform::finish()
{
    link() = {};
    dropFirst = dropLast = false;
    protocol.close();
}

void PitchLfoTransform::applyQuick()
{
    auto& roll = protocol.roll;
    if (roll.selection.selectedNoteIds.empty() || ! roll.lfoSettingsSaved)
        return;

    // The region is made out of each note's curve as the document keeps it, and lies where an
    // LFO dialog open on the note would put its own: those dialogs go first. The selected points
    // that give its range are found again on the curves they leave.
    settlePreviewsOfPoints (protocol.store(), roll.dialogSeams, roll.selection.selectedPointKeys);
    protocol.settlePreviewsOf (roll.selection.selectedNoteIds);

    auto& store = protocol.store();
    const auto edits = quickLfoEdits (store.getNotes(), roll.selection.selectedNoteIds,
                                      selectedPitchPoints (store, roll.selection.selectedPointKeys), roll.lastLfoSettings);
    if (edits.empty())
        return;

    store.pushUndoSnapshot();
    for (const auto& note : edits)
        store.updateNote (note.id, note);
    protocol.refresh();
}
