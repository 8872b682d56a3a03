#include "bench/CannotMeasure.h"
#include "bench/PageFaults.h"
#include "bench/RollGestureParts.h"
#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteStore.h"
#include "pianoroll/interaction/PencilPress.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "tests/support/Points.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <optional>

// What a trim of a long recorded note costs at each pointer move, and what a cut of it costs: a
// 96-beat note whose pressure, slide and pitch curves hold thousands of recorded points, with and
// without LFO regions over them. A step should cost what it changes, never a copy of the whole
// note or memory the allocator fetches from the system and gives back each time (the faults
// counter says how many fresh pages a step touched).
//
// Medians on a shared 8-core machine (ms, faults a step; regions 0 / 24 / 96), 4,993 points, for
// the main before the curves were divided at a trim's edges ("earlier"), the main this file came
// to ("before") and now:
//   step near the end:   earlier 0.37 / 0.81 / 1.13 (1 / 1 / 1); before 0.48 / 1.07 / 1.19 (1 / 64 / 55);
//                        now 0.43 / 0.59 / 0.48 (0 to 86)
//   step near the start: earlier 0.42 / 0.93 / 1.12 (1); before 0.39 / 1.32 / 1.63 (1 / 54 / 119);
//                        now 0.57 / 0.65 / 0.46 (0 to 86)
//   far step, end:       earlier 0.64 / 0.88 / 1.03 (120); before 1.26 / 1.43 / 1.73 (242); now 0.15 / 0.16 / 0.20 (0)
//   far step, start:     earlier 0.68 / 0.94 / 1.12 (120); before 1.36 / 1.57 / 1.73 (242); now 0.16 / 0.23 / 0.25 (0)
//   20,000 points, end:  earlier 3.10 / - / 4.97 (22 / 28); before 3.01 / - / 6.58 (15 / 236); now 0.90 / - / 1.47 (1 / 2)
//   cut:                 earlier 1.11 / 2.43 / 3.34; before 0.97 / 2.97 / 4.64; now 0.35 / 0.41 / 0.50 (no faults)
//   cut, once each side is copied alone and the halves keep their points' keys (CPU time, the
//   machine at a load of 30): before 4.46-5.91 / 5.11-6.00 / 0.39-8.06 (0 to 246 faults);
//                        now 0.16-0.18 / 0.17-0.19 / 0.22-0.23 (no faults)
// A step near the press can still take fresh pages: the store keeps every note it holds as it is,
// so each step's note is a new one about as large as the last, and whether the allocator hands it
// the hole the note before that left, or gives the top of the heap back and touches it anew, goes
// with where those notes happen to lie.
namespace
{
constexpr double noteLength = 96.0;

// The note: `points` recorded points on each of its pressure, slide and pitch curves, and
// `regions` LFO regions spread evenly over them, taking the pressure, slide and pitch curves in
// turn, each over a third of its share of the note.
NoteData longRecordedNote (int points, int regions)
{
    NoteData n;
    n.noteNumber = 60;
    n.startBeat = 4.0;
    n.lengthBeats = noteLength;
    for (int k = 0; k < points; ++k)
    {
        const double t = k / (double) (points - 1);
        n.pressurePoints.push_back (pt (t, std::round (127.0 * (0.5 + 0.3 * std::sin (37.0 * t))) / 127.0));
        n.slidePoints.push_back (pt (t, std::round (127.0 * (0.5 + 0.2 * std::cos (23.0 * t))) / 127.0));
        n.pitchPoints.push_back (pt (t, 0.7 * std::sin (53.0 * t)));
    }
    n.pressureEdited = n.slideEdited = true;
    const auto shape = PointList { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, -1.0), pt (1.0, 0.0) };
    for (int r = 0; r < regions; ++r)
    {
        const int share = points / regions;
        const int from = r * share + share / 3;
        const int to = from + std::max (2, share / 3);
        if (r % 3 == 2)
        {
            n.pitchLfos.push_back (pitchLfoOverPoints (n, from, to, 0.5, 3.3, shape));
            continue;
        }
        const auto kind = r % 3 == 0 ? ExpressionKind::pressure : ExpressionKind::slide;
        const auto region = lfoOverPoints (n, kind, from, to, 0.3, 3.3, shape);
        n.exprLfos.push_back (region);
    }
    return n;
}

// The roll showing the whole note, with the pencil in hand.
struct Roll
{
    explicit Roll (NoteStore& store) : roll (store)
    {
        roll.stopTimer();
        roll.helpCard.showHelpOverlay = false;
        roll.setSize (1600, 900);
        roll.view.horizontalZoom = 0.5f;
        roll.view.scrollBeat = 0.0f;
        roll.currentTool = PianoRollEditor::Tool::pencil;
        roll.syncNotesFromModel();
    }

    // Where the pencil takes the note's start, or the handle at the end of its curve that trims its
    // end once dragged, as the pencil decides its presses (the note selected, as after a click).
    std::optional<juce::Point<float>> trimPlace (const NoteStore& store, int id, bool fromStart)
    {
        roll.selection.selectedNoteIds = { id };
        roll.selection.selectedNoteId = id;
        const auto notes = store.getNotes();
        const auto note = store.findNote (id);
        const float edgeX = roll.beatToX (fromStart ? note->startBeat : note->startBeat + note->lengthBeats);
        const float rowY = roll.noteToY (note->noteNumber) + 0.5f * roll.getRowHeight();
        const auto wanted = fromStart ? PencilPress::startTrim : PencilPress::curveExtend;
        for (const float x : { 1.0f, 2.0f, 3.0f, 0.0f, 8.0f, 10.0f, 12.0f })
            for (float dy = 0.0f; dy < 60.0f; dy = dy > 0.0f ? -dy : 2.0f - dy)
            {
                const juce::Point<float> at (edgeX + x, rowY + dy);
                const auto press = decidePencilPress (notes, roll.viewValues(), roll.selection,
                                                      pointerAt (at, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)), {});
                if (press.noteId == id && press.kind == wanted)
                    return at;
            }
        return std::nullopt;
    }

    PianoRollEditor roll;
};

// One pointer move of a trim of the note's start or end (its arguments: the points on each curve,
// the regions, the start (1) or the end (0), and how far the edge goes: a beat from where it was
// pressed, or far into the note, over most of its points). Each move goes to the other of two
// places a beat apart, so every move is a change.
void BM_TrimStepOfALongNote (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const int points = (int) state.range (0), regions = (int) state.range (1);
    const bool fromStart = state.range (2) != 0, far = state.range (3) != 0;
    NoteStore store;
    const int id = store.addNote (longRecordedNote (points, regions));
    Roll r (store);
    auto& roll = r.roll;
    const auto press = r.trimPlace (store, id, fromStart);
    if (! press.has_value())
    {
        cannotMeasure (state, "the pencil finds no edge to trim");
        return;
    }
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto free = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    roll.pointerDown (pointerAt (*press, *press, left));
    // From the edge, however far from it the press took it.
    const auto note = store.findNote (id);
    const double edge = fromStart ? note->startBeat : note->startBeat + note->lengthBeats;
    const double inward = (fromStart ? 1.0 : -1.0) * (far ? 60.0 : 1.3);
    const juce::Point<float> places[2] = { { roll.beatToX (edge + inward), press->y },
                                           { roll.beatToX (edge + inward + (fromStart ? 1.0 : -1.0)), press->y } };
    roll.pointerDrag (pointerAt (places[1], *press, free));
    if (! roll.mouse.trim.isActive())
    {
        cannotMeasure (state, "the press did not trim");
        return;
    }

    const auto changes = store.changeCount();
    int step = 0;
    PageFaults faults;
    for (auto _ : state)
    {
        roll.pointerDrag (pointerAt (places[++step % 2], *press, free));
        benchmark::DoNotOptimize (store.changeCount());
    }
    faults.report (state);
    const auto trimmed = store.findNote (id);
    if (store.changeCount() - changes != (uint64_t) state.iterations())
        cannotMeasure (state, "a step changed nothing");
    else if (trimmed->lengthBeats > noteLength - (far ? 50.0 : 1.0))
        cannotMeasure (state, "the note was not trimmed");
    roll.pointerUp (pointerAt (places[step % 2], *press, free));
    state.counters["regions"] = regions;
    state.SetLabel (fromStart ? "start" : "end");
}
BENCHMARK (BM_TrimStepOfALongNote)
    ->ArgNames ({ "points", "regions", "start", "far" })
    ->ArgsProduct ({ { 4993 }, { 0, 24, 96 }, { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_TrimStepOfALongNote)
    ->ArgNames ({ "points", "regions", "start", "far" })
    ->ArgsProduct ({ { 20000 }, { 0, 96 }, { 0 }, { 0 } })
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);

// A cut of the note, as the cut tool makes it in the store, across the middle of a region when
// there are any (the arguments: the points on each curve, the regions). Undone between cuts,
// outside the timing, as the cut tool's own undo step would take it back.
void BM_CutOfALongNote (benchmark::State& state)
{
    const int points = (int) state.range (0), regions = (int) state.range (1);
    NoteStore store;
    const int id = store.addNote (longRecordedNote (points, regions));
    const auto whole = store.findNote (id);
    const double at = whole->startBeat + 0.4137 * noteLength;

    PageFaults faults;
    for (auto _ : state)
    {
        state.PauseTiming();
        store.pushUndoSnapshot();
        state.ResumeTiming();
        const auto halves = store.splitNote (id, at);
        state.PauseTiming();
        if (halves.first < 0)
        {
            state.ResumeTiming();
            cannotMeasure (state, "the cut cut nothing");
            return;
        }
        store.undo();
        state.ResumeTiming();
    }
    faults.report (state);
    state.counters["regions"] = regions;
}
BENCHMARK (BM_CutOfALongNote)
    ->ArgNames ({ "points", "regions" })
    ->ArgsProduct ({ { 4993 }, { 0, 24, 96 } })
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
} // namespace
