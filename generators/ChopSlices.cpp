/*
 * Turns a density over a note's length into slice boundaries by summing it into a running area and
 * finding where that area reaches equal shares of the total. The speed curve version only wraps
 * evaluateCurve as a density and leaves the cutting to the general one.
 */
#include "generators/ChopSlices.h"

#include "engine/Curves.h"

#include <algorithm>
#include <array>

std::vector<double> computeSlicePositions (const PointList& speedCurve, int slices)
{
    return slicePositionsForDensity ([&speedCurve] (double x) { return evaluateCurve (speedCurve, x); }, slices);
}

std::vector<double> slicePositionsForDensity (const std::function<double (double)>& densityAt, int slices)
{
    std::vector<double> positions;
    if (slices < 2)
        return positions;

    constexpr int steps = 256;
    std::array<double, steps + 1> cumulative {};
    for (int i = 0; i < steps; ++i)
    {
        const double x = (i + 0.5) / steps;
        const double density = std::clamp (densityAt (x), 0.05, 4.0);
        cumulative[(size_t) i + 1] = cumulative[(size_t) i] + density / steps;
    }

    const double total = cumulative[steps];
    if (total < 0.001)
        return positions;

    positions.reserve ((size_t) slices + 1);
    for (int i = 0; i <= slices; ++i)
    {
        // With a flat density of 1 and 4 slices, the target for i = 1 is 0.25, the search stops at
        // cumulative[64], j is 63 and the position is (63 + 1) / 256 = 0.25.
        const double target = (double) i / slices * total;
        // The search skips entry 0, so j cannot go below 0 and a target of 0 gives position 0.
        const auto it = std::lower_bound (cumulative.begin() + 1, cumulative.end(), target);
        if (it == cumulative.end())
        {
            positions.push_back (1.0);
            continue;
        }

        const auto j = (size_t) (it - cumulative.begin()) - 1;
        positions.push_back (((double) j + (target - cumulative[j]) / (cumulative[j + 1] - cumulative[j] + 1e-12)) / steps);
    }

    return positions;
}
