#include "engine/ChopExpansion.h"
#include "engine/Curves.h"
#include "engine/NoteData.h"
#include "tests/support/Points.h"

#include <benchmark/benchmark.h>

namespace
{

PitchPoint handledPoint (double time, double value, double handle)
{
    auto p = pt (time, value);
    p.handleInX = -handle;
    p.handleInY = 0.5;
    p.handleOutX = handle;
    p.handleOutY = -0.5;
    return p;
}

// Eight points, every segment a Bezier curve: the costly case for the Newton solve.
PointList bezierPitchCurve()
{
    PointList points;
    for (int i = 0; i < 8; ++i)
        points.push_back (handledPoint (i / 7.0, (i % 2 == 0 ? 3.0 : -2.0) * i, 0.05));
    return points;
}

NoteData expressiveNote()
{
    NoteData note;
    note.startBeat = 2.0;
    note.lengthBeats = 4.0;
    note.pitchPoints = bezierPitchCurve();
    for (auto* curve : { &note.pressurePoints, &note.slidePoints, &note.panPoints })
        for (int i = 0; i < 8; ++i)
            curve->push_back (pt (i / 7.0, (i % 3) / 2.0));
    return note;
}

// Positions stepped through the curve so each call solves a different segment.
constexpr int positionCount = 97;

void BM_EvaluatePitchCurveBezier8 (benchmark::State& state)
{
    const auto points = bezierPitchCurve();
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (evaluatePitchCurve (points, (i % positionCount) / double (positionCount - 1)));
        ++i;
    }
}
BENCHMARK (BM_EvaluatePitchCurveBezier8);

void BM_EvaluateExpressionCurveStraight8 (benchmark::State& state)
{
    const auto note = expressiveNote();
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (evaluateExpressionCurve (note.pressurePoints, (i % positionCount) / double (positionCount - 1)));
        ++i;
    }
}
BENCHMARK (BM_EvaluateExpressionCurveStraight8);

// What the renderer asks of one voice at one moment: pitch, pressure, slide and pan.
void BM_NoteLookupsAllFour (benchmark::State& state)
{
    const auto note = expressiveNote();
    int i = 0;
    for (auto _ : state)
    {
        const double beat = note.startBeat + note.lengthBeats * (i % positionCount) / double (positionCount - 1);
        benchmark::DoNotOptimize (note.pitchOffsetAtBeat (beat));
        benchmark::DoNotOptimize (note.pressureAtBeat (beat));
        benchmark::DoNotOptimize (note.slideAtBeat (beat));
        benchmark::DoNotOptimize (note.panAtBeat (beat));
        ++i;
    }
}
BENCHMARK (BM_NoteLookupsAllFour);

// A whole block's worth: 14 voices x 16 updates x 4 curves.
void BM_NoteLookupsOneBlock (benchmark::State& state)
{
    const auto note = expressiveNote();
    for (auto _ : state)
    {
        for (int voice = 0; voice < 14; ++voice)
            for (int step = 0; step < 16; ++step)
            {
                const double beat = note.startBeat + note.lengthBeats * (voice * 16 + step) / 224.0;
                benchmark::DoNotOptimize (note.pitchOffsetAtBeat (beat));
                benchmark::DoNotOptimize (note.pressureAtBeat (beat));
                benchmark::DoNotOptimize (note.slideAtBeat (beat));
                benchmark::DoNotOptimize (note.panAtBeat (beat));
            }
    }
}
BENCHMARK (BM_NoteLookupsOneBlock);

// The audio thread's per-block chop expansion into its reused list: 32 plain notes and
// 8 notes chopped into 8 slices with followed pitch curves.
void BM_ExpandChoppedNotesRefill (benchmark::State& state)
{
    NoteList notes;
    for (int i = 0; i < 40; ++i)
    {
        auto note = expressiveNote();
        note.id = i + 1;
        if (i % 5 == 0)
        {
            note.chopEnabled = true;
            for (int b = 0; b <= 8; ++b)
                note.chop.slicePositions.push_back (b / 8.0);
        }
        notes.push_back (note);
    }

    NoteList out;
    expandChoppedNotes (notes, out);
    for (auto _ : state)
    {
        expandChoppedNotes (notes, out);
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["notesOut"] = static_cast<double> (out.size());
}
BENCHMARK (BM_ExpandChoppedNotesRefill);
} // namespace
