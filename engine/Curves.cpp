#include "engine/Curves.h"

#include <cmath>

namespace
{
constexpr double minSpan = 0.0001;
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
    const double span = b.time - a.time;
    if (span < minSpan)
        return a.value;

    const double u = (x - a.time) / span;

    if (a.handleOutX == 0.0 && a.handleOutY == 0.0 && b.handleInX == 0.0 && b.handleInY == 0.0)
        return a.value + (b.value - a.value) * u;

    const double c1 = clampUnit (a.handleOutX / span);
    const double c2 = clampUnit (b.handleInX / span + 1.0);
    return bezierValueAtTime (u, c1, c2,
                              a.value, a.value + a.handleOutY,
                              b.value + b.handleInY, b.value);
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

// Shared by the expression and generic evaluators: hold the end values outside the curve's
// range, use the segment rule inside, and give `fallback` when no segment is found.
double evaluateHeld (const PointList& points, double x, double fallback) noexcept
{
    if (points.empty())
        return fallback;

    if (x <= points.front().time)
        return points.front().value;
    if (x >= points.back().time)
        return points.back().value;

    double result = fallback;
    return findSegmentValue (points, x, result) ? result : fallback;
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
    if (points.empty())
        return 0.0;

    const auto& first = points.front();
    if (x <= first.time)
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

    if (x >= points.back().time)
        return points.back().value;

    double result = 0.0;
    return findSegmentValue (points, x, result) ? result : 0.0;
}

double evaluateExpressionCurve (const PointList& points, double x) noexcept
{
    return clampUnit (evaluateHeld (points, x, 0.5));
}

double evaluateCurve (const PointList& points, double x) noexcept
{
    return evaluateHeld (points, x, 0.0);
}

double evaluateCurveLinear (const PointList& points, double x) noexcept
{
    return linearLookup (points, x, points.empty() ? 0.0 : points.back().value, false);
}

double evaluateEnvelopeLinear (const PointList& points, double x, double noSegment) noexcept
{
    return linearLookup (points, x, noSegment, true);
}

double straightPitchAt (const PointList& points, double t) noexcept
{
    if (points.empty())
        return 0.0;

    const auto& first = points.front();
    if (t <= first.time)
        return first.time < minSpan ? first.value : first.value * t / first.time;

    return linearLookup (points, t, 0.0, false);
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

    for (const auto& region : pitchLfos)
        if (region.t0 <= t && t <= region.t1 && ! region.generatedPoints.empty())
            return evaluatePitchCurve (region.generatedPoints, t);

    return evaluatePitchCurve (pitchPoints, t);
}

double NoteData::expressionAtBeat (ExpressionKind kind, double beat) const noexcept
{
    const auto& points = expressionPoints (kind);
    if (points.empty() && exprLfos.empty())
        return kind == ExpressionKind::pressure ? 1.0 : 0.5; // an undrawn note plays at full pressure

    // No guard against a zero length: at the note's start the time is NaN, which no region and
    // no segment matches, so the curve's fallback (0.5) is read; elsewhere ±inf clamps to an end.
    const double t = clampUnit ((beat - startBeat) / lengthBeats);

    for (const auto& region : exprLfos)
        if (region.type == kind && region.t0 <= t && t <= region.t1 && ! region.generatedPoints.empty())
            return evaluateExpressionCurve (region.generatedPoints, t);

    return evaluateExpressionCurve (points, t);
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
