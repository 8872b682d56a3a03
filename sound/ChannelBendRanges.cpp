/*
 * Keeps the bend range and last raw bend of sixteen channels in a fixed array. Controller messages
 * first select a parameter and then supply data that recomputes the channel's range. The raw bend
 * is stored unconverted and turned into semitones on request, so a new range also applies to a
 * bend already held.
 */
#include "sound/ChannelBendRanges.h"

#include <algorithm>

ChannelBendRanges::ChannelBendRanges() noexcept = default;

int ChannelBendRanges::indexOf (int channel) noexcept
{
    return std::clamp (channel, 1, 16) - 1;
}

void ChannelBendRanges::setAll (double semitones) noexcept
{
    for (auto& c : channels)
    {
        c.range = semitones;
        c.semitones = (int) semitones;
        c.cents = 0;
    }
}

bool ChannelBendRanges::handleController (int channel, int controller, int value) noexcept
{
    auto& c = channels[(size_t) indexOf (channel)];

    switch (controller)
    {
        case 101: c.rpnMsb = value; return false;
        case 100: c.rpnLsb = value; return false;
        case 6:
        case 38:
        {
            // Both halves start at 127, so data entry is ignored until CC 101 and CC 100 have each
            // sent 0.
            if (c.rpnMsb != 0 || c.rpnLsb != 0)
                return false;

            if (controller == 6)
            {
                // Coarse data clears earlier cents, so CC 38 has to follow CC 6: 2 then 50 gives
                // 2.5.
                c.semitones = value;
                c.cents = 0;
            }
            else
            {
                c.cents = value;
            }

            const double before = c.range;
            c.range = c.semitones + c.cents / 100.0;
            return c.range != before;
        }
        default: return false;
    }
}

double ChannelBendRanges::setBend (int channel, int value) noexcept
{
    auto& c = channels[(size_t) indexOf (channel)];
    c.bend = std::clamp (value, 0, 16383);
    return bendToSemitones (c.bend, c.range);
}

double ChannelBendRanges::semitonesOf (int channel) const noexcept
{
    const auto& c = channels[(size_t) indexOf (channel)];
    return bendToSemitones (c.bend, c.range);
}

double ChannelBendRanges::bendToSemitones (int value, double range) noexcept
{
    return (value - centreBend) / (double) centreBend * range;
}
