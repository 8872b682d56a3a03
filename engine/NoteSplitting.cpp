#include "engine/NoteSplitting.h"

#include "engine/CurveDivision.h"
#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteStoreEditing.h"
#include "engine/Rounding.h"
#include "engine/WaveParts.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// Where a cut lies in the whole note's time.
struct Cut
{
    double at = 0.5;
    double rounding = 0.0; // how near it, in note time, a time lies at it

    // The cut's note time is worked out from its beat, so it carries the rounding of numbers the
    // size of the note's beats, whatever the note's length; never more than the cut's reach, or
    // a short note far along would take a point clearly on one side as one at the cut.
    static Cut of (const NoteData& note, double beat) noexcept
    {
        const double length = note.lengthBeats;
        return { (beat - note.startBeat) / length, std::min (noteTimeRounding (note.startBeat, length), cutReach) };
    }

    bool isAt (double t) const noexcept { return std::abs (t - at) <= rounding; }
    // Not clearly on one side: a point here goes to neither half.
    bool reaches (double t) const noexcept { return ! (t < at - cutReach) && ! (t > at + cutReach); }
};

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

//==============================================================================
// A point a half keeps at its edge (time 1 on the left half, 0 on the right), without handles.
PitchPoint pointAtEdge (double edge, double value, uint32_t key)
{
    auto p = plainPoint (edge, value);
    p.key = key;
    return p;
}

// Both halves of a note's curve, cut exactly where the cut lies, each re-timed to its half with
// its handles' time components alike, keys and all. The points within the cut's reach go to
// neither half; each half's edge point, at its edge, stands in for them.
struct CurveHalves
{
    CurveCutSide left, right;
};

CurveHalves cutCurve (const PointList& curve, const Cut& cut, CurveReading reading, const Side (&sides)[2])
{
    CurveHalves halves;
    cutNoteCurve (curve, cut.at, cutReach, cut.rounding, reading, halves.left, halves.right);

    // By the sums the regions are re-timed by, so a point at the note's far end stays exactly at
    // the half's, where a region ending on it ends too.
    retime (halves.left.kept, sides[0]);
    retime (halves.right.kept, sides[1]);
    // The points the division put in (none has a key yet) are the cut's own.
    for (auto* kept : { &halves.left.kept, &halves.right.kept })
        for (auto& p : *kept)
            if (p.key == 0)
                p.key = newPointKey();
    halves.left.edge.handleInX *= sides[0].scale();
    halves.right.edge.handleOutX *= sides[1].scale();
    halves.left.edge.time = 1.0;
    halves.right.edge.time = 0.0;
    return halves;
}

// The pitch curve divided at the cut. Returns the keys of the halves' cut points (0 for a note
// without pitch points).
std::pair<uint32_t, uint32_t> splitPitchCurve (const PointList& curve, const Cut& cut, const Side (&sides)[2], PointList& left,
                                                PointList& right)
{
    auto halves = cutCurve (curve, cut, CurveReading::pitch, sides);
    left = std::move (halves.left.kept);
    right = std::move (halves.right.kept);
    if (curve.empty())
        return { 0, 0 };

    const std::pair<uint32_t, uint32_t> keys { newPointKey(), newPointKey() };
    halves.left.edge.key = keys.first;
    halves.right.edge.key = keys.second;
    left.push_back (halves.left.edge);
    right.insert (right.begin(), halves.right.edge);
    sortPointsByTime (left);
    sortPointsByTime (right);
    return keys;
}

//==============================================================================
// What a cut does with one LFO region: the halves it goes to, and which of its ends go to the cut.
struct EndsAtCut
{
    bool toLeft = false, toRight = false; // both: it crosses the cut, and is cut with it
    bool toCut[2] = { false, false };     // an end that goes to its half's edge
    int dropped[2] = { -1, -1 };          // the point of the whole an end goes with, which the cut drops

    bool crosses() const noexcept { return toLeft && toRight; }

    // Whether end 0 or 1 of the region's part in the left or right half lies at that half's edge.
    bool atEdge (int end, bool onLeft) const noexcept { return toCut[end] || (crosses() && (end == 1) == onLeft); }
};

// An end at the cut within rounding lies at it, and so does an end on a point the cut drops,
// which goes to the cut with that point (`dropped0`, `dropped1`: the point's index in the whole's
// curve, -1 for none): the region lies whole on the side of its other end, never as a sliver on
// the other. A region lying all within the cut's reach goes whole to the half holding more of it,
// both ends at that half's edge. Every other end lies where it is.
EndsAtCut endsAtCut (double t0, double t1, const Cut& cut, int dropped0, int dropped1)
{
    EndsAtCut ends;
    ends.dropped[0] = dropped0;
    ends.dropped[1] = dropped1;
    if (cut.reaches (t0) && cut.reaches (t1))
    {
        ends.toCut[0] = ends.toCut[1] = true;
        (t0 + t1 < 2.0 * cut.at ? ends.toLeft : ends.toRight) = true;
        return ends;
    }

    ends.toCut[0] = dropped0 >= 0 || cut.isAt (t0);
    ends.toCut[1] = dropped1 >= 0 || cut.isAt (t1);
    double a = ends.toCut[0] ? cut.at : t0;
    double b = ends.toCut[1] ? cut.at : t1;
    if (! (a < b))
    {
        // A region stored back to front lies as it is.
        ends = {};
        a = t0;
        b = t1;
    }
    const bool crosses = a < cut.at && cut.at < b;
    ends.toLeft = b <= cut.at || crosses;
    ends.toRight = a >= cut.at || crosses;
    return ends;
}

// Whether end 0 or 1 of a region (at `t`) goes to the cut from a point the cut drops, the part the
// half keeps reaching on beyond it: the reach draws that end to the cut along the region's wave.
// An end at the cut within rounding lies there already, and a region all within the reach keeps
// no span to draw.
bool drawnByTheReach (const EndsAtCut& ends, int end, bool onLeft, double t, const Cut& cut) noexcept
{
    return ends.dropped[end] >= 0 && ! cut.isAt (t) && ! ends.atEdge (1 - end, onLeft);
}

// The point of a curve with `key`, -1 for none (or for key 0, which names no point). The search
// starts where the curve reaches `near` (the time the point is expected at, give or take its
// rounding) and widens from there both ways, so a region's end finds its point in a few steps
// however many points the curve holds; every point is looked at before none is found.
int indexOfKey (const PointList& curve, uint32_t key, double near)
{
    if (key == 0 || curve.empty())
        return -1;
    const auto n = (std::ptrdiff_t) curve.size();
    const auto start = std::lower_bound (curve.begin(), curve.end(), near, [] (const PitchPoint& p, double t) { return p.time < t; })
                       - curve.begin();
    for (std::ptrdiff_t step = 0; step <= n; ++step)
    {
        const auto up = start + step, down = start - 1 - step;
        if (up >= n && down < 0)
            break;
        if (up < n && curve[(size_t) up].key == key)
            return (int) up;
        if (down >= 0 && curve[(size_t) down].key == key)
            return (int) down;
    }
    return -1;
}

// The point of the whole's curve a region's end at `t` lies on, by its key, when the cut drops it.
int droppedUnder (const PointList& curve, double t, uint32_t key, const Cut& cut)
{
    // An end the cut does not reach is looked up no further.
    if (! cut.reaches (t))
        return -1;
    const int p = indexOfKey (curve, key, t);
    return p >= 0 && cut.reaches (curve[(size_t) p].time) ? p : -1;
}

// What a region's part takes from its whole at a cut through it: the curve the whole wave rode
// (in the whole note's time) and, on the part's side, what the curve beneath plays at the cut.
struct WholeAtCut
{
    PointList base;
    double beneath = 0.0;
};

// What a part's wave plays at its end at the cut (`wave`, on its curve's scale) from what the
// curve beneath plays there, in the units the wave is laid in: from the pitch curve's own point
// there (as the caller found it), from an expression region's straight line (its value at that
// end) on the LFO's scale.
double waveFromBeneath (const PitchLfoRegion&, bool, double wave, const WholeAtCut& whole) noexcept
{
    return wave - whole.beneath;
}

double waveFromBeneath (const ExprLfoRegion& part, bool onLeft, double wave, const WholeAtCut&) noexcept
{
    return ExpressionLfo::toLfoUnits (wave) - ExpressionLfo::toLfoUnits (onLeft ? part.v1 : part.v0);
}

// A region's part re-timed to its half; an end that went to the cut runs to the half's edge.
template <typename Region>
void placeRegion (Region& region, const EndsAtCut& ends, const Side& side, const Cut& cut, CurveReading reading, bool onLeft,
                  const WholeAtCut& whole)
{
    // Where the part lies in the whole note's time: an end at the half's edge lies at the cut.
    const double from = ends.atEdge (0, onLeft) ? cut.at : region.t0;
    const double to = ends.atEdge (1, onLeft) ? cut.at : region.t1;
    // An end the cut moves (through the wave, or by its reach from a point it drops; not one at the
    // cut within rounding) ends the part's piece of the wave there. The part keeps the whole's
    // settings, the share of the whole's wave beyond its ends, counted in its own length (less than
    // none where the wave stopped short of an end the reach drew out), the curve the whole rode and
    // what the wave played at the cut from the curve beneath there, and turns in the whole note's
    // time: laid again, it gives back this piece of the wave wherever the cut fell in its cycle.
    const bool movesStart = from != region.t0 && ! cut.isAt (region.t0);
    const bool movesEnd = to != region.t1 && ! cut.isAt (region.t1);
    if ((movesStart || movesEnd) && to > from)
    {
        // The wave divided at the cut, or held from where it stopped short of the part's end.
        auto& wave = region.generatedPoints;
        if (! onLeft && ! wave.empty() && cut.at < wave.front().time)
        {
            holdFirstValueFrom (wave, cut.at);
        }
        else
        {
            keepSideOfDivision (wave, cut.at, reading, onLeft);
        }

        // In the part's own length; an end that stays keeps its share as it was (none stays none).
        // Never more than a document keeps: what is saved is what is read back.
        const double wholeSpan = region.t1 - region.t0;
        const double span = to - from;
        const double before = region.waveBefore * wholeSpan / span + (movesStart ? (from - region.t0) / span : 0.0);
        const double after = region.waveAfter * wholeSpan / span + (movesEnd ? (region.t1 - to) / span : 0.0);
        region.waveBefore = std::clamp (before, -1.0, maxWaveShare);
        region.waveAfter = std::clamp (after, -1.0, maxWaveShare);
        region.waveBase = keptWaveBaseOf (from, to, region.waveBefore, region.waveAfter, whole.base);
        if (! wave.empty())
            (onLeft ? region.waveAtEnd : region.waveAtStart) = waveFromBeneath (region, onLeft, (onLeft ? wave.back() : wave.front()).value, whole);
        region.waveNoteScale = std::clamp (region.waveNoteScale * side.scale(), minWaveNoteScale, maxWaveNoteScale);
    }

    const double edge = onLeft ? 1.0 : 0.0;
    region.t0 = ends.atEdge (0, onLeft) ? edge : side.map (region.t0);
    region.t1 = ends.atEdge (1, onLeft) ? edge : side.map (region.t1);
    retime (region.generatedPoints, side);
}

// A region's centre line where the cut goes through it.
template <typename Region>
double centreAtCut (const Region& region, double Region::*centreStart, double Region::*centreEnd, const Cut& cut)
{
    return region.*centreStart + (region.*centreEnd - region.*centreStart) * (cut.at - region.t0) / (region.t1 - region.t0);
}

// The part of `region` for one half, placed, with the centre line of a region crossing the cut
// meeting its other part's there. An end the reach draws to the cut moves along the region's wave
// as a trim's edge moves it: there it holds the centre line the wave rode, so that the part rides
// the line the whole rode. Its ends still name the whole's points.
template <typename Region>
Region partOf (const Region& region, const EndsAtCut& ends, double Region::*centreStart, double Region::*centreEnd,
               const Side& side, const Cut& cut, CurveReading reading, bool onLeft, const WholeAtCut& whole)
{
    auto part = region;
    if (ends.crosses())
        (onLeft ? part.*centreEnd : part.*centreStart) = centreAtCut (region, centreStart, centreEnd, cut);
    for (const int end : { 0, 1 })
        if (drawnByTheReach (ends, end, onLeft, end == 0 ? region.t0 : region.t1, cut))
            part.*(end == 0 ? centreStart : centreEnd) = centreAtCut (region, centreStart, centreEnd, cut);
    placeRegion (part, ends, side, cut, reading, onLeft, whole);
    return part;
}

template <typename Region>
uint32_t& pointKeyOf (Region& r, int end) noexcept
{
    return end == 0 ? r.pointKey0 : r.pointKey1;
}

// Each end of a half's region lies exactly on the point its key names: the half's points and its
// regions are re-timed by sums that can differ in their last digit. Returns the point's index.
template <typename Region>
int onItsPoint (Region& region, int end, const PointList& halfCurve)
{
    const int index = indexOfKey (halfCurve, pointKeyOf (region, end), end == 0 ? region.t0 : region.t1);
    if (index >= 0)
        (end == 0 ? region.t0 : region.t1) = halfCurve[(size_t) index].time;
    return index;
}

// Where a half's curve lies beside the cut: between the half's edge there and its nearest point.
std::pair<double, double> besideTheCut (const PointList& curve, bool onLeft) noexcept
{
    const double from = onLeft ? (curve.size() >= 2 ? curve[curve.size() - 2].time : 0.0) : 0.0;
    const double to = onLeft ? 1.0 : (curve.size() >= 2 ? curve[1].time : 1.0);
    return { from, to };
}

// Whether a half's region reaches beside the cut. A wave, and one laid again, lies within its
// region, its ends on the region's ends within rounding: one that does not reach there keeps its
// wave as it is.
bool reachesBesideTheCut (const PitchLfoRegion& part, const PointList& curve, bool onLeft) noexcept
{
    constexpr double rounding = 1.0e-6;
    const auto [from, to] = besideTheCut (curve, onLeft);
    return part.t1 >= from - rounding && part.t0 <= to + rounding;
}

// A half's region wave `wave` with its points between the half's edge at the cut and the
// nearest point of its curve `curve` there taken from `laidAgain`.
PointList withWaveBesideTheCut (const PointList& wave, const PointList& curve, bool onLeft, const PointList& laidAgain)
{
    const auto range = besideTheCut (curve, onLeft);
    const double from = range.first, to = range.second;
    const auto beside = [from, to] (const PitchPoint& p) { return p.time >= from && p.time <= to; };
    PointList spliced;
    for (const auto& p : wave)
        if (onLeft && ! beside (p))
            spliced.push_back (p);
    for (const auto& p : laidAgain)
        if (beside (p))
            spliced.push_back (p);
    for (const auto& p : wave)
        if (! onLeft && ! beside (p))
            spliced.push_back (p);
    return spliced;
}

void splitPitchRegions (const NoteData& whole, const Cut& cut, const Side (&sides)[2], std::pair<uint32_t, uint32_t> cutKeys,
                        NoteData& left, NoteData& right)
{
    left.pitchLfos.clear();
    right.pitchLfos.clear();
    // A point the cut's reach drops changes the curve beneath a part a little beside the cut.
    const bool dropsAPoint = std::any_of (whole.pitchPoints.begin(), whole.pitchPoints.end(),
                                          [&cut] (const PitchPoint& p) { return cut.reaches (p.time) && ! cut.isAt (p.time); });
    // The wave rides the pitch curve: beneath it at the cut lies each half's own point there.
    const double beneathAtCut[2] = { evaluatePitchCurve (left.pitchPoints, 1.0), evaluatePitchCurve (right.pitchPoints, 0.0) };
    for (const auto& region : whole.pitchLfos)
    {
        const auto ends = endsAtCut (region.t0, region.t1, cut, -1, -1);
        WholeAtCut atCut;
        if (ends.crosses() || ends.toCut[0] || ends.toCut[1])
            atCut.base = wholeBaseBeneath (region, whole.pitchPoints);
        for (const bool onLeft : { true, false })
        {
            if (! (onLeft ? ends.toLeft : ends.toRight))
                continue;
            auto& half = onLeft ? left : right;
            atCut.beneath = beneathAtCut[onLeft ? 0 : 1];
            auto part = partOf (region, ends, &PitchLfoRegion::p0, &PitchLfoRegion::p1, sides[onLeft ? 0 : 1], cut,
                                CurveReading::pitch, onLeft, atCut);
            // An end at the half's edge lies on its cut point.
            for (const int end : { 0, 1 })
            {
                if (ends.atEdge (end, onLeft) && ! half.pitchPoints.empty())
                    pointKeyOf (part, end) = onLeft ? cutKeys.first : cutKeys.second;
                onItsPoint (part, end, half.pitchPoints);
            }
            // Beside the cut, between the half's edge and its nearest point, a region rides what the
            // half's curve became there, as it will when laid again; elsewhere it plays as it did.
            if (dropsAPoint && ! part.generatedPoints.empty() && reachesBesideTheCut (part, half.pitchPoints, onLeft))
                part.generatedPoints = withWaveBesideTheCut (part.generatedPoints, half.pitchPoints, onLeft,
                                                             generateLfoPoints (part, pitchWaveBase (half.pitchPoints, part.t0, part.p0,
                                                                                                     part.t1, part.p1)));
            half.pitchLfos.push_back (std::move (part));
        }
    }
}

//==============================================================================
// One half's edge at the cut, on one expression curve: its cut point and the points it keeps
// beside it for the regions that end there.
struct Edge
{
    PitchPoint cutPoint;
    std::set<int> kept; // points of the whole the cut dropped that regions end on, by index
    PointList own;      // points holding the end values of regions with no point there
};

// A region's part in one half, as it goes to that half.
struct ExprPart
{
    ExprLfoRegion region;
    EndsAtCut ends;
    bool onLeft;
};

// The key of the point at the edge an end goes to with the whole's dropped point `index`: the cut
// point, when it took that point's value, else the point itself, kept at the edge.
uint32_t keyAtEdge (Edge& edge, const PointList& wholeCurve, int index)
{
    const uint32_t key = wholeCurve[(size_t) index].key;
    if (edge.cutPoint.key != key)
        edge.kept.insert (index);
    return key;
}

// The key of a point at the edge holding `value` for a part's end that has no point there (a
// crossing region's end, or one at the cut on no point): a point of its own beside the cut point.
// The cut point keeps the curve's value, which is the user's and plays again wherever no wave
// plays over it.
uint32_t keyHolding (Edge& edge, double value, double edgeTime)
{
    edge.own.push_back (pointAtEdge (edgeTime, value, newPointKey()));
    return edge.own.back().key;
}

// The half's curve: its own points, then at the edge the cut point and the points kept beside it
// (after it on the left half, whose curve ends on it; before it on the right, which starts from it).
void closeAtEdge (PointList& half, const Edge& edge, const PointList& wholeCurve, bool onLeft)
{
    const double edgeTime = onLeft ? 1.0 : 0.0;
    PointList kept;
    for (const int i : edge.kept)
    {
        const auto& p = wholeCurve[(size_t) i];
        kept.push_back (pointAtEdge (edgeTime, p.value, p.key));
    }
    if (onLeft)
    {
        half.push_back (edge.cutPoint);
        half.insert (half.end(), kept.begin(), kept.end());
        half.insert (half.end(), edge.own.begin(), edge.own.end());
    }
    else
    {
        PointList before (edge.own);
        before.insert (before.end(), kept.begin(), kept.end());
        before.push_back (edge.cutPoint);
        half.insert (half.begin(), before.begin(), before.end());
    }
    sortPointsByTime (half);
}

void splitExpression (const NoteData& whole, const Cut& cut, const Side (&sides)[2], NoteData& left, NoteData& right)
{
    std::vector<ExprPart> parts;
    for (const auto& region : whole.exprLfos)
    {
        const auto& curve = whole.expressionPoints (region.type);
        const auto ends = endsAtCut (region.t0, region.t1, cut, droppedUnder (curve, region.t0, region.pointKey0, cut),
                                     droppedUnder (curve, region.t1, region.pointKey1, cut));
        // The wave rides the straight line between the region's end values.
        WholeAtCut atCut;
        if (ends.crosses() || ends.toCut[0] || ends.toCut[1])
            atCut.base = wholeBaseBeneath (region);
        for (const bool onLeft : { true, false })
        {
            if (! (onLeft ? ends.toLeft : ends.toRight))
                continue;
            // An end the reach draws to the cut holds the line there on a point of its own, as a
            // crossing region's end does; the point it lay on goes to neither half.
            auto atItsEdge = ends;
            for (const int end : { 0, 1 })
                if (drawnByTheReach (ends, end, onLeft, end == 0 ? region.t0 : region.t1, cut))
                    atItsEdge.dropped[end] = -1;
            parts.push_back ({ partOf (region, ends, &ExprLfoRegion::v0, &ExprLfoRegion::v1, sides[onLeft ? 0 : 1], cut,
                                       CurveReading::held, onLeft, atCut),
                               atItsEdge, onLeft });
        }
    }

    for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
    {
        const auto& curve = whole.expressionPoints (kind);
        auto& leftCurve = left.expressionPoints (kind);
        auto& rightCurve = right.expressionPoints (kind);
        auto halves = cutCurve (curve, cut, CurveReading::held, sides);
        leftCurve = std::move (halves.left.kept);
        rightCurve = std::move (halves.right.kept);
        if (curve.empty())
            continue;

        // The cut points carry the keys of the points they are, else new ones.
        const auto keyFrom = [&curve] (int from) { return from >= 0 ? curve[(size_t) from].key : newPointKey(); };
        Edge leftEdge, rightEdge;
        leftEdge.cutPoint = halves.left.edge;
        leftEdge.cutPoint.key = keyFrom (halves.left.from);
        rightEdge.cutPoint = halves.right.edge;
        rightEdge.cutPoint.key = keyFrom (halves.right.from);

        // Each end at an edge: with the point of the whole it goes there with, or on a point of
        // its own. A part lies on this curve when its note reads this curve for its kind.
        for (const bool withTheirPoints : { false, true })
            for (auto& part : parts)
            {
                if (&whole.expressionPoints (part.region.type) != &curve)
                    continue;
                auto& edge = part.onLeft ? leftEdge : rightEdge;
                for (const int end : { 0, 1 })
                {
                    if (! part.ends.atEdge (end, part.onLeft) || (part.ends.dropped[end] >= 0) != withTheirPoints)
                        continue;
                    auto& key = pointKeyOf (part.region, end);
                    if (withTheirPoints)
                        key = keyAtEdge (edge, curve, part.ends.dropped[end]);
                    else
                        key = keyHolding (edge, end == 0 ? part.region.v0 : part.region.v1, part.onLeft ? 1.0 : 0.0);
                }
            }

        closeAtEdge (leftCurve, leftEdge, curve, true);
        closeAtEdge (rightCurve, rightEdge, curve, false);
    }

    left.exprLfos.clear();
    right.exprLfos.clear();
    for (auto& part : parts)
    {
        auto& half = part.onLeft ? left : right;
        const auto& halfCurve = half.expressionPoints (part.region.type);
        part.region.anchorIndex0 = onItsPoint (part.region, 0, halfCurve);
        part.region.anchorIndex1 = onItsPoint (part.region, 1, halfCurve);
        half.exprLfos.push_back (std::move (part.region));
    }
}

//==============================================================================
// The chop settings (and whether chopping is on) to both halves: the slice boundaries of each
// side, with the cut as a boundary where slices spanned it, and the chop curves divided.
void splitChop (const NoteData& whole, const Cut& cut, const Side (&sides)[2], NoteData& left, NoteData& right)
{
    const auto& chop = whole.chop;
    left.chopEnabled = right.chopEnabled = whole.chopEnabled;
    left.chop = right.chop = chop;

    const auto divide = [&] (const PointList& curve, PointList& leftCurve, PointList& rightCurve)
    {
        // Chop curves are read with straight segments (see ChopExpansion).
        divideCurveExactly (curve, cut.at, CurveReading::straight, leftCurve, rightCurve);
        retime (leftCurve, sides[0]);
        retime (rightCurve, sides[1]);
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
        if (position < cut.at - cut.rounding)
            leftCuts.push_back (sides[0].map (position));
        else if (position > cut.at + cut.rounding)
            rightCuts.push_back (sides[1].map (position));
        else
            cutIsBoundary = true; // at the cut within rounding
    }

    const auto& positions = chop.slicePositions;
    if (cutIsBoundary || (! positions.empty() && positions.front() < cut.at && positions.back() > cut.at))
    {
        leftCuts.push_back (1.0);
        rightCuts.insert (rightCuts.begin(), 0.0);
    }

    for (auto* half : { &left.chop, &right.chop })
        if (half->slicePositions.size() >= 2)
            half->slices = (int32_t) half->slicePositions.size() - 1;
}
} // namespace

bool splitNoteAtBeat (const NoteData& note, double beat, NoteData& left, NoteData& right)
{
    const double start = note.startBeat;
    const double length = note.lengthBeats;

    // Written as "inside" so that a cut that is not a number is refused too.
    if (! (beat > start + 0.01 && beat < start + length - 0.01))
        return false;

    const auto cut = Cut::of (note, beat);

    left = NoteData {};
    right = NoteData {};

    left.noteNumber = note.noteNumber;
    left.startBeat = start;
    left.lengthBeats = beat - start;
    right.noteNumber = note.noteNumber;
    right.startBeat = beat;
    right.lengthBeats = start + length - beat;

    // Both halves play and look as the whole did: same velocities and colours, every curve,
    // LFO region and chop setting divided at the cut.
    for (auto* half : { &left, &right })
    {
        half->ghosted = note.ghosted;
        half->velocity = note.velocity;
        half->releaseVelocity = note.releaseVelocity;
        half->pressureEdited = note.pressureEdited;
        half->slideEdited = note.slideEdited;
        half->panEdited = note.panEdited;
        half->copyLookFrom (note);
    }

    const Side sides[2] = { { start, length, left.startBeat, left.lengthBeats },
                            { start, length, right.startBeat, right.lengthBeats } };
    const auto pitchCutKeys = splitPitchCurve (note.pitchPoints, cut, sides, left.pitchPoints, right.pitchPoints);
    splitPitchRegions (note, cut, sides, pitchCutKeys, left, right);
    splitExpression (note, cut, sides, left, right);
    splitChop (note, cut, sides, left, right);
    return true;
}
