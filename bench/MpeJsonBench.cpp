#include "bench/BenchDocuments.h"
#include "bench/CannotMeasure.h"
#include "bench/PageFaults.h"
#include "formats/MpeJsonFile.h"
#include "tests/support/MpeJsonText.h"

#include <benchmark/benchmark.h>

// Exporting and importing the large document as an ".mpe" note file (the file's bytes only; no
// disk).
// The argument is the number of notes.
namespace
{
void BM_MpeJsonExport (benchmark::State& state)
{
    const auto notes = makeLargeDocument ((int) state.range (0));
    const MpeLoopSettings loop;

    size_t bytes = 0;
    const PageFaults faults;
    for (auto _ : state)
    {
        const auto text = notesToMpeJsonText (notes, loop);
        bytes = text.size();
        benchmark::DoNotOptimize (text.data());
    }
    faults.report (state);
    state.counters["bytes"] = (double) bytes;
}
BENCHMARK (BM_MpeJsonExport)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();

// The export as the program writes the file: to a stream as it goes (here one that keeps
// nothing, so no disk is timed).
void BM_MpeJsonExportStreamed (benchmark::State& state)
{
    const auto notes = makeLargeDocument ((int) state.range (0));
    const MpeLoopSettings loop;

    struct Discarding final : juce::OutputStream
    {
        int64_t written = 0;
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return written; }
        bool write (const void*, size_t bytes) override { written += (int64_t) bytes; return true; }
    };

    int64_t bytes = 0;
    const PageFaults faults;
    for (auto _ : state)
    {
        Discarding out;
        writeMpeJson (out, notes, loop);
        bytes = out.written;
    }
    faults.report (state);
    state.counters["bytes"] = (double) bytes;
}
BENCHMARK (BM_MpeJsonExportStreamed)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_MpeJsonImport (benchmark::State& state)
{
    const auto notes = makeLargeDocument ((int) state.range (0));
    const auto text = notesToMpeJson (notes, {});
    const auto* utf8 = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    size_t loaded = 0;
    const PageFaults faults;
    for (auto _ : state)
    {
        const auto result = parseMpeJson (utf8, size);
        loaded = result.notes.size();
        benchmark::DoNotOptimize (result.notes.data());
    }
    faults.report (state);
    if (loaded != notes.size())
        cannotMeasure (state, "the file did not load whole");
    state.counters["bytes"] = (double) size;
}
BENCHMARK (BM_MpeJsonImport)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
