#include "bench/CannotMeasure.h"
#include "bench/RollGestureParts.h"
#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteStore.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "tests/support/Points.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// What a note's LFO regions cost an edit of its curve: one step of a point dragged on the
// expression lane, on a long recorded curve with and without regions over it, and the finding of
// a curve's points again after a change, whatever their values. And what they cost an edit that
// leaves the curves alone: a move of the whole note.
namespace
{
constexpr int curvePoints = 5000;

// A 16-beat note whose pressure curve is 5,000 recorded points (seven-bit values, so most repeat
// their neighbour's), with `regions` LFO regions spread over it, each over 150 points.
NoteData recordedNote (int regions)
{
    NoteData n;
    n.noteNumber = 60;
    n.startBeat = 0.0;
    n.lengthBeats = 16.0;
    for (int k = 0; k < curvePoints; ++k)
    {
        const double t = k / (double) (curvePoints - 1);
        n.pressurePoints.push_back (pt (t, std::round (127.0 * (0.5 + 0.3 * std::sin (6.0 * t))) / 127.0));
    }
    n.pressureEdited = true;
    for (int r = 0; r < regions; ++r)
    {
        const int from = 40 + r * (curvePoints / regions);
        const int to = from + 150;
        const auto region = lfoOverPoints (n, ExpressionKind::pressure, from, to, 0.5, ExprLfoRegion {}.cycles,
                                           { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, -1.0), pt (1.0, 0.0) });
        n.exprLfos.push_back (region);
    }
    return n;
}

// One drag step of a lane point between two regions (the argument: how many regions the note
// has): the roll takes the pointer, moves the point on a copy of the curve and writes it to the
// store, which keeps every region on its points. Each step moves the point up or down, so every
// step is a change.
void BM_LaneDragStepOnARecordedCurve (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    NoteStore store;
    PianoRollEditor roll (store);
    roll.stopTimer();
    roll.helpCard.showHelpOverlay = false;
    roll.setSize (1600, 900);
    const int regions = (int) state.range (0);
    const int id = store.addNote (recordedNote (regions));
    roll.syncNotesFromModel();
    roll.selection.selectedNoteIds = { id };
    roll.selection.selectedNoteId = id;
    roll.lane.laneExpanded = true;
    roll.lane.laneKind = ExpressionLaneState::pressure;
    roll.lane.laneSnap = false;

    // Between the first two regions (or where they would be).
    const auto note = store.findNote (id);
    const auto& dragged = note->pressurePoints[(size_t) (40 + curvePoints / 48)];
    const auto content = ExpressionLane::contentBounds (roll.lane, roll.getWidth(), roll.getHeight());
    const auto press = ExpressionLane::pointCentre (ExpressionLane::noteSpan (roll.makeLaneView(), *note), dragged, content);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    roll.pointerDown (pointerAt (press, press, left));
    if (! roll.lane.lanePointDrag.active)
    {
        cannotMeasure (state, "the lane did not take the point");
        return;
    }

    const auto changes = store.changeCount();
    int step = 0;
    for (auto _ : state)
    {
        const float dy = (++step % 2) == 0 ? 20.0f : -20.0f;
        roll.pointerDrag (pointerAt (press + juce::Point<float> (0.0f, dy), press, left));
        benchmark::DoNotOptimize (store.changeCount());
    }
    roll.pointerUp (pointerAt (press, press, left));
    if (store.changeCount() == changes)
        cannotMeasure (state, "the drag changed nothing");
    else if ((int) store.findNote (id)->exprLfos.size() != regions)
        cannotMeasure (state, "the regions did not stay");
    state.counters["regions"] = regions;
}
BENCHMARK (BM_LaneDragStepOnARecordedCurve)->Arg (0)->Arg (24)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);

// The recorded note with a recorded pitch curve too (5,000 points, bend values), and as many pitch
// LFO regions as pressure ones, each riding the curve over 150 points, spread as the pressure
// regions are.
NoteData recordedNoteWithPitchRegions (int regions)
{
    auto n = recordedNote (regions);
    for (int k = 0; k < curvePoints; ++k)
    {
        const double t = k / (double) (curvePoints - 1);
        n.pitchPoints.push_back (pt (t, 0.5 * std::sin (9.0 * t)));
    }
    for (int r = 0; r < regions; ++r)
    {
        const int from = 40 + r * (curvePoints / regions);
        const int to = from + 150;
        n.pitchLfos.push_back (pitchLfoOverPoints (n, from, to, 0.5, PitchLfoRegion {}.cycles,
                                                   { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, -1.0), pt (1.0, 0.0) }));
    }
    return n;
}

// One move of the whole note in time, as the select tool's move writes it to the store (the
// arguments: how many regions of each kind the note has, and whether pitch regions are among
// them). Each move goes to the other of two start beats, so every move is a change. A move leaves
// every curve as it was, so it should cost no more with 24 regions than with one.
void BM_MoveNoteWithRegions (benchmark::State& state)
{
    NoteStore store;
    const int regions = (int) state.range (0);
    const bool pitchToo = state.range (1) != 0;
    const int id = store.addNote (pitchToo ? recordedNoteWithPitchRegions (regions) : recordedNote (regions));
    const auto noteNumber = store.findNote (id)->noteNumber;

    const auto changes = store.changeCount();
    int move = 0;
    for (auto _ : state)
    {
        store.moveNote (id, noteNumber, (++move % 2) == 0 ? 2.0 : 3.0);
        benchmark::DoNotOptimize (store.changeCount());
    }
    const auto moved = store.findNote (id);
    if (store.changeCount() - changes != (uint64_t) state.iterations())
        cannotMeasure (state, "a move changed nothing");
    else if ((int) moved->exprLfos.size() != regions || (int) moved->pitchLfos.size() != (pitchToo ? regions : 0))
        cannotMeasure (state, "the regions did not stay");
    state.counters["regions"] = regions;
    state.SetLabel (pitchToo ? "pressure and pitch regions" : "pressure regions");
}
BENCHMARK (BM_MoveNoteWithRegions)
    ->ArgNames ({ "regions", "pitch" })
    ->ArgsProduct ({ { 1, 24 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);

// The points of a curve found again after one of them was dragged past all the others, when
// every other point lies at one time with one value (the worst case for anything that pairs points by what they hold): it grows with
// the number of points as n log n at most.
void BM_FindingPointsAgainOfEqualValues (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    NoteStore store;
    NoteData n;
    n.lengthBeats = 4.0;
    for (int k = 0; k < (int) state.range (0); ++k)
        n.pressurePoints.push_back (pt (0.5, 0.5));
    const int id = store.addNote (n);
    const auto before = store.findNote (id)->pressurePoints;
    // The first point dragged past all the others to the end.
    auto after = before;
    std::rotate (after.begin(), after.begin() + 1, after.end());
    after.back().time = 0.75;
    for (auto _ : state)
        benchmark::DoNotOptimize (whereThePointsWent (before, after));
    state.SetComplexityN (state.range (0));
}
BENCHMARK (BM_FindingPointsAgainOfEqualValues)->Arg (5000)->Arg (20000)->Arg (80000)->Unit (benchmark::kMicrosecond)->Complexity();
} // namespace
