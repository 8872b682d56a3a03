/*
 * Turns two sliders, a unit switch and a drawn depth curve into detuned copies of one note. A
 * changed control ends in generateAndPreview, which passes the current values to
 * buildUnisonVoices, gives the result to onPreview and repaints the voice strip. useCents decides
 * how the detune slider's number is read, so the detune reaches the voice maths only through
 * detuneSemitones. The strip's position is set in resized and used in paint.
 */
#include "generators/UnisonDialog.h"

#include "ui/Fonts.h"
#include "ui/ThemeManager.h"
#include "generators/DialogWidgetHelpers.h"
#include "generators/UnisonVoices.h"

#include <cstdlib>

UnisonDialog::UnisonDialog() : StripDraggedDialog (44)
{
    showDialogSlider (*this, voicesSlider, sliderLookAndFeel, 2.0, 9.0, 1.0);
    showDialogSlider (*this, detuneSlider, sliderLookAndFeel, 0.0, 12.0, 0.01);

    showCaption (*this, voicesCaption, "Voices", juce::Colours::white, 15.0f);
    showCaption (*this, detuneCaption, "Detune", juce::Colours::white, 15.0f);
    showCaption (*this, voicesValueLabel, "3", juce::Colour (DialogColours::lightGreen), 13.0f);
    makeTypedValueLabel (voicesValueLabel);
    showCaption (*this, detuneValueLabel, "2.00 st", juce::Colour (DialogColours::darkAmber), 13.0f);
    detuneValueLabel.setJustificationType (juce::Justification::centredRight);
    showCaption (*this, depthCaption, "Depth", juce::Colour (DialogColours::darkAmber), 13.0f);

    for (auto* b : { &semitonesButton, &centsButton })
    {
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (*b);
    }

    // Two points at full depth make a flat curve, so at first every voice gets its whole offset
    // over the whole note. The canvas calls onChange from setPoints, but the callback is wired
    // further down, so no preview is built here.
    PitchPoint a, b;
    a.time = 0.0;
    a.value = 1.0;
    b.time = 1.0;
    b.value = 1.0;
    depthCanvas.minValue = 0.0;
    depthCanvas.maxValue = 1.0;
    depthCanvas.curveColour = juce::Colour (DialogColours::darkAmber);
    depthCanvas.setPoints ({ a, b });
    addAndMakeVisible (depthCanvas);

    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);

    // The label is set without a notification, otherwise its onTextChange would drive the slider
    // again.
    voicesSlider.onValueChange = [this]
    {
        voicesValueLabel.setText (juce::String (voiceCount()), juce::dontSendNotification);
        generateAndPreview();
    };
    voicesValueLabel.onTextChange = [this]
    {
        // atoi gives 0 for text that does not start with a number, so such input fails the range
        // test and never reaches the slider. A valid number goes through the slider, whose
        // callback then updates the label and the preview.
        const int typed = std::atoi (voicesValueLabel.getText().toRawUTF8());
        if (typed >= 2 && typed <= 9)
            voicesSlider.setValue (typed, juce::sendNotificationSync);
    };
    detuneSlider.onValueChange = [this]
    {
        updateDetuneLabel();
        generateAndPreview();
    };
    semitonesButton.onClick = [this] { setUnit (false); };
    centsButton.onClick = [this] { setUnit (true); };
    depthCanvas.onChange = [this] { generateAndPreview(); };
    applyButton.onClick = [this] { if (onApply) onApply(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };

    // The starting values arrive from the message loop, after the owner has wired its callbacks.
    voicesSlider.setValue (3.0, juce::sendNotificationAsync);
    detuneSlider.setValue (2.0, juce::sendNotificationAsync);
    // useCents is already false, so setUnit would return early; showUnit is called directly to
    // colour the buttons and fill the read-out. onPreview is still empty at this point, so nothing
    // is handed out.
    showUnit (false);
}

UnisonDialog::~UnisonDialog()
{
    // sliderLookAndFeel is declared after the sliders and so is destroyed before them. Detaching
    // it here keeps them from pointing at a dead object.
    voicesSlider.setLookAndFeel (nullptr);
    detuneSlider.setLookAndFeel (nullptr);
}

int UnisonDialog::voiceCount() const
{
    return (int) voicesSlider.getValue();
}

double UnisonDialog::detuneSemitones() const
{
    // 250 on the slider means 2.5 semitones in cents mode, while 2.5 is returned as it is in
    // semitone mode.
    return useCents ? detuneSlider.getValue() / 100.0 : detuneSlider.getValue();
}

void UnisonDialog::generateAndPreview()
{
    // A detune below 0.0001 semitone gives an empty list, which is still sent, so the owner must
    // accept a preview without voices.
    auto voices = buildUnisonVoices (sourceNote, voiceCount(), detuneSemitones(), depthCanvas.points);
    if (onPreview)
        onPreview (std::move (voices));
    repaint();
}

void UnisonDialog::setUnit (bool cents)
{
    if (cents == useCents)
        return;
    showUnit (cents);
}

void UnisonDialog::showUnit (bool cents)
{
    // The old unit must be kept before useCents changes, since the conversion below needs both.
    const bool wasCents = useCents;
    useCents = cents;

    const auto accent = ThemeManager::getInstance().getAccentColour();
    semitonesButton.setColour (juce::TextButton::buttonColourId, cents ? juce::Colour (DialogColours::slate700) : accent);
    centsButton.setColour (juce::TextButton::buttonColourId, cents ? accent : juce::Colour (DialogColours::slate700));

    // Convert before the range changes. setRange clamps the slider's current value, so 200 c would
    // become 12 first and then convert to 0.12 st instead of 2 st.
    const double value = convertDetuneUnit (detuneSlider.getValue(), wasCents, cents);
    // One step is one cent in either unit (1 c or 0.01 st) and both ranges end at 12 semitones, so
    // 2.50 st becomes 250 c and comes back as 2.50 st.
    if (cents)
        detuneSlider.setRange (0.0, 1200.0, 1.0);
    else
        detuneSlider.setRange (0.0, 12.0, 0.01);
    detuneSlider.setValue (value, juce::dontSendNotification); // snapped and clamped to the new range

    updateDetuneLabel();
    repaint();
    generateAndPreview();
}

void UnisonDialog::updateDetuneLabel()
{
    detuneValueLabel.setText (formatDetune (detuneSlider.getValue(), useCents), juce::dontSendNotification);
}

void UnisonDialog::resized()
{
    const int w = getWidth();
    voicesCaption.setBounds (12, 56, 80, 32);
    voicesSlider.setBounds (92, 56, w - 168, 32);
    voicesValueLabel.setBounds (w - 72, 56, 60, 32);
    detuneCaption.setBounds (12, 90, 80, 32);
    detuneSlider.setBounds (92, 90, w - 168, 32);
    detuneValueLabel.setBounds (w - 72, 90, 60, 32);
    semitonesButton.setBounds (92, 124, 80, 22);
    centsButton.setBounds (176, 124, 80, 22);
    depthCaption.setText ("Depth (draw to modulate detune over time)", juce::dontSendNotification);
    depthCaption.setBounds (12, 156, w - 24, 16);
    depthCanvas.setBounds (12, 174, w - 24, 70);
    // paint draws the strip from these two fields. It spans y 250 to 294, between the depth
    // canvas, which ends at 244, and the buttons, which start at 298.
    voiceStripY = 250;
    voiceStripHeight = 44;
    applyButton.setBounds (w - 258, 298, 120, 36);
    cancelButton.setBounds (w - 132, 298, 120, 36);
}

void UnisonDialog::paint (juce::Graphics& g)
{
    paintDialogFrame (g, dialogFrameStyle (DialogKind::unison), getWidth(), getHeight());

    const int w = getWidth();
    const float stripWidth = (float) (w - 24);
    g.setColour (juce::Colour (DialogColours::slate800));
    g.fillRoundedRectangle (12.0f, (float) voiceStripY, stripWidth, (float) voiceStripHeight, 4.0f);

    const float centreX = 12.0f + stripWidth / 2.0f;
    if (voiceStripHeight - 8 > 0)
    {
        g.setColour (juce::Colour (0x44ffffff));
        g.fillRect ((int) centreX, voiceStripY + 4, 1, voiceStripHeight - 8);
    }

    const double detune = detuneSemitones();
    // Full scale is 1.2 times the detune but at least one semitone, which also avoids dividing by
    // zero. At 2 st the scale is 2.4, so the outer dots sit at 2 / 2.4 = 0.83; at 0.5 st they sit
    // at 0.5, so small detunes look narrower.
    const double s = juce::jmax (1.0, 1.2 * detune);
    const float midY = (float) voiceStripY + (float) voiceStripHeight / 2.0f;
    const auto accent = ThemeManager::getInstance().getAccentColour();

    for (const double o : unisonVoiceOffsets (voiceCount(), detune))
    {
        // With the outer ratio at most 0.83, a dot lies no further than a third of the strip width
        // from the centre. The same ratio blends its colour from the accent towards amber.
        const float x = centreX + 0.4f * stripWidth * (float) (o / s);
        const auto colour = accent.interpolatedWith (juce::Colour (DialogColours::darkAmber), (float) std::abs (o / s));
        g.setColour (colour);
        g.fillEllipse (x - 5.0f, midY - 5.0f, 10.0f, 10.0f);
        g.setColour (colour.darker (0.3f));
        g.drawEllipse (x - 5.0f, midY - 5.0f, 10.0f, 10.0f, 1.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.setFont (getBoldFont (11.0f));
        // The offset stays in semitones here; formatVoiceOffset converts it for the label when
        // cents are shown.
        g.drawText (formatVoiceOffset (o, useCents), (int) x - 28, (int) midY + 7, 56, 14, juce::Justification::centred);
    }
}
