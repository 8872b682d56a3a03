#include "engine/NoteStoreEditing.h"

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/Rounding.h"
#include "engine/WaveParts.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double minLength = 1.0 / 64.0;
constexpr double minSpan = 0.0001;
// How near its neighbours, in note time, a move may take a point.
constexpr double neighbourLimit = 0.001;

// Pitch regions have no type; expression regions only compete with regions of the same curve.
bool sameRegionType (const PitchLfoRegion&, const PitchLfoRegion&) noexcept { return true; }
bool sameRegionType (const ExprLfoRegion& a, const ExprLfoRegion& b) noexcept { return a.type == b.type; }

template <typename Region>
void addReplacingOverlaps (std::vector<Region>& regions, const Region& region)
{
    regions.erase (std::remove_if (regions.begin(), regions.end(),
                                   [&] (const Region& existing)
                                   {
                                       if (! sameRegionType (existing, region))
                                           return false;
                                       return existing.t0 < region.t1 && existing.t1 > region.t0;
                                   }),
                   regions.end());
    regions.push_back (region);
}
} // namespace

PointList withLfoEndPoints (const PointList& curve)
{
    if (curve.empty())
        return { plainPoint (0.0, 0.0), plainPoint (1.0, 0.0) };
    if (curve.size() > 1)
        return curve;
    auto ended = curve;
    ended.push_back (plainPoint (curve.front().time > 0.01 ? 0.0 : 1.0, 0.0));
    sortPointsByTime (ended);
    return ended;
}

PitchPoint plainPoint (double time, double value) noexcept
{
    PitchPoint p;
    p.time = time;
    p.value = value;
    return p;
}

bool pointTimeBefore (const PitchPoint& a, const PitchPoint& b) noexcept
{
    if (std::isnan (a.time))
        return false;
    if (std::isnan (b.time))
        return true;
    return a.time < b.time;
}

void sortPointsByTime (PointList& points)
{
    // A list in order already (as most are) is left as it is, with no buffer taken for the sort.
    if (! std::is_sorted (points.begin(), points.end(), pointTimeBefore))
        std::stable_sort (points.begin(), points.end(), pointTimeBefore);
}

double limitTimeToNeighbours (const PointList& points, size_t index, double time) noexcept
{
    const double lower = index == 0 ? 0.0 : points[index - 1].time + neighbourLimit;
    const double upper = index + 1 >= points.size() ? 1.0 : points[index + 1].time - neighbourLimit;

    // Upper first, so that the lower limit wins when the neighbours are closer than 0.002.
    if (time > upper)
        time = upper;
    if (time < lower)
        time = lower;
    return time;
}

PointList defaultPressureCurve()
{
    return { plainPoint (0.0, 1.0), plainPoint (1.0, 1.0) };
}

PointList defaultCentredCurve()
{
    return { plainPoint (0.0, 0.5), plainPoint (1.0, 0.5) };
}

void applyDefaultExpressionCurves (NoteData& note)
{
    if (note.pressurePoints.empty())
        note.pressurePoints = defaultPressureCurve();
    if (note.slidePoints.empty())
        note.slidePoints = defaultCentredCurve();
    if (note.panPoints.empty())
        note.panPoints = defaultCentredCurve();
}

namespace
{
// The note time in the new span of what stood at note time `t` in the old one: the same beat,
// held to the note.
double sameBeatIn (double t, double oldStart, double oldLength, double newStart, double newLength) noexcept
{
    return clampUnit ((oldLength * t + oldStart - newStart) / newLength);
}

// A trim or a resize: the note's span before and after, in beats.
struct EdgeMove
{
    double oldStart, oldLength, newStart, newLength;
    // A resize scales the note's times alone, which carry no rounding of its start's.
    bool resize = false;
    EdgeTakes takes = EdgeTakes::nothing;

    // The note's new edges in its old note time, and how near one a time lies at it.
    double from() const noexcept { return (newStart - oldStart) / oldLength; }
    double to() const noexcept { return (newStart + newLength - oldStart) / oldLength; }
    double rounding() const noexcept { return noteTimeRounding (oldStart, oldLength); }
    // Whether the pitch curve's first (last) point goes with the start (end), moved by it.
    bool takesFirstPitchPoint() const noexcept { return takes == EdgeTakes::itsPitchPoint && std::abs (from()) > rounding(); }
    bool takesLastPitchPoint() const noexcept { return takes == EdgeTakes::itsPitchPoint && std::abs (to() - 1.0) > rounding(); }
    // A time at either new edge within rounding lies exactly on it, as the note's own edges do.
    double retimed (double t) const noexcept
    {
        const double r = rounding();
        if (std::abs (t - to()) <= r)
            return 1.0;
        if (std::abs (t - from()) <= r)
            return 0.0;
        return resize ? clampUnit ((oldLength * t) / newLength) : sameBeatIn (t, oldStart, oldLength, newStart, newLength);
    }
};

// The curve (in its old note time) ending where the note now does: divided exactly at an edge with
// points beyond it (a point within rounding of the edge becomes the edge itself), those points
// gone. A curve wholly inside the note stays as it is.
void endAtTheEdges (PointList& curve, const EdgeMove& move, CurveReading reading)
{
    const double r = move.rounding(), from = move.from(), to = move.to();
    if (! curve.empty() && curve.back().time > to + r)
    {
        const auto atEdge = std::find_if (curve.begin(), curve.end(), [to, r] (const PitchPoint& p) { return std::abs (p.time - to) <= r; });
        if (atEdge != curve.end())
        {
            atEdge->time = to;
            curve.erase (atEdge + 1, curve.end());
        }
        else
        {
            keepSideOfDivision (curve, to, reading, true);
        }
    }
    // A pitch curve rises from the note's own pitch at its start up to its first point: that rise
    // keeps its beats too. A start taken in divides it; one taken out keeps where it began, as a
    // point of its own, unless the first point went out with it.
    if (reading == CurveReading::pitch && ! curve.empty() && curve.front().time >= curveMinSpan)
    {
        if (from > r && curve.front().time > from + r)
        {
            keepSideOfDivision (curve, from, reading, false);
            return;
        }
        if (from < -r && ! move.takesFirstPitchPoint())
            curve.insert (curve.begin(), plainPoint (0.0, 0.0));
    }
    if (! curve.empty() && curve.front().time < from - r)
    {
        const auto atEdge = std::find_if (curve.rbegin(), curve.rend(), [from, r] (const PitchPoint& p) { return std::abs (p.time - from) <= r; });
        if (atEdge != curve.rend())
        {
            atEdge->time = from;
            curve.erase (curve.begin(), atEdge.base() - 1);
        }
        else
        {
            keepSideOfDivision (curve, from, reading, false);
        }
    }
}

// A curve in the note's new span, each point at its beat, ended where the note now ends.
void retimeCurve (PointList& points, const EdgeMove& move, CurveReading reading)
{
    endAtTheEdges (points, move, reading);
    const double e = move.oldLength / move.newLength;
    for (auto& p : points)
    {
        p.time = move.retimed (p.time);
        p.handleInX *= e;
        p.handleOutX *= e;
    }
}

// Where a region of the note as it was lies in the note's new span: nowhere (no span of it left in
// the note), cut short at an edge that now lies inside it, or as it was.
struct InTheNewSpan
{
    bool gone = false;
    bool cutAtStart = false, cutAtEnd = false;
};

// The region (in its old note time) as the new edges leave it: where one lies inside it, a part of
// its wave as a cut leaves one, ended there, riding what `rideOf` gives (asked only then: what the
// whole rode costs a walk through the curve).
template <typename Region, typename RideOf>
InTheNewSpan cutShortByTheEdges (Region& region, const EdgeMove& move, RideOf&& rideOf)
{
    const double r = move.rounding(), from = move.from(), to = move.to();
    InTheNewSpan placed;
    if (region.t1 <= from + r || region.t0 >= to - r)
    {
        placed.gone = true;
        return placed;
    }
    placed.cutAtStart = region.t0 < from - r;
    placed.cutAtEnd = region.t1 > to + r;
    if (placed.cutAtStart || placed.cutAtEnd)
    {
        moveAlongItsWave (region, placed.cutAtStart ? from : region.t0, placed.cutAtEnd ? to : region.t1, placed.cutAtStart,
                          placed.cutAtEnd, rideOf());
        region.waveNoteScale = std::clamp (region.waveNoteScale * move.oldLength / move.newLength, minWaveNoteScale, maxWaveNoteScale);
    }
    return placed;
}

// Every region of the note (`before` as it was, `note` with its curves already in the new span) in
// the new span. The pitch regions are retimed here, an end an edge cut lying on the point the curve
// now ends on there. The expression regions the edges leave whole keep their old times, for the
// store to carry on their points; one cut short ends at the edge on a point of its own holding the
// line its wave rode there, as a cut leaves it.
void placeRegionsInTheNewSpan (const NoteData& before, NoteData& note, const EdgeMove& move)
{
    // What the pitch curve holds at each new edge once ended there: the note's own, already ended
    // there (retiming moves its times, never its values).
    const auto& ended = note.pitchPoints;
    const auto beneath = [&ended, &move] (double edge)
    { return ended.empty() ? 0.0 : edge == move.to() ? ended.back().value : ended.front().value; };
    const auto& pitch = before.pitchPoints;
    // The note's regions are the note's as it was: each is placed in turn, moved rather than copied.
    auto regionsBefore = std::move (note.pitchLfos);
    note.pitchLfos.clear();
    for (auto& region : regionsBefore)
    {
        const auto placed = cutShortByTheEdges (
            region, move, [&] { return WaveRide { CurveReading::pitch, wholeBaseBeneath (region, pitch), beneath, {} }; });
        if (placed.gone)
            continue;
        if (placed.cutAtStart)
        {
            region.p0 = beneath (region.t0);
            region.pointKey0 = 0;
        }
        if (placed.cutAtEnd)
        {
            region.p1 = beneath (region.t1);
            region.pointKey1 = 0;
        }
        region.t0 = move.retimed (region.t0);
        region.t1 = move.retimed (region.t1);
        // A wave is read only over its region, which the edges left whole or ended on it.
        retimeCurve (region.generatedPoints, move, CurveReading::held);
        note.pitchLfos.push_back (std::move (region));
    }

    auto exprRegionsBefore = std::move (note.exprLfos);
    note.exprLfos.clear();
    for (auto& region : exprRegionsBefore)
    {
        // The wave rides the straight line between the region's end values, on the LFO's scale.
        const double t0 = region.t0, t1 = region.t1, v0 = region.v0, v1 = region.v1;
        const auto line = [=] (double t) { return v0 + (v1 - v0) * clampUnit ((t - t0) / (t1 - t0)); };
        const auto placed = cutShortByTheEdges (region, move, [&]
                                                { return WaveRide { CurveReading::held, wholeBaseBeneath (region),
                                                                    [line] (double t) { return ExpressionLfo::toLfoUnits (line (t)); },
                                                                    [] (double v) { return ExpressionLfo::toLfoUnits (v); } }; });
        if (placed.gone)
            continue;
        if (placed.cutAtStart || placed.cutAtEnd)
        {
            auto& curve = note.expressionPoints (region.type);
            for (const int end : { 0, 1 })
            {
                if (! (end == 0 ? placed.cutAtStart : placed.cutAtEnd))
                    continue;
                // The drawn curve holds its first (last) value out to the edge: where it ends short
                // of the edge, it gets a point there holding that value, as a division there gives
                // it, for the own point to lie beside. Else the own point would be the curve's end,
                // and the curve would run from it to its first (last) point where it held.
                if (! curve.empty() && (end == 0 ? curve.front().time > 0.0 : curve.back().time < 1.0))
                    keepSideOfDivision (curve, end == 0 ? 0.0 : 1.0, CurveReading::held, end == 1);
                const double value = line (end == 0 ? region.t0 : region.t1);
                auto own = plainPoint (end == 0 ? 0.0 : 1.0, value);
                own.key = newPointKey();
                (end == 0 ? region.v0 : region.v1) = value;
                (end == 0 ? region.pointKey0 : region.pointKey1) = own.key;
                // Beside the curve's own point at the edge: before it at the start, after it at the end.
                if (end == 0)
                    curve.insert (curve.begin(), own);
                else
                    curve.push_back (own);
            }
            sortPointsByTime (curve);
            region.t0 = move.retimed (region.t0);
            region.t1 = move.retimed (region.t1);
            retimeCurve (region.generatedPoints, move, CurveReading::held);
            region.anchorIndex0 = pointUnderRegionEnd (curve, region, 0);
            region.anchorIndex1 = pointUnderRegionEnd (curve, region, 1);
        }
        note.exprLfos.push_back (std::move (region));
    }
}

// The pitch curve's first or last point (`key`), once the note is trimmed to the edge it moves
// (`note` in its new span), taken on to that edge: that point then bends the curve from the point
// beside it to the edge, and the pitch regions over that stretch ride the curve as it now bends. A
// point the trim took away with what lay beyond the edge is the point the trim ended the curve on
// there. A region whose end lay on the point stays at its beat, as the trim left it, on a point of
// its own there: the curve as it now bends, divided exactly at that beat.
void takeThePointToTheEdge (NoteData& note, bool first, uint32_t key)
{
    auto& curve = note.pitchPoints;
    if (curve.empty() || key == 0)
        return;
    const auto found = std::find_if (curve.begin(), curve.end(), [key] (const PitchPoint& p) { return p.key == key; });
    if (found == curve.end())
    {
        (first ? curve.front() : curve.back()).key = key;
        return;
    }
    // What the trim put between the edge and the point (its own point at the edge) goes: the point
    // stands there now.
    if (first)
        curve.erase (curve.begin(), found);
    else
        curve.erase (found + 1, curve.end());
    auto& point = first ? curve.front() : curve.back();
    const double beat = point.time, edge = first ? 0.0 : 1.0;
    if (beat == edge)
        return;
    point.time = edge;

    const auto onThePoint = [key] (const PitchLfoRegion& r) { return key != 0 && (r.pointKey0 == key || r.pointKey1 == key); };
    if (std::any_of (note.pitchLfos.begin(), note.pitchLfos.end(), onThePoint))
    {
        // One point at the beat: the division's two, the segment into it and the one out of it.
        PointList before, after;
        divideCurveExactly (curve, beat, CurveReading::pitch, before, after);
        auto& stays = before.back();
        stays.handleOutX = after.front().handleOutX;
        stays.handleOutY = after.front().handleOutY;
        stays.key = newPointKey();
        const uint32_t staysKey = stays.key;
        before.insert (before.end(), after.begin() + 1, after.end());
        curve = std::move (before);
        for (auto& r : note.pitchLfos)
            for (auto* end : { &r.pointKey0, &r.pointKey1 })
                if (*end == key)
                    *end = staysKey;
    }

    // The stretch the point bends: from the point beside it (in the note as it now is) to the edge.
    const size_t count = curve.size();
    const double bentFrom = first ? 0.0 : (count > 1 ? curve[count - 2].time : 0.0);
    const double bentTo = first ? (count > 1 ? curve[1].time : 1.0) : 1.0;
    for (auto& r : note.pitchLfos)
    {
        if (r.t1 < bentFrom || r.t0 > bentTo)
            continue;
        const auto valueAt = [&curve] (uint32_t endKey, double t)
        {
            const int on = pointUnderRegionEnd (curve, t, endKey);
            return on >= 0 ? curve[(size_t) on].value : evaluatePitchCurve (curve, t);
        };
        r.p0 = valueAt (r.pointKey0, r.t0);
        r.p1 = valueAt (r.pointKey1, r.t1);
        if (! r.generatedPoints.empty())
            r.generatedPoints = generateLfoPoints (r, pitchWaveBase (curve, r.t0, r.p0, r.t1, r.p1));
    }
}

// A trim or a resize: every curve to the new span keeping its beats, the regions placed in it, and
// the pitch point an edge is moved by taken on to that edge. `note` comes in as a copy of `before`
// (the note as it was) and is retimed in place.
void retimeKeepingBeats (const NoteData& before, NoteData& note, const EdgeMove& move)
{
    const auto own = ownPointsOf (before);
    retimeCurve (note.pitchPoints, move, CurveReading::pitch);
    for (auto* curve : { &note.pressurePoints, &note.slidePoints, &note.panPoints })
        retimeCurve (*curve, move, CurveReading::held);
    dropOwnPointsOffTheirEdges (note, own);
    placeRegionsInTheNewSpan (before, note, move);
    const auto& pitch = before.pitchPoints;
    if (! pitch.empty() && move.takesFirstPitchPoint())
        takeThePointToTheEdge (note, true, pitch.front().key);
    if (! pitch.empty() && move.takesLastPitchPoint())
        takeThePointToTheEdge (note, false, pitch.back().key);
}

// The same for a `note` that is a copy of `asBefore` when that is given (a drag's press keeps the
// note as it was), else of itself as it was, which it copies first.
void retimeKeepingBeats (NoteData& note, const NoteData* asBefore, const EdgeMove& move)
{
    if (asBefore != nullptr)
    {
        retimeKeepingBeats (*asBefore, note, move);
        return;
    }
    const NoteData before = note;
    retimeKeepingBeats (before, note, move);
}

void resize (NoteData& note, double lengthBeats, const NoteData* asBefore, EdgeTakes takes)
{
    const double newLength = std::max (lengthBeats, minLength);
    const double oldLength = note.lengthBeats;

    if (oldLength > minSpan)
    {
        // The same length keeps every time as it is, so a drag back to where it started gives the
        // note back exactly.
        if (newLength != oldLength)
            retimeKeepingBeats (note, asBefore, { note.startBeat, oldLength, note.startBeat, newLength, true, takes });
        // Never-edited expression curves go back to their defaults, over the whole note.
        for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
            if (! note.expressionEdited (kind))
                note.expressionPoints (kind) = kind == ExpressionKind::pressure ? defaultPressureCurve() : defaultCentredCurve();
    }

    note.lengthBeats = newLength;
}

// Each curve of a note retimed in place held as many points as the note it was made from: a curve
// the new edges took most of gives its slack back, one that lost a few points keeps it.
void fitCurves (NoteData& note)
{
    for (auto* curve : { &note.pitchPoints, &note.pressurePoints, &note.slidePoints, &note.panPoints })
        if (curve->capacity() > 2 * curve->size() + 16)
            curve->shrink_to_fit();
}

void trim (NoteData& note, double startBeat, double lengthBeats, const NoteData* asBefore, EdgeTakes takes)
{
    const double newStart = startBeat > 0.0 ? startBeat : 0.0;
    const double newLength = std::max (lengthBeats, minLength);
    const double oldStart = note.startBeat;
    const double oldLength = note.lengthBeats;

    // The same span keeps every time as it is (the sums can be a rounding off).
    if (oldLength > minSpan && ! (newStart == oldStart && newLength == oldLength))
        retimeKeepingBeats (note, asBefore, { oldStart, oldLength, newStart, newLength, false, takes });

    note.startBeat = newStart;
    note.lengthBeats = newLength;
}
} // namespace

void resizeKeepingBeats (NoteData& note, double lengthBeats, EdgeTakes takes)
{
    resize (note, lengthBeats, nullptr, takes);
}

void trimKeepingBeats (NoteData& note, double startBeat, double lengthBeats, EdgeTakes takes)
{
    trim (note, startBeat, lengthBeats, nullptr, takes);
}

NoteData resizedKeepingBeats (const NoteData& asPressed, double lengthBeats, EdgeTakes takes)
{
    auto note = asPressed;
    resize (note, lengthBeats, &asPressed, takes);
    fitCurves (note);
    return note;
}

NoteData trimmedKeepingBeats (const NoteData& asPressed, double startBeat, double lengthBeats, EdgeTakes takes)
{
    auto note = asPressed;
    trim (note, startBeat, lengthBeats, &asPressed, takes);
    fitCurves (note);
    return note;
}

void keepBeatsThroughRetiming (PointList& points, double oldStart, double oldLength, double newStart, double newLength,
                               CurveReading reading)
{
    if (oldLength <= minSpan || newLength <= 0.0)
        return;
    retimeCurve (points, { oldStart, oldLength, newStart, newLength }, reading);
}

void endPitchCurveAtTheEnd (PointList& pitch, double value)
{
    if (! pitch.empty())
        pitch.back().handleOutX = pitch.back().handleOutY = 0.0;
    pitch.push_back (plainPoint (1.0, value));
}

int mergePointsAtMean (PointList& points, const std::vector<int>& indices)
{
    if (indices.size() < 2)
        return -1;

    for (const int index : indices)
        if (index < 0 || static_cast<size_t> (index) >= points.size())
            return -1;

    double timeSum = 0.0, valueSum = 0.0;
    for (const int index : indices)
    {
        timeSum += points[static_cast<size_t> (index)].time;
        valueSum += points[static_cast<size_t> (index)].value;
    }
    const auto count = static_cast<double> (indices.size());
    const double meanTime = timeSum / count;
    const double meanValue = valueSum / count;

    // Remove from the back, each index once, so that unsorted or repeated indices cannot
    // remove the wrong point or run past the end.
    std::vector<int> toRemove (indices);
    std::sort (toRemove.begin(), toRemove.end());
    toRemove.erase (std::unique (toRemove.begin(), toRemove.end()), toRemove.end());
    for (auto it = toRemove.rbegin(); it != toRemove.rend(); ++it)
        points.erase (points.begin() + *it);

    size_t insertAt = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].time <= meanTime)
            insertAt = i + 1;

    points.insert (points.begin() + static_cast<std::ptrdiff_t> (insertAt), plainPoint (meanTime, meanValue));
    return static_cast<int> (insertAt);
}

bool normalizePitchOffsetOf (NoteData& note)
{
    if (note.pitchPoints.empty())
        return false;

    const double rounded = std::round (evaluatePitchCurve (note.pitchPoints, 0.0));
    // Range-checked as a double first: a huge or non-numeric offset must not reach the int cast.
    if (! (rounded != 0.0 && note.noteNumber + rounded >= 0.0 && note.noteNumber + rounded <= 127.0))
        return false;

    const int a = static_cast<int> (rounded);
    note.noteNumber += a;
    for (auto& p : note.pitchPoints)
        p.value -= a;
    for (auto& region : note.pitchLfos)
    {
        region.p0 -= a;
        region.p1 -= a;
        for (auto* curve : { &region.generatedPoints, &region.waveBase })
            for (auto& p : *curve)
                p.value -= a;
    }
    return true;
}

void bakePitchLfoRegion (NoteData& note, size_t index)
{
    if (index >= note.pitchLfos.size())
        return;

    const auto region = note.pitchLfos[index];
    note.pitchLfos.erase (note.pitchLfos.begin() + static_cast<std::ptrdiff_t> (index));

    if (region.generatedPoints.empty())
        return;

    PointList baked;
    baked.reserve (note.pitchPoints.size() + region.generatedPoints.size());
    for (const auto& p : note.pitchPoints)
        if (p.time < region.t0 - minSpan)
            baked.push_back (p);
    baked.insert (baked.end(), region.generatedPoints.begin(), region.generatedPoints.end());
    for (const auto& p : note.pitchPoints)
        if (p.time > region.t1 + minSpan)
            baked.push_back (p);

    sortPointsByTime (baked);
    note.pitchPoints = std::move (baked);
}

void addPitchLfoReplacingOverlaps (NoteData& note, const PitchLfoRegion& region)
{
    addReplacingOverlaps (note.pitchLfos, region);
}

namespace
{
uint32_t pointKeyOfEnd (const ExprLfoRegion& r, int end) noexcept
{
    return end == 0 ? r.pointKey0 : r.pointKey1;
}

double edgeOfEnd (int end) noexcept
{
    return end == 0 ? 0.0 : 1.0;
}

bool namedByARegion (const NoteData& note, ExpressionKind type, uint32_t key)
{
    return std::any_of (note.exprLfos.begin(), note.exprLfos.end(), [&] (const ExprLfoRegion& r)
                        { return r.type == type && (r.pointKey0 == key || r.pointKey1 == key); });
}

// The index of the point of `curve` with `key` lying at `edge`, or -1.
int pointAtEdgeWithKey (const PointList& curve, uint32_t key, double edge)
{
    for (size_t i = 0; key != 0 && i < curve.size(); ++i)
        if (curve[i].key == key)
            return curve[i].time == edge ? (int) i : -1;
    return -1;
}

// The points `region` held of its own at its note's edges, now that it is gone from `note`: each
// end that cut its wave lies on one (a part's end at the cut), which goes with it unless another
// region of the curve lies on it. The anchors of the curve's regions follow.
void dropOwnPointsOf (NoteData& note, const ExprLfoRegion& region)
{
    auto& curve = note.expressionPoints (region.type);
    for (const int end : { 0, 1 })
    {
        const uint32_t key = pointKeyOfEnd (region, end);
        if (! endCutsItsWave (region, end) || key == 0 || namedByARegion (note, region.type, key))
            continue;
        const int own = pointAtEdgeWithKey (curve, key, edgeOfEnd (end));
        if (own < 0)
            continue;
        curve.erase (curve.begin() + own);
        numberRegionEnds (note, region.type);
    }
}
} // namespace

bool endCutsItsWave (const ExprLfoRegion& region, int end) noexcept
{
    return end == 0 ? region.waveBefore != 0.0 : region.waveAfter != 0.0;
}

std::vector<OwnPoint> ownPointsOf (const NoteData& note)
{
    std::vector<OwnPoint> own;
    for (const auto& r : note.exprLfos)
        for (const int end : { 0, 1 })
            if (endCutsItsWave (r, end) && pointAtEdgeWithKey (note.expressionPoints (r.type), pointKeyOfEnd (r, end), edgeOfEnd (end)) >= 0)
                own.push_back ({ r.type, pointKeyOfEnd (r, end), edgeOfEnd (end) });
    return own;
}

void dropOwnPointsOffTheirEdges (NoteData& note, const std::vector<OwnPoint>& own)
{
    for (const auto& o : own)
    {
        auto& curve = note.expressionPoints (o.type);
        const auto at = std::find_if (curve.begin(), curve.end(), [&o] (const PitchPoint& p) { return p.key == o.key; });
        if (at == curve.end() || at->time == o.edge)
            continue;
        // Beside the drawn curve's point it stood beside at the edge, it would step away from it;
        // alone there (nothing drawn beside it), it is what the curve holds at its end, and stays.
        const bool beside = (at != curve.begin() && (at - 1)->time == at->time) || (at + 1 != curve.end() && (at + 1)->time == at->time);
        if (beside)
            curve.erase (at);
    }
}

bool isOwnPoint (const NoteData& note, ExpressionKind kind, int index)
{
    const auto& curve = note.expressionPoints (kind);
    if (index < 0 || index >= (int) curve.size())
        return false;
    const auto own = ownPointsOf (note);
    return std::any_of (own.begin(), own.end(), [&] (const OwnPoint& o) { return o.type == kind && o.key == curve[(size_t) index].key; });
}

int drawnPointFor (const NoteData& note, ExpressionKind kind, int index)
{
    const auto& curve = note.expressionPoints (kind);
    if (! isOwnPoint (note, kind, index))
        return index;
    // The nearest point at the same edge that no part holds of its own.
    const double edge = curve[(size_t) index].time;
    int drawn = -1;
    for (int i = 0; i < (int) curve.size(); ++i)
        if (curve[(size_t) i].time == edge && ! isOwnPoint (note, kind, i) && (drawn < 0 || std::abs (i - index) < std::abs (drawn - index)))
            drawn = i;
    return drawn >= 0 ? drawn : index;
}

PointList withoutOwnPoints (const NoteData& note, ExpressionKind kind)
{
    auto curve = note.expressionPoints (kind);
    for (const auto& o : ownPointsOf (note))
        if (o.type == kind)
            curve.erase (std::remove_if (curve.begin(), curve.end(), [&o] (const PitchPoint& p) { return p.key == o.key; }), curve.end());
    return curve;
}

void addExprLfoReplacingOverlaps (NoteData& note, const ExprLfoRegion& region)
{
    std::vector<ExprLfoRegion> replaced;
    for (const auto& r : note.exprLfos)
        if (r.type == region.type && r.t0 < region.t1 && r.t1 > region.t0)
            replaced.push_back (r);
    addReplacingOverlaps (note.exprLfos, region);
    for (const auto& r : replaced)
        dropOwnPointsOf (note, r);
}

void removeExprLfoRegion (NoteData& note, size_t index)
{
    if (index >= note.exprLfos.size())
        return;
    const auto region = note.exprLfos[index];
    note.exprLfos.erase (note.exprLfos.begin() + static_cast<std::ptrdiff_t> (index));
    dropOwnPointsOf (note, region);
}
