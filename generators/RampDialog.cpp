/*
 * Edits one pitch-ramp curve and hands it out scaled to a note. The sliders, the shape canvas and
 * the painted pills change the public settings, and their handlers call generateAndPreview, which
 * builds the curve for a sample note and passes it to onPreview. The pills and time chips are not
 * child components: resized stores their rectangles, paint draws them and pressBelowStrip tests
 * presses against the same rectangles, so these three must change together. Slider notifications
 * left pending by the constructor bring the labels and grid in line with the opening values.
 */
#include "generators/RampDialog.h"

#include "ui/Fonts.h"
#include "generators/DialogWidgetHelpers.h"
#include "generators/TimeReadout.h"

RampDialog::RampDialog() : StripDraggedDialog (40)
{
    seed = juce::Random::getSystemRandom().nextInt();

    // Curve values run from -1 to 1 in units of half the depth, so this range stays fixed when the
    // depth changes and just the grid rows follow it.
    shapeCanvas.minValue = -1.0;
    shapeCanvas.maxValue = 1.0;
    shapeCanvas.gridColumns = 8;
    shapeCanvas.gridRows = 4;
    shapeCanvas.setPoints (rampShapePresets()[0].points);
    addAndMakeVisible (shapeCanvas);

    showShapeButtons (*this, presetButtons.data(), presetButtons.size(), rampShapePresets(),
                      [this] (size_t i) { selectPreset (i); });

    showCaption (*this, depthCaption, "Depth (st)", juce::Colours::white, 15.0f);
    showCaption (*this, timeCaption, "Time", juce::Colours::white, 15.0f);
    showCaption (*this, depthValueLabel, {}, juce::Colour (DialogColours::lightGreen), 15.0f);
    makeTypedValueLabel (depthValueLabel);
    showCaption (*this, timeValueLabel, {}, juce::Colour (DialogColours::lightGreen), 15.0f);
    timeValueLabel.setJustificationType (juce::Justification::centredRight);

    showDialogSlider (*this, depthSlider, sliderLookAndFeel, 1.0, 48.0, 0.5);
    showDialogSlider (*this, timeSlider, sliderLookAndFeel, 0.0625, 4.0, 0.0625);

    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);

    depthSlider.onValueChange = [this]
    {
        shapeCanvas.gridRows = rampGridRowsForDepth (depthSlider.getValue());
        shapeCanvas.repaint();
        // Set without a notification, so that writing the label here does not run its onTextChange
        // and set the slider again.
        depthValueLabel.setText (juce::String (depthSlider.getValue(), 1), juce::dontSendNotification);
        generateAndPreview();
    };
    depthValueLabel.onTextChange = [this]
    {
        // Text that is not a number reads as 0 and so falls outside the range, which leaves the
        // slider alone. An accepted value is rounded to the slider's 0.5 step, and the slider's
        // handler then rewrites the label: 7.3 becomes 7.5.
        const double typed = depthValueLabel.getText().getDoubleValue();
        if (typed >= 1.0 && typed <= 48.0)
            depthSlider.setValue (typed, juce::sendNotificationSync);
    };
    timeSlider.onValueChange = [this]
    {
        rampTime = timeSlider.getValue();
        updateTimeLabel();
        generateAndPreview();
    };
    shapeCanvas.onChange = [this] { generateAndPreview(); };
    applyButton.onClick = [this] { if (onApply) onApply(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };

    // Set after the handlers are in place, because they fill the value labels, the grid and
    // rampTime. The asynchronous notification arrives from the message loop after construction, so
    // an owner that sets onPreview straight away also gets the opening curve.
    depthSlider.setValue (7.0, juce::sendNotificationAsync);
    timeSlider.setValue (1.0, juce::sendNotificationAsync);
}

RampDialog::~RampDialog()
{
    // The look is declared after the sliders and is therefore destroyed before them; they must let
    // go of it while it still exists.
    depthSlider.setLookAndFeel (nullptr);
    timeSlider.setLookAndFeel (nullptr);
}

// The leading :: picks the free function, which this member would otherwise hide. extendMidi,
// randomDepth and seed do not enter the result, so an owner has to apply them itself.
std::vector<PitchPoint> RampDialog::buildRampPoints (double length, double pitch) const
{
    RampScaling settings;
    settings.rampTime = rampTime;
    settings.depth = depthSlider.getValue();
    settings.atEnd = atEnd;
    return ::buildRampPoints (shapeCanvas.points, settings, length, pitch);
}

void RampDialog::generateAndPreview()
{
    if (onPreview)
        onPreview (buildRampPoints (noteLength, basePitch));
}

void RampDialog::updateTimeLabel()
{
    // The chips are painted with a highlight that depends on rampTime, so a new time needs a
    // repaint as well as new label text.
    timeValueLabel.setText (formatBeatsAsTime (rampTime, bpm), juce::dontSendNotification);
    repaint();
}

void RampDialog::selectPreset (size_t index)
{
    loadShapePreset (shapeCanvas, presetButtons.data(), presetButtons.size(), rampShapePresets(), index);
}

juce::Rectangle<float> RampDialog::chipBounds (size_t index) const
{
    // Six chips share the row with five gaps of 3 between them, hence 15: a row 375 wide gives
    // chips of 60, and chip 1 starts 63 from the left. An empty row would give a negative width,
    // so check for one before calling.
    const float c = (timeChipRow.getWidth() - 15.0f) / 6.0f;
    return { timeChipRow.getX() + (float) index * (c + 3.0f), timeChipRow.getY(), c, timeChipRow.getHeight() };
}

void RampDialog::resized()
{
    const int w = getWidth();
    const float wf = (float) w;
    startPill = { 12, 59, 55, 30 };
    endPill = { 72, 59, 48, 30 };
    // The 158 is the 130 to the left of the buttons, four gaps of 4 and a right margin of 12. At a
    // width of 408 each button gets 50 and the last one ends at 396.
    const int b = (w - 158) / 5;
    for (int i = 0; i < 5; ++i)
        presetButtons[(size_t) i].setBounds (130 + i * (b + 4), 58, b, 32);
    shapeCanvas.setBounds (12, 94, w - 24, 110);
    depthCaption.setBounds (12, 218, 95, 32);
    depthSlider.setBounds (107, 218, w - 190, 32);
    depthValueLabel.setBounds (w - 77, 218, 65, 32);
    timeCaption.setBounds (12, 262, 55, 32);
    modeToggle = { 67, 265, 50, 26 };
    timeValueLabel.setBounds (w - 92, 262, 80, 32);

    // The slider and the chips take turns in the same row. The empty rectangle given to the unused
    // one also tells pressBelowStrip that there are no chips to hit, so this has to run again
    // whenever freeTime changes.
    timeSlider.setVisible (freeTime);
    if (freeTime)
    {
        timeSlider.setBounds (12, 298, w - 24, 32);
        timeChipRow = {};
    }
    else
    {
        timeSlider.setBounds ({});
        timeChipRow = { 12, 298, wf - 24, 28 };
    }

    extendCaptionArea = { 12, 342, 130, 32 };
    extendOnPill = { 150, 345, 44, 26 };
    extendOffPill = { 200, 345, 44, 26 };
    randCaptionArea = { 12, 377, 130, 32 };
    randOnPill = { 150, 380, 44, 26 };
    randOffPill = { 200, 380, 44, 26 };
    newSeedButton = { 258, 380, 75, 26 };
    applyButton.setBounds (w - 236, 417, 110, 36);
    cancelButton.setBounds (w - 116, 417, 110, 36);
}

void RampDialog::paint (juce::Graphics& g)
{
    paintDialogFrame (g, dialogFrameStyle (DialogKind::ramp), getWidth(), getHeight());

    drawOptionPill (g, startPill, ! atEnd, "Start");
    drawOptionPill (g, endPill, atEnd, "End");
    for (int y : { 210, 254, 334 })
        drawDividerPair (g, 12, *this, y);

    // The tolerance is far below the smallest distance between two chips, 0.0625, so at most one
    // chip is lit.
    if (! freeTime)
        for (size_t i = 0; i < rampTimeChips.size(); ++i)
            paintTimeChip (g, chipBounds (i), std::abs (rampTimeChips[i].beats - rampTime) < 0.001, rampTimeChips[i].label);

    const auto amber = juce::Colour (DialogColours::amber);
    g.setColour (freeTime ? juce::Colour (0x40fbbf24) : juce::Colour (DialogColours::slate800));
    g.fillRoundedRectangle (modeToggle, 3.0f);
    g.setColour (freeTime ? amber : juce::Colour (DialogColours::slate600));
    g.drawRoundedRectangle (modeToggle, 3.0f, 0.8f);
    g.setColour (freeTime ? amber : juce::Colour (DialogColours::greyText));
    g.setFont (getBoldFont (11.0f));
    g.drawText (freeTime ? "FREE" : "SNAP", modeToggle, juce::Justification::centred);

    g.setFont (getRegularFont (15.0f));
    g.setColour (juce::Colour (DialogColours::greyText));
    g.drawText ("Extend MIDI", extendCaptionArea, juce::Justification::centredLeft);
    g.drawText ("Rand. Depth", randCaptionArea, juce::Justification::centredLeft);
    drawAccentPill (g, extendOnPill, extendMidi, "On", juce::Colour (DialogColours::green));
    drawAccentPill (g, extendOffPill, ! extendMidi, "Off", juce::Colour (DialogColours::greyText));
    drawAccentPill (g, randOnPill, randomDepth, "On", juce::Colour (DialogColours::violet));
    drawAccentPill (g, randOffPill, ! randomDepth, "Off", juce::Colour (DialogColours::greyText));

    // Painted under the same condition that pressBelowStrip sets for a press on it.
    if (randomDepth)
    {
        g.setColour (juce::Colour (0x26a78bfa));
        g.fillRoundedRectangle (newSeedButton, 4.0f);
        g.setColour (juce::Colour (DialogColours::violet));
        g.drawRoundedRectangle (newSeedButton, 4.0f, 1.0f);
        g.setFont (getBoldFont (12.0f));
        g.drawText ("New Seed", newSeedButton, juce::Justification::centred);
    }
}

void RampDialog::pressBelowStrip (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto hit = [p] (juce::Rectangle<float> r) { return containsPoint (r, p); };

    if (! freeTime && ! timeChipRow.isEmpty())
    {
        for (size_t i = 0; i < rampTimeChips.size(); ++i)
        {
            if (hit (chipBounds (i)))
            {
                rampTime = rampTimeChips[i].beats;
                updateTimeLabel();
                generateAndPreview();
                repaint();
                return;
            }
        }
    }

    if (hit (modeToggle))
    {
        // Going free, the slider takes over the current time silently, since the preview follows
        // below. Going back, the time moves to the nearest chip, so 3 beats become 2. The flag
        // must flip before resized, which lays out the time row from it.
        freeTime = ! freeTime;
        if (freeTime)
            timeSlider.setValue (rampTime, juce::dontSendNotification);
        else
            rampTime = snapRampTime (rampTime);
        updateTimeLabel();
        generateAndPreview();
        resized();
        repaint();
    }
    else if (hit (extendOnPill) || hit (extendOffPill))
    {
        extendMidi = hit (extendOnPill);
        generateAndPreview();
        repaint();
    }
    else if (hit (randOnPill) || hit (randOffPill))
    {
        randomDepth = hit (randOnPill);
        generateAndPreview();
        repaint();
    }
    else if (randomDepth && hit (newSeedButton))
    {
        // The seed is not part of the curve, so onPreview gets the same points as before; the call
        // gives the owner the moment to read the new seed.
        seed = juce::Random::getSystemRandom().nextInt();
        generateAndPreview();
        repaint();
    }
    else if ((atEnd && hit (startPill)) || (! atEnd && hit (endPill)))
    {
        atEnd = ! atEnd;
        shapeCanvas.flipHorizontally();
        generateAndPreview();
        repaint();
    }
}
