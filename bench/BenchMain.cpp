#include "bench/CannotMeasure.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// The library's own main, except that a run in which a benchmark could not measure ends with 1.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (someBenchmarkCouldNotMeasure())
    {
        std::fputs ("kestrelune_bench: a benchmark could not measure (its error is in the report above)\n", stderr);
        return 1;
    }
    return 0;
}
