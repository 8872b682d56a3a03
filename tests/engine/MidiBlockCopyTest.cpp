#include "engine/MidiBlockCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

// The one-pass copies must leave a buffer byte for byte as the framework's addEvents would, for
// buffers that share sample positions, hold system exclusive messages and start before or end
// past the block.

namespace
{
std::vector<uint8_t> rawBytes (const juce::MidiBuffer& buffer)
{
    return { buffer.data.begin(), buffer.data.end() };
}

// A buffer as a host or the renderer fills it: events at rising, often equal positions, from
// before the block to past its end, now and then a system exclusive message.
juce::MidiBuffer randomBuffer (juce::Random& random, int count)
{
    juce::MidiBuffer buffer;
    int sample = random.nextInt (20) - 10;
    for (int i = 0; i < count; ++i)
    {
        sample += random.nextInt (3) == 0 ? 0 : random.nextInt (40);
        const auto channel = 1 + random.nextInt (16);
        switch (random.nextInt (4))
        {
            case 0:
            {
                const uint8_t sysex[] = { 0xF0, 0x7E, (uint8_t) random.nextInt (128), 0x06, 0x01, 0xF7 };
                buffer.addEvent (sysex, (int) sizeof (sysex), sample);
                break;
            }
            case 1:  buffer.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), sample); break;
            case 2:  buffer.addEvent (juce::MidiMessage::noteOff (channel, random.nextInt (128)), sample); break;
            default: buffer.addEvent (juce::MidiMessage::noteOn (channel, random.nextInt (128), (juce::uint8) (1 + random.nextInt (127))), sample); break;
        }
    }
    return buffer;
}
} // namespace

TEST (MidiBlockCopy, MergeLeavesWhatAddEventsWould)
{
    juce::Random random (39);
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE (round);
        const auto first = randomBuffer (random, random.nextInt (50));
        const auto second = randomBuffer (random, random.nextInt (50));

        auto expected = first;
        expected.addEvents (second, std::numeric_limits<int>::min() / 2, -1, 0);

        juce::MidiBuffer merged;
        merged.addEvent (juce::MidiMessage::allNotesOff (3), 7); // what was there before goes
        mergeMidi (first, second, merged);
        EXPECT_EQ (rawBytes (merged), rawBytes (expected));
    }
}

TEST (MidiBlockCopy, CopiesLeaveWhatAddEventsWould)
{
    juce::Random random (7);
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE (round);
        const auto source = randomBuffer (random, random.nextInt (50));
        const int numSamples = 1 + random.nextInt (600);

        // Appended after what is there: the events at the destination's last sample stay first.
        auto held = randomBuffer (random, random.nextInt (5));
        auto expected = held;
        expected.addEvents (source, std::numeric_limits<int>::min() / 2, -1, 0);
        appendMidi (source, held);
        EXPECT_EQ (rawBytes (held), rawBytes (expected));

        juce::MidiBuffer copy, expectedCopy;
        copy.addEvent (juce::MidiMessage::allSoundOff (1), 3);
        copyMidi (source, copy);
        expectedCopy.addEvents (source, std::numeric_limits<int>::min() / 2, -1, 0);
        EXPECT_EQ (rawBytes (copy), rawBytes (expectedCopy));

        juce::MidiBuffer inside, expectedInside;
        appendMidiInsideBlock (source, inside, numSamples);
        expectedInside.addEvents (source, 0, numSamples, 0);
        EXPECT_EQ (rawBytes (inside), rawBytes (expectedInside));
    }
}

// Every event comes to lie inside the block; its bytes and its order stay.
TEST (MidiBlockCopy, EventsOutsideTheBlockMoveToItsEdges)
{
    juce::Random random (5);
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE (round);
        const auto original = randomBuffer (random, random.nextInt (60));
        const int numSamples = random.nextInt (300); // 0 included: everything at sample 0

        auto clamped = original;
        keepMidiInsideBlock (clamped, numSamples);

        std::vector<juce::MidiMessageMetadata> before (original.begin(), original.end());
        std::vector<juce::MidiMessageMetadata> after (clamped.begin(), clamped.end());
        ASSERT_EQ (after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_EQ (after[i].samplePosition, juce::jlimit (0, std::max (0, numSamples - 1), before[i].samplePosition)) << i;
            ASSERT_EQ (after[i].numBytes, before[i].numBytes);
            EXPECT_TRUE (std::equal (after[i].data, after[i].data + after[i].numBytes, before[i].data)) << i;
        }
    }
}
