#include "bench/BenchDocuments.h"
#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

// One audio block of the whole processor while it plays by itself (no host play head, its own
// clock), fourteen long MPE notes sounding through the built-in synth.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double patternBeats = 64.0;

// Fourteen notes across the whole pattern, all ending just before the loop restarts them; the
// `others` notes lie outside the pattern: listed, never played.
void fillDocument (KestreluneAudioProcessor& processor, int others)
{
    processor.noteStore.replaceAll (makeFourteenVoiceDocument (others, false, patternBeats - 0.2, patternBeats));
}

void BM_ProcessBlockLocalPlayback (benchmark::State& state)
{
    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->loopLengthBeats = patternBeats;
    fillDocument (*processor, (int) state.range (0));

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);

    // The first block takes the notes and starts them; the loop measures the blocks after it.
    processor->togglePlayback (0.0);
    processor->processBlock (audio, midi);

    int64_t messages = 0, voices = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        midi.clear();
        processor->processBlock (audio, midi);
        messages += midi.getNumEvents();
        voices += processor->renderer.getActiveVoiceCount();
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const double blockSeconds = blockSize / sampleRate;
    const double blocks = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["voices"] = (double) voices / blocks;
    state.counters["msgs/block"] = (double) messages / blocks;
    // Share of the block's duration that processing it takes, in percent.
    const double measuredSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    state.counters["load%"] = 100.0 * measuredSeconds / (blocks * blockSeconds);
    processor->releaseResources();
}
// Argument: other notes in the document, outside the playing pattern.
BENCHMARK (BM_ProcessBlockLocalPlayback)
    ->ArgName ("others")
    ->Arg (0)
    ->Arg (1000)
    ->Unit (benchmark::kMicrosecond);
} // namespace
