/*
 * Paints a button in layers from back to front: bevel strip, gradient face, two hairlines and
 * outline, after which the text routine adds a label or a gear. The background and text routines
 * each rebuild the face rectangle from the button's size, so the 1 px margin, the 3 px taken off
 * the height and the 2 px drop must stay equal in all of them.
 */
#include "ui/BevelButtonLook.h"

#include <cmath>

namespace
{
// The framework's brighter (0.08): each channel moves toward 255 by 1 - 1/1.08, alpha kept.
juce::Colour lift (juce::Colour c)
{
    return c.brighter (0.08f);
}
} // namespace

void BevelButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    const auto w = (float) juce::jmax (button.getWidth() - 2, 0);
    const auto h = (float) juce::jmax (button.getHeight() - 2, 0);

    // The strip starts exactly where the face ends. For a 30 px tall button h is 28: up, the face
    // covers 1 to 26 and the strip 26 to 29; down, 3 to 28 and 28 to 29.
    const auto bevel = down ? 1.0f : 3.0f;
    g.setColour (palette.border);
    g.fillRoundedRectangle (1.0f, h - bevel + 1.0f, w, bevel, 4.0f);

    const auto y0 = down ? 3.0f : 1.0f;
    const juce::Rectangle<float> face (1.0f, y0, w, h - 3.0f);
    const auto top = highlighted ? lift (palette.faceTop) : palette.faceTop;
    const auto bottom = highlighted ? lift (palette.faceBottom) : palette.faceBottom;
    g.setGradientFill (juce::ColourGradient (top, 1.0f, y0, bottom, 1.0f, y0 + h - 3.0f, false));
    g.fillRoundedRectangle (face, 4.0f);

    g.setColour (juce::Colours::white.withAlpha (down ? 0.06f : 0.15f));
    // The face spans 1 to w + 1, so both hairlines stop 3 px short of its sides, near the rounded
    // corners.
    g.drawLine (4.0f, y0 + 1.0f, w - 2.0f, y0 + 1.0f, 1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawLine (4.0f, y0 + h - 4.0f, w - 2.0f, y0 + h - 4.0f, 1.0f);

    g.setColour (highlighted ? palette.glowHighlighted : palette.glow);
    g.drawRoundedRectangle (face, 4.0f, 0.8f);
}

void BevelButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto w = (float) juce::jmax (button.getWidth() - 2, 0);
    const auto h = (float) juce::jmax (button.getHeight() - 2, 0);
    // The label sinks with the face while the button itself is down.
    const auto y0 = button.isDown() ? 3.0f : 1.0f;

    g.setColour (highlighted ? palette.textHighlighted : palette.text);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (1.0f, y0, w, h - 3.0f),
                juce::Justification::centred, true);
}

juce::Path GearButtonLook::makeGearPath (float w, float faceHeight, bool down)
{
    // With w 28 and face height 25, r is 7, the tooth tips reach 8.75 and the centre is (15,
    // 13.5), or (15, 15.5) when down.
    const auto r = 0.28f * juce::jmin (faceHeight, w);
    const auto outer = 1.25f * r;
    const auto cx = w / 2.0f + 1.0f;
    const auto cy = faceHeight / 2.0f + (down ? 2.0f : 0.0f) + 1.0f;

    auto at = [cx, cy] (float radius, float degrees)
    {
        const auto t = juce::degreesToRadians (degrees);
        return juce::Point<float> (cx + radius * std::cos (t), cy + radius * std::sin (t));
    };

    juce::Path path;
    path.startNewSubPath (at (r, 0.0f));

    for (int k = 0; k < 8; ++k)
    {
        // Each pass draws half a tooth, an 18 degree gap and half the next tooth, so whole teeth
        // are 27 degrees wide.
        const auto a = 45.0f * (float) k;
        for (const auto& [radius, angle] : { std::pair<float, float> { outer, a }, { outer, a + 13.5f }, { r, a + 13.5f },
                                             { r, a + 31.5f }, { outer, a + 31.5f }, { outer, a + 45.0f }, { r, a + 45.0f } })
            path.lineTo (at (radius, angle));
    }

    path.closeSubPath();

    const auto hole = 0.62f * r;
    path.addEllipse (cx - hole, cy - hole, 2.0f * hole, 2.0f * hole);
    // Even-odd filling leaves the inner circle empty whatever its winding direction.
    path.setUsingNonZeroWinding (false);
    return path;
}

void GearButtonLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto w = (float) juce::jmax (button.getWidth() - 2, 0);
    const auto h = (float) juce::jmax (button.getHeight() - 2, 0);

    g.setColour (highlighted ? juce::Colours::white : juce::Colour (0xffcbd5e1));
    g.fillPath (makeGearPath (w, h - 3.0f, button.isDown()));
}
