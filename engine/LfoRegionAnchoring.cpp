#include "engine/LfoRegionAnchoring.h"

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteEquality.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace
{
// How far an end whose own point is gone looks for another one, in note time.
constexpr double nearEnough = 0.05;
// Two places that differ by less than this are one: a trim moves the store's points and a
// retimed copy of them by slightly different sums.
constexpr double withinRounding = 1.0e-7;

constexpr PointList NoteData::*noteCurves[] = { &NoteData::pitchPoints, &NoteData::pressurePoints,
                                                &NoteData::slidePoints, &NoteData::panPoints };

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

//==============================================================================
// Point keys come from one counter for the whole program, so a key is only ever shared by copies
// of one point.
std::atomic<uint32_t> lastPointKey { 0 };

// The first of `count` new keys in a row, none of them 0 (the counter may wrap in a very long run).
uint32_t newPointKeys (uint32_t count) noexcept
{
    for (;;)
    {
        const uint32_t first = lastPointKey.fetch_add (count, std::memory_order_relaxed) + 1;
        if (first != 0 && first + (count - 1) >= first)
            return first;
    }
}

// Where each key of a curve stands, found near where the last one was (an edit keeps most points
// in order, a drag past a neighbour swaps two), and through an index built only when that fails.
class KeyIndex
{
public:
    explicit KeyIndex (const PointList& pointsToFind) : points (pointsToFind) {}

    // The index of the point with `key`, or -1; `near` is where to look first.
    int find (uint32_t key, size_t near)
    {
        if (key == 0)
            return -1;
        if (near < points.size() && points[near].key == key)
            return (int) near;
        for (size_t i = near >= 4 ? near - 4 : 0, end = std::min (points.size(), near + 4); i < end; ++i)
            if (points[i].key == key)
                return (int) i;
        if (! built)
            build();
        if (! dense.empty())
            return key >= lowest && key - lowest < dense.size() ? dense[key - lowest] : -1;
        const auto found = sparse.find (key);
        return found != sparse.end() ? found->second : -1;
    }

private:
    void build()
    {
        built = true;
        uint32_t highest = 0;
        lowest = std::numeric_limits<uint32_t>::max();
        for (const auto& p : points)
            if (p.key != 0)
            {
                lowest = std::min (lowest, p.key);
                highest = std::max (highest, p.key);
            }
        if (highest < lowest)
            return;
        // The store gives a note's keys in runs, so they mostly lie close together: a table over
        // their range, unless they spread too far for one.
        if ((uint64_t) highest - lowest < 8 * (uint64_t) points.size() + 64)
        {
            dense.assign ((size_t) (highest - lowest) + 1, -1);
            for (size_t i = points.size(); i-- > 0;)
                if (points[i].key != 0)
                    dense[points[i].key - lowest] = (int) i;
            return;
        }
        sparse.reserve (points.size());
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].key != 0)
                sparse.emplace (points[i].key, (int) i);
    }

    const PointList& points;
    bool built = false;
    uint32_t lowest = 0;
    std::vector<int> dense;                       // by key - lowest; the first point of a key
    std::unordered_map<uint32_t, int> sparse;     // the first point of a key
};

std::vector<int> matchByKey (const PointList& before, const PointList& after, KeyIndex& keys)
{
    std::vector<int> went (before.size(), -1);
    bool anyKept = false;
    size_t cursor = 0;
    for (size_t j = 0; j < after.size(); ++j)
    {
        const int i = keys.find (after[j].key, cursor);
        if (i < 0)
            continue;
        anyKept = true;
        auto& at = went[(size_t) i];
        if (at < 0)
        {
            at = (int) j;
            cursor = (size_t) i + 1;
        }
        else if (! Exactly::same (after[(size_t) at], before[(size_t) i]) && Exactly::same (after[j], before[(size_t) i]))
        {
            // A copy of the point lies before it: the point is the one still where it was.
            at = (int) j;
        }
    }
    // Written anew: nothing tells one point from another but their order.
    if (! anyKept && before.size() == after.size())
        std::iota (went.begin(), went.end(), 0);
    return went;
}

void keyPointsOf (PointList& curve, const PointList& before)
{
    if (Exactly::same (curve, before))
    {
        for (size_t i = 0; i < curve.size(); ++i)
            curve[i].key = before[i].key;
        return;
    }

    KeyIndex keys (before);
    const auto went = matchByKey (before, curve, keys);
    std::vector<char> keptKey (curve.size(), 0);
    for (size_t i = 0; i < went.size(); ++i)
        if (went[i] >= 0)
        {
            curve[(size_t) went[i]].key = before[i].key;
            keptKey[(size_t) went[i]] = 1;
        }

    std::unordered_set<uint32_t> others;
    for (size_t j = 0; j < curve.size(); ++j)
    {
        if (keptKey[j])
            continue;
        auto& key = curve[j].key;
        // A new point, a second copy of one of `before`'s, or a second copy of one from elsewhere.
        if (key == 0 || keys.find (key, 0) >= 0 || ! others.insert (key).second)
            key = newPointKeys (1);
    }
}

//==============================================================================
// Lookups on a curve, by binary search when its points are in time order (as the store keeps
// them), else by a walk through them all.
class CurveLookup
{
public:
    explicit CurveLookup (const PointList& curveToRead)
        : curve (curveToRead),
          ordered (std::is_sorted (curve.begin(), curve.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; })
                   && std::none_of (curve.begin(), curve.end(), [] (const PitchPoint& p) { return std::isnan (p.time); }))
    {
    }

    // The nearest point within `distance` of `t` (the first one wins a tie), or -1.
    int nearest (double t, double distance) const noexcept
    {
        int best = -1;
        double bestDistance = distance;
        const auto consider = [&] (size_t j)
        {
            const double d = std::abs (curve[j].time - t);
            if (d <= bestDistance && (best < 0 || d < bestDistance))
            {
                best = (int) j;
                bestDistance = d;
            }
        };
        if (! ordered)
        {
            for (size_t j = 0; j < curve.size(); ++j)
                consider (j);
            return best;
        }
        // The last point before `t` (the first of its time) and the first at or after it.
        const size_t at = firstAtOrAfter (t);
        if (at > 0)
            consider (firstAtOrAfter (curve[at - 1].time));
        if (at < curve.size())
            consider (at);
        return best;
    }

    // The points that shape the curve over [t0, t1] (those inside it and the nearest one on each
    // side) are the same here as in `other`.
    bool sameShapeOver (const CurveLookup& other, double t0, double t1) const
    {
        if (ordered && other.ordered)
        {
            const auto [from, to] = shapingRange (t0, t1);
            const auto [otherFrom, otherTo] = other.shapingRange (t0, t1);
            return std::equal (curve.begin() + (long) from, curve.begin() + (long) to, other.curve.begin() + (long) otherFrom,
                               other.curve.begin() + (long) otherTo, [] (const PitchPoint& a, const PitchPoint& b) { return Exactly::same (a, b); });
        }
        return Exactly::same (shapingPoints (t0, t1), other.shapingPoints (t0, t1));
    }

    const PointList& curve;

private:
    size_t firstAtOrAfter (double t) const noexcept
    {
        return (size_t) (std::lower_bound (curve.begin(), curve.end(), t, [] (const PitchPoint& p, double x) { return p.time < x; })
                         - curve.begin());
    }

    size_t firstAfter (double t) const noexcept
    {
        return (size_t) (std::upper_bound (curve.begin(), curve.end(), t, [] (double x, const PitchPoint& p) { return x < p.time; })
                         - curve.begin());
    }

    std::pair<size_t, size_t> shapingRange (double t0, double t1) const noexcept
    {
        const size_t inside = firstAtOrAfter (t0);
        const size_t after = std::max (inside, firstAfter (t1));
        return { inside > 0 ? inside - 1 : 0, std::min (curve.size(), after + 1) };
    }

    PointList shapingPoints (double t0, double t1) const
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

    bool ordered;
};

// Whether a curve that went from a note at `from` to one at `to` kept its points at their beats
// (a trim, a resize) rather than at their places in the note, as its own points tell.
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

int pointUnder (const CurveLookup& curve, double t, int hint) noexcept
{
    const auto& points = curve.curve;
    if (hint >= 0 && hint < (int) points.size() && std::abs (points[(size_t) hint].time - t) <= withinRounding)
        return hint;
    return curve.nearest (t, withinRounding);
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
          went (whereThePointsWent (before, after)),
          beatsKept (keptTheirBeats (before, spanBefore, after, spanAfter, went))
    {
    }

    CurveLookup from;
    NoteSpan spanFrom;
    CurveLookup to;
    NoteSpan spanTo;
    std::vector<int> went;
    bool beatsKept; // a trim moves a free end with the beats, a move or stretch with the note

    // Where a place that lies on no point goes.
    double carried (double t) const noexcept { return beatsKept ? sameBeatIn (t, spanFrom, spanTo) : t; }

    EndPlace follow (double t, int hint) const
    {
        const double here = carried (t);
        const int p = pointUnder (from, t, hint);
        // An end that lay on no point stays where it was.
        if (p < 0)
            return { here, pointUnder (to, here, -1) };
        if (went[(size_t) p] >= 0)
            return { to.curve[(size_t) went[(size_t) p]].time, went[(size_t) p] };
        // Its point is gone: the nearest one, never a farther one.
        const int q = to.nearest (here, nearEnough);
        return q >= 0 ? EndPlace { to.curve[(size_t) q].time, q } : EndPlace { here, -1 };
    }

    // Both ends of a region; where they would meet or cross, the region keeps its span.
    std::pair<EndPlace, EndPlace> ends (double t0, double t1, int hint0, int hint1) const
    {
        auto a = follow (t0, hint0);
        auto b = follow (t1, hint1);
        if (! (a.t < b.t))
        {
            const double k0 = carried (t0), k1 = carried (t1);
            a = { k0, pointUnder (to, k0, -1) };
            b = { k1, pointUnder (to, k1, -1) };
        }
        return { a, b };
    }

    // A region is reached by the change when its span moves or the curve under it changes; one
    // that is not keeps what it stored, bit for bit.
    bool reaches (double t0, double t1, EndPlace a, EndPlace b) const
    {
        return a.t != t0 || b.t != t1 || ! from.sameShapeOver (to, t0, t1);
    }

    // The new index of the point that `index` named before, -1 when it is gone; an index that
    // named no point stays as it was.
    int renumbered (int index) const noexcept
    {
        return index >= 0 && index < (int) went.size() ? went[(size_t) index] : index;
    }
};

void place (PitchLfoRegion& region, const CurveChange& change)
{
    const auto [a, b] = change.ends (region.t0, region.t1, -1, -1);
    if (! change.reaches (region.t0, region.t1, a, b))
        return;

    region.t0 = a.t;
    region.t1 = b.t;
    region.p0 = evaluatePitchCurve (change.to.curve, a.t);
    region.p1 = evaluatePitchCurve (change.to.curve, b.t);
    // The wave rides the pitch curve itself.
    if (! region.generatedPoints.empty())
    {
        const PointList curve = change.to.curve;
        region.generatedPoints = generateLfoPoints (region, [curve] (double t) { return evaluatePitchCurve (curve, t); });
    }
}

void place (ExprLfoRegion& region, const CurveChange& change)
{
    const auto [a, b] = change.ends (region.t0, region.t1, region.anchorIndex0, region.anchorIndex1);
    if (! change.reaches (region.t0, region.t1, a, b))
    {
        region.anchorIndex0 = change.renumbered (region.anchorIndex0);
        region.anchorIndex1 = change.renumbered (region.anchorIndex1);
        return;
    }

    region.anchorIndex0 = a.index;
    region.anchorIndex1 = b.index;
    region.t0 = a.t;
    region.t1 = b.t;
    // The wave rides the straight line between its end values.
    region.v0 = evaluateExpressionCurve (change.to.curve, a.t);
    region.v1 = evaluateExpressionCurve (change.to.curve, b.t);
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

// The regions for which `follows` says yes, carried from `from`'s curves to `to`'s. A curve whose
// points all lie where they lay in the note, or that has no points left to lie on, leaves its
// regions as they are.
template <typename Region, typename Follows>
void followWhere (std::vector<Region>& regions, const NoteData& from, const NoteData& to, Follows&& follows)
{
    std::vector<CurveChange> changes; // one per curve, worked out once
    for (auto& region : regions)
    {
        if (! follows (region))
            continue;
        const auto& before = curveOf (from, region);
        const auto& after = curveOf (to, region);
        if (after.empty() || Exactly::same (before, after))
            continue;
        auto found = std::find_if (changes.begin(), changes.end(), [&before] (const CurveChange& c) { return &c.from.curve == &before; });
        if (found == changes.end())
        {
            changes.emplace_back (before, spanOf (from), after, spanOf (to));
            found = changes.end() - 1;
        }
        place (region, *found);
    }
}
} // namespace

std::vector<int> whereThePointsWent (const PointList& before, const PointList& after)
{
    KeyIndex keys (before);
    return matchByKey (before, after, keys);
}

void keyPointsFrom (const NoteData& before, NoteData& note)
{
    for (const auto curve : noteCurves)
        keyPointsOf (note.*curve, before.*curve);
}

void keyPointsAnew (NoteData& note)
{
    for (const auto curve : noteCurves)
    {
        auto& points = note.*curve;
        if (points.empty())
            continue;
        uint32_t key = newPointKeys ((uint32_t) points.size());
        for (auto& p : points)
            p.key = key++;
    }
}

int pointUnderRegionEnd (const PointList& curve, double t, int hint) noexcept
{
    return pointUnder (CurveLookup (curve), t, hint);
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
