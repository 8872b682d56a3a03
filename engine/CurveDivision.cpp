#include "engine/CurveDivision.h"

#include "engine/Curves.h"
#include "engine/NoteStoreEditing.h"

#include <cmath>

namespace
{
bool isStraight (const PitchPoint& a, const PitchPoint& b) noexcept
{
    return a.handleOutX == 0.0 && a.handleOutY == 0.0 && b.handleInX == 0.0 && b.handleInY == 0.0;
}

double lerp (double a, double b, double s) noexcept { return a + (b - a) * s; }

// The parameter at which the cubic with time controls 0, c1, c2, 1 reaches time u, to the last
// digit: the evaluators' own solve stops within 1e-4 of the segment, and a division there would
// leave both parts' bends off the whole's by as much. Times of such a cubic only grow with the
// parameter, so halving closes on it.
double exactParameterForTime (double u, double c1, double c2) noexcept
{
    double lo = 0.0, hi = 1.0;
    for (int step = 0; step < 200; ++step)
    {
        const double s = 0.5 * (lo + hi);
        if (! (s > lo && s < hi))
            break;
        const double m = 1.0 - s;
        (3.0 * m * m * s * c1 + 3.0 * m * s * s * c2 + s * s * s < u ? lo : hi) = s;
    }
    return 0.5 * (lo + hi);
}

// The segment a -> b (a.time <= cut <= b.time) divided at the cut into a -> cutBefore and
// cutAfter -> b, a bezier segment by de Casteljau at the parameter the evaluators find for the
// cut's time, so that both parts trace the same curve. `a` and `b` get their new handles.
void divideSegment (PitchPoint& a, PitchPoint& b, double cut, bool straight, PitchPoint& cutBefore, PitchPoint& cutAfter)
{
    cutBefore = plainPoint (cut, a.value);
    cutAfter = cutBefore;

    const double span = b.time - a.time;
    if (span < curveMinSpan && ! straight)
        return;

    const double u = span > 0.0 ? (cut - a.time) / span : 0.0;
    if (straight || isStraight (a, b))
    {
        cutBefore.value = cutAfter.value = lerp (a.value, b.value, u);
        return;
    }

    // In the segment's own units: time controls 0, c1, c2, 1 and value controls y0..y3, with
    // the handles' time components clamped into the segment as the evaluators clamp them.
    const double c1 = clampUnit (a.handleOutX / span);
    const double c2 = clampUnit (b.handleInX / span + 1.0);
    const double y0 = a.value, y1 = a.value + a.handleOutY, y2 = b.value + b.handleInY, y3 = b.value;
    const double s = exactParameterForTime (u, c1, c2);

    const double x01 = lerp (0.0, c1, s), x12 = lerp (c1, c2, s), x23 = lerp (c2, 1.0, s);
    const double y01 = lerp (y0, y1, s), y12 = lerp (y1, y2, s), y23 = lerp (y2, y3, s);
    const double x012 = lerp (x01, x12, s), x123 = lerp (x12, x23, s);
    const double y012 = lerp (y01, y12, s), y123 = lerp (y12, y23, s);
    const double xm = lerp (x012, x123, s), ym = lerp (y012, y123, s);

    a.handleOutX = x01 * span;
    a.handleOutY = y01 - y0;
    cutBefore.value = ym;
    cutBefore.handleInX = (x012 - xm) * span;
    cutBefore.handleInY = y012 - ym;

    cutAfter.value = ym;
    cutAfter.handleOutX = (x123 - xm) * span;
    cutAfter.handleOutY = y123 - ym;
    b.handleInX = (x23 - 1.0) * span;
    b.handleInY = y23 - y3;
}
} // namespace

// Cuts a curve at `cut` (its own time) so that each piece, read over its own side of the cut,
// gives the values the whole gave there: the segment holding the cut is divided exactly (a bezier
// one by de Casteljau), and a point at the cut ends `before` and starts `after`. Times stay the
// whole's. An empty curve gives two empty pieces. For the curves a region plays and shapes.
void divideCurveExactly (const PointList& curve, double cut, CurveReading reading, PointList& before, PointList& after)
{
    before.clear();
    after.clear();

    if (curve.empty())
        return;

    const bool straight = reading == CurveReading::straight;
    const auto& first = curve.front();
    const auto& last = curve.back();

    if (cut < first.time)
    {
        PitchPoint cutBefore, cutAfter;
        after = curve;

        if (reading == CurveReading::pitch)
        {
            // The rise from (0, 0) to the first point is itself a segment to divide.
            auto origin = plainPoint (0.0, 0.0);
            divideSegment (origin, after.front(), cut, false, cutBefore, cutAfter);
        }
        else
        {
            // The first value holds before the first point; its in-handle shapes nothing.
            cutBefore = cutAfter = plainPoint (cut, first.value);
            if (! straight)
                after.front().handleInX = after.front().handleInY = 0.0;
        }

        before.push_back (cutBefore);
        after.insert (after.begin(), cutAfter);
        return;
    }

    if (cut >= last.time)
    {
        // The last value holds beyond the last point; its out-handle shapes nothing.
        before = curve;
        if (! straight)
            before.back().handleOutX = before.back().handleOutY = 0.0;
        before.push_back (plainPoint (cut, last.value));
        after.push_back (plainPoint (cut, last.value));
        return;
    }

    for (size_t i = 0; i + 1 < curve.size(); ++i)
    {
        if (! (curve[i].time <= cut && cut <= curve[i + 1].time))
            continue;

        before.assign (curve.begin(), curve.begin() + (std::ptrdiff_t) i + 1);
        after.assign (curve.begin() + (std::ptrdiff_t) i + 1, curve.end());

        PitchPoint cutBefore, cutAfter;
        divideSegment (before.back(), after.front(), cut, straight, cutBefore, cutAfter);
        before.push_back (cutBefore);
        after.insert (after.begin(), cutAfter);
        return;
    }

    // A list out of time order holds the cut in no segment: divide it by time alone.
    for (const auto& p : curve)
        (p.time < cut ? before : after).push_back (p);

    const double value = reading == CurveReading::pitch ? evaluatePitchCurve (curve, cut)
                       : straight                       ? evaluateCurveLinear (curve, cut)
                                                        : evaluateCurve (curve, cut);
    before.push_back (plainPoint (cut, value));
    after.insert (after.begin(), plainPoint (cut, value));
}

void cutNoteCurve (const PointList& curve, double at, double reach, double rounding, CurveReading reading, CurveCutSide& left,
                   CurveCutSide& right)
{
    left = {};
    right = {};
    if (curve.empty())
        return;

    const auto clearlyLeft = [at, reach] (double t) { return t < at - reach; };
    const auto clearlyRight = [at, reach] (double t) { return t > at + reach; };

    // A point (or step) at the cut, and the steps within the reach on either side.
    int atFirst = -1, atLast = -1, leftStep = -1, rightStep = -1;
    for (size_t i = 0; i < curve.size();)
    {
        size_t last = i;
        while (last + 1 < curve.size() && curve[last + 1].time == curve[i].time)
            ++last;
        const double t = curve[i].time;
        if (atFirst < 0 && std::abs (t - at) <= rounding)
        {
            atFirst = (int) i;
            atLast = (int) last;
        }
        else if (last > i && ! clearlyLeft (t) && ! clearlyRight (t))
        {
            if (t < at && leftStep < 0)
                leftStep = (int) i;
            else if (t > at)
                rightStep = (int) last;
        }
        i = last + 1;
    }
    left.from = atFirst >= 0 ? atFirst : leftStep;
    right.from = atFirst >= 0 ? atLast : rightStep;

    PointList before, after;
    divideCurveExactly (curve, at, reading, before, after);
    const PitchPoint cutBefore = before.back();
    const PitchPoint cutAfter = after.front();
    before.pop_back();
    after.erase (after.begin());

    // A side that meets the cut on a point of the curve keeps its points as they are; one that
    // meets it on the curve's own value keeps the handle the division gives its last segment.
    for (const auto& p : left.from >= 0 ? curve : before)
        if (clearlyLeft (p.time))
            left.kept.push_back (p);
    for (const auto& p : right.from >= 0 ? curve : after)
        if (clearlyRight (p.time))
            right.kept.push_back (p);

    if (left.from >= 0)
    {
        left.edge = curve[(size_t) left.from];
        left.edge.handleOutX = left.edge.handleOutY = 0.0;
    }
    else
    {
        left.edge = cutBefore;
        // The first point the reach drops on this side: the segment into it ends on the edge.
        for (const auto& p : curve)
            if (! clearlyLeft (p.time) && p.time < at)
            {
                left.edge.handleInX = p.handleInX;
                left.edge.handleInY = p.handleInY;
                break;
            }
    }

    if (right.from >= 0)
    {
        right.edge = curve[(size_t) right.from];
        right.edge.handleInX = right.edge.handleInY = 0.0;
    }
    else
    {
        right.edge = cutAfter;
        // The last point the reach drops on this side: the segment out of it starts on the edge.
        for (auto p = curve.rbegin(); p != curve.rend(); ++p)
            if (! clearlyRight (p->time) && p->time > at)
            {
                right.edge.handleOutX = p->handleOutX;
                right.edge.handleOutY = p->handleOutY;
                break;
            }
    }
    left.edge.time = right.edge.time = at;
    left.edge.key = right.edge.key = 0;
}
