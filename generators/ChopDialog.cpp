/*
 * Collects the settings for chopping into slices and previews the slice positions whenever one of
 * them changes. The controls get their start values before their callbacks are installed, so
 * construction sends no preview. After that each change runs generateAndPreview, which feeds the
 * slice count and the speed curve to computeSlicePositions and hands the list to onPreview. Gap,
 * gap curve, velocity and the toggle do not alter that list; changing them only announces it
 * again.
 */
#include "generators/ChopDialog.h"

#include "ui/Fonts.h"
#include "generators/ChopSlices.h"
#include "generators/DialogWidgetHelpers.h"

#include <cstdlib>

namespace
{
// A constant 1.0, the top of the 0..1 range the constructor gives each canvas.
PointList flatFullCurve()
{
    PitchPoint a, b;
    a.value = 1.0;
    b.time = 1.0;
    b.value = 1.0;
    return { a, b };
}
} // namespace

ChopDialog::ChopDialog() : StripDraggedDialog (52)
{
    const auto white = juce::Colours::white;
    showCaption (*this, slicesCaption, "Slices", white, 15.0f);
    showCaption (*this, slicesValueLabel, "4", juce::Colour (DialogColours::lightGreen), 13.0f);
    makeTypedValueLabel (slicesValueLabel);
    showCaption (*this, speedCaption, "Speed", juce::Colour (DialogColours::violet), 13.0f);
    showCaption (*this, gapCaption, "Gap", white, 15.0f);
    showCaption (*this, gapValueLabel, "10%", juce::Colour (DialogColours::lightGreen), 13.0f);
    gapValueLabel.setJustificationType (juce::Justification::centredRight);
    showCaption (*this, gapCurveCaption, "Gap Curve", juce::Colour (DialogColours::lightGreen), 13.0f);
    showCaption (*this, velocityCaption, "Velocity", juce::Colour (DialogColours::sky), 13.0f);

    showDialogSlider (*this, slicesSlider, sliderLookAndFeel, 2.0, 64.0, 1.0);
    // A silent set does not refresh the labels, so the "4" and "10%" given above must match the
    // start values here.
    slicesSlider.setValue (4.0, juce::dontSendNotification);
    showDialogSlider (*this, gapSlider, sliderLookAndFeel, 0.0, 90.0, 1.0);
    gapSlider.setValue (10.0, juce::dontSendNotification);

    const std::pair<WaveformCanvas*, juce::uint32> canvases[] = { { &speedCanvas, DialogColours::violet },
                                                                  { &gapCurveCanvas, DialogColours::lightGreen },
                                                                  { &velocityCanvas, DialogColours::sky } };
    for (const auto& [canvas, colour] : canvases)
    {
        canvas->minValue = 0.0;
        canvas->maxValue = 1.0;
        canvas->curveColour = juce::Colour (colour);
        canvas->setPoints (flatFullCurve());
        canvas->onChange = [this] { generateAndPreview(); };
        addAndMakeVisible (*canvas);
    }

    followCurveToggle.setClickingTogglesState (true);
    followCurveToggle.setToggleState (true, juce::dontSendNotification);
    followCurveToggle.setColour (juce::TextButton::buttonColourId, juce::Colour (DialogColours::slate800));
    followCurveToggle.setColour (juce::TextButton::buttonOnColourId, juce::Colour (DialogColours::green));
    followCurveToggle.setColour (juce::TextButton::textColourOffId, juce::Colour (DialogColours::greyText));
    followCurveToggle.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (followCurveToggle);

    for (auto* b : { &saveButton, &bakeButton, &cancelButton })
        addAndMakeVisible (*b);

    slicesSlider.onValueChange = [this]
    {
        // The label is set without notification, or its onTextChange would set the slider in turn.
        slicesValueLabel.setText (juce::String (sliceCount()), juce::dontSendNotification);
        generateAndPreview();
    };
    slicesValueLabel.onTextChange = [this]
    {
        // atoi gives 0 for text without a leading number, which the range test refuses. An
        // accepted number goes through the slider, whose callback rewrites the label and previews.
        const int typed = std::atoi (slicesValueLabel.getText().toRawUTF8());
        if (typed >= 2 && typed <= 64)
            slicesSlider.setValue (typed, juce::sendNotificationSync);
    };
    gapSlider.onValueChange = [this]
    {
        gapValueLabel.setText (juce::String ((int) gapSlider.getValue()) + "%", juce::dontSendNotification);
        generateAndPreview();
    };
    followCurveToggle.onClick = [this] { generateAndPreview(); };
    saveButton.onClick = [this] { if (onSave) onSave(); };
    bakeButton.onClick = [this] { if (onBake) onBake(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
}

ChopDialog::~ChopDialog()
{
    // The constructor hands sliderLookAndFeel to both sliders, so they let go of it here before it
    // is destroyed.
    slicesSlider.setLookAndFeel (nullptr);
    gapSlider.setLookAndFeel (nullptr);
}

std::vector<double> ChopDialog::computeSlicePositions() const
{
    // The leading :: picks the free function; without it the name would find this method, which
    // takes no arguments.
    return ::computeSlicePositions (speedCanvas.points, sliceCount());
}

void ChopDialog::generateAndPreview()
{
    // Stored before the callback runs, so an owner that reads slicePositions there finds the new
    // list.
    slicePositions = computeSlicePositions();
    repaint();
    if (onPreview)
        onPreview (slicePositions);
}

void ChopDialog::resized()
{
    // Each slider ends at w - 66, 4 before its value label. In the bottom row the toggle ends at
    // 132 and the save button starts at w - 324, so the two overlap below a width of 456.
    const int w = getWidth();
    slicesCaption.setBounds (12, 60, 80, 32);
    slicesSlider.setBounds (92, 60, w - 158, 32);
    slicesValueLabel.setBounds (w - 62, 60, 50, 32);
    speedCaption.setBounds (12, 96, 60, 16);
    speedCanvas.setBounds (12, 114, w - 24, 60);
    gapCaption.setBounds (12, 188, 80, 32);
    gapSlider.setBounds (92, 188, w - 158, 32);
    gapValueLabel.setBounds (w - 62, 188, 50, 32);
    gapCurveCaption.setBounds (12, 224, 80, 16);
    gapCurveCanvas.setBounds (12, 242, w - 24, 60);
    velocityCaption.setBounds (12, 316, 60, 16);
    velocityCanvas.setBounds (12, 334, w - 24, 60);
    followCurveToggle.setBounds (12, 408, 120, 36);
    saveButton.setBounds (w - 324, 408, 100, 36);
    bakeButton.setBounds (w - 218, 408, 100, 36);
    cancelButton.setBounds (w - 112, 408, 100, 36);
}

void ChopDialog::paint (juce::Graphics& g)
{
    paintDialogFrame (g, dialogFrameStyle (DialogKind::chop), getWidth(), getHeight());
    for (int y : sectionHeights)
        drawDividerPair (g, 12, *this, y);
}
