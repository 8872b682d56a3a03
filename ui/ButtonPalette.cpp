/*
 * Builds the colour sets that the bevelled buttons paint with. The signal palettes go through
 * makeTinted, which computes the two face colours and takes the rest as given, while the neutral
 * one lists finished opaque colours.
 */
#include "ui/ButtonPalette.h"

namespace
{
// Opaque, so mixing toward it also raises the alpha of a translucent signal colour.
const juce::Colour slateFace (0xff1a2235);
const juce::Colour lightText (0xffe2e8f0);

// The face colours are the translucent signal colour mixed toward the slate face; the glows are
// the signal colour at two strengths.
ButtonPalette makeTinted (juce::uint32 faceTopArgb, float topMix, juce::uint32 faceBottomArgb, float bottomMix,
                          juce::uint32 border, juce::uint32 glow, juce::uint32 glowHighlighted,
                          juce::Colour text = lightText)
{
    // Alpha is mixed too: 0x4c (76) moved 0.45 of the way to 255 gives about 156, so the face
    // stays translucent. Values follow the struct's field order; as they share one type, a swap
    // would still compile.
    return { juce::Colour (faceTopArgb).interpolatedWith (slateFace, topMix),
             juce::Colour (faceBottomArgb).interpolatedWith (slateFace, bottomMix),
             juce::Colour (border),
             juce::Colour (glow),
             juce::Colour (glowHighlighted),
             text,
             text };
}
} // namespace

ButtonPalette makeGreenButtonPalette()
{
    return makeTinted (0x4c4ade80, 0.45f, 0x264ade80, 0.55f, 0xff2c864d, 0x664ade80, 0xa64ade80);
}

ButtonPalette makeRedButtonPalette()
{
    return makeTinted (0x4cef4444, 0.45f, 0x26ef4444, 0.55f, 0xff902929, 0x66ef4444, 0xa6ef4444);
}

ButtonPalette makeAmberButtonPalette()
{
    return makeTinted (0x4cf59e0b, 0.45f, 0x26f59e0b, 0.55f, 0xff945f06, 0x66f59e0b, 0xa6f59e0b);
}

ButtonPalette makeSkyButtonPalette()
{
    return makeTinted (0x4c38bdf8, 0.40f, 0x2638bdf8, 0.50f, 0xff217296, 0x7338bdf8, 0xb238bdf8);
}

ButtonPalette makeSlateButtonPalette()
{
    // Slate passes its own, dimmer label colour in place of the default.
    return makeTinted (0x4064748b, 0.50f, 0x1f64748b, 0.60f, 0xff3c4654, 0x5964748b, 0x8c64748b,
                       juce::Colour (0xffcbd5e1));
}

ButtonPalette makeNeutralButtonPalette()
{
    return { juce::Colour (0xff455264), juce::Colour (0xff1a2235), juce::Colour (0xff0f172a),
             juce::Colour (0xff334155), juce::Colour (0xff475569), lightText, lightText };
}
