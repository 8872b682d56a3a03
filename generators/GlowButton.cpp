/*
 * Draws a bevelled push button in layers and reports a click when the mouse is released over it.
 * Painting runs from back to front: shadow, dark rim, gradient face, edge lines, icon, caption.
 * The vertical positions of all layers above the shadow derive from one top offset, so a pressed
 * button moves as a unit. The click test is a free function, so other components can apply the
 * same rule.
 */
#include "generators/GlowButton.h"

#include "ui/Fonts.h"

// JUCE sends mouseUp to the component that was pressed even when the pointer has since left it, so
// the position is tested here. Right and bottom edges count as outside: on a button 110 wide, x =
// 109 clicks and x = 110 does not.
void callOnReleaseInside (const juce::Component& button, const juce::MouseEvent& e,
                          const std::function<void()>& onClick)
{
    const auto p = e.getPosition();
    if (p.x >= 0 && p.y >= 0 && p.x < button.getWidth() && p.y < button.getHeight() && onClick)
        onClick(); // may destroy the button: nothing of it is touched afterwards
}

GlowButton::GlowButton()
{
    setRepaintsOnMouseActivity (true);
}

// Delegates to the default constructor so that repainting on mouse activity is switched on here
// too.
GlowButton::GlowButton (const juce::String& buttonText, juce::Colour buttonColour, Icon buttonIcon)
    : GlowButton()
{
    text = buttonText;
    colour = buttonColour;
    icon = buttonIcon;
}

// For a 105 x 31 face and a caption 40 wide, size is 10 and the caption starts at 2.5 + 52.5 - 20
// = 35. The icon then starts at 37.5 / 2 - 5 = 13.75, with 11.25 free on either side.
float GlowButton::iconLeftEdge (float innerWidth, float innerHeight, float textWidth)
{
    const float size = juce::jmin (10.0f, 0.55f * innerHeight);
    const float textLeft = 2.5f + innerWidth / 2.0f - textWidth / 2.0f;
    return (textLeft + 2.5f) / 2.0f - size / 2.0f;
}

void GlowButton::paint (juce::Graphics& g)
{
    paintButton (g, isMouseOver(), isMouseButtonDown());
}

void GlowButton::paintButton (juce::Graphics& g, bool over, bool down) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto c = colour;

    if (! down)
    {
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRoundedRectangle (1.0f, 2.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 6.0f);
    }

    const float y0 = down ? 2.0f : 1.0f;
    const float outerW = juce::jmax (w - 2.0f, 0.0f);
    const float outerH = juce::jmax (h - 2.0f, 0.0f);
    g.setColour (c.darker (0.55f));
    g.fillRoundedRectangle (1.0f, y0, outerW, outerH, 5.0f);

    const float y1 = y0 + 1.5f;
    // A 110 x 36 button gets a 108 x 34 rim and a 105 x 31 face inset by 1.5 on each side. The
    // clamps keep sizes from going negative on very small buttons.
    const float wi = juce::jmax (outerW - 3.0f, 0.0f);
    const float hi = juce::jmax (outerH - 3.0f, 0.0f);
    const juce::Rectangle<float> face (2.5f, y1, wi, hi);

    g.setGradientFill (juce::ColourGradient (c.darker (over ? 0.0f : 0.05f), 0.0f, y1,
                                             c.darker (over ? 0.2f : 0.35f), 0.0f, y1 + hi, false));
    g.fillRoundedRectangle (face, 4.0f);

    // A radial gradient from a transparent centre to a quarter-opaque dark tone at half the face
    // width, which shades the left and right ends and leaves the middle clear.
    g.setGradientFill (juce::ColourGradient (c.darker (0.15f).withAlpha ((juce::uint8) 0), face.getCentre(),
                                             c.darker (0.3f).withAlpha ((juce::uint8) 64),
                                             { face.getX(), face.getCentreY() }, true));
    g.fillRoundedRectangle (face, 4.0f);

    g.setColour (juce::Colours::white.withAlpha (down ? 0.1f : 0.28f));
    // The end is an x coordinate, not a length: wi - 0.5 lies 3 px short of the face's right edge
    // at 2.5 + wi, matching the 3 px gap on the left.
    g.drawLine (5.5f, y1 + 1.0f, wi - 0.5f, y1 + 1.0f, 1.0f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 56));
    g.drawLine (5.5f, y1 + hi - 1.5f, wi - 0.5f, y1 + hi - 1.5f, 1.0f);

    g.setColour (c.brighter (0.4f).withAlpha ((juce::uint8) 38));
    g.drawRoundedRectangle (face, 4.0f, 0.5f);

    const auto font = getBoldFont (13.0f);
    const float tw = font.getStringWidthFloat (text);

    if (icon != noIcon)
    {
        // Must stay the same formula as in iconLeftEdge, or the icon is no longer centred in its
        // gap.
        const float size = juce::jmin (10.0f, 0.55f * hi);
        const float e = y1 + hi / 2.0f;
        const float k = iconLeftEdge (wi, hi, tw);
        const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
        juce::Path path;
        if (icon == checkMark)
        {
            path.startNewSubPath (k, e);
            path.lineTo (k + 0.35f * size, e + 0.35f * size);
            path.lineTo (k + size, e - 0.3f * size);
        }
        else
        {
            path.startNewSubPath (k + 0.05f * size, e - 0.25f * size);
            path.lineTo (k + 0.95f * size, e + 0.25f * size);
            path.startNewSubPath (k + 0.95f * size, e - 0.25f * size);
            path.lineTo (k + 0.05f * size, e + 0.25f * size);
        }
        g.setColour (juce::Colours::white);
        g.strokePath (path, stroke);
    }

    g.setFont (font);
    // The caption's shadow goes first, one pixel right and down, so the white text lands on top of
    // it.
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawText (text, juce::Rectangle<int> (3, (int) y1 + 1, (int) wi, (int) hi), juce::Justification::centred, false);
    g.setColour (juce::Colours::white);
    g.drawText (text, juce::Rectangle<int> (2, (int) y1, (int) wi, (int) hi), juce::Justification::centred, false);
}

void GlowButton::mouseUp (const juce::MouseEvent& e)
{
    callOnReleaseInside (*this, e, onClick);
}
