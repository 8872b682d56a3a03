#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

// Counts the page faults of the timed loop (the process's minor faults), reported per iteration:
// a fresh page costs a fault at first touch, and on virtual machines a fault is dear.
class PageFaults
{
public:
    PageFaults() : first (count()) {}

    void report (benchmark::State& state) const
    {
        const auto iterations = state.iterations() > 0 ? (double) state.iterations() : 1.0;
        state.counters["faults"] = (double) (count() - first) / iterations;
    }

private:
    static long count() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    }

    long first;
};
