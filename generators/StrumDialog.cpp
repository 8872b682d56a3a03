/*
 * Turns presses, slider moves and curve edits into public fields and calls onPreview after each,
 * leaving the owner to read the fields. resized sets the rectangles that paint draws and
 * pressBelowStrip tests, so the dialog needs a size before its pills and chips work. The amount
 * can come from the slider or from a chip, and amountFromSlider records which of them set it last.
 */
#include "generators/StrumDialog.h"

#include "ui/Fonts.h"
#include "generators/DialogWidgetHelpers.h"
#include "generators/TimeReadout.h"

StrumDialog::StrumDialog() : StripDraggedDialog (40)
{
    timingCanvas.gridColumns = 8;
    timingCanvas.gridRows = 4;
    timingCanvas.setPoints (strumShapePresets()[0].points);
    addAndMakeVisible (timingCanvas);

    showShapeButtons (*this, curvePresetButtons.data(), curvePresetButtons.size(), strumShapePresets(),
                      [this] (size_t i) { selectPreset (i); });

    showCaption (*this, amountCaption, "Amount", juce::Colours::white, 15.0f);
    showCaption (*this, amountValueLabel, {}, juce::Colour (DialogColours::lightGreen), 15.0f);
    amountValueLabel.setJustificationType (juce::Justification::centredRight);
    showDialogSlider (*this, amountSlider, sliderLookAndFeel, 1.0 / 32.0, 2.0, 1.0 / 32.0);

    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);

    amountSlider.onValueChange = [this]
    {
        amount = amountSlider.getValue();
        // Marks the slider as the source, which keeps the chips unlit even when the slider stops
        // exactly on a chip's value.
        amountFromSlider = true;
        updateAmountLabel();
        preview();
    };
    timingCanvas.onChange = [this] { preview(); };
    applyButton.onClick = [this] { if (onApply) onApply(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };

    // The change handler runs later, from the message loop, by when the owner can have assigned
    // onPreview; the direct call below fills the readout in the meantime.
    amountSlider.setValue (0.125, juce::sendNotificationAsync);
    updateAmountLabel();
}

StrumDialog::~StrumDialog()
{
    // The look and feel is declared after the slider and is destroyed first, so the slider has to
    // let go of it here.
    amountSlider.setLookAndFeel (nullptr);
}

void StrumDialog::preview()
{
    if (onPreview)
        onPreview();
}

void StrumDialog::selectPreset (size_t index)
{
    loadShapePreset (timingCanvas, curvePresetButtons.data(), curvePresetButtons.size(), strumShapePresets(), index);
}

// Reads bpm only when called, so after changing bpm the owner has to call this for the readout to
// follow. At 120 bpm, 0.125 beat is 62.5 ms and shows as "63ms".
void StrumDialog::updateAmountLabel()
{
    amountValueLabel.setText (formatBeatsAsTime (amount, bpm), juce::dontSendNotification);
    repaint();
}

juce::Rectangle<float> StrumDialog::chipBounds (size_t index) const
{
    // Six chips with five gaps of 3 pixels, hence the 15. A row 375 wide gives chips of 60, and
    // chip 2 starts 126 from the row's left edge.
    const float c = (chipRow.getWidth() - 15.0f) / 6.0f;
    return { chipRow.getX() + (float) index * (c + 3.0f), chipRow.getY(), c, chipRow.getHeight() };
}

void StrumDialog::resized()
{
    const int w = getWidth();
    upPill = { 102, 59, 55, 30 };
    downPill = { 162, 59, 55, 30 };
    randomPill = { 222, 59, 65, 30 };
    for (int i = 0; i < 3; ++i)
        curvePresetButtons[(size_t) i].setBounds (w - 110 + i * 34, 58, 30, 32);
    timingCanvas.setBounds (12, 94, w - 24, 110);
    amountCaption.setBounds (12, 218, 95, 32);
    amountSlider.setBounds (107, 218, w - 190, 32);
    amountValueLabel.setBounds (w - 77, 218, 65, 32);
    chipRow = { 12, 262, (float) w - 24, 28 };
    endModeCaption = { 12, 306, 130, 32 };
    maintainPill = { 150, 309, 70, 26 };
    extendPill = { 226, 309, 60, 26 };
    applyButton.setBounds (w - 236, 346, 110, 36);
    cancelButton.setBounds (w - 116, 346, 110, 36);
}

void StrumDialog::paint (juce::Graphics& g)
{
    paintDialogFrame (g, dialogFrameStyle (DialogKind::strum), getWidth(), getHeight());
    for (int y : dividerYs)
        drawDividerPair (g, 12, *this, y);

    g.setFont (getRegularFont (15.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Direction", 12, directionCaptionY, 80, 32, juce::Justification::centredLeft);
    drawOptionPill (g, upPill, direction == strumUp, "Up");
    drawOptionPill (g, downPill, direction == strumDown, "Down");
    drawOptionPill (g, randomPill, direction == strumRandom, "Random");

    for (size_t i = 0; i < strumAmountChips.size(); ++i)
        paintTimeChip (g, chipBounds (i), ! amountFromSlider && std::abs (amount - strumAmountChips[i].beats) < 0.001,
                       strumAmountChips[i].label);

    g.setFont (getRegularFont (15.0f));
    g.setColour (juce::Colour (DialogColours::greyText));
    g.drawText ("End Mode", endModeCaption, juce::Justification::centredLeft);
    drawAccentPill (g, maintainPill, endMode == strumMaintain, "Maintain", juce::Colour (DialogColours::green));
    drawAccentPill (g, extendPill, endMode == strumExtend, "Extend", juce::Colour (DialogColours::green));
}

// Tries direction, then the amount chips, then the end mode, and stops at the first match. A press
// that meets none returns without a preview; a press on an option already chosen still previews.
void StrumDialog::pressBelowStrip (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (containsPoint (upPill, p) || containsPoint (downPill, p))
    {
        direction = containsPoint (upPill, p) ? strumUp : strumDown;
    }
    else if (containsPoint (randomPill, p))
    {
        direction = strumRandom;
        // Drawn on every press of Random, even when it is already chosen, so pressing again gives
        // the owner a new seed. Up and Down leave the seed alone.
        seed = juce::Random::getSystemRandom().nextInt();
    }
    else
    {
        bool hitChip = false;
        for (size_t i = 0; i < strumAmountChips.size() && ! hitChip; ++i)
        {
            if (containsPoint (chipBounds (i), p))
            {
                hitChip = true;
                amount = strumAmountChips[i].beats;
                // Moved silently: a notification would run the slider's handler, which would set
                // amountFromSlider again, unlight the chip and preview a second time.
                amountSlider.setValue (amount, juce::dontSendNotification);
                amountFromSlider = false;
                updateAmountLabel();
            }
        }

        if (! hitChip)
        {
            if (containsPoint (maintainPill, p))
                endMode = strumMaintain;
            else if (containsPoint (extendPill, p))
                endMode = strumExtend;
            else
                return;
        }
    }

    preview();
    repaint();
}
