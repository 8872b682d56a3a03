#include "platform/LaterEventRound.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>

namespace
{
// A pipe the loop watches: a byte written now makes it readable only after this round's poll,
// so its callback is collected in a later round.
//
// The loop goes with the framework's message manager. A host that releases the plug-in's
// factory and asks for it again without unloading the module ends the framework and starts it
// again: the new loop knows nothing of the pipe, so it is told again before work is queued.
// Work the old loop never ran stays queued and runs in the new one's first round.
class LaterRound
{
public:
    LaterRound()
    {
        if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) != 0)
            fds[0] = fds[1] = -1;
    }

    // False when the pipe cannot take the work: there is none, or no loop watches it now and
    // this is not the thread that could tell one (the work is then left in `work`).
    bool add (std::function<void()>& work)
    {
        if (fds[1] < 0 || ! isWatched())
            return false;

        {
            const std::lock_guard<std::mutex> guard (lock);
            queued.push_back (std::move (work));
        }
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fds[1], &byte, 1); // a full pipe is readable already
        return true;
    }

private:
    bool isWatched()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (! watching.expired())
                return true;
        }

        // The loop is the message thread's: only there can it be told about the pipe.
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return false;

        // The loop keeps its callback, and with it this token, until the loop itself goes.
        auto token = std::make_shared<char>();
        {
            const std::lock_guard<std::mutex> guard (lock);
            watching = token;
        }
        juce::LinuxEventLoop::registerFdCallback (fds[0], [this, token] (int) { runQueued(); });
        token.reset();

        const std::lock_guard<std::mutex> guard (lock);
        return ! watching.expired(); // expired: there was no loop to take the callback
    }

    void runQueued()
    {
        char bytes[64];
        while (::read (fds[0], bytes, sizeof (bytes)) > 0) {}

        std::vector<std::function<void()>> now;
        {
            const std::lock_guard<std::mutex> guard (lock);
            now.swap (queued);
        }
        for (auto& work : now)
            work();
    }

    int fds[2] { -1, -1 };
    std::mutex lock;
    std::weak_ptr<char> watching; // alive while the framework's current loop holds the callback
    std::vector<std::function<void()>> queued;
};
} // namespace
#endif

void callInLaterEventRound (std::function<void()> work)
{
#if JUCE_LINUX || JUCE_BSD
    // Made once and kept for the process: a loop holds its callback until the loop goes.
    static auto* const round = new LaterRound();
    if (round->add (work))
        return;

    // Off the message thread while no loop watches the pipe: the message thread queues it.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([work = std::move (work)]() mutable { callInLaterEventRound (std::move (work)); });
        return;
    }
#endif
    juce::MessageManager::callAsync (std::move (work));
}
