// How the built-in synth's panel draws itself and records its hit areas.

#include "sound/BuiltInSynthPanel.h"

#include "sound/BuiltInSynthEngine.h"
#include "sound/PanelGraphs.h"
#include "sound/PanelLook.h"
#include "ui/Fonts.h"

#include <algorithm>
#include <cmath>

namespace
{
using juce::Colour;
using juce::Justification;
using juce::Rectangle;
using PanelLook::text;

constexpr float pi = juce::MathConstants<float>::pi;

Rectangle<float> intBox (float x, float y, float w, float h)
{
    // Only the corner is cut to a whole pixel; the size is kept as given.
    return { (float) (int) x, (float) (int) y, w, h };
}

// Stands in for the hit area of a control that is not shown: it lies outside the panel, so no
// point on the panel falls in it.
const Rectangle<float> parked (-100.0f, -100.0f, 1.0f, 1.0f);

// Colours are kept as plain ARGB numbers so that the styles can be constexpr; drawSections turns
// them into Colour objects. The title is more than a caption: drawSection compares it to decide
// which section gets the gear or the filter switch, so renaming one here means changing it there
// too.
struct SectionStyle
{
    const char* title;
    juce::uint32 body;
    juce::uint32 outline;
};

constexpr SectionStyle oscillatorStyle { "OSCILLATOR", 0xff1a3828, 0x4c375144 };
constexpr SectionStyle unisonStyle { "UNISON", 0xff1a2030, 0x4c373d4b };
constexpr SectionStyle envelopeStyle { "ENVELOPE", 0xff2a2210, 0x4c453e2f };
constexpr SectionStyle filterStyle { "FILTER", 0xff162840, 0x4c344458 };
} // namespace

// Draws the panel in two layers with the same layout code. The fixed layer holds backgrounds,
// frames and labels and runs with chromePass set; the live layer then goes over it with values,
// curves and markers read from the engine. Each drawing method tests chromePass to choose its
// part, but computes its hit areas and knob positions in either pass, so they are up to date after
// a paint that reuses the fixed layer.
void BuiltInSynthPanel::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const float H = (float) getHeight();

    // Below this width nothing is drawn, and the hit areas keep their previous values.
    if (W < 100.0f)
        return;

    // The section code dereferences engine without testing it, so it must not be reached without
    // one.
    if (engine == nullptr)
    {
        PanelLook::drawBackground (g, W, H);
        return;
    }

    // The footer names the bend range, so the fixed layer is drawn again when it changes.
    const auto chromeKey = juce::String (showTuning ? "tuning " : "plain ") + footerBendRangeText();
    // Whatever the fixed layer shows that can change has to be part of the key, or a stale picture
    // stays on screen. The tuning flag belongs there because it colours the gear, adds the tuning
    // box and moves the oscillator's knob row down by 46 pixels.
    chrome.draw (g, getLocalBounds().toFloat(), chromeKey, true, [this, W, H] (juce::Graphics& fixed)
    {
        chromePass = true;
        PanelLook::drawBackground (fixed, W, H);
        drawSections (fixed, W, H);
        // Must be cleared before the live pass below, which would otherwise draw the fixed parts
        // again and no values.
        chromePass = false;
    });

    drawSections (g, W, H);
}

void BuiltInSynthPanel::drawSections (juce::Graphics& g, float W, float H)
{
    // Each pass records the knob centres afresh. They are stored in drawing order, so the sections
    // below must draw their knobs in enum order: six for the oscillator, two for unison, five for
    // the envelope and three for the filter.
    knobCount = 0;
    drawHeader (g, W);

    // The 22 pixels are the 8 pixel margins on both sides and a 6 pixel gap: a width of 622 gives
    // columns of 300, at 8 and at 314.
    const float colW = (W - 22.0f) / 2.0f;
    // The 72 pixels are 44 above the first row, 6 between the rows and 22 at the bottom for the
    // footer. A height of 472 gives rows of 200 that start at 44 and 250 and end at 450, above the
    // footer at 454.
    const float rowH = (H - 72.0f) / 2.0f;
    // A panel too short for two rows still gets a usable section height instead of a zero or
    // negative one.
    const float sectionH = rowH > 1.0f ? rowH : 184.0f;
    // The 120 pixels are what the unison and envelope sections need besides their graph: 28 for
    // the title, 18 of gap, 68 for the knob row and 6 below it. Changing one of these distances in
    // a section means changing this sum.
    graphHeight = std::max (rowH - 120.0f, 30.0f);
    // The filter section also fits its type field under the graph: 12 pixels of gap, 18 of field
    // and 14 below it make the 44.
    filterGraphHeight = std::max (graphHeight - 44.0f, 30.0f);

    const float leftX = 8.0f, rightX = colW + 14.0f;
    const float topY = 44.0f, bottomY = rowH + 50.0f;

    // Content starts 28 pixels below the section's top, under the title, and returns the height it
    // used from there. It captures by reference, which holds because drawSection calls it before
    // returning.
    auto section = [&] (const SectionStyle& style, float x, float y, auto content)
    {
        drawSection (g, style.title, x, y, colW, sectionH, Colour (style.body), Colour (style.outline),
                     [&, x, y] { return content (x, y + 28.0f); });
    };

    section (oscillatorStyle, leftX, topY, [&] (float x, float t) { return drawOscillatorContent (g, x, t, colW); });
    section (unisonStyle, rightX, topY, [&] (float x, float t) { return drawUnisonContent (g, x, t, colW); });
    section (envelopeStyle, leftX, bottomY, [&] (float x, float t) { return drawEnvelopeContent (g, x, t, colW); });
    section (filterStyle, rightX, bottomY, [&] (float x, float t) { return drawFilterContent (g, x, t, colW); });

    if (chromePass)
        text (g, "Pitch bend: +/-" + footerBendRangeText() + "st  |  Drag knobs  |  Fully MPE compatible",
              { 0.0f, H - 18.0f, W, 18.0f }, getRegularFont (9.0f), Colour (0xff475569));
}

// Serves both the footer text and the layer key in paint, so the two cannot disagree. Rounded to
// whole semitones; empty without an engine.
juce::String BuiltInSynthPanel::footerBendRangeText() const
{
    // The range the engine reads bends at, which the processor hands it with every block.
    return engine != nullptr ? juce::String (juce::roundToInt (engine->getPitchBendRange())) : juce::String();
}

void BuiltInSynthPanel::drawHeader (juce::Graphics& g, float W)
{
    // Set before the early return, because the click area is needed in the live pass too.
    samplerTabBounds = { W - 74.0f, 12.0f, 60.0f, 18.0f };
    if (! chromePass)
        return;

    PanelLook::drawHeaderBar (g, W);
    const float titleEnd = PanelLook::drawTitle (g, " Synth");

    // Placed after the measured end of the title, so it moves along with the title's width.
    text (g, "WORK IN PROGRESS", { (float) ((int) titleEnd + 6), 5.0f, 140.0f, 32.0f }, getRegularFont (8.5f),
          Colour (0xfffbbf24), Justification::centredLeft);

    PanelLook::drawTab (g, { W - 134.0f, 12.0f, 60.0f, 18.0f }, "Synth", true);
    PanelLook::drawTab (g, samplerTabBounds, "Sampler", false);
}

// The order matters: the body goes first, then the title extras and the content, and the outline
// last, since its height is known only once the content has returned. Content runs in both passes,
// because it also records the knob positions.
void BuiltInSynthPanel::drawSection (juce::Graphics& g, const juce::String& title, float x, float y, float w,
                                     float sh, Colour body, Colour outline, const std::function<float()>& content)
{
    if (chromePass)
    {
        g.setColour (Colour (0xff060a14));
        // A dark rim 1.5 pixels wide around the section; the limits at 0 keep a very small section
        // from giving a negative size.
        g.fillRoundedRectangle (x - 1.5f, y - 1.5f, std::max (w + 3.0f, 0.0f), std::max (sh + 3.0f, 0.0f), 7.0f);
        g.setColour (body);
        g.fillRoundedRectangle (x, y, w, sh, 6.0f);
        g.setColour (Colour (0xd90a1018));
        // The inner panel is inset by 2 pixels and about 85 % opaque, so the section's colour
        // shows fully at the edge and faintly through the middle.
        g.fillRoundedRectangle (x + 2.0f, y + 2.0f, std::max (w - 4.0f, 0.0f), std::max (sh - 4.0f, 0.0f), 5.0f);

        text (g, title, { (float) (int) (x + 8.0f), (float) ((int) y + 2), (float) ((int) w - 16), 20.0f },
              getBoldFont (13.0f), Colour (0xffd8e4f0));
    }

    // Called in both passes, since each of these also sets its click area.
    if (title == "OSCILLATOR")
        drawTuningGear (g, x, y, w);
    else if (title == "FILTER")
        drawFilterSwitch (g, x, y, w);

    // A section without content counts as height 0.
    const float ch = content ? content() : 0.0f;

    if (chromePass)
    {
        g.setColour (outline);
        // The 34 pixels are the 28 above the content and 6 of space below it.
        g.drawRoundedRectangle (x, y, w, ch + 34.0f, 6.0f, 1.0f);
    }
}

void BuiltInSynthPanel::drawTuningGear (juce::Graphics& g, float x, float y, float w)
{
    // The 20 pixel click area is centred on the star drawn below, so move the two together.
    tuningToggleBounds = { x + w - 25.0f, y + 1.0f, 20.0f, 20.0f };
    if (! chromePass)
        return;

    const float cx = x + w - 15.0f, cy = y + 11.0f;

    juce::Path star;
    for (int i = 0; i < 12; ++i)
    {
        // Twelve points, 30 degrees apart, alternate between the outer radius and 0.6 of it, which
        // makes six tips. Subtracting a quarter turn puts the first tip straight up, at (cx, cy -
        // 6.3).
        const float angle = (float) i * pi / 6.0f - pi / 2.0f;
        const float r = i % 2 == 0 ? 6.3f : 3.78f;
        const juce::Point<float> point (cx + r * std::cos (angle), cy + r * std::sin (angle));
        if (i == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }
    star.closeSubPath();

    g.setColour (Colour (showTuning ? 0xff22c55eu : 0xff64748bu));
    g.fillPath (star);
    g.setColour (Colour (0xff0a1018));
    g.fillEllipse (cx - 2.0f, cy - 2.0f, 4.0f, 4.0f);
}

void BuiltInSynthPanel::drawFilterSwitch (juce::Graphics& g, float x, float y, float w)
{
    // Measured in the font drawSection uses for the title, so that the switch sits 6 pixels right
    // of the centred word; a change of title font has to be made in both places.
    const float tw = getBoldFont (13.0f).getStringWidthFloat ("FILTER");
    const float bx = x + w / 2.0f + tw / 2.0f + 6.0f;
    filterToggleBounds = { bx - 4.0f, y + 0.5f, 21.0f, 21.0f };
    // The reverse of the gear: the switch shows engine state that is not in the layer key, so it
    // belongs to the live pass.
    if (chromePass)
        return;

    PanelLook::drawFilterSwitch (g, bx, y + 4.5f, engine->getFilterEnabled());
}

// Draws one knob whose row starts at t. The fixed pass paints the face and label, the live pass
// the arc and value.
void BuiltInSynthPanel::drawKnob (juce::Graphics& g, float cx, float t, int knobIndex)
{
    const float cy = t + 24.0f;

    // The test keeps the index inside the array for SynthKnob::count knobs. The stored point is 2
    // pixels below the centre of the face.
    if (knobCount < SynthKnob::count)
        knobCentres[(size_t) knobCount++] = { cx, t + 26.0f };

    if (chromePass)
    {
        g.setColour (Colour (0xff080e1a));
        g.fillEllipse (cx - 22.0f, cy - 20.0f, 44.0f, 44.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff222e45), cx, cy - 22.0f, Colour (0xff151e30), cx, cy + 22.0f, false));
        g.fillEllipse (cx - 22.0f, cy - 22.0f, 44.0f, 44.0f);
        g.setColour (Colour (0x25ffffff));
        g.drawEllipse (cx - 21.0f, cy - 21.0f, 42.0f, 42.0f, 0.8f);
        g.setColour (Colour (0xff2d3a4f));
        g.drawEllipse (cx - 22.0f, cy - 22.0f, 44.0f, 44.0f, 1.0f);
        text (g, synthKnobLabel (knobIndex), intBox (cx - 26.0f, cy + 27.0f, 52.0f, 12.0f), getBoldFont (8.5f),
              Colour (0xff94a3b8));
        return;
    }

    const float v = synthKnobPosition (knobIndex, *engine);
    if (v >= 0.0f)
    {
        const float start = 0.75f * pi;
        // The full travel is 1.5 pi, or 270 degrees, so 0.5 adds 135 degrees to the start. Values
        // above 1 stop at the end of the track.
        const float a = start + std::min (v, 1.0f) * 1.5f * pi;
        const juce::PathStrokeType stroke (3.0f);

        juce::Path track;
        track.addCentredArc (cx, cy, 26.0f, 26.0f, 0.0f, start, 2.25f * pi, true);
        g.setColour (Colour (0xff0a1018));
        g.strokePath (track, stroke);

        juce::Path arc;
        arc.addCentredArc (cx, cy, 26.0f, 26.0f, 0.0f, start, a, true);
        g.setColour (Colour (0xff22c55e));
        g.strokePath (arc, stroke);
        // JUCE measures arc angles clockwise from the top, hence sine for x and negative cosine
        // for y; this keeps the dot on the end of the arc.
        g.fillEllipse (cx + 26.0f * std::sin (a) - 2.5f, cy - 26.0f * std::cos (a) - 2.5f, 5.0f, 5.0f);
    }

    // Outside the arc's test, so a knob without a valid position still shows its text.
    text (g, synthKnobValueText (knobIndex, *engine), intBox (cx - 24.0f, cy - 7.0f, 48.0f, 14.0f),
          getBoldFont (10.5f), Colour (0xffe2e8f0));
}

// Lays out the wave view, the optional tuning box and six knobs, and returns the height used below
// t. The layout must come out the same in both passes, or the live arcs would miss their faces.
float BuiltInSynthPanel::drawOscillatorContent (juce::Graphics& g, float x, float t, float w)
{
    const float gh = graphHeight;
    const float vw = (w - 24.0f) / 2.0f;
    const float vx = x + (w - vw) / 2.0f;

    if (chromePass)
    {
        g.setColour (Colour (0xff1a3a20));
        g.fillRoundedRectangle (vx, t, vw, gh, 4.0f);
        g.setColour (Colour (0xff0d2818));
        g.fillRoundedRectangle (vx + 2.0f, t + 2.0f, vw - 4.0f, gh - 4.0f, 3.0f);
        g.setColour (Colour (0xff2a5a38));
        g.drawRoundedRectangle (vx, t, vw, gh, 4.0f, 1.5f);
        text (g, "WAVE VIEW", intBox (vx + vw - 70.0f, t + 3.0f, 66.0f, 10.0f), getBoldFont (7.0f), Colour (0xff3a7a48),
              Justification::centredRight);

        g.setColour (Colour (0x08000000));
        // Faint lines on every second row, in the fixed layer so that the wave is drawn over them.
        for (float y = t + 4.0f; y < t + gh - 4.0f; y += 2.0f)
            g.fillRect (vx + 3.0f, y, vw - 6.0f, 1.0f);
    }
    else
    {
        drawWave (g, vx, vw, t, gh);
    }

    if (showTuning)
    {
        drawTuningPanel (g, x, w, t + gh + 4.0f, vw);
    }
    else
    {
        // Without this, the boxes would keep their last place and still take clicks after the
        // tuning box is hidden.
        tuningPresetBounds.fill (parked);
        tuningFieldBounds = parked;
    }

    // The tuning box is 42 pixels high and gets 4 more below it, which makes the 46.
    const float kt = t + gh + 4.0f + (showTuning ? 46.0f : 0.0f) + 10.0f;
    // Knob centres are at most 56 pixels apart and move closer in a narrow section: a width of 300
    // gives 286 / 6, about 47.7. Six centres span five gaps, which the next line uses to centre
    // the row.
    const float s = std::min ((w - 14.0f) / 6.0f, 56.0f);
    const float x0 = x + (w - 5.0f * s) / 2.0f;
    // Relies on the oscillator's six knobs being consecutive in the enum, from wave to
    // phaseRandom.
    for (int i = 0; i < 6; ++i)
        drawKnob (g, x0 + (float) i * s, kt, SynthKnob::wave + i);

    return kt + 68.0f - t;
}

void BuiltInSynthPanel::drawWave (juce::Graphics& g, float vx, float vw, float t, float gh)
{
    // One cycle of the current table across the view.
    const auto& table = engine->getWavetable (engine->getWaveform());
    // One point per pixel inside the 3 pixel borders. A view too narrow gives zero or less, and
    // the path stays empty.
    const int n = (int) (vw - 6.0f);
    juce::Path wave;
    for (int i = 0; i < n; ++i)
    {
        const float p = (float) i / (vw - 6.0f) * (float) wavetableSize;
        const int k = std::clamp ((int) p, 0, wavetableSize - 1);
        // Interpolates linearly between neighbouring entries: position 10.25 takes three quarters
        // of entry 10 and one quarter of entry 11. The last entry's neighbour is the first, as the
        // table holds one cycle.
        const float s = table[(size_t) k] + (table[(size_t) ((k + 1) % wavetableSize)] - table[(size_t) k]) * (p - (float) k);
        // Subtracted because y grows downwards. A sample of 1 lies 36 % of the height above the
        // middle, so a full swing fills 72 % of the view.
        const juce::Point<float> point (vx + 3.0f + (float) i, t + gh / 2.0f - 0.36f * gh * s);
        if (i == 0)
            wave.startNewSubPath (point);
        else
            wave.lineTo (point);
    }
    g.setColour (Colour (0xff44dd66));
    g.strokePath (wave, juce::PathStrokeType (2.0f));
    g.setColour (Colour (0x1f22c55e));
    // The same path again, wider and nearly transparent, as a glow around the line.
    g.strokePath (wave, juce::PathStrokeType (5.0f));

    g.setColour (Colour (0x20ffffff));
    g.fillRect (vx + 3.0f, (float) (int) (t + gh / 2.0f), vw - 6.0f, 1.0f);

    const float phase = (float) engine->getPhase();
    // Phase 0 is the left edge of the wave and 1 the right edge, on the same scale as the curve.
    const float px = vx + 3.0f + (vw - 6.0f) * phase;
    g.setColour (Colour (0xb2fbbf24));
    g.fillRect ((float) (int) px, t + 3.0f, 1.0f, gh - 6.0f);
    juce::Path marker;
    marker.addTriangle (px - 3.0f, t + 2.0f, px + 3.0f, t + 2.0f, px, t + 7.0f);
    g.setColour (Colour (0xfffbbf24));
    g.fillPath (marker);
    text (g, juce::String ((int) (phase * 360.0f)) + juce::String::charToString ((juce::juce_wchar) 0x00b0),
          intBox (px - 14.0f, t + gh - 12.0f, 28.0f, 10.0f), getRegularFont (7.0f), Colour (0x99fbbf24));
}

// The frame and caption are fixed; the frequency texts and the preset buttons depend on the
// engine's reference, which is not in the layer key, and are drawn live.
void BuiltInSynthPanel::drawTuningPanel (juce::Graphics& g, float x, float w, float pt, float vw)
{
    const float pw = vw + 20.0f;
    const float px0 = x + (w - pw) / 2.0f;
    const double reference = engine->getTuningReference();

    const float fx = px0 + pw / 2.0f - 35.0f;
    tuningFieldBounds = { fx, pt + 4.0f, 70.0f, 14.0f };

    if (chromePass)
    {
        g.setColour (Colour (0xff0a1a10));
        g.fillRoundedRectangle (px0, pt, pw, 42.0f, 4.0f);
        g.setColour (Colour (0xff1a3828));
        g.drawRoundedRectangle (px0, pt, pw, 42.0f, 4.0f, 0.8f);
        text (g, "TUNING", intBox (px0 + 6.0f, pt + 3.0f, 44.0f, 16.0f), getBoldFont (8.0f), Colour (0xff64748b),
              Justification::centredLeft);
        g.setColour (Colour (0xff0e1828));
        g.fillRoundedRectangle (tuningFieldBounds, 3.0f);
        g.setColour (Colour (0x8022c55e));
        g.drawRoundedRectangle (tuningFieldBounds, 3.0f, 0.8f);

        for (int i = 0; i < 3; ++i)
            tuningPresetBounds[(size_t) i] = { px0 + (pw - 104.0f) / 2.0f + 36.0f * (float) i, pt + 23.0f, 32.0f, 12.0f };
        return;
    }

    text (g, juce::String (reference, 1) + " Hz", tuningFieldBounds, getBoldFont (10.0f), Colour (0xff22c55e));
    // Nine semitones below the reference is -9/12 = -0.75 octave: 440 Hz gives 261.6 Hz.
    text (g, "C4=" + juce::String (reference * std::pow (2.0, -0.75), 1) + "Hz", intBox (fx + 74.0f, pt + 4.0f, 60.0f, 14.0f),
          getRegularFont (7.5f), Colour (0xff64748b), Justification::centredLeft);

    static const char* const labels[3] = { "440", "432", "C256" };
    for (int i = 0; i < 3; ++i)
    {
        const Rectangle<float> b (px0 + (pw - 104.0f) / 2.0f + 36.0f * (float) i, pt + 23.0f, 32.0f, 12.0f);
        tuningPresetBounds[(size_t) i] = b;
        // Compared with a tolerance because the reference is a floating-point value. The labels
        // must stay in the order of tuningPresets.
        const bool active = std::abs (reference - tuningPresets[i]) < 0.01;

        g.setColour (Colour (active ? 0x4022c55eu : 0xff0e1828u));
        g.fillRoundedRectangle (b, 3.0f);
        g.setColour (Colour (active ? 0xff22c55eu : 0xff475569u));
        g.drawRoundedRectangle (b, 3.0f, 0.8f);
        text (g, labels[i], b.toNearestInt().toFloat(), getBoldFont (8.0f), Colour (active ? 0xff22c55eu : 0xff94a3b8u));
    }
}

// Positions are worked out before the passes split, since both need them. The fixed pass leaves
// early, so it draws its knobs and returns the height itself; both exits must give the same
// result.
float BuiltInSynthPanel::drawUnisonContent (juce::Graphics& g, float x, float t, float w)
{
    const float gh = graphHeight;
    const float dw = (w - 24.0f) / 2.0f;
    const float dx = x + (w - dw) / 2.0f;

    const float cxv = dx + dw / 2.0f;
    const float bottom = t + gh;
    const float kt = bottom + 18.0f;
    const float s = std::min ((w - 10.0f) / 2.0f, 60.0f);
    const float x0 = x + (w - s) / 2.0f;

    if (chromePass)
    {
        g.setColour (Colour (0xff0a1018));
        g.fillRoundedRectangle (dx, t, dw, gh, 4.0f);
        g.setColour (Colour (0xff1e293b));
        g.drawRoundedRectangle (dx, t, dw, gh, 4.0f, 1.0f);
        g.setColour (Colour (0x18ffffff));
        g.fillRect ((float) (int) cxv, t + 2.0f, 1.0f, bottom - 2.0f - (t + 2.0f));
        drawKnob (g, x0, kt, SynthKnob::voices);
        drawKnob (g, x0 + s, kt, SynthKnob::detune);
        return kt + 68.0f - t;
    }

    const int n = engine->getUnisonVoices();
    const double detune = engine->getDetune();
    // At 100 cents the outer voices lie 40 % of the box's width from the centre. A box 138 wide at
    // 25 cents gives 13.8 pixels.
    const float spread = (float) (0.4 * dw * detune / 100.0);
    for (int j = 0; j < n; ++j)
    {
        // Spreads the voices evenly over -1..1: three voices give -1, 0 and 1. A single voice sits
        // in the centre, which also avoids dividing by zero.
        const float u = n == 1 ? 0.0f : 2.0f * ((float) j / (float) (n - 1) - 0.5f);
        const float vx = cxv + spread * u;
        // Fully opaque in the centre, falling to half at the outermost voices.
        g.setColour (PanelLook::opacity (Colour (0xff22c55e), 0.5f + 0.5f * (1.0f - std::abs (u))));
        g.fillRect ((float) (int) vx, t + 4.0f, 1.0f, bottom - 4.0f - (t + 4.0f));
        g.fillEllipse (vx - 2.5f, t + gh / 2.0f - 2.5f, 5.0f, 5.0f);
    }

    const auto font = getRegularFont (7.0f);
    const juce::String cents = juce::String ((int) detune) + "ct";
    text (g, "-" + cents, { (float) ((int) dx + 2), (float) (int) (bottom - 12.0f), 40.0f, 10.0f }, font,
          Colour (0xff475569), Justification::centredLeft);
    text (g, "+" + cents, intBox (dx + dw - 42.0f, bottom - 12.0f, 40.0f, 10.0f), font, Colour (0xff475569),
          Justification::centredRight);

    drawKnob (g, x0, kt, SynthKnob::voices);
    drawKnob (g, x0 + s, kt, SynthKnob::detune);

    return kt + 68.0f - t;
}

float BuiltInSynthPanel::drawEnvelopeContent (juce::Graphics& g, float x, float t, float w)
{
    const float gh = graphHeight;
    const float gw = (w - 24.0f) / 2.0f;
    const float gx = x + (w - gw) / 2.0f;

    if (chromePass)
    {
        PanelLook::drawGraphBox (g, { gx, t, gw, gh }, Colour (0xff1a1808), Colour (0xff3a3018), 1.0f, "AHDSR",
                                 Colour (0xff5a4a28), 42.0f);
    }
    else
    {
        drawEnvelopeShape (g, gx + 3.0f, t + 3.0f, gw - 6.0f, gh - 6.0f);
    }

    // The same 18 pixel gap as in the unison section, so the two outlines come out equally high.
    const float kt = t + gh + 18.0f;
    const float s = std::min ((w - 14.0f) / 5.0f, 54.0f);
    const float x0 = x + (w - 4.0f * s) / 2.0f;
    for (int i = 0; i < 5; ++i)
        drawKnob (g, x0 + (float) i * s, kt, SynthKnob::attack + i);

    return kt + 68.0f - t;
}

void BuiltInSynthPanel::drawEnvelopeShape (juce::Graphics& g, float x, float y, float bw, float bh)
{
    const double sustain = engine->getSustain();
    // The segment widths in pixels feed the outline, the marker and the letters alike, which keeps
    // the three aligned.
    const auto seg = envelopeSegments (engine->getAttack(), engine->getHold(), engine->getDecay(), engine->getRelease(), bw);

    const float yb = y + bh;
    PanelLook::drawEnvelopeOutline (g, { x, y, bw, bh }, seg, sustain);

    // The marker appears only while there is a followed voice whose envelope is running.
    if (const auto voice = followedVoice(); voice && voice->envelopeState != envelopeIdle)
    {
        const float level = (float) voice->envelopeLevel;
        const float mx = x + envelopeMarkerOffset (seg, voice->envelopeState, voice->envelopeLevel, sustain);
        // Level 0 is on the bottom edge and level 1 lies 4 pixels below the top.
        const float my = yb - level * (bh - 4.0f);
        g.setColour (Colour (0xfffbbf24));
        g.fillEllipse (mx - 3.0f, my - 3.0f, 6.0f, 6.0f);
        g.setColour (Colour (0x4cf59e0b));
        g.fillEllipse (mx - 6.0f, my - 6.0f, 12.0f, 12.0f);
    }

    // Letters under their segments; a hold too narrow for its letter leaves its place to the next.
    const auto font = getRegularFont (7.0f);
    int bx = (int) x;
    auto letter = [&] (const char* s, float width)
    {
        text (g, s, { (float) bx, (float) (int) (yb + 1.0f), (float) (int) width, 10.0f }, font, Colour (0xff475569));
        // Advances by whole pixels so that the letters stay on the pixel grid: a segment 12.7 wide
        // moves the next letter by 12.
        bx += (int) width;
    };
    letter ("A", seg.attack);
    if (seg.hold > 2.0f)
        letter ("H", seg.hold);
    letter ("D", seg.decay);
    letter ("S", seg.sustain);
    letter ("R", seg.release);
}

// Stacks the response graph, the type field and the knob row; the graph is lower than in the other
// sections to make room for the field.
float BuiltInSynthPanel::drawFilterContent (juce::Graphics& g, float x, float t, float w)
{
    const float fh = filterGraphHeight;
    const float rw = (w - 24.0f) / 2.0f;
    const float rx = x + (w - rw) / 2.0f;

    const float sw = std::min (w - 20.0f, 110.0f);
    const float sx = x + (w - sw) / 2.0f;
    const float sy = t + fh + 12.0f;
    // Covers the whole field, including the 20 pixel arrows at both ends, and is set in both
    // passes.
    filterTypeBounds = { sx, sy, sw, 18.0f };

    if (chromePass)
    {
        PanelLook::drawGraphBox (g, { rx, t, rw, fh }, Colour (0xff0a1420), Colour (0xff1a3050), 1.0f, "RESPONSE",
                                 Colour (0xff2a5070), 62.0f);

        g.setColour (Colour (0xff0e1828));
        g.fillRoundedRectangle (filterTypeBounds, 3.0f);
        g.setColour (Colour (0xff2a4060));
        g.drawRoundedRectangle (filterTypeBounds, 3.0f, 1.0f);

        const auto arrowFont = getBoldFont (12.0f);
        text (g, juce::String::charToString ((juce::juce_wchar) 0x25c0), intBox (sx, sy, 20.0f, 18.0f), arrowFont, Colour (0xff4a7090));
        text (g, juce::String::charToString ((juce::juce_wchar) 0x25b6), intBox (sx + sw - 20.0f, sy, 20.0f, 18.0f), arrowFont,
              Colour (0xff4a7090));
    }
    else
    {
        drawFilterResponse (g, rx + 3.0f, t + 3.0f, rw - 6.0f, fh - 6.0f);

        static const char* const typeNames[] = { "LP 12", "LP 24", "HP 12", "BP 12", "Notch" };
        const int type = engine->getFilterType();
        // The name box leaves out the two arrows, which are already in the fixed layer. An unknown
        // type shows "?" instead of reading past the table.
        text (g, type >= 0 && type <= 4 ? typeNames[type] : "?", intBox (sx + 20.0f, sy, (float) (int) (sw - 40.0f), 18.0f),
              getBoldFont (10.0f), Colour (0xffe2e8f0));
    }

    const float kt = sy + 18.0f + 14.0f;
    const float cc = x + w / 2.0f;
    // Cutoff is drawn first although it sits in the middle: centres are recorded in drawing order,
    // which must follow the enum's cutoff, resonance, drive.
    drawKnob (g, cc, kt, SynthKnob::cutoff);
    drawKnob (g, cc - 60.0f, kt, SynthKnob::resonance);
    drawKnob (g, cc + 60.0f, kt, SynthKnob::drive);

    return kt + 68.0f - t;
}

// Reads the filter settings from the engine at each live pass, so a knob change shows without
// redrawing the fixed layer.
void BuiltInSynthPanel::drawFilterResponse (juce::Graphics& g, float x, float y, float bw, float bh)
{
    PanelLook::drawFilterResponse (g, { x, y, bw, bh }, engine->getFilterType(), engine->getFilterCutoff(),
                                   engine->getFilterResonance(), engine->getFilterEnabled(), Colour (0xff3b82f6));
}
