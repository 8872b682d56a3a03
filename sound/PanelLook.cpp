/*
 * Paints the panels' shared pieces straight into the juce::Graphics it is given, with fixed
 * colours and sizes for the common look. The filter curve is sampled here column by column through
 * the PanelGraphs functions, while the envelope outline takes segment widths the caller has
 * already computed. Fonts and colours set by a helper stay set in the context afterwards, so each
 * helper sets its own before painting. Only CachedLayer keeps anything between calls: an image of
 * the last drawing and the conditions it was made under.
 */
#include "sound/PanelLook.h"

#include "ui/Fonts.h"

#include <cmath>

namespace PanelLook
{
juce::Colour opacity (juce::Colour colour, float a)
{
    // Replaces the colour's own alpha instead of multiplying it. The opacity must lie in 0..1 for
    // the result to fit the byte; 0.5 gives 127.5, which rounds to 128.
    return colour.withAlpha ((juce::uint8) std::nearbyint (a * 255.0f));
}

void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, const juce::Font& font,
           juce::Colour colour, juce::Justification justification)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (s, box, justification, true);
}

void drawBackground (juce::Graphics& g, float width, float height)
{
    g.fillAll (juce::Colour (0xff0b1120));

    g.setColour (juce::Colour (0x08ffffff));
    for (int y = 0; (float) y < height; y += 4)
        g.fillRect (0.0f, (float) y, width, 1.0f);
    for (int x = 0; (float) x < width; x += 4)
        g.fillRect ((float) x, 0.0f, 1.0f, height);

    g.setColour (juce::Colour (0xff1a2540));
    // A stroke is centred on its outline: this one reaches 2.25 px in from the edge and the next
    // covers 2.5 to 3.5 px, so the two frames do not overlap.
    g.drawRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 2.0f, 8.0f, 2.5f);
    g.setColour (juce::Colour (0xff0e1830));
    g.drawRoundedRectangle (3.0f, 3.0f, width - 6.0f, height - 6.0f, 6.0f, 1.0f);
}

void drawHeaderBar (juce::Graphics& g, float width)
{
    const juce::Rectangle<float> bar (8.0f, 4.0f, width - 16.0f, 34.0f);
    g.setColour (juce::Colour (0xff0a0f1a));
    g.fillRoundedRectangle (bar, 6.0f);
    g.setColour (juce::Colour (0xff1a2540));
    g.drawRoundedRectangle (bar, 6.0f, 1.5f);
}

namespace
{
// The product name split where its second word-part begins.
const char* const nameRuns[2] = { "Kestre", "lune" };
}

// Has to use the same font, start and unrounded widths as drawTitle, or the position it returns
// drifts from the title as drawn.
float titleEnd (const juce::String& suffix)
{
    const auto font = getBoldFont (15.0f);
    return 20.0f + font.getStringWidthFloat (nameRuns[0]) + font.getStringWidthFloat (nameRuns[1]) + font.getStringWidthFloat (suffix);
}

float drawTitle (juce::Graphics& g, const juce::String& suffix)
{
    const juce::String runs[3] = { nameRuns[0], nameRuns[1], suffix };
    const juce::uint32 colours[3] = { 0xffe2e8f0, 0xff22c55e, 0xff94a3b8 };
    const auto font = getBoldFont (15.0f);

    float x = 20.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float w = font.getStringWidthFloat (runs[i]);
        // The box starts on a whole pixel and is wider than the measured text, so a run is not cut
        // to an ellipsis; x itself advances by the exact width, which keeps rounding from adding
        // up. A run 50.6 wide at x = 20 gets a box of 51, and the next box starts at 70.
        const juce::Rectangle<int> box ((int) x, 5, (int) w + 1, 32);
        text (g, runs[i], box.toFloat(), font, juce::Colour (colours[i]), juce::Justification::centredLeft);
        x += w;
    }

    return x;
}

void drawTab (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& label, bool selected)
{
    g.setColour (juce::Colour (selected ? 0x3322c55eu : 0xff1e293bu));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colour (selected ? 0xff22c55eu : 0xff475569u));
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
    text (g, label, bounds.toNearestInt().toFloat(), selected ? getBoldFont (10.0f) : getRegularFont (10.0f),
          juce::Colour (selected ? 0xff22c55eu : 0xff64748bu));
}
void drawGraphBox (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour fill, juce::Colour outline, float outlineWidth,
                   const juce::String& label, juce::Colour labelColour, float labelWidth)
{
    g.setColour (fill);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (box, 4.0f, outlineWidth);
    // The label ends about 4 px inside the right edge, its corner truncated to whole pixels: a
    // right edge of 200.5 and a width of 60 put it at x = 136.
    const juce::Rectangle<float> labelBox ((float) (int) (box.getRight() - labelWidth - 4.0f), (float) (int) (box.getY() + 3.0f), labelWidth, 10.0f);
    text (g, label, labelBox, getBoldFont (7.0f), labelColour, juce::Justification::centredRight);
}

void drawFilterResponse (juce::Graphics& g, juce::Rectangle<float> box, int type, double cutoffHz, double resonance,
                         bool on, juce::Colour colour)
{
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    const float mid = y + h / 2.0f;
    const int n = (int) w;

    juce::Path curve;
    for (int i = 0; i < n; ++i)
    {
        // The cutoff must be above zero. The full width w is passed, not the truncated n, so the
        // curve shares its scale with the cutoff line below: with w = 300, column 100 is 200 Hz,
        // and a 400 Hz cutoff gives u = 0.5.
        const double u = responseColumnFrequency (i, w) / cutoffHz;
        // With the level limited to -24..+18 dB the curve stays inside the box: at a height of 100
        // it runs from 45 px below the middle to 33.75 px above it.
        const juce::Point<float> point (x + (float) i, mid - (float) filterResponseDb (type, u, resonance) / 24.0f * h * 0.45f);
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    if (n > 0)
    {
        // The fill closes a copy of the curve along the bottom edge, so the stroke follows the
        // response alone and not the sides and base.
        auto area = curve;
        area.lineTo (x + (float) (n - 1), y + h);
        area.lineTo (x, y + h);
        area.closeSubPath();
        g.setColour (opacity (colour, on ? 0.1f : 0.04f));
        g.fillPath (area);
        g.setColour (opacity (colour, on ? 0.7f : 0.25f));
        g.strokePath (curve, juce::PathStrokeType (1.5f));
    }

    g.setColour (juce::Colour (0x15ffffff));
    g.fillRect (x, (float) (int) mid, w, 1.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x4c));
    // The inverse of responseColumnFrequency: 200 Hz gives log 10 / log 1000, a third of the
    // width. A cutoff outside 20 Hz .. 20 kHz would put the line outside the box.
    g.fillRect ((float) (int) (x + std::log (cutoffHz / 20.0) / std::log (1000.0) * w), y, 1.0f, h);
}

void drawEnvelopeOutline (juce::Graphics& g, juce::Rectangle<float> box, const EnvelopeSegments& seg, double sustain)
{
    const float x = box.getX(), bottom = box.getBottom(), top = box.getY() + 2.0f;
    // In a box 60 px high, sustain 0.5 lies 28 px above the bottom and sustain 1 lies 56 px above
    // it, 2 px under the attack's peak.
    const float ys = bottom - (box.getHeight() - 4.0f) * (float) sustain;

    juce::Path outline;
    outline.startNewSubPath (x, bottom);
    outline.lineTo (x + seg.attack, top);
    // Without a hold this point coincides with the attack's peak, and the decay starts there
    // directly. The segments must have been computed for this box's width for the outline to end
    // at its right edge.
    outline.lineTo (x + seg.decayStart(), top);
    outline.lineTo (x + seg.sustainStart(), ys);
    outline.lineTo (x + seg.releaseStart(), ys);
    outline.lineTo (x + seg.total(), bottom);

    auto filled = outline;
    filled.closeSubPath();
    g.setColour (juce::Colour (0x1af59e0b));
    g.fillPath (filled);
    g.setColour (juce::Colour (0xccfbbf24));
    g.strokePath (outline, juce::PathStrokeType (1.8f));
}

void drawFilterSwitch (juce::Graphics& g, float x, float y, bool on)
{
    g.setColour (juce::Colour (on ? 0xff22c55eu : 0xff2d3a4fu));
    g.fillRoundedRectangle (x, y, 13.0f, 13.0f, 2.5f);
    g.setColour (juce::Colour (0xff475569));
    g.drawRoundedRectangle (x, y, 13.0f, 13.0f, 2.5f, 1.0f);

    if (on)
    {
        juce::Path tick;
        tick.startNewSubPath (x + 2.5f, y + 6.5f);
        tick.lineTo (x + 5.2f, y + 10.0f);
        tick.lineTo (x + 10.5f, y + 2.5f);
        g.setColour (juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (1.5f));
    }
}

juce::String signedWhole (int value)
{
    return value >= 0 ? "+" + juce::String (value) : juce::String (value);
}

juce::String wholePercent (double value)
{
    // Truncates instead of rounding, so 0.999 reads "99%" and "100%" appears only once the value
    // reaches 1.
    return juce::String ((int) (value * 100.0)) + "%";
}

void CachedLayer::draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& key, bool opaque,
                        const std::function<void (juce::Graphics&)>& paintFixed)
{
    const float currentScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // The key has to cover everything paintFixed reads; a state change missing from it leaves the
    // old image on screen. Moving the area also redraws, because its position is part of the
    // comparison.
    if (image.isNull() || drawnArea != area || scale != currentScale || drawnKey != key)
    {
        drawnArea = area;
        scale = currentScale;
        drawnKey = key;
        // Sized in physical pixels to stay sharp on scaled displays: an area 200.5 wide at scale
        // 1.5 gets 301 pixels. The minimum of 1 keeps the image valid for an empty area.
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, juce::roundToInt (area.getWidth() * scale)),
                             juce::jmax (1, juce::roundToInt (area.getHeight() * scale)), true);

        juce::Graphics layer (image);
        // The order matters: the area's corner moves to the image's origin first, then everything
        // is scaled, so at scale 2 a point 10 to the right of the area's left edge lands on pixel
        // 20.
        layer.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
        paintFixed (layer);
    }

    // At scale 1 and a whole-pixel origin the image is copied pixel for pixel; otherwise it is
    // fitted into the area, since its pixel size no longer matches panel units.
    const bool whole = area.getX() == (float) (int) area.getX() && area.getY() == (float) (int) area.getY();
    if (scale == 1.0f && whole)
        g.drawImageAt (image, (int) area.getX(), (int) area.getY());
    else
        g.drawImage (image, area);
}
} // namespace PanelLook
