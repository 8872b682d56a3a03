#pragma once

#include <cstdint>
#include <vector>

// A min/max summary of one channel of audio, built once, that gives the exact minimum and
// maximum of any sample range in a few dozen steps however long the range is. The sampler's
// waveform view asks it for every pixel column, so a paint never walks the whole file.
class WaveformOverview
{
public:
    struct Range
    {
        float min = 0.0f;
        float max = 0.0f;
    };

    WaveformOverview() = default;

    // Summarises `count` samples; the data must stay valid and unchanged while this overview is
    // asked (it reads the edges of a range from the data itself). Null data or count 0 give an
    // empty overview.
    void build (const float* data, int count);
    void clear();

    const float* source() const noexcept { return data; }

    // Minimum and maximum of the samples [first, last), both starting at 0, so the range always
    // includes 0. The bounds are limited to the data; an empty range gives {0, 0}.
    Range rangeIncludingZero (int first, int last) const noexcept;

private:
    static constexpr int fanOut = 16;

    void accumulate (int level, int first, int last, Range& r) const noexcept;

    const float* data = nullptr;
    int count = 0;
    // levels[k] summarises blocks of fanOut^(k + 1) samples; only whole blocks are kept.
    std::vector<std::vector<Range>> levels;
};
