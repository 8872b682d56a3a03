#include "transforms/ReverseFlip.h"

#include "engine/Curves.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteStoreEditing.h"
#include "engine/WaveParts.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
void negateCurve (PointList& curve)
{
    for (auto& p : curve)
    {
        p.value = -p.value; // 0 becomes -0, which compares equal to 0
        p.handleInY = -p.handleInY;
        p.handleOutY = -p.handleOutY;
    }
}

// A pitch curve rises from the note's own pitch up to its first point and holds its last value
// after its last: run backwards, it would hold where it rose and rise where it held. Points at the
// note's edges holding what it plays there keep it playing the same, backwards as forwards.
void closePitchCurveAtTheNotesEdges (PointList& curve)
{
    if (curve.empty())
        return;
    if (curve.front().time > 0.0)
        curve.insert (curve.begin(), plainPoint (0.0, evaluatePitchCurve (curve, 0.0)));
    if (curve.back().time < 1.0)
    {
        // Its out handle shaped nothing, the last value held.
        curve.back().handleOutX = curve.back().handleOutY = 0.0;
        curve.push_back (plainPoint (1.0, curve.back().value));
    }
}

template <typename Region>
void reverseRegionCurves (Region& r)
{
    const double t0 = r.t0;
    r.t0 = 1.0 - r.t1;
    r.t1 = 1.0 - t0;
    // Each end goes with its point, to the other side.
    std::swap (r.pointKey0, r.pointKey1);
    // The wave itself runs backwards: reversing its shape within each cycle would put a partial
    // last cycle at the wrong end and run a speed envelope's phase off, so the region says so and
    // is laid again backwards. What of its wave lay after it now lies before it.
    r.reversed = ! r.reversed;
    std::swap (r.waveBefore, r.waveAfter);
    std::swap (r.waveAtStart, r.waveAtEnd);
    reverseCurve (r.waveBase);
    reverseCurve (r.generatedPoints);
    holdFirstValueFrom (r.generatedPoints, r.t0);
}

bool mirrorInStore (NoteStore& store, const std::set<int>& ids, const std::function<NoteList (NoteList)>& mirror)
{
    if (ids.empty())
        return false;
    NoteList kept;
    for (const auto& n : store.getNotes())
        if (ids.count (n.id) != 0)
            kept.push_back (n);
    if (kept.empty())
        return false;

    const auto mirrored = mirror (kept);
    store.pushUndoSnapshot();
    for (const auto& n : mirrored)
        store.updateNote (n.id, n);
    return true;
}
} // namespace

void reverseCurve (PointList& curve)
{
    for (auto& p : curve)
    {
        p.time = 1.0 - p.time;
        const double inX = p.handleInX, inY = p.handleInY;
        p.handleInX = -p.handleOutX;
        p.handleOutX = -inX;
        p.handleInY = p.handleOutY;
        p.handleOutY = inY;
    }
    std::reverse (curve.begin(), curve.end());
    sortPointsByTime (curve);
}

NoteList reverseNotes (NoteList notes)
{
    double lo = 1.0e9, hi = -1.0e9;
    for (const auto& n : notes)
    {
        lo = std::min (lo, n.startBeat);
        hi = std::max (hi, n.startBeat + n.lengthBeats);
    }

    for (auto& n : notes)
    {
        n.startBeat = std::max (0.0, lo + hi - n.startBeat - n.lengthBeats);
        closePitchCurveAtTheNotesEdges (n.pitchPoints);
        for (auto* curve : { &n.pitchPoints, &n.pressurePoints, &n.slidePoints, &n.panPoints })
            reverseCurve (*curve);

        for (auto& r : n.pitchLfos)
        {
            reverseRegionCurves (r);
            std::swap (r.p0, r.p1);
        }
        for (auto& r : n.exprLfos)
        {
            reverseRegionCurves (r);
            std::swap (r.v0, r.v1);
        }
        for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
            numberRegionEnds (n, kind);
    }
    return notes;
}

NoteList flipNotes (NoteList notes)
{
    int low = 127, high = 0;
    for (const auto& n : notes)
    {
        low = std::min (low, n.noteNumber);
        high = std::max (high, n.noteNumber);
    }

    for (auto& n : notes)
    {
        n.noteNumber = std::clamp (low + high - n.noteNumber, 0, 127);
        negateCurve (n.pitchPoints);
        for (auto& r : n.pitchLfos)
        {
            r.p0 = -r.p0;
            r.p1 = -r.p1;
            negateCurve (r.shapePoints);
            negateCurve (r.generatedPoints);
            negateCurve (r.waveBase);
            r.waveAtStart = -r.waveAtStart;
            r.waveAtEnd = -r.waveAtEnd;
        }
    }
    return notes;
}

bool reverseSelectedNotes (NoteStore& store, const std::set<int>& ids)
{
    return mirrorInStore (store, ids, reverseNotes);
}

bool flipSelectedNotesVertically (NoteStore& store, const std::set<int>& ids)
{
    return mirrorInStore (store, ids, flipNotes);
}
