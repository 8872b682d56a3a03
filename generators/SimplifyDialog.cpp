/*
 * Lays out a slider, a summary line and two buttons, and hands each user action to the owner
 * through a callback. The owner supplies the upper limit with setMaxPoints and the counts with
 * setSummary, and receives the slider's whole-number value through onPointsChanged. Callbacks left
 * unset are skipped.
 */
#include "generators/SimplifyDialog.h"

SimplifyDialog::SimplifyDialog()
{
    titleLabel.setText ("Simplify Pitch Points", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (14.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::centred);
    pointsLabel.setText ("Points", juce::dontSendNotification);
    pointsLabel.setFont (juce::Font (12.0f));
    pointsLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    summaryLabel.setFont (juce::Font (10.0f));
    summaryLabel.setColour (juce::Label::textColourId, juce::Colour (0xff94a3b8));
    summaryLabel.setJustificationType (juce::Justification::centred);

    pointsSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    pointsSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 35, 20);
    pointsSlider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    pointsSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff1e293b));
    pointsSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    pointsSlider.setRange (2.0, 64.0, 1.0);
    pointsSlider.setLookAndFeel (&sliderLookAndFeel);
    pointsSlider.onValueChange = [this]
    {
        if (onPointsChanged)
            onPointsChanged ((int) pointsSlider.getValue());
    };
    // The owner cannot have assigned onPointsChanged while the constructor runs. An asynchronous
    // notification arrives later from the message loop, so an owner that connects straight after
    // construction still hears the opening value of 8.
    pointsSlider.setValue (8.0, juce::sendNotificationAsync);

    applyButton.onClick = [this] { if (onApply) onApply(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &pointsLabel, &summaryLabel, &pointsSlider,
                                                             &applyButton, &cancelButton })
        addAndMakeVisible (c);
}

SimplifyDialog::~SimplifyDialog()
{
    // sliderLookAndFeel is declared after the slider and so is destroyed before it; without this
    // the slider would outlive the object it points to.
    pointsSlider.setLookAndFeel (nullptr);
}

// With the slider at 8, a limit of 5 gives the range 2 to 5 and the value 5. Raising the limit
// later widens the range but does not bring back the 8.
void SimplifyDialog::setMaxPoints (int n)
{
    const int m = juce::jmin (n, 64);
    pointsSlider.setRange (2.0, (double) juce::jmax (2, m), 1.0);
    pointsSlider.setValue ((double) juce::jmin (m, (int) pointsSlider.getValue()), juce::sendNotificationAsync);
}

void SimplifyDialog::setSummary (int noteCount, int pointCount)
{
    summaryLabel.setText (noteCount == 1 ? juce::String (pointCount) + " points on 1 note"
                                         : juce::String (pointCount) + " points across " + juce::String (noteCount) + " notes",
                          juce::dontSendNotification);
}

void SimplifyDialog::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff0f172a));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (juce::Colour (0xff334155));
    // The half-pixel inset keeps the one-pixel outline inside the bounds, and jmax stops the size
    // going negative while the component has none.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                            juce::jmax (0.0f, bounds.getHeight() - 1.0f), 8.0f, 1.0f);
    g.setColour (juce::Colour (0x808b5cf6));
    g.fillRect (8.0f, 38.0f, bounds.getWidth() - 16.0f, 1.0f);
}

void SimplifyDialog::resized()
{
    const int w = getWidth();
    titleLabel.setBounds (10, 10, w - 20, 24);
    summaryLabel.setBounds (10, 40, w - 20, 16);
    pointsLabel.setBounds (10, 62, 50, 22);
    pointsSlider.setBounds (60, 62, w - 70, 22);
    // Both buttons hang from the right edge: at width 300 Apply spans 118 to 203 and Cancel 211 to
    // 296, leaving 8 pixels between them.
    applyButton.setBounds (w - 182, 92, 85, 28);
    cancelButton.setBounds (w - 89, 92, 85, 28);
}
