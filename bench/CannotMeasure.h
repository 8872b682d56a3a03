#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

// A benchmark that cannot measure (its plug-in did not load, a call it times failed, its document
// did not load whole, its dialog did not open, no block was timed) fails the run; a comparison
// whose peer is not installed is skipped, not failed. The library shows such a benchmark as an
// error in its report but still ends the program with 0, so the mark is also kept here and the
// program's main ends with 1.

inline std::atomic<bool>& someBenchmarkCouldNotMeasure()
{
    static std::atomic<bool> failed { false };
    return failed;
}

// Reports why in the benchmark's row and fails the run; the caller stops measuring.
inline void cannotMeasure (benchmark::State& state, const std::string& why)
{
    someBenchmarkCouldNotMeasure() = true;
    state.SkipWithError (why.c_str());
}
