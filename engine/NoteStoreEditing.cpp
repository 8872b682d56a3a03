#include "engine/NoteStoreEditing.h"

#include "engine/Curves.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double minLength = 1.0 / 64.0;
constexpr double minSpan = 0.0001;
// How near its neighbours, in note time, a move may take a point.
constexpr double neighbourLimit = 0.001;

// Pitch regions have no type; expression regions only compete with regions of the same curve.
bool sameRegionType (const PitchLfoRegion&, const PitchLfoRegion&) noexcept { return true; }
bool sameRegionType (const ExprLfoRegion& a, const ExprLfoRegion& b) noexcept { return a.type == b.type; }

template <typename Region>
void addReplacingOverlaps (std::vector<Region>& regions, const Region& region)
{
    regions.erase (std::remove_if (regions.begin(), regions.end(),
                                   [&] (const Region& existing)
                                   {
                                       if (! sameRegionType (existing, region))
                                           return false;
                                       return existing.t0 < region.t1 && existing.t1 > region.t0;
                                   }),
                   regions.end());
    regions.push_back (region);
}
} // namespace

PointList withLfoEndPoints (const PointList& curve)
{
    if (curve.empty())
        return { plainPoint (0.0, 0.0), plainPoint (1.0, 0.0) };
    if (curve.size() > 1)
        return curve;
    auto ended = curve;
    ended.push_back (plainPoint (curve.front().time > 0.01 ? 0.0 : 1.0, 0.0));
    sortPointsByTime (ended);
    return ended;
}

PitchPoint plainPoint (double time, double value) noexcept
{
    PitchPoint p;
    p.time = time;
    p.value = value;
    return p;
}

bool pointTimeBefore (const PitchPoint& a, const PitchPoint& b) noexcept
{
    if (std::isnan (a.time))
        return false;
    if (std::isnan (b.time))
        return true;
    return a.time < b.time;
}

void sortPointsByTime (PointList& points)
{
    std::stable_sort (points.begin(), points.end(), pointTimeBefore);
}

double limitTimeToNeighbours (const PointList& points, size_t index, double time) noexcept
{
    const double lower = index == 0 ? 0.0 : points[index - 1].time + neighbourLimit;
    const double upper = index + 1 >= points.size() ? 1.0 : points[index + 1].time - neighbourLimit;

    // Upper first, so that the lower limit wins when the neighbours are closer than 0.002.
    if (time > upper)
        time = upper;
    if (time < lower)
        time = lower;
    return time;
}

PointList defaultPressureCurve()
{
    return { plainPoint (0.0, 1.0), plainPoint (1.0, 1.0) };
}

PointList defaultCentredCurve()
{
    return { plainPoint (0.0, 0.5), plainPoint (1.0, 0.5) };
}

void applyDefaultExpressionCurves (NoteData& note)
{
    if (note.pressurePoints.empty())
        note.pressurePoints = defaultPressureCurve();
    if (note.slidePoints.empty())
        note.slidePoints = defaultCentredCurve();
    if (note.panPoints.empty())
        note.panPoints = defaultCentredCurve();
}

void resizeKeepingBeats (NoteData& note, double lengthBeats)
{
    const double newLength = std::max (lengthBeats, minLength);
    const double oldLength = note.lengthBeats;

    if (oldLength > minSpan)
    {
        const double r = oldLength / newLength;
        // The same length keeps every time as it is (the sum can be a rounding off), so a drag
        // back to where it started gives the note back exactly.
        const auto remap = [&] (double t) { return newLength == oldLength ? t : clampUnit ((oldLength * t) / newLength); };

        for (auto& p : note.pitchPoints)
        {
            p.time = remap (p.time);
            p.handleInX *= r;
            p.handleOutX *= r;
        }

        // Every curve keeps its shape in beats: the handles' time components scale with the note.
        const auto rescaleExpression = [&] (PointList& curve, bool edited, PointList (*defaults)())
        {
            if (! edited)
            {
                curve = defaults();
                return;
            }
            for (auto& p : curve)
            {
                p.time = remap (p.time);
                if (newLength != oldLength)
                {
                    p.handleInX *= r;
                    p.handleOutX *= r;
                }
            }
        };
        const auto own = ownPointsOf (note);
        rescaleExpression (note.pressurePoints, note.pressureEdited, defaultPressureCurve);
        rescaleExpression (note.slidePoints, note.slideEdited, defaultCentredCurve);
        rescaleExpression (note.panPoints, note.panEdited, defaultCentredCurve);
        dropOwnPointsOffTheirEdges (note, own);

        for (auto& region : note.pitchLfos)
        {
            // Reckoned as the points are, so an end on a point stays exactly on it.
            region.t0 = remap (region.t0);
            region.t1 = remap (region.t1);
            for (auto& p : region.generatedPoints)
            {
                p.time = clampUnit (p.time * r);
                p.handleInX *= r;
                p.handleOutX *= r;
            }
        }
    }

    note.lengthBeats = newLength;
}

namespace
{
// The note time in the new span of what stood at note time `t` in the old one: the same beat,
// held to the note.
double sameBeatIn (double t, double oldStart, double oldLength, double newStart, double newLength) noexcept
{
    return clampUnit ((oldLength * t + oldStart - newStart) / newLength);
}
} // namespace

void keepBeatsThroughRetiming (PointList& points, double oldStart, double oldLength, double newStart, double newLength,
                               bool scaleHandleX)
{
    if (oldLength <= minSpan || newLength <= 0.0)
        return;
    const double e = oldLength / newLength;
    for (auto& p : points)
    {
        p.time = sameBeatIn (p.time, oldStart, oldLength, newStart, newLength);
        if (scaleHandleX)
        {
            p.handleInX *= e;
            p.handleOutX *= e;
        }
    }
}

void trimKeepingBeats (NoteData& note, double startBeat, double lengthBeats)
{
    const double newStart = startBeat > 0.0 ? startBeat : 0.0;
    const double newLength = std::max (lengthBeats, minLength);
    const double oldStart = note.startBeat;
    const double oldLength = note.lengthBeats;

    // The same span keeps every time as it is (the sums can be a rounding off).
    if (oldLength > minSpan && ! (newStart == oldStart && newLength == oldLength))
    {
        const auto remap = [&] (double t) { return sameBeatIn (t, oldStart, oldLength, newStart, newLength); };

        const auto own = ownPointsOf (note);
        keepBeatsThroughRetiming (note.pitchPoints, oldStart, oldLength, newStart, newLength, true);
        for (auto* curve : { &note.pressurePoints, &note.slidePoints, &note.panPoints })
            keepBeatsThroughRetiming (*curve, oldStart, oldLength, newStart, newLength, true);
        dropOwnPointsOffTheirEdges (note, own);

        for (auto& region : note.pitchLfos)
        {
            region.t0 = remap (region.t0);
            region.t1 = remap (region.t1);
            keepBeatsThroughRetiming (region.generatedPoints, oldStart, oldLength, newStart, newLength, true);
        }
    }

    note.startBeat = newStart;
    note.lengthBeats = newLength;
}

int mergePointsAtMean (PointList& points, const std::vector<int>& indices)
{
    if (indices.size() < 2)
        return -1;

    for (const int index : indices)
        if (index < 0 || static_cast<size_t> (index) >= points.size())
            return -1;

    double timeSum = 0.0, valueSum = 0.0;
    for (const int index : indices)
    {
        timeSum += points[static_cast<size_t> (index)].time;
        valueSum += points[static_cast<size_t> (index)].value;
    }
    const auto count = static_cast<double> (indices.size());
    const double meanTime = timeSum / count;
    const double meanValue = valueSum / count;

    // Remove from the back, each index once, so that unsorted or repeated indices cannot
    // remove the wrong point or run past the end.
    std::vector<int> toRemove (indices);
    std::sort (toRemove.begin(), toRemove.end());
    toRemove.erase (std::unique (toRemove.begin(), toRemove.end()), toRemove.end());
    for (auto it = toRemove.rbegin(); it != toRemove.rend(); ++it)
        points.erase (points.begin() + *it);

    size_t insertAt = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].time <= meanTime)
            insertAt = i + 1;

    points.insert (points.begin() + static_cast<std::ptrdiff_t> (insertAt), plainPoint (meanTime, meanValue));
    return static_cast<int> (insertAt);
}

bool normalizePitchOffsetOf (NoteData& note)
{
    if (note.pitchPoints.empty())
        return false;

    const double rounded = std::round (evaluatePitchCurve (note.pitchPoints, 0.0));
    // Range-checked as a double first: a huge or non-numeric offset must not reach the int cast.
    if (! (rounded != 0.0 && note.noteNumber + rounded >= 0.0 && note.noteNumber + rounded <= 127.0))
        return false;

    const int a = static_cast<int> (rounded);
    note.noteNumber += a;
    for (auto& p : note.pitchPoints)
        p.value -= a;
    for (auto& region : note.pitchLfos)
    {
        region.p0 -= a;
        region.p1 -= a;
        for (auto* curve : { &region.generatedPoints, &region.waveBase })
            for (auto& p : *curve)
                p.value -= a;
    }
    return true;
}

void bakePitchLfoRegion (NoteData& note, size_t index)
{
    if (index >= note.pitchLfos.size())
        return;

    const auto region = note.pitchLfos[index];
    note.pitchLfos.erase (note.pitchLfos.begin() + static_cast<std::ptrdiff_t> (index));

    if (region.generatedPoints.empty())
        return;

    PointList baked;
    baked.reserve (note.pitchPoints.size() + region.generatedPoints.size());
    for (const auto& p : note.pitchPoints)
        if (p.time < region.t0 - minSpan)
            baked.push_back (p);
    baked.insert (baked.end(), region.generatedPoints.begin(), region.generatedPoints.end());
    for (const auto& p : note.pitchPoints)
        if (p.time > region.t1 + minSpan)
            baked.push_back (p);

    sortPointsByTime (baked);
    note.pitchPoints = std::move (baked);
}

void addPitchLfoReplacingOverlaps (NoteData& note, const PitchLfoRegion& region)
{
    addReplacingOverlaps (note.pitchLfos, region);
}

namespace
{
uint32_t pointKeyOfEnd (const ExprLfoRegion& r, int end) noexcept
{
    return end == 0 ? r.pointKey0 : r.pointKey1;
}

double edgeOfEnd (int end) noexcept
{
    return end == 0 ? 0.0 : 1.0;
}

bool namedByARegion (const NoteData& note, ExpressionKind type, uint32_t key)
{
    return std::any_of (note.exprLfos.begin(), note.exprLfos.end(), [&] (const ExprLfoRegion& r)
                        { return r.type == type && (r.pointKey0 == key || r.pointKey1 == key); });
}

// The index of the point of `curve` with `key` lying at `edge`, or -1.
int pointAtEdgeWithKey (const PointList& curve, uint32_t key, double edge)
{
    for (size_t i = 0; key != 0 && i < curve.size(); ++i)
        if (curve[i].key == key)
            return curve[i].time == edge ? (int) i : -1;
    return -1;
}

// The points `region` held of its own at its note's edges, now that it is gone from `note`: each
// end that cut its wave lies on one (a part's end at the cut), which goes with it unless another
// region of the curve lies on it. The anchors of the curve's regions follow.
void dropOwnPointsOf (NoteData& note, const ExprLfoRegion& region)
{
    auto& curve = note.expressionPoints (region.type);
    for (const int end : { 0, 1 })
    {
        const uint32_t key = pointKeyOfEnd (region, end);
        if (! endCutsItsWave (region, end) || key == 0 || namedByARegion (note, region.type, key))
            continue;
        const int own = pointAtEdgeWithKey (curve, key, edgeOfEnd (end));
        if (own < 0)
            continue;
        curve.erase (curve.begin() + own);
        for (auto& r : note.exprLfos)
            if (r.type == region.type)
                for (auto* anchor : { &r.anchorIndex0, &r.anchorIndex1 })
                    *anchor = *anchor == own ? -1 : *anchor - (*anchor > own ? 1 : 0);
    }
}
} // namespace

bool endCutsItsWave (const ExprLfoRegion& region, int end) noexcept
{
    return end == 0 ? region.waveBefore != 0.0 : region.waveAfter != 0.0;
}

std::vector<OwnPoint> ownPointsOf (const NoteData& note)
{
    std::vector<OwnPoint> own;
    for (const auto& r : note.exprLfos)
        for (const int end : { 0, 1 })
            if (endCutsItsWave (r, end) && pointAtEdgeWithKey (note.expressionPoints (r.type), pointKeyOfEnd (r, end), edgeOfEnd (end)) >= 0)
                own.push_back ({ r.type, pointKeyOfEnd (r, end), edgeOfEnd (end) });
    return own;
}

void dropOwnPointsOffTheirEdges (NoteData& note, const std::vector<OwnPoint>& own)
{
    for (const auto& o : own)
    {
        auto& curve = note.expressionPoints (o.type);
        curve.erase (std::remove_if (curve.begin(), curve.end(), [&o] (const PitchPoint& p) { return p.key == o.key && p.time != o.edge; }),
                     curve.end());
    }
}

int drawnPointFor (const NoteData& note, ExpressionKind kind, int index)
{
    const auto& curve = note.expressionPoints (kind);
    if (index < 0 || index >= (int) curve.size())
        return index;
    const auto own = ownPointsOf (note);
    const auto isOwn = [&own, kind] (const PitchPoint& p)
    { return std::any_of (own.begin(), own.end(), [&p, kind] (const OwnPoint& o) { return o.type == kind && o.key == p.key; }); };
    if (! isOwn (curve[(size_t) index]))
        return index;
    // The nearest point at the same edge that no part holds of its own.
    const double edge = curve[(size_t) index].time;
    int drawn = -1;
    for (int i = 0; i < (int) curve.size(); ++i)
        if (curve[(size_t) i].time == edge && ! isOwn (curve[(size_t) i]) && (drawn < 0 || std::abs (i - index) < std::abs (drawn - index)))
            drawn = i;
    return drawn >= 0 ? drawn : index;
}

PointList withoutOwnPoints (const NoteData& note, ExpressionKind kind)
{
    auto curve = note.expressionPoints (kind);
    for (const auto& o : ownPointsOf (note))
        if (o.type == kind)
            curve.erase (std::remove_if (curve.begin(), curve.end(), [&o] (const PitchPoint& p) { return p.key == o.key; }), curve.end());
    return curve;
}

void addExprLfoReplacingOverlaps (NoteData& note, const ExprLfoRegion& region)
{
    std::vector<ExprLfoRegion> replaced;
    for (const auto& r : note.exprLfos)
        if (r.type == region.type && r.t0 < region.t1 && r.t1 > region.t0)
            replaced.push_back (r);
    addReplacingOverlaps (note.exprLfos, region);
    for (const auto& r : replaced)
        dropOwnPointsOf (note, r);
}

void removeExprLfoRegion (NoteData& note, size_t index)
{
    if (index >= note.exprLfos.size())
        return;
    const auto region = note.exprLfos[index];
    note.exprLfos.erase (note.exprLfos.begin() + static_cast<std::ptrdiff_t> (index));
    dropOwnPointsOf (note, region);
}
