#pragma once

#include <cstdint>
#include <juce_core/juce_core.h>

// A named note colour design, kept by the piano roll and saved with the document.
struct SavedDesign
{
    juce::String name { "Design" };
    uint32_t colourA = 0xff22c55eu;
    uint32_t colourB = 0xff16a34au;
    bool gradient = false;

    bool operator== (const SavedDesign& other) const noexcept
    {
        return name == other.name && colourA == other.colourA && colourB == other.colourB && gradient == other.gradient;
    }
};
