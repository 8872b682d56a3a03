/*
 * Reruns the generator on the untouched source notes after each change, so settings never pile up
 * on an earlier result. The knobs, setNoteType and setPattern all end in generateAndPreview, which
 * reads the knob values together with noteType, pattern and seed, refreshes the value labels and
 * passes the new notes to onPreview. Apply and Cancel only call their callbacks; what becomes of
 * the notes and the dialog is left to the owner.
 */
#include "generators/ArpDialog.h"

#include "ui/Fonts.h"
#include "generators/Arpeggiator.h"

namespace
{
const juce::Colour choiceColour (0xff334155);
const juce::Colour chosenColour (0xff22c55e);

void setUpKnob (juce::Slider& knob, double lo, double hi, double start)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range has to be set first: a slider limits a new value to its current range, and the
    // default one ends at 10, which would cut the gate's start of 80.
    knob.setRange (lo, hi, 1.0);
    // Announced from the message loop, once the owner has installed its callbacks.
    knob.setValue (start, juce::sendNotificationAsync);
}

void setUpLabel (juce::Label& label, const juce::String& text, float size, juce::Colour colour,
                 std::optional<juce::Justification> justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getRegularFont (size));
    label.setColour (juce::Label::textColourId, colour);
    if (justification.has_value())
        label.setJustificationType (*justification);
}

void setUpButton (juce::TextButton& button, juce::Colour colour)
{
    button.setColour (juce::TextButton::buttonColourId, colour);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}
} // namespace

// The base is constructed before the member frame, so the strip height comes from a separate
// dialogFrameStyle call for the same dialog kind that paint draws.
ArpDialog::ArpDialog() : StripDraggedDialog (dialogFrameStyle (DialogKind::arpeggiate).dragStripHeight)
{
    setUpKnob (rateKnob, 0.0, 6.0, 3.0);
    setUpKnob (gateKnob, 5.0, 100.0, 80.0);
    rateKnob.onValueChange = [this] { generateAndPreview(); };
    gateKnob.onValueChange = [this] { generateAndPreview(); };

    setUpLabel (rateLabel, "Rate", 12, juce::Colours::white, juce::Justification::centred);
    setUpLabel (gateLabel, "Gate", 12, juce::Colours::white, juce::Justification::centred);
    setUpLabel (rateValueLabel, "1/8", 10, juce::Colour (0xff94a3b8), juce::Justification::centred);
    setUpLabel (gateValueLabel, "80%", 10, juce::Colour (0xff94a3b8), juce::Justification::centred);
    setUpLabel (typeLabel, "Type", 12, juce::Colours::white, std::nullopt);
    setUpLabel (patternLabel, "Pattern", 12, juce::Colours::white, std::nullopt);

    // A button's place in its array becomes the noteType or pattern value that arpeggiate tests,
    // so "Rand" has to stay at 3. The lambdas copy i, as the loop variable is gone by the time of
    // a click.
    juce::TextButton* typeButtons[] = { &noteButton, &dotButton, &tripButton };
    for (int i = 0; i < 3; ++i)
    {
        setUpButton (*typeButtons[i], choiceColour);
        typeButtons[i]->onClick = [this, i] { setNoteType (i); };
    }
    juce::TextButton* patternButtons[] = { &upButton, &downButton, &upDownButton, &randButton };
    for (int i = 0; i < 4; ++i)
    {
        setUpButton (*patternButtons[i], choiceColour);
        patternButtons[i]->onClick = [this, i] { setPattern (i); };
    }

    setUpButton (applyButton, juce::Colour (0xff22c55e));
    setUpButton (cancelButton, juce::Colour (0xffdc2626));
    applyButton.onClick = [this] {
        if (onApply)
            onApply();
    };
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &rateKnob, &gateKnob, &rateLabel, &gateLabel, &rateValueLabel, &gateValueLabel, &typeLabel, &noteButton,
             &dotButton, &tripButton, &patternLabel, &upButton, &downButton, &upDownButton, &randButton, &applyButton,
             &cancelButton })
        addAndMakeVisible (c);

    // The start choices, highlighted as a click would; without a seed draw for "Up".
    setNoteType (0);
    // Like the call before it, this reaches generateAndPreview while sourceNotes and onPreview are
    // still empty, so it only refreshes the labels; the first real preview comes from the knobs'
    // delayed announcement.
    setPattern (0);
}

void ArpDialog::generateAndPreview()
{
    // The limit keeps the index inside the seven entries of arpRateTable; the start value 3
    // selects 0.5 beats, "1/8".
    const int rateIndex = juce::jlimit (0, 6, (int) rateKnob.getValue());
    const auto& rate = arpRateTable[(size_t) rateIndex];
    rateValueLabel.setText (rate.label, juce::dontSendNotification);

    const double g = gateKnob.getValue();
    gateValueLabel.setText (juce::String ((int) g) + "%", juce::dontSendNotification);

    // The gate knob holds a percentage and arpeggiate wants a fraction: 80 becomes 0.8, so a plain
    // 1/8 step yields notes of 0.4 beats.
    auto result = arpeggiate (sourceNotes, rate.stepBeats, noteType, g / 100.0, pattern, seed);
    if (onPreview)
        onPreview (std::move (result));
}

void ArpDialog::setNoteType (int type)
{
    noteType = type;
    juce::TextButton* buttons[] = { &noteButton, &dotButton, &tripButton };
    for (int i = 0; i < 3; ++i)
        buttons[i]->setColour (juce::TextButton::buttonColourId, i == type ? chosenColour : choiceColour);
    repaint();
    generateAndPreview();
}

// This is the only place in the dialog that changes the seed, so turning a knob or picking another
// note type under "Rand" keeps drawing from the same random sequence.
void ArpDialog::setPattern (int newPattern)
{
    pattern = newPattern;
    // Every click on "Rand", also on one already chosen, draws a new order.
    if (newPattern == 3)
        seed = juce::Random::getSystemRandom().nextInt();
    juce::TextButton* buttons[] = { &upButton, &downButton, &upDownButton, &randButton };
    for (int i = 0; i < 4; ++i)
        buttons[i]->setColour (juce::TextButton::buttonColourId, i == newPattern ? chosenColour : choiceColour);
    repaint();
    generateAndPreview();
}

void ArpDialog::paint (juce::Graphics& g)
{
    paintDialogFrame (g, frame, getWidth(), getHeight());
}

void ArpDialog::resized()
{
    const int w = getWidth();
    rateKnob.setBounds (w / 4 - 38, 38, 76, 76);
    gateKnob.setBounds (w / 4 + w / 2 - 38, 38, 76, 76);
    rateLabel.setBounds (w / 4 - 48, 116, 96, 18);
    gateLabel.setBounds (w / 4 + w / 2 - 48, 116, 96, 18);
    rateValueLabel.setBounds (w / 4 - 48, 132, 96, 16);
    gateValueLabel.setBounds (w / 4 + w / 2 - 48, 132, 96, 16);

    typeLabel.setBounds (14, 154, 60, 30);
    // The 100 is made up of 74 left of the first button, 14 at the right edge and two gaps of 6;
    // at width 400 each button is 100 wide and the last ends at 386.
    const int b = (w - 100) / 3;
    noteButton.setBounds (74, 154, b, 30);
    dotButton.setBounds (b + 80, 154, b, 30);
    tripButton.setBounds (2 * b + 86, 154, b, 30);

    patternLabel.setBounds (14, 192, 60, 30);
    const int c = (w - 106) / 4;
    upButton.setBounds (74, 192, c, 30);
    downButton.setBounds (c + 80, 192, c, 30);
    upDownButton.setBounds (2 * c + 86, 192, c, 30);
    randButton.setBounds (3 * c + 92, 192, c, 30);

    applyButton.setBounds (w - 222, 238, 100, 32);
    cancelButton.setBounds (w - 114, 238, 100, 32);
}

void ArpDialog::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (isInDragStrip (e) ? juce::MouseCursor::DraggingHandCursor
                                            : juce::MouseCursor::NormalCursor);
}
