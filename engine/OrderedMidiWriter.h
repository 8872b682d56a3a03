#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>
#include <limits>

// Adds short MIDI messages, and events read from another buffer, to a juce::MidiBuffer exactly
// where MidiBuffer::addEvent puts them, after every event at the same or an earlier sample,
// without addEvent's walk from the first event when the message goes at the end, which is where
// nearly every message of a renderer working forward through its block goes. The buffer is
// walked once, when the writer is made; nothing else may change it while the writer is in use.
// Growing the buffer allocates as addEvent does, so its owner sizes it beforehand.
//
// A writer made with a first sample puts every message that much later: what is written as
// sample 0 goes at that sample of the buffer. A stretch of a block can so be written as a block
// of its own.
class OrderedMidiWriter
{
public:
    explicit OrderedMidiWriter (juce::MidiBuffer& target, int first = 0) noexcept
        : buffer (target), firstSample (first)
    {
        for (const auto metadata : buffer)
            lastTime = metadata.samplePosition;
    }

    void add (const uint8_t* bytes, int numBytes, int sample) noexcept
    {
        sample += firstSample;
        const int length = juce::jmin (numBytes, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]));
        if (sample < lastTime || length <= 0)
        {
            buffer.addEvent (bytes, numBytes, sample);
            return;
        }

        append (bytes, length, sample);
    }

    // An event read from another MidiBuffer, of any length (system exclusive too): its stored
    // length is already the one addEvent keeps, so it is copied as it is.
    void add (const juce::MidiMessageMetadata& event, int sample) noexcept
    {
        sample += firstSample;
        if (sample < lastTime || event.numBytes <= 0)
        {
            buffer.addEvent (event.data, event.numBytes, sample);
            return;
        }

        append (event.data, event.numBytes, sample);
    }

private:
    void append (const uint8_t* bytes, int length, int sample) noexcept
    {
        // The buffer's layout: the sample (int32), the message's length (uint16), its bytes.
        auto& data = buffer.data;
        const int offset = data.size();
        data.insertMultiple (offset, 0, (int) (sizeof (int32_t) + sizeof (uint16_t)) + length);
        auto* d = data.begin() + offset;
        juce::writeUnaligned<int32_t> (d, sample);
        juce::writeUnaligned<uint16_t> (d + sizeof (int32_t), (uint16_t) length);
        std::memcpy (d + sizeof (int32_t) + sizeof (uint16_t), bytes, (size_t) length);
        lastTime = sample;
    }

    juce::MidiBuffer& buffer;
    const int firstSample; // added to every sample written
    int lastTime = std::numeric_limits<int>::min(); // sample of the last event in the buffer
};
