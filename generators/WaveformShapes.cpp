/*
 * Builds fixed point lists for one cycle of a curve. The straight-edged shapes go through
 * cornerShape, which leaves all handles at zero; only the sine passes handles to shapePoint.
 */
#include "generators/WaveformShapes.h"

PitchPoint shapePoint (double time, double value, double inX, double inY, double outX, double outY)
{
    PitchPoint p;
    p.time = time;
    p.value = value;
    p.handleInX = inX;
    p.handleInY = inY;
    p.handleOutX = outX;
    p.handleOutY = outY;
    return p;
}

PointList cornerShape (std::initializer_list<std::pair<double, double>> points)
{
    PointList out;
    out.reserve (points.size());
    for (const auto& [t, v] : points)
        out.push_back (shapePoint (t, v));
    return out;
}

namespace
{
// Handle length that makes a cubic bezier follow a quarter sine: 0.091 of a cycle in time
// and 0.524 in value where the curve crosses zero.
constexpr double hx = 0.091;
constexpr double hy = 0.524;
} // namespace

PointList makeSineShape()
{
    // Handles are offsets from their point: the first puts a control point at (0.091, 0.524). In
    // and out handles of an inner point mirror each other, which keeps the curve smooth there, and
    // the last in-handle mirrors the first out-handle, so repeated cycles join smoothly.
    return { shapePoint (0.0, 0.0, 0, 0, hx, hy),
             shapePoint (0.25, 1.0, -hx, 0, hx, 0),
             shapePoint (0.5, 0.0, -hx, hy, hx, -hy),
             shapePoint (0.75, -1.0, -hx, 0, hx, 0),
             shapePoint (1.0, 0.0, -hx, -hy, 0, 0) };
}

PointList makeTriangleShape()
{
    return cornerShape ({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.75, -1.0 }, { 1.0, 0.0 } });
}

PointList makeSawShape()
{
    // The drop is a steep edge from 0.48 to 0.52, so each point has a time of its own.
    return cornerShape ({ { 0.0, 0.0 }, { 0.48, 1.0 }, { 0.52, -1.0 }, { 1.0, 0.0 } });
}

PointList makeSquareShape()
{
    return cornerShape ({ { 0.0, 1.0 }, { 0.245, 1.0 }, { 0.255, -1.0 }, { 0.745, -1.0 }, { 0.755, 1.0 }, { 1.0, 1.0 } });
}

PointList makeFlatShape()
{
    return cornerShape ({ { 0.0, 1.0 }, { 1.0, 1.0 } });
}
