#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Checks what a font really paints for the symbols of a text, pixel by pixel.
namespace glyph_check
{
// A noncharacter that no face maps: every face paints it as its missing-glyph box.
constexpr juce::juce_wchar unmapped = 0xffff;

inline juce::Image paintGlyphs (const juce::GlyphArrangement& glyphs, juce::Rectangle<int> canvas)
{
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    glyphs.draw (g);
    return image;
}

inline int inkPixels (const juce::Image& image)
{
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++ink;
    return ink;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getAlpha() != b.getPixelAt (x, y).getAlpha())
                return false;
    return true;
}

// One glyph of `line` alone.
inline juce::GlyphArrangement single (juce::GlyphArrangement& line, int index)
{
    juce::GlyphArrangement one;
    one.addGlyph (line.getGlyph (index));
    return one;
}

// The missing-glyph box that `font` paints where `glyph` stands.
inline juce::GlyphArrangement missingBoxAt (const juce::Font& font, const juce::PositionedGlyph& glyph)
{
    juce::GlyphArrangement box;
    box.addLineOfText (font, juce::String::charToString (unmapped), glyph.getLeft(), glyph.getBaselineY());
    return box;
}

// The symbols (characters outside ASCII that are not blanks) of `text` that `font` paints as
// nothing, as its own missing-glyph box or as the box of `letterFace`, the face that draws the
// font's letters; each entry names the symbol's code point. Empty when every symbol has a glyph.
inline std::vector<juce::String> symbolsWithoutGlyph (const juce::Font& font, const juce::String& text,
                                                      const juce::Typeface::Ptr& letterFace)
{
    const auto letterFont = juce::Font (letterFace).withHeight (font.getHeight());

    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 8.0f, std::ceil (font.getHeight()) + 8.0f);
    const juce::Rectangle<int> canvas (0, 0, (int) std::ceil (font.getStringWidthFloat (text) + font.getHeight() * 4.0f) + 16,
                                       (int) std::ceil (font.getHeight() * 3.0f) + 16);

    std::vector<juce::String> problems;
    for (int i = 0; i < line.getNumGlyphs(); ++i)
    {
        const auto& glyph = line.getGlyph (i);
        const auto c = glyph.getCharacter();
        if (c < 0x80 || juce::CharacterFunctions::isWhitespace (c))
            continue;

        const auto name = "U+" + juce::String::toHexString ((int) c).toUpperCase();
        const auto painted = paintGlyphs (single (line, i), canvas);

        if (inkPixels (painted) == 0)
            problems.push_back (name + " paints nothing");
        else if (samePixels (painted, paintGlyphs (missingBoxAt (font, glyph), canvas))
                 || samePixels (painted, paintGlyphs (missingBoxAt (letterFont, glyph), canvas)))
            problems.push_back (name + " paints a missing-glyph box");
    }
    return problems;
}
} // namespace glyph_check
