// Feeds arbitrary bytes to the rhythm gate's MIDI pattern import, as if they were the file's contents.
#include "generators/RhythmPatterns.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto preset = importRhythmMidiData (data, size, "fuzz");
    if (! preset)
        return 0;

    // A pattern always has hits of finite beats in order of their start and a whole number of
    // bars.
    if (preset->hits.empty() || ! (preset->lengthBeats >= 4.0) || std::fmod (preset->lengthBeats, 4.0) != 0.0)
        __builtin_trap();
    for (size_t i = 0; i < preset->hits.size(); ++i)
    {
        const auto [start, end] = preset->hits[i];
        if (! std::isfinite (start) || ! std::isfinite (end) || (i > 0 && start < preset->hits[i - 1].first))
            __builtin_trap();
    }
    return 0;
}
