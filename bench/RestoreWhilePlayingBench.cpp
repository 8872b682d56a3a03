#include "bench/BenchDocuments.h"
#include "bench/BlockTimes.h"
#include "bench/SavedStates.h"
#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Audio blocks while a host restores whole documents on another thread, as a host does when it
// switches projects or steps through its undo history: a 10,000-note and a 2,000-note document
// in turn, one every 20 ms, while the built-in synth sounds fourteen voices of a short loop
// (each restore gives the notes new ids, so the loop's next turn starts them again).
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr double patternBeats = 1.0;

void restoreUntil (KestreluneAudioProcessor& processor, const juce::MemoryBlock* states, int numStates,
                   const std::atomic<bool>& stop, int& restores)
{
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; ! stop.load(); ++i)
    {
        const auto& state = states[i % numStates];
        processor.setStateInformation (state.getData(), (int) state.getSize());
        ++restores;
        next += std::chrono::milliseconds (20);
        std::this_thread::sleep_until (next);
    }
}

void BM_ProcessBlockWhileRestoring (benchmark::State& state)
{
    const juce::MemoryBlock states[] { savedStateOf (makePlayingDocument (10000, patternBeats)),
                                       savedStateOf (makePlayingDocument (2000, patternBeats)) };

    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->setStateInformation (states[1].getData(), (int) states[1].getSize());
    processor->loopLengthBeats = patternBeats;

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);
    processor->togglePlayback (0.0);

    BlockTimes times;
    int restores = 0;
    int64_t voices = 0, blocks = 0;
    bool realTime = false;

    for (auto _ : state)
    {
        const AudioThreadPriority priority;
        realTime = priority.isRealTime();

        std::atomic<bool> stop { false };
        std::thread host ([&] { restoreUntil (*processor, states, 2, stop, restores); });

        // A block every millisecond for six seconds, each timed on its own.
        times.run (std::chrono::seconds (6), std::chrono::milliseconds (1), [&]
        {
            midi.clear();
            processor->processBlock (audio, midi);
            voices += processor->renderer.getActiveVoiceCount();
            ++blocks;
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        });

        stop = true;
        host.join();
    }

    times.report (state);
    state.counters["restores"] = (double) restores;
    state.counters["voices"] = blocks > 0 ? (double) voices / (double) blocks : 0.0;
    state.counters["realtime"] = realTime ? 1.0 : 0.0;
    processor->releaseResources();
}
BENCHMARK (BM_ProcessBlockWhileRestoring)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
