#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

// A VST3 host takes at most `hostListCapacity` events of a plug-in's MIDI out per process call
// (the framework's conversion into the host's event list stops there, as the format's own host
// checker demands). A long block's MIDI out can hold many more: dropping whatever comes after
// the first 2,048 loses note-offs, and their notes hang in whatever the MIDI drives. This makes a
// block's MIDI out fit the list by thinning expression updates instead, and never moves, reorders
// or drops a note-on or note-off while expression is left to thin.
//
// An expression stream is one channel's pitch bend, its channel pressure, one continuous
// controller or one key's aftertouch. What a stream's value was on the way matters less than
// where it stands when a note starts or ends on its channel, so the list is thinned, until it
// fits, to:
//   1. each stream's last value before each note event on its channel and at the end of each
//      piece (`pieceLength` samples: the blocks the processor played the host's block in);
//   2. the same at the end of every two pieces, four, and so on up to the whole block;
//   3. no expression at all;
//   4. and only when the notes alone are too many: every note-off kept, and the earliest
//      note-ons that still fit; a note-off whose note-on was dropped ends nothing.
// Notes, channel mode messages, parameter numbers and data entry, bank select, switch pedals,
// program changes and system messages are never thinned; they bound a stream's stretch on their
// channel as a note does.
//
// Allocates nothing once its scratch buffer has grown to the size of the blocks it thins (the
// caller may size it with prepare()); takes no lock. The buffer must be in time order.
class HostEventBudget
{
public:
    static constexpr int hostListCapacity = 2048;

    // Sizes the scratch buffer for about `events` events of three bytes.
    void prepare (int events = 4 * hostListCapacity)
    {
        scratch.ensureSize ((size_t) events * (sizeof (int32_t) + sizeof (uint16_t) + 3));
        scratch.clear();
    }

    // Makes `midi` hold at most `capacity` events (see above). A buffer that fits is left as it is.
    void fit (juce::MidiBuffer& midi, int pieceLength, int capacity = hostListCapacity) noexcept
    {
        if (midi.getNumEvents() <= capacity)
            return;

        // Each window twice as long as the last, up to one that holds the whole block.
        const int64_t blockLength = (int64_t) midi.getLastEventTime() + 1;
        for (int64_t window = juce::jmax (1, pieceLength);; window *= 2)
        {
            const bool wholeBlock = window >= blockLength;
            if (thin (midi, wholeBlock ? 0 : (int) window, false) <= capacity)
                return;
            if (wholeBlock)
                break;
        }

        if (thin (midi, 0, true) <= capacity)
            return;

        keepEarliestNoteOns (midi, capacity);
    }

private:
    static constexpr int streamsPerChannel = 2 + 128 + 128; // bend, pressure, controllers, key aftertouch
    static constexpr int32_t dropped = std::numeric_limits<int32_t>::min();
    static constexpr int headerSize = (int) (sizeof (int32_t) + sizeof (uint16_t));

    // Controllers whose values stand for themselves, so that only the last one counts.
    static bool isContinuousController (int controller) noexcept
    {
        const bool bank = controller == 0 || controller == 32;
        const bool dataEntry = controller == 6 || controller == 38 || (controller >= 96 && controller <= 101);
        const bool switches = controller >= 64 && controller <= 69;
        const bool channelMode = controller >= 120;
        return ! (bank || dataEntry || switches || channelMode);
    }

    // The stream an expression update belongs to, -1 for every other event.
    static int streamOf (const uint8_t* bytes, int size) noexcept
    {
        if (size < 2)
            return -1;

        const int base = (bytes[0] & 0x0f) * streamsPerChannel;
        switch (bytes[0] & 0xf0)
        {
            case 0xe0: return size >= 3 ? base : -1;
            case 0xd0: return base + 1;
            case 0xa0: return size >= 3 ? base + 2 + (bytes[1] & 0x7f) : -1;
            case 0xb0: return size >= 3 && isContinuousController (bytes[1] & 0x7f) ? base + 130 + (bytes[1] & 0x7f) : -1;
            default:   return -1;
        }
    }

    static bool isChannelMessage (const uint8_t* bytes, int size) noexcept
    {
        return size > 0 && bytes[0] >= 0x80 && bytes[0] < 0xf0;
    }

    static bool isNoteOn (const uint8_t* bytes, int size) noexcept
    {
        return size >= 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] > 0;
    }

    // Calls visit (offset of the event in the buffer's bytes, sample, bytes, size) for every event.
    template <typename Visit>
    static void forEachEvent (juce::MidiBuffer& midi, Visit&& visit) noexcept
    {
        auto* const begin = midi.data.begin();
        const int total = midi.data.size();
        for (int offset = 0; offset + headerSize <= total;)
        {
            auto* event = begin + offset;
            const int size = juce::readUnaligned<uint16_t> (event + sizeof (int32_t));
            visit (offset, juce::readUnaligned<int32_t> (event), event + headerSize, size);
            offset += headerSize + size;
        }
    }

    static void drop (juce::MidiBuffer& midi, int offset) noexcept
    {
        juce::writeUnaligned<int32_t> (midi.data.begin() + offset, dropped);
    }

    // Copies the events not dropped into the scratch buffer, which then becomes `midi`; returns
    // how many are left.
    int keepTheRest (juce::MidiBuffer& midi) noexcept
    {
        scratch.clear();
        int kept = 0;
        forEachEvent (midi, [&] (int, int32_t sample, const uint8_t* bytes, int size)
        {
            if (sample == dropped)
                return;
            // Appended in order, as addEvent would place them after every earlier event.
            const int at = scratch.data.size();
            scratch.data.insertMultiple (at, 0, headerSize + size);
            auto* event = scratch.data.begin() + at;
            juce::writeUnaligned<int32_t> (event, sample);
            juce::writeUnaligned<uint16_t> (event + sizeof (int32_t), (uint16_t) size);
            std::memcpy (event + headerSize, bytes, (size_t) size);
            ++kept;
        });
        midi.swapWith (scratch);
        return kept;
    }

    // Keeps each stream's last value before each note event on its channel and at the end of
    // each window of `windowLength` samples (0: the whole block), or no expression at all.
    int thin (juce::MidiBuffer& midi, int windowLength, bool dropEveryUpdate) noexcept
    {
        for (auto& latest : latestUpdate)
            latest = { -1, 0 };
        std::array<int32_t, 16> segment {}; // by channel: how many note events (or window ends) so far
        int32_t window = 0;

        forEachEvent (midi, [&] (int offset, int32_t sample, const uint8_t* bytes, int size)
        {
            if (windowLength > 0 && juce::jmax (0, (int) sample) / windowLength != window)
            {
                window = juce::jmax (0, (int) sample) / windowLength;
                for (auto& s : segment)
                    ++s;
            }

            const int stream = streamOf (bytes, size);
            if (stream < 0)
            {
                if (isChannelMessage (bytes, size))
                    ++segment[(size_t) (bytes[0] & 0x0f)];
                return;
            }

            if (dropEveryUpdate)
            {
                drop (midi, offset);
                return;
            }

            auto& latest = latestUpdate[(size_t) stream];
            const auto current = segment[(size_t) (bytes[0] & 0x0f)];
            if (latest.offset >= 0 && latest.segment == current)
                drop (midi, latest.offset);
            latest = { offset, current };
        });

        return keepTheRest (midi);
    }

    void keepEarliestNoteOns (juce::MidiBuffer& midi, int capacity) noexcept
    {
        int others = 0;
        forEachEvent (midi, [&] (int, int32_t, const uint8_t* bytes, int size) { others += isNoteOn (bytes, size) ? 0 : 1; });

        int noteOnsLeft = juce::jmax (0, capacity - others);
        forEachEvent (midi, [&] (int offset, int32_t, const uint8_t* bytes, int size)
        {
            if (isNoteOn (bytes, size) && noteOnsLeft-- <= 0)
                drop (midi, offset);
        });

        keepTheRest (midi);
    }

    struct LatestUpdate
    {
        int offset;      // in the buffer's bytes; -1 when none
        int32_t segment; // its channel's segment when it came
    };

    std::array<LatestUpdate, 16 * streamsPerChannel> latestUpdate {};
    juce::MidiBuffer scratch;
};
