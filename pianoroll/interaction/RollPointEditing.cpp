#include "pianoroll/interaction/RollPointEditing.h"

#include "engine/Curves.h"
#include "generators/ExpressionLfo.h"
#include "generators/LfoGenerator.h"

#include <algorithm>
#include <cmath>

void insertPitchPoint (NoteStore& store, NoteSequence viewNotes, int noteId, double time, double semitones)
{
    bool hadNone = true;
    for (const auto& note : viewNotes)
        if (note.id == noteId)
        {
            hadNone = note.pitchPoints.empty();
            break;
        }

    store.addPitchPoint (noteId, time, semitones);

    if (hadNone)
    {
        if (time > 0.01)
            store.addPitchPoint (noteId, 0.0, 0.0);
        if (time < 0.99)
            store.addPitchPoint (noteId, 1.0, 0.0);
    }
}

void selectNotesInRect (const RollGeometry& g, NoteSequence notes, RollSelection& selection,
                        float x1, float y1, float x2, float y2, bool additive)
{
    if (! additive)
    {
        selection.selectedNoteIds.clear();
        selection.selectedPoints.clear();
    }

    const float left = std::min (x1, x2), right = std::max (x1, x2);
    const float top = std::min (y1, y2), bottom = std::max (y1, y2);
    const double b0 = g.xToBeat (left), b1 = g.xToBeat (right);
    const float rowH = g.rowHeight();
    const float ppb = g.pixelsPerBeat();

    for (const auto& note : notes)
    {
        if (note.ghosted || b0 >= note.startBeat + note.lengthBeats || note.startBeat >= b1)
            continue;

        const float x = g.beatToX (note.startBeat);
        const float w = ppb * (float) note.lengthBeats;
        const float y = g.noteToY (note.noteNumber);
        bool hit = false;

        if (note.pitchPoints.empty())
        {
            hit = x + w - 2.0f > left && x + 2.0f < right && y + rowH - 2.0f > top && y + 2.0f < bottom;
        }
        else
        {
            const int k = std::max (8, (int) (w / 8.0f));
            for (int i = 0; i <= k && ! hit; ++i)
            {
                const double f = (double) i / k;
                const float sx = x + w * (float) f;
                const float sy = y + rowH * 0.5f - (float) note.pitchOffsetAtBeat (note.startBeat + note.lengthBeats * f) * rowH;
                hit = left <= sx && sx <= right && sy + 0.3f * rowH > top && sy - 0.3f * rowH < bottom;
            }
        }

        if (hit)
            selection.selectedNoteIds.insert (note.id);
    }

    selection.selectedNoteId = selection.selectedNoteIds.empty() ? -1 : *selection.selectedNoteIds.begin();
}

namespace
{
// The time of the curve point nearest to t when it lies within 0.05 of it (the first point wins
// a tie); t itself otherwise.
double nearestPointTime (const PointList& points, double t)
{
    double best = t, bestDistance = 0.05;
    bool found = false;
    for (const auto& p : points)
    {
        const double d = std::abs (p.time - t);
        if (d <= bestDistance && (! found || d < bestDistance))
        {
            best = p.time;
            bestDistance = d;
            found = true;
        }
    }
    return best;
}

// Writes one region back when the store still holds the note and the region.
template <typename Write>
void writeRegion (NoteStore& store, int noteId, Write&& write)
{
    const auto stored = store.findNote (noteId);
    if (stored == nullptr)
        return;
    NoteData changed = *stored;
    if (write (changed))
        store.updateNote (noteId, changed);
}
} // namespace

void reanchorPitchLfos (NoteStore& store, int noteId)
{
    const auto found = store.findNote (noteId);
    if (found == nullptr || found->pitchLfos.empty())
        return;

    const NoteData note = *found;
    const PointList curve = note.pitchPoints;

    for (size_t i = 0; i < note.pitchLfos.size(); ++i)
    {
        const auto& region = note.pitchLfos[i];
        double a0 = nearestPointTime (curve, region.t0);
        double a1 = nearestPointTime (curve, region.t1);
        if (a0 >= a1)
        {
            a0 = region.t0;
            a1 = region.t1;
        }

        auto moved = region;
        moved.t0 = a0;
        moved.t1 = a1;
        moved.p0 = evaluatePitchCurve (curve, a0);
        moved.p1 = evaluatePitchCurve (curve, a1);
        moved.generatedPoints = generateLfoPoints (moved, [curve] (double t) { return evaluatePitchCurve (curve, t); });

        writeRegion (store, noteId, [&] (NoteData& n)
        {
            if (i >= n.pitchLfos.size())
                return false;
            auto& target = n.pitchLfos[i];
            target.t0 = moved.t0;
            target.t1 = moved.t1;
            target.p0 = moved.p0;
            target.p1 = moved.p1;
            target.generatedPoints = std::move (moved.generatedPoints);
            return true;
        });
    }
}

void reanchorExpressionLfos (NoteStore& store, int noteId)
{
    const auto found = store.findNote (noteId);
    if (found == nullptr || found->exprLfos.empty())
        return;

    const NoteData note = *found;

    for (size_t i = 0; i < note.exprLfos.size(); ++i)
    {
        const auto& region = note.exprLfos[i];
        const auto kind = region.type;
        const auto& curve = note.expressionPoints (kind);
        if (curve.empty())
            continue;

        const int count = (int) curve.size();
        const bool anchored = region.anchorIndex0 >= 0 && region.anchorIndex0 < count
                              && region.anchorIndex1 >= 0 && region.anchorIndex1 < count;
        double a0 = anchored ? curve[(size_t) region.anchorIndex0].time : nearestPointTime (curve, region.t0);
        double a1 = anchored ? curve[(size_t) region.anchorIndex1].time : nearestPointTime (curve, region.t1);
        if (a0 >= a1)
        {
            a0 = region.t0;
            a1 = region.t1;
        }

        const double v0 = evaluateExpressionCurve (curve, a0);
        const double v1 = evaluateExpressionCurve (curve, a1);

        auto moved = region;
        moved.t0 = a0;
        moved.t1 = a1;
        moved.v0 = v0;
        moved.v1 = v1;
        auto points = ExpressionLfo::generateExpressionLfoPoints (moved);

        writeRegion (store, noteId, [&] (NoteData& n)
        {
            if (i >= n.exprLfos.size())
                return false;
            auto& target = n.exprLfos[i];
            target.t0 = a0;
            target.t1 = a1;
            target.v0 = v0;
            target.v1 = v1;
            target.generatedPoints = std::move (points);
            return true;
        });
    }
}
