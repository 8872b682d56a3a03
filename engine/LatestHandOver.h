#pragma once

#include <array>
#include <atomic>
#include <memory>

// Hands the newest of a series of immutable values from one producer thread to one real-time
// consumer. The consumer never waits, allocates or frees: it takes the newest value with one
// exchange and leaves the one it was using in a release slot that the producer empties (and
// frees) on its next publish or collect. Values the consumer never took are freed by the
// producer when a newer one replaces them.
//
// The consumer takes at most one value per publish and every publish empties the release slots
// first, so only a couple of them are ever in use; should all be full the consumer keeps its
// value and takes the newest one at a later call.
template <typename Value>
class LatestHandOver
{
public:
    using Pointer = std::shared_ptr<const Value>;

    LatestHandOver() = default;
    LatestHandOver (const LatestHandOver&) = delete;
    LatestHandOver& operator= (const LatestHandOver&) = delete;

    // The consumer must have stopped by now.
    ~LatestHandOver()
    {
        delete pending.exchange (nullptr);
        collect();
        delete consumerBox;
    }

    //==============================================================================
    // Producer side.
    void publish (Pointer value)
    {
        collect();
        auto* box = new Box { std::move (value) };
        delete pending.exchange (box, std::memory_order_acq_rel); // never taken: nobody else has it
    }

    // Frees what the consumer has let go of.
    void collect()
    {
        for (auto& slot : released)
            delete slot.exchange (nullptr, std::memory_order_acq_rel);
    }

    //==============================================================================
    // Consumer side (one thread). Returns true when a newer value was taken up. Never waits,
    // allocates or frees.
    bool update() noexcept
    {
        if (pending.load (std::memory_order_acquire) == nullptr)
            return false;

        std::atomic<Box*>* freeSlot = nullptr;
        for (auto& slot : released)
            if (slot.load (std::memory_order_acquire) == nullptr)
                freeSlot = &slot;
        if (freeSlot == nullptr && consumerBox != nullptr)
            return false;

        auto* taken = pending.exchange (nullptr, std::memory_order_acq_rel);
        if (taken == nullptr)
            return false;

        if (consumerBox != nullptr)
            freeSlot->store (consumerBox, std::memory_order_release);
        consumerBox = taken;
        return true;
    }

    // The value the consumer holds; null before the first publish was taken up.
    const Value* current() const noexcept
    {
        return consumerBox != nullptr ? consumerBox->value.get() : nullptr;
    }

private:
    struct Box
    {
        Pointer value;
    };

    std::atomic<Box*> pending { nullptr };
    std::array<std::atomic<Box*>, 8> released {}; // the producer frees what the consumer left here
    Box* consumerBox = nullptr; // consumer thread only
};
