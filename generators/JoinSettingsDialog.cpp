/*
 * Lets the user pick the glide length of joined notes, either one fixed step or a random range
 * between two steps. A fixed choice is written straight through the caller's pointer; the random
 * choice stays in the dialog as two indices, their beat values and a seed. resized() computes the
 * row positions and rectangles that both paint() and pressBelowStrip() read, so what is drawn and
 * what can be hit agree. Switching modes changes the dialog's height, so the layout has to run
 * again before the repaint. The two action buttons just forward to onJoin and onDone.
 */
#include "generators/JoinSettingsDialog.h"

#include "ui/Fonts.h"
#include "generators/DialogWidgetHelpers.h"
#include "generators/JoinLengths.h"

namespace
{
void paintStep (juce::Graphics& g, juce::Rectangle<float> r, bool selected, const juce::String& text, juce::Colour accent,
                float corner, float idleOutline, float textSize, float alpha)
{
    // Alpha multiplies the tint's own 0x40, so a dimmed selected step stays fainter than a dimmed
    // outline or label.
    g.setColour ((selected ? accent.withAlpha ((juce::uint8) 0x40) : juce::Colour (DialogColours::slate800)).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (r, corner);
    g.setColour ((selected ? accent : juce::Colour (DialogColours::slate700)).withMultipliedAlpha (alpha));
    g.drawRoundedRectangle (r, corner, selected ? 1.5f : idleOutline);
    g.setColour ((selected ? accent : juce::Colour (DialogColours::greyText)).withMultipliedAlpha (alpha));
    g.setFont (selected ? getBoldFont (textSize) : getRegularFont (textSize));
    g.drawText (text, r.toNearestInt(), juce::Justification::centred);
}
} // namespace

// The dialog keeps this pointer and writes to it on later presses, so the target must outlive the
// dialog; null is accepted and leaves nothing to write.
JoinSettingsDialog::JoinSettingsDialog (double* transitionLengthToEdit)
    : StripDraggedDialog (44), transitionLength (transitionLengthToEdit)
{
    seed = juce::Random::getSystemRandom().nextInt();
    // The callback is tested at click time, so it may be set after construction or left empty.
    joinButton.onClick = [this] { if (onJoin) onJoin(); };
    doneButton.onClick = [this] { if (onDone) onDone(); };
    addAndMakeVisible (joinButton);
    addAndMakeVisible (doneButton);
}

// Four columns and two rows. The 40 is two 14 px margins plus three 4 px gaps: at width 420 a
// button is 95 wide, and index 5 sits in column 1 of the second row at x = 113.
juce::Rectangle<float> JoinSettingsDialog::lengthButtonBounds (int i) const
{
    const float c = (float) (getWidth() - 40) / 4.0f;
    return { 14.0f + (float) (i % 4) * (c + 4.0f), (float) lengthGridY + (float) (i / 4) * 34.0f, c, 30.0f };
}

// Eight steps in one row. The 91 px taken off are the margins (28), the Min/Max caption column
// (42) and seven 3 px gaps (21); at width 420 a step is 41.125 wide and the last one ends at 406.
juce::Rectangle<float> JoinSettingsDialog::rangeButtonBounds (int i, int rowY) const
{
    const float c = (float) (getWidth() - 28 - 42 - 21) / 8.0f;
    return { 56.0f + (float) i * (c + 3.0f), (float) rowY, c, 26.0f };
}

void JoinSettingsDialog::resized()
{
    lengthRowY = 46;
    // Random mode hides the grid of fixed lengths, so the Randomize row moves up into its place.
    const int a = randomize ? 74 : 146;
    randomizeRowY = a;
    onToggle = { 122.0f, (float) a + 2.0f, 44.0f, 26.0f };
    offToggle = { 172.0f, (float) a + 2.0f, 44.0f, 26.0f };
    seedButton = { 224.0f, (float) a + 2.0f, 52.0f, 26.0f };

    int b = a + 34;
    // The Min and Max rows get positions in random mode alone, so code that reads minRowY or
    // maxRowY has to check randomize first.
    if (randomize)
    {
        minRowY = a + 34;
        maxRowY = a + 68;
        b = a + 102;
    }
    hintY = b;

    joinButton.setBounds (14, b + 24, 110, 36);
    joinButton.setEnabled (joinEnabled);
    doneButton.setBounds (getWidth() - 124, b + 24, 110, 36);

    // Fixed mode gives b = 146 + 34 = 180 and a height of 252; random mode gives b = 74 + 102 =
    // 176 and a height of 248.
    dialogHeight = b + 72;
    // The height test ends the recursion, since the second pass finds the height already right.
    // That pass also places the Done button for the final width of 420.
    if (getHeight() != dialogHeight)
        setBounds (getX(), getY(), 420, dialogHeight); // runs this layout once more at the new size
}

void JoinSettingsDialog::paint (juce::Graphics& g)
{
    const int w = getWidth();
    paintDialogFrame (g, dialogFrameStyle (DialogKind::joinSettings), w, getHeight());

    g.setColour (juce::Colours::white);
    g.setFont (getRegularFont (15.0f));
    g.drawText ("Transition Length", 14, lengthRowY, w - 28, 24, juce::Justification::centredLeft);
    g.setColour (juce::Colour (DialogColours::lightGreen));
    g.setFont (getBoldFont (15.0f));
    g.drawText (randomize ? formatJoinRange (randomMinIndex, randomMaxIndex) : formatJoinLength (currentLength()), 14,
                lengthRowY, w - 28, 24, juce::Justification::centredRight);

    const auto green = juce::Colour (DialogColours::green);
    if (! randomize)
        for (int i = 0; i < (int) joinLengthSteps.size(); ++i)
            paintStep (g, lengthButtonBounds (i), std::abs (currentLength() - joinLengthSteps[(size_t) i].beats) < 0.001,
                       joinLengthSteps[(size_t) i].label, green, 5.0f, 1.0f, 13.0f, 1.0f);

    g.setColour (juce::Colour (DialogColours::greyText));
    g.setFont (getRegularFont (15.0f));
    g.drawText ("Randomize", 14, randomizeRowY, 100, 28, juce::Justification::centredLeft);

    const auto toggle = [&g] (juce::Rectangle<float> r, bool selected, const char* text, juce::Colour colour)
    {
        g.setColour (selected ? colour.withAlpha ((juce::uint8) 0x40) : juce::Colour (DialogColours::slate800));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (selected ? colour : juce::Colour (DialogColours::slate700));
        g.drawRoundedRectangle (r, 5.0f, selected ? 1.5f : 1.0f);
        g.setColour (selected ? colour : juce::Colour (DialogColours::slate500));
        g.setFont (selected ? getBoldFont (13.0f) : getRegularFont (13.0f));
        g.drawText (text, r.toNearestInt(), juce::Justification::centred);
    };
    const auto violet = juce::Colour (DialogColours::violet);
    toggle (onToggle, randomize, "On", violet);
    toggle (offToggle, ! randomize, "Off", juce::Colour (DialogColours::greyText));

    if (randomize)
    {
        g.setColour (juce::Colour (0x26a78bfa));
        g.fillRoundedRectangle (seedButton, 5.0f);
        g.setColour (violet);
        g.drawRoundedRectangle (seedButton, 5.0f, 1.0f);
        g.setFont (getBoldFont (11.0f));
        g.drawText ("Seed", seedButton.toNearestInt(), juce::Justification::centred);

        g.setColour (juce::Colour (DialogColours::greyText));
        g.setFont (getRegularFont (13.0f));
        g.drawText ("Min", 14, minRowY, 36, 26, juce::Justification::centredLeft);
        g.drawText ("Max", 14, maxRowY, 36, 26, juce::Justification::centredLeft);

        for (int i = 0; i < (int) joinLengthSteps.size(); ++i)
        {
            const auto* label = joinLengthSteps[(size_t) i].label;
            // Dims the steps beyond the other end of the range: with min 2 and max 5, steps 6 and
            // 7 fade in the Min row and 0 and 1 in the Max row. Dimmed steps can still be pressed.
            paintStep (g, rangeButtonBounds (i, minRowY), i == randomMinIndex, label, violet, 4.0f, 0.8f, 11.0f,
                       i > randomMaxIndex ? 0.3f : 1.0f);
            paintStep (g, rangeButtonBounds (i, maxRowY), i == randomMaxIndex, label, violet, 4.0f, 0.8f, 11.0f,
                       i < randomMinIndex ? 0.3f : 1.0f);
        }
    }

    g.setColour (juce::Colour (DialogColours::slate500));
    g.setFont (getRegularFont (12.0f));
    g.drawText ("Controls pitch slide speed between joined notes", 14, hintY, w - 28, 20, juce::Justification::centredLeft);
}

// Copies the beat values of the chosen indices into randomMin and randomMax. Call it after
// changing either index, or the values go stale; unlike formatJoinRange it does not clamp, so both
// indices must be 0 to 7.
void JoinSettingsDialog::updateRange()
{
    randomMin = joinLengthSteps[(size_t) randomMinIndex].beats;
    randomMax = joinLengthSteps[(size_t) randomMaxIndex].beats;
}

// Tests the controls in turn and stops at the first hit. Controls that paint() leaves out in the
// current mode are skipped, because their rectangles may overlap rows that are visible.
void JoinSettingsDialog::pressBelowStrip (const juce::MouseEvent& e)
{
    const auto p = e.getPosition().toFloat();

    if (! randomize)
    {
        for (int i = 0; i < (int) joinLengthSteps.size(); ++i)
        {
            if (containsPoint (lengthButtonBounds (i), p))
            {
                if (transitionLength != nullptr)
                    *transitionLength = joinLengthSteps[(size_t) i].beats;
                repaint();
                return;
            }
        }
    }

    if (containsPoint (onToggle, p) || containsPoint (offToggle, p))
    {
        // The two toggles do not overlap, so a press that missed On must have hit Off. Pressing
        // the one already selected changes nothing.
        randomize = containsPoint (onToggle, p);
        if (randomize)
            updateRange();
        // Called directly because JUCE runs it by itself only on a size change, and here the new
        // size comes out of the layout.
        resized();
        repaint();
        return;
    }

    if (! randomize)
        return;

    if (containsPoint (seedButton, p))
    {
        seed = juce::Random::getSystemRandom().nextInt();
        repaint();
        return;
    }

    // Moving one end past the other drags the other along, which keeps min <= max. With min 2 and
    // max 4, pressing 6 in the Min row makes both 6; pressing 1 in the Max row instead makes both
    // 1.
    for (int i = 0; i < (int) joinLengthSteps.size(); ++i)
    {
        if (containsPoint (rangeButtonBounds (i, minRowY), p))
        {
            randomMinIndex = i;
            randomMaxIndex = juce::jmax (randomMaxIndex, i);
        }
        else if (containsPoint (rangeButtonBounds (i, maxRowY), p))
        {
            randomMaxIndex = i;
            randomMinIndex = juce::jmin (randomMinIndex, i);
        }
        else
        {
            // A miss goes on to the next step, so the update below runs just for a hit.
            continue;
        }
        updateRange();
        repaint();
        return;
    }
}
