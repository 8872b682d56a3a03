#include "engine/CurveBounds.h"

#include <algorithm>
#include <cmath>

namespace
{
bool withinBand (double v) noexcept
{
    return std::abs (v) <= maxCurveValue;
}

// Whether the point's value and its handles' ends lie within the band (a value that is not a
// number does not).
bool heldAlready (const PitchPoint& p) noexcept
{
    return withinBand (p.value) && withinBand (p.handleInY) && withinBand (p.handleOutY) && withinBand (p.value + p.handleInY)
           && withinBand (p.value + p.handleOutY);
}

bool isStraight (const PitchPoint& a, const PitchPoint& b) noexcept
{
    return a.handleOutX == 0.0 && a.handleOutY == 0.0 && b.handleInX == 0.0 && b.handleInY == 0.0;
}

// Where the straight segment a -> b meets `bound`, when it crosses it within its span.
bool crossing (const PitchPoint& a, const PitchPoint& b, double bound, PitchPoint& at) noexcept
{
    if (! (b.time > a.time) || ! ((a.value - bound) * (b.value - bound) < 0.0))
        return false;
    at = PitchPoint {};
    at.time = a.time + (b.time - a.time) * (bound - a.value) / (b.value - a.value);
    at.value = bound;
    return true;
}

// A handle's value component held so that the handle's end lies within the band.
double heldHandle (double y, double value) noexcept
{
    return std::clamp (y, std::max (-maxCurveValue, -maxCurveValue - value), std::min (maxCurveValue, maxCurveValue - value));
}
} // namespace

void holdWithinCurveBounds (PointList& points)
{
    if (std::all_of (points.begin(), points.end(), heldAlready))
        return;

    PointList held;
    held.reserve (points.size() + 2);
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i > 0 && isStraight (points[i - 1], points[i]))
        {
            // The bounds the segment crosses, in the order it meets them.
            const auto& a = points[i - 1];
            const auto& b = points[i];
            const double first = b.value > a.value ? -maxCurveValue : maxCurveValue;
            PitchPoint at;
            for (const double bound : { first, -first })
                if (crossing (a, b, bound, at))
                    held.push_back (at);
        }
        held.push_back (points[i]);
    }
    for (auto& p : held)
    {
        p.value = std::clamp (p.value, -maxCurveValue, maxCurveValue);
        p.handleInY = heldHandle (p.handleInY, p.value);
        p.handleOutY = heldHandle (p.handleOutY, p.value);
    }
    points = std::move (held);
}
