/*
 * Makes fonts from embedded typefaces. Each getter builds and wraps its typeface on the first call
 * and keeps it in a local static, so later calls only create a light Font object around it.
 */
#include "ui/Fonts.h"

#include "ui/SymbolFallback.h"

#include "BinaryData.h"

namespace
{
// An embedded face that draws the symbols it lacks with the symbol face.
juce::Typeface::Ptr embeddedFace (const void* data, int size)
{
    return withSymbolFallback (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    // A font made from a typeface starts at the framework's default height, so the requested one
    // is applied to the returned copy.
    juce::Font font (typeface);
    font.setExtraKerningFactor (0.0f);
    return font.withHeight (height);
}
} // namespace

juce::Font getRegularFont (float height)
{
    // The height plays no part in this initialisation, so one typeface serves all sizes.
    static const juce::Typeface::Ptr typeface = embeddedFace (BinaryData::InterRegular_otf, BinaryData::InterRegular_otfSize);
    return makeFont (typeface, height);
}

juce::Font getBoldFont (float height)
{
    static const juce::Typeface::Ptr typeface = embeddedFace (BinaryData::InterBold_otf, BinaryData::InterBold_otfSize);
    return makeFont (typeface, height);
}

juce::Font getToolbarFont (float height)
{
    static const juce::Typeface::Ptr typeface = embeddedFace (BinaryData::InterBold_otf, BinaryData::InterBold_otfSize);
    return makeFont (typeface, height);
}

juce::Font getDisplayFont (float height)
{
    static const juce::Typeface::Ptr typeface = embeddedFace (BinaryData::DotGothic16Regular_ttf, BinaryData::DotGothic16Regular_ttfSize);
    return makeFont (typeface, height);
}
