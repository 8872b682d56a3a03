/*
 * Reduces a freehand stroke to a note with a few bezier points. fitBrushStroke derives start,
 * length and pitch, then rewrites the stroke as samples sorted by note time. The reduction marks
 * the samples worth keeping, initialPoints gives those handles, and refine measures each segment
 * against the samples and splits the poor ones. The steps pass sample indices to one another and
 * search by time, so the samples must stay sorted and unchanged once built.
 */
#include "generators/BrushStrokeFit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double reductionTolerance = 0.3;
constexpr double splitError = 0.12;
constexpr int refinementPasses = 3;

// dt and dv are the tangent across the point; a bezier handle is a third of it, stored as an
// offset from the point. With dt 0.3 and dv 1.5 the outgoing handle is (0.1, 0.5) and the incoming
// one its negative. The ends of the curve get only the handle that faces inwards.
PitchPoint pointWithTangent (const CurveSample& s, double dt, double dv, bool inHandle, bool outHandle)
{
    PitchPoint p;
    p.time = s.x;
    p.value = s.y;
    if (inHandle)
    {
        p.handleInX = -dt / 3.0;
        p.handleInY = -dv / 3.0;
    }
    if (outHandle)
    {
        p.handleOutX = dt / 3.0;
        p.handleOutY = dv / 3.0;
    }
    return p;
}

// At least one sample must be marked, because the front and back points are written at the end. At
// either end the point itself stands in for the missing neighbour.
PointList initialPoints (const std::vector<CurveSample>& samples, const std::vector<bool>& keep)
{
    std::vector<int> marked;
    for (size_t i = 0; i < keep.size(); ++i)
        if (keep[i])
            marked.push_back ((int) i);

    PointList points;
    for (size_t j = 0; j < marked.size(); ++j)
    {
        const auto& prev = samples[(size_t) marked[j == 0 ? 0 : j - 1]];
        const auto& next = samples[(size_t) marked[std::min (j + 1, marked.size() - 1)]];
        points.push_back (pointWithTangent (samples[(size_t) marked[j]], 0.5 * (next.x - prev.x),
                                            0.5 * (next.y - prev.y), j != 0, j + 1 != marked.size()));
    }

    // The curve has to span the whole note even where the samples do not: an unsnapped stroke 0.1
    // beats wide in a note of the minimum 0.25 ends at 0.4.
    points.front().time = 0.0;
    points.back().time = 1.0;
    return points;
}

// The split point of a segment that fits badly: the sample farthest from the straight line
// between its ends, or the middle sample when none strays from it.
PitchPoint splitPoint (const std::vector<CurveSample>& samples, int first, int last, const PitchPoint& a,
                       const PitchPoint& b)
{
    int split = -1;
    double worst = 0.0;
    // Not zero here: refine asks for a split only after fitBezierSegmentError found an error, and
    // that returns 0 for segments without width.
    const double dt = b.time - a.time;
    for (int k = first + 1; k <= last - 1; ++k)
    {
        const auto& s = samples[(size_t) k];
        const double line = a.value + (s.x - a.time) / dt * (b.value - a.value);
        const double deviation = std::abs (s.y - line);
        if (deviation > worst)
        {
            worst = deviation;
            split = k;
        }
    }
    if (split < 0)
        split = (first + last) / 2;

    // The tangent is taken over three samples to either side, fewer at the ends of the stroke, so
    // one jittery sample does not set the direction.
    const int lastIndex = (int) samples.size() - 1;
    const auto& before = samples[(size_t) std::max (split - 3, 0)];
    const auto& after = samples[(size_t) std::min (split + 3, lastIndex)];
    return pointWithTangent (samples[(size_t) split], 0.5 * (after.x - before.x), 0.5 * (after.y - before.y), true,
                             true);
}

// Each pass adds at most one point per segment, so three passes turn one segment into at most
// eight. New points go into next, since a and b refer into points.
PointList refine (const std::vector<CurveSample>& samples, PointList points)
{
    for (int pass = 0; pass < refinementPasses; ++pass)
    {
        PointList next;
        bool added = false;

        for (size_t i = 0; i < points.size(); ++i)
        {
            next.push_back (points[i]);
            if (i + 1 == points.size())
                break;

            const auto& a = points[i];
            const auto& b = points[i + 1];

            // Samples are sorted by t, so the ones inside the segment form one run.
            const auto lo = std::lower_bound (samples.begin(), samples.end(), a.time,
                                              [] (const CurveSample& s, double t) { return s.x < t; });
            const auto hi = std::upper_bound (samples.begin(), samples.end(), b.time,
                                              [] (double t, const CurveSample& s) { return t < s.x; });
            if (lo >= hi)
                continue;

            const int first = (int) (lo - samples.begin());
            const int last = (int) (hi - samples.begin()) - 1;
            if (fitBezierSegmentError (samples, first, last, a, b) > splitError)
            {
                next.push_back (splitPoint (samples, first, last, a, b));
                added = true;
            }
        }

        if (! added)
            break;

        std::stable_sort (next.begin(), next.end(),
                          [] (const PitchPoint& x, const PitchPoint& y) { return x.time < y.time; });
        points = std::move (next);
    }
    return points;
}
} // namespace

double cubicBezierValue (double t, double p0, double p1, double p2, double p3) noexcept
{
    const double u = 1.0 - t;
    return u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
}

void reduceStrokeRdp (const std::vector<CurveSample>& samples, int first, int last, double tolerance,
                      std::vector<bool>& keep)
{
    markDouglasPeucker (samples, first, last, tolerance, keep);
}

// The distance is measured in pitch at equal time, so each sample first needs the curve parameter
// u whose x matches its time. Newton steps find it, starting from the time itself; with handles a
// third of the width long, x equals u and the first test already ends the loop.
double fitBezierSegmentError (const std::vector<CurveSample>& samples, int first, int last, const PitchPoint& a,
                              const PitchPoint& b)
{
    const double dx = b.time - a.time;
    if (dx < 1e-10)
        return 0.0;

    // Limiting both handle positions to 0..1 keeps x from running backwards along the segment, so
    // a time does not match several pitches.
    const double o = std::clamp (a.handleOutX / dx, 0.0, 1.0);
    const double m = std::clamp (1.0 + b.handleInX / dx, 0.0, 1.0);

    double worst = 0.0;
    for (int k = first; k <= last; ++k)
    {
        const auto& s = samples[(size_t) k];
        const double r = std::clamp ((s.x - a.time) / dx, 0.0, 1.0);

        double u = r;
        for (int step = 0; step < 6; ++step)
        {
            const double x = cubicBezierValue (u, 0.0, o, m, 1.0);
            const double slope = 6.0 * (1.0 - u) * u * (m - o) + 3.0 * (1.0 - u) * (1.0 - u) * o + 3.0 * u * u * (1.0 - m);
            if (std::abs (x - r) < 1e-4 || std::abs (slope) < 1e-6)
                break;
            u = std::clamp (u - (x - r) / slope, 0.0, 1.0);
        }

        const double y = cubicBezierValue (u, a.value, a.value + a.handleOutY, b.value + b.handleInY, b.value);
        worst = std::max (worst, std::abs (y - s.y));
    }
    return worst;
}

std::optional<BrushStrokeNote> fitBrushStroke (const std::vector<StrokeSample>& stroke,
                                               const std::function<double (double)>& snapBeat)
{
    if (stroke.size() < 2)
        return std::nullopt;

    double minBeat = stroke.front().first, maxBeat = minBeat, pitchSum = 0.0;
    for (const auto& [beat, pitch] : stroke)
    {
        minBeat = std::min (minBeat, beat);
        maxBeat = std::max (maxBeat, beat);
        pitchSum += pitch;
    }

    BrushStrokeNote note;
    note.startBeat = std::max (0.0, snapBeat ? snapBeat (minBeat) : minBeat);
    note.lengthBeats = std::max (0.25, maxBeat - minBeat);
    note.noteNumber = (int) std::clamp (std::round (pitchSum / (double) stroke.size()), 0.0, 127.0);

    auto sorted = stroke;
    std::stable_sort (sorted.begin(), sorted.end(), [] (const auto& x, const auto& y) { return x.first < y.first; });

    std::vector<CurveSample> samples;
    samples.reserve (sorted.size());
    // A snapped start can push samples outside the note, so times are clamped: a stroke from 1.1
    // to 2.1 snapped to 1.0 has length 1, and its last sample lands at 1.1 and becomes 1.
    for (const auto& [beat, pitch] : sorted)
        samples.push_back ({ std::clamp ((beat - note.startBeat) / note.lengthBeats, 0.0, 1.0), pitch - note.noteNumber });

    std::vector<bool> keep (samples.size(), false);
    // With both ends marked, initialPoints has at least two points to work with, whatever the
    // reduction drops.
    keep.front() = true;
    keep.back() = true;
    reduceStrokeRdp (samples, 0, (int) samples.size() - 1, reductionTolerance, keep);

    note.points = refine (samples, initialPoints (samples, keep));
    return note;
}
