/*
 * Paints the notices, buttons and gesture marks that lie over the roll's note area. Each painter
 * reads the paint context, returns early when its state is off, and places itself from the
 * geometry. The button and warning painters also write the rectangle they used into the hit boxes,
 * so where a press lands follows the latest paint. No painter relies on a colour or font left by
 * another.
 */
#include "pianoroll/view/RollPainting.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"

#include <cmath>

void paintRollCrosshair (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& gs = c.gestures;
    if (! gs.crosshairVisible)
        return;
    const auto area = c.geometry.noteArea();
    g.setColour (juce::Colour (0xff00e5ff).withAlpha (0.7f));
    // Each line has its own test, so a pointer over the keyboard column (x below 40) still gets
    // the horizontal line, and one above y 70 still gets the vertical line.
    if (gs.crosshairX >= 40.0f && gs.crosshairX <= (float) c.geometry.width)
        g.drawVerticalLine ((int) gs.crosshairX, area.getY(), area.getBottom());
    if (gs.crosshairY >= 70.0f && gs.crosshairY <= (float) c.geometry.height)
        g.drawHorizontalLine ((int) gs.crosshairY, area.getX(), area.getRight());
}

void paintRollCornerButtons (juce::Graphics& g, const RollPaintContext& c, int otherInstances, RollHitBoxes& boxes)
{
    const auto& geo = c.geometry;
    const auto area = geo.noteArea();
    // Both boxes are set before the help test below, so they follow a resize even while the help
    // cover keeps the buttons from being drawn. The link button sits 28 pixels above the 24-pixel
    // help button, which leaves a gap of 4.
    boxes.helpButton = { area.getRight() - 32.0f, (float) (geo.height - geo.laneStripHeight - 32), 24.0f, 24.0f };
    boxes.linkButton = boxes.helpButton.translated (0.0f, -28.0f);
    if (c.cover.help)
        return;

    const auto accent = ThemeManager::getInstance().getAccentColour();
    // The link button takes the accent colour while its panel is open or another instance exists;
    // otherwise it is a fainter grey.
    const bool active = c.panels.linkPanelVisible || otherInstances > 0;
    const auto colour = active ? accent : juce::Colour (0xff475569);

    g.setColour (colour.withAlpha (active ? 0.2f : 0.12f));
    g.fillRoundedRectangle (boxes.linkButton, 6.0f);
    g.setColour (colour.withAlpha (active ? 0.6f : 0.35f));
    g.drawRoundedRectangle (boxes.linkButton, 6.0f, 1.0f);
    g.setColour (colour);
    g.setFont (getBoldFont (13.0f));
    g.drawText (juce::String::fromUTF8 ("\xf0\x9f\x94\x97"), boxes.linkButton.toNearestInt(), juce::Justification::centred, true);

    if (otherInstances > 0)
    {
        // The badge hangs over the button's top right corner: it starts 8 pixels inside the right
        // edge and ends 6 pixels beyond it.
        const juce::Rectangle<float> badge (boxes.linkButton.getRight() - 8.0f, boxes.linkButton.getY() - 1.0f, 14.0f, 14.0f);
        g.setColour (accent);
        g.fillEllipse (badge);
        g.setColour (juce::Colours::white);
        g.setFont (getBoldFont (8.0f));
        g.drawText (juce::String (otherInstances), badge.toNearestInt(), juce::Justification::centred, false);
    }

    g.setColour (accent.withAlpha (0.15f));
    g.fillRoundedRectangle (boxes.helpButton, 6.0f);
    g.setColour (accent.withAlpha (0.5f));
    g.drawRoundedRectangle (boxes.helpButton, 6.0f, 1.0f);
    g.setColour (accent);
    g.setFont (getBoldFont (14.0f));
    g.drawText ("?", boxes.helpButton.toNearestInt(), juce::Justification::centred, false);
}

void paintRollKeyBindingButton (juce::Graphics& g, const RollPaintContext& c, RollHitBoxes& boxes)
{
    const auto area = c.geometry.noteArea();
    // Set at each paint, whether or not the key binding cover is open; the cover changes only the
    // fill colour.
    boxes.keyBindingButton = { area.getX() + 6.0f, area.getBottom() - 25.0f, 18.0f, 20.0f };
    g.setColour (c.cover.keyBindings ? ThemeManager::getInstance().getAccentColour() : juce::Colour (0xff475569));
    g.fillRoundedRectangle (boxes.keyBindingButton, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.setFont (getBoldFont (9.5f));
    g.drawText ("?", boxes.keyBindingButton.toNearestInt(), juce::Justification::centred, false);
}

void paintRollDisabledBanner (juce::Graphics& g, const RollPaintContext& c)
{
    // Without a link nobody can say that the host disabled the plugin, so nothing is drawn. The
    // null test must stay first.
    if (c.link == nullptr || ! c.link->isHostDisabled())
        return;

    const auto area = c.geometry.noteArea();
    // The shade has alpha 0xcc, 80 per cent, so the notes stay faintly visible behind the banner.
    g.setColour (juce::Colour (0xcc0a0a14));
    g.fillRect (area);

    const float x = area.getCentreX() - 140.0f, y = area.getCentreY() - 40.0f;
    g.setColour (juce::Colour (0xee1a1a2e));
    g.fillRoundedRectangle (x, y, 280.0f, 80.0f, 12.0f);
    g.setColour (juce::Colour (0x66ff4444));
    g.drawRoundedRectangle (x, y, 280.0f, 80.0f, 12.0f, 1.5f);
    g.setFont (getBoldFont (22.0f));
    g.setColour (juce::Colour (0xffff6666));
    g.drawText ("KESTRELUNE DISABLED", juce::Rectangle<float> (x, y + 12.0f, 280.0f, 28.0f), juce::Justification::centred, true);
    g.setFont (getRegularFont (11.0f));
    g.setColour (juce::Colour (0xbb94a3b8));
    g.drawText ("Re-enable the plugin in your DAW to resume", juce::Rectangle<float> (x, y + 44.0f, 280.0f, 20.0f),
                juce::Justification::centred, true);
}

void paintRollHint (juce::Graphics& g, const RollPaintContext& c, const HintToast& hint)
{
    if (! hint.visible || hint.alpha <= 0.0f)
        return;

    const float cx = (float) c.geometry.width * 0.5f;
    // A growing `phase` lifts the toast: in a view 600 high, phase 0 puts the title at y 273 and
    // phase 20 at 253. The backing box starts 12 pixels higher, and all the text hangs from this
    // y.
    const float y = (float) c.geometry.height * 0.5f - hint.phase - 27.0f;
    g.setColour (juce::Colours::black.withAlpha (hint.alpha * 0.65f));
    g.fillRoundedRectangle (cx - 280.0f, y - 12.0f, 560.0f, 78.0f, 10.0f);

    // Draws the text twice, first as a black shadow 2 pixels right and down, then in white on top.
    // The alphas are clamped here, so the hint's own alpha may exceed 1. At hint alpha 0.8 the
    // title is white at 0.8 over a shadow at 0.56, and the subtitle is at 0.6 over 0.42.
    const auto line = [&] (const juce::String& text, const juce::Font& font, float top, float a)
    {
        g.setFont (font);
        const int h = (int) font.getHeight();
        g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, a * 0.7f)));
        g.drawText (text, juce::Rectangle<int> ((int) (cx - 260.0f + 2.0f), (int) (top + 2.0f), 520, h), juce::Justification::centred, true);
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, a)));
        g.drawText (text, juce::Rectangle<int> ((int) (cx - 260.0f), (int) top, 520, h), juce::Justification::centred, true);
    };
    line (hint.title, getBoldFont (18.0f), y, hint.alpha);
    line (hint.subtitle, getRegularFont (13.0f), y + 34.0f, hint.alpha * 0.75f);
}

// Shows how far a press has come towards a 400 ms hold. The ring stays hidden for the first 200
// ms, so an ordinary click does not flash it, and then fades in while its arc grows.
void paintRollHoldRing (juce::Graphics& g, const RollPaintContext& c, double nowMs)
{
    const auto& hold = c.gestures.segmentHold;
    if (! hold.active || hold.noteId < 0)
        return;
    // The clamp keeps the arc within one full turn once the hold is over, and at zero if the clock
    // reads earlier than the press.
    const float t = (float) juce::jlimit (0.0, 1.0, (nowMs - hold.pressTimeMs) / 400.0);
    if (t < 0.5f)
        return;

    // Stretches the visible half of the hold to 0..1. At 300 ms `t` is 0.75 and `e` is 0.5: three
    // quarters of the circle at half opacity. The sweep uses `t`, not `e`, so the arc is already
    // half round when it first shows.
    const float e = (t - 0.5f) * 2.0f;
    // Up and to the right of the press, where the pointer does not hide it.
    const float cx = hold.pressPosition.x + 16.0f, cy = hold.pressPosition.y - 16.0f;
    g.setColour (juce::Colour (0x55ffffff).withMultipliedAlpha (e));
    g.drawEllipse (cx - 10.0f, cy - 10.0f, 20.0f, 20.0f, 2.0f);
    // From nine o'clock round, closing as the hold completes.
    const float start = -juce::MathConstants<float>::halfPi;
    juce::Path arc;
    arc.addCentredArc (cx, cy, 10.0f, 10.0f, 0.0f, start, start + t * juce::MathConstants<float>::twoPi, true);
    g.setColour (juce::Colour (0xff22d3ee).withAlpha (e));
    g.strokePath (arc, juce::PathStrokeType (2.5f));
}

// Marks the pitch points chosen so far for a pending segment, on the note that the hold names.
void paintRollSegmentMarkers (juce::Graphics& g, const RollPaintContext& c)
{
    const auto& hold = c.gestures.segmentHold;
    if (! hold.pending || hold.noteId < 0)
        return;

    const auto& geo = c.geometry;
    for (const auto& note : c.notes)
    {
        if (note.id != hold.noteId)
            continue;
        const float x0 = geo.beatToX (note.startBeat);
        const float w = geo.pixelsPerBeat() * (float) note.lengthBeats;
        const float yc = geo.noteToY (note.noteNumber) + geo.rowHeight() * 0.5f;
        for (const int index : { hold.firstIndex, hold.secondIndex })
        {
            // An index outside the curve is skipped. This covers a point not chosen yet, if it is
            // negative, and one that a shortened curve no longer has.
            if (index < 0 || index >= (int) note.pitchPoints.size())
                continue;
            const auto& p = note.pitchPoints[(size_t) index];
            // A point's time is a share of the note's length and its value counts rows upwards
            // from the note's middle. With a note 80 pixels wide and rows 16 high, time 0.5 and
            // value 1 land 40 pixels in and 16 above the middle.
            const float px = x0 + w * (float) p.time, py = yc - geo.rowHeight() * (float) p.value;
            g.setColour (juce::Colour (0x4422d3ee));
            g.fillEllipse (px - 8.0f, py - 8.0f, 16.0f, 16.0f);
            g.setColour (juce::Colour (0xff22d3ee));
            g.fillEllipse (px - 5.0f, py - 5.0f, 10.0f, 10.0f);
        }
        break;
    }
}

void paintRollKeyboardWarning (juce::Graphics& g, const RollPaintContext& c, RollHitBoxes& boxes)
{
    const auto& p = c.cover;
    if (! c.keys.computerKeyboardEnabled || p.keyBindings || p.design || p.help || p.preferences)
    {
        // An empty box keeps presses from landing on a warning that is no longer drawn.
        boxes.keyboardWarning = {};
        return;
    }

    const auto area = c.geometry.noteArea();
    // Centred across the note area; its lower edge is 32 pixels above the area's bottom.
    boxes.keyboardWarning = { area.getX() + (area.getWidth() - 320.0f) * 0.5f, area.getBottom() - 58.0f, 320.0f, 26.0f };
    g.setColour (juce::Colour (0xe00f172a));
    g.fillRoundedRectangle (boxes.keyboardWarning, 6.0f);
    g.setColour (juce::Colour (0xfffbbf24).withAlpha (0.3f));
    g.drawRoundedRectangle (boxes.keyboardWarning, 6.0f, 1.0f);
    g.setFont (getBoldFont (11.0f));
    g.setColour (juce::Colour (0xfffbbf24));
    g.drawText (juce::String::fromUTF8 ("\xe2\x9a\xa0  Some Shortcuts disabled \xe2\x80\x94 Computer Keyboard active  \xe2\x9a\xa0"),
                boxes.keyboardWarning.toNearestInt(), juce::Justification::centred, true);
}

void paintRollDropHighlight (juce::Graphics& g, const RollPaintContext& c)
{
    if (! c.panels.fileDragHighlight)
        return;
    const auto area = c.geometry.noteArea();
    g.setColour (juce::Colour (0xff00e5ff).withAlpha (0.15f));
    g.fillRect (area);
    g.setColour (juce::Colour (0xff00e5ff).withAlpha (0.8f));
    // The border goes on after the translucent fill so that it keeps its stronger colour.
    g.drawRect (area, 2.0f);
    g.setFont (getRegularFont (16.0f));
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.drawText ("Drop MIDI File Here", area, juce::Justification::centred, true);
}
