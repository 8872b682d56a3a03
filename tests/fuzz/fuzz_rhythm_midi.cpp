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

    // A pattern always has hits, a whole number of bars and spans in order of their start.
    if (preset->hits.empty() || ! (preset->lengthBeats >= 4.0) || std::fmod (preset->lengthBeats, 4.0) != 0.0)
        __builtin_trap();
    for (size_t i = 1; i < preset->hits.size(); ++i)
        if (preset->hits[i].first < preset->hits[i - 1].first)
            __builtin_trap();
    return 0;
}
