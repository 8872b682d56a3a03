#pragma once

#include <atomic>
#include <chrono>
#include <thread>

// Lets the message thread take the sound sources away from the audio thread (for an offline
// render) without a lock on the audio thread and without guessing how long a block takes.
//
// The audio thread marks itself inside a block before it reads the flag that keeps it out, and
// clears the mark when it leaves; the message thread raises that flag and then waits for the
// mark to clear. Both sides use sequentially consistent operations, so once the waiting side has
// seen the mark clear, every later block sees the flag raised and touches nothing.

// Audio thread: marks the block for its whole scope.
class ScopedAudioBlock
{
public:
    explicit ScopedAudioBlock (std::atomic<bool>& insideBlock) noexcept : inside (insideBlock) { inside.store (true); }
    ~ScopedAudioBlock() { inside.store (false); }

    ScopedAudioBlock (const ScopedAudioBlock&) = delete;
    ScopedAudioBlock& operator= (const ScopedAudioBlock&) = delete;

private:
    std::atomic<bool>& inside;
};

// Message thread, after raising the flag that keeps blocks out: waits until no block that may
// have missed the flag is still running. False when the audio thread is still inside one after
// timeoutMs (it is stuck, and the sources must not be touched).
inline bool waitForAudioThreadToLeave (const std::atomic<bool>& insideBlock, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // A block that starts after the flag went up leaves at once, so the mark is seen clear
    // between two blocks even while the device keeps calling.
    while (insideBlock.load())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    return true;
}
