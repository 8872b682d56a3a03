#include "bench/BenchDocuments.h"
#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// Saving and loading a large document through the processor's state calls, as a host does on
// every project save and load.
namespace
{
constexpr int documentNotes = 10000;

void fillDocument (KestreluneAudioProcessor& processor)
{
    processor.noteStore.replaceAll (makeLargeDocument (documentNotes));
}

// One processor for both benchmarks: creating one starts servers and threads.
KestreluneAudioProcessor& documentProcessor()
{
    static auto processor = []
    {
        auto p = std::make_unique<KestreluneAudioProcessor>();
        fillDocument (*p);
        return p;
    }();
    return *processor;
}

void BM_SaveState (benchmark::State& state)
{
    auto& processor = documentProcessor();
    fillDocument (processor);

    juce::MemoryBlock saved;
    for (auto _ : state)
    {
        saved.reset();
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }

    state.counters["notes"] = (double) processor.noteStore.getNotes().size();
    state.counters["MB"] = (double) saved.getSize() / (1024.0 * 1024.0);
}
BENCHMARK (BM_SaveState)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_LoadState (benchmark::State& state)
{
    auto& processor = documentProcessor();
    fillDocument (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    for (auto _ : state)
    {
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        benchmark::ClobberMemory();
    }

    const auto loaded = processor.noteStore.getNotes().size();
    if (loaded != (size_t) documentNotes)
        state.SkipWithError ("the document did not load whole");

    state.counters["notes"] = (double) loaded;
    state.counters["MB"] = (double) saved.getSize() / (1024.0 * 1024.0);
}
BENCHMARK (BM_LoadState)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
