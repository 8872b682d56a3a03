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

        const auto rescaleExpression = [&] (PointList& curve, bool edited, PointList (*defaults)())
        {
            if (! edited)
            {
                curve = defaults();
                return;
            }
            for (auto& p : curve)
                p.time = remap (p.time);
        };
        rescaleExpression (note.pressurePoints, note.pressureEdited, defaultPressureCurve);
        rescaleExpression (note.slidePoints, note.slideEdited, defaultCentredCurve);
        rescaleExpression (note.panPoints, note.panEdited, defaultCentredCurve);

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

        keepBeatsThroughRetiming (note.pitchPoints, oldStart, oldLength, newStart, newLength, true);
        for (auto* curve : { &note.pressurePoints, &note.slidePoints, &note.panPoints })
            keepBeatsThroughRetiming (*curve, oldStart, oldLength, newStart, newLength, false);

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
        for (auto& p : region.generatedPoints)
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

void addExprLfoReplacingOverlaps (NoteData& note, const ExprLfoRegion& region)
{
    addReplacingOverlaps (note.exprLfos, region);
}

void removeExprLfoRegion (NoteData& note, size_t index)
{
    if (index >= note.exprLfos.size())
        return;
    const auto region = note.exprLfos[index];
    note.exprLfos.erase (note.exprLfos.begin() + static_cast<std::ptrdiff_t> (index));

    auto& curve = note.expressionPoints (region.type);
    const auto namedByARegion = [&note, &region] (uint32_t key)
    {
        return std::any_of (note.exprLfos.begin(), note.exprLfos.end(), [&] (const ExprLfoRegion& r)
                            { return r.type == region.type && (r.pointKey0 == key || r.pointKey1 == key); });
    };
    // An end that cuts its wave lies on a point of its own at the note's edge, outside the point
    // the curve has there (the cut point, which the curve reads from): that point held only the
    // end's value.
    for (const int end : { 0, 1 })
    {
        const bool cutsTheWave = end == 0 ? region.waveBefore != 0.0 : region.waveAfter != 0.0;
        const uint32_t key = end == 0 ? region.pointKey0 : region.pointKey1;
        if (! cutsTheWave || key == 0 || namedByARegion (key))
            continue;
        const auto own = std::find_if (curve.begin(), curve.end(), [key] (const PitchPoint& p) { return p.key == key; });
        if (own == curve.end())
            continue;
        const double edge = end == 0 ? 0.0 : 1.0;
        const bool besideTheCurvesPoint = end == 0 ? own + 1 != curve.end() && (own + 1)->time == edge
                                                   : own != curve.begin() && (own - 1)->time == edge;
        if (own->time == edge && besideTheCurvesPoint)
            curve.erase (own);
    }
}
