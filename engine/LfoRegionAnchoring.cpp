#include "engine/LfoRegionAnchoring.h"

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteEquality.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <set>

namespace
{
// How far an end whose own point is gone looks for another one, in note time.
constexpr double nearEnough = 0.05;
// Two places that differ by less than this are one: a trim moves the store's points and a
// retimed copy of them by slightly different sums.
constexpr double withinRounding = 1.0e-7;

NoteSpan spanOf (const NoteData& note) noexcept
{
    return { note.startBeat, note.lengthBeats };
}

bool sameSpan (NoteSpan a, NoteSpan b) noexcept
{
    return a.start == b.start && a.length == b.length;
}

double beatOf (NoteSpan note, double t) noexcept
{
    return note.start + note.length * t;
}

// Where the note time `t` of a note at `from` lies in a note at `to`: the same beat, held to the
// note.
double sameBeatIn (double t, NoteSpan from, NoteSpan to) noexcept
{
    if (sameSpan (from, to) || ! (to.length > 0.0))
        return t;
    return clampUnit ((beatOf (from, t) - to.start) / to.length);
}

// Whether a curve that went from a note at `from` to one at `to` kept its points at their beats
// (a trim, a resize) rather than at their places in the note (a move, a stretch), as the points
// found again tell.
bool keptTheirBeats (const PointList& before, NoteSpan from, const PointList& after, NoteSpan to, const std::vector<int>& went)
{
    int beats = 0, places = 0;
    for (size_t i = 0; i < went.size(); ++i)
    {
        if (went[i] < 0)
            continue;
        const double t = before[i].time, u = after[(size_t) went[i]].time;
        const bool sameBeat = std::abs (beatOf (from, t) - beatOf (to, u)) <= withinRounding * std::max (1.0, to.length);
        const bool samePlace = std::abs (t - u) <= withinRounding;
        beats += sameBeat && ! samePlace ? 1 : 0;
        places += samePlace && ! sameBeat ? 1 : 0;
    }
    return beats >= places;
}

// Pairs each unpaired point of `before` with the first unpaired point of `after` whose place
// (`placeBefore`, `placeAfter`) is within `tolerance` and whose value is the same within rounding.
template <typename PlaceBefore, typename PlaceAfter>
void pairAtTheSamePlace (const PointList& before, const PointList& after, std::vector<int>& went, std::vector<char>& taken,
                         PlaceBefore placeBefore, PlaceAfter placeAfter, double tolerance)
{
    // Places that are not numbers go last and pair with nothing.
    std::vector<int> order (after.size());
    std::iota (order.begin(), order.end(), 0);
    std::vector<double> places (after.size());
    for (size_t j = 0; j < after.size(); ++j)
        places[j] = placeAfter (after[j]);
    std::stable_sort (order.begin(), order.end(), [&places] (int a, int b)
    {
        const double pa = places[(size_t) a], pb = places[(size_t) b];
        if (std::isnan (pa))
            return false;
        return std::isnan (pb) || pa < pb;
    });
    std::vector<double> sorted (order.size());
    for (size_t k = 0; k < order.size(); ++k)
        sorted[k] = places[(size_t) order[k]];
    const auto numbers = std::partition_point (sorted.begin(), sorted.end(), [] (double p) { return ! std::isnan (p); });

    for (size_t i = 0; i < before.size(); ++i)
    {
        if (went[i] >= 0)
            continue;
        const double place = placeBefore (before[i]);
        if (std::isnan (place))
            continue;
        for (auto at = std::lower_bound (sorted.begin(), numbers, place - tolerance); at != numbers && *at <= place + tolerance; ++at)
        {
            const int j = order[(size_t) (at - sorted.begin())];
            if (! taken[(size_t) j] && std::abs (before[i].value - after[(size_t) j].value) <= withinRounding)
            {
                went[i] = j;
                taken[(size_t) j] = 1;
                break;
            }
        }
    }
}

// The nearest point within `distance` of `t` (the first one wins a tie), or -1.
int nearestPoint (const PointList& curve, double t, double distance = nearEnough) noexcept
{
    int best = -1;
    double bestDistance = distance;
    for (int j = 0; j < (int) curve.size(); ++j)
    {
        const double d = std::abs (curve[(size_t) j].time - t);
        if (d <= bestDistance && (best < 0 || d < bestDistance))
        {
            best = j;
            bestDistance = d;
        }
    }
    return best;
}

// A key no region has had yet in this run of the program.
int32_t newLfoRegionKey() noexcept
{
    static std::atomic<int32_t> last { 0 };
    return ++last;
}

struct EndPlace
{
    double t;
    int index; // the point it lies on, -1 for none
};

// One change of one curve: the curve and its note's span before and after, and where each point
// went.
struct CurveChange
{
    CurveChange (const PointList& before, NoteSpan spanBefore, const PointList& after, NoteSpan spanAfter)
        : from (before), spanFrom (spanBefore), to (after), spanTo (spanAfter),
          went (whereThePointsWent (before, spanBefore, after, spanAfter)),
          beatsKept (keptTheirBeats (before, spanBefore, after, spanAfter, went))
    {
    }

    const PointList& from;
    NoteSpan spanFrom;
    const PointList& to;
    NoteSpan spanTo;
    std::vector<int> went;
    bool beatsKept; // a trim moves a free end with the beats, a move or stretch with the note

    // Where a place that lies on no point goes.
    double carried (double t) const noexcept { return beatsKept ? sameBeatIn (t, spanFrom, spanTo) : t; }

    EndPlace follow (double t, int hint) const
    {
        const double here = carried (t);
        const int p = pointUnderRegionEnd (from, t, hint);
        // An end that lay on no point stays where it was.
        if (p < 0)
            return { here, pointUnderRegionEnd (to, here) };
        if (went[(size_t) p] >= 0)
            return { to[(size_t) went[(size_t) p]].time, went[(size_t) p] };
        // Its point is gone: the nearest one, never a farther one.
        const int q = nearestPoint (to, here);
        return q >= 0 ? EndPlace { to[(size_t) q].time, q } : EndPlace { here, -1 };
    }

    // Both ends of a region; where they would meet or cross, the region keeps its span.
    std::pair<EndPlace, EndPlace> ends (double t0, double t1, int hint0, int hint1) const
    {
        auto a = follow (t0, hint0);
        auto b = follow (t1, hint1);
        if (! (a.t < b.t))
        {
            const double k0 = carried (t0), k1 = carried (t1);
            a = { k0, pointUnderRegionEnd (to, k0) };
            b = { k1, pointUnderRegionEnd (to, k1) };
        }
        return { a, b };
    }
};

// The points that shape a curve over [t0, t1]: those inside it and the nearest one on each side.
PointList pointsShaping (const PointList& curve, double t0, double t1)
{
    PointList shaping;
    const PitchPoint* before = nullptr;
    const PitchPoint* after = nullptr;
    for (const auto& p : curve)
    {
        if (p.time < t0)
        {
            if (before == nullptr || p.time >= before->time)
                before = &p;
        }
        else if (p.time > t1)
        {
            if (after == nullptr || p.time < after->time)
                after = &p;
        }
        else
        {
            shaping.push_back (p);
        }
    }
    if (before != nullptr)
        shaping.insert (shaping.begin(), *before);
    if (after != nullptr)
        shaping.push_back (*after);
    return shaping;
}

void place (PitchLfoRegion& region, const CurveChange& change)
{
    const auto [a, b] = change.ends (region.t0, region.t1, -1, -1);
    const double p0 = evaluatePitchCurve (change.to, a.t), p1 = evaluatePitchCurve (change.to, b.t);
    const bool sameSpot = a.t == region.t0 && b.t == region.t1 && p0 == region.p0 && p1 == region.p1;
    // The wave rides the pitch curve itself: it changes with the curve under it.
    if (sameSpot && Exactly::same (pointsShaping (change.from, a.t, b.t), pointsShaping (change.to, a.t, b.t)))
        return;

    region.t0 = a.t;
    region.t1 = b.t;
    region.p0 = p0;
    region.p1 = p1;
    if (! region.generatedPoints.empty())
    {
        const PointList curve = change.to;
        region.generatedPoints = generateLfoPoints (region, [curve] (double t) { return evaluatePitchCurve (curve, t); });
    }
}

void place (ExprLfoRegion& region, const CurveChange& change)
{
    const auto [a, b] = change.ends (region.t0, region.t1, region.anchorIndex0, region.anchorIndex1);
    region.anchorIndex0 = a.index;
    region.anchorIndex1 = b.index;
    // The wave rides the straight line between its end values: only they and the span shape it.
    const double v0 = evaluateExpressionCurve (change.to, a.t), v1 = evaluateExpressionCurve (change.to, b.t);
    if (a.t == region.t0 && b.t == region.t1 && v0 == region.v0 && v1 == region.v1)
        return;
    region.t0 = a.t;
    region.t1 = b.t;
    region.v0 = v0;
    region.v1 = v1;
    region.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (region);
}

const PointList& curveOf (const NoteData& note, const PitchLfoRegion&) noexcept
{
    return note.pitchPoints;
}

const PointList& curveOf (const NoteData& note, const ExprLfoRegion& region) noexcept
{
    return note.expressionPoints (region.type);
}

// The regions for which `follows` says yes, carried from `from`'s curves to `to`'s. A curve that
// did not change, or that has no points left to lie on, leaves its regions as they are.
template <typename Region, typename Follows>
void followWhere (std::vector<Region>& regions, const NoteData& from, const NoteData& to, Follows&& follows)
{
    const bool spanMoved = ! sameSpan (spanOf (from), spanOf (to));
    std::vector<CurveChange> changes; // one per curve, worked out once
    for (auto& region : regions)
    {
        if (! follows (region))
            continue;
        const auto& before = curveOf (from, region);
        const auto& after = curveOf (to, region);
        if (after.empty() || (! spanMoved && Exactly::same (before, after)))
            continue;
        auto found = std::find_if (changes.begin(), changes.end(), [&before] (const CurveChange& c) { return &c.from == &before; });
        if (found == changes.end())
        {
            changes.emplace_back (before, spanOf (from), after, spanOf (to));
            found = changes.end() - 1;
        }
        place (region, *found);
    }
}
} // namespace

std::vector<int> whereThePointsWent (const PointList& before, NoteSpan spanBefore, const PointList& after, NoteSpan spanAfter)
{
    std::vector<int> went (before.size(), -1);
    std::vector<char> taken (after.size(), 0);

    // The same beat: a point left alone, or one a trim kept in place while the note moved around it.
    const double beatTolerance = withinRounding * std::max ({ 1.0, std::abs (spanBefore.length), std::abs (spanAfter.length) });
    pairAtTheSamePlace (before, after, went, taken,
                        [spanBefore] (const PitchPoint& p) { return spanBefore.start + spanBefore.length * p.time; },
                        [spanAfter] (const PitchPoint& p) { return spanAfter.start + spanAfter.length * p.time; },
                        beatTolerance);
    // The same place in the note: its curves went with a note moved or stretched.
    if (! sameSpan (spanBefore, spanAfter))
        pairAtTheSamePlace (before, after, went, taken, [] (const PitchPoint& p) { return p.time; },
                            [] (const PitchPoint& p) { return p.time; }, withinRounding);

    // What is left moved (a drag, new values for every point): as many on each side pair up in order.
    std::vector<int> leftBefore, leftAfter;
    for (size_t i = 0; i < before.size(); ++i)
        if (went[i] < 0)
            leftBefore.push_back ((int) i);
    for (size_t j = 0; j < after.size(); ++j)
        if (! taken[j])
            leftAfter.push_back ((int) j);
    if (leftBefore.size() == leftAfter.size())
        for (size_t k = 0; k < leftBefore.size(); ++k)
            went[(size_t) leftBefore[k]] = leftAfter[k];
    return went;
}

int pointUnderRegionEnd (const PointList& curve, double t, int hint) noexcept
{
    if (hint >= 0 && hint < (int) curve.size() && std::abs (curve[(size_t) hint].time - t) <= withinRounding)
        return hint;
    return nearestPoint (curve, t, withinRounding);
}

void followLfoRegions (std::vector<PitchLfoRegion>& regions, const NoteData& from, const NoteData& to)
{
    followWhere (regions, from, to, [] (const PitchLfoRegion&) { return true; });
}

void followLfoRegions (std::vector<ExprLfoRegion>& regions, const NoteData& from, const NoteData& to)
{
    followWhere (regions, from, to, [] (const ExprLfoRegion&) { return true; });
}

void keepLfoRegionsOnTheirPoints (const NoteData& before, NoteData& note, const NoteData* madeFrom)
{
    const auto held = [] (const auto& regions, const auto& region)
    {
        return std::any_of (regions.begin(), regions.end(), [&region] (const auto& r) { return Exactly::same (r, region); });
    };
    // Each region follows from the version that holds it as it is; decided before any moves.
    const auto follow = [&] (auto NoteData::*regionsOf)
    {
        auto& regions = note.*regionsOf;
        if (regions.empty())
            return;
        std::vector<char> fromBefore, fromMadeFrom;
        for (const auto& r : regions)
        {
            fromBefore.push_back (held (before.*regionsOf, r) ? 1 : 0);
            fromMadeFrom.push_back (madeFrom != nullptr && ! fromBefore.back() && held (madeFrom->*regionsOf, r) ? 1 : 0);
        }
        size_t k = 0;
        followWhere (regions, before, note, [&] (const auto&) { return fromBefore[k++] != 0; });
        if (madeFrom != nullptr)
        {
            k = 0;
            followWhere (regions, *madeFrom, note, [&] (const auto&) { return fromMadeFrom[k++] != 0; });
        }
    };
    follow (&NoteData::pitchLfos);
    follow (&NoteData::exprLfos);
}

void keyLfoRegions (NoteData& note)
{
    const auto keyEach = [] (auto& regions)
    {
        std::set<int32_t> seen;
        for (auto& region : regions)
        {
            if (region.key == 0 || ! seen.insert (region.key).second)
            {
                region.key = newLfoRegionKey();
                seen.insert (region.key);
            }
        }
    };
    keyEach (note.pitchLfos);
    keyEach (note.exprLfos);
}
