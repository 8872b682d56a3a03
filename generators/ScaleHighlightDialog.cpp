/*
 * Draws and hit-tests the scale settings without child components. paint and mouseDown take the
 * two button grids from the same bounds functions, while the On/Off rows share fixed offsets
 * between drawToggleRow and toggleRowChoice. A press that lands on a control sets one public
 * field, calls onChange and repaints. The Done rectangle is the exception: paint works it out and
 * stores it, so mouseDown can only match it once the dialog has been painted at its current size.
 */
#include "generators/ScaleHighlightDialog.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "generators/DialogFrame.h"
#include "generators/DialogWidgetHelpers.h"
#include "generators/JustTuning.h"
#include "generators/ScaleLabels.h"

namespace
{
// Used by both paint and mouseDown, so changing a value moves a row's drawing and its press area
// together. The second line of scale buttons ends at 160 + 30 + 26 = 216, which leaves 10 pixels
// above the predictor row.
constexpr int rowX = 20;
constexpr int scaleRowY = 48;
constexpr int predictorRowY = 226;
constexpr int lockRowY = 264;

juce::Colour accent()
{
    return ThemeManager::getInstance().getAccentColour();
}

void paintGridButton (juce::Graphics& g, juce::Rectangle<float> r, bool selected, const juce::String& text)
{
    const auto a = accent();
    if (selected)
    {
        g.setColour (a.withAlpha ((juce::uint8) 0x40));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (a);
        g.drawRoundedRectangle (r, 4.0f, 1.5f);
        g.setFont (getBoldFont (10.0f));
    }
    else
    {
        g.setColour (juce::Colour (DialogColours::slate600));
        g.drawRoundedRectangle (r, 4.0f, 0.5f);
        g.setColour (juce::Colour (DialogColours::greyText));
        g.setFont (getRegularFont (10.0f));
    }
    g.drawText (text, (int) r.getX(), (int) r.getY(), (int) r.getWidth(), (int) r.getHeight(), juce::Justification::centred);
}

void paintPill (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, juce::Colour outline,
                juce::Colour textColour, const char* text)
{
    g.setColour (fill);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
    g.setColour (textColour);
    g.setFont (getBoldFont (12.0f));
    g.drawText (text, r, juce::Justification::centred);
}
} // namespace

// The pill offsets (110 and 164 across, 1 down, 50 by 28) are repeated as plain numbers in
// toggleRowChoice; change both together or presses will miss what is drawn.
void drawToggleRow (juce::Graphics& g, int x, int y, const juce::String& label, bool on, juce::Colour colour)
{
    if (! colour.isOpaque())
        colour = accent();

    g.setColour (juce::Colour (DialogColours::lightText));
    g.setFont (getRegularFont (14.0f));
    g.drawText (label, x, y, 100, 30, juce::Justification::centredLeft);

    const juce::Rectangle<float> onPill ((float) x + 110.0f, (float) y + 1.0f, 50.0f, 28.0f);
    const juce::Rectangle<float> offPill ((float) x + 164.0f, (float) y + 1.0f, 50.0f, 28.0f);
    paintPill (g, onPill, on ? colour.withAlpha ((juce::uint8) 0x40) : juce::Colour (DialogColours::slate800),
               on ? colour : juce::Colour (DialogColours::slate600), on ? colour : juce::Colour (DialogColours::greyText),
               "On");
    paintPill (g, offPill, on ? juce::Colour (DialogColours::slate800) : juce::Colour (0x80475569),
               on ? juce::Colour (DialogColours::slate600) : juce::Colour (DialogColours::slate500),
               on ? juce::Colour (DialogColours::slate500) : juce::Colour (DialogColours::greyText), "Off");
}

// Ranges include their start and exclude their end. For a row at x = 20, On covers 130 up to 180
// and Off covers 184 up to 234; the four pixels between them, and the label, give nothing.
std::optional<bool> toggleRowChoice (float x, float y, int rx, int ry)
{
    if (! (y >= (float) ry + 1.0f && y < (float) ry + 29.0f))
        return std::nullopt;
    if (x >= (float) rx + 110.0f && x < (float) rx + 160.0f)
        return true;
    if (x >= (float) rx + 164.0f && x < (float) rx + 214.0f)
        return false;
    return std::nullopt;
}

ScaleHighlightDialog::~ScaleHighlightDialog()
{
    onChange = nullptr;
    onDone = nullptr;
}

// Twelve equal columns share the width less a margin of 20 on each side, and each button gives up
// 2 pixels as the gap. At width 400 a column is 30 wide, so button 3 starts at 110 and is 28 wide.
juce::Rectangle<float> ScaleHighlightDialog::rootButtonBounds (int i, int width)
{
    const float bw = (float) (width - 40) / 12.0f;
    return { 20.0f + (float) i * bw, 106.0f, bw - 2.0f, 28.0f };
}

juce::Rectangle<float> ScaleHighlightDialog::scaleButtonBounds (int j, int width)
{
    const float sw = (float) (width - 40) / 6.0f;
    return { 20.0f + (float) (j % 6) * sw, 160.0f + (float) (j / 6) * 30.0f, sw - 2.0f, 26.0f };
}

void ScaleHighlightDialog::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), innerWidth = w - 40;
    paintDialogFrame (g, dialogFrameStyle (DialogKind::scaleHighlight), w, h);

    drawToggleRow (g, rowX, scaleRowY, "Scale:", enabled, juce::Colours::transparentBlack);

    // With the highlight off, the grids and the two lower rows are left out; mouseDown ignores
    // presses there under the same condition.
    if (enabled)
    {
        g.setColour (juce::Colour (DialogColours::greyText));
        g.setFont (getRegularFont (12.0f));
        g.drawText ("Root Note", 20, 86, innerWidth, 18, juce::Justification::centredLeft);
        for (int i = 0; i < 12; ++i)
            paintGridButton (g, rootButtonBounds (i, w), i == rootNote, pitchClassName (i));

        g.setColour (juce::Colour (DialogColours::greyText));
        g.setFont (getRegularFont (12.0f));
        g.drawText ("Scale", 20, 140, innerWidth, 18, juce::Justification::centredLeft);
        // scaleIndex is only compared here, so a value outside 0 to 11 lights no button and reads
        // nothing out of range.
        for (int j = 0; j < 12; ++j)
            paintGridButton (g, scaleButtonBounds (j, w), j == scaleIndex, scaleButtonLabels[(size_t) j].label);

        drawToggleRow (g, rowX, predictorRowY, "Predictor:", predictor, juce::Colour (DialogColours::red));
        drawToggleRow (g, rowX, lockRowY, "Lock to Scale:", lockToScale, juce::Colour (DialogColours::amber));
    }

    // Kept in a member because mouseDown tests against it. The button is centred: at width 400 it
    // starts at 20 + (360 - 100) / 2 = 150.
    doneButtonBounds = { 20.0f + (float) (innerWidth - 100) / 2.0f, (float) (h - 50), 100.0f, 34.0f };
    g.setColour (accent());
    g.fillRoundedRectangle (doneButtonBounds, 6.0f);
    g.setColour (juce::Colours::white);
    g.setFont (getBoldFont (14.0f));
    g.drawText ("Done", (int) doneButtonBounds.getX(), (int) doneButtonBounds.getY(), (int) doneButtonBounds.getWidth(),
                (int) doneButtonBounds.getHeight(), juce::Justification::centred);
}

void ScaleHighlightDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (containsPoint (doneButtonBounds, p))
    {
        if (onDone)
            onDone(); // the owner may destroy this dialog: nothing of it is touched afterwards
        return;
    }

    // Tested before the enabled check below, since this row is how a press turns the highlight
    // back on. Pressing the pill that is already lit still goes on to onChange.
    if (const auto choice = toggleRowChoice (p.x, p.y, rowX, scaleRowY))
    {
        enabled = *choice;
    }
    else
    {
        // The remaining controls are not drawn in this state, so a press where they would be must
        // change nothing.
        if (! enabled)
            return;

        // Once set, this flag skips every later test, so a single press changes at most one
        // setting.
        bool hit = false;
        for (int i = 0; i < 12 && ! hit; ++i)
            if (containsPoint (rootButtonBounds (i, getWidth()), p))
            {
                rootNote = i;
                hit = true;
            }
        for (int j = 0; j < 12 && ! hit; ++j)
            if (containsPoint (scaleButtonBounds (j, getWidth()), p))
            {
                scaleIndex = j;
                hit = true;
            }
        if (const auto predictorChoice = toggleRowChoice (p.x, p.y, rowX, predictorRowY); ! hit && predictorChoice)
        {
            predictor = *predictorChoice;
            hit = true;
        }
        if (const auto lockChoice = toggleRowChoice (p.x, p.y, rowX, lockRowY); ! hit && lockChoice)
        {
            lockToScale = *lockChoice;
            hit = true;
        }
        // A press that met no control leaves here, without onChange or a repaint.
        if (! hit)
            return;
    }

    // Runs after the field is set, so the callback reads the new value. Unlike onDone, it must not
    // destroy the dialog, because repaint follows.
    if (onChange)
        onChange();
    repaint();
}
