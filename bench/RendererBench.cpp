#include "engine/MpeRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int blockSamples = 512;
constexpr double beatsPerBlock = blockSamples / 48000.0 * 2.0; // 120 bpm at 48 kHz
constexpr double noteBeats = 64.0;

// A curve of `count` points across note time, every point with bezier handles unless
// `straight` asks for straight segments.
PointList makeCurve (int count, double centre, double swing, double phase, bool straight = false)
{
    PointList points;
    const double spacing = 1.0 / (count - 1);
    for (int i = 0; i < count; ++i)
    {
        PitchPoint p;
        p.time = i * spacing;
        p.value = centre + swing * std::sin (phase + i * 1.7);
        if (! straight)
        {
            p.handleInX = -spacing * 0.3;
            p.handleInY = swing * 0.2;
            p.handleOutX = spacing * 0.3;
            p.handleOutY = -swing * 0.2;
        }
        points.push_back (p);
    }
    return points;
}

// Fourteen long notes sounding together, each with an 8-point bezier pitch curve and moving
// pressure, slide and pan curves (bezier or straight); `others` short notes elsewhere in the
// pattern lengthen the list.
NoteList makeNotes (int others, bool straightExpression)
{
    NoteList notes;
    for (int i = 0; i < MpeRenderer::numVoices; ++i)
    {
        NoteData note;
        note.id = i + 1;
        note.noteNumber = 48 + i * 2;
        note.startBeat = i * 0.01;
        note.lengthBeats = noteBeats;
        note.pitchPoints = makeCurve (8, 0.0, 4.0, i);
        note.pressurePoints = makeCurve (5, 0.5, 0.4, i * 0.5, straightExpression);
        note.slidePoints = makeCurve (6, 0.5, 0.45, i * 0.7, straightExpression);
        note.panPoints = makeCurve (4, 0.5, 0.3, i * 0.9, straightExpression);
        notes.push_back (note);
    }
    for (int i = 0; i < others; ++i)
    {
        NoteData note;
        note.id = 1000 + i;
        note.startBeat = 2.0 * noteBeats + i * 0.25;
        note.lengthBeats = 0.2;
        note.pitchPoints = makeCurve (4, 0.0, 1.0, i);
        notes.push_back (note);
    }
    return notes;
}

// Average number of messages a block carries over the first `blocks` blocks, for the report.
double messagesPerBlock (const NoteList& notes, int blocks)
{
    MpeRenderer renderer;
    juce::MidiBuffer out;
    out.ensureSize (1 << 16);
    renderer.renderBlock (out, notes, 0.0, beatsPerBlock, blockSamples, true);

    int64_t messages = 0;
    for (int b = 1; b <= blocks; ++b)
    {
        out.clear();
        renderer.renderBlock (out, notes, b * beatsPerBlock, (b + 1) * beatsPerBlock, blockSamples, true);
        messages += out.getNumEvents();
    }
    return (double) messages / blocks;
}

// Steady state: the notes already sound and each block moves on through them. Every 2800 or
// so blocks the position wraps back to the start, which costs one chase.
void BM_RenderBlockFourteenVoices (benchmark::State& state)
{
    const NoteList notes = makeNotes ((int) state.range (0), state.range (1) != 0);

    MpeRenderer renderer;
    juce::MidiBuffer out;
    out.ensureSize (1 << 16);

    double beat = 0.0;
    renderer.renderBlock (out, notes, beat, beat + beatsPerBlock, blockSamples, true);
    beat += beatsPerBlock;

    for (auto _ : state)
    {
        if (beat + beatsPerBlock > noteBeats - 1.0)
            beat = 0.05;

        out.clear();
        renderer.renderBlock (out, notes, beat, beat + beatsPerBlock, blockSamples, true);
        beat += beatsPerBlock;

        benchmark::DoNotOptimize (out.data.begin());
        benchmark::ClobberMemory();
    }

    state.counters["voices"] = renderer.getActiveVoiceCount();
    state.counters["msgs/block"] = messagesPerBlock (notes, 2000);
    state.counters["notes"] = (double) notes.size();
}
// Arguments: other notes in the list; expression curves straight (1) or bezier (0).
BENCHMARK (BM_RenderBlockFourteenVoices)
    ->ArgNames ({ "others", "straightExpr" })
    ->Args ({ 0, 1 })
    ->Args ({ 0, 0 })
    ->Args ({ 2000, 1 })
    ->Args ({ 2000, 0 })
    ->Unit (benchmark::kMicrosecond);
} // namespace
