/*
 * Builds the interface's fonts from font files embedded in BinaryData. Each getter creates its
 * typeface on the first call, keeps it in a function-local static and hands it to makeFont, so
 * later calls only wrap the same typeface in a Font of the requested height.
 */
#include "editor/Fonts.h"

#include "BinaryData.h"

namespace
{
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font (typeface);
    font.setExtraKerningFactor (0.0f);
    return font.withHeight (height);
}
} // namespace

juce::Font getRegularFont (float height)
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::InterRegular_otf, (size_t) BinaryData::InterRegular_otfSize);
    return makeFont (typeface, height);
}

juce::Font getBoldFont (float height)
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::InterBold_otf, (size_t) BinaryData::InterBold_otfSize);
    return makeFont (typeface, height);
}

// Reads the same Inter Bold data as getBoldFont but keeps its own typeface, so the toolbar's face
// can be changed alone.
juce::Font getToolbarFont (float height)
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::InterBold_otf, (size_t) BinaryData::InterBold_otfSize);
    return makeFont (typeface, height);
}

juce::Font getDisplayFont (float height)
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::DotGothic16Regular_ttf, (size_t) BinaryData::DotGothic16Regular_ttfSize);
    return makeFont (typeface, height);
}
