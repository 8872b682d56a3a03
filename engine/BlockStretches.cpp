#include "engine/BlockStretches.h"

#include <algorithm>
#include <cmath>

bool BlockStretches::anyPlayed() const noexcept
{
    return std::any_of (begin(), end(), [] (const BlockStretch& s) { return s.samples > 0; });
}

BlockStretches stretchesOfBlock (double startBeat, double blockBeats, int numSamples,
                                 const std::optional<HostLoopInBlock>& loop) noexcept
{
    BlockStretches result;
    const int n = std::max (0, numSamples);

    const bool wraps = loop.has_value() && n > 0 && blockBeats > 0.0 && loop->toEnd < blockBeats
                       && loop->length > 0.0 && std::isfinite (loop->length) && std::isfinite (loop->restartBeat);
    if (! wraps)
    {
        result.items[0] = { startBeat, blockBeats, startBeat + blockBeats, 0, n, false };
        result.count = 1;
        return result;
    }

    const double beatsPerSample = blockBeats / n;

    // The first sample at or past a loop end that lies `beats` from the block's start; a loop end
    // on a sample boundary, give or take rounding in the host's position, is that sample.
    const auto firstSampleAtOrPast = [&] (double beats)
    {
        return (int) std::clamp (std::ceil (beats / beatsPerSample - 1.0e-6), 0.0, (double) n);
    };

    double toEnd = std::max (0.0, loop->toEnd);
    int wrapSample = firstSampleAtOrPast (toEnd);
    result.items[0] = { startBeat, toEnd, wrapSample < n ? loop->endBeat : startBeat + toEnd, 0, wrapSample, false };
    result.count = 1;

    while (wrapSample < n && result.count < BlockStretches::capacity)
    {
        // Back at the loop start, past it by as far as this sample lies past the loop end.
        const double wrapBeats = wrapSample * beatsPerSample;
        const double restartAt = loop->restartBeat + std::max (0.0, wrapBeats - toEnd);

        toEnd += loop->length;
        const int nextWrap = firstSampleAtOrPast (toEnd);

        BlockStretch stretch;
        stretch.startBeat = restartAt;
        stretch.firstSample = wrapSample;
        stretch.samples = nextWrap - wrapSample;
        stretch.afterWrap = true;
        // Up to the next loop end where the host goes back once more, else to the block's end.
        stretch.beats = nextWrap < n ? std::max (0.0, toEnd - wrapBeats) : (n - wrapSample) * beatsPerSample;
        stretch.endBeat = nextWrap < n ? loop->endBeat : stretch.startBeat + stretch.beats;
        result.items[(size_t) result.count++] = stretch;

        wrapSample = nextWrap;
    }

    return result;
}
