#pragma once

#include "engine/OrderedMidiWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>

// Whole MIDI buffers copied, merged and kept inside their block in one pass each. A host may
// hand over thousands of events in a block; the framework's MidiBuffer::addEvents walks the
// destination from its first event for every event it adds, which costs the square of their
// number on the audio thread. These walk each buffer once and allocate only when the
// destination has to grow, so their owners size the buffers beforehand.

// Appends every event of source to destination at its own sample. Linear when source's events
// come at or after destination's last (always so for an empty destination); an earlier one is
// still put where addEvent would put it.
inline void appendMidi (const juce::MidiBuffer& source, juce::MidiBuffer& destination) noexcept
{
    OrderedMidiWriter writer (destination);
    for (const auto event : source)
        writer.add (event, event.samplePosition);
}

// Appends the events of source that lie inside a block of numSamples samples, at their own
// sample: what destination.addEvents (source, 0, numSamples, 0) adds.
inline void appendMidiInsideBlock (const juce::MidiBuffer& source, juce::MidiBuffer& destination, int numSamples) noexcept
{
    OrderedMidiWriter writer (destination);
    for (const auto event : source)
    {
        if (event.samplePosition >= numSamples)
            break;
        if (event.samplePosition >= 0)
            writer.add (event, event.samplePosition);
    }
}

// Destination becomes a copy of source.
inline void copyMidi (const juce::MidiBuffer& source, juce::MidiBuffer& destination) noexcept
{
    destination.clear();
    appendMidi (source, destination);
}

// Out becomes first and second merged in time order; at one sample, first's events come before
// second's, each in its own order: the buffer first.addEvents (second) would leave. Out must be
// neither of the two.
inline void mergeMidi (const juce::MidiBuffer& first, const juce::MidiBuffer& second, juce::MidiBuffer& out) noexcept
{
    jassert (&out != &first && &out != &second);
    out.clear();
    OrderedMidiWriter writer (out);

    auto a = first.cbegin();
    auto b = second.cbegin();
    const auto aEnd = first.cend();
    const auto bEnd = second.cend();

    while (a != aEnd || b != bEnd)
    {
        const bool takeFirst = b == bEnd || (a != aEnd && (*a).samplePosition <= (*b).samplePosition);
        const auto event = takeFirst ? *a++ : *b++;
        writer.add (event, event.samplePosition);
    }
}

// Moves every event placed before the block's first sample to it, and every event placed at or
// past its end to its last sample, in place. Clamping keeps the events' order, so the buffer
// stays sorted.
inline void keepMidiInsideBlock (juce::MidiBuffer& midi, int numSamples) noexcept
{
    const int last = std::max (0, numSamples - 1);
    constexpr int headerSize = (int) (sizeof (int32_t) + sizeof (uint16_t));

    auto* d = midi.data.begin();
    auto* const end = midi.data.end();
    while (d < end)
    {
        const auto sample = juce::readUnaligned<int32_t> (d);
        if (sample < 0 || sample > last)
            juce::writeUnaligned<int32_t> (d, juce::jlimit (0, last, (int) sample));

        d += headerSize + juce::readUnaligned<uint16_t> (d + sizeof (int32_t));
    }
}
