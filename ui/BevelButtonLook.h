#pragma once

#include "ui/ButtonPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The bevelled button: a gradient face over a bevel strip that the face sinks into while the
// button is down, a highlight and a shade line, an outline that glows brighter under the
// mouse, and a small bold label. Each button gets its own instance with its palette.
class BevelButtonLook : public juce::LookAndFeel_V4
{
public:
    explicit BevelButtonLook (ButtonPalette paletteToUse) : palette (paletteToUse) {}

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    ButtonPalette palette;
};

// The same button with an eight-toothed gear drawn in place of its text.
class GearButtonLook : public BevelButtonLook
{
public:
    using BevelButtonLook::BevelButtonLook;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    // The gear's outline for a face of width w and face height h (the button's height minus
    // the bevel), dropped 2 px when down; hole included, to be filled with the even-odd rule.
    static juce::Path makeGearPath (float w, float faceHeight, bool down);
};
