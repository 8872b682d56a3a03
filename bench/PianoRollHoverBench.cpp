#include "pianoroll/interaction/CutTool.h"
#include "pianoroll/interaction/PointerHits.h"
#include "pianoroll/interaction/RollHover.h"
#include "pianoroll/interaction/RollHitTesting.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// 2,000 notes, each with a bent pitch curve of six bezier points, packed into the 32 beats and
// 25 rows on screen so that every mouse move finds dozens of curves near the pointer.
NoteList crowdedBentNotes()
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> start (0.0, 30.0), length (0.5, 3.0), bend (-3.0, 3.0);
    std::uniform_int_distribution<int> row (48, 72);

    NoteList notes;
    for (int i = 0; i < 2000; ++i)
    {
        NoteData n;
        n.id = i + 1;
        n.noteNumber = row (random);
        n.startBeat = start (random);
        n.lengthBeats = length (random);
        for (int k = 0; k < 6; ++k)
        {
            PitchPoint p;
            p.time = k / 5.0;
            p.value = bend (random);
            p.handleInX = -0.05;
            p.handleInY = 0.5;
            p.handleOutX = 0.05;
            p.handleOutY = -0.5;
            n.pitchPoints.push_back (p);
        }
        notes.push_back (std::move (n));
    }
    return notes;
}

RollViewValues benchView()
{
    RollViewValues v;
    v.width = 1600;
    v.height = 900;
    return v;
}

// The pencil's hover over the crowd: every test it runs on one mouse move, at a new pointer
// position each iteration.
void pencilHoverOverTwoThousandBentNotes (benchmark::State& state)
{
    const auto notes = crowdedBentNotes();
    const auto view = benchView();
    EditSelection selection;
    selection.selectedNoteId = 1000;
    float x = 100.0f;
    for (auto _ : state)
    {
        x = x > 1500.0f ? 100.0f : x + 13.0f;
        benchmark::DoNotOptimize (PointerHits::pencilHover (notes, view, selection, 0.0, x, 430.0f));
    }
}
BENCHMARK (pencilHoverOverTwoThousandBentNotes)->Unit (benchmark::kMicrosecond);

// The whole hover decision of one mouse move with the pencil over the crowd: the controls and
// panels first, then every pencil test in its order, the texts and the cursor.
void pencilHoverDecisionOverTwoThousandBentNotes (benchmark::State& state)
{
    const auto notes = crowdedBentNotes();
    const auto view = benchView();
    EditSelection selection;
    selection.selectedNoteId = 1000;
    HoverInputs in;
    in.view = &view;
    in.notes = notes;
    in.selection = &selection;
    in.timelineLengthBeats = 32.0;
    in.texts.keyText = [] (int) { return juce::String ("v"); };
    in.lane.top = 866.0f;
    float x = 100.0f;
    for (auto _ : state)
    {
        x = x > 1500.0f ? 100.0f : x + 13.0f;
        in.position = { x, 430.0f };
        benchmark::DoNotOptimize (decideHover (in));
    }
}
BENCHMARK (pencilHoverDecisionOverTwoThousandBentNotes)->Unit (benchmark::kMicrosecond);

// Every hover test run to its end on each move, as if none of them found anything: the upper
// bound of one mouse move.
void everyHoverTestOverTwoThousandBentNotes (benchmark::State& state)
{
    const auto notes = crowdedBentNotes();
    const auto view = benchView();
    const auto g = view.geometry();
    EditSelection selection;
    float x = 100.0f;
    for (auto _ : state)
    {
        x = x > 1500.0f ? 100.0f : x + 13.0f;
        bool endZone = false;
        for (const auto& n : notes)
            endZone = endZone || isInNoteEndZone (g, n, x, 430.0f);
        benchmark::DoNotOptimize (endZone);
        benchmark::DoNotOptimize (hitTestPitchPoint (g, notes, selection, x, 430.0f));
        benchmark::DoNotOptimize (hitTestNoteStart (g, notes, selection, x, 430.0f));
        benchmark::DoNotOptimize (hitTestCurveSegment (g, notes, x, 430.0f));
        benchmark::DoNotOptimize (hitTestNote (g, notes, selection, x, 430.0f, false, false));
    }
}
BENCHMARK (everyHoverTestOverTwoThousandBentNotes)->Unit (benchmark::kMicrosecond);

// The note hit test alone (press, drag and the double click ask it).
void noteHitOverTwoThousandBentNotes (benchmark::State& state)
{
    const auto notes = crowdedBentNotes();
    const auto g = benchView().geometry();
    const EditSelection none;
    float x = 100.0f;
    for (auto _ : state)
    {
        x = x > 1500.0f ? 100.0f : x + 13.0f;
        benchmark::DoNotOptimize (hitTestNote (g, notes, none, x, 430.0f, false, false));
    }
}
BENCHMARK (noteHitOverTwoThousandBentNotes)->Unit (benchmark::kMicrosecond);

// A cut line across the whole crowd, found but not applied.
void cutLineAcrossTwoThousandBentNotes (benchmark::State& state)
{
    const auto notes = crowdedBentNotes();
    const auto view = benchView();
    const CutLine line { true, { view.xToBeat (700.0f), view.yToFractionalPitch (80.0f) },
                         { view.xToBeat (760.0f), view.yToFractionalPitch (880.0f) } };
    for (auto _ : state)
        benchmark::DoNotOptimize (findCutsAlongLine (notes, view, line));
}
BENCHMARK (cutLineAcrossTwoThousandBentNotes)->Unit (benchmark::kMicrosecond);
} // namespace
