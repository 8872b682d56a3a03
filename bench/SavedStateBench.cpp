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
constexpr int curvePoints = 8;

// Every note has an 8-point bezier pitch curve and 8-point pressure, slide and pan curves.
void fillDocument (KestreluneAudioProcessor& processor)
{
    processor.noteStore.clear();
    for (int i = 0; i < documentNotes; ++i)
    {
        NoteData note;
        note.noteNumber = 36 + i % 60;
        note.startBeat = i * 0.25;
        note.lengthBeats = 0.5 + (i % 7) * 0.25;
        note.velocity = 40 + i % 80;
        note.pitchPoints = makeWavyCurve (curvePoints, 0.0, 3.0, i * 0.1, true);
        note.pressurePoints = makeWavyCurve (curvePoints, 0.5, 0.4, i * 0.2, false);
        note.slidePoints = makeWavyCurve (curvePoints, 0.5, 0.3, i * 0.3, false);
        note.panPoints = makeWavyCurve (curvePoints, 0.5, 0.2, i * 0.4, false);
        note.pressureEdited = note.slideEdited = note.panEdited = true;
        processor.noteStore.addNote (std::move (note));
    }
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
