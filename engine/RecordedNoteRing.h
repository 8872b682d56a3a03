#pragma once

#include "engine/NoteData.h"

#include <array>
#include <atomic>
#include <cstddef>

// Finished recordings on their way to the editor: written by the audio thread (MIDI recording)
// and by the message thread (computer-keyboard notes), read by the editor's timer.
//
// A bounded multi-producer queue with a sequence number per slot: a writer claims a position
// with one compare-and-swap, copies the note into that slot and then publishes the slot by
// advancing its sequence, so two writers never share a slot and neither waits for the other.
// The reader takes a slot only once it has been published. A full ring drops the new note.
//
// Every slot's curves keep room for a recorded note's thinned curves, and copying into a slot
// reuses that room, so the audio thread's push allocates nothing.
class RecordedNoteRing
{
public:
    static constexpr size_t capacity = 256;

    // A recorded curve keeps a point only when it lies at least 1/50 of the note's length after
    // the last kept one, plus the final point: never more than 52 points.
    static constexpr size_t reservedPointsPerCurve = 56;

    RecordedNoteRing()
    {
        for (size_t i = 0; i < capacity; ++i)
        {
            auto& slot = slots[i];
            slot.sequence.store (i, std::memory_order_relaxed);
            reserveCurves (slot.note);
        }
    }

    static void reserveCurves (NoteData& note)
    {
        note.pitchPoints.reserve (reservedPointsPerCurve);
        note.pressurePoints.reserve (reservedPointsPerCurve);
        note.slidePoints.reserve (reservedPointsPerCurve);
        note.panPoints.reserve (reservedPointsPerCurve);
    }

    // Any thread. False (the note dropped) when the ring is full.
    bool push (const NoteData& note)
    {
        auto position = writePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& slot = slots[position % capacity];
            const auto sequence = slot.sequence.load (std::memory_order_acquire);
            const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

            if (difference == 0)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    // Member-wise copy: each list reuses the slot's storage when it fits.
                    slot.note = note;
                    slot.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false; // the reader has not freed this slot yet: full
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }
    }

    // Reader only. Copies the oldest published note into out; false when none is waiting.
    bool pop (NoteData& out)
    {
        const auto position = readPosition.load (std::memory_order_relaxed);
        auto& slot = slots[position % capacity];

        if (slot.sequence.load (std::memory_order_acquire) != position + 1)
            return false;

        // A copy, not a move: the slot keeps its reserved curves for the next writer.
        out = slot.note;
        slot.sequence.store (position + capacity, std::memory_order_release);
        readPosition.store (position + 1, std::memory_order_relaxed);
        return true;
    }

    // Reader only. Appends every waiting note to out and returns how many there were.
    int drainInto (NoteList& out)
    {
        int count = 0;
        NoteData note;
        while (pop (note))
        {
            out.push_back (note);
            ++count;
        }
        return count;
    }

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        NoteData note;
    };

    std::array<Slot, capacity> slots;
    alignas (64) std::atomic<size_t> writePosition { 0 };
    alignas (64) std::atomic<size_t> readPosition { 0 };
};
