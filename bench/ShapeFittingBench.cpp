#include "generators/BrushStrokeFit.h"
#include "generators/CurveSimplify.h"
#include "tests/support/Points.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// A hand-drawn line over four beats: a slow swoop with a fast wobble and jitter, as the mouse
// gives it.
std::vector<StrokeSample> drawnStroke (int samples)
{
    std::vector<StrokeSample> stroke;
    stroke.reserve ((size_t) samples);
    for (int i = 0; i < samples; ++i)
    {
        const double t = (double) i / (samples - 1);
        const double jitter = ((i * 7919) % 13 - 6) * 0.004;
        stroke.emplace_back (1.0 + 4.0 * t, 62.0 + 4.0 * std::sin (t * 3.1) + 0.6 * std::sin (t * 40.0) + jitter);
    }
    return stroke;
}

void BM_FitBrushStroke (benchmark::State& state)
{
    const auto stroke = drawnStroke ((int) state.range (0));
    const auto snap = [] (double beat) { return std::round (beat * 4.0) / 4.0; };
    for (auto _ : state)
        benchmark::DoNotOptimize (fitBrushStroke (stroke, snap));
}
BENCHMARK (BM_FitBrushStroke)->Arg (2000)->Unit (benchmark::kMicrosecond);

// A recorded bend: many points with small steps, the case the simplify dialog is opened for.
NoteData denselyBentNote (int points)
{
    NoteData note = makeNote (60, 0.0, 4.0);
    for (int i = 0; i < points; ++i)
    {
        const double t = (double) i / (points - 1);
        note.pitchPoints.push_back (pt (t, 2.0 * std::sin (t * 9.0) + 0.3 * std::sin (t * 57.0)));
    }
    return note;
}

void BM_SimplifyPitchCurve (benchmark::State& state)
{
    const auto note = denselyBentNote ((int) state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (simplifyPitchCurve (note, 12));
}
BENCHMARK (BM_SimplifyPitchCurve)->Arg (1000)->Unit (benchmark::kMicrosecond);
} // namespace
