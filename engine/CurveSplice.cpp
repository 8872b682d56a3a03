#include "engine/CurveSplice.h"

#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace
{
constexpr auto nearWithinRounding = sameTimeWithinRounding;

bool samePlace (const PitchPoint& a, const PitchPoint& b) noexcept
{
    return nearWithinRounding (a.time, b.time) && nearWithinRounding (a.value, b.value);
}

bool samePoint (const PitchPoint& a, const PitchPoint& b) noexcept
{
    const auto near = nearWithinRounding;
    return samePlace (a, b) && near (a.handleInX, b.handleInX) && near (a.handleInY, b.handleInY)
        && near (a.handleOutX, b.handleOutX) && near (a.handleOutY, b.handleOutY);
}
} // namespace

PointList& CurveSplice::curveOf (NoteData& note) const noexcept
{
    return expression.has_value() ? note.expressionPoints (*expression) : note.pitchPoints;
}

const PointList& CurveSplice::curveOf (const NoteData& note) const noexcept
{
    return expression.has_value() ? note.expressionPoints (*expression) : note.pitchPoints;
}

bool sameTimeWithinRounding (double a, double b) noexcept
{
    return std::abs (a - b) <= 1.0e-7;
}

namespace
{
// How many points of `list` stand at a time of `curve`, within rounding; both in time order.
int timesShared (const PointList& list, const PointList& curve) noexcept
{
    int shared = 0;
    for (size_t i = 0, j = 0; i < list.size() && j < curve.size();)
    {
        const double a = list[i].time, b = curve[j].time;
        if (sameTimeWithinRounding (a, b))
        {
            ++shared;
            ++i;
            ++j;
        }
        else if (a < b)
        {
            ++i;
        }
        else
        {
            ++j;
        }
    }
    return shared;
}
} // namespace

bool pointsKeptTheirBeats (const PointList& before, double oldStart, double oldLength, const PointList& now, double newStart,
                           double newLength)
{
    auto atTheirBeats = before;
    keepBeatsThroughRetiming (atTheirBeats, oldStart, oldLength, newStart, newLength, CurveReading::held);
    return timesShared (before, now) <= timesShared (atTheirBeats, now);
}

bool sameCurveWithinRounding (const PointList& a, const PointList& b) noexcept
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), samePoint);
}

std::set<int> pointsAtTheSamePlaces (const PointList& shown, const std::set<int>& indices, const PointList& now)
{
    std::set<int> found;
    int from = 0;
    for (const int i : indices)
    {
        if (i < 0 || i >= (int) shown.size())
            continue;
        for (int j = from; j < (int) now.size(); ++j)
            if (samePlace (shown[(size_t) i], now[(size_t) j]))
            {
                found.insert (j);
                from = j + 1;
                break;
            }
    }
    return found;
}

int putStretchBack (PointList& curve, const PointList& shown, int at, int count, const PointList& stretch)
{
    const int n = (int) curve.size(), w = (int) shown.size();
    at = std::clamp (at, 0, w);
    count = std::clamp (count, 0, w - at);
    const int after = w - at - count;

    // What is left as the preview wrote it at both ends of the curve.
    const int common = std::min (n, w);
    int prefix = 0;
    while (prefix < common && samePoint (curve[(size_t) prefix], shown[(size_t) prefix]))
        ++prefix;
    int suffix = 0;
    while (suffix < common - prefix && samePoint (curve[(size_t) (n - 1 - suffix)], shown[(size_t) (w - 1 - suffix)]))
        ++suffix;

    int k = -1, replaced = count;
    if (prefix >= at + count)
        k = at;                                    // edited after the preview's points, if at all
    else if (suffix >= count + after)
        k = n - after - count;                     // edited before them
    else if (prefix >= at && suffix >= after)
    {
        k = at;                                    // edited among them
        replaced = n - at - after;
    }

    if (k >= 0)
    {
        curve.erase (curve.begin() + k, curve.begin() + k + replaced);
        curve.insert (curve.begin() + k, stretch.begin(), stretch.end());
        return k;
    }

    // Edited on both sides: the preview's points are told by their times.
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int i = at; i < at + count; ++i)
    {
        lo = std::min (lo, shown[(size_t) i].time);
        hi = std::max (hi, shown[(size_t) i].time);
    }
    for (const auto& p : stretch)
    {
        lo = std::min (lo, p.time);
        hi = std::max (hi, p.time);
    }
    if (! (lo <= hi))
        return n; // nothing of the preview to take out, nothing to put back
    PointList rebuilt;
    for (const auto& p : curve)
        if (p.time < lo)
            rebuilt.push_back (p);
    k = (int) rebuilt.size();
    rebuilt.insert (rebuilt.end(), stretch.begin(), stretch.end());
    for (const auto& p : curve)
        if (p.time > hi)
            rebuilt.push_back (p);
    curve = std::move (rebuilt);
    return k;
}

void keepBeatsOf (PointList& points, const NoteData& written, const NoteData& current, CurveReading reading)
{
    if (current.lengthBeats != written.lengthBeats)
        keepBeatsThroughRetiming (points, written.startBeat, written.lengthBeats, current.startBeat, current.lengthBeats, reading);
}

namespace
{
// Where each point of `points` stands once keepBeatsThroughRetiming brings the list from a note
// of (`oldStart`, `oldLength`) to (`newStart`, `newLength`): its index in the retimed list, -1
// where it lay beyond the new edges. The points the retiming divides the curve with at an edge
// are nobody's.
std::vector<int> placesThroughRetiming (const PointList& points, double oldStart, double oldLength, double newStart,
                                        double newLength, CurveReading reading)
{
    // Each point marked by its place, in a copy retimed as the list is: the retiming keeps a
    // point's key, and gives the points it adds none.
    auto marked = points;
    for (size_t i = 0; i < marked.size(); ++i)
        marked[i].key = (uint32_t) (i + 1);
    keepBeatsThroughRetiming (marked, oldStart, oldLength, newStart, newLength, reading);
    std::vector<int> places (points.size(), -1);
    for (size_t j = 0; j < marked.size(); ++j)
        if (const auto mark = (size_t) marked[j].key; mark >= 1 && mark <= places.size() && places[mark - 1] < 0)
            places[mark - 1] = (int) j;
    return places;
}

// Where a run of `count` points of a list from `at` stands once retimed, as (at, count) in the
// retimed list of `size` points (`places` as placesThroughRetiming gives them): from its first
// point still there to its last, with the points an edge that fell inside the run divided it with,
// and with `withSegmentsBeside` those an edge in the segment entering or leaving it divided that
// segment with; where it stood when none of it is left.
std::pair<int, int> runThroughRetiming (const std::vector<int>& places, int at, int count, int size, bool withSegmentsBeside = false)
{
    const int n = (int) places.size();
    at = std::clamp (at, 0, n);
    count = std::clamp (count, 0, n - at);
    const auto dropped = [&places] (int i) { return places[(size_t) i] < 0; };

    // Its points still there; none: where it stood, after the last point before it still there.
    int first = -1, last = -1;
    for (int i = at; i < at + count; ++i)
        if (! dropped (i))
        {
            first = first < 0 ? places[(size_t) i] : first;
            last = places[(size_t) i];
        }
    if (first < 0)
    {
        first = 0;
        for (int i = 0; i < at; ++i)
            if (! dropped (i))
                first = places[(size_t) i] + 1;
        first = std::min (first, size);
        last = first - 1;
    }

    // The points the retiming added (an edge's division) beside it are its own where the edge
    // fell inside it, or in the segment entering or leaving it when asked.
    std::vector<bool> someones ((size_t) std::max (size, 0), false);
    for (const int p : places)
        if (p >= 0 && p < size)
            someones[(size_t) p] = true;
    const bool startInside = count > 0 && dropped (at);
    const bool endInside = count > 0 && dropped (at + count - 1);
    if (startInside || (withSegmentsBeside && (at == 0 || dropped (at - 1))))
        while (first > 0 && ! someones[(size_t) first - 1])
            --first;
    if (endInside || (withSegmentsBeside && (at + count == n || dropped (at + count))))
        while (last + 1 < size && ! someones[(size_t) last + 1])
            ++last;
    return { first, std::max (0, last - first + 1) };
}
} // namespace

SegmentPlaces retimeSegment (PointList& saved, PointList& shown, const SegmentPlaces& segment, double oldStart, double oldLength,
                             double newStart, double newLength, CurveReading reading)
{
    const auto savedPlaces = placesThroughRetiming (saved, oldStart, oldLength, newStart, newLength, reading);
    const auto shownPlaces = placesThroughRetiming (shown, oldStart, oldLength, newStart, newLength, reading);
    keepBeatsThroughRetiming (saved, oldStart, oldLength, newStart, newLength, reading);
    keepBeatsThroughRetiming (shown, oldStart, oldLength, newStart, newLength, reading);
    const auto placeOf = [&savedPlaces] (int index)
    { return index >= 0 && index < (int) savedPlaces.size() ? savedPlaces[(size_t) index] : -1; };
    SegmentPlaces now;
    now.from = placeOf (segment.from);
    now.to = placeOf (segment.to);
    std::tie (now.shownAt, now.shownCount) = runThroughRetiming (shownPlaces, segment.shownAt, segment.shownCount, (int) shown.size());
    return now;
}

PointList curveWithoutSplice (const NoteData& current, const NoteData& written, const CurveSplice& splice)
{
    const auto reading = splice.expression.has_value() ? CurveReading::held : CurveReading::pitch;
    auto shown = splice.curveOf (written);
    auto stretch = splice.stretch;
    int at = splice.at, count = splice.count;
    if (current.lengthBeats != written.lengthBeats && at >= 0 && count >= 0 && at + count <= (int) shown.size())
    {
        // A trim or a resize since: the edges drop the points beyond them and divide the curve
        // there, which moves every index. The preview's points are followed to where they went,
        // and the stretch is retimed in its place in the curve, as the user's curve is trimmed:
        // an edge in the segment entering or leaving the preview divides the user's segment there.
        auto around = shown;
        around.erase (around.begin() + at, around.begin() + at + count);
        around.insert (around.begin() + at, stretch.begin(), stretch.end());
        const double s0 = written.startBeat, l0 = written.lengthBeats, s1 = current.startBeat, l1 = current.lengthBeats;
        const auto shownPlaces = placesThroughRetiming (shown, s0, l0, s1, l1, reading);
        const auto aroundPlaces = placesThroughRetiming (around, s0, l0, s1, l1, reading);
        keepBeatsOf (shown, written, current, reading);
        keepBeatsOf (around, written, current, reading);
        const auto [stretchAt, stretchCount] = runThroughRetiming (aroundPlaces, at, (int) stretch.size(), (int) around.size(), true);
        std::tie (at, count) = runThroughRetiming (shownPlaces, at, count, (int) shown.size(), true);
        stretch.assign (around.begin() + stretchAt, around.begin() + stretchAt + stretchCount);
    }

    auto curve = splice.curveOf (current);
    const int k = putStretchBack (curve, shown, at, count, stretch);
    // The ends the preview added are the stretch's ends (it spans a curve of two points).
    if (stretch.size() >= 2 && k + (int) stretch.size() <= (int) curve.size())
    {
        if (splice.dropLast)
            curve.erase (curve.begin() + k + (int) stretch.size() - 1);
        if (splice.dropFirst)
            curve.erase (curve.begin() + k);
    }
    return curve;
}
