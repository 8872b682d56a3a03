#include "engine/CurveDivision.h"

#include "engine/Curves.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// A bezier segment in its own units: time controls x (0, c1, c2, 1 for a whole segment, the
// handles' times clamped into it as the evaluators clamp them) and value controls y.
struct Cubic
{
    double x[4] {}, y[4] {};
};

// The cubic's blossom at (p, q, r): de Casteljau's steps each at its own parameter. At (p, p, q)
// and (p, q, q) it gives the inner controls of the cubic over [p, q], at (p, p, p) its point at p.
void blossom (const Cubic& c, double p, double q, double r, double& x, double& y) noexcept
{
    double xs[3], ys[3];
    for (int i = 0; i < 3; ++i)
    {
        xs[i] = lerp (c.x[i], c.x[i + 1], p);
        ys[i] = lerp (c.y[i], c.y[i + 1], p);
    }
    for (int i = 0; i < 2; ++i)
    {
        xs[i] = lerp (xs[i], xs[i + 1], q);
        ys[i] = lerp (ys[i], ys[i + 1], q);
    }
    x = lerp (xs[0], xs[1], r);
    y = lerp (ys[0], ys[1], r);
}

// The cubic over [p, q] of its parameter, as a cubic of its own.
Cubic over (const Cubic& c, double p, double q) noexcept
{
    Cubic stretch;
    blossom (c, p, p, p, stretch.x[0], stretch.y[0]);
    blossom (c, p, p, q, stretch.x[1], stretch.y[1]);
    blossom (c, p, q, q, stretch.x[2], stretch.y[2]);
    blossom (c, q, q, q, stretch.x[3], stretch.y[3]);
    return stretch;
}

// Whether a segment made of these controls plays them: its handles' times lie within its own span
// (up to rounding), so the evaluators' clamping leaves them be.
bool readsAsItself (double x0, double x1, double x2, double x3) noexcept
{
    const double slack = 1.0e-9 * (x3 - x0);
    return x1 >= x0 - slack && x1 <= x3 + slack && x2 >= x0 - slack && x2 <= x3 + slack;
}

// Where the time of the cubic with time controls 0, c1, c2, 1 grows slowest: the parameter at
// which its slope, a quadratic, is least; not a number where that slope has no least value (it is
// straight, or bends the other way).
double slowestParameter (double c1, double c2) noexcept
{
    const double bend = 3.0 * c1 - 3.0 * c2 + 1.0;
    return bend > 0.0 ? (2.0 * c1 - c2) / bend : std::numeric_limits<double>::quiet_NaN();
}

// The side [p, q] of a divided segment (from `start`, `span` long, its cubic `whole`, whose time
// only grows) divided again where its time grows slowest, `slowest`, when that lies inside it: the
// point there goes to `between`, and `from` and `to` (the side's ends, already in place) take the
// handles of the segments either side of it.
//
// Each of the two then plays itself, so one point is all a side ever needs: on a stretch of the
// parameter holding no least point of the time's slope inside it, the slope only falls (towards a
// least point at or beyond its end), only rises, or bends down, and in each case the time the
// stretch covers is at least the out-handle's time, a third of the slope at its start times the
// stretch (the in-handle alike, mirrored), and neither handle's time goes back (the slope is never
// below 0). A side whose two segments would be shorter than the evaluators' shortest bend (which they
// would hold flat) stays whole.
void divideSideWhereSlowest (const Cubic& whole, double p, double q, double slowest, double start, double span, PitchPoint& from,
                             PitchPoint& to, PointList& between)
{
    if (! (p < slowest && slowest < q))
        return;
    const auto first = over (whole, p, slowest);
    const auto second = over (whole, slowest, q);
    if (! ((first.x[3] - first.x[0]) * span >= curveMinSpan && (second.x[3] - second.x[0]) * span >= curveMinSpan))
        return;

    from.handleOutX = (first.x[1] - first.x[0]) * span;
    from.handleOutY = first.y[1] - first.y[0];
    auto middle = plainPoint (start + first.x[3] * span, first.y[3]);
    middle.handleInX = (first.x[2] - first.x[3]) * span;
    middle.handleInY = first.y[2] - first.y[3];
    middle.handleOutX = (second.x[1] - second.x[0]) * span;
    middle.handleOutY = second.y[1] - second.y[0];
    to.handleInX = (second.x[2] - second.x[3]) * span;
    to.handleInY = second.y[2] - second.y[3];
    between.push_back (middle);
}

// What dividing a segment at the cut gives: the points either side of the cut, and those the
// division adds between the segment's ends and the cut (none where each side is one segment).
struct DividedSegment
{
    PitchPoint cutBefore, cutAfter;
    PointList beforeCut, afterCut;
};

// The segment a -> b (a.time <= cut <= b.time) divided at the cut into a -> cutBefore and
// cutAfter -> b, a bezier segment by de Casteljau at the parameter the evaluators find for the
// cut's time, so that both parts trace the same curve. `a` and `b` get their new handles.
//
// A side whose handles would then reach past its own span (the segment's handles reaching past
// each other, or longer than it) is read by the evaluators with them clamped, which plays another
// curve: such a side is divided again, exactly, into segments that each play their stretch of the
// whole (`beforeCut`, `afterCut`). The segment's own time never goes back, whatever its handles,
// so there is one curve to follow: with both time controls clamped into 0..1, the slope of its
// time is a quadratic with the Bernstein coefficients c1, c2 - c1 and 1 - c2, the outer two never
// below 0, and where the middle one is, c1 - c2 is at most both c1 and 1 - c2, so its square is at
// most their product.
DividedSegment divideSegment (PitchPoint& a, PitchPoint& b, double cut, bool straight)
{
    DividedSegment divided;
    auto& cutBefore = divided.cutBefore;
    auto& cutAfter = divided.cutAfter;
    cutBefore = plainPoint (cut, a.value);
    cutAfter = cutBefore;

    const double span = b.time - a.time;
    if (span < curveMinSpan && ! straight)
        return divided;

    const double u = span > 0.0 ? (cut - a.time) / span : 0.0;
    if (straight || isStraight (a, b))
    {
        cutBefore.value = cutAfter.value = lerp (a.value, b.value, u);
        return divided;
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

    const Cubic whole { { 0.0, c1, c2, 1.0 }, { y0, y1, y2, y3 } };
    const double slowest = slowestParameter (c1, c2);
    if (! readsAsItself (0.0, x01, x012, xm))
        divideSideWhereSlowest (whole, 0.0, s, slowest, a.time, span, a, cutBefore, divided.beforeCut);
    if (! readsAsItself (xm, x123, x23, 1.0))
        divideSideWhereSlowest (whole, s, 1.0, slowest, a.time, span, cutAfter, b, divided.afterCut);
    return divided;
}

// One side of a curve's division, by where the cut lies: the side is the curve's points
// [from, to) (for a list out of time order, those on its side by time alone), the one beside the
// cut (the last kept before it, the first after it) made `beside` where the division reshapes it,
// with the points the division puts in beside the cut: before it `added` then `cutPoint` after the
// kept points, after it `cutPoint` then `added` before them.
struct SideOfDivision
{
    size_t from = 0, to = 0;
    bool byTime = false;
    bool reshapesBeside = false;
    PitchPoint beside;
    PointList added;
    PitchPoint cutPoint;
};

// The side of a curve (not empty) before the cut (`keepBefore`) or after it.
SideOfDivision sideOfDivision (const PointList& curve, double cut, CurveReading reading, bool keepBefore)
{
    SideOfDivision side;
    const bool straight = reading == CurveReading::straight;
    const double firstTime = curve.front().time, lastTime = curve.back().time;
    if (cut < firstTime)
    {
        if (! keepBefore)
            side.to = curve.size();
        if (reading == CurveReading::pitch)
        {
            // The rise from (0, 0) to the first point is itself a segment to divide. Its time
            // controls 0, 0, c2, 1 rise in order, and so do each side's, so neither needs more
            // points; were one added before the cut, the rise to it would still start with no
            // handle out of (0, 0), as the side's own cubic does.
            auto origin = plainPoint (0.0, 0.0);
            auto first = curve.front();
            auto divided = divideSegment (origin, first, cut, false);
            side.cutPoint = keepBefore ? divided.cutBefore : divided.cutAfter;
            side.added = std::move (keepBefore ? divided.beforeCut : divided.afterCut);
            side.reshapesBeside = ! keepBefore;
            side.beside = first;
            return side;
        }
        // The first value holds before the first point; its in-handle shapes nothing.
        side.cutPoint = plainPoint (cut, curve.front().value);
        side.reshapesBeside = ! keepBefore && ! straight;
        side.beside = curve.front();
        side.beside.handleInX = side.beside.handleInY = 0.0;
        return side;
    }

    if (cut >= lastTime)
    {
        // The last value holds beyond the last point; its out-handle shapes nothing.
        side.cutPoint = plainPoint (cut, curve.back().value);
        if (keepBefore)
            side.to = curve.size();
        side.reshapesBeside = keepBefore && ! straight;
        side.beside = curve.back();
        side.beside.handleOutX = side.beside.handleOutY = 0.0;
        return side;
    }

    for (size_t i = 0; i + 1 < curve.size(); ++i)
    {
        if (! (curve[i].time <= cut && cut <= curve[i + 1].time))
            continue;

        auto a = curve[i], b = curve[i + 1];
        auto divided = divideSegment (a, b, cut, straight);
        side.from = keepBefore ? 0 : i + 1;
        side.to = keepBefore ? i + 1 : curve.size();
        side.reshapesBeside = true;
        side.beside = keepBefore ? a : b;
        side.added = std::move (keepBefore ? divided.beforeCut : divided.afterCut);
        side.cutPoint = keepBefore ? divided.cutBefore : divided.cutAfter;
        return side;
    }

    // A list out of time order holds the cut in no segment: divide it by time alone.
    side.byTime = true;
    side.cutPoint = plainPoint (cut, reading == CurveReading::pitch ? evaluatePitchCurve (curve, cut)
                                     : straight                     ? evaluateCurveLinear (curve, cut)
                                                                    : evaluateCurve (curve, cut));
    return side;
}

// Whether a point of a list out of time order lies on the side kept.
bool onSideByTime (const PitchPoint& p, double cut, bool keepBefore) noexcept
{
    return (p.time < cut) == keepBefore;
}

// That side of `curve` written to `out`, with its cut point when `withCutPoint`, and room for
// `room` points more: only the side is copied.
void writeSide (const PointList& curve, const SideOfDivision& side, double cut, bool keepBefore, bool withCutPoint, size_t room,
                PointList& out)
{
    const auto onSide = [cut, keepBefore] (const PitchPoint& p) { return onSideByTime (p, cut, keepBefore); };
    const size_t kept = side.byTime ? (size_t) std::count_if (curve.begin(), curve.end(), onSide) : side.to - side.from;
    out.clear();
    out.reserve (kept + side.added.size() + (withCutPoint ? 1 : 0) + room);
    if (! keepBefore)
    {
        if (withCutPoint)
            out.push_back (side.cutPoint);
        out.insert (out.end(), side.added.begin(), side.added.end());
    }
    const size_t firstKept = out.size();
    if (side.byTime)
        std::copy_if (curve.begin(), curve.end(), std::back_inserter (out), onSide);
    else
        out.insert (out.end(), curve.begin() + (std::ptrdiff_t) side.from, curve.begin() + (std::ptrdiff_t) side.to);
    if (side.reshapesBeside)
        (keepBefore ? out.back() : out[firstKept]) = side.beside;
    if (keepBefore)
    {
        out.insert (out.end(), side.added.begin(), side.added.end());
        if (withCutPoint)
            out.push_back (side.cutPoint);
    }
}

// The points of one side of a divided curve (without its cut point) that its half keeps, in place:
// those clearly on its side, and the `added` ones the division put between the cut and the far end
// of the segment it divided (the side's last points on the left, its first on the right) wherever
// the half keeps that end: they are that segment's own shape, however near the cut. Where the
// reach drops the far end, they lie within the reach too and go with it.
template <typename ClearlyOnSide>
void keepOnSide (PointList& side, size_t added, bool onLeft, ClearlyOnSide clearly)
{
    const size_t firstAdded = onLeft ? side.size() - added : 0;
    const size_t farEnd = onLeft ? firstAdded - 1 : added;
    const bool keepsAdded = added > 0 && farEnd < side.size() && clearly (side[farEnd].time);
    size_t kept = 0;
    for (size_t i = 0; i < side.size(); ++i)
        if (clearly (side[i].time) || (keepsAdded && i >= firstAdded && i < firstAdded + added))
            side[kept++] = side[i];
    side.resize (kept);
}
} // namespace

// Cuts a curve at `cut` (its own time) so that `before` and `after`, each read over its own side
// of the cut, give the values the whole gave there: the segment holding the cut is divided exactly
// (a bezier one by de Casteljau), and a point at the cut ends `before` and starts `after`. A side
// of it whose handles would reach past its own span (which the evaluators would clamp) is divided
// once more, through a point of no key where its time grows slowest, into two segments that each
// play as themselves. Times stay the whole's. An empty curve gives two empty lists. For the curves
// a region plays and shapes.
void divideCurveExactly (const PointList& curve, double cut, CurveReading reading, PointList& before, PointList& after)
{
    // Both written before either is given: `curve` may be one of them.
    PointList first, second;
    if (! curve.empty())
    {
        writeSide (curve, sideOfDivision (curve, cut, reading, true), cut, true, true, 0, first);
        writeSide (curve, sideOfDivision (curve, cut, reading, false), cut, false, true, 0, second);
    }
    before = std::move (first);
    after = std::move (second);
}

size_t keepSideOfDivision (PointList& curve, double cut, CurveReading reading, bool keepBefore)
{
    if (curve.empty())
        return 0;

    const auto side = sideOfDivision (curve, cut, reading, keepBefore);
    if (side.byTime)
    {
        curve.erase (std::remove_if (curve.begin(), curve.end(),
                                     [cut, keepBefore] (const PitchPoint& p) { return ! onSideByTime (p, cut, keepBefore); }),
                     curve.end());
    }
    else
    {
        curve.erase (curve.begin() + (std::ptrdiff_t) side.to, curve.end());
        curve.erase (curve.begin(), curve.begin() + (std::ptrdiff_t) side.from);
    }
    if (side.reshapesBeside)
        (keepBefore ? curve.back() : curve.front()) = side.beside;
    if (keepBefore)
    {
        curve.insert (curve.end(), side.added.begin(), side.added.end());
        curve.push_back (side.cutPoint);
    }
    else
    {
        // The cut point and the points added after it, put in front in one move.
        curve.insert (curve.begin(), side.added.size() + 1, side.cutPoint);
        std::copy (side.added.begin(), side.added.end(), curve.begin() + 1);
    }
    return side.added.size();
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
    // Where the reach drops a curve's last point and no point lies beyond it, the whole holds that
    // point's value to the note's end: the right piece meets it at its edge, as it meets a step's
    // last value, or it would hold the value at the cut all its length. The same for a first point
    // before the cut where the curve holds its first value (not the pitch curve, which rises to it).
    if (right.from < 0 && curve.back().time > at && ! clearlyRight (curve.back().time))
        right.from = (int) curve.size() - 1;
    if (left.from < 0 && reading != CurveReading::pitch && curve.front().time < at && ! clearlyLeft (curve.front().time))
        left.from = 0;

    // A side that meets the cut on a point of the curve keeps its points as they are; one that
    // meets it on the curve's own value is that side of the division: it keeps the handle the
    // division gives its last segment, and the points the division added to that segment. Only
    // each side is copied, with room for the points its piece puts at its edge.
    constexpr size_t edgeRoom = 4;
    PitchPoint cutBefore, cutAfter;
    const auto keepSide = [&curve, at, reading] (CurveCutSide& piece, bool onLeft, auto clearly, PitchPoint& cutPoint)
    {
        size_t added = 0;
        if (piece.from < 0)
        {
            const auto side = sideOfDivision (curve, at, reading, onLeft);
            writeSide (curve, side, at, onLeft, false, edgeRoom, piece.kept);
            cutPoint = side.cutPoint;
            added = side.added.size();
        }
        else
        {
            piece.kept.clear();
            const auto onThisSide = [&clearly] (const PitchPoint& p) { return clearly (p.time); };
            piece.kept.reserve ((size_t) std::count_if (curve.begin(), curve.end(), onThisSide) + edgeRoom);
            std::copy_if (curve.begin(), curve.end(), std::back_inserter (piece.kept), onThisSide);
        }
        keepOnSide (piece.kept, added, onLeft, clearly);
    };
    keepSide (left, true, clearlyLeft, cutBefore);
    keepSide (right, false, clearlyRight, cutAfter);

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
