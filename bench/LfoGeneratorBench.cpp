#include "engine/LfoGenerator.h"
#include "generators/WaveformShapes.h"
#include "tests/support/Points.h"

#include <benchmark/benchmark.h>

namespace
{
// The LFO dialog regenerates on every step of a slider or curve drag, so one call must stay
// far inside a frame (goal: under 1 ms).
PitchLfoRegion enveloped (double cycles)
{
    PitchLfoRegion r;
    r.t0 = 0.1;
    r.t1 = 0.9;
    r.p0 = 0.0;
    r.p1 = 3.0;
    r.cycles = cycles;
    r.depth = 2.0;
    r.shapePoints = makeSineShape();
    // A swell and a slow-down drawn with bezier handles, as a user would shape them.
    r.depthPoints = { pt (0, 0, 0, 0, 0.2, 0.3), pt (0.5, 1, -0.1, 0, 0.1, 0), pt (1, 0.2, -0.2, 0.1, 0, 0) };
    r.speedPoints = { pt (0, 1), pt (0.6, 0.7, -0.1, 0.1, 0.1, -0.1), pt (1, 0.3) };
    return r;
}

void BM_LfoPoints64CyclesWithEnvelopes (benchmark::State& state)
{
    const auto region = enveloped (64.0);
    const auto base = [] (double t) { return 2.0 * t * t; };
    for (auto _ : state)
        benchmark::DoNotOptimize (generateLfoPoints (region, base));
}
BENCHMARK (BM_LfoPoints64CyclesWithEnvelopes)->Unit (benchmark::kMicrosecond);

// Without a speed curve the shape's points are copied per cycle.
void BM_LfoPoints64CyclesShapeCopies (benchmark::State& state)
{
    auto region = enveloped (64.0);
    region.speedPoints.clear();
    for (auto _ : state)
        benchmark::DoNotOptimize (generateLfoPoints (region, {}));
}
BENCHMARK (BM_LfoPoints64CyclesShapeCopies)->Unit (benchmark::kMicrosecond);
} // namespace
