/*
 * Tracks held notes as one 128-bit set per MIDI channel: follow updates the sets from each buffer,
 * and releaseAll turns the bits still set into note-offs. A bit says only held or not, so a note
 * started twice is ended by one note-off.
 */
#include "engine/HeldNotes.h"

#include "engine/OrderedMidiWriter.h"

void HeldNotes::follow (const juce::MidiBuffer& handedOver) noexcept
{
    for (const auto meta : handedOver)
    {
        // Shorter messages, such as a program change, start or end no note, and bytes[2] is read
        // below.
        if (meta.numBytes < 3)
            continue;

        const auto* bytes = meta.data;
        const int status = bytes[0] & 0xf0;
        auto& channel = held[(size_t) (bytes[0] & 0x0f)];
        const auto note = (size_t) (bytes[1] & 0x7f);

        if (status == 0x90)
            channel.set (note, bytes[2] != 0);
        else if (status == 0x80)
            channel.reset (note);
        else if (status == 0xb0 && (bytes[1] == 120 || bytes[1] == 123))
            channel.reset();
    }
}

void HeldNotes::releaseAll (juce::MidiBuffer& out, int samplePosition) noexcept
{
    // Up to 2,048 note-offs at one sample: appended, not each put in place from the start.
    OrderedMidiWriter writer (out);

    for (size_t channel = 0; channel < held.size(); ++channel)
    {
        auto& notes = held[channel];
        if (notes.none())
            continue;

        for (size_t note = 0; note < notes.size(); ++note)
        {
            if (! notes.test (note))
                continue;

            // Channel index 3 and note 60 give 0x83, 60, 0.
            const juce::uint8 bytes[3] { (juce::uint8) (0x80 | channel), (juce::uint8) note, 0 };
            writer.add (bytes, 3, samplePosition);
        }

        // Without this, a second call would end the same notes again.
        notes.reset();
    }
}

bool HeldNotes::any() const noexcept
{
    for (const auto& channel : held)
        if (channel.any())
            return true;

    return false;
}

void HeldNotes::clear() noexcept
{
    for (auto& channel : held)
        channel.reset();
}
