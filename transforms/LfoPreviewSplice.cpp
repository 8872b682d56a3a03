/*
 * Lays generated LFO points over a range of a saved curve, and finds the way back from such a
 * curve to the one beneath it. Ranges are pairs of point indices with both ends included, so a
 * range counts to - from + 1 points. The splices copy the points before the range, fill the middle
 * and append the rest, which keeps the points outside the range as they were saved.
 */
#include "transforms/LfoPreviewSplice.h"

#include "engine/ExpressionLfo.h"

namespace
{
// The generator places a wave's ends at its region's ends within this.
constexpr double endRounding = 1.0e-9;

bool validRange (const PointList& saved, int from, int to) noexcept
{
    // An empty curve has no valid range, since to can't be below 0 here.
    return from >= 0 && to >= from && to < (int) saved.size();
}
} // namespace

PointList curveWithoutLfoPreview (const PointList& current, const LfoPreviewPlace& place, int& from, int& to)
{
    if (sameCurveWithinRounding (current, place.shown))
    {
        from = place.fromPoint;
        to = place.toPoint;
        return place.saved;
    }
    PointList stretch;
    // The + 1 takes in toPoint itself. An invalid range leaves the stretch empty, and to then ends
    // up one below from.
    if (validRange (place.saved, place.fromPoint, place.toPoint))
        stretch.assign (place.saved.begin() + place.fromPoint, place.saved.begin() + place.toPoint + 1);
    auto curve = current;
    from = putStretchBack (curve, place.shown, place.shownAt, place.shownCount, stretch);
    to = from + (int) stretch.size() - 1;
    return curve;
}

PointList spliceLfoPreview (const PointList& saved, int from, int to, const PointList& generated, LfoPreviewTies ties)
{
    if (! validRange (saved, from, to))
        return saved;

    PointList curve (saved.begin(), saved.begin() + from);
    // Copies, so the handles set below leave the saved curve untouched.
    auto a = saved[(size_t) from];
    auto b = saved[(size_t) to];
    if (! generated.empty())
    {
        const auto& first = generated.front();
        a.handleOutX = first.handleOutX;
        a.handleOutY = first.handleOutY;
        if (first.hasHandles())
            a.handlesBroken = true;
        const auto& last = generated.back();
        b.handleInX = last.handleInX;
        b.handleInY = last.handleInY;
        if (last.hasHandles())
            b.handlesBroken = true;
    }
    if (ties.start)
        curve.push_back (a);
    const auto firstGenerated = curve.size();
    // With a tied start at 1.0, a generated point at 1.0005 is dropped as a near duplicate and one
    // at 1.002 stays.
    for (const auto& p : generated)
        if ((! ties.start || p.time > a.time + 0.001) && (! ties.end || p.time < b.time - 0.001))
            curve.push_back (p);
    // Untied, the generator's first and last point stand for the range's ends: they are those
    // points, keys and all.
    if (! ties.start && curve.size() > firstGenerated)
        curve[firstGenerated].key = a.key;
    // Makes sure back() is a generated point other than the one that just took a's key: with an
    // untied start it takes two generated points, with a tied start one.
    if (! ties.end && curve.size() > firstGenerated + (ties.start ? 0 : 1))
        curve.back().key = b.key;
    if (ties.end)
        curve.push_back (b);
    curve.insert (curve.end(), saved.begin() + to + 1, saved.end());
    return curve;
}

PointList spliceExpressionLfoPreview (const PointList& saved, int from, int to, const PointList& generatedInLfoUnits)
{
    if (! validRange (saved, from, to))
        return saved;

    PointList curve (saved.begin(), saved.begin() + from);
    if (generatedInLfoUnits.size() >= 2)
    {
        // A wave that stops short of an end (its last cycle cut off where its shape has no point)
        // leaves that end's point standing: another region may lie on it.
        const auto& a = saved[(size_t) from];
        const auto& b = saved[(size_t) to];
        // A generated point at an end stands for that end's point: it is that point, key and all.
        const bool startStands = generatedInLfoUnits.front().time > a.time + endRounding;
        // Without the tolerance, a wave ending on b but rounded slightly early would leave two
        // points there.
        const bool endStands = generatedInLfoUnits.back().time < b.time - endRounding;
        if (startStands)
            curve.push_back (a);
        for (const auto& p : generatedInLfoUnits)
            curve.push_back (ExpressionLfo::fromLfoUnits (p));
        // The first generated point: with from at 2 and five points added, the size is 7 and the
        // index 2.
        if (! startStands)
            curve[curve.size() - generatedInLfoUnits.size()].key = a.key;
        if (! endStands)
            curve.back().key = b.key;
        if (endStands)
            curve.push_back (b);
    }
    else
    {
        curve.push_back (saved[(size_t) from]);
        curve.push_back (saved[(size_t) to]);
    }
    curve.insert (curve.end(), saved.begin() + to + 1, saved.end());
    return curve;
}

// Matches by time, as indices differ between the two curves. With kept points at 0, 1, 2 and 3, a
// range shown from 1.4 to 1.6 gives 1 and 2. Indices outside shown, or an empty kept, come back
// unchanged, so the caller still has to check the result.
std::pair<int, int> keptRangeOf (const PointList& shown, int from, int to, const PointList& kept)
{
    if (from < 0 || to < 0 || from >= (int) shown.size() || to >= (int) shown.size() || kept.empty())
        return { from, to };
    const double tFrom = shown[(size_t) from].time, tTo = shown[(size_t) to].time;
    // These stand when no kept point lies on the outer side: the range then reaches to the curve's
    // end.
    int keptFrom = 0, keptTo = (int) kept.size() - 1;
    for (int i = 0; i < (int) kept.size(); ++i)
        if (kept[(size_t) i].time <= tFrom)
            keptFrom = i;
    for (int i = (int) kept.size() - 1; i >= 0; --i)
        if (kept[(size_t) i].time >= tTo)
            keptTo = i;
    return { keptFrom, keptTo };
}

int previewPointCount (const PointList& shown, const PointList& base, int from, int to) noexcept
{
    // With 10 base points, a range of 3 to 5 and 15 shown points, 7 lie outside the range and 8
    // are the preview's.
    return (int) shown.size() - ((int) base.size() - (to - from + 1));
}

