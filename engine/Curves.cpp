#include "engine/Curves.h"

#include <cmath>

namespace
{
constexpr double minSpan = curveMinSpan;
constexpr double newtonTolerance = 0.0001;
constexpr double minSlope = 0.00001;
constexpr int maxNewtonSteps = 8;

// The value of the cubic with value controls y0..y3 where its time (controls 0, c1, c2, 1)
// reaches u.
double bezierValueAtTime (double u, double c1, double c2,
                          double y0, double y1, double y2, double y3) noexcept
{
    const double s = bezierParameterForTime (u, c1, c2);
    const double m = 1.0 - s;
    return m * m * m * y0 + 3.0 * m * m * s * y1 + 3.0 * m * s * s * y2 + s * s * s * y3;
}

double segmentValue (const PitchPoint& a, const PitchPoint& b, double x) noexcept
{
    return CurveSegment::between (a, b).valueAt (x);
}

// Finds the first segment, in list order, whose closed range holds x. Returns false when none
// does (possible only for lists that are out of time order, or for a NaN position).
bool findSegmentValue (const PointList& points, double x, double& result) noexcept
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = points[i + 1];
        if (a.time <= x && x <= b.time)
        {
            result = segmentValue (a, b, x);
            return true;
        }
    }
    return false;
}

// Of the points stacked at the curve's first time, the last: what plays right after that time.
const PitchPoint& lastAtFirstTime (const PointList& points) noexcept
{
    size_t i = 0;
    while (i + 1 < points.size() && points[i + 1].time == points.front().time)
        ++i;
    return points[i];
}

// What played right before the curve's last time: of the points stacked there, the first; where the
// segment into it is too short to bend (it holds its left value), that segment's first point.
const PitchPoint& firstAtLastTime (const PointList& points) noexcept
{
    size_t i = points.size() - 1;
    while (i > 0 && points[i - 1].time == points.back().time)
        --i;
    if (i > 0 && points[i].time - points[i - 1].time < minSpan)
        return points[i - 1];
    return points[i];
}

// How a held curve reads the points stacked at its first and last times.
enum class EdgeStacks
{
    outermost, // the first point at the start, the last at the end (shapes, envelopes)
    heard      // what plays right after the first time and right before the last (a note's curves)
};

// A curve that holds its end values outside its range, with the value of the segment
// findSegment (x, result) finds inside, `fallback` when it finds none. A note's curve gives, at its
// very first time, what plays right after it, and at its last what played right before: points
// stacked at a note's edge (where a cut leaves a region's own point beside the curve's) never
// sound alone.
template <typename FindSegment>
double heldCurveAt (const PointList& points, double x, double fallback, EdgeStacks stacks, FindSegment&& findSegment) noexcept
{
    if (points.empty())
        return fallback;

    if (stacks == EdgeStacks::heard)
    {
        // Points all stacked at the note's end play there what played right before it.
        if (x == points.back().time && (x != points.front().time || x >= 1.0))
            return firstAtLastTime (points).value;
        if (x == points.front().time)
            return lastAtFirstTime (points).value;
    }
    if (x <= points.front().time)
        return points.front().value;
    if (x >= points.back().time)
        return points.back().value;

    double result = fallback;
    return findSegment (x, result) ? result : fallback;
}

// Shared by the expression and generic evaluators: hold the end values outside the curve's
// range, use the segment rule inside, and give `fallback` when no segment is found.
double evaluateHeld (const PointList& points, double x, double fallback, EdgeStacks stacks) noexcept
{
    return heldCurveAt (points, x, fallback, stacks,
                        [&points] (double at, double& result) { return findSegmentValue (points, at, result); });
}

// The lead-in of a pitch curve, from (0, 0) to its first point, at x <= first.time.
double pitchLeadIn (const PitchPoint& first, double x) noexcept
{
    if (first.time < minSpan)
        return first.value;

    // Lead in from (0, 0): the curve starts at the note's own pitch.
    const double u = x / first.time;
    if (first.handleInX == 0.0 && first.handleInY == 0.0)
        return u * first.value;

    const double c2 = clampUnit (first.handleInX / first.time + 1.0);
    return bezierValueAtTime (u, 0.0, c2, 0.0, 0.0, first.value + first.handleInY, first.value);
}

// A pitch curve at x: its lead-in up to the first point, its last value from the last point
// on, and between them the value of the segment findSegment (x, result) finds (0 if none).
template <typename FindSegment>
double pitchCurveAt (const PointList& points, double x, FindSegment&& findSegment) noexcept
{
    if (points.empty())
        return 0.0;

    if (x <= points.front().time)
    {
        // A curve starting at the note's start plays from the last point stacked there.
        if (points.front().time < minSpan)
            return lastAtFirstTime (points).value;
        return pitchLeadIn (points.front(), x);
    }

    if (x > points.back().time)
        return points.back().value;
    if (x == points.back().time)
        return firstAtLastTime (points).value;

    double result = 0.0;
    return findSegment (x, result) ? result : 0.0;
}

// Straight segments only, handles ignored. `shortIsLeft` decides whether a segment exactly
// minSpan long still reads its left value or is interpolated.
double linearLookup (const PointList& points, double x, double noSegment, bool shortIsLeft) noexcept
{
    if (points.empty())
        return 0.0;
    if (x <= points.front().time)
        return points.front().value;
    if (x >= points.back().time)
        return points.back().value;

    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto& a = points[i];
        const auto& b = points[i + 1];
        if (a.time <= x && x <= b.time)
        {
            const double span = b.time - a.time;
            if (shortIsLeft ? span <= minSpan : span < minSpan)
                return a.value;
            return a.value + (b.value - a.value) * (x - a.time) / span;
        }
    }
    return noSegment;
}
} // namespace

CurveSegment CurveSegment::between (const PitchPoint& a, const PitchPoint& b) noexcept
{
    CurveSegment segment;
    segment.start = a.time;
    segment.span = b.time - a.time;
    segment.y0 = a.value;
    segment.y3 = b.value;

    if (segment.span < minSpan)
    {
        segment.shape = Shape::held;
        return segment;
    }

    if (a.handleOutX == 0.0 && a.handleOutY == 0.0 && b.handleInX == 0.0 && b.handleInY == 0.0)
    {
        segment.shape = Shape::straight;
        return segment;
    }

    segment.shape = Shape::bezier;
    segment.c1 = clampUnit (a.handleOutX / segment.span);
    segment.c2 = clampUnit (b.handleInX / segment.span + 1.0);
    segment.y1 = a.value + a.handleOutY;
    segment.y2 = b.value + b.handleInY;
    return segment;
}

double CurveSegment::valueAt (double x) const noexcept
{
    if (shape == Shape::held)
        return y0;

    const double u = (x - start) / span;
    if (shape == Shape::straight)
        return y0 + (y3 - y0) * u;

    return bezierValueAtTime (u, c1, c2, y0, y1, y2, y3);
}

double bezierParameterForTime (double u, double c1, double c2) noexcept
{
    double s = u;
    for (int step = 0; step < maxNewtonSteps; ++step)
    {
        const double m = 1.0 - s;
        const double x = 3.0 * m * m * s * c1 + 3.0 * m * s * s * c2 + s * s * s;
        const double f = x - u;
        if (std::abs (f) < newtonTolerance)
            break;

        const double dx = 3.0 * m * m * c1 + 6.0 * m * s * (c2 - c1) + 3.0 * s * s * (1.0 - c2);
        if (std::abs (dx) < minSlope)
            break;

        s = clampUnit (s - f / dx);
    }
    return s;
}

double evaluatePitchCurve (const PointList& points, double x) noexcept
{
    return pitchCurveAt (points, x, [&points] (double at, double& result) { return findSegmentValue (points, at, result); });
}

double evaluateExpressionCurve (const PointList& points, double x) noexcept
{
    return clampUnit (evaluateHeld (points, x, 0.5, EdgeStacks::heard));
}

double evaluateCurve (const PointList& points, double x) noexcept
{
    return evaluateHeld (points, x, 0.0, EdgeStacks::outermost);
}

double evaluateCurveLinear (const PointList& points, double x) noexcept
{
    return linearLookup (points, x, points.empty() ? 0.0 : points.back().value, false);
}

double evaluateEnvelopeLinear (const PointList& points, double x, double noSegment) noexcept
{
    return linearLookup (points, x, noSegment, true);
}

//==============================================================================
void CurveCursor::attach (const PointList& list) noexcept
{
    points = &list;
    index = 0;
    indexX = -INFINITY;
    segmentReady = false;

    // A time that is not a number fails the comparison too; a single point has no segment.
    inOrder = list.size() >= 2;
    for (size_t i = 0; i + 1 < list.size() && inOrder; ++i)
        inOrder = list[i].time <= list[i + 1].time;
}

bool CurveCursor::findSegmentValue (double x, double& result) noexcept
{
    const auto& list = *points;
    if (! inOrder)
        return ::findSegmentValue (list, x, result);

    // Only called with x strictly inside the list's times, so in time order the segment holding
    // x first is the first whose end is not before x. Segments before the one found for an
    // earlier position end before that position, so the search may start there.
    if (! (x >= indexX))
    {
        if (std::isnan (x))
            return false; // no segment holds it
        index = 0;
        segmentReady = false;
    }

    while (list[index + 1].time < x)
    {
        ++index;
        segmentReady = false;
    }
    indexX = x;

    if (! segmentReady)
    {
        segment = CurveSegment::between (list[index], list[index + 1]);
        segmentReady = true;
    }
    result = segment.valueAt (x);
    return true;
}

double CurveCursor::pitchAt (double x) noexcept
{
    return pitchCurveAt (*points, x, [this] (double at, double& result) { return findSegmentValue (at, result); });
}

double CurveCursor::heldAt (double x, double fallback) noexcept
{
    return heldCurveAt (*points, x, fallback, EdgeStacks::heard,
                        [this] (double at, double& result) { return findSegmentValue (at, result); });
}

double NoteData::pitchOffsetAtBeat (double beat) const noexcept
{
    if (lengthBeats < minSpan)
        return 0.0;

    return pitchOffsetAt ((beat - startBeat) / lengthBeats);
}

double NoteData::pitchOffsetAt (double t) const noexcept
{
    t = clampUnit (t);
    return evaluatePitchCurve (pitchCurveAt (*this, t), t);
}

double NoteData::expressionAtBeat (ExpressionKind kind, double beat) const noexcept
{
    if (! hasExpressionCurve (*this, kind))
        return undrawnExpressionValue (kind);

    // No guard against a zero length: at the note's start the time is NaN, which no region and
    // no segment matches, so the curve's fallback (0.5) is read; elsewhere ±inf clamps to an end.
    const double t = clampUnit ((beat - startBeat) / lengthBeats);
    return evaluateExpressionCurve (expressionCurveAt (*this, kind, t), t);
}

const PointList& pitchCurveAt (const NoteData& note, double t) noexcept
{
    for (const auto& region : note.pitchLfos)
        if (region.t0 <= t && t <= region.t1 && ! region.generatedPoints.empty())
            return region.generatedPoints;

    return note.pitchPoints;
}

const PointList& expressionCurveAt (const NoteData& note, ExpressionKind kind, double t) noexcept
{
    for (const auto& region : note.exprLfos)
        if (region.type == kind && region.t0 <= t && t <= region.t1 && ! region.generatedPoints.empty())
            return region.generatedPoints;

    return note.expressionPoints (kind);
}

PointList& NoteData::expressionPoints (ExpressionKind kind) noexcept
{
    switch (kind)
    {
        case ExpressionKind::slide: return slidePoints;
        case ExpressionKind::pan:   return panPoints;
        case ExpressionKind::pressure: break;
    }
    return pressurePoints;
}

const PointList& NoteData::expressionPoints (ExpressionKind kind) const noexcept
{
    return const_cast<NoteData&> (*this).expressionPoints (kind);
}

bool& NoteData::expressionEdited (ExpressionKind kind) noexcept
{
    switch (kind)
    {
        case ExpressionKind::slide: return slideEdited;
        case ExpressionKind::pan:   return panEdited;
        case ExpressionKind::pressure: break;
    }
    return pressureEdited;
}

bool NoteData::expressionEdited (ExpressionKind kind) const noexcept
{
    return const_cast<NoteData&> (*this).expressionEdited (kind);
}
