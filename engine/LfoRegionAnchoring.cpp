#include "engine/LfoRegionAnchoring.h"

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteEquality.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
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

// Where a note lies in time: its curves' times are fractions of it.
struct NoteSpan
{
    double start = 0.0;
    double length = 1.0;
};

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
    // Written anew without keys: nothing tells one point from another but their order. A list
    // whose points carry keys of their own (a paste) says they are new points.
    if (! anyKept && before.size() == after.size()
        && std::all_of (after.begin(), after.end(), [] (const PitchPoint& p) { return p.key == 0; }))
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

    // The first of the points at `t` within rounding for which `take` says yes, or -1.
    template <typename Take>
    int firstAt (double t, Take&& take) const
    {
        if (ordered)
        {
            for (size_t j = firstAtOrAfter (t - withinRounding); j < curve.size() && curve[j].time <= t + withinRounding; ++j)
                if (take (curve[j]))
                    return (int) j;
            return -1;
        }
        for (size_t j = 0; j < curve.size(); ++j)
            if (std::abs (curve[j].time - t) <= withinRounding && take (curve[j]))
                return (int) j;
        return -1;
    }

    // The point with `key` among those at `t` within rounding, or -1.
    int keyedAt (double t, uint32_t key) const
    {
        return key == 0 ? -1 : firstAt (t, [key] (const PitchPoint& p) { return p.key == key; });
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
// (a trim, a resize) rather than at their places in the note, as its own points tell. Only for a
// change whose writer does not say; a gesture that trims says so, since points it pinned to the
// note's edge at an earlier step would count as having kept their place.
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

bool beatsKeptIn (CurveChangeKind kind, const PointList& before, NoteSpan from, const PointList& after, NoteSpan to,
                  const std::vector<int>& went)
{
    switch (kind)
    {
        case CurveChangeKind::trim: return true;
        case CurveChangeKind::move: return false;
        case CurveChangeKind::unsaid:
        case CurveChangeKind::resample: break;
    }
    return keptTheirBeats (before, from, after, to, went);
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
    int index;    // the point it lies on, -1 for none
    uint32_t key; // that point's key, 0 for none
};

// An expression part's end that cuts its wave holds the whole's centre line there, which no point
// of the curve but its own holds.
bool ownPointOnly (const PitchLfoRegion&, int) noexcept
{
    return false;
}

bool ownPointOnly (const ExprLfoRegion& region, int end) noexcept
{
    return endCutsItsWave (region, end);
}

// One change of one curve: the curve and its note's span before and after, and where each point
// went.
struct CurveChange
{
    CurveChange (const PointList& before, NoteSpan spanBefore, const PointList& after, NoteSpan spanAfter, CurveChangeKind kind)
        : from (before), spanFrom (spanBefore), to (after), spanTo (spanAfter),
          went (whereThePointsWent (before, after)),
          beatsKept (beatsKeptIn (kind, before, spanBefore, after, spanAfter, went))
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

    EndPlace at (int index) const noexcept
    {
        return { to.curve[(size_t) index].time, index, to.curve[(size_t) index].key };
    }

    EndPlace placeOnNoPoint (double t) const noexcept
    {
        const int p = pointUnder (to, t, -1);
        return { t, p, p >= 0 ? to.curve[(size_t) p].key : 0u };
    }

    // An end follows the point it names by key; one whose key names none lies where its time
    // says. A part's end at a cut of its wave (`ownPointOnly`) lies on its own point or on none:
    // once that point is gone it stays where it is, holding its value, never taking another point's.
    EndPlace follow (double t, uint32_t key, bool ownPointOnly) const
    {
        const double here = carried (t);
        int p = from.keyedAt (t, key);
        if (ownPointOnly && (p < 0 || went[(size_t) p] < 0))
            return { here, -1, 0 };
        if (p < 0)
            p = pointUnder (from, t, -1);
        // An end that lay on no point stays where it was.
        if (p < 0)
            return placeOnNoPoint (here);
        if (went[(size_t) p] >= 0)
            return at (went[(size_t) p]);
        // Its point is gone: the nearest one, never a farther one.
        const int q = to.nearest (here, nearEnough);
        return q >= 0 ? at (q) : EndPlace { here, -1, 0 };
    }

    // Both ends of a region; where they would meet or cross, the region keeps its span.
    template <typename Region>
    std::pair<EndPlace, EndPlace> ends (const Region& region) const
    {
        auto a = follow (region.t0, region.pointKey0, ownPointOnly (region, 0));
        auto b = follow (region.t1, region.pointKey1, ownPointOnly (region, 1));
        if (! (a.t < b.t))
        {
            a = placeOnNoPoint (carried (region.t0));
            b = placeOnNoPoint (carried (region.t1));
        }
        return { a, b };
    }

    // A region is reached by the change when its span moves or the curve under it changes; one
    // that is not keeps what it stored, bit for bit.
    bool reaches (double t0, double t1, EndPlace a, EndPlace b) const
    {
        return a.t != t0 || b.t != t1 || ! from.sameShapeOver (to, t0, t1);
    }
};

void place (PitchLfoRegion& region, const CurveChange& change)
{
    const auto [a, b] = change.ends (region);
    region.pointKey0 = a.key;
    region.pointKey1 = b.key;
    if (! change.reaches (region.t0, region.t1, a, b))
        return;

    const auto& curve = change.to.curve;
    region.t0 = a.t;
    region.t1 = b.t;
    // An end's value is its own point's: at a step the curve read at that time gives the other one.
    region.p0 = a.index >= 0 ? curve[(size_t) a.index].value : evaluatePitchCurve (curve, a.t);
    region.p1 = b.index >= 0 ? curve[(size_t) b.index].value : evaluatePitchCurve (curve, b.t);
    // The wave rides the pitch curve itself, from its own end points.
    if (! region.generatedPoints.empty())
        region.generatedPoints = generateLfoPoints (region, pitchWaveBase (curve, region.t0, region.p0, region.t1, region.p1));
}

void place (ExprLfoRegion& region, const CurveChange& change)
{
    const auto [a, b] = change.ends (region);
    region.pointKey0 = a.key;
    region.pointKey1 = b.key;
    // What a document keeps of its ends: the points they now lie on, by their places in the curve.
    region.anchorIndex0 = a.index;
    region.anchorIndex1 = b.index;
    if (! change.reaches (region.t0, region.t1, a, b))
        return;

    const auto& curve = change.to.curve;
    region.t0 = a.t;
    region.t1 = b.t;
    // The wave rides the straight line between its end values, each its own point's; a part's
    // end at a cut of its wave that lies on no point keeps the value it holds.
    const auto endValue = [&] (const EndPlace& place, double stored, int end)
    {
        if (place.index >= 0)
            return clampUnit (curve[(size_t) place.index].value);
        return ownPointOnly (region, end) ? stored : evaluateExpressionCurve (curve, place.t);
    };
    region.v0 = endValue (a, region.v0, 0);
    region.v1 = endValue (b, region.v1, 1);
    region.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (region);
}

// A pitch region whose curve lost every point rides the note's own pitch, where it lies: its ends on
// no point, its wave laid again on what the note now plays beneath it. An expression region keeps
// its own end values, which its wave rides, curve or none.
void layOnNoCurve (PitchLfoRegion& region)
{
    region.pointKey0 = region.pointKey1 = 0;
    region.p0 = region.p1 = 0.0;
    if (! region.generatedPoints.empty())
        region.generatedPoints = generateLfoPoints (region, pitchWaveBase ({}, region.t0, region.p0, region.t1, region.p1));
}

void layOnNoCurve (ExprLfoRegion&) {}

// Which of a note's four curves a region lies on: 0 the pitch curve, 1..3 pressure, slide, pan.
size_t curveSlotOf (const PitchLfoRegion&) noexcept
{
    return 0;
}

size_t curveSlotOf (const ExprLfoRegion& region) noexcept
{
    switch (region.type)
    {
        case ExpressionKind::pressure: return 1;
        case ExpressionKind::slide: return 2;
        case ExpressionKind::pan: break;
    }
    return 3; // as NoteData::expressionPoints reads any other kind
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
// regions as they are, unless a trim moved the note's span: an end on no point then keeps its beat.
// Each curve is compared, and its change worked out, once, however many regions lie on it.
template <typename Region, typename Follows>
void followWhere (std::vector<Region>& regions, const NoteData& from, const NoteData& to, CurveChangeKind kind, Follows&& follows)
{
    std::array<bool, 4> looked {};
    std::array<std::optional<CurveChange>, 4> changes; // none for a curve left as it was
    const bool trimmed = kind == CurveChangeKind::trim && ! sameSpan (spanOf (from), spanOf (to));
    for (auto& region : regions)
    {
        if (! follows (region))
            continue;
        const size_t slot = curveSlotOf (region);
        if (! looked[slot])
        {
            looked[slot] = true;
            const auto& before = curveOf (from, region);
            const auto& after = curveOf (to, region);
            if (! after.empty() && (trimmed || ! Exactly::same (before, after)))
                changes[slot].emplace (before, spanOf (from), after, spanOf (to), kind);
        }
        if (changes[slot].has_value())
            place (region, *changes[slot]);
        else if (curveOf (to, region).empty() && ! curveOf (from, region).empty())
            layOnNoCurve (region);
    }
}

// The key of the point a region's end at `t` lies on: its own (`key`) while that point is still
// there, else the point at `anchor` when that lies at `t`, else of the points at `t` the one whose
// value is the end's stored value, else the first of them; 0 when no point lies at `t`. A part's
// end at a cut of its wave (`ownPointOnly`) takes only a point holding its value, its anchor's too.
uint32_t keyOfEnd (const CurveLookup& curve, double t, uint32_t key, double value, int anchor, bool ownPointOnly = false)
{
    if (curve.keyedAt (t, key) >= 0)
        return key;
    const auto& points = curve.curve;
    if (anchor >= 0 && anchor < (int) points.size() && std::abs (points[(size_t) anchor].time - t) <= withinRounding
        && (! ownPointOnly || points[(size_t) anchor].value == value))
        return points[(size_t) anchor].key;
    int j = curve.firstAt (t, [value] (const PitchPoint& p) { return p.value == value; });
    // A part's end at a cut of its wave lies on no point rather than on one holding another value.
    if (j < 0 && ! ownPointOnly)
        j = curve.firstAt (t, [] (const PitchPoint&) { return true; });
    return j >= 0 ? points[(size_t) j].key : 0u;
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

void keyAsNewPoints (PointList& points)
{
    if (points.empty())
        return;
    uint32_t key = newPointKeys ((uint32_t) points.size());
    for (auto& p : points)
        p.key = key++;
}

uint32_t newPointKey() noexcept
{
    return newPointKeys (1);
}

void keyPointsAnew (NoteData& note)
{
    for (size_t slot = 0; slot < std::size (noteCurves); ++slot)
    {
        auto& points = note.*noteCurves[slot];
        if (points.empty())
            continue;
        uint32_t key = newPointKeys ((uint32_t) points.size());
        // The regions' ends name their points by key: they go to the points' new keys.
        const auto onThisCurve = [slot] (const auto& region) { return curveSlotOf (region) == slot; };
        const bool endsHere = std::any_of (note.pitchLfos.begin(), note.pitchLfos.end(), onThisCurve)
                           || std::any_of (note.exprLfos.begin(), note.exprLfos.end(), onThisCurve);
        if (! endsHere)
        {
            for (auto& p : points)
                p.key = key++;
            continue;
        }
        // Only the keys the ends name are followed, each to the new key of the first point that
        // had it (0 until found; no new key is 0).
        std::unordered_map<uint32_t, uint32_t> renamed;
        const auto named = [&renamed, slot] (const auto& regions)
        {
            for (const auto& region : regions)
                if (curveSlotOf (region) == slot)
                    for (const auto end : { region.pointKey0, region.pointKey1 })
                        if (end != 0)
                            renamed.emplace (end, 0u);
        };
        named (note.pitchLfos);
        named (note.exprLfos);
        for (auto& p : points)
        {
            if (p.key != 0)
                if (const auto found = renamed.find (p.key); found != renamed.end() && found->second == 0)
                    found->second = key;
            p.key = key++;
        }
        const auto renameEnds = [&renamed, slot] (auto& regions)
        {
            for (auto& region : regions)
                if (curveSlotOf (region) == slot)
                    for (auto* end : { &region.pointKey0, &region.pointKey1 })
                        if (*end != 0)
                            *end = renamed.at (*end);
        };
        renameEnds (note.pitchLfos);
        renameEnds (note.exprLfos);
    }
}

void keyRegionEnds (NoteData& note)
{
    if (! note.pitchLfos.empty())
    {
        const CurveLookup curve (note.pitchPoints);
        for (auto& r : note.pitchLfos)
        {
            r.pointKey0 = keyOfEnd (curve, r.t0, r.pointKey0, r.p0, -1);
            r.pointKey1 = keyOfEnd (curve, r.t1, r.pointKey1, r.p1, -1);
        }
    }
    std::array<std::optional<CurveLookup>, 4> curves;
    for (auto& r : note.exprLfos)
    {
        auto& curve = curves[curveSlotOf (r)];
        if (! curve.has_value())
            curve.emplace (curveOf (note, r));
        r.pointKey0 = keyOfEnd (*curve, r.t0, r.pointKey0, r.v0, r.anchorIndex0, ownPointOnly (r, 0));
        r.pointKey1 = keyOfEnd (*curve, r.t1, r.pointKey1, r.v1, r.anchorIndex1, ownPointOnly (r, 1));
    }
}

int pointUnderRegionEnd (const PointList& curve, double t, uint32_t key)
{
    const CurveLookup lookup (curve);
    const int own = lookup.keyedAt (t, key);
    return own >= 0 ? own : pointUnder (lookup, t, -1);
}

void numberRegionEnds (NoteData& note, ExpressionKind kind)
{
    std::optional<CurveLookup> curve;
    for (auto& r : note.exprLfos)
    {
        if (r.type != kind)
            continue;
        if (! curve.has_value())
            curve.emplace (note.expressionPoints (kind));
        r.anchorIndex0 = curve->keyedAt (r.t0, r.pointKey0);
        r.anchorIndex1 = curve->keyedAt (r.t1, r.pointKey1);
    }
}

int pointUnderRegionEnd (const PointList& curve, const ExprLfoRegion& region, int end)
{
    const uint32_t key = end == 0 ? region.pointKey0 : region.pointKey1;
    const int found = pointUnderRegionEnd (curve, end == 0 ? region.t0 : region.t1, key);
    return ownPointOnly (region, end) && (found < 0 || curve[(size_t) found].key != key) ? -1 : found;
}

void followLfoRegions (std::vector<PitchLfoRegion>& regions, const NoteData& from, const NoteData& to)
{
    followWhere (regions, from, to, CurveChangeKind::unsaid, [] (const PitchLfoRegion&) { return true; });
}

void followLfoRegions (std::vector<ExprLfoRegion>& regions, const NoteData& from, const NoteData& to)
{
    followWhere (regions, from, to, CurveChangeKind::unsaid, [] (const ExprLfoRegion&) { return true; });
}

void keepLfoRegionsOnTheirPoints (const NoteData& before, NoteData& note, const NoteData* madeFrom, CurveChangeKind kind)
{
    // A curve laid anew comes with its regions laid again on it by the writer.
    if (kind == CurveChangeKind::resample)
        return;
    // A region is held as it is when the version holding its key holds it unchanged; regions
    // without a key yet are new, or compared with every one.
    const auto held = [] (const auto& regions, const auto& region)
    {
        if (region.key != 0)
        {
            const auto found = std::find_if (regions.begin(), regions.end(), [&region] (const auto& r) { return r.key == region.key; });
            return found != regions.end() && Exactly::same (*found, region);
        }
        return std::any_of (regions.begin(), regions.end(), [&region] (const auto& r) { return Exactly::same (r, region); });
    };
    // Each region follows from the version that holds it as it is; decided before any moves.
    const auto follow = [&] (auto NoteData::*regionsOf)
    {
        auto& regions = note.*regionsOf;
        if (regions.empty())
            return;
        std::vector<char> fromBefore, fromMadeFrom;
        fromBefore.reserve (regions.size());
        fromMadeFrom.reserve (regions.size());
        for (const auto& r : regions)
        {
            fromBefore.push_back (held (before.*regionsOf, r) ? 1 : 0);
            fromMadeFrom.push_back (madeFrom != nullptr && ! fromBefore.back() && held (madeFrom->*regionsOf, r) ? 1 : 0);
        }
        size_t k = 0;
        followWhere (regions, before, note, kind, [&] (const auto&) { return fromBefore[k++] != 0; });
        if (madeFrom != nullptr)
        {
            k = 0;
            followWhere (regions, *madeFrom, note, kind, [&] (const auto&) { return fromMadeFrom[k++] != 0; });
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
