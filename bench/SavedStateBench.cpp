#include "bench/BenchDocuments.h"
#include "bench/CannotMeasure.h"
#include "bench/PageFaults.h"
#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// Saving and loading a large document through the processor's state calls, as a host does on
// every project save and load. The argument is the number of notes.
namespace
{
void fillDocument (KestreluneAudioProcessor& processor, int notes)
{
    processor.noteStore.replaceAll (makeLargeDocument (notes));
}

// One processor for all benchmarks: creating one starts servers and threads.
KestreluneAudioProcessor& documentProcessor()
{
    static auto processor = std::make_unique<KestreluneAudioProcessor>();
    return *processor;
}

void BM_SaveState (benchmark::State& state)
{
    auto& processor = documentProcessor();
    fillDocument (processor, (int) state.range (0));

    juce::MemoryBlock saved;
    const PageFaults faults;
    for (auto _ : state)
    {
        saved.reset();
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
    faults.report (state);

    state.counters["notes"] = (double) processor.noteStore.getNotes().size();
    state.counters["bytes"] = (double) saved.getSize();
}
BENCHMARK (BM_SaveState)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_LoadState (benchmark::State& state)
{
    const auto notes = (int) state.range (0);
    auto& processor = documentProcessor();
    fillDocument (processor, notes);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    const PageFaults faults;
    for (auto _ : state)
    {
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        benchmark::ClobberMemory();
    }
    faults.report (state);

    const auto loaded = processor.noteStore.getNotes().size();
    if (loaded != (size_t) notes)
        cannotMeasure (state, "the document did not load whole");

    state.counters["notes"] = (double) loaded;
    state.counters["bytes"] = (double) saved.getSize();
}
BENCHMARK (BM_LoadState)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
