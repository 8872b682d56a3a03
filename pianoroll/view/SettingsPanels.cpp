/*
 * Draws the Preferences and Camera Settings panels and turns presses, drags and releases on them
 * into changes of AppSettings. Painters and press handlers take their geometry from the same
 * layout functions, computed anew from the view size on each call. Toggles and choice buttons take
 * effect on the press. A slider press raises a drag flag in SettingsPanelsState, mouseDrag updates
 * the setting while that flag stands, and mouseUp clears the flags and saves. The state also
 * carries the slider rectangles from painting and pressing over to dragging.
 */
#include "pianoroll/view/SettingsPanels.h"

#include "pianoroll/view/PanelDrawing.h"
#include "pianoroll/view/PianoRollProcessorLink.h"
#include "ui/Fonts.h"

#include <cmath>

using PanelDrawing::glyph;
using PanelDrawing::text;

namespace
{
const juce::Colour white (0xffffffffu);
const juce::Colour dimLabel (0xff94a3b8u);

// The frame, title and close glyph that both panels share; returns nothing, draws only.
void paintFrame (juce::Graphics& g, juce::Rectangle<float> panel, juce::Rectangle<float> title,
                 juce::Rectangle<float> close, const juce::String& titleText, float width, float height)
{
    // The card has to come first, since the title, the close glyph and then the panel's controls
    // are drawn over it.
    PanelDrawing::modalCard (g, width, height, juce::Colour (0xcc0a0f1au), panel, 12.0f, juce::Colour (0xf0141c2eu),
                             juce::Colour (0x30ffffffu), 1.0f);

    text (g, titleText, title, getBoldFont (18.0f), white, juce::Justification::centredLeft);
    text (g, glyph (0x2715), close, getBoldFont (18.0f), juce::Colour (0xff64748bu), juce::Justification::centred);
}

void paintSectionTitle (juce::Graphics& g, float x0, float y, float cw, const juce::String& title)
{
    text (g, title, { x0, y, cw, 18.0f }, getBoldFont (12.0f), juce::Colour (0xffb0bec5u), juce::Justification::centredLeft);
}

// Draws from the row's top left corner: the 13 px box, then label and description 21 px in, which
// leaves 8 px between box and text. The text width shrinks by the same 21 px so that it ends at
// the column's right edge.
void paintCheckboxRow (juce::Graphics& g, float x0, float y, float cw, bool on, const juce::String& label,
                       const juce::String& description, juce::Colour accent)
{
    const juce::Rectangle<float> box (x0, y, 13.0f, 13.0f);
    g.setColour (on ? accent : juce::Colour (0xff334155u));
    g.fillRoundedRectangle (box, 2.5f);
    g.setColour (juce::Colour (0x25ffffffu));
    g.drawRoundedRectangle (box, 2.5f, 0.6f);
    if (on)
        text (g, glyph (0x2713), box, getBoldFont (9.0f), white, juce::Justification::centred);

    text (g, label, { x0 + 21.0f, y - 1.0f, cw - 21.0f, 16.0f }, getBoldFont (12.0f), white, juce::Justification::centredLeft);
    text (g, description, { x0 + 21.0f, y + 18.0f, cw - 21.0f, 14.0f }, getRegularFont (10.0f), dimLabel,
          juce::Justification::centredLeft);
}

// The look of one slider. The callers fill it by position in a braced list, so reordering the
// fields would silently swap values of the same type. `cy` is the centre line of the track, and
// `titleY` is the top of the section title, whose line the value text shares.
struct SliderLook
{
    float x0, cy, trackWidth, fraction, titleY;
    juce::String lowLabel, highLabel, valueText;
    float lowWidth, highWidth;
};

void paintSlider (juce::Graphics& g, const SliderLook& s, juce::Colour accent)
{
    // Clamped so that a setting outside its range still puts the knob on the track: a trackpad
    // speed of 7 arrives as 1.5 and is drawn as 1.
    const float f = juce::jlimit (0.0f, 1.0f, s.fraction);
    g.setColour (juce::Colour (0xff1e293bu));
    g.fillRoundedRectangle ({ s.x0, s.cy - 3.0f, s.trackWidth, 6.0f }, 3.0f);
    // The cast picks the withAlpha overload that counts 0..255; the float overload expects 0..1.
    // 0x99 is 153 of 255, or 60 percent.
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle ({ s.x0, s.cy - 3.0f, f * s.trackWidth, 6.0f }, 3.0f);
    g.setColour (accent);
    // The knob's radius is 8 px, so at fraction 0 or 1 it sticks out 8 px past the end of the
    // track. The slider rectangles in the layouts are wider by that amount on both sides, which
    // keeps the whole knob pressable.
    g.fillEllipse (s.x0 + f * s.trackWidth - 8.0f, s.cy - 8.0f, 16.0f, 16.0f);
    g.setColour (white);
    g.fillEllipse (s.x0 + f * s.trackWidth - 3.0f, s.cy - 3.0f, 6.0f, 6.0f);

    const auto labelFont = getRegularFont (9.0f);
    text (g, s.lowLabel, { s.x0, s.cy + 10.0f, s.lowWidth, 12.0f }, labelFont, dimLabel, juce::Justification::centredLeft);
    text (g, s.highLabel, { s.x0 + s.trackWidth - s.highWidth, s.cy + 10.0f, s.highWidth, 12.0f }, labelFont, dimLabel,
          juce::Justification::centredRight);
    text (g, s.valueText, { s.x0 + s.trackWidth - 80.0f, s.titleY + 4.0f, 80.0f, 14.0f }, getBoldFont (10.0f), white,
          juce::Justification::centredRight);
}

void paintOptionButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool selected, juce::Colour accent)
{
    g.setColour (selected ? accent.withAlpha (0.25f) : juce::Colour (0xff1e293bu));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (selected ? accent : juce::Colour (0xff475569u));
    g.drawRoundedRectangle (r, 5.0f, selected ? 1.5f : 1.0f);
    g.setColour (selected ? accent : dimLabel);
    g.setFont (selected ? getBoldFont (12.0f) : getRegularFont (12.0f));
    g.drawText (label, r.toNearestInt(), juce::Justification::centred, true);
}

void paintRadioOption (juce::Graphics& g, float x0, float cy, bool selected, const juce::String& title,
                       const juce::String& description, juce::Colour accent)
{
    // A ring of radius 7 centred here reaches 3 px left of the column, plus half its stroke. The
    // press row starts 8 px left of the column and so still covers it.
    const float cx = x0 + 4.0f;
    g.setColour (selected ? accent : juce::Colour (0xff475569u));
    g.drawEllipse (cx - 7.0f, cy - 7.0f, 14.0f, 14.0f, 2.0f);
    if (selected)
    {
        g.setColour (accent);
        g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);
    }
    text (g, title, { x0 + 19.0f, cy - 8.0f, 294.0f, 16.0f }, getBoldFont (12.0f), white, juce::Justification::centredLeft);
    text (g, description, { x0 + 19.0f, cy + 8.0f, 294.0f, 14.0f }, getRegularFont (10.5f), dimLabel,
          juce::Justification::centredLeft);
}

void paintFooter (juce::Graphics& g, float x0, float y, float cw)
{
    text (g, "Settings are saved across all sessions.", { x0, y, cw, 14.0f }, getRegularFont (10.0f),
          juce::Colour (0xff64748bu), juce::Justification::centredLeft);
}

juce::String percentText (float value)
{
    // The cast cuts the fraction off instead of rounding, so 0.999 reads 99% and only a full 1.0
    // reads 100%.
    return juce::String ((int) (value * 100.0f)) + "%";
}

// Besides drawing, this writes control rectangles into the state, which is why the state is not
// const. mouseDrag reads the trackpad slider's rectangle from there, so a repaint after a resize
// keeps a running drag aligned with the slider as drawn.
void paintPreferences (juce::Graphics& g, SettingsPanelsState& state, const AppSettings& settings, float width,
                       float height, juce::Colour accent, juce::Point<int> mouse)
{
    const auto l = SettingsPanels::preferencesLayout (width, height);
    const float x0 = l.x0, T = l.top, cw = l.contentWidth;
    paintFrame (g, l.panel, l.title, l.close, "Preferences", width, height);

    // "Customize Shortcuts": highlighted while the pointer lies on it now.
    const auto& b = l.customizeShortcuts;
    const auto m = mouse.toFloat();
    const bool hovered = m.x >= b.getX() && m.x < b.getRight() && m.y >= b.getY() && m.y < b.getBottom();
    g.setColour (hovered ? accent.withAlpha (0.22f) : juce::Colour (0xff1e293bu));
    g.fillRoundedRectangle (b, 6.0f);
    g.setColour (hovered ? accent : juce::Colour (0xff475569u));
    g.drawRoundedRectangle (b, 6.0f, 1.0f);
    g.setColour (hovered ? accent.brighter (0.3f) : juce::Colour (0xffcbd5e1u));
    g.setFont (getBoldFont (12.0f));
    g.drawText (glyph (0x2328) + "  Customize Shortcuts", b.toNearestInt(), juce::Justification::centred, true);
    state.customizeShortcutsButtonBounds = b;

    g.setColour (juce::Colour (0x18ffffffu));
    g.fillRect (l.separator);

    paintSectionTitle (g, x0, T + 112.0f, cw, "Right-Click Behavior");
    // The position of an option is its mode number: pressPreferences hands the index of the hit
    // row straight to setRightClickMode. Swapping the two options here alone would make each row
    // select the other mode.
    paintRadioOption (g, x0, l.rightClickCentreY[0], settings.rightClickMode == 0, "Context Menu",
                      "Right-click shows menu. Right-click drag through to erase.", accent);
    paintRadioOption (g, x0, l.rightClickCentreY[1], settings.rightClickMode == 1, "Quick Delete",
                      "Right-click deletes. Hold 0.5s for context menu. Drag to erase.", accent);

    paintSectionTitle (g, x0, T + 226.0f, cw, "UI Scale (Panels & Tooltips)");
    for (size_t i = 0; i < l.uiScaleButtons.size(); ++i)
        paintOptionButton (g, l.uiScaleButtons[i], juce::String (SettingsPanels::uiScaleValues[i]) + "%",
                           settings.uiScale == SettingsPanels::uiScaleValues[i], accent);

    paintSectionTitle (g, x0, T + 286.0f, cw, "Pitch Bend Range (semitones)");
    // A button lights up only when its table value equals the setting, so a stored range that is
    // missing from bendRangeValues leaves the whole row unlit. The UI scale buttons above work the
    // same way.
    for (size_t i = 0; i < l.bendButtons.size(); ++i)
        paintOptionButton (g, l.bendButtons[i], juce::String (SettingsPanels::bendRangeValues[i]),
                           settings.pitchBendRange == SettingsPanels::bendRangeValues[i], accent);

    paintSectionTitle (g, x0, T + 346.0f, cw, "Follow Wind-Up (beats)");
    // The index of a button is its wind-up in beats, with 0 shown as "Off". The 0.01 tolerance
    // absorbs small deviations from a whole beat, while an offset of 1.5 lights no button.
    for (size_t i = 0; i < l.followButtons.size(); ++i)
        paintOptionButton (g, l.followButtons[i], i == 0 ? juce::String ("Off") : juce::String ((int) i),
                           std::abs (settings.followOffset - (double) i) < 0.01, accent);

    const float titleY = T + 406.0f;
    paintSectionTitle (g, x0, titleY, cw, "Trackpad Scroll Speed");
    // Speeds of 1 to 5 map to 0..1 here, the inverse of the 1 + 4 * fraction used by the press and
    // the drag: a speed of 3 sits at 0.5. If the range changes, all three places must change
    // together.
    paintSlider (g, { x0, T + 436.0f, cw, (settings.trackpadScrollSpeed - 1.0f) * 0.25f, titleY, "Slow", "Fast",
                      juce::String (settings.trackpadScrollSpeed, 1) + "x", 40.0f, 40.0f },
                 accent);
    state.trackpadSpeedSliderBounds = l.trackpadSlider;

    paintCheckboxRow (g, x0, T + 464.0f, cw, settings.autoExpandTimeline, "Auto-Expand Timeline",
                      "Automatically resize timeline when notes are placed or deleted.", accent);
    state.autoExpandToggleBounds = l.autoExpandRow;
    paintCheckboxRow (g, x0, T + 506.0f, cw, settings.hideGhostsDuringPlayback, "Hide Ghosts During Playback",
                      "Hide ghosted notes from view while transport is playing.", accent);
    state.hideGhostsToggleBounds = l.hideGhostsRow;

    paintFooter (g, x0, T + 548.0f, cw);
}

// Works like paintPreferences, but both sliders hold settings that already run from 0 to 1, so
// they go to paintSlider without mapping. The slider rectangles stored here are the ones mouseDrag
// measures against.
void paintCameraSettings (juce::Graphics& g, SettingsPanelsState& state, const AppSettings& settings, float width,
                          float height, juce::Colour accent)
{
    const auto l = SettingsPanels::cameraSettingsLayout (width, height);
    const float x0 = l.x0, T = l.top, cw = l.contentWidth;
    paintFrame (g, l.panel, l.title, l.close, glyph (0x1F3A5) + "  Camera Settings", width, height);

    paintCheckboxRow (g, x0, T + 62.0f, cw, settings.cameraRightClickFollow, "Right-Click Follow",
                      "Show \"Follow Note\" in right-click context menu.", accent);
    state.cameraFollowToggleBounds = l.followRow;

    paintSectionTitle (g, x0, T + 110.0f, cw, "Follow Smoothness");
    paintSlider (g, { x0, T + 140.0f, cw, settings.cameraFollowSmoothing, T + 110.0f, "Instant", "Smooth",
                      percentText (settings.cameraFollowSmoothing), 50.0f, 50.0f },
                 accent);
    state.followSmoothnessSliderBounds = l.smoothnessSlider;

    paintSectionTitle (g, x0, T + 168.0f, cw, "Camera Shake");
    paintSlider (g, { x0, T + 198.0f, cw, settings.cameraShakeAmount, T + 168.0f, "Off", "Heavy",
                      percentText (settings.cameraShakeAmount), 30.0f, 50.0f },
                 accent);
    state.cameraShakeSliderBounds = l.shakeSlider;

    paintFooter (g, x0, T + 226.0f, cw);
}

// Reports each press as handled, whether or not it hits a control. The close box and the controls
// are tested before the panel because they lie within it; tested first, the panel would swallow
// their presses. A press on an empty part of the panel changes nothing and needs no repaint, and
// one outside the panel closes it.
SettingsPanels::PressResult pressCameraSettings (juce::Point<float> p, SettingsPanelsState& state, AppSettings& settings,
                                                 float width, float height)
{
    const auto l = SettingsPanels::cameraSettingsLayout (width, height);
    SettingsPanels::PressResult r;
    r.handled = true;
    r.repaint = true;

    if (l.close.contains (p))
        state.cameraSettingsPanelVisible = false;
    else if (l.followRow.contains (p))
    {
        // A toggle is complete with the press, so it saves at once; the sliders below leave saving
        // to mouseUp.
        settings.cameraRightClickFollow = ! settings.cameraRightClickFollow;
        settings.save();
    }
    else if (l.smoothnessSlider.contains (p))
    {
        // The value is set on the press as well, so the knob jumps to the pointer without waiting
        // for a move. Storing the rectangle here gives mouseDrag a current one even if no paint
        // comes in between.
        state.followSmoothnessDrag = true;
        state.followSmoothnessSliderBounds = l.smoothnessSlider;
        settings.cameraFollowSmoothing = SettingsPanels::sliderFraction (l.smoothnessSlider, p.x);
    }
    else if (l.shakeSlider.contains (p))
    {
        state.cameraShakeDrag = true;
        state.cameraShakeSliderBounds = l.shakeSlider;
        settings.cameraShakeAmount = SettingsPanels::sliderFraction (l.shakeSlider, p.x);
    }
    else if (l.panel.contains (p))
        r.repaint = false;
    else
        state.cameraSettingsPanelVisible = false;

    return r;
}

// Tests from the inside out like pressCameraSettings, with an early return after each hit so that
// one press triggers one action. `link` may be null; only the bend range needs it.
SettingsPanels::PressResult pressPreferences (juce::Point<float> p, SettingsPanelsState& state, AppSettings& settings,
                                              PianoRollProcessorLink* link, float width, float height)
{
    const auto l = SettingsPanels::preferencesLayout (width, height);
    SettingsPanels::PressResult r;
    r.handled = true;
    r.repaint = true;

    // A negative index means that no box was hit. A valid one doubles as the index into the
    // matching value table, so boxes and values must keep the same order.
    auto hitIndex = [&p] (const auto& boxes) { return PanelDrawing::hitIndex (boxes, p); };

    if (l.close.contains (p))
    {
        state.preferencesPanelVisible = false;
        return r;
    }
    if (l.customizeShortcuts.contains (p))
    {
        state.preferencesPanelVisible = false;
        // Only closes the panel and raises the flag; acting on it is left to the caller.
        r.openShortcutCustomising = true;
        return r;
    }
    if (const int i = hitIndex (l.rightClickRows); i >= 0)
    {
        settings.setRightClickMode (i);
        return r;
    }
    if (const int i = hitIndex (l.uiScaleButtons); i >= 0)
    {
        settings.setUiScale (SettingsPanels::uiScaleValues[(size_t) i]);
        return r;
    }
    if (const int i = hitIndex (l.bendButtons); i >= 0)
    {
        const int range = SettingsPanels::bendRangeValues[(size_t) i];
        // The setting is stored and saved with or without a link, and the processor is told only
        // when there is one.
        settings.pitchBendRange = range;
        settings.save();
        if (link != nullptr)
            link->setPitchBendRange (range);
        return r;
    }
    if (const int i = hitIndex (l.followButtons); i >= 0)
    {
        settings.followOffset = (double) i;
        settings.save();
        return r;
    }
    if (l.trackpadSlider.contains (p))
    {
        state.trackpadSpeedDrag = true;
        state.trackpadSpeedSliderBounds = l.trackpadSlider;
        // In the middle of the track the fraction is 0.5 and the speed becomes 1 + 4 * 0.5 = 3. It
        // is not saved until the release.
        settings.trackpadScrollSpeed = 1.0f + 4.0f * SettingsPanels::sliderFraction (l.trackpadSlider, p.x);
        return r;
    }
    if (l.autoExpandRow.contains (p))
    {
        settings.autoExpandTimeline = ! settings.autoExpandTimeline;
        settings.save();
        // Read after the flip, so it is true just when this press turned auto-expand off. That is
        // when the high-water mark of the timeline comes into use and needs a fresh start.
        r.resetTimelineHighWater = ! settings.autoExpandTimeline;
        return r;
    }
    if (l.hideGhostsRow.contains (p))
    {
        settings.hideGhostsDuringPlayback = ! settings.hideGhostsDuringPlayback;
        settings.save();
        return r;
    }
    // Reached only when no control was hit, so this is the panel's empty area. Anything further
    // out falls through and closes the panel.
    if (l.panel.contains (p))
    {
        r.repaint = false;
        return r;
    }
    state.preferencesPanelVisible = false;
    return r;
}
// A panel of w x h centred (not rounded, not clamped), its content column 28 px inside and its
// close box 44 px in from the right edge.
void placeFrame (SettingsPanelFrame& f, float width, float height, float w, float h)
{
    // A 1000 x 700 view with the 380 x 610 panel gives L = 310 and T = 45, a content column from
    // 338 that is 324 wide, and a close box from 646 to 674. In a view 500 high, T becomes -55 and
    // the top of the panel is cut off.
    const float L = (width - w) / 2.0f, T = (height - h) / 2.0f;
    f.panel = { L, T, w, h };
    f.top = T;
    f.x0 = L + 28.0f;
    f.contentWidth = w - 56.0f;
    f.title = { f.x0, T + 22.0f, f.contentWidth, 24.0f };
    f.close = { L + w - 44.0f, T + 20.0f, 28.0f, 28.0f };
}
} // namespace

namespace SettingsPanels
{
// Several offsets from the panel top appear again as plain numbers in paintPreferences, such as
// 464 and 506 for the checkbox rows. Moving a control means changing both places, or presses will
// miss what is drawn.
PreferencesLayout preferencesLayout (float width, float height)
{
    PreferencesLayout l;
    placeFrame (l, width, height, 380.0f, 610.0f);
    const float L = l.panel.getX(), T = l.top, x0 = l.x0, cw = l.contentWidth;
    l.customizeShortcuts = { x0, T + 58.0f, cw, 32.0f };
    l.separator = { x0, T + 102.0f, cw, 1.0f };
    // The centres lie 42 px apart and each press row is 36 px high, starting 8 px above its
    // centre. The rows therefore span T + 136 to 172 and T + 178 to 214, with a 6 px gap and no
    // overlap.
    l.rightClickCentreY = { T + 144.0f, T + 186.0f };
    // A radio row takes presses over its ring, title and description.
    for (size_t i = 0; i < 2; ++i)
        l.rightClickRows[i] = { L + 20.0f, l.rightClickCentreY[i] - 8.0f, 340.0f, 36.0f };
    // The step is the button width plus a 6 px gap: 66 for 60 here, 56 for 50 in the two rows
    // below.
    for (size_t i = 0; i < l.uiScaleButtons.size(); ++i)
        l.uiScaleButtons[i] = { x0 + 66.0f * (float) i, T + 250.0f, 60.0f, 26.0f };
    for (size_t i = 0; i < l.bendButtons.size(); ++i)
        l.bendButtons[i] = { x0 + 56.0f * (float) i, T + 310.0f, 50.0f, 26.0f };
    for (size_t i = 0; i < l.followButtons.size(); ++i)
        l.followButtons[i] = { x0 + 56.0f * (float) i, T + 370.0f, 50.0f, 26.0f };
    // Grown by the knob's radius at both ends. sliderFraction takes the same 8 px off again, so
    // the two must agree or the knob will drift from the pointer.
    l.trackpadSlider = { x0 - 8.0f, T + 426.0f, cw + 16.0f, 20.0f };
    // The press area covers the box and the label's line; the description starts 18 px down, just
    // below it.
    l.autoExpandRow = { x0, T + 464.0f, cw, 17.0f };
    l.hideGhostsRow = { x0, T + 506.0f, cw, 17.0f };
    return l;
}

CameraSettingsLayout cameraSettingsLayout (float width, float height)
{
    CameraSettingsLayout l;
    placeFrame (l, width, height, 360.0f, 340.0f);
    const float T = l.top, x0 = l.x0, cw = l.contentWidth;
    l.followRow = { x0, T + 62.0f, cw, 17.0f };
    // Centred on T + 140, where paintCameraSettings draws the track; the shake slider likewise
    // surrounds T + 198.
    l.smoothnessSlider = { x0 - 8.0f, T + 130.0f, cw + 16.0f, 20.0f };
    l.shakeSlider = { x0 - 8.0f, T + 188.0f, cw + 16.0f, 20.0f };
    return l;
}

float sliderFraction (juce::Rectangle<float> slider, float x)
{
    // Takes the 8 px margin off both ends, leaving the drawn track. For a slider at 330 that is
    // 340 wide, the span is 324: x = 338 gives 0, x = 500 gives 0.5, and positions past either end
    // clamp to 0 or 1.
    const float span = slider.getWidth() - 16.0f;
    // An empty rectangle would make the span -16; returning here avoids dividing by a zero or
    // negative span.
    if (span <= 0.0f)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (x - (slider.getX() + 8.0f)) / span);
}

void paint (juce::Graphics& g, SettingsPanelsState& state, const AppSettings& settings, float width, float height,
            const PanelPalette& palette, juce::Point<int> mouse)
{
    if (state.preferencesPanelVisible)
        paintPreferences (g, state, settings, width, height, palette.accent, mouse);
    // Painted second, so it covers Preferences when both are open. mouseDown asks the panels in
    // the reverse order, and the two orders must stay opposite.
    if (state.cameraSettingsPanelVisible)
        paintCameraSettings (g, state, settings, width, height, palette.accent);
}

PressResult mouseDown (const PointerEvent& e, SettingsPanelsState& state, AppSettings& settings,
                       PianoRollProcessorLink* link, float width, float height)
{
    // The panel drawn on top answers first.
    if (state.cameraSettingsPanelVisible)
        return pressCameraSettings (e.position, state, settings, width, height);
    if (state.preferencesPanelVisible)
        return pressPreferences (e.position, state, settings, link, width, height);
    return {};
}

// Needs no view size, because it measures against the rectangles kept in the state. The chain
// moves at most one slider per event, and the result tells whether one moved. Nothing is saved
// here, so that a long drag does not save on each move.
bool mouseDrag (const PointerEvent& e, SettingsPanelsState& state, AppSettings& settings)
{
    const float x = e.position.x;
    if (state.preferencesPanelVisible && state.trackpadSpeedDrag)
        settings.trackpadScrollSpeed = 1.0f + 4.0f * sliderFraction (state.trackpadSpeedSliderBounds, x);
    else if (state.anyOpen() && state.followSmoothnessDrag)
        settings.cameraFollowSmoothing = sliderFraction (state.followSmoothnessSliderBounds, x);
    else if (state.cameraSettingsPanelVisible && state.cameraShakeDrag)
        settings.cameraShakeAmount = sliderFraction (state.cameraShakeSliderBounds, x);
    else
        return false;
    return true;
}

bool mouseUp (SettingsPanelsState& state, AppSettings& settings)
{
    // Must be asked before the flags are cleared. Without a running drag the release is not taken
    // and nothing is saved.
    if (! state.anyDrag())
        return false;
    // Clears all three flags wherever the pointer was released, so a drag that ends outside the
    // panel does not stay armed.
    state.trackpadSpeedDrag = state.followSmoothnessDrag = state.cameraShakeDrag = false;
    settings.save();
    return true;
}
} // namespace SettingsPanels
