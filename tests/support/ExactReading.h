#pragma once

// What a note's curves play, read here on their own terms and to the last digit: the program's
// evaluators solve a bend's time within 1e-4 of its segment, and two readings of one bend through
// differently cut segments can differ by as much as it moves in that time. A test that must tell
// whether a cut changed the curve itself reads both through this instead. The same rules as the
// program's: the first segment holding a time, a pitch curve's rise from 0 up to its first point,
// held ends, the points stacked at a note's edge heard as what plays beside them, the first LFO
// region holding a time in place of its curve.

#include "engine/NoteData.h"

#include <algorithm>
#include <cmath>

namespace exactreading
{
// The parameter at which the cubic with time controls 0, c1, c2, 1 reaches u: its time only grows
// with the parameter, so halving closes on it.
inline double parameterForTime (double u, double c1, double c2)
{
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 200 && lo < hi; ++i)
    {
        const double s = 0.5 * (lo + hi);
        if (s == lo || s == hi)
            break;
        const double m = 1.0 - s;
        const double x = 3.0 * m * m * s * c1 + 3.0 * m * s * s * c2 + s * s * s;
        (x < u ? lo : hi) = s;
    }
    return 0.5 * (lo + hi);
}

inline double clampUnit (double v) { return std::clamp (v, 0.0, 1.0); }

inline double bezierAt (double u, double c1, double c2, double y0, double y1, double y2, double y3)
{
    const double s = parameterForTime (u, c1, c2);
    const double m = 1.0 - s;
    return m * m * m * y0 + 3.0 * m * m * s * y1 + 3.0 * m * s * s * y2 + s * s * s * y3;
}

inline double segmentAt (const PitchPoint& a, const PitchPoint& b, double x)
{
    const double span = b.time - a.time;
    if (span < 0.0001)
        return a.value;
    const double u = (x - a.time) / span;
    if (a.handleOutX == 0.0 && a.handleOutY == 0.0 && b.handleInX == 0.0 && b.handleInY == 0.0)
        return a.value + (b.value - a.value) * u;
    return bezierAt (u, clampUnit (a.handleOutX / span), clampUnit (b.handleInX / span + 1.0), a.value, a.value + a.handleOutY,
                     b.value + b.handleInY, b.value);
}

inline bool segmentValue (const PointList& points, double x, double& result)
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i].time <= x && x <= points[i + 1].time)
        {
            result = segmentAt (points[i], points[i + 1], x);
            return true;
        }
    return false;
}

inline double lastAtFirstTime (const PointList& p)
{
    size_t i = 0;
    while (i + 1 < p.size() && p[i + 1].time == p.front().time)
        ++i;
    return p[i].value;
}

inline double firstAtLastTime (const PointList& p)
{
    size_t i = p.size() - 1;
    while (i > 0 && p[i - 1].time == p.back().time)
        --i;
    // A segment into it too short to bend holds its first point's value.
    if (i > 0 && p[i].time - p[i - 1].time < 0.0001)
        return p[i - 1].value;
    return p[i].value;
}

inline double pitch (const PointList& p, double x)
{
    if (p.empty())
        return 0.0;
    const auto& first = p.front();
    if (x <= first.time)
    {
        if (first.time < 0.0001)
            return lastAtFirstTime (p);
        const double u = x / first.time;
        if (first.handleInX == 0.0 && first.handleInY == 0.0)
            return u * first.value;
        return bezierAt (u, 0.0, clampUnit (first.handleInX / first.time + 1.0), 0.0, 0.0, first.value + first.handleInY, first.value);
    }
    if (x > p.back().time)
        return p.back().value;
    if (x == p.back().time)
        return firstAtLastTime (p);
    double result = 0.0;
    return segmentValue (p, x, result) ? result : 0.0;
}

inline double expression (const PointList& p, double x)
{
    if (p.empty())
        return 0.5;
    if (x == p.back().time && (x != p.front().time || x >= 1.0))
        return clampUnit (firstAtLastTime (p));
    if (x == p.front().time)
        return clampUnit (lastAtFirstTime (p));
    if (x < p.front().time)
        return clampUnit (p.front().value);
    if (x > p.back().time)
        return clampUnit (p.back().value);
    double result = 0.5;
    return clampUnit (segmentValue (p, x, result) ? result : 0.5);
}

// What the note plays at note time t (0..1): the first LFO region holding t in place of its curve.
inline double pitchAt (const NoteData& n, double t)
{
    for (const auto& r : n.pitchLfos)
        if (r.t0 <= t && t <= r.t1 && ! r.generatedPoints.empty())
            return pitch (r.generatedPoints, t);
    return pitch (n.pitchPoints, t);
}

inline double expressionAt (const NoteData& n, ExpressionKind kind, double t)
{
    const auto& curve = n.expressionPoints (kind);
    if (curve.empty() && n.exprLfos.empty())
        return kind == ExpressionKind::pressure ? 1.0 : 0.5;
    for (const auto& r : n.exprLfos)
        if (r.type == kind && r.t0 <= t && t <= r.t1 && ! r.generatedPoints.empty())
            return expression (r.generatedPoints, t);
    return expression (curve, t);
}

inline double pitchAtBeat (const NoteData& n, double beat)
{
    if (n.lengthBeats < 0.0001)
        return 0.0;
    return pitchAt (n, clampUnit ((beat - n.startBeat) / n.lengthBeats));
}

inline double expressionAtBeat (const NoteData& n, ExpressionKind kind, double beat)
{
    return expressionAt (n, kind, clampUnit ((beat - n.startBeat) / n.lengthBeats));
}
} // namespace exactreading
