#include "generators/WaveformShapes.h"

namespace
{
PitchPoint point (double t, double v, double inX = 0, double inY = 0, double outX = 0, double outY = 0)
{
    PitchPoint p;
    p.time = t;
    p.value = v;
    p.handleInX = inX;
    p.handleInY = inY;
    p.handleOutX = outX;
    p.handleOutY = outY;
    return p;
}

// Handle length that makes a cubic bezier follow a quarter sine: 0.091 of a cycle in time
// and 0.524 in value where the curve crosses zero.
constexpr double hx = 0.091;
constexpr double hy = 0.524;
} // namespace

PointList makeSineShape()
{
    return { point (0.0, 0.0, 0, 0, hx, hy),
             point (0.25, 1.0, -hx, 0, hx, 0),
             point (0.5, 0.0, -hx, hy, hx, -hy),
             point (0.75, -1.0, -hx, 0, hx, 0),
             point (1.0, 0.0, -hx, -hy, 0, 0) };
}

PointList makeTriangleShape()
{
    return { point (0.0, 0.0), point (0.25, 1.0), point (0.75, -1.0), point (1.0, 0.0) };
}

PointList makeSawShape()
{
    return { point (0.0, 0.0), point (0.48, 1.0), point (0.52, -1.0), point (1.0, 0.0) };
}

PointList makeSquareShape()
{
    return { point (0.0, 1.0),    point (0.245, 1.0), point (0.255, -1.0),
             point (0.745, -1.0), point (0.755, 1.0), point (1.0, 1.0) };
}

PointList makeFlatShape()
{
    return { point (0.0, 1.0), point (1.0, 1.0) };
}
