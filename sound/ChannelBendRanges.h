#pragma once

#include <array>

// What the built-in engines know of each MIDI channel's pitch bend: the bend range in
// semitones, as announced on the channel with registered parameter 0 (the pitch-bend
// sensitivity) or set for every channel at once, and the channel's last 14-bit bend value, so a
// bend can be heard again at a new range.
class ChannelBendRanges
{
public:
    static constexpr double defaultRange = 48.0; // an MPE member channel's range until told
    static constexpr int centreBend = 8192;

    ChannelBendRanges() noexcept;

    // Gives every channel this range (semitones); registered-parameter selections are kept.
    void setAll (double semitones) noexcept;

    // Reads a control change on channel 1..16: registered-parameter selection (CC 101 and 100)
    // and data entry (CC 6 semitones, CC 38 cents) for parameter 0. True when the channel's
    // range changed.
    bool handleController (int channel, int controller, int value) noexcept;

    // Stores a channel's 14-bit bend value (0..16383) and returns it in semitones.
    double setBend (int channel, int value) noexcept;

    // The channel's last bend in semitones at its current range.
    double semitonesOf (int channel) const noexcept;

    // A 14-bit bend value in semitones at a range: 8192 is no bend, 0 is exactly -range.
    static double bendToSemitones (int value, double range) noexcept;

private:
    struct Channel
    {
        double range = defaultRange;
        int rpnMsb = 127; // 127/127: no parameter selected
        int rpnLsb = 127;
        int semitones = (int) defaultRange;
        int cents = 0;
        int bend = centreBend;
    };

    static int indexOf (int channel) noexcept;

    std::array<Channel, 16> channels {};
};
