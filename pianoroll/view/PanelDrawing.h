#pragma once

#include <juce_graphics/juce_graphics.h>

// Small drawing helpers the piano roll's hand-drawn panels share.
namespace PanelDrawing
{
// One character given by its code point (check marks, crosses, the camera and keyboard signs).
inline juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}

// Text in a rectangle truncated to whole pixels, with an ellipsis when it does not fit.
inline void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, const juce::Font& font,
                  juce::Colour colour, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (s, r.toType<int>(), justification, true);
}

// The same centred in the rectangle rounded to whole pixels (button labels).
inline void centredText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, const juce::Font& font,
                         juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (s, r.toNearestInt(), juce::Justification::centred, true);
}

// A modal card: the whole piano roll dimmed, then the card filled and outlined.
inline void modalCard (juce::Graphics& g, float width, float height, juce::Colour dim, juce::Rectangle<float> card,
                       float cornerRadius, juce::Colour fill, juce::Colour outline, float outlineThickness)
{
    g.setColour (dim);
    g.fillRect (juce::Rectangle<float> (0, 0, width, height));
    g.setColour (fill);
    g.fillRoundedRectangle (card, cornerRadius);
    g.setColour (outline);
    g.drawRoundedRectangle (card, cornerRadius, outlineThickness);
}

// The first box that holds the point, or -1.
template <typename Boxes>
int hitIndex (const Boxes& boxes, juce::Point<float> p)
{
    int i = 0;
    for (const auto& box : boxes)
    {
        if (box.contains (p))
            return i;
        ++i;
    }
    return -1;
}
} // namespace PanelDrawing
