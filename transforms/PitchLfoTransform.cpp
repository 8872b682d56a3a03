#include "transforms/PitchLfoTransform.h"

#include "engine/Curves.h"
#include "transforms/LfoPreviewSplice.h"
#include "transforms/QuickLfo.h"

#include <cmath>

namespace
{
// Sets the generated points of the note's region `index` in place (when both are still there).
void setRegionPoints (NoteStore& store, int noteId, int index, const PointList& points)
{
    const auto stored = store.findNote (noteId);
    if (stored == nullptr || index < 0 || index >= (int) stored->pitchLfos.size())
        return;
    auto note = *stored;
    note.pitchLfos[(size_t) index].generatedPoints = points;
    store.updateNote (noteId, note);
}
} // namespace

juce::Rectangle<int> PitchLfoTransform::dialogBounds (int rollWidth, int rollHeight)
{
    return { juce::jmax (10, rollWidth - 360), juce::jmax (30, rollHeight - 510), 340, 440 };
}

void PitchLfoTransform::open (const LfoOpenRequest& request)
{
    auto& roll = protocol.roll;
    auto& store = protocol.store();
    roll.helpCard.showHelpOverlay = false;
    protocol.cancelOpen();

    const auto stored = store.findNote (request.noteId);
    const int count = stored != nullptr ? (int) stored->pitchPoints.size() : 0;
    const bool inRange = request.fromPoint >= 0 && request.toPoint >= 0 && request.fromPoint < count && request.toPoint < count;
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

    const NoteData note = *stored;
    const auto& a = note.pitchPoints[(size_t) request.fromPoint];
    const auto& b = note.pitchPoints[(size_t) request.toPoint];

    int regionIndex = request.regionIndex;
    if (regionIndex < 0 || regionIndex >= (int) note.pitchLfos.size())
    {
        regionIndex = -1;
        for (size_t i = 0; i < note.pitchLfos.size() && regionIndex < 0; ++i)
            if (std::abs (note.pitchLfos[i].t0 - a.time) < 0.005 && std::abs (note.pitchLfos[i].t1 - b.time) < 0.005)
                regionIndex = (int) i;
    }

    endPointsAdded = request.undoStep != nullptr;
    pointsBefore = request.pointsBefore;
    if (endPointsAdded)
        protocol.adoptUndoStep (request.undoStep);

    auto& l = link();
    l = {};
    l.noteId = note.id;
    l.fromPoint = request.fromPoint;
    l.toPoint = request.toPoint;
    l.regionIndex = regionIndex;
    l.savedPoints = note.pitchPoints;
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

    savedGeneratedPoints.clear();
    if (regionIndex >= 0)
    {
        d->loadRegion (note.pitchLfos[(size_t) regionIndex]);
        // The region stops covering the curve while its preview is shown.
        savedGeneratedPoints = note.pitchLfos[(size_t) regionIndex].generatedPoints;
        setRegionPoints (store, note.id, regionIndex, {});
    }

    d->onPreview = protocol.whileOpen ([this] (PointList generated) { preview (generated); });
    d->onApply = protocol.whileOpen ([this] { apply(); });
    d->onCancel = protocol.whileOpen ([this] { cancel(); });
    auto& shown = protocol.show (std::move (d), dialogBounds (roll.getWidth(), roll.getHeight()), [this] { cancel(); });

    // An edited region shows at once; a new one when the sliders announce their start values.
    if (regionIndex >= 0)
        shown.generateAndPreview();
    protocol.refresh();
}

void PitchLfoTransform::preview (const PointList& generated)
{
    auto& l = link();
    if (l.noteId < 0)
        return;
    const auto* d = dialog();
    const bool tied = d == nullptr || d->shapeCanvas.endsLocked;
    protocol.store().setPitchPoints (l.noteId, spliceLfoPreview (l.savedPoints, l.fromPoint, l.toPoint, generated, tied));
    l.previewPoints = generated;
    protocol.refresh();
}

void PitchLfoTransform::putBack (const PointList& curve)
{
    const auto& l = link();
    auto& store = protocol.store();
    store.setPitchPoints (l.noteId, curve);
    if (l.regionIndex >= 0 && ! savedGeneratedPoints.empty())
        setRegionPoints (store, l.noteId, l.regionIndex, savedGeneratedPoints);
}

void PitchLfoTransform::apply()
{
    auto* d = dialog();
    auto& l = link();
    if (d == nullptr || l.noteId < 0)
        return;

    auto region = d->currentRegion();
    region.generatedPoints = l.previewPoints;
    const int id = l.noteId, regionIndex = l.regionIndex;
    auto& store = protocol.store();
    auto& roll = protocol.roll;

    if (store.findNote (id) != nullptr)
    {
        putBack (l.savedPoints);
        if (! protocol.hasUndoStep())
            protocol.takeUndoStep();
        if (regionIndex >= 0)
            store.removePitchLfo (id, regionIndex);
        store.addPitchLfo (id, region);
        roll.lastLfoSettings = region;
        roll.lfoSettingsSaved = true;
    }

    finish();
    roll.selection.clear();
    protocol.refresh();
}

void PitchLfoTransform::cancel()
{
    const auto& l = link();
    if (l.noteId >= 0 && protocol.store().findNote (l.noteId) != nullptr)
    {
        if (endPointsAdded)
        {
            protocol.store().setPitchPoints (l.noteId, pointsBefore);
            protocol.withdrawUndoStep();
        }
        else
        {
            putBack (l.savedPoints);
        }
    }
    finish();
    protocol.refresh();
}

void PitchLfoTransform::finish()
{
    link() = {};
    savedGeneratedPoints.clear();
    pointsBefore.clear();
    endPointsAdded = false;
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
