#include "platform/LaterEventRound.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <unistd.h>

namespace
{
// A pipe the loop watches: a byte written now makes it readable only after this round's poll,
// so its callback is collected in a later round.
class LaterRound
{
public:
    LaterRound()
    {
        if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) != 0)
            fds[0] = fds[1] = -1;
        else
            juce::LinuxEventLoop::registerFdCallback (fds[0], [this] (int) { runQueued(); });
    }

    bool add (std::function<void()>& work)
    {
        if (fds[1] < 0)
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
    std::vector<std::function<void()>> queued;
};
} // namespace
#endif

void callInLaterEventRound (std::function<void()> work)
{
#if JUCE_LINUX || JUCE_BSD
    // Made once and kept for the process: the loop holds its callback to the end.
    static auto* const round = new LaterRound();
    if (round->add (work))
        return;
#endif
    juce::MessageManager::callAsync (std::move (work));
}
