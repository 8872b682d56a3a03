/*
 * Turns a juce::MidiBuffer into Event records that own their bytes and compare exactly, and builds
 * the same records by hand as expected values. Tests read a buffer with readEvents, narrow it with
 * onChannel and compare it with what the builders give. Channels are 1 to 16 here and 0 to 15 in
 * the status byte.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <vector>

// Reading a MidiBuffer back as plain (sample, bytes) records, so tests compare exact MIDI.
namespace midi_test
{
using Bytes = std::vector<uint8_t>;

struct Event
{
    int sample = 0;
    Bytes bytes;

    bool operator== (const Event& other) const { return sample == other.sample && bytes == other.bytes; }

    // Drops the channel bits; an event without bytes gives 0, which matches no message type.
    int status() const { return bytes.empty() ? 0 : (bytes[0] & 0xF0); }
    int channel() const { return bytes.empty() ? 0 : (bytes[0] & 0x0F) + 1; } // 1..16

    bool isNoteOn() const { return status() == 0x90 && bytes.size() > 2 && bytes[2] > 0; }
    // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
    bool isNoteOff() const { return status() == 0x80 || (status() == 0x90 && bytes.size() > 2 && bytes[2] == 0); }
    bool isPitchBend() const { return status() == 0xE0; }
    // Reads bytes 1 and 2 unchecked, so ask only pitch bends. Bytes 0x00 and 0x40 give 64 * 128 =
    // 8192, the centre.
    int bendValue() const { return bytes[1] | (bytes[2] << 7); }
};

inline void PrintTo (const Event& e, std::ostream* os)
{
    *os << "@" << e.sample << " [";
    for (size_t i = 0; i < e.bytes.size(); ++i)
    {
        char hex[4];
        std::snprintf (hex, sizeof (hex), "%02X", e.bytes[i]);
        *os << (i ? " " : "") << hex;
    }
    *os << "]";
}

inline std::vector<Event> readEvents (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    // Copies the bytes, because meta.data points into the buffer and would not survive its next
    // change.
    for (const auto meta : buffer)
        events.push_back ({ meta.samplePosition, Bytes (meta.data, meta.data + meta.numBytes) });
    return events;
}

// Events on one MIDI channel (1..16), in buffer order.
inline std::vector<Event> onChannel (const std::vector<Event>& events, int channel)
{
    std::vector<Event> result;
    for (const auto& e : events)
        if (e.channel() == channel)
            result.push_back (e);
    return result;
}

inline Event pitchBend (int sample, int channel, int value)
{
    // Low seven bits first: 10240 = 80 * 128 becomes 0x00, 0x50.
    return { sample, { (uint8_t) (0xE0 | (channel - 1)), (uint8_t) (value & 0x7F), (uint8_t) ((value >> 7) & 0x7F) } };
}

inline Event pressure (int sample, int channel, int value)
{
    return { sample, { (uint8_t) (0xD0 | (channel - 1)), (uint8_t) value } };
}

inline Event controller (int sample, int channel, int number, int value)
{
    return { sample, { (uint8_t) (0xB0 | (channel - 1)), (uint8_t) number, (uint8_t) value } };
}

inline Event noteOn (int sample, int channel, int note, int velocity)
{
    return { sample, { (uint8_t) (0x90 | (channel - 1)), (uint8_t) note, (uint8_t) velocity } };
}

inline Event noteOff (int sample, int channel, int note, int velocity)
{
    return { sample, { (uint8_t) (0x80 | (channel - 1)), (uint8_t) note, (uint8_t) velocity } };
}
} // namespace midi_test
