/*
 * Condenses a run of samples into levels of min/max blocks and answers range queries from them.
 * build() fills the levels from the finest up; rangeIncludingZero() picks a starting level, and
 * accumulate() works down from there to cover the edges. Queries combine the stored levels with
 * the caller's samples, so pointer, count and levels are replaced together.
 */
#include "sound/WaveformOverview.h"

#include <algorithm>

void WaveformOverview::clear()
{
    data = nullptr;
    count = 0;
    levels.clear();
}

void WaveformOverview::build (const float* samples, int numSamples)
{
    clear();
    if (samples == nullptr || numSamples <= 0)
        return;

    data = samples;
    count = numSamples;

    // Level 0 from the samples, each further level from the one below.
    std::vector<Range> level ((size_t) (count / fanOut));
    for (size_t b = 0; b < level.size(); ++b)
    {
        const float* block = data + b * fanOut;
        Range r { block[0], block[0] };
        for (int i = 1; i < fanOut; ++i)
        {
            r.min = std::min (r.min, block[i]);
            r.max = std::max (r.max, block[i]);
        }
        level[b] = r;
    }

    // Blocks that do not fill a whole group are dropped at each level: 5000 samples give 312, 19
    // and 1 blocks, then 0, which ends the loop.
    while (! level.empty())
    {
        std::vector<Range> next (level.size() / fanOut);
        for (size_t b = 0; b < next.size(); ++b)
        {
            Range r = level[b * fanOut];
            for (int i = 1; i < fanOut; ++i)
            {
                r.min = std::min (r.min, level[b * fanOut + (size_t) i].min);
                r.max = std::max (r.max, level[b * fanOut + (size_t) i].max);
            }
            next[b] = r;
        }

        levels.push_back (std::move (level));
        level = std::move (next);
    }
}

void WaveformOverview::accumulate (int level, int first, int last, Range& r) const noexcept
{
    if (first >= last)
        return;

    if (level < 0)
    {
        for (int i = first; i < last; ++i)
        {
            r.min = std::min (r.min, data[i]);
            r.max = std::max (r.max, data[i]);
        }
        return;
    }

    const auto& blocks = levels[(size_t) level];
    int blockSize = fanOut;
    for (int k = 0; k < level; ++k)
        blockSize *= fanOut;

    // Rounds the start up and the end down to whole blocks: for [5, 50) at level 0, blocks 1 and 2
    // cover 16 to 47, leaving 5 to 15 and 48 to 49 to the finer calls.
    const int b0 = (first + blockSize - 1) / blockSize;
    const int b1 = std::min (last / blockSize, (int) blocks.size());

    // The rounded bounds can cross, as for [1, 5) with b0 = 1 and b1 = 0; the edge calls below
    // would then read outside the range.
    if (b0 >= b1)
    {
        accumulate (level - 1, first, last, r);
        return;
    }

    accumulate (level - 1, first, b0 * blockSize, r);
    for (int b = b0; b < b1; ++b)
    {
        r.min = std::min (r.min, blocks[(size_t) b].min);
        r.max = std::max (r.max, blocks[(size_t) b].max);
    }
    accumulate (level - 1, b1 * blockSize, last, r);
}

WaveformOverview::Range WaveformOverview::rangeIncludingZero (int first, int last) const noexcept
{
    Range r;
    first = std::max (first, 0);
    last = std::min (last, count);
    if (data == nullptr || first >= last)
        return r;

    // The coarsest level whose blocks fit in the range.
    int level = -1;
    // Wider than int because with seven levels the product reaches 16^8, past the int limit.
    long long blockSize = fanOut;
    while (level + 1 < (int) levels.size() && blockSize <= last - first)
    {
        ++level;
        blockSize *= fanOut;
    }

    accumulate (level, first, last, r);
    return r;
}
