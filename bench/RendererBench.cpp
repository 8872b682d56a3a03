#include "bench/BenchDocuments.h"
#include "engine/MpeRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int blockSamples = 512;
constexpr double beatsPerBlock = blockSamples / 48000.0 * 2.0; // 120 bpm at 48 kHz
constexpr double noteBeats = 64.0;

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
    const NoteList notes = makeFourteenVoiceDocument ((int) state.range (0), state.range (1) != 0, noteBeats, 2.0 * noteBeats);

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
