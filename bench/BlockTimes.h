#pragma once

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

// Audio blocks timed one by one while something else loads the processor, reported as the
// median, the 99.9th percentile and the worst block.
class BlockTimes
{
public:
    explicit BlockTimes (size_t capacity = 1 << 20) { micros.reserve (capacity); }

    bool full() const noexcept { return micros.size() >= micros.capacity(); }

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
            const auto began = Clock::now();
            block();
            const auto finished = Clock::now();
            micros.push_back (std::chrono::duration<double, std::micro> (finished - began).count());

            // A late block is followed at once, without a burst to catch up.
            next = std::max (next + period, finished);
            std::this_thread::sleep_until (next);
        }
    }

    void report (benchmark::State& state)
    {
        if (micros.empty())
        {
            state.SkipWithError ("no block was timed");
            return;
        }
        std::sort (micros.begin(), micros.end());
        state.counters["blocks"] = (double) micros.size();
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p999_us"] = micros[micros.size() * 999 / 1000];
        state.counters["worst_us"] = micros.back();
    }

private:
    std::vector<double> micros;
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
