#include "engine/NoteSplitting.h"

#include "engine/Curves.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <optional>
#include <set>

namespace
{
constexpr double minSpan = 0.0001;           // the evaluators read shorter segments as their left value
constexpr double sameBoundary = 1.0e-9;      // a slice boundary this close to the cut is the cut

// One side of a cut, laid onto 0..1: what was [start, start + length] (beats, or a region's own
// time) now runs over [newStart, newStart + newLength]. The arithmetic is the trim's, so a side
// re-times exactly as trimming the note to it would.
struct Side
{
    double start = 0.0;
    double length = 1.0;
    double newStart = 0.0;
    double newLength = 1.0;

    double scale() const noexcept { return length / newLength; }
    double map (double t) const noexcept { return clampUnit ((length * t + start - newStart) / newLength); }
};

// The two sides of the span [0, 1] cut at f.
Side firstPartOf (double f) { return { 0.0, 1.0, 0.0, f }; }
Side secondPartOf (double f) { return { 0.0, 1.0, f, 1.0 - f }; }

// Times onto the side's own 0..1, handle time components scaled alike: read over the side, the
// curve gives what it gave over that span of the whole.
void retime (PointList& points, const Side& side)
{
    const double k = side.scale();
    for (auto& p : points)
    {
        p.time = side.map (p.time);
        p.handleInX *= k;
        p.handleOutX *= k;
    }
}

bool isStraight (const PitchPoint& a, const PitchPoint& b) noexcept
{
    return a.handleOutX == 0.0 && a.handleOutY == 0.0 && b.handleInX == 0.0 && b.handleInY == 0.0;
}

double lerp (double a, double b, double s) noexcept { return a + (b - a) * s; }

// The segment a -> b (a.time <= cut <= b.time) divided at the cut into a -> cutBefore and
// cutAfter -> b, a bezier segment by de Casteljau at the parameter the evaluators find for the
// cut's time, so that both parts trace the same curve. `a` and `b` get their new handles.
void divideSegment (PitchPoint& a, PitchPoint& b, double cut, bool straight, PitchPoint& cutBefore, PitchPoint& cutAfter)
{
    cutBefore = plainPoint (cut, a.value);
    cutAfter = cutBefore;

    const double span = b.time - a.time;
    if (span < minSpan && ! straight)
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
    const double s = bezierParameterForTime (u, c1, c2);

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

// A region envelope over the region's own time, cut at `f` of it.
void divideEnvelope (PointList& envelope, double f, bool onLeft)
{
    if (envelope.empty())
        return;

    PointList first, second;
    divideCurveExactly (envelope, f, CurveReading::held, first, second);
    envelope = onLeft ? std::move (first) : std::move (second);
    retime (envelope, onLeft ? firstPartOf (f) : secondPartOf (f));
}

// Where a region's ends lie for a cut. An end at the cut within rounding lies at it, and so does
// an expression region's end on a point the cut drops (within its reach), which goes to the cut
// with that point (`dropped0`, `dropped1`: the point's index in the whole's curve): the region
// lies whole on the side of its other end, never as a sliver on the other. Every other end lies
// where it is.
struct EndsAtCut
{
    double t0, t1;
    bool toCut0 = false, toCut1 = false;
    int dropped0 = -1, dropped1 = -1;
};

bool droppedByCut (double t, double cut) noexcept
{
    // As splitCurveAt divides the points: those not clearly on one side are dropped.
    return ! (t < cut - cutReach) && ! (t > cut + cutReach);
}

// `dropped0` and `dropped1` as found for the region's curve (-1 for none).
EndsAtCut endsMovedToCut (double t0, double t1, double cut, int dropped0, int dropped1)
{
    const bool toCut0 = dropped0 >= 0 || std::abs (t0 - cut) <= atTheCut;
    const bool toCut1 = dropped1 >= 0 || std::abs (t1 - cut) <= atTheCut;
    // A region lying all within the cut's reach has no side to go to: it stays as it lies.
    if (toCut0 && toCut1)
        return { t0, t1 };
    EndsAtCut ends { toCut0 ? cut : t0, toCut1 ? cut : t1, toCut0, toCut1, dropped0, dropped1 };
    return ends.t0 < ends.t1 ? ends : EndsAtCut { t0, t1 };
}

EndsAtCut endsAtCut (const PitchLfoRegion& region, const NoteData&, double cut)
{
    return endsMovedToCut (region.t0, region.t1, cut, -1, -1);
}

EndsAtCut endsAtCut (const ExprLfoRegion& region, const NoteData& whole, double cut)
{
    const auto& curve = whole.expressionPoints (region.type);
    const auto droppedUnder = [&] (double t, uint32_t key, int anchor)
    {
        if (! droppedByCut (t, cut))
            return -1;
        const int p = pointUnderRegionEnd (curve, t, key, anchor);
        return p >= 0 && droppedByCut (curve[(size_t) p].time, cut) ? p : -1;
    };
    return endsMovedToCut (region.t0, region.t1, cut, droppedUnder (region.t0, region.pointKey0, region.anchorIndex0),
                           droppedUnder (region.t1, region.pointKey1, region.anchorIndex1));
}

bool crossesCut (const EndsAtCut& ends, double cut) noexcept
{
    return ends.t0 < cut && cut < ends.t1;
}

bool goesLeft (const EndsAtCut& ends, double cut) noexcept
{
    return ends.t1 <= cut || crossesCut (ends, cut);
}

bool goesRight (const EndsAtCut& ends, double cut) noexcept
{
    return ends.t0 >= cut || crossesCut (ends, cut);
}

// A region re-timed to a side; one that crossed the cut is first cut there (its generated
// curve, its envelopes and its share of the cycles) and then runs to the side's edge, as does an
// end that went to the cut with its point.
template <typename Region>
void placeRegion (Region& region, const EndsAtCut& ends, const Side& side, double cut, CurveReading reading, bool onLeft)
{
    const bool crosses = crossesCut (ends, cut);
    // An end drawn in to the cut from the other side leaves its wave there too, so the piece plays
    // the wave as the whole did up to the cut.
    const bool drawnIn = onLeft ? ends.toCut1 && region.t1 > cut : ends.toCut0 && region.t0 < cut;

    if (crosses || drawnIn)
    {
        PointList first, second;
        divideCurveExactly (region.generatedPoints, cut, reading, first, second);
        region.generatedPoints = onLeft ? std::move (first) : std::move (second);
    }
    if (crosses)
    {
        const double f = (cut - region.t0) / (region.t1 - region.t0);
        divideEnvelope (region.depthPoints, f, onLeft);
        divideEnvelope (region.speedPoints, f, onLeft);
        region.cycles *= onLeft ? f : 1.0 - f;
    }

    const double edge = onLeft ? 1.0 : 0.0;
    region.t0 = (crosses && ! onLeft) ? 0.0 : ends.toCut0 ? edge : side.map (region.t0);
    region.t1 = (crosses && onLeft) ? 1.0 : ends.toCut1 ? edge : side.map (region.t1);
    retime (region.generatedPoints, side);
}

// The point of a half's curve with `key`, -1 for none (or for key 0, which names no point).
int32_t indexOfKey (const PointList& curve, uint32_t key)
{
    for (size_t i = 0; key != 0 && i < curve.size(); ++i)
        if (curve[i].key == key)
            return (int32_t) i;
    return -1;
}

// A half's points and its regions are re-timed by sums that can differ in their last digit: an
// end lies exactly on the point it names (`index` in the half's curve, -1 for none).
void onItsPoint (double& t, const PointList& halfCurve, int32_t index)
{
    if (index >= 0 && (size_t) index < halfCurve.size() && std::abs (halfCurve[(size_t) index].time - t) <= atTheCut)
        t = halfCurve[(size_t) index].time;
}

// Where a half's cut point lies: the left half ends on the first of its points at 1 (points kept
// for regions follow it), the right half starts on the last of its points at 0.
int32_t cutPointOf (const PointList& halfCurve, bool before)
{
    if (halfCurve.empty())
        return -1;
    if (before)
    {
        size_t i = halfCurve.size() - 1;
        while (i > 0 && halfCurve[i - 1].time >= 1.0)
            --i;
        return (int32_t) i;
    }
    size_t i = 0;
    while (i + 1 < halfCurve.size() && halfCurve[i + 1].time <= 0.0)
        ++i;
    return (int32_t) i;
}

// Where an expression point of the whole ended up in one half's curve: the point itself by its
// key (two points share a time at every step of a curve), else by its place; a point on the
// other side names the half's cut point. `edge` is set for a point the cut dropped that the
// half keeps at its edge.
int32_t anchorInHalf (const PointList& wholeCurve, int32_t index, const PointList& halfCurve, const Side& side,
                      bool onThisSide, int32_t cutIndex, std::optional<double> edge)
{
    if (index < 0 || (size_t) index >= wholeCurve.size() || halfCurve.empty())
        return -1;

    const auto& point = wholeCurve[(size_t) index];
    if (const int32_t own = indexOfKey (halfCurve, point.key); own >= 0)
        return own;

    if (! onThisSide && ! edge.has_value())
        return cutIndex;

    const double time = edge.value_or (side.map (point.time));
    // At the edge several points can lie at once: the one holding the point's value.
    const auto holdsIt = [&] (const PitchPoint& p)
    {
        return ! edge.has_value() || p.value == point.value || p.value == clampUnit (point.value);
    };
    for (size_t i = 0; i < halfCurve.size(); ++i)
        if (std::abs (halfCurve[i].time - time) < sameBoundary && holdsIt (halfCurve[i]))
            return (int32_t) i;

    return cutIndex;
}

void placeExprAnchors (ExprLfoRegion& region, const ExprLfoRegion& original, const EndsAtCut& ends, const NoteData& whole,
                       const NoteData& half, const Side& side, double cut, bool before)
{
    const auto& wholeCurve = whole.expressionPoints (original.type);
    const auto& halfCurve = half.expressionPoints (original.type);
    const int32_t cutIndex = cutPointOf (halfCurve, before);

    const auto onThisSide = [&] (int32_t index)
    {
        if (index < 0 || (size_t) index >= wholeCurve.size())
            return false;
        const double t = wholeCurve[(size_t) index].time;
        return before ? t < cut : t > cut;
    };
    // An end that went to the cut with its point names that point, at the half's edge.
    const auto anchor = [&] (int32_t index, int dropped)
    {
        if (dropped >= 0)
            return anchorInHalf (wholeCurve, dropped, halfCurve, side, true, cutIndex, before ? 1.0 : 0.0);
        return anchorInHalf (wholeCurve, index, halfCurve, side, onThisSide (index), cutIndex, std::nullopt);
    };
    region.anchorIndex0 = anchor (original.anchorIndex0, ends.dropped0);
    region.anchorIndex1 = anchor (original.anchorIndex1, ends.dropped1);

    onItsPoint (region.t0, halfCurve, region.anchorIndex0);
    onItsPoint (region.t1, halfCurve, region.anchorIndex1);
}

// A half's pitch region, each end on the point its key names.
void placePitchEnds (PitchLfoRegion& region, const NoteData& half)
{
    const auto& curve = half.pitchPoints;
    onItsPoint (region.t0, curve, indexOfKey (curve, region.pointKey0));
    onItsPoint (region.t1, curve, indexOfKey (curve, region.pointKey1));
}
} // namespace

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

namespace
{
// Hands each region to the side it lies on, a region crossing the cut to both. `centreStart`
// and `centreEnd` are the region's centre-line values at its ends (p0/p1 or v0/v1); `finish`
// completes a part once it is placed.
template <typename Region, typename Finish>
void splitRegions (const std::vector<Region>& regions, const NoteData& whole, double cut, CurveReading reading,
                   double Region::*centreStart, double Region::*centreEnd,
                   const Side& leftSide, const Side& rightSide,
                   std::vector<Region>& leftRegions, std::vector<Region>& rightRegions, Finish&& finish)
{
    leftRegions.clear();
    rightRegions.clear();

    for (const auto& region : regions)
    {
        const auto ends = endsAtCut (region, whole, cut);
        const bool crosses = crossesCut (ends, cut);
        // The centre line at the cut, where a crossing region's parts meet.
        const double centreAtCut = crosses ? region.*centreStart + (region.*centreEnd - region.*centreStart)
                                                                   * (cut - region.t0) / (region.t1 - region.t0)
                                           : 0.0;

        if (goesLeft (ends, cut))
        {
            auto part = region;
            if (crosses)
                part.*centreEnd = centreAtCut;
            placeRegion (part, ends, leftSide, cut, reading, true);
            finish (part, region, ends, true);
            leftRegions.push_back (std::move (part));
        }

        if (goesRight (ends, cut))
        {
            auto part = region;
            if (crosses)
                part.*centreStart = centreAtCut;
            placeRegion (part, ends, rightSide, cut, reading, false);
            finish (part, region, ends, false);
            rightRegions.push_back (std::move (part));
        }
    }
}

// What a piece of a cut expression curve takes at the cut: a value and the point of the whole it
// came from (-1: the curve's value at the cut, no point's own).
struct CutValue
{
    double value;
    int from = -1;
};

// The values the two pieces take at the cut: a step at the cut gives each piece its own side; a
// step within the cut's reach on one side gives that side's piece the value it meets (the left
// piece the first point of its earliest step there, the right piece the last point of its latest
// one) and the other piece the curve's value at the cut, as everything else does.
std::pair<CutValue, CutValue> expressionCutValues (const PointList& curve, double cut)
{
    const double atCut = evaluateExpressionCurve (curve, cut);
    CutValue left { atCut }, right { atCut };
    bool leftStep = false;
    for (size_t i = 0; i < curve.size();)
    {
        size_t last = i;
        while (last + 1 < curve.size() && curve[last + 1].time == curve[i].time)
            ++last;
        const double t = curve[i].time;
        const bool step = last > i;
        if (std::abs (t - cut) <= atTheCut)
        {
            if (step)
                return { { clampUnit (curve[i].value), (int) i }, { clampUnit (curve[last].value), (int) last } };
            // A lone point at the cut is where both pieces meet, when the curve's value there is its own.
            if (clampUnit (curve[i].value) == atCut)
                left.from = right.from = (int) i;
        }
        else if (step && droppedByCut (t, cut))
        {
            if (t < cut && ! leftStep)
            {
                left = { clampUnit (curve[i].value), (int) i };
                leftStep = true;
            }
            else if (t > cut)
            {
                right = { clampUnit (curve[last].value), (int) last };
            }
        }
        i = last + 1;
    }
    return { left, right };
}

// A point of the whole a piece keeps at its edge for a region's end, where the cut dropped it.
PitchPoint keptAtEdge (const PitchPoint& p, double edge)
{
    auto kept = plainPoint (edge, p.value);
    kept.key = p.key;
    return kept;
}
} // namespace

void splitExpressionCurves (const NoteData& whole, double cut, NoteData& left, NoteData& right)
{
    for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
    {
        const auto& curve = whole.expressionPoints (kind);
        auto& leftCurve = left.expressionPoints (kind);
        auto& rightCurve = right.expressionPoints (kind);
        const auto [leftEnd, rightStart] = expressionCutValues (curve, cut);
        splitCurveAt (curve, cut, leftEnd.value, rightStart.value, leftCurve, rightCurve);
        if (curve.empty())
            continue;

        // The cut points are the points they took their values from, for the regions on them.
        if (leftEnd.from >= 0)
            leftCurve.back().key = curve[(size_t) leftEnd.from].key;
        if (rightStart.from >= 0)
            rightCurve.front().key = curve[(size_t) rightStart.from].key;

        // The dropped points the regions of each piece end on, in the curve's order.
        std::set<int> keptLeft, keptRight;
        for (const auto& region : whole.exprLfos)
        {
            if (region.type != kind)
                continue;
            const auto ends = endsAtCut (region, whole, cut);
            for (const int dropped : { ends.dropped0, ends.dropped1 })
            {
                if (dropped < 0)
                    continue;
                if (goesLeft (ends, cut) && dropped != leftEnd.from)
                    keptLeft.insert (dropped);
                if (goesRight (ends, cut) && dropped != rightStart.from)
                    keptRight.insert (dropped);
            }
        }
        // After the left piece's cut point, which the piece ends on; before the right piece's,
        // which it starts from.
        for (const int i : keptLeft)
            leftCurve.push_back (keptAtEdge (curve[(size_t) i], 1.0));
        auto at = rightCurve.begin();
        for (const int i : keptRight)
            at = rightCurve.insert (at, keptAtEdge (curve[(size_t) i], 0.0)) + 1;
    }
}

void splitLfoRegions (const NoteData& whole, double cut, NoteData& left, NoteData& right)
{
    const Side leftSide { whole.startBeat, whole.lengthBeats, left.startBeat, left.lengthBeats };
    const Side rightSide { whole.startBeat, whole.lengthBeats, right.startBeat, right.lengthBeats };

    splitRegions (whole.pitchLfos, whole, cut, CurveReading::pitch, &PitchLfoRegion::p0, &PitchLfoRegion::p1, leftSide,
                  rightSide, left.pitchLfos, right.pitchLfos,
                  [&] (PitchLfoRegion& part, const PitchLfoRegion&, const EndsAtCut&, bool onLeft)
                  { placePitchEnds (part, onLeft ? left : right); });

    splitRegions (whole.exprLfos, whole, cut, CurveReading::held, &ExprLfoRegion::v0, &ExprLfoRegion::v1,
                  leftSide, rightSide, left.exprLfos, right.exprLfos,
                  [&] (ExprLfoRegion& part, const ExprLfoRegion& original, const EndsAtCut& ends, bool onLeft)
                  {
                      placeExprAnchors (part, original, ends, whole, onLeft ? left : right, onLeft ? leftSide : rightSide,
                                        cut, onLeft);
                  });
}

void splitChop (const NoteData& whole, double cut, NoteData& left, NoteData& right)
{
    const Side leftSide { whole.startBeat, whole.lengthBeats, left.startBeat, left.lengthBeats };
    const Side rightSide { whole.startBeat, whole.lengthBeats, right.startBeat, right.lengthBeats };
    const auto& chop = whole.chop;

    left.chopEnabled = right.chopEnabled = whole.chopEnabled;
    left.chop = right.chop = chop;

    const auto divide = [&] (const PointList& curve, PointList& leftCurve, PointList& rightCurve)
    {
        // Chop curves are read with straight segments (see ChopExpansion).
        divideCurveExactly (curve, cut, CurveReading::straight, leftCurve, rightCurve);
        retime (leftCurve, leftSide);
        retime (rightCurve, rightSide);
    };
    divide (chop.speedPoints, left.chop.speedPoints, right.chop.speedPoints);
    divide (chop.velocityPoints, left.chop.velocityPoints, right.chop.velocityPoints);
    divide (chop.gapPoints, left.chop.gapPoints, right.chop.gapPoints);

    // Each side keeps its own boundaries; where a slice spanned the cut, the cut ends it on the
    // left and starts it on the right.
    auto& leftCuts = left.chop.slicePositions;
    auto& rightCuts = right.chop.slicePositions;
    leftCuts.clear();
    rightCuts.clear();

    bool cutIsBoundary = false;
    for (const double position : chop.slicePositions)
    {
        if (position < cut - sameBoundary)
            leftCuts.push_back (leftSide.map (position));
        else if (position > cut + sameBoundary)
            rightCuts.push_back (rightSide.map (position));
        else
            cutIsBoundary = true;
    }

    const auto& positions = chop.slicePositions;
    if (cutIsBoundary || (! positions.empty() && positions.front() < cut && positions.back() > cut))
    {
        leftCuts.push_back (1.0);
        rightCuts.insert (rightCuts.begin(), 0.0);
    }

    for (auto* half : { &left.chop, &right.chop })
        if (half->slicePositions.size() >= 2)
            half->slices = (int32_t) half->slicePositions.size() - 1;
}
