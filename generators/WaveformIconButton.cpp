/*
 * Draws a small clickable tile: a rounded box whose border shows the selection, and inside it
 * either an arrow glyph or a polyline. paint measures the inner box once and hands its size to
 * paintGlyph, so both keep the same one-pixel margin. The fields are public, but only
 * setIconPoints repaints by itself.
 */
#include "generators/WaveformIconButton.h"

#include "generators/GlowButton.h"

WaveformIconButton::WaveformIconButton()
{
    // paintGlyph picks its colour with isMouseOver, so the tile has to repaint when the mouse
    // enters or leaves.
    setRepaintsOnMouseActivity (true);
}

void WaveformIconButton::setIconPoints (std::vector<juce::Point<float>> points)
{
    iconPoints = std::move (points);
    repaint();
}

void WaveformIconButton::mouseUp (const juce::MouseEvent& e)
{
    callOnReleaseInside (*this, e, onClick);
}

void WaveformIconButton::paint (juce::Graphics& g)
{
    const float d = juce::jmax ((float) getWidth() - 2.0f, 0.0f);
    const float e = juce::jmax ((float) getHeight() - 2.0f, 0.0f);

    g.setColour (juce::Colour (0xff1e293b));
    g.fillRoundedRectangle (1.0f, 1.0f, d, e, 4.0f);
    if (selected)
    {
        g.setColour (juce::Colour (0xff22c55e));
        g.drawRoundedRectangle (1.0f, 1.0f, d, e, 4.0f, 1.5f);
    }
    else
    {
        g.setColour (juce::Colour (0xff334155));
        g.drawRoundedRectangle (1.0f, 1.0f, d, e, 4.0f, 0.5f);
    }

    // A letter wins over the points, and a letter without a glyph leaves the box empty.
    if (letter != 0)
    {
        paintGlyph (g, d, e);
        return;
    }

    if (iconPoints.empty())
        return;

    juce::Path path;
    bool first = true;
    for (const auto& p : iconPoints)
    {
        const float x = (d - 10.0f) * p.x + 6.0f;
        // Screen y grows downwards, hence the minus. On a 40 by 30 tile d is 38 and e is 28, so x
        // runs from 6 to 34 and y from 6 (value 1) to 24 (value -1).
        const float y = (e / 2.0f + 1.0f) - (e - 8.0f) * 0.45f * p.y;
        if (first)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
        first = false;
    }
    g.setColour (juce::Colour (selected ? 0xff22c55e : 0xffcbd5e1));
    g.strokePath (path, juce::PathStrokeType (selected ? 2.5f : 1.5f, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt));
}

void WaveformIconButton::paintGlyph (juce::Graphics& g, float d, float e) const
{
    g.setColour (juce::Colour (isMouseOver() ? 0xff22c55e : 0xffcbd5e1));
    const float cx = d / 2.0f + 1.0f;
    const float cy = e / 2.0f + 1.0f;
    const float m = juce::jmin (d, e);

    switch (letter)
    {
        case 'U':
        case 'E':
        {
            const float o = 0.25f * m;
            // With m = 28, o is 7: for 'U' the tail lies at cy + 7 and the tip at cy - 7; for 'E'
            // they swap.
            const float s = letter == 'U' ? -1.0f : 1.0f; // direction of the arrow head
            g.drawLine (cx, cy - s * o, cx, cy + s * o, 1.8f);
            g.drawLine (cx - 0.7f * o, cy + s * 0.3f * o, cx, cy + s * o, 1.8f);
            g.drawLine (cx + 0.7f * o, cy + s * 0.3f * o, cx, cy + s * o, 1.8f);
            // Drawn without s, so the bar lies 2 pixels below the arrow for both letters.
            g.drawLine (cx - o, cy + o + 2.0f, cx + o, cy + o + 2.0f, 1.5f);
            break;
        }
        case 'V':
        {
            // u keeps the two shafts apart: m = 28 gives a = 7.84 and u = 1.57, a gap of about 3
            // pixels round the centre.
            const float a = 0.28f * m, u = 0.2f * a;
            g.drawLine (cx, cy - a, cx, cy - u, 1.5f);
            g.drawLine (cx - a / 2, cy - a / 2, cx, cy - a, 1.5f);
            g.drawLine (cx + a / 2, cy - a / 2, cx, cy - a, 1.5f);
            g.drawLine (cx, cy + u, cx, cy + a, 1.5f);
            g.drawLine (cx - a / 2, cy + a / 2, cx, cy + a, 1.5f);
            g.drawLine (cx + a / 2, cy + a / 2, cx, cy + a, 1.5f);
            break;
        }
        case 'H':
        {
            const float a = 0.28f * m, u = 0.2f * a;
            g.drawLine (cx - a, cy, cx - u, cy, 1.5f);
            g.drawLine (cx - a / 2, cy - a / 2, cx - a, cy, 1.5f);
            g.drawLine (cx - a / 2, cy + a / 2, cx - a, cy, 1.5f);
            g.drawLine (cx + u, cy, cx + a, cy, 1.5f);
            g.drawLine (cx + a / 2, cy - a / 2, cx + a, cy, 1.5f);
            g.drawLine (cx + a / 2, cy + a / 2, cx + a, cy, 1.5f);
            break;
        }
        default:
            break;
    }
}
