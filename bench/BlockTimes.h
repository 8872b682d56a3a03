#pragma once

#include "bench/CannotMeasure.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

// Audio blocks timed one by one while something else loads the processor, reported as the
// median, the 99.9th percentile and the worst block. With each block go the page faults and
// context switches the timing thread had during it (read outside the timed span), so that the
// slow blocks show whether memory or the scheduler made them slow.
class BlockTimes
{
public:
    explicit BlockTimes (size_t capacity = 1 << 20) { blocks.reserve (capacity); }

    bool full() const noexcept { return blocks.size() >= blocks.capacity(); }

    // Calls `block` once every `period` for `duration` (or until full), timing each call. An
    // audio thread wakes once a block and sleeps in between; running blocks back to back instead
    // would keep the caches warmer than a host does and, at real-time priority, have the system
    // throttle the thread.
    template <typename Block>
    void run (std::chrono::milliseconds duration, std::chrono::microseconds period, Block&& block)
    {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + duration;
        auto next = Clock::now();
        while (next < end && ! full())
        {
            const auto before = threadUsage();
            const auto began = Clock::now();
            block();
            const auto finished = Clock::now();
            const auto after = threadUsage();
            blocks.push_back ({ std::chrono::duration<double, std::micro> (finished - began).count(),
                                after.ru_minflt + after.ru_majflt - before.ru_minflt - before.ru_majflt,
                                after.ru_nvcsw + after.ru_nivcsw - before.ru_nvcsw - before.ru_nivcsw });

            // A late block is followed at once, without a burst to catch up.
            next = std::max (next + period, finished);
            std::this_thread::sleep_until (next);
        }
    }

    // Also, for the blocks at or above the 99.9th percentile (slow_*) and in all (faults,
    // switches): the timing thread's page faults and context switches during the blocks.
    void report (benchmark::State& state)
    {
        if (blocks.empty())
        {
            cannotMeasure (state, "no block was timed");
            return;
        }
        std::sort (blocks.begin(), blocks.end(), [] (const Block& a, const Block& b) { return a.micros < b.micros; });
        const auto slowFrom = blocks.size() * 999 / 1000;
        state.counters["blocks"] = (double) blocks.size();
        state.counters["median_us"] = blocks[blocks.size() / 2].micros;
        state.counters["p999_us"] = blocks[slowFrom].micros;
        state.counters["worst_us"] = blocks.back().micros;

        long faults = 0, switches = 0, slowFaults = 0, slowSwitches = 0;
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            faults += blocks[i].faults;
            switches += blocks[i].switches;
            if (i >= slowFrom)
                slowFaults += blocks[i].faults, slowSwitches += blocks[i].switches;
        }
        state.counters["faults"] = (double) faults;
        state.counters["switches"] = (double) switches;
        state.counters["slow_faults"] = (double) slowFaults;
        state.counters["slow_switches"] = (double) slowSwitches;
    }

private:
    struct Block
    {
        double micros;
        long faults;
        long switches;
    };

    static rusage threadUsage() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage;
    }

    std::vector<Block> blocks;
};

// A host runs its audio thread at real-time priority, so the blocks are timed at that priority
// too where the system allows it (otherwise other processes' time slices, not the processor,
// make the worst block). Restores the thread's old scheduling when it goes.
class AudioThreadPriority
{
public:
    AudioThreadPriority()
    {
        pthread_getschedparam (pthread_self(), &oldPolicy, &oldParam);
        sched_param param {};
        param.sched_priority = std::min (sched_get_priority_max (SCHED_FIFO), 70);
        raised = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
    }

    ~AudioThreadPriority()
    {
        if (raised)
            pthread_setschedparam (pthread_self(), oldPolicy, &oldParam);
    }

    AudioThreadPriority (const AudioThreadPriority&) = delete;
    AudioThreadPriority& operator= (const AudioThreadPriority&) = delete;

    bool isRealTime() const noexcept { return raised; }

private:
    int oldPolicy = SCHED_OTHER;
    sched_param oldParam {};
    bool raised = false;
};
