#include "bench/BenchDocuments.h"
#include "formats/MpeJsonFile.h"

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
    for (auto _ : state)
    {
        const auto text = notesToMpeJsonText (notes, loop);
        bytes = text.size();
        benchmark::DoNotOptimize (text.data());
    }
    state.counters["bytes"] = (double) bytes;
}
BENCHMARK (BM_MpeJsonExport)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_MpeJsonImport (benchmark::State& state)
{
    const auto notes = makeLargeDocument ((int) state.range (0));
    const auto text = notesToMpeJson (notes, {});
    const auto* utf8 = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    size_t loaded = 0;
    for (auto _ : state)
    {
        const auto result = parseMpeJson (utf8, size);
        loaded = result.notes.size();
        benchmark::DoNotOptimize (result.notes.data());
    }
    if (loaded != notes.size())
        state.SkipWithError ("the file did not load whole");
    state.counters["bytes"] = (double) size;
}
BENCHMARK (BM_MpeJsonImport)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
