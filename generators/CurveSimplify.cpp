/*
 * Reduces curves to fewer points with the Ramer-Douglas-Peucker method, searching for the
 * tolerance that gives the wanted count. The two pitch functions sample the sounding pitch at even
 * steps, reduce the samples and fit new handles to those kept, while reducePointsToCount reduces
 * the points themselves. All three go through fitCountByTolerance, which tries tolerances with
 * countKeptPoints and fetches the final choice with keptPointIndices; both rely on keepFlags and
 * markDouglasPeucker.
 */
#include "generators/CurveSimplify.h"

#include "engine/Curves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Measured in the samples' y units, so 8 cents on a pitch curve.
constexpr double flatThreshold = 0.08;

double length (double x, double y)
{
    return std::sqrt (x * x + y * y);
}

double distanceToSegment (const CurveSample& p, const CurveSample& a, double dx, double dy, double lengthSquared)
{
    // The two ends coincide, so there is no direction to project on and the distance to that one
    // point is used.
    if (lengthSquared < 1e-12)
        return length (p.x - a.x, p.y - a.y);

    // t is where the sample projects onto the segment, clamped to its ends. For (0.5, 3) against
    // the segment from (0, 0) to (1, 1), t is 1.75 and becomes 1, so the distance is taken to (1,
    // 1), about 2.06.
    const double t = std::clamp (((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return length (p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The samples a reduction at `tolerance` keeps: the first, the last and each one `held` names
// (none when it is empty), and between each two of those the ones the reduction finds.
std::vector<bool> keepFlags (const std::vector<CurveSample>& samples, double tolerance, const std::vector<bool>& held)
{
    std::vector<bool> keep (samples.size(), false);
    for (size_t i = 0; i < held.size() && i < keep.size(); ++i)
        keep[i] = held[i];
    // Both ends are pinned, so `samples` must not be empty.
    keep.front() = true;
    keep.back() = true;
    for (int first = 0, last = 1; last < (int) samples.size(); ++last)
        if (keep[(size_t) last])
        {
            // This sets flags only between first and last, behind the loop's position, so the loop
            // stops just at the ends and the held samples.
            markDouglasPeucker (samples, first, last, tolerance, keep);
            first = last;
        }
    return keep;
}

std::vector<int> indicesOf (const std::vector<bool>& keep)
{
    std::vector<int> indices;
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i])
            indices.push_back ((int) i);
    return indices;
}

// Finds the tolerance that keeps `target` samples (or the last one keeping fewer), then widens
// it, where a floor is given, while it still keeps too many. The samples `held` names are kept
// whatever the target.
std::vector<int> fitCountByTolerance (const std::vector<CurveSample>& samples, int target, double upperBound,
                                      std::optional<double> wideningFloor, const std::vector<bool>& held = {})
{
    // An infinite tolerance leaves just the ends and the held samples, which makes that count the
    // lowest reachable target.
    const auto countAt = [&samples, &held] (double tolerance) { return countKeptPoints (samples, tolerance, held); };
    // Never fewer than the samples that are kept whatever the tolerance.
    if (! held.empty())
        target = std::max (target, countAt (std::numeric_limits<double>::infinity()));
    // Bisection: lo is a tolerance that keeps too many samples, hi one assumed or found to keep
    // few enough. best stays 0 if no tested tolerance keeps few enough.
    double lo = 0.0, hi = upperBound, best = 0.0;
    for (int step = 0; step < 50; ++step)
    {
        const double mid = (lo + hi) / 2.0;
        const int count = countAt (mid);
        if (count > target)
        {
            lo = mid;
            continue;
        }

        // Keeping fewer than the target is acceptable, but the search goes on below mid for a
        // tolerance that keeps more.
        best = mid;
        hi = mid;
        if (count == target)
            break;
    }

    double tolerance = best;
    auto kept = keptPointIndices (samples, tolerance, held);

    if (wideningFloor)
    {
        while ((int) kept.size() > target && tolerance < upperBound)
        {
            // The floor gets the growth started, since 0 * 1.1 would stay 0 and the loop would
            // never end.
            tolerance = std::max (tolerance * 1.1, *wideningFloor);
            kept = keptPointIndices (samples, tolerance, held);
        }
    }

    return kept;
}

// The pitch a note sounds at note time t, its LFO regions included; 0 for a note too short to
// carry a curve.
double effectivePitch (const NoteData& note, double t)
{
    // Avoids evaluating the curve of a note with next to no length.
    if (note.lengthBeats < 1e-4)
        return 0.0;
    return note.pitchOffsetAt (t);
}

// Points through the kept samples, each with handles a third of the way to its neighbours' half
// difference; sides whose span is flat get none. `toTime` maps a sample's x to note time and
// `xScale` scales handle x the same way.
template <typename ToTime>
PointList fitHandles (const std::vector<CurveSample>& samples, const std::vector<int>& kept, ToTime toTime,
                      double xScale)
{
    PointList points;
    points.reserve (kept.size());

    for (size_t j = 0; j < kept.size(); ++j)
    {
        const bool isFirst = j == 0;
        const bool isLast = j + 1 == kept.size();
        const int here = kept[j];
        const int prev = isFirst ? here : kept[j - 1];
        const int next = isLast ? here : kept[j + 1];

        double dx = 0.0, dy = 0.0;
        // At the first and last point one neighbour is the point itself, so the difference covers
        // a single span. For neighbours at x 0.2 and 0.6 with values 0 and 3, dx is 0.2 and dy
        // 1.5, giving handles of about 0.067 and 0.5 when xScale is 1.
        if (prev != next)
        {
            dx = (samples[(size_t) next].x - samples[(size_t) prev].x) / 2.0 * xScale;
            dy = (samples[(size_t) next].y - samples[(size_t) prev].y) / 2.0;
        }

        // This looks at every sample in the span, not just its ends, so a bump between two equal
        // ends still counts as movement.
        const bool flatNext = ! isLast && isFlatRange (samples, here, next);
        const bool flatPrev = ! isFirst && isFlatRange (samples, prev, here);

        PitchPoint p;
        p.time = toTime (samples[(size_t) here].x);
        p.value = samples[(size_t) here].y;
        if (! isLast && ! flatNext)
        {
            p.handleOutX = dx / 3.0;
            p.handleOutY = dy / 3.0;
        }
        if (! isFirst && ! flatPrev)
        {
            p.handleInX = -dx / 3.0;
            p.handleInY = -dy / 3.0;
        }
        // An inner point with one flat side has a handle on the other side only, so the pair
        // cannot be treated as mirrored.
        p.handlesBroken = ! isFirst && ! isLast && flatPrev != flatNext;
        points.push_back (p);
    }

    return points;
}
} // namespace

void markDouglasPeucker (const std::vector<CurveSample>& samples, int first, int last, double tolerance,
                         std::vector<bool>& keep)
{
    // The part left of the split recurses and the right part continues in this loop, which saves
    // one of the two recursive calls. Neighbouring samples have nothing between them and end it.
    while (last - first >= 2)
    {
        const auto& a = samples[(size_t) first];
        const auto& b = samples[(size_t) last];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;

        double farthest = 0.0;
        int index = -1;
        for (int i = first + 1; i < last; ++i)
        {
            const double d = distanceToSegment (samples[(size_t) i], a, dx, dy, lengthSquared);
            // The strict comparison lets the earlier of two equally far samples win.
            if (d > farthest)
            {
                farthest = d;
                index = i;
            }
        }

        // index stays -1 when every sample lies exactly on the segment, so even a tolerance of 0
        // drops those.
        if (index < 0 || ! (farthest > tolerance))
            return;

        keep[(size_t) index] = true;
        markDouglasPeucker (samples, first, index, tolerance, keep);
        first = index;
    }
}

int countKeptPoints (const std::vector<CurveSample>& samples, double tolerance, const std::vector<bool>& held)
{
    // Must come before keepFlags, which writes to the first and last flag.
    if (samples.size() < 2)
        return (int) samples.size();

    const auto keep = keepFlags (samples, tolerance, held);
    return (int) std::count (keep.begin(), keep.end(), true);
}

std::vector<int> keptPointIndices (const std::vector<CurveSample>& samples, double tolerance, const std::vector<bool>& held)
{
    return indicesOf (keepFlags (samples, tolerance, held));
}

bool isFlatRange (const std::vector<CurveSample>& samples, int first, int last)
{
    if (first >= last)
        return true;

    double lo = samples[(size_t) first].y, hi = lo;
    for (int i = first + 1; i <= last; ++i)
    {
        lo = std::min (lo, samples[(size_t) i].y);
        hi = std::max (hi, samples[(size_t) i].y);
    }
    // A span of exactly the threshold is not flat.
    return hi - lo < flatThreshold;
}

PointList simplifyPitchCurve (const NoteData& note, int targetCount)
{
    if (targetCount >= (int) note.pitchPoints.size())
        return note.pitchPoints;

    // 500 intervals need 501 samples, so both ends of the note are included.
    constexpr int intervals = 500;
    std::vector<CurveSample> samples ((size_t) intervals + 1);
    for (int k = 0; k <= intervals; ++k)
    {
        const double x = (double) k / intervals;
        samples[(size_t) k] = { x, effectivePitch (note, x) };
    }

    // Distances mix note time (0..1) with semitones, so differences in pitch dominate on curves
    // spanning several semitones. The target is raised to 2 because the two ends are always kept.
    const auto kept = fitCountByTolerance (samples, std::max (targetCount, 2), 24.0, 0.001);
    return fitHandles (samples, kept, [] (double x) { return clampUnit (x); }, 1.0);
}

PointList reducePointsToCount (const PointList& points, int targetCount, const std::vector<bool>& held)
{
    if (targetCount >= (int) points.size())
        return points;

    std::vector<CurveSample> samples;
    samples.reserve (points.size());
    for (const auto& p : points)
        samples.push_back ({ p.time, p.value });

    PointList result;
    // Samples and points share their indices here, so a kept index leads straight back to its
    // original point.
    for (const int i : fitCountByTolerance (samples, std::max (targetCount, 2), 1.0, 0.0001, held))
    {
        PitchPoint p;
        p.time = points[(size_t) i].time;
        p.value = points[(size_t) i].value;
        // Still the same point: a region lying on it stays on it.
        p.key = points[(size_t) i].key;
        result.push_back (p);
    }
    return result;
}

PointList simplifySelectedRange (const NoteData& note, const PointList& saved, const std::vector<int>& selected,
                                 int firstIndex,
                                 int lastIndex, int targetCount)
{
    const int count = (int) saved.size();
    // Only the size of `selected` matters; the range itself comes from firstIndex and lastIndex.
    if (targetCount >= (int) selected.size() || firstIndex < 0 || lastIndex >= count || firstIndex > lastIndex)
        return saved;

    const double from = saved[(size_t) firstIndex].time;
    // The minimum keeps the range from collapsing when its points share one time.
    const double span = std::max (0.001, saved[(size_t) lastIndex].time - from);

    // Sampling a copy that carries the saved points keeps repeated previews from reducing an
    // already reduced curve.
    NoteData source = note;
    source.pitchPoints = saved;

    constexpr int intervals = 300;
    std::vector<CurveSample> samples ((size_t) intervals + 1);
    for (int j = 0; j <= intervals; ++j)
    {
        const double x = (double) j / intervals;
        // x is a fraction of the range: with points at 0.2 and 0.6, x = 0.5 samples the note at
        // 0.4.
        samples[(size_t) j] = { x, effectivePitch (source, from + x * span) };
    }

    const auto kept = fitCountByTolerance (samples, targetCount, 24.0, std::nullopt);
    // The fit turns x back into note time, and handle widths need the same span factor or they
    // would be too long for the range.
    const auto fitted = fitHandles (samples, kept, [from, span] (double x) { return from + span * x; }, span);

    // The fitted points replace both end points of the range as well, so the tail starts at
    // lastIndex + 1.
    PointList result (saved.begin(), saved.begin() + firstIndex);
    result.insert (result.end(), fitted.begin(), fitted.end());
    result.insert (result.end(), saved.begin() + lastIndex + 1, saved.end());
    return result;
}
