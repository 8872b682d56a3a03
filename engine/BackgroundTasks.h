#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// Owner of the plug-in's fire-and-forget threads (the usage heartbeat, the update checks).
//
// A host may unload the module while such a thread still sleeps or waits for a server, and no
// thread may run the module's code after that. So these threads are never detached: the owner
// keeps every one, reaps those that have finished whenever a new one starts, and on shutdown
// raises a stop flag, wakes every waiting task, cancels the requests in flight and joins them all.
//
// Each feature keeps its owner in a function-local static beside the data its tasks write, built
// after that data: statics are destroyed in reverse order of construction, so the owner's
// destructor (run when the module is unloaded) joins the tasks while their data still exists.
// The features' entry points also have their owners drained when the framework shuts down, which
// comes first. A task may outlive whatever started it (a processor, an editor), so it must touch
// nothing else.
class BackgroundTasks
{
public:
    using Job = std::function<void (BackgroundTasks&)>;

    BackgroundTasks() = default;
    ~BackgroundTasks();

    // Runs job on a thread of its own, handing it this owner so that it can wait and check for
    // the stop request. Returns at once; false (job not run) after shutdown or when the system
    // cannot start a thread.
    bool launch (Job job);

    // Raises the stop flag, wakes waiting tasks, cancels registered requests and joins every
    // task. Later launches are refused. Safe to call more than once.
    void shutdown();

    // As shutdown, but once every task has been joined new launches are accepted again: the
    // framework can shut down and start up again while the module stays loaded.
    void drain();

    // Drains this owner when the framework shuts down (its DeletedAtShutdown objects go), which
    // comes before the module's static objects are destroyed: the framework's network code keeps
    // static state of its own that a request in flight still uses, so waiting for static
    // destruction would be too late. Call on the message thread; once per owner is enough.
    void drainAtFrameworkShutdown();

    bool shouldStop() const;

    // Sleeps up to milliseconds, waking early when shutdown begins. Returns false when the task
    // should stop instead of carrying on.
    bool waitUnlessStopped (int milliseconds);

    // While alive, makes shutdown call cancel (at most once), so that a blocking request ends
    // at once instead of running into its time-out. The cancel function must be callable from
    // another thread while the request runs.
    class CancelScope
    {
    public:
        CancelScope (BackgroundTasks& owner, std::function<void()> cancel);
        ~CancelScope();

        // True when shutdown has begun: the request should not be started, or has been cancelled.
        bool isCancelled() const;

        CancelScope (const CancelScope&) = delete;
        CancelScope& operator= (const CancelScope&) = delete;

    private:
        friend class BackgroundTasks;

        BackgroundTasks& owner;
        std::function<void()> cancel;
        std::list<CancelScope*>::iterator position;
    };

    BackgroundTasks (const BackgroundTasks&) = delete;
    BackgroundTasks& operator= (const BackgroundTasks&) = delete;

private:
    struct Task
    {
        std::thread thread;
        std::shared_ptr<bool> finished; // written under the owner's lock
    };

    void reapFinishedLocked (std::list<Task>& reaped);
    void stopAndJoinAll (bool acceptLaunchesAfterwards);

    mutable std::mutex lock;
    std::condition_variable wakeUp;
    bool stopping = false;
    std::list<Task> tasks;
    std::list<CancelScope*> cancelScopes;
};
