/*
 * Turns a fractional read position into a sample value and keeps that position inside a loop. Both
 * readers go through interpolate and differ only in the index mapping they hand it, which is
 * applied to each neighbouring frame before the bounds check. Nothing here holds state; after
 * moving its position a caller runs keepInLoop and then reads.
 */
#include "sound/SampleReader.h"

#include <cmath>

float hermiteInterpolate (float y0, float y1, float y2, float y3, float t) noexcept
{
    const float c1 = 0.5f * y2 - 0.5f * y0;
    const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const float c3 = 1.5f * y1 - 0.5f * y0 - 1.5f * y2 + 0.5f * y3;
    return c3 * t * t * t + c2 * t * t + c1 * t + y1;
}

namespace
{
inline float frameAt (const float* data, int numSamples, int index) noexcept
{
    return index >= 0 && index < numSamples ? data[index] : 0.0f;
}

template <typename MapIndex>
float interpolate (const SampleView& view, int channel, int index, float t, bool hermite, MapIndex&& map) noexcept
{
    // The mask accepts any channel number: channel 2 reads the left data again.
    const float* data = view.channels[channel & 1];
    if (data == nullptr)
        return 0.0f;

    const float y1 = frameAt (data, view.numSamples, map (index));
    const float y2 = frameAt (data, view.numSamples, map (index + 1));
    if (! hermite)
        return y1 + (y2 - y1) * t;

    const float y0 = frameAt (data, view.numSamples, map (index - 1));
    const float y3 = frameAt (data, view.numSamples, map (index + 2));
    return hermiteInterpolate (y0, y1, y2, y3, t);
}
} // namespace

float readSample (const SampleView& view, int channel, int index, float t, bool hermite) noexcept
{
    return interpolate (view, channel, index, t, hermite, [] (int i) { return i; });
}

float readLoopedSample (const SampleView& view, int channel, int index, float t, bool hermite) noexcept
{
    // Falling back here keeps an empty range away from wrapIntoLoop.
    if (! view.loops())
        return readSample (view, channel, index, t, hermite);

    return interpolate (view, channel, index, t, hermite,
                        [&view] (int i) { return wrapIntoLoop (i, view.loopStart, view.loopEnd); });
}

int wrapIntoLoop (int index, int loopStart, int loopEnd) noexcept
{
    const long long length = (long long) loopEnd - loopStart;
    if (length <= 0)
        return index;

    if (index >= loopEnd)
        return (int) (loopStart + ((long long) index - loopStart) % length);
    // Counts back from the last frame, because % of a negative number would stay negative: in a
    // loop 10..14, index 9 gives 13 and 8 gives 12.
    if (index < loopStart)
        return (int) (loopEnd - 1 - ((long long) loopStart - 1 - index) % length);
    return index;
}

void keepInLoop (double& position, bool& forward, int loopMode, int loopStart, int loopEnd) noexcept
{
    const double start = loopStart, end = loopEnd, length = end - start;
    if (length <= 0.0 || ! std::isfinite (position))
        return;

    if (loopMode == 1)
    {
        forward = true;
        // A position before the start is left alone, so the part ahead of the loop plays through
        // once.
        if (position >= end)
            position = start + std::fmod (position - start, length);
        return;
    }

    if (loopMode != 2)
        return;

    // A ping-pong loop unfolded is one cycle of twice its length: the first half moves forward
    // from the start, the second moves back from the end.
    double cycle;
    // In a loop 10..14, moving forward to 15 gives cycle 5, which is position 13 moving back.
    // Moving back to 9 gives cycle 9, reduced to 1, which is 11 moving forward.
    if (forward && position >= end)
        cycle = length + (position - end);
    else if (! forward && position < start)
        cycle = 2.0 * length + (start - position);
    else
        return;

    cycle = std::fmod (cycle, 2.0 * length);
    forward = cycle < length;
    position = forward ? start + cycle : start + 2.0 * length - cycle;
}
