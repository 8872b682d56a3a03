/*
 * Lays out, paints and operates the design panel: skin swatches, custom colours, layout sliders,
 * playhead colours and two switches. One layout function serves paint, mouseDown and mouseDrag,
 * and they must pass it the same size, skin count and colour role, or presses miss what is drawn.
 * A press on a bar or slider sets its flag in the state, mouseDrag follows the flag that is set,
 * and mouseUp clears them all. View settings go to the caller's DesignViewValues and colours to
 * the theme, while switching skins may also edit notes in the store.
 */
#include "pianoroll/view/DesignPanel.h"

#include "pianoroll/view/PanelDrawing.h"
#include "ui/Fonts.h"

using PanelDrawing::text;

namespace
{
const juce::Colour white (0xffffffffu);
const juce::Colour sectionColour (0xffcbd5e1u);
const juce::Colour labelColour (0xffb0bec5u);

// The role numbers follow the order of customColourRoleNames and of the boxes in the layout;
// anything outside 0..3 counts as the grid.
uint32_t skinRoleColour (const Skin& skin, int role)
{
    switch (role)
    {
        case 0: return skin.background;
        case 1: return skin.header;
        case 2: return skin.accent;
        case 3: return skin.note;
        default: return skin.grid;
    }
}

// Bars are numbered 0 hue, 1 saturation, 2 brightness; setBar, barFlag and barColourAt rely on the
// same order.
float barValue (const DesignPanelState& s, int bar)
{
    return bar == 0 ? s.customHue : bar == 1 ? s.customSaturation : s.customBrightness;
}

// The saturation and brightness bars show the colour each spot would give with the other two
// values as they are. The hue bar ignores them and stays a full rainbow even when the chosen
// colour is grey.
juce::Colour barColourAt (const DesignPanelState& s, int bar, float t)
{
    switch (bar)
    {
        case 0: return juce::Colour::fromHSV (t, 1.0f, 1.0f, 1.0f);
        case 1: return juce::Colour::fromHSV (s.customHue, t, s.customBrightness, 1.0f);
        default: return juce::Colour::fromHSV (s.customHue, s.customSaturation, t, 1.0f);
    }
}

juce::Colour customColour (const DesignPanelState& s)
{
    return juce::Colour::fromHSV (s.customHue, s.customSaturation, s.customBrightness, 1.0f);
}

// The conditional yields the member itself, so the assignment writes into the state.
void setBar (DesignPanelState& s, int bar, float v)
{
    (bar == 0 ? s.customHue : bar == 1 ? s.customSaturation : s.customBrightness) = v;
}

// A drag beyond either end stays at 0 or 1, and a rectangle without width gives 0 instead of a
// division by zero.
float fractionIn (juce::Rectangle<float> r, float x)
{
    return r.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - r.getX()) / r.getWidth()) : 0.0f;
}

void applySlider (DesignViewValues& v, int slider, float f)
{
    // paint undoes these scales to place the thumbs: 0.5 gives a width factor of 1.05 or a point
    // size of 12, and both are drawn at 0.5 again.
    switch (slider)
    {
        case 0: v.gridOpacity = f; break;
        case 1: v.noteWidthFactor = 0.1f + 1.9f * f; break;
        case 2: v.pitchPointSize = 24.0f * f; break;
        default: v.playheadOpacity = f; break;
    }
}

// The order must match the layout's sliders and applySlider. The index is not checked, so it must
// be 0..3.
bool* sliderFlag (DesignPanelState& s, int slider)
{
    bool* flags[] = { &s.gridOpacityDrag, &s.noteThicknessDrag, &s.pointSizeDrag, &s.playheadOpacityDrag };
    return flags[slider];
}

// `bar` must be 0..2. The pointer leads into `s`, so callers can both read the flag and set it.
bool* barFlag (DesignPanelState& s, int bar)
{
    bool* flags[] = { &s.customHueDrag, &s.customSaturationDrag, &s.customBrightnessDrag };
    return flags[bar];
}

void drawDesignSlider (juce::Graphics& g, juce::Rectangle<float> band, const juce::String& label, float fraction,
                       const juce::String& valueText)
{
    const float x = band.getX(), y = band.getY(), w = band.getWidth();
    text (g, label, { x, y, w, 16.0f }, getRegularFont (13.0f), labelColour, juce::Justification::centredLeft);
    text (g, valueText, { x, y, w, 16.0f }, getBoldFont (12.0f), white, juce::Justification::centredRight);
    g.setColour (juce::Colour (0x44ffffffu));
    g.fillRoundedRectangle ({ x, y + 18.0f, w, 3.0f }, 1.5f);
    // The thumb is centred on the value, so at either end it sticks out 6 px beyond the band.
    const juce::Rectangle<float> thumb (x + w * fraction - 6.0f, y + 13.0f, 12.0f, 12.0f);
    g.setColour (juce::Colour (0xff22c55eu));
    g.fillEllipse (thumb);
    g.setColour (juce::Colour (0xff15803du));
    g.drawEllipse (thumb, 0.8f);
}

void drawSwitch (juce::Graphics& g, juce::Rectangle<float> r, bool on)
{
    g.setColour (juce::Colour (on ? 0xff22c55eu : 0xff334155u));
    g.fillRoundedRectangle (r, 10.0f);
    g.setColour (juce::Colour (on ? 0xff15803du : 0xff475569u));
    g.drawRoundedRectangle (r, 10.0f, 0.8f);
    // The knob's centre stays 10 px, half the switch's height, from the end it rests at.
    const float cx = on ? r.getRight() - 10.0f : r.getX() + 10.0f;
    g.setColour (white);
    g.fillEllipse (cx - 7.0f, r.getCentreY() - 7.0f, 14.0f, 14.0f);
}

juce::String percent (float v)
{
    // Cut, not rounded: 0.999 shows 99%.
    return juce::String ((int) (v * 100.0f)) + "%";
}
} // namespace

namespace DesignPanel
{
// paint walks this list and indexes the layout's playhead swatches with it, so both need the same
// length.
const std::array<uint32_t, 8> playheadPalette { 0xfffbbf24u, 0xffef4444u, 0xff22c55eu, 0xff60a5fau,
                                                0xffa78bfau, 0xff67e8f9u, 0xfff472b6u, 0xfff1f5f9u };
const std::array<const char*, 5> customColourRoleNames { "Background", "Header", "Accent", "Note", "Grid" };

DesignPanelLayout layout (float width, float height, int numSkins, int customColourRole)
{
    DesignPanelLayout l;
    // Half of the panel's 460 x 575 px is taken off the centre: a 1000 x 700 window puts its
    // corner at (270, 62.5).
    const float px = width / 2.0f - 230.0f, py = height / 2.0f - 287.5f;
    const float x0 = px + 20.0f;
    l.x0 = x0;
    l.panel = { px, py, 460.0f, 575.0f };
    l.close = { px + 422.0f, py + 8.0f, 28.0f, 26.0f };

    // At most three rows of five. paint and mouseDown loop to this count, which keeps their swatch
    // and skin indices in range.
    l.swatchCount = juce::jlimit (0, 15, numSkins);
    // Five swatches of 77.6 px and four gaps of 8 px fill the 420 px.
    const float sw = (420.0f - 32.0f) / 5.0f;
    for (int i = 0; i < l.swatchCount; ++i)
        l.skinSwatches[(size_t) i] = { x0 + (float) (i % 5) * (sw + 8.0f), py + 44.0f + (float) (i / 5) * 68.0f, sw, 60.0f };

    // Rounds the rows up: 7 skins take (7 + 4) / 5 = 2 rows, so y lies 44 + 136 + 6 = 186 px below
    // the panel's top.
    float y = py + 44.0f + (float) ((numSkins + 4) / 5) * 68.0f + 6.0f;
    l.firstSeparatorY = (float) (int) y;
    y += 10.0f;
    l.customTitleY = y;
    y += 22.0f;
    const float bw = (420.0f - 24.0f) / 5.0f;
    for (size_t i = 0; i < l.customBoxes.size(); ++i)
        l.customBoxes[i] = { x0 + (float) i * (bw + 5.0f), y, bw, 28.0f };
    y += 34.0f;

    // Without a chosen role the bars are not laid out; with one they take 54 px and push
    // everything below them down. This is why the role is an input of the layout.
    l.hasBars = customColourRole >= 0;
    if (l.hasBars)
        for (size_t b = 0; b < l.bars.size(); ++b)
        {
            l.barRowY[b] = y;
            l.bars[b] = { x0 + 20.0f, y, 400.0f, 14.0f };
            y += 18.0f;
        }

    y += 4.0f;
    l.secondSeparatorY = (float) (int) y;
    y += 10.0f;
    l.layoutTitleY = y;
    y += 22.0f;
    const float cw = (420.0f - 12.0f) / 2.0f;
    // Two columns of 204 px: slider 3 lands in the right one, 32 px below slider 1.
    for (size_t i = 0; i < l.sliders.size(); ++i)
        l.sliders[i] = { x0 + (i % 2 == 0 ? 0.0f : cw + 12.0f), y + (float) (i / 2) * 32.0f, cw, 26.0f };
    y += 64.0f;

    l.playheadRowY = y;
    // The step is 296 / 8 = 37 px, of which each swatch fills 35.
    const float sp = (420.0f - 124.0f) / 8.0f;
    for (size_t i = 0; i < l.playheadSwatches.size(); ++i)
        l.playheadSwatches[i] = { x0 + 124.0f + (float) i * sp + 1.0f, y, sp - 2.0f, 16.0f };
    y += 22.0f;

    l.toggleRowY = y;
    for (size_t i = 0; i < 2; ++i)
    {
        const float rowY = y + 26.0f * (float) i;
        // The press areas are larger than the switches and, 30 px high on rows 26 px apart,
        // overlap by 4 px; mouseDown asks the first one first, so it wins there.
        l.switches[i] = { x0 + 382.0f, rowY - 1.0f, 38.0f, 20.0f };
        l.switchHits[i] = { x0 + 372.0f, rowY - 4.0f, 58.0f, 30.0f };
    }
    return l;
}

void paint (juce::Graphics& g, const DesignPanelState& s, const DesignViewValues& v, const ThemeManager& theme, float width,
            float height)
{
    if (! s.showDesignPanel)
        return;

    const auto& skins = theme.getSkins();
    const auto l = layout (width, height, (int) skins.size(), s.customColourRole);
    const float x0 = l.x0;

    PanelDrawing::modalCard (g, width, height, juce::Colour (0xcc000000u), l.panel, 12.0f, juce::Colour (0xe0101828u),
                             juce::Colour (0x40ffffffu), 1.0f);
    text (g, "DESIGN", l.panel.withHeight (42.0f), getBoldFont (18.0f), white, juce::Justification::centred);
    text (g, "X", l.close, getBoldFont (18.0f), juce::Colour (0xaaffffffu), juce::Justification::centred);

    for (int i = 0; i < l.swatchCount; ++i)
    {
        const auto& skin = skins[(size_t) i];
        const auto r = l.skinSwatches[(size_t) i];
        const float x = r.getX(), y = r.getY(), sw = r.getWidth();
        g.setColour (juce::Colour (skin.background));
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (juce::Colour (skin.accent));
        g.fillRoundedRectangle ({ x + 4.0f, y + 48.0f, sw - 8.0f, 3.0f }, 2.0f);
        g.setColour (juce::Colour (skin.note));
        g.fillRoundedRectangle ({ x + 4.0f, y + 4.0f, 20.0f, 5.0f }, 1.5f);
        g.setColour (juce::Colour (skin.grid));
        g.drawLine (x + 4.0f, y + 16.0f, x + sw - 4.0f, y + 16.0f);
        text (g, skin.name, { x, y + 38.0f, sw, 20.0f }, getRegularFont (10.0f), white.withAlpha (0.9f), juce::Justification::centred);
        if (i == theme.getCurrentSkinIndex())
        {
            g.setColour (juce::Colour (skin.accent).withAlpha (0.9f));
            g.drawRoundedRectangle (r.reduced (1.0f).withHeight (58.0f), 6.0f, 2.0f);
        }
        else
        {
            g.setColour (juce::Colour (0x25ffffffu));
            g.drawRoundedRectangle (r, 6.0f, 0.8f);
        }
    }

    g.setColour (juce::Colour (0x20ffffffu));
    g.fillRect (juce::Rectangle<float> (x0, l.firstSeparatorY, 420.0f, 1.0f));
    text (g, "Custom Colors", { x0, l.customTitleY, 140.0f, 18.0f }, getBoldFont (14.0f), sectionColour, juce::Justification::centredLeft);

    const auto& current = theme.getCurrentSkin();
    for (int i = 0; i < 5; ++i)
    {
        const auto r = l.customBoxes[(size_t) i];
        const juce::Colour c (skinRoleColour (current, i));
        g.setColour (c);
        g.fillRoundedRectangle (r, 3.0f);
        const bool selected = i == s.customColourRole;
        g.setColour (selected ? white : juce::Colour (0x40ffffffu));
        g.drawRoundedRectangle (r, 3.0f, selected ? 1.5f : 0.6f);
        // The largest channel decides: from 128 of 255 upward the box gets black text, below that
        // white.
        const bool bright = (float) juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) / 255.0f > 0.5f;
        text (g, customColourRoleNames[(size_t) i], r, getBoldFont (9.0f), (bright ? juce::Colours::black : white).withAlpha (0.6f),
              juce::Justification::centred);
    }

    if (l.hasBars)
    {
        const std::array<const char*, 3> labels { "H", "S", "B" };
        for (int b = 0; b < 3; ++b)
        {
            const auto bar = l.bars[(size_t) b];
            text (g, labels[(size_t) b], { x0, l.barRowY[(size_t) b], 16.0f, 14.0f }, getRegularFont (10.0f), juce::Colour (0xff64748bu),
                  juce::Justification::centredLeft);
            const int columns = (int) bar.getWidth();
            // One strip per pixel: column 100 of 400 shows the colour at 0.25.
            for (int i = 0; i < columns; ++i)
            {
                g.setColour (barColourAt (s, b, (float) i / bar.getWidth()));
                g.fillRect (juce::Rectangle<float> (bar.getX() + (float) i, bar.getY(), 1.0f, 14.0f));
            }
            g.setColour (juce::Colour (0xff334155u));
            g.drawRoundedRectangle (bar, 2.0f, 0.6f);
            g.setColour (white);
            // A whole pixel keeps the 1 px marker from being smeared over two columns.
            g.fillRect (juce::Rectangle<float> ((float) (int) (bar.getWidth() * barValue (s, b) + bar.getX()), bar.getY() - 1.0f, 1.0f, 16.0f));
        }
    }

    g.setColour (juce::Colour (0x20ffffffu));
    g.fillRect (juce::Rectangle<float> (x0, l.secondSeparatorY, 420.0f, 1.0f));
    text (g, "Layout", { x0, l.layoutTitleY, 80.0f, 18.0f }, getBoldFont (14.0f), sectionColour, juce::Justification::centredLeft);

    drawDesignSlider (g, l.sliders[0], "Grid Opacity", v.gridOpacity, percent (v.gridOpacity));
    drawDesignSlider (g, l.sliders[1], "Note Thickness", (v.noteWidthFactor - 0.1f) / 1.9f, percent (v.noteWidthFactor));
    drawDesignSlider (g, l.sliders[2], "Point Size", v.pitchPointSize / 24.0f,
                      v.pitchPointSize < 0.5f ? juce::String ("Off") : juce::String ((int) v.pitchPointSize) + "px");
    drawDesignSlider (g, l.sliders[3], "Playhead Opacity", v.playheadOpacity, percent (v.playheadOpacity));

    text (g, "Playhead Color", { x0, l.playheadRowY, 120.0f, 16.0f }, getRegularFont (13.0f), labelColour, juce::Justification::centredLeft);
    for (size_t i = 0; i < playheadPalette.size(); ++i)
    {
        g.setColour (juce::Colour (playheadPalette[i]));
        g.fillRoundedRectangle (l.playheadSwatches[i], 2.0f);
        // Only an exact match is marked, so a colour from outside the palette shows no ring.
        if (playheadPalette[i] == v.playheadColour)
        {
            g.setColour (white.withAlpha ((juce::uint8) 0xe6));
            g.drawRoundedRectangle (l.playheadSwatches[i], 2.0f, 1.2f);
        }
    }

    const float y = l.toggleRowY;
    const auto description = juce::Colour (0xff64748bu);
    text (g, "Clean UI", { x0, y, 70.0f, 16.0f }, getRegularFont (13.0f), labelColour, juce::Justification::centredLeft);
    text (g, "Hide labels & baselines", { x0 + 68.0f, y, 190.0f, 16.0f }, getRegularFont (11.0f), description, juce::Justification::centredLeft);
    drawSwitch (g, l.switches[0], v.cleanUi);
    text (g, "Flat Background", { x0, y + 26.0f, 120.0f, 16.0f }, getRegularFont (13.0f), labelColour, juce::Justification::centredLeft);
    text (g, "Uniform row colors", { x0 + 120.0f, y + 26.0f, 180.0f, 16.0f }, getRegularFont (11.0f), description,
          juce::Justification::centredLeft);
    drawSwitch (g, l.switches[1], v.flatBackground);
}

bool switchSkin (ThemeManager& theme, NoteStore& store, int index)
{
    // Both are read before the switch, since afterwards the theme answers with the new skin's
    // colours.
    const uint32_t oldNote = theme.getNoteColour().getARGB();
    const uint32_t oldTint = theme.getNoteTint().getARGB();
    theme.setCurrentSkin (index);

    // Custom-coloured notes with a colour equal to the old skin's note colour or tint are taken to
    // follow the skin. Their ids are collected first, so that the notes are not changed while they
    // are being walked.
    std::vector<int> following;
    for (const auto& note : store.getNotes())
        if (note.customColour
            && (note.colourA == oldNote || note.colourA == oldTint || note.colourB == oldNote || note.colourB == oldTint))
            following.push_back (note.id);
    // Leaves without an undo step when no note is affected.
    if (following.empty())
        return false;

    // Clearing colours is an edit of the notes like any other: one undo step brings them back.
    store.pushUndoSnapshot();
    for (const int id : following)
        store.clearNoteColours (id);
    return true;
}

PressResult mouseDown (const PointerEvent& e, DesignPanelState& s, DesignViewValues& v, ThemeManager& theme, NoteStore& store,
                       float width, float height)
{
    if (! s.showDesignPanel)
        return {};

    // Uses the role from before this press, which is the one the panel was painted with.
    const auto l = layout (width, height, theme.getNumSkins(), s.customColourRole);
    const auto p = e.position;
    PressResult r { true, true, false, false };

    if (l.close.contains (p))
    {
        s.showDesignPanel = false;
        return r;
    }
    for (int i = 0; i < l.swatchCount; ++i)
        if (l.skinSwatches[(size_t) i].contains (p))
        {
            r.notesChanged = switchSkin (theme, store, i);
            r.repaintWindow = true;
            return r;
        }
    if (l.switchHits[0].contains (p))
    {
        v.cleanUi = ! v.cleanUi;
        return r;
    }
    if (l.switchHits[1].contains (p))
    {
        v.flatBackground = ! v.flatBackground;
        return r;
    }
    if (const int i = PanelDrawing::hitIndex (l.customBoxes, p); i >= 0)
    {
        s.customColourRole = i;
        // The bars start from the colour the box shows, so changing one of them keeps the other
        // two parts of that colour.
        const juce::Colour c (skinRoleColour (theme.getCurrentSkin(), i));
        s.customHue = c.getHue();
        s.customSaturation = c.getSaturation();
        s.customBrightness = c.getBrightness();
        return r;
    }
    if (l.hasBars)
        if (const int b = PanelDrawing::hitIndex (l.bars, p); b >= 0)
        {
            *barFlag (s, b) = true;
            setBar (s, b, fractionIn (l.bars[(size_t) b], p.x));
            // Editing a colour turns the skin on screen into the Custom skin first.
            if (theme.getCurrentSkinIndex() != theme.getNumPresetSkins())
            {
                // Copied before switching, so that the four roles not being edited keep their look
                // on screen. The custom skin's index equals the number of presets. Notes are left
                // alone here, unlike in switchSkin.
                theme.copySkinToCustom (theme.getCurrentSkinIndex());
                theme.setCurrentSkin (theme.getNumPresetSkins());
            }
            // Has to follow the copy, which would otherwise overwrite the new colour.
            theme.setCustomColour (s.customColourRole, customColour (s));
            r.repaintWindow = true;
            return r;
        }
    if (const int i = PanelDrawing::hitIndex (l.sliders, p); i >= 0)
    {
        *sliderFlag (s, i) = true;
        applySlider (v, i, fractionIn (l.sliders[(size_t) i], p.x));
        return r;
    }
    if (const int i = PanelDrawing::hitIndex (l.playheadSwatches, p); i >= 0)
    {
        v.playheadColour = playheadPalette[(size_t) i];
        return r;
    }
    // Gaps between the controls swallow the press with nothing to repaint; a press outside the
    // panel closes it and also counts as handled.
    if (l.panel.contains (p))
        return { true, false, false, false };
    s.showDesignPanel = false;
    return r;
}

PressResult mouseDrag (const PointerEvent& e, DesignPanelState& s, DesignViewValues& v, ThemeManager& theme, float width,
                       float height)
{
    const auto l = layout (width, height, theme.getNumSkins(), s.customColourRole);
    const float x = e.position.x;
    // Only the flags and x count, so the pointer may leave the bar or the panel during a drag.
    for (int b = 0; b < 3; ++b)
        if (*barFlag (s, b))
        {
            // Without a role there is no bar in the layout to measure against and no colour to
            // set.
            if (s.customColourRole < 0)
                return {};
            setBar (s, b, fractionIn (l.bars[(size_t) b], x));
            theme.setCustomColour (s.customColourRole, customColour (s));
            return { true, true, true, false };
        }
    for (int i = 0; i < 4; ++i)
        if (*sliderFlag (s, i))
        {
            applySlider (v, i, fractionIn (l.sliders[(size_t) i], x));
            return { true, true, false, false };
        }
    return {};
}

bool mouseUp (DesignPanelState& s)
{
    // Taken before the flags are cleared, so the caller learns whether a drag ended.
    const bool had = s.anyDrag();
    s.customHueDrag = s.customSaturationDrag = s.customBrightnessDrag = false;
    s.gridOpacityDrag = s.noteThicknessDrag = s.pointSizeDrag = s.playheadOpacityDrag = false;
    return had;
}
} // namespace DesignPanel
