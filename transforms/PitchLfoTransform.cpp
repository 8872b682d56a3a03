#include "transforms/PitchLfoTransform.h"

#include "engine/Curves.h"
#include "engine/NoteStoreEditing.h"
#include "transforms/QuickLfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keys given to edited regions; any value not 0 will do as long as no two regions of one note
// share it.
int32_t nextRegionKey()
{
    static int32_t last = 0;
    return ++last;
}

bool holds (const PointList& points, const PitchPoint& p)
{
    return std::any_of (points.begin(), points.end(), [&p] (const PitchPoint& q)
                        { return std::abs (q.time - p.time) < 1.0e-9 && std::abs (q.value - p.value) < 1.0e-9; });
}
} // namespace

juce::Rectangle<int> PitchLfoTransform::dialogBounds (int rollWidth, int rollHeight)
{
    return { juce::jmax (10, rollWidth - 360), juce::jmax (30, rollHeight - 510), 340, 440 };
}

PitchLfoEditValues PitchLfoTransform::editValues() const
{
    const auto& l = link();
    PitchLfoEditValues v;
    v.noteId = l.noteId;
    v.noteStart = l.noteStart;
    v.noteLength = l.noteLength;
    v.shown = l.shownPoints;
    v.at = l.shownAt;
    v.count = l.shownCount;
    if (l.fromPoint >= 0 && l.toPoint < (int) l.savedPoints.size() && l.fromPoint <= l.toPoint)
        v.stretch.assign (l.savedPoints.begin() + l.fromPoint, l.savedPoints.begin() + l.toPoint + 1);
    v.dropFirst = dropFirst;
    v.dropLast = dropLast;
    v.regionKey = l.regionKey;
    v.regionPoints = l.regionPoints;
    return v;
}

void PitchLfoTransform::registerRevert()
{
    protocol.setPreview ([edit = editValues()] (SharedNoteList& notes) { revertPitchLfoPreview (notes, edit); });
}

void PitchLfoTransform::open (const LfoOpenRequest& request)
{
    auto& roll = protocol.roll;
    auto& store = protocol.store();
    roll.helpCard.showHelpOverlay = false;

    // Asked again on the note being edited, the request counts the previewed curve's points:
    // they are found again on the curve that Cancel leaves.
    int fromPoint = request.fromPoint, toPoint = request.toPoint;
    PointList previewed;
    if (link().isOpenOn (request.noteId))
        if (const auto shown = store.findNote (request.noteId))
            previewed = shown->pitchPoints;
    protocol.cancelOpen();

    const auto stored = store.findNote (request.noteId);
    if (stored != nullptr && ! previewed.empty())
        std::tie (fromPoint, toPoint) = keptRangeOf (previewed, fromPoint, toPoint, stored->pitchPoints);

    // The range must hold two points in order: one point, or none, spans nothing to lay an LFO on.
    const int count = stored != nullptr ? (int) stored->pitchPoints.size() : 0;
    const bool inRange = fromPoint >= 0 && fromPoint < toPoint && toPoint < count;
    if (! inRange)
    {
        // Nothing opens: end points added for it go again, with their step.
        if (request.undoStep != nullptr && stored != nullptr)
        {
            store.setPitchPoints (request.noteId, request.pointsBefore);
            store.withdrawUndoSnapshot (request.undoStep);
        }
        protocol.refresh();
        return;
    }

    NoteData note = *stored;
    const auto a = note.pitchPoints[(size_t) fromPoint];
    const auto b = note.pitchPoints[(size_t) toPoint];

    int regionIndex = request.regionIndex;
    if (regionIndex < 0 || regionIndex >= (int) note.pitchLfos.size())
    {
        regionIndex = -1;
        for (size_t i = 0; i < note.pitchLfos.size() && regionIndex < 0; ++i)
            if (std::abs (note.pitchLfos[i].t0 - a.time) < 0.005 && std::abs (note.pitchLfos[i].t1 - b.time) < 0.005)
                regionIndex = (int) i;
    }

    const bool endPointsAdded = request.undoStep != nullptr;
    dropFirst = endPointsAdded && ! holds (request.pointsBefore, a);
    dropLast = endPointsAdded && ! holds (request.pointsBefore, b);
    if (endPointsAdded)
        protocol.adoptUndoStep (request.undoStep);

    auto& l = link();
    l = {};
    l.noteId = note.id;
    l.fromPoint = fromPoint;
    l.toPoint = toPoint;
    l.savedPoints = note.pitchPoints;
    l.shownPoints = note.pitchPoints;
    l.shownAt = fromPoint;
    l.shownCount = toPoint - fromPoint + 1;
    l.noteStart = note.startBeat;
    l.noteLength = note.lengthBeats;
    l.setRange = [this] (double t0, double p0, double t1, double p1)
    {
        if (auto* d = dialog())
            d->setRange (t0, p0, t1, p1);
    };
    l.setBaseCurve = [this] (std::function<double (double)> curve)
    {
        if (auto* d = dialog())
            d->setBaseCurve (std::move (curve));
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
    const auto base = note.pitchPoints;
    d->setBaseCurve ([base] (double t) { return evaluatePitchCurve (base, t); });

    if (regionIndex >= 0)
    {
        auto& region = note.pitchLfos[(size_t) regionIndex];
        // The region is held by a key of its own, which no other region of the note shares.
        const bool shared = std::count_if (note.pitchLfos.begin(), note.pitchLfos.end(),
                                           [&region] (const PitchLfoRegion& r) { return r.key == region.key; }) > 1;
        if (region.key == 0 || shared)
            region.key = nextRegionKey();
        d->loadRegion (region);
        l.regionKey = region.key;
        l.regionPoints = region.generatedPoints;
        // The region stops covering the curve while its preview is shown.
        region.generatedPoints.clear();
        store.updateNote (note.id, note);
    }
    registerRevert();

    d->onPreview = protocol.whileOpen ([this] (PointList generated) { preview (generated); });
    d->onApply = protocol.whileOpen ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    auto& shown = protocol.show (std::move (d), dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); });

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
    if (l.followTiming (note->startBeat, note->lengthBeats))
        l.refresh();
    return true;
}

void PitchLfoTransform::preview (const PointList& generated)
{
    auto& l = link();
    if (l.noteId < 0)
        return;
    auto& store = protocol.store();
    const auto note = store.findNote (l.noteId);
    if (note == nullptr)
        return;
    if (l.followTiming (note->startBeat, note->lengthBeats))
    {
        // Generated on the range as it was timed before: the moved range previews instead.
        l.refresh();
        return;
    }

    // The curve as the user has it now (edits made meanwhile beside the preview kept), with the
    // new preview in place of the range's points.
    const auto edit = editValues();
    PointList kept = note->pitchPoints;
    const int from = putStretchBack (kept, edit.shown, edit.at, edit.count, edit.stretch);
    const int to = from + (int) edit.stretch.size() - 1;

    const auto* d = dialog();
    const bool tied = d == nullptr || d->shapeCanvas.endsLocked;
    auto shown = spliceLfoPreview (kept, from, to, generated, tied);

    l.savedPoints = std::move (kept);
    l.fromPoint = from;
    l.toPoint = to;
    l.shownAt = from;
    l.shownCount = (int) shown.size() - ((int) l.savedPoints.size() - (to - from + 1));
    l.shownPoints = shown;
    l.previewPoints = generated;
    registerRevert();
    store.setPitchPoints (l.noteId, shown);
    protocol.refresh();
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
        auto region = d->currentRegion();
        region.generatedPoints = l.previewPoints;
        const auto edit = editValues();
        auto note = withoutPitchLfoPreview (*store.findNote (l.noteId), edit, false);

        // Taken while the preview is registered: the step holds the document as Cancel leaves it.
        if (! protocol.hasUndoStep())
            protocol.takeUndoStep();
        protocol.keepPreview();

        if (edit.regionKey != 0)
            note.pitchLfos.erase (std::remove_if (note.pitchLfos.begin(), note.pitchLfos.end(),
                                                  [&edit] (const PitchLfoRegion& r) { return r.key == edit.regionKey; }),
                                  note.pitchLfos.end());
        addPitchLfoReplacingOverlaps (note, region);
        store.updateNote (note.id, note);
        roll.lastLfoSettings = region;
        roll.lfoSettingsSaved = true;
    }

    finish();
    roll.selection.clear();
    protocol.refresh();
}

void PitchLfoTransform::cancel()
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

    auto& store = protocol.store();
    const auto edits = quickLfoEdits (store.getNotes(), roll.selection.selectedNoteIds, roll.selection.selectedPoints,
                                      roll.lastLfoSettings);
    if (edits.empty())
        return;

    store.pushUndoSnapshot();
    for (const auto& note : edits)
        store.updateNote (note.id, note);
    protocol.refresh();
}
