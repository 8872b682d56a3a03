// How the built-in sampler's panel draws itself and records its hit areas.

#include "sound/BuiltInSamplerPanel.h"

#include "sound/BuiltInSamplerEngine.h"
#include "sound/PanelGraphs.h"
#include "sound/PanelLook.h"
#include "sound/SamplerSample.h"
#include "ui/Fonts.h"
#include "ui/ThemeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
using juce::Colour;
using juce::Justification;
using juce::Rectangle;
using PanelLook::text;

Rectangle<float> intBox (float x, float y, float w, float h)
{
    return { (float) (int) x, (float) (int) y, (float) (int) w, (float) (int) h };
}

constexpr juce::uint32 green = 0xff22c55e;
constexpr juce::uint32 amber = 0xfff59e0b;
constexpr juce::uint32 sky = 0xff38bdf8;
constexpr juce::uint32 violet = 0xffa78bfa;

// The theme colours the panel draws with, fetched again by each method that needs them. All four
// are part of the key built in paint, so a colour added here for the fixed parts has to be added
// to that key too.
struct Theme
{
    Colour accent, text, secondary, dim;

    static Theme current()
    {
        const auto& t = ThemeManager::getInstance();
        return { t.getAccentColour(), t.getTextColour(), t.getSecondaryTextColour(), t.getDimTextColour() };
    }
};
} // namespace

// Draws the panel in two passes over the same layout code: the fixed parts into a keyed layer,
// then the live values on top. The live pass also rebuilds the lists of cells and knobs.
void BuiltInSamplerPanel::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const float H = (float) getHeight();

    // The drawing methods use engine without checking it, so without one only the background is
    // painted.
    if (engine == nullptr)
    {
        PanelLook::drawBackground (g, W, H);
        return;
    }

    followLoadedSample();

    // The fixed parts show the theme's colours and, while files are dragged over, only the header.
    const auto theme = Theme::current();
    // Whatever the fixed pass depends on besides the size must be in this key. An engine value
    // drawn there would keep its old look until a colour or the drag state changed.
    const juce::String key = juce::String::toHexString ((juce::int64) theme.accent.getARGB()) + juce::String::toHexString ((juce::int64) theme.text.getARGB())
                             + juce::String::toHexString ((juce::int64) theme.secondary.getARGB()) + juce::String::toHexString ((juce::int64) theme.dim.getARGB())
                             + (fileDragOver ? "drop" : "");
    chrome.draw (g, getLocalBounds().toFloat(), key, true, [this, W, H] (juce::Graphics& fixed)
    {
        // The draw methods read this flag to choose between fixed parts and live ones. It has to
        // be false again before the live pass below, or that pass would draw labels a second time
        // and record no cells or knobs.
        chromePass = true;
        PanelLook::drawBackground (fixed, W, H);
        drawPanel (fixed, W, H);
        chromePass = false;
    });

    // The live pass appends to both lists, so without clearing them each repaint would add
    // duplicates. While files are dragged over, drawPanel returns early and both stay empty,
    // leaving no cell or knob to hit.
    cells.clear();
    knobs.clear();
    drawPanel (g, W, H);
}

// Lays out the panel from top to bottom and runs for both passes. Positions must come from W and H
// in the same way each time, because the values of the live pass land on boxes drawn by the fixed
// one.
void BuiltInSamplerPanel::drawPanel (juce::Graphics& g, float W, float H)
{
    const auto theme = Theme::current();
    drawHeader (g, W);

    // The waveform takes 22% of the height up to 100 pixels: a height of 400 gives 88, while 500
    // would give 110 and is held at 100.
    waveformBounds = { 10.0f, 44.0f, W - 20.0f, std::min (H * 0.22f, 100.0f) };
    if (chromePass)
    {
        g.setColour (Colour (0xff080c12));
        g.fillRoundedRectangle (waveformBounds, 6.0f);
    }

    if (fileDragOver)
    {
        if (chromePass)
        {
            g.setColour (PanelLook::opacity (theme.accent, 0.15f));
            g.fillRoundedRectangle (waveformBounds, 6.0f);
            g.setColour (theme.accent);
            g.drawRoundedRectangle (waveformBounds, 6.0f, 2.0f);
            text (g, "Drop sample here", waveformBounds.toNearestInt().toFloat(), getBoldFont (14.0f), theme.accent);
        }
        // Both passes stop here, so the drop message replaces everything below the header.
        return;
    }

    const auto* sample = engine->getCurrentSample();
    if (chromePass)
    {
        g.setColour (Colour (0xff1e293b));
        g.drawRoundedRectangle (waveformBounds, 6.0f, 1.0f);
    }
    else if (sample != nullptr && sample->numSamples > 0 && sample->samples.getNumSamples() > 0)
    {
        // The check for numSamples above 0 matters beyond the empty look: drawWaveform clamps to
        // numSamples - 1, which needs at least one sample.
        drawWaveform (g, waveformBounds.getX(), waveformBounds.getY(), waveformBounds.getWidth(), waveformBounds.getHeight(), *sample);
    }
    else
    {
        text (g, "Drag & drop a sample here, or click LOAD", waveformBounds.toNearestInt().toFloat(), getRegularFont (13.0f),
              theme.secondary);
    }

    const float waveBottom = waveformBounds.getBottom();
    // Belongs to the live pass because it depends on whether a sample is loaded, which the layer's
    // key does not contain.
    if (! chromePass && engine->isSampleLoaded())
        text (g, "Hold Shift to snap to zero crossing  |  Scroll to zoom",
              { 10.0f, (float) (int) (waveBottom + 1.0f), (float) (int) (W - 20.0f), 10.0f }, getRegularFont (8.5f), theme.dim);

    const float y0 = waveBottom + 12.0f;
    if (chromePass)
    {
        const auto headingFont = getBoldFont (10.0f);
        text (g, "SAMPLE", { 10.0f, (float) (int) y0, 100.0f, 14.0f }, headingFont, PanelLook::opacity (Colour (green), 0.5f),
              Justification::centredLeft);
        g.setColour (PanelLook::opacity (Colour (green), 0.12f));
        g.drawLine (10.0f + headingFont.getStringWidthFloat ("SAMPLE") + 4.0f, y0 + 7.0f, W - 10.0f, y0 + 7.0f, 1.0f);
    }

    // Each part hangs from the one above it. At a height of 400 the waveform ends at 132, the
    // heading starts at 144, the control row at 160 and the two sections at 222, which leaves them
    // 172 high.
    const float T = y0 + 16.0f;
    drawControlRow (g, W, T);

    const float S = T + 62.0f;
    // The 26 is a margin of 10 on both sides plus a gap of 6. A width of 426 gives two sections of
    // 200, at 10 and 216.
    const float SW = (W - 26.0f) / 2.0f;
    const float SH = H - S - 6.0f;
    drawEnvelopeSection (g, 10.0f, S, SW, SH);
    drawFilterSection (g, SW + 16.0f, S, SW, SH);
}

// Sets the button and tab areas in both passes, since the fixed pass draws from them and the live
// pass places the sample name beside the button.
void BuiltInSamplerPanel::drawHeader (juce::Graphics& g, float W)
{
    const auto theme = Theme::current();
    loadButtonBounds = { PanelLook::titleEnd (" Sampler") + 8.0f, 9.0f, 55.0f, 24.0f };
    synthTabBounds = { W - 136.0f, 12.0f, 60.0f, 18.0f };
    samplerTabBounds = { W - 76.0f, 12.0f, 60.0f, 18.0f };

    if (chromePass)
    {
        PanelLook::drawHeaderBar (g, W);
        PanelLook::drawTitle (g, " Sampler");

        g.setColour (theme.accent.withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (loadButtonBounds, 4.0f);
        g.setColour (theme.accent.withAlpha ((juce::uint8) 0x99));
        g.drawRoundedRectangle (loadButtonBounds, 4.0f, 1.0f);
        text (g, "LOAD", loadButtonBounds.toNearestInt().toFloat(), getBoldFont (10.0f), theme.accent);

        PanelLook::drawTab (g, synthTabBounds, "Synth", false);
        PanelLook::drawTab (g, samplerTabBounds, "Sampler", true);
        return;
    }

    // 63 is the button's width of 55 plus a gap of 8. The name box ends 180 pixels before the
    // right edge, clear of the tabs that start at 136.
    const float nameX = loadButtonBounds.getX() + 63.0f;
    const auto nameBox = intBox (nameX, 5.0f, W - nameX - 180.0f, 32.0f);
    if (engine->isSampleLoaded())
        text (g, engine->getSampleName(), nameBox, getRegularFont (12.0f), theme.text, Justification::centredLeft);
    else
        text (g, "No sample loaded", nameBox, getRegularFont (12.0f), theme.secondary, Justification::centredLeft);
}

void BuiltInSamplerPanel::drawControlRow (juce::Graphics& g, float W, float T)
{
    const auto theme = Theme::current();
    // Centres a row 402 wide, which ends with the interpolation cell at 330 + 72. A panel 600 wide
    // gives a left edge of 99. Changing an offset or width below means changing this total.
    const float L = (W - 402.0f) / 2.0f;

    rootBoxBounds = { L + 2.0f, T + 2.0f, 68.0f, 40.0f };
    const float bx = rootBoxBounds.getX(), by = rootBoxBounds.getY();
    if (chromePass)
    {
        g.setColour (Colour (0xff111827));
        g.fillRoundedRectangle (rootBoxBounds, 4.0f);
        g.setColour (Colour (0xff1e293b));
        g.drawRoundedRectangle (rootBoxBounds, 4.0f, 0.8f);
        text (g, "ROOT", { bx, by + 2.0f, 68.0f, 12.0f }, getRegularFont (9.0f), theme.dim);

        juce::Path arrow;
        const float ax = rootBoxBounds.getRight() - 10.0f, ay = by + 26.0f;
        arrow.addTriangle (ax - 3.0f, ay - 2.0f, ax + 3.0f, ay - 2.0f, ax, ay + 2.0f);
        g.setColour (theme.dim);
        g.fillPath (arrow);
    }
    else
    {
        const auto* sample = engine->getCurrentSample();
        // Without a sample the root shows as note 60, which is "C5".
        text (g, samplerNoteName (sample != nullptr ? sample->rootNote.load() : 60), { bx, by + 14.0f, 68.0f, 26.0f },
              getBoldFont (14.0f), Colour (green));
    }

    using namespace SamplerControl;
    // Cells and knobs are called in both passes; the fixed pass ignores the value text and draws
    // only box and label.
    drawControlCell (g, L + 72.0f, T, 72.0f, 44.0f, "LOOP", samplerControlValueText (loopMode, *engine), green, loopMode);
    addKnob (g, L + 175.0f, T, "OCT", octave, green);
    addKnob (g, L + 237.0f, T, "SEMI", semitones, green);
    addKnob (g, L + 299.0f, T, "LEVEL", level, green);
    drawControlCell (g, L + 330.0f, T, 72.0f, 44.0f, "INTERP", samplerControlValueText (interpolation, *engine), amber,
                     interpolation);
}

// Joins a knob's drawing to its control id. The fixed pass needs no value, and only the live pass
// records a hit area, so each knob is listed once per paint.
void BuiltInSamplerPanel::addKnob (juce::Graphics& g, float cx, float top, const juce::String& label, int id, juce::uint32 colour)
{
    if (chromePass)
    {
        drawKnob (g, cx, top, label, {}, -1.0f, Colour (colour));
        return;
    }

    drawKnob (g, cx, top, label, samplerControlValueText (id, *engine), samplerKnobPosition (id, *engine), Colour (colour));
    // The hit area is 52 wide and centred on the knob, larger than the 36 pixel face, and 64 high
    // so that it takes in the label.
    knobs.push_back ({ { cx - 26.0f, top, 52.0f, 64.0f }, id });
}

// Draws the envelope graph with its five knobs below. The graph takes 65% of the section's inner
// width and 35% of its height, but at least 40 pixels, and the knob row is placed from the graph's
// bottom edge.
void BuiltInSamplerPanel::drawEnvelopeSection (juce::Graphics& g, float x, float S, float SW, float SH)
{
    const float GT = S + 26.0f, GW = (SW - 24.0f) * 0.65f, GH = std::max (SH * 0.35f, 40.0f);
    const float gx = x + (SW - GW) / 2.0f;
    using namespace SamplerControl;
    const float kt = GT + GH + 18.0f;
    const float D = std::min ((SW - 14.0f) / 5.0f, 54.0f);
    // Centres five knobs with four gaps of D between them. A section 300 wide gives D = 54 and a
    // first centre at 52, so the third lies at 160, the middle of the section. The 10 equals the x
    // that drawPanel passes, so the two have to change together.
    const float first = 10.0f + (SW - 4.0f * D) / 2.0f;
    const std::pair<const char*, int> row[] = { { "ATK", attack }, { "HOLD", hold }, { "DEC", decay }, { "SUS", sustain }, { "REL", release } };
    // Shared by both passes, so that the fixed faces and the live arcs get the same centres.
    auto knobRow = [&]
    {
        for (int i = 0; i < 5; ++i)
            addKnob (g, first + D * (float) i, kt, row[i].first, row[i].second, sky);
    };

    if (chromePass)
    {
        drawSection (g, x, S, SW, SH, Colour (0xff2a2210), "ENVELOPE");
        PanelLook::drawGraphBox (g, { gx, GT, GW, GH }, Colour (0xff1a1808), Colour (0xff3a3018), 1.0f, "AHDSR",
                                 Colour (0xff5a4a28), 42.0f);
        knobRow();
        return;
    }

    // The shape.
    const float IW = GW - 6.0f, IH = GH - 6.0f, X0 = gx + 3.0f, Y0 = GT + 3.0f;
    // Splits the inner graph width into the stages. The outline and the letters below use the same
    // segments, which keeps each letter under its own stage.
    const auto seg = envelopeSegments (engine->getAttack(), engine->getHold(), engine->getDecay(), engine->getRelease(), IW);
    const float bottom = Y0 + IH;
    PanelLook::drawEnvelopeOutline (g, { X0, Y0, IW, IH }, seg, engine->getSustain());

    const auto letterFont = getRegularFont (7.0f);
    auto letter = [&] (const char* s, float start, float width)
    {
        text (g, s, intBox (X0 + start, bottom + 1.0f, width, 10.0f), letterFont, Colour (0xff475569));
    };
    letter ("A", 0.0f, seg.attack);
    // A hold of 2 pixels or less has no room for its letter.
    if (seg.hold > 2.0f)
        letter ("H", seg.holdStart(), seg.hold);
    letter ("D", seg.decayStart(), seg.decay);
    letter ("S", seg.sustainStart(), seg.sustain);
    letter ("R", seg.releaseStart(), seg.release);

    knobRow();
}

// Follows the envelope section's graph proportions, so the two graphs line up side by side; below
// it come a row of two cells and then the knobs.
void BuiltInSamplerPanel::drawFilterSection (juce::Graphics& g, float x, float S, float SW, float SH)
{
    const auto theme = Theme::current();
    const bool on = engine->getFilterEnabled();
    const float centre = x + SW / 2.0f;
    // The title is centred in the section, so half its measured width plus 6 puts the switch just
    // to its right. The font must match the one drawSection uses for the title.
    const float px = centre + getBoldFont (13.0f).getStringWidthFloat ("FILTER") / 2.0f + 6.0f, py = S + 5.5f;
    // An area of its own for the switch, set in both passes and separate from the POWER cell,
    // which is recorded under the filterPower id.
    filterPowerBounds = { px - 4.0f, py - 4.0f, 21.0f, 21.0f };

    const float GT = S + 26.0f, GW = (SW - 24.0f) * 0.65f, GH = std::max (SH * 0.35f, 40.0f);
    const float gx = x + (SW - GW) / 2.0f;
    using namespace SamplerControl;
    const float cy = GT + GH + 12.0f;
    // 128 is two cells of 60 with a gap of 8, centred in the section.
    const float powerX = x + (SW - 128.0f) / 2.0f;
    const float kt = cy + 54.0f;
    auto controls = [&]
    {
        // The state shows in the colour as well as in the text: violet when on, the dim theme
        // colour when off. Only the live pass uses that colour, so switching the filter does not
        // call for a new fixed layer.
        drawControlCell (g, powerX, cy, 60.0f, 40.0f, "POWER", samplerControlValueText (filterPower, *engine),
                         on ? violet : theme.dim.getARGB(), filterPower);
        drawControlCell (g, powerX + 68.0f, cy, 60.0f, 40.0f, "TYPE", samplerControlValueText (filterType, *engine), violet,
                         filterType);
        addKnob (g, centre, kt, "CUTOFF", cutoff, violet);
        addKnob (g, centre - 60.0f, kt, "RESO", resonance, violet);
    };

    if (chromePass)
    {
        drawSection (g, x, S, SW, SH, Colour (0xff162840), "FILTER");
        PanelLook::drawGraphBox (g, { gx, GT, GW, GH }, Colour (0xff0a1420), Colour (0xff1a3050), 1.0f, "RESPONSE",
                                 Colour (0xff2a5070), 62.0f);
        controls();
        return;
    }

    // The power box beside the centred title.
    PanelLook::drawFilterSwitch (g, px, py, on);

    // The response curve, drawn whether or not the filter is on.
    PanelLook::drawFilterResponse (g, { gx + 3.0f, GT + 3.0f, GW - 6.0f, GH - 6.0f }, engine->getFilterType(),
                                   engine->getFilterCutoff(), engine->getFilterResonance(), on, Colour (violet));

    controls();
}

// Builds a frame from stacked rounded boxes: a dark rim reaching 1.5 pixels outside, the section's
// colour, then a nearly opaque dark fill inset by 2. The colour is left at full strength only as a
// thin border. Drawn in the fixed pass only.
void BuiltInSamplerPanel::drawSection (juce::Graphics& g, float x, float y, float w, float h, Colour colour, const juce::String& title)
{
    g.setColour (Colour (0xff060a14));
    g.fillRoundedRectangle (x - 1.5f, y - 1.5f, std::max (w + 3.0f, 0.0f), std::max (h + 3.0f, 0.0f), 7.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (x, y, w, h, 6.0f);
    g.setColour (Colour (0xd90a1018));
    // The insets could turn a very small section's size negative, so it is held at 0.
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, std::max (w - 4.0f, 0.0f), std::max (h - 4.0f, 0.0f), 5.0f);
    text (g, title, { (float) (int) (x + 8.0f), (float) (int) (y + 2.0f), (float) ((int) w - 16), 20.0f }, getBoldFont (13.0f),
          Colour (0xffd8e4f0));
    g.setColour (colour.brighter (0.15f).withAlpha ((juce::uint8) 0x4c));
    g.drawRoundedRectangle (x, y, w, h, 6.0f, 1.0f);
}

// One labelled value box, drawn in halves: the fixed pass draws box and label, the live pass
// writes the value and records the cell.
void BuiltInSamplerPanel::drawControlCell (juce::Graphics& g, float x, float y, float w, float h, const juce::String& label,
                                           const juce::String& value, juce::uint32 colour, int id)
{
    if (chromePass)
    {
        const Rectangle<float> inner (x + 2.0f, y + 2.0f, std::max (w - 4.0f, 0.0f), std::max (h - 4.0f, 0.0f));
        g.setColour (Colour (0xff111827));
        g.fillRoundedRectangle (inner, 4.0f);
        g.setColour (Colour (0xff1e293b));
        g.drawRoundedRectangle (inner, 4.0f, 0.8f);
        text (g, label, { x + 4.0f, y + 6.0f, std::max (w - 8.0f, 0.0f), 12.0f }, getRegularFont (9.0f), Theme::current().dim);
        return;
    }

    text (g, value, { x + 4.0f, y + 18.0f, std::max (w - 8.0f, 0.0f), std::max (h - 22.0f, 0.0f) }, getBoldFont (13.0f),
          Colour (colour));

    // The recorded area is the full cell, 2 pixels larger on each side than the drawn box, so
    // clicks close to the border still count.
    cells.push_back ({ { x, y, w, h }, label, value, colour, id });
}

// The fixed pass draws face and label, the live pass arc and value. A negative v leaves out the
// arc and its dot but still writes the value.
void BuiltInSamplerPanel::drawKnob (juce::Graphics& g, float cx, float ty, const juce::String& label, const juce::String& value,
                                    float v, Colour colour)
{
    if (chromePass)
    {
        g.setColour (Colour (0xff080e1a));
        g.fillEllipse (cx - 18.0f, ty + 6.0f, 36.0f, 36.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff222e45), cx, ty + 4.0f, Colour (0xff151e30), cx, ty + 40.0f, false));
        g.fillEllipse (cx - 18.0f, ty + 4.0f, 36.0f, 36.0f);
        g.setColour (Colour (0x25ffffff));
        g.drawEllipse (cx - 17.0f, ty + 5.0f, 34.0f, 34.0f, 0.8f);
        g.setColour (Colour (0xff2d3a4f));
        g.drawEllipse (cx - 18.0f, ty + 4.0f, 36.0f, 36.0f, 1.0f);
        text (g, label, { (float) (int) (cx - 22.0f), (float) (int) (ty + 44.0f), 44.0f, 11.0f }, getBoldFont (8.0f), Colour (0xff94a3b8));
        return;
    }

    if (v >= 0.0f)
    {
        const float start = 2.3561945f;
        // The full sweep is three quarters of a turn and v is its fraction: 0.5 ends 2.356 radians
        // after the start. Values above 1 are held at the end of the track.
        const float a = start + std::min (v, 1.0f) * 4.712389f;
        const float cy = ty + 22.0f;
        const juce::PathStrokeType stroke (3.0f);

        juce::Path track;
        track.addCentredArc (cx, cy, 21.0f, 21.0f, 0.0f, start, start + 4.712389f, true);
        g.setColour (Colour (0xff0a1018));
        g.strokePath (track, stroke);

        juce::Path arc;
        arc.addCentredArc (cx, cy, 21.0f, 21.0f, 0.0f, start, a, true);
        g.setColour (colour);
        g.strokePath (arc, stroke);
        // JUCE arcs count angles clockwise from the top, so x uses the sine and y the negative
        // cosine; this puts the dot on the arc's end. At v = 0 the arc has no length and the dot
        // alone marks the start.
        g.fillEllipse (cx + 21.0f * std::sin (a) - 2.0f, cy - 21.0f * std::cos (a) - 2.0f, 4.0f, 4.0f);
    }

    text (g, value, { (float) (int) (cx - 20.0f), (float) (int) (ty + 16.0f), 40.0f, 12.0f }, getBoldFont (10.0f), Colour (0xffe2e8f0));
}

// Draws one column per pixel of the shown range from the overview, then the markers over it. With
// nothing to show it returns before the markers, which also spares drawMarkers a division by a
// zero span.
void BuiltInSamplerPanel::drawWaveform (juce::Graphics& g, float x, float y, float w, float h, const SamplerSample& sample)
{
    const int numSamples = sample.numSamples;
    const int span = view().span (numSamples);
    const int columns = (int) w;

    // A box narrower than one pixel has no column to draw.
    if (span <= 0 || columns <= 0)
        return;

    const auto accent = Theme::current().accent;
    // Names the sample, the shown range and the colour. Something new that changes the columns has
    // to be added here, or the layer would go on showing the old ones.
    const juce::String key = juce::String (shownSampleGeneration) + "/" + juce::String (viewStart) + "/" + juce::String (viewEnd)
                             + "/" + juce::String::toHexString ((juce::int64) accent.getARGB());

    // The columns change only with the shown range, so repaints between edits copy them.
    waveLayer.draw (g, { x, y, w, h }, key, false, [&] (juce::Graphics& layer)
    {
        // Samples per column, at least 1. A span of 44100 over 441 columns gives 100; 256 samples
        // over 512 columns give 1, and neighbouring columns then show the same sample.
        const int step = std::max (span / columns, 1);
        const float mid = y + h / 2.0f;

        // Two outlines, one for the peaks above the middle line and one for those below. Both
        // start and end on that line, so closing them gives shapes that can be filled.
        juce::Path upper, lower;
        upper.startNewSubPath (x, mid);
        lower.startNewSubPath (x, mid);
        for (int i = 0; i < columns; ++i)
        {
            // Goes through double so that long samples keep their exact position. The clamp keeps
            // the index inside the sample even if the view reaches past its end.
            const int first = std::clamp ((int) ((double) i / (double) w * (double) span) + viewStart, 0, numSamples - 1);
            const int last = std::min (first + step, numSamples);
            const auto r = overview.rangeIncludingZero (first, last);
            // A value of 1 reaches 45% of the height, which leaves 5% free at the edge.
            upper.lineTo (x + (float) i, mid - r.max * h * 0.45f);
            lower.lineTo (x + (float) i, mid - r.min * h * 0.45f);
        }
        upper.lineTo (x + w, mid);
        lower.lineTo (x + w, mid);
        upper.closeSubPath();
        lower.closeSubPath();

        layer.setColour (accent.withAlpha ((juce::uint8) 0x40));
        layer.fillPath (upper);
        layer.fillPath (lower);
        layer.setColour (accent.withAlpha ((juce::uint8) 0xb2));
        layer.strokePath (upper, juce::PathStrokeType (1.0f));
        layer.strokePath (lower, juce::PathStrokeType (1.0f));
        layer.setColour (accent.withAlpha ((juce::uint8) 0x26));
        layer.drawLine (x, mid, x + w, mid, 0.5f);
    });

    // Markers stay out of the layer because they can move while the shown range, and so the key,
    // stays the same.
    drawMarkers (g, x, y, w, h, sample);
}

// Draws play range, loop, crossfade and root badge over the waveform, and records the areas by
// which the markers are grabbed. Later parts cover earlier ones, so the order matters.
void BuiltInSamplerPanel::drawMarkers (juce::Graphics& g, float x, float y, float w, float h, const SamplerSample& sample)
{
    const int numSamples = sample.numSamples;
    const float span = (float) view().span (numSamples);
    // The reverse of SamplerView::positionAt, without its limits: with 1000..3000 shown 400 wide,
    // position 1500 lies 100 pixels in, and a position out of view gives an x outside the box.
    auto xOf = [&] (int position) { return x + (float) (position - viewStart) / span * w; };
    auto visible = [&] (float px) { return px >= x && px <= x + w; };
    const auto accent = Theme::current().accent;

    const int playEnd = sample.playEnd.load() > 0 ? sample.playEnd.load() : numSamples;
    const float sx = xOf (sample.playStart.load());
    const float ex = xOf (playEnd);

    g.setColour (Colour (0xaa000000));
    // Darkens what is not played. The edges are held to the box, so a start beyond the right edge
    // shades all of it and no more.
    if (sx > x)
        g.fillRect (x, y, std::min (sx, x + w) - x, h);
    if (ex < x + w)
        g.fillRect (std::max (ex, x), y, x + w - std::max (ex, x), h);

    // The direction turns the small flag toward the played part: 1 points right for the start, -1
    // left for the end.
    auto flagLine = [&] (float at, juce::uint32 colour, float flagDirection)
    {
        g.setColour (Colour (colour));
        g.fillRect (at - 1.0f, y, 2.0f, h);
        juce::Path flag;
        flag.addTriangle (at, y, at + 6.0f * flagDirection, y, at, y + 8.0f);
        g.fillPath (flag);
    };
    if (visible (sx))
        flagLine (sx, green, 1.0f);
    if (visible (ex))
        flagLine (ex, 0xffef4444, -1.0f);
    // Recorded even when the line is not visible; the area then moves out of the box with its
    // marker.
    startHandleBounds = { sx - 5.0f, y, 10.0f, h };
    endHandleBounds = { ex - 5.0f, y, 10.0f, h };

    if (sample.loopMode.load() == 0)
    {
        // A one-shot has no loop markers. Emptying the areas stops the places from an earlier
        // looped paint from still being grabbed.
        loopStartHandleBounds = loopEndHandleBounds = crossfadeHandleBounds = {};
    }
    else
    {
        const int loopEnd = sample.loopEnd.load();
        const float lx = xOf (sample.loopStart.load());
        const float rx = xOf (loopEnd);
        // Cuts the loop to the shown range; if the loop lies wholly out of view, right is not
        // greater than left and nothing is tinted.
        const float left = std::max (lx, x), right = std::min (x + w, rx);
        if (right - left > 0.0f)
        {
            g.setColour (Colour (0x1438bdf8));
            g.fillRect (left, y, right - left, h);
        }

        const auto markFont = getBoldFont (7.0f);
        if (visible (lx))
        {
            g.setColour (Colour (sky));
            g.fillRect (lx - 0.75f, y, 1.5f, h);
            text (g, "L", intBox (lx + 1.0f, y + h - 10.0f, 8.0f, 10.0f), markFont, Colour (sky), Justification::centredLeft);
        }
        if (visible (rx))
        {
            g.setColour (Colour (sky));
            g.fillRect (rx - 0.75f, y, 1.5f, h);
            text (g, "L", intBox (rx - 9.0f, y + h - 10.0f, 8.0f, 10.0f), markFont, Colour (sky), Justification::centredRight);
        }
        loopStartHandleBounds = { lx - 5.0f, y, 10.0f, h };
        loopEndHandleBounds = { rx - 5.0f, y, 10.0f, h };

        const int fade = sample.crossfadeLength.load();
        if (fade >= 1)
        {
            // The fade covers the last samples before the loop end: a loop end of 3000 with a fade
            // of 400 is tinted from 2600, growing stronger toward the end.
            const float a = std::max (xOf (loopEnd - fade), x);
            const float b = std::min (x + w, rx);
            if (b > a)
            {
                const float midY = y + h / 2.0f;
                g.setGradientFill (juce::ColourGradient (Colour (sky).withAlpha (0.0f), a, midY,
                                                         PanelLook::opacity (Colour (sky), 0.2f), b, midY, false));
                g.fillRect (a, y, b - a, h);

                g.setColour (PanelLook::opacity (Colour (sky), 0.15f));
                // Slanted lines every 6 pixels, each rising over the full height while moving
                // right by 0.3 of it; the right end is held at the loop end.
                for (float t = a; t < b; t += 6.0f)
                    g.drawLine (t, y + h, std::min (t + 0.3f * h, b), y, 0.5f);

                text (g, juce::String (fade) + " xf", intBox (a, y + 1.0f, b - a, 10.0f), markFont, Colour (0xcc38bdf8));
            }
        }

        // Sits at the loop end even when the fade is 0, so a fade can be pulled out to the left
        // from there. It lies inside the loop end's area, so a hit test has to ask for it first.
        crossfadeHandleBounds = { rx - 4.0f, y + h - 10.0f, 8.0f, 8.0f };
        if (visible (rx))
        {
            g.setColour (Colour (amber));
            g.fillRoundedRectangle (crossfadeHandleBounds, 2.0f);
            g.setColour (Colour (0xfffbbf24));
            g.drawRoundedRectangle (crossfadeHandleBounds, 2.0f, 1.0f);
        }
    }

    // Comes last so that shading, loop tint and markers at the left edge do not cover the root
    // note.
    const Rectangle<float> badge (x + 4.0f, y + h - 18.0f, 50.0f, 14.0f);
    g.setColour (Colour (0xcc000000));
    g.fillRoundedRectangle (badge, 3.0f);
    text (g, "Root: " + samplerNoteName (sample.rootNote.load()), intBox (badge.getX(), badge.getY(), 50.0f, 14.0f),
          getBoldFont (9.0f), accent);
}
