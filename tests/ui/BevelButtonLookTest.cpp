/*
 * Compares button colours with listed values, paints a real button off screen to look at one
 * pixel, and probes the geometry of a gear path. The painting test needs no window, because the
 * button draws into an image in its current state and look. The gear test paints nothing: it asks
 * the path which points lie inside it.
 */
#include "ui/BevelButtonLook.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The image starts fully transparent, so a spot the button leaves unpainted cannot pass for an
// opaque border colour. Look, size and state must be set before the call, since they decide what
// is drawn.
juce::Image paintButton (juce::TextButton& button)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    return image;
}

TEST (BevelButtonLook, PalettesAsListed)
{
    const struct
    {
        ButtonPalette palette;
        juce::uint32 border, glow, glowHighlighted, text;
        juce::uint32 topSignal, bottomSignal;
        float topMix, bottomMix;
    } cases[] = {
        { makeSkyButtonPalette(), 0xff217296, 0x7338bdf8, 0xb238bdf8, 0xffe2e8f0, 0x4c38bdf8, 0x2638bdf8, 0.40f, 0.50f },
        { makeAmberButtonPalette(), 0xff945f06, 0x66f59e0b, 0xa6f59e0b, 0xffe2e8f0, 0x4cf59e0b, 0x26f59e0b, 0.45f, 0.55f },
        { makeSlateButtonPalette(), 0xff3c4654, 0x5964748b, 0x8c64748b, 0xffcbd5e1, 0x4064748b, 0x1f64748b, 0.50f, 0.60f },
    };

    const juce::Colour face (0xff1a2235);
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.palette.border.getARGB(), c.border);
        EXPECT_EQ (c.palette.glow.getARGB(), c.glow);
        EXPECT_EQ (c.palette.glowHighlighted.getARGB(), c.glowHighlighted);
        EXPECT_EQ (c.palette.text.getARGB(), c.text);
        EXPECT_EQ (c.palette.textHighlighted.getARGB(), c.text);
        // The mix is the share of the way from the translucent signal colour to the opaque face.
        // For the sky top, alpha 0x4c (76) moves 40% towards 255 and ends near 147, so the result
        // is still translucent.
        EXPECT_EQ (c.palette.faceTop, juce::Colour (c.topSignal).interpolatedWith (face, c.topMix));
        EXPECT_EQ (c.palette.faceBottom, juce::Colour (c.bottomSignal).interpolatedWith (face, c.bottomMix));
    }

    const auto neutral = makeNeutralButtonPalette();
    EXPECT_EQ (neutral.faceTop.getARGB(), 0xff455264u);
    EXPECT_EQ (neutral.faceBottom.getARGB(), 0xff1a2235u);
    EXPECT_EQ (neutral.border.getARGB(), 0xff0f172au);
}

// The face sinks into the bevel while the button is down: the bevel strip shows 3 px under a
// raised face and 1 px under a pressed one.
TEST (BevelButtonLook, FaceSinksWhenDown)
{
    BevelButtonLook look (makeNeutralButtonPalette());
    juce::TextButton button ("Go");
    button.setLookAndFeel (&look);
    button.setSize (82, 26);

    const auto up = paintButton (button);
    button.setState (juce::Button::buttonDown);
    const auto down = paintButton (button);
    button.setLookAndFeel (nullptr);

    const auto border = makeNeutralButtonPalette().border;
    // H = 24: raised, the strip spans y 22..25; the face ends at 1 + 21 = 22.
    EXPECT_EQ (up.getPixelAt (40, 23), border);
    // Pressed, the face runs 3..24 and covers y 23.
    EXPECT_NE (down.getPixelAt (40, 23), border);
}

TEST (GearButtonLook, EightTeethAroundAHole)
{
    // A 30 x 26 button: W = 28, face height 21, r = 0.28 * 21, R = 1.25 r, centre (15, 11.5).
    const auto path = GearButtonLook::makeGearPath (28.0f, 21.0f, false);
    // Here r = 5.88 and R = 7.35. The ring is probed at 0.8 r = 4.7 and the teeth at 1.12 r = 6.6,
    // which lies between r and R and so meets teeth and gaps in turn.
    const auto r = 0.28f * 21.0f;
    const juce::Point<float> centre (15.0f, 11.5f);

    EXPECT_FALSE (path.contains (centre));                                   // the hole
    EXPECT_TRUE (path.contains (centre + juce::Point<float> (0.8f * r, 0.0f))); // the ring

    int teeth = 0;
    bool inTooth = false;
    for (int degree = 20; degree < 380; ++degree) // from a gap: a tooth straddles 0 degrees
    {
        const auto t = juce::degreesToRadians ((float) degree + 0.5f);
        const auto onTooth = path.contains (centre + juce::Point<float> (1.12f * r * std::cos (t), 1.12f * r * std::sin (t)));
        // Counts each step from gap to tooth. Starting inside the tooth at 0 degrees would count
        // it once at the start and again near 360, giving 9.
        if (onTooth && ! inTooth)
            ++teeth;
        inTooth = onTooth;
    }
    EXPECT_EQ (teeth, 8);

    const auto pressed = GearButtonLook::makeGearPath (28.0f, 21.0f, true);
    // The same 2 px by which a pressed button's face moves, from 1 to 3.
    EXPECT_FLOAT_EQ (pressed.getBounds().getCentreY() - path.getBounds().getCentreY(), 2.0f);
}
} // namespace
