/*
 * Builds the green and red button palettes, each from one signal colour mixed into a shared dark
 * face and one bevel colour.
 */
#include "editor/ButtonPalette.h"

namespace
{
// Both palettes tint the same dark slate face with their signal colour.
ButtonPalette makePalette (juce::uint32 signalRgb, juce::uint32 bevelEdge)
{
    // The callers pass RGB without alpha bits, so this colour is fully transparent until withAlpha
    // replaces its alpha below.
    const juce::Colour signal (signalRgb);
    const juce::Colour face (0xff1a2235);
    const juce::Colour text (0xffe2e8f0);

    return { signal.withAlpha (0.3f).interpolatedWith (face, 0.45f),
             signal.withAlpha (0.15f).interpolatedWith (face, 0.55f),
             juce::Colour (bevelEdge),
             signal.withAlpha ((juce::uint8) 0x66),
             signal.withAlpha ((juce::uint8) 0xa6),
             text,
             text };
}
} // namespace

ButtonPalette makeGreenButtonPalette()
{
    return makePalette (0x4ade80, 0xff2c864d);
}

ButtonPalette makeRedButtonPalette()
{
    return makePalette (0xef4444, 0xff902929);
}
