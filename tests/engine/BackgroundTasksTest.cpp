#include "engine/BackgroundTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace
{
// A one-shot signal with a bounded wait, so a broken task fails the test instead of hanging it.
class Signal
{
public:
    void raise()
    {
        const std::lock_guard<std::mutex> guard (lock);
        raised = true;
        changed.notify_all();
    }

    bool waitFor (int timeoutMs = 20000)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return raised; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool raised = false;
};

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST (BackgroundTasks, LaunchRunsTheJobOnAnotherThreadAndReturnsAtOnce)
{
    Signal mayFinish, finished;
    std::thread::id jobThread;
    bool goAheadCame = false;
    BackgroundTasks tasks; // declared last: joins its tasks before what they use goes away

    ASSERT_TRUE (tasks.launch ([&] (BackgroundTasks&)
    {
        jobThread = std::this_thread::get_id();
        goAheadCame = mayFinish.waitFor();
        finished.raise();
    }));

    // Only reached while the job still waits, if launch does not wait for it.
    mayFinish.raise();
    ASSERT_TRUE (finished.waitFor());
    tasks.shutdown();

    EXPECT_TRUE (goAheadCame);
    EXPECT_NE (jobThread, std::this_thread::get_id());
}

TEST (BackgroundTasks, ShutdownWakesASleepingTaskAndJoinsIt)
{
    Signal sleeping;
    std::atomic<bool> waitResult { true };
    std::atomic<bool> jobEnded { false };
    BackgroundTasks tasks;

    ASSERT_TRUE (tasks.launch ([&] (BackgroundTasks& owner)
    {
        sleeping.raise();
        waitResult = owner.waitUnlessStopped (600000);
        jobEnded = true;
    }));

    ASSERT_TRUE (sleeping.waitFor());
    const auto start = std::chrono::steady_clock::now();
    tasks.shutdown();

    EXPECT_TRUE (jobEnded);                   // joined, not left running
    EXPECT_FALSE (waitResult);                // told to stop rather than to carry on
    EXPECT_LT (millisecondsSince (start), 5000.0); // far short of the ten-minute sleep
}

TEST (BackgroundTasks, WaitRunsItsCourseWhileNotStopped)
{
    BackgroundTasks tasks;
    EXPECT_TRUE (tasks.waitUnlessStopped (1));
    EXPECT_TRUE (tasks.waitUnlessStopped (0));
    EXPECT_FALSE (tasks.shouldStop());

    tasks.shutdown();
    EXPECT_TRUE (tasks.shouldStop());
    EXPECT_FALSE (tasks.waitUnlessStopped (600000));
}

TEST (BackgroundTasks, DrainStopsAndJoinsTasksButAcceptsNewOnesAfterwards)
{
    Signal sleeping;
    std::atomic<bool> firstEnded { false };
    BackgroundTasks tasks;

    ASSERT_TRUE (tasks.launch ([&] (BackgroundTasks& owner)
    {
        sleeping.raise();
        owner.waitUnlessStopped (600000);
        firstEnded = true;
    }));

    ASSERT_TRUE (sleeping.waitFor());
    tasks.drain();
    EXPECT_TRUE (firstEnded); // woken and joined
    EXPECT_FALSE (tasks.shouldStop());

    // A framework that starts up again gets working tasks again.
    Signal secondRan;
    std::atomic<bool> secondSawStop { true };
    ASSERT_TRUE (tasks.launch ([&] (BackgroundTasks& owner)
    {
        secondSawStop = owner.shouldStop();
        secondRan.raise();
    }));
    ASSERT_TRUE (secondRan.waitFor());
    tasks.shutdown();
    EXPECT_FALSE (secondSawStop);
}

TEST (BackgroundTasks, NothingIsLaunchedAfterShutdown)
{
    BackgroundTasks tasks;
    tasks.shutdown();

    std::atomic<bool> ran { false };
    EXPECT_FALSE (tasks.launch ([&] (BackgroundTasks&) { ran = true; }));
    tasks.shutdown(); // a second shutdown is harmless
    EXPECT_FALSE (ran);
}

TEST (BackgroundTasks, ShutdownCancelsRegisteredRequestsOnce)
{
    std::atomic<int> cancelCalls { 0 };
    Signal registered, mayLeave;
    std::atomic<bool> sawCancelled { false };
    BackgroundTasks tasks;

    ASSERT_TRUE (tasks.launch ([&] (BackgroundTasks& owner)
    {
        const BackgroundTasks::CancelScope scope (owner, [&] { ++cancelCalls; mayLeave.raise(); });
        registered.raise();
        mayLeave.waitFor(); // stands for a blocking request that only cancel() ends
        sawCancelled = scope.isCancelled();
    }));

    ASSERT_TRUE (registered.waitFor());
    tasks.shutdown();
    tasks.shutdown();

    EXPECT_EQ (cancelCalls, 1);
    EXPECT_TRUE (sawCancelled);

    // A request about to start after shutdown is told so at once and never cancelled later.
    bool lateCancel = false;
    const BackgroundTasks::CancelScope late (tasks, [&] { lateCancel = true; });
    EXPECT_TRUE (late.isCancelled());
    EXPECT_FALSE (lateCancel);
}

TEST (BackgroundTasks, FinishedTasksMakeRoomForNewOnesAndAllAreJoined)
{
    std::atomic<int> runs { 0 };
    constexpr int numTasks = 50;
    BackgroundTasks tasks;

    for (int i = 0; i < numTasks; ++i)
    {
        auto done = std::make_shared<Signal>();
        ASSERT_TRUE (tasks.launch ([&runs, done] (BackgroundTasks&) { ++runs; done->raise(); }));
        ASSERT_TRUE (done->waitFor());
    }

    tasks.shutdown();
    EXPECT_EQ (runs, numTasks);
}

TEST (BackgroundTasks, AJobThatThrowsLeavesTheOwnerWorking)
{
    Signal thrown, next;
    BackgroundTasks tasks;

    ASSERT_TRUE (tasks.launch ([&] (BackgroundTasks&)
    {
        thrown.raise();
        throw std::runtime_error ("failed");
    }));
    ASSERT_TRUE (thrown.waitFor());

    ASSERT_TRUE (tasks.launch ([&] (BackgroundTasks&) { next.raise(); }));
    EXPECT_TRUE (next.waitFor());
}
