#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// MIDI played from the user interface (note previews, the computer keyboard) on its way to the
// audio thread. One writer (the message thread) and one reader (processBlock).
//
// The writer copies the message into its slot before it advances the write index; the reader
// loads the write index, reads the slots and then stores its read index once. Releasing a big
// chord queues a note-off (and a pitch bend) per key within one tick, so the ring holds far
// more than a hand can play; a full ring still drops the new message rather than block.
class UiMidiQueue
{
public:
    static constexpr int capacity = 512;

    // Writer. False (dropped) when full.
    bool push (const juce::MidiMessage& message)
    {
        const int write = writeIndex.load (std::memory_order_relaxed);
        const int next = (write + 1) % capacity;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[(size_t) write] = message;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    // Reader. Calls handle (const juce::MidiMessage&) for every waiting message, oldest first.
    template <typename Handler>
    void drain (Handler&& handle)
    {
        const int write = writeIndex.load (std::memory_order_acquire);
        int read = readIndex.load (std::memory_order_relaxed);

        while (read != write)
        {
            handle (slots[(size_t) read]);
            read = (read + 1) % capacity;
        }

        readIndex.store (read, std::memory_order_release);
    }

    // Reader. Forgets every waiting message.
    void discardAll()
    {
        readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release);
    }

private:
    std::array<juce::MidiMessage, capacity> slots;
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };
};
