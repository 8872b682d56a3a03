/*
 * Draws the playback bar and turns presses on it into value changes. paint places the controls
 * from left to right, each starting where the one before ended, and stores their rectangles in the
 * state. mouseDown tests those rectangles, so it finds nothing until a paint has run. Steps and
 * toggles are carried out here, while prompts and the menu are only reported to the caller as an
 * Action. A pressed step button stays lit until mouseUp clears it.
 */
#include "pianoroll/view/PlaybackPanel.h"

#include "pianoroll/interaction/PitchText.h"

#include "ui/Fonts.h"

#include <cmath>

namespace
{
constexpr uint32_t lineColour = 0xff3a4555u;
constexpr uint32_t dividerColour = 0xff334155u;

// The bar's eight icons, drawn once: minus and plus (normal, pressed), output on and off, and
// the Space option on and off.
struct PlaybackIcons
{
    juce::Image minus, minusPressed, plus, plusPressed, outputOn, outputOff, spaceOn, spaceOff;

    static const PlaybackIcons& get()
    {
        // Built at the first call and shared from then on, so a repaint only copies finished
        // pictures.
        static const PlaybackIcons icons;
        return icons;
    }

private:
    PlaybackIcons()
    {
        minus = stepIcon (false, false);
        minusPressed = stepIcon (false, true);
        plus = stepIcon (true, false);
        plusPressed = stepIcon (true, true);
        outputOn = switchIcon (true, 0xff22c55eu, false);
        outputOff = switchIcon (false, 0xff22c55eu, false);
        spaceOn = switchIcon (true, 0xff38bdf8u, true);
        spaceOff = switchIcon (false, 0xff38bdf8u, true);
    }

    static juce::Image stepIcon (bool isPlus, bool pressed)
    {
        juce::Image image (juce::Image::ARGB, 18, 18, true);
        juce::Graphics g (image);
        // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp.
        const juce::Rectangle<float> box (0.5f, 0.5f, 17.0f, 17.0f);
        g.setColour (juce::Colour (pressed ? 0xff38bdf8u : 0xff1a2235u));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colour (pressed ? 0xff7dd3fcu : 0xff334155u));
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
        g.setColour (juce::Colour (pressed ? 0xff0b1220u : 0xffe2e8f0u));
        // The minus covers x 5 to 13 and y 8 to 10. The plus adds the same bar upright, and both
        // are centred on 9, 9 in the 18 px picture.
        g.fillRect (5.0f, 8.0f, 8.0f, 2.0f);
        if (isPlus)
            g.fillRect (8.0f, 5.0f, 2.0f, 8.0f);
        return image;
    }

    static juce::Image switchIcon (bool on, uint32_t onColour, bool keyMark)
    {
        juce::Image image (juce::Image::ARGB, 36, 18, true);
        juce::Graphics g (image);
        const juce::Rectangle<float> track (1.0f, 2.0f, 34.0f, 14.0f);
        g.setColour (on ? juce::Colour (onColour) : juce::Colour (0xff475569u));
        g.fillRoundedRectangle (track, 7.0f);
        // The 10 px knob covers x 21 to 31 when on and 3 to 13 when off, inside the track from 1
        // to 35.
        const float knobX = on ? 21.0f : 3.0f;
        g.setColour (juce::Colour (0xfff1f5f9u));
        g.fillEllipse (knobX, 4.0f, 10.0f, 10.0f);
        if (keyMark)
        {
            // A small space-bar mark on the side the knob leaves free.
            g.setColour (juce::Colour (0xfff1f5f9u).withAlpha (0.8f));
            // The mark is 10 px wide too: x 6 to 16 when on and 20 to 30 when off, so it never
            // touches the knob.
            const float mx = on ? 6.0f : 20.0f;
            g.fillRect (mx, 10.0f, 10.0f, 1.5f);
            g.fillRect (mx, 8.0f, 1.5f, 3.0f);
            g.fillRect (mx + 8.5f, 8.0f, 1.5f, 3.0f);
        }
        return image;
    }
};

// Draws a picture vertically centred in the bar at x and returns its rectangle.
juce::Rectangle<float> placeIcon (juce::Graphics& g, const juce::Image& image, float x, float yOffset = 0.0f)
{
    // An empty rectangle contains no point, so a control without a picture cannot be pressed
    // either.
    if (! image.isValid())
        return {};
    const float w = (float) image.getWidth();
    const float h = (float) image.getHeight();
    const juce::Rectangle<float> r (x, (PlaybackPanel::height - h) / 2.0f, w, h);
    // The offset moves only the drawing, not the returned rectangle. An 18 px icon sits at y (44 -
    // 18) / 2 = 13; with an offset of 1 it is drawn at 14 and still hit from 13.
    g.drawImage (image, r.translated (0.0f, yOffset), juce::RectanglePlacement::stretchToFit);
    return r;
}

void divider (juce::Graphics& g, float x)
{
    g.setColour (juce::Colour (dividerColour));
    g.drawVerticalLine ((int) x, 4.0f, 40.0f);
}
} // namespace

namespace PlaybackPanel
{
juce::String formatStepValue (double value)
{
    // The size limit keeps the cast within the 64-bit range. 2.0 gives "2" and 1.5 gives "1.50".
    if (value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) value);
    return juce::String (value, 2);
}

double stepDown (double value) noexcept
{
    // Step size and limits come from headerStepDown; nothing is checked here, and stepUp works the
    // same way.
    return headerStepDown (value);
}

double stepUp (double value) noexcept
{
    return headerStepUp (value);
}

void paint (juce::Graphics& g, PlaybackPanelState& s, const PlaybackPanelView& v)
{
    const auto& p = v.palette;
    const auto& icons = PlaybackIcons::get();
    const float w = (float) v.width;

    g.setColour (p.background.darker (0.15f));
    g.fillRect (0.0f, 0.0f, w, height);
    g.setColour (juce::Colour (lineColour));
    g.drawHorizontalLine (0, 0.0f, w);
    // Row 43 is the last one inside the 44 px bar.
    g.drawHorizontalLine ((int) height - 1, 0.0f, w);

    // Tools-menu button.
    s.gridMenuButtonBounds = { 8.0f, 14.0f, 20.0f, 16.0f };
    g.setColour (juce::Colour (0xff1a2235u));
    g.fillRoundedRectangle (s.gridMenuButtonBounds, 4.0f);
    g.setColour (juce::Colour (dividerColour));
    g.drawRoundedRectangle (s.gridMenuButtonBounds, 4.0f, 1.0f);
    juce::Path triangle;
    triangle.addTriangle (13.0f, 19.0f, 23.0f, 19.0f, 18.0f, 26.0f);
    g.setColour (p.secondaryText);
    g.fillPath (triangle);

    auto label = [&] (const juce::String& text, float x, float boxWidth)
    {
        g.setColour (p.secondaryText);
        g.setFont (getRegularFont (10.0f));
        g.drawText (text, juce::Rectangle<float> (x, 0.0f, boxWidth, height), juce::Justification::centredLeft, true);
    };
    auto value = [&] (double number, juce::Rectangle<float> box)
    {
        // The cast picks the 0 to 255 overload of withAlpha; a plain int would be ambiguous
        // between it and the 0 to 1 float one. 0xe6 is about 90 percent.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
        g.setFont (getBoldFont (10.0f));
        g.drawText (formatStepValue (number), box, juce::Justification::centred, false);
    };
    // Minus and plus from x; returns the running x after them.
    auto steppers = [&] (float x, int minusId, juce::Rectangle<float>& minusBounds, juce::Rectangle<float>& plusBounds)
    {
        // The plus button's id is the minus button's plus one, so passing 1 and 3 yields 1 to 4.
        // These ids have to match the table in mouseDown, or the wrong button lights up.
        minusBounds = placeIcon (g, s.pressedStepButton == minusId ? icons.minusPressed : icons.minus, x);
        plusBounds = placeIcon (g, s.pressedStepButton == minusId + 1 ? icons.plusPressed : icons.plus,
                                minusBounds.getRight() + 2.0f);
        return plusBounds.getRight() + 4.0f;
    };

    // Centres a 620 px row and moves it 120 px to the left: a width of 1000 gives 70, and 860
    // gives 0.
    const float x0 = (w - 620.0f) / 2.0f - 120.0f;

    label ("Start At Bar:", x0, 96.0f);
    s.startBarValueBounds = { x0 + 98.0f, 0.0f, 24.0f, height };
    value (s.loopStartBar, s.startBarValueBounds);
    // With x0 at 70 the value box covers 168 to 192, minus 194 to 212 and plus 214 to 232. The
    // returned x is 236, so the divider falls at 246 and the next label at 257.
    float x = steppers (x0 + 124.0f, 1, s.startBarMinusBounds, s.startBarPlusBounds);

    divider (g, x + 10.0f);
    float lx = x + 21.0f;
    label ("Loop:", lx, 48.0f);
    s.loopCountValueBounds = { lx + 50.0f, 0.0f, 24.0f, height };
    value (s.loopCount, s.loopCountValueBounds);
    x = steppers (s.loopCountValueBounds.getX() + 26.0f, 3, s.loopCountMinusBounds, s.loopCountPlusBounds);

    divider (g, x + 10.0f);
    lx = x + 21.0f;
    label ("Playback:", lx, 72.0f);
    const bool outputOn = v.outputEnabledSwitch == nullptr || v.outputEnabledSwitch->load();
    s.playbackToggleBounds = placeIcon (g, outputOn ? icons.outputOn : icons.outputOff, lx + 74.0f, 1.0f);
    // An empty rectangle has no useful right edge, so the fallback steps 48 px from the icon's
    // place to keep the Space control in the row. With the 36 px icon the step is 42.
    x = s.playbackToggleBounds.isEmpty() ? lx + 74.0f + 48.0f : s.playbackToggleBounds.getRight() + 6.0f;

    divider (g, x + 10.0f);
    lx = x + 21.0f;
    label ("Space:", lx, 52.0f);
    s.spaceToggleBounds = placeIcon (g, s.spaceBarDAW ? icons.spaceOn : icons.spaceOff, lx + 54.0f);
}

Action mouseDown (juce::Point<float> pos, PlaybackPanelState& s, const PlaybackPanelView& v)
{
    if (s.startBarValueBounds.contains (pos))
        return Action::startBarPrompt;
    if (s.loopCountValueBounds.contains (pos))
        return Action::loopCountPrompt;

    // The four step buttons with the value each moves.
    struct Stepper { const juce::Rectangle<float>& bounds; double& value; bool up; int id; };
    // Bounds and values are references into the state, so writing stepper.value changes the state
    // itself even though the table is const.
    const Stepper steppers[] = { { s.startBarMinusBounds, s.loopStartBar, false, 1 },
                                 { s.startBarPlusBounds, s.loopStartBar, true, 2 },
                                 { s.loopCountMinusBounds, s.loopCount, false, 3 },
                                 { s.loopCountPlusBounds, s.loopCount, true, 4 } };
    for (const auto& stepper : steppers)
    {
        if (stepper.bounds.contains (pos))
        {
            stepper.value = stepper.up ? stepUp (stepper.value) : stepDown (stepper.value);
            s.pressedStepButton = stepper.id;
            return Action::changed;
        }
    }

    if (s.playbackToggleBounds.contains (pos))
    {
        // Without a switch nothing flips, but the press still counts as handled and asks for a
        // repaint.
        if (auto* output = v.outputEnabledSwitch)
            output->store (! output->load());
        return Action::changed;
    }

    if (s.spaceToggleBounds.contains (pos))
    {
        s.spaceBarDAW = ! s.spaceBarDAW;
        return Action::changed;
    }

    if (s.gridMenuButtonBounds.contains (pos))
        return Action::toolsMenu;

    return Action::none;
}

bool mouseUp (PlaybackPanelState& s)
{
    // Read before the reset, which would otherwise make the result false every time.
    const bool held = s.pressedStepButton != 0;
    s.pressedStepButton = 0;
    return held;
}
} // namespace PlaybackPanel
