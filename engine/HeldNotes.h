#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>

// The notes one receiver of our MIDI (the host, a sound engine) holds: every note-on it was
// handed and whose note-off it has not yet had, by channel and note number. When a receiver is
// about to be cut off (its switch turned off, another engine taking over, the engines being
// prepared afresh) it is sent exactly the note-offs it needs, so nothing hangs there and
// nothing it never had is ended twice.
//
// Plain data; reading a buffer and writing the note-offs allocate nothing beyond what the
// destination buffer already holds, so the audio thread uses it freely.
class HeldNotes
{
public:
    // Follows every note-on and note-off in the buffer (a note-on of velocity 0 ends the note),
    // and "all sound off" (CC 120) and "all notes off" (CC 123), which end a channel's notes.
    void follow (const juce::MidiBuffer& handedOver) noexcept;

    // Adds a note-off (velocity 0) at the sample for every held note, channel by channel in
    // ascending note order, and forgets them.
    void releaseAll (juce::MidiBuffer& out, int samplePosition) noexcept;

    bool any() const noexcept;
    void clear() noexcept;

private:
    std::array<std::bitset<128>, 16> held {};
};
