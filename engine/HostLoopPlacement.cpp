#include "engine/HostLoopPlacement.h"

#include <algorithm>
#include <cmath>

namespace
{
// The grid a host's position and loop points are rounded to, in quarter notes.
constexpr double hostGridBeats = 1.0 / 1920.0;
} // namespace

double hostLoopRoundingBeats (double beatsPerSample, int wrapsInLastBlock) noexcept
{
    // The position and each loop point are off by up to half a grid step, and where the last
    // block ended was worked out from a rounded position too: two steps. One more, and two
    // samples, leave room for the sample the wrap falls on; each wrap in the last block adds the
    // error of the loop's length.
    const double perSample = std::isfinite (beatsPerSample) && beatsPerSample > 0.0 ? beatsPerSample : 0.0;
    return (3.0 + std::max (0, wrapsInLastBlock)) * hostGridBeats + 2.0 * perSample;
}

HostLoopPlacement placeHostLoopBlock (double reported, double lastEnd, double loopStart, double loopEnd,
                                      double tolerance) noexcept
{
    const double length = loopEnd - loopStart;
    const auto near = [tolerance] (double a, double b) { return std::abs (a - b) <= tolerance; };

    if (! (length > 0.0) || ! std::isfinite (reported) || ! std::isfinite (lastEnd) || lastEnd > loopEnd + tolerance)
        return { reported, false, false };

    if (near (reported, lastEnd))
    {
        // Reported at (or a hair past) the loop end: the host goes back right here.
        if (reported >= loopEnd)
            return { reported - length, true, true };
        return { reported, false, true };
    }

    // The host went back at (or a few samples before) where the last block ended.
    if (near (reported + length, lastEnd))
        return { reported, true, true };

    // The last block already went back; the host's own wrap comes at this block's start.
    if (near (reported - length, lastEnd))
        return { reported - length, false, true };

    return { reported, false, false };
}
