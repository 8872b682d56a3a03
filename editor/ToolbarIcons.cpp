#include "editor/ToolbarIcons.h"

#include <cmath>

namespace ToolbarIcons
{
juce::Path makeUndoRedoArrow (float w, float h, bool redo)
{
    const float r = 0.22f * juce::jmin (w - 1.0f, h - 1.0f);
    const float cx = (w - 1.0f) / 2.0f + 0.5f;
    const float cy = (h - 1.0f) / 2.0f + 0.5f;
    const float sweep = juce::MathConstants<float>::pi + 0.6f;

    juce::Path path;
    float ex = 0.0f, ey = 0.0f;

    for (int i = 0; i <= 16; ++i)
    {
        const float a = redo ? juce::MathConstants<float>::pi + 0.4f - (float) i * sweep / 16.0f
                             : -0.4f + (float) i * sweep / 16.0f;
        ex = cx + r * std::cos (a);
        ey = cy - 0.65f * r * std::sin (a);

        if (i == 0)
            path.startNewSubPath (ex, ey);
        else
            path.lineTo (ex, ey);
    }

    // The head points back along the curve's end, away from the centre line.
    const float u = 0.55f * r;
    const float side = redo ? -1.0f : 1.0f;
    path.startNewSubPath (ex - side * 0.1f * u, ey - u);
    path.lineTo (ex, ey);
    path.lineTo (ex + side * 0.7f * u, ey - 0.35f * u);
    return path;
}

juce::Path makePlayTriangle (float cx, float cy, float g)
{
    juce::Path path;
    path.addTriangle (cx - 0.28f * g, cy - 0.5f * g,
                      cx - 0.28f * g, cy + 0.5f * g,
                      cx + 0.52f * g, cy);
    return path;
}

juce::Path makeSpeakerBody()
{
    juce::Path path;
    path.addRectangle (-5.0f, -2.5f, 3.0f, 5.0f);
    path.startNewSubPath (-2.0f, -2.5f);
    path.lineTo (2.0f, -5.0f);
    path.lineTo (2.0f, 5.0f);
    path.lineTo (-2.0f, 2.5f);
    path.closeSubPath();
    return path;
}

juce::Path makeSpeakerWaves()
{
    // Arc angles run clockwise from twelve o'clock, so "to the right" is a quarter turn.
    const float right = juce::MathConstants<float>::halfPi;
    juce::Path path;
    for (float radius : { 2.0f, 3.8f })
        path.addCentredArc (4.0f, 0.0f, radius, radius, 0.0f, right - 0.6f, right + 0.6f, true);
    return path;
}

juce::Path makeSpeakerCross()
{
    juce::Path path;
    path.startNewSubPath (3.5f, -2.5f);
    path.lineTo (7.0f, 2.5f);
    path.startNewSubPath (7.0f, -2.5f);
    path.lineTo (3.5f, 2.5f);
    return path;
}

juce::Path makeMetronomeGlyph()
{
    juce::Path path;

    // Right swing of the pendulum's blur.
    path.startNewSubPath (15.0f, 7.0f);
    path.lineTo (15.0f, 5.0f);
    path.quadraticTo (19.0f, 5.0f, 22.0f, 10.0f);
    path.quadraticTo (18.0f, 8.0f, 15.0f, 7.0f);
    path.closeSubPath();

    // The body with its arm.
    path.startNewSubPath (12.0f, 8.0f);
    for (auto p : { juce::Point<float> (12, 15), { 10, 15 }, { 10, 8 }, { 8, 8 }, { 6, 2 },
                    { 10, 2 }, { 10, 0 }, { 12, 0 }, { 12, 2 }, { 15, 2 }, { 13, 8 } })
        path.lineTo (p);
    path.closeSubPath();

    // Left swing.
    path.startNewSubPath (6.0f, 7.0f);
    path.quadraticTo (4.0f, 8.0f, 0.0f, 10.0f);
    path.quadraticTo (3.0f, 5.0f, 6.0f, 5.0f);
    path.lineTo (6.0f, 7.0f);
    path.closeSubPath();
    return path;
}

namespace
{
// Pixel-art plates: each face is built from whole-pixel rectangles so that it stays crisp at
// its natural size, the way the toolbar shows it.
void pixels (juce::Image& image, juce::Colour colour, int x, int y, int w, int h)
{
    image.clear ({ x, y, w, h }, colour);
}

juce::Image makeFace (bool on)
{
    const int w = on ? 27 : 26;
    const int h = on ? 27 : 29;
    juce::Image image (juce::Image::ARGB, w, h, true);

    if (on)
    {
        // Pressed: flat, dark rim all round, lit face sunk one pixel.
        const auto rim = juce::Colour (0xff0c3b1d);
        const auto face = juce::Colour (0xff1f8f45);
        const auto lit = juce::Colour (0xff2fb85c);
        const auto shade = juce::Colour (0xff176b34);
        pixels (image, rim, 2, 0, w - 4, h);
        pixels (image, rim, 0, 2, w, h - 4);
        pixels (image, rim, 1, 1, w - 2, h - 2);
        pixels (image, shade, 2, 2, w - 4, h - 4);
        pixels (image, face, 3, 4, w - 6, h - 6);
        pixels (image, lit, 4, 5, w - 9, 2);
        pixels (image, lit, 4, 5, 2, h - 10);
    }
    else
    {
        // Raised: a grey key with a thick dark base, its face above it.
        const auto rim = juce::Colour (0xff1b1d27);
        const auto base = juce::Colour (0xff3a3e4d);
        const auto face = juce::Colour (0xff5b6071);
        const auto lit = juce::Colour (0xff80869a);
        pixels (image, rim, 2, 0, w - 4, h);
        pixels (image, rim, 0, 2, w, h - 4);
        pixels (image, rim, 1, 1, w - 2, h - 2);
        pixels (image, base, 2, 2, w - 4, h - 4);
        pixels (image, face, 2, 2, w - 4, h - 9);
        pixels (image, lit, 3, 3, w - 7, 2);
        pixels (image, lit, 3, 3, 2, h - 13);
    }
    return image;
}

juce::Image cachedFace (bool on)
{
    // Hash codes of the generated pictures in the framework's image cache.
    const juce::int64 hash = on ? 0x4b65737472656f31LL : 0x4b65737472656f30LL;
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (! image.isValid())
    {
        image = makeFace (on);
        juce::ImageCache::addImageToCache (image, hash);
    }
    return image;
}
} // namespace

juce::Image getMetronomeOnFace() { return cachedFace (true); }
juce::Image getMetronomeOffFace() { return cachedFace (false); }

juce::Image getHeaderLogo()
{
    // Lower-case "lune" drawn as centre lines stroked 3 pixels wide with round ends: the "l"
    // spans the full 15 pixels, the other letters the x-height (rows 4 to 15). Letters are
    // 13 wide with 3-pixel gaps, leaving 2 pixels of air at either end.
    const float stroke = 3.0f;
    const float half = stroke / 2.0f;
    const float letterWidth = 13.0f;
    const float gap = 3.0f;
    const float top = 4.0f + half, bottom = (float) headerLogoHeight - half, middle = (top + bottom) / 2.0f;

    juce::Path letters;

    float x = 2.0f;
    letters.startNewSubPath (x + half, half);
    letters.lineTo (x + half, bottom);

    auto nextLetter = [&] (float previousWidth) { x += previousWidth + gap; };
    nextLetter (stroke);

    {
        const float a = x + half, b = x + letterWidth - half, mid = x + letterWidth / 2.0f;
        // u: a bowl and its right stem.
        letters.startNewSubPath (a, top);
        letters.lineTo (a, middle);
        letters.quadraticTo (a, bottom, mid, bottom);
        letters.quadraticTo (b, bottom, b, middle);
        letters.startNewSubPath (b, top);
        letters.lineTo (b, bottom);
    }
    nextLetter (letterWidth);

    {
        const float a = x + half, b = x + letterWidth - half, mid = x + letterWidth / 2.0f;
        // n: the left stem and an arch.
        letters.startNewSubPath (a, bottom);
        letters.lineTo (a, top);
        letters.startNewSubPath (a, middle);
        letters.quadraticTo (a, top, mid, top);
        letters.quadraticTo (b, top, b, middle);
        letters.lineTo (b, bottom);
    }
    nextLetter (letterWidth);

    {
        const float a = x + half, b = x + letterWidth - half, mid = x + letterWidth / 2.0f;
        // e: the bar, round over the top and the left, open at the lower right.
        letters.startNewSubPath (a, middle);
        letters.lineTo (b, middle);
        letters.quadraticTo (b, top, mid, top);
        letters.quadraticTo (a, top, a, middle);
        letters.quadraticTo (a, bottom, mid, bottom);
        letters.lineTo (b - 1.0f, bottom);
    }

    juce::Image image (juce::Image::ARGB, headerLogoWidth, headerLogoHeight, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.strokePath (letters, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}
} // namespace ToolbarIcons
