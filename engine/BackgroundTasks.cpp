/*
 * Runs jobs on threads that it keeps in a list and joins later. One mutex guards the stop flag,
 * the tasks and the cancel scopes; it is never held across a join, because a finishing task needs
 * it too. launch also collects threads that are done, while shutdown and drain share one stop
 * routine. Tasks cooperate by polling shouldStop, sleeping in waitUnlessStopped or wrapping a
 * blocking request in a CancelScope.
 */
#include "engine/BackgroundTasks.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <system_error>

BackgroundTasks::~BackgroundTasks()
{
    shutdown();
}

bool BackgroundTasks::launch (Job job)
{
    std::list<Task> reaped;
    bool started = false;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (stopping || job == nullptr)
            return false;

        reapFinishedLocked (reaped);

        auto finished = std::make_shared<bool> (false);

        try
        {
            std::thread thread ([this, finished, body = std::move (job)]
            {
                try
                {
                    body (*this);
                }
                catch (...)
                {
                    // A task's failure is its own business; it must not take the host down.
                }

                // launch holds this lock until the task is listed, so even an instant job sets its
                // flag only afterwards.
                const std::lock_guard<std::mutex> doneGuard (lock);
                *finished = true;
            });

            tasks.push_back ({ std::move (thread), std::move (finished) });
            started = true;
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the task is dropped, as it would be without a network.
        }
    }

    // These threads have already left their bodies, so joining them takes no time.
    for (auto& task : reaped)
        task.thread.join();

    return started;
}

void BackgroundTasks::reapFinishedLocked (std::list<Task>& reaped)
{
    for (auto it = tasks.begin(); it != tasks.end();)
    {
        // splice moves the node into reaped, where stepping on from it would walk the wrong list.
        auto next = std::next (it);

        if (*it->finished)
            reaped.splice (reaped.end(), tasks, it);

        it = next;
    }
}

void BackgroundTasks::shutdown()
{
    stopAndJoinAll (false);
}

void BackgroundTasks::drain()
{
    stopAndJoinAll (true);
}

void BackgroundTasks::stopAndJoinAll (bool acceptLaunchesAfterwards)
{
    std::list<Task> toJoin;

    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;

        // Holding the lock keeps each scope alive during its cancel, since ~CancelScope needs it
        // too. The cancel function must therefore not call back into this owner: the mutex is not
        // recursive.
        for (auto* scope : cancelScopes)
        {
            if (scope->cancel != nullptr)
            {
                auto cancel = std::move (scope->cancel);
                scope->cancel = nullptr;
                cancel();
            }
        }

        // Taken out under the lock but joined without it, as each task must still lock to set its
        // finished flag. A repeated call finds the list empty.
        toJoin.swap (tasks);
    }

    wakeUp.notify_all();

    const auto self = std::this_thread::get_id();

    for (auto& task : toJoin)
    {
        if (! task.thread.joinable())
            continue;

        // A task that shuts its own owner down cannot wait for itself.
        if (task.thread.get_id() == self)
            task.thread.detach();
        else
            task.thread.join();
    }

    // Lowered only after the joins, so a task that checks late still sees the stop.
    if (acceptLaunchesAfterwards)
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = false;
    }
}

namespace
{
// Drains the registered owners when the framework deletes its DeletedAtShutdown objects, then
// forgets itself so that the next start-up registers afresh.
class FrameworkShutdownDrain : private juce::DeletedAtShutdown
{
public:
    static void add (BackgroundTasks& owner)
    {
        const std::lock_guard<std::mutex> guard (instanceLock());

        if (instance() == nullptr)
            instance() = new FrameworkShutdownDrain();

        auto& owners = instance()->owners;
        if (std::find (owners.begin(), owners.end(), &owner) == owners.end())
            owners.push_back (&owner);
    }

private:
    FrameworkShutdownDrain() = default;

    ~FrameworkShutdownDrain() override
    {
        std::vector<BackgroundTasks*> toDrain;

        {
            const std::lock_guard<std::mutex> guard (instanceLock());
            toDrain.swap (owners);
            instance() = nullptr;
        }

        // Runs after instanceLock is released, so a slow join does not block add.
        for (auto* owner : toDrain)
            owner->drain();
    }

    static FrameworkShutdownDrain*& instance()
    {
        static FrameworkShutdownDrain* current = nullptr;
        return current;
    }

    static std::mutex& instanceLock()
    {
        static std::mutex m;
        return m;
    }

    // Plain pointers: a registered owner must still exist when the framework shuts down.
    std::vector<BackgroundTasks*> owners;
};
} // namespace

void BackgroundTasks::drainAtFrameworkShutdown()
{
    FrameworkShutdownDrain::add (*this);
}

bool BackgroundTasks::shouldStop() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return stopping;
}

bool BackgroundTasks::waitUnlessStopped (int milliseconds)
{
    std::unique_lock<std::mutex> guard (lock);

    // The predicate is tested before sleeping, so a stop already raised gives false at once. A
    // wait of -5 counts as 0 and gives true straight away unless stopping.
    const auto stopRequested = wakeUp.wait_for (guard,
                                                std::chrono::milliseconds (milliseconds > 0 ? milliseconds : 0),
                                                [this] { return stopping; });
    return ! stopRequested;
}

BackgroundTasks::CancelScope::CancelScope (BackgroundTasks& ownerToUse, std::function<void()> cancelToUse)
    : owner (ownerToUse), cancel (std::move (cancelToUse))
{
    // A stop raised before this point does not call cancel for the new scope, so the task has to
    // ask isCancelled before starting its request.
    const std::lock_guard<std::mutex> guard (owner.lock);
    // List iterators survive other insertions and removals, so position stays valid for the erase.
    position = owner.cancelScopes.insert (owner.cancelScopes.end(), this);
}

BackgroundTasks::CancelScope::~CancelScope()
{
    const std::lock_guard<std::mutex> guard (owner.lock);
    owner.cancelScopes.erase (position);
}

bool BackgroundTasks::CancelScope::isCancelled() const
{
    return owner.shouldStop();
}
