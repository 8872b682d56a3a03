#include "engine/OrderedMidiWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The writer must leave a MIDI buffer byte for byte as MidiBuffer::addEvent would: events in
// time order and, at one sample, in the order they were added; also where some arrive out of
// order and where the buffer already held events.

namespace
{
struct Message
{
    int sample;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> rawBytes (const juce::MidiBuffer& buffer)
{
    return { buffer.data.begin(), buffer.data.end() };
}
} // namespace

TEST (OrderedMidiWriter, LeavesTheBufferAsAddEventWould)
{
    juce::Random random (17);
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE (round);
        // Mostly forward in time, now and then back, with two- and three-byte messages and
        // the odd system message the length table makes one byte long.
        std::vector<Message> messages;
        int sample = random.nextInt (4) - 1;
        const int count = random.nextInt (60);
        for (int i = 0; i < count; ++i)
        {
            sample += random.nextInt (10) == 0 ? -random.nextInt (40) : random.nextInt (3);
            const int kind = random.nextInt (4);
            const auto channel = (uint8_t) random.nextInt (16);
            if (kind == 0)
                messages.push_back ({ sample, { (uint8_t) (0xD0 | channel), (uint8_t) random.nextInt (128) } });
            else if (kind == 1)
                messages.push_back ({ sample, { 0xF8, 0x00, 0x00 } });
            else
                messages.push_back ({ sample, { (uint8_t) (0x90 | channel), (uint8_t) random.nextInt (128), (uint8_t) random.nextInt (128) } });
        }

        juce::MidiBuffer expected, written;
        for (int i = 0, held = random.nextInt (5); i < held; ++i)
        {
            const auto m = juce::MidiMessage::controllerEvent (1, 7, i);
            const int at = random.nextInt (30);
            expected.addEvent (m, at);
            written.addEvent (m, at);
        }

        OrderedMidiWriter writer (written);
        for (const auto& m : messages)
        {
            expected.addEvent (m.bytes.data(), (int) m.bytes.size(), m.sample);
            writer.add (m.bytes.data(), (int) m.bytes.size(), m.sample);
        }

        EXPECT_EQ (rawBytes (written), rawBytes (expected));
    }
}
