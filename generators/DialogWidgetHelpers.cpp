/*
 * Draws one kind of chip and sets up the labels, sliders and shape buttons that dialogs share. The
 * widgets come in by reference or pointer and stay the caller's; the functions style them, fill
 * them and attach them to a parent. For shape buttons the position is the link: button i shows
 * presets[i], and both showShapeButtons and loadShapePreset rely on that order, so count must not
 * exceed the number of presets.
 */
#include "generators/DialogWidgetHelpers.h"

#include "ui/Fonts.h"
#include "generators/DialogFrame.h"
#include "generators/WaveformCanvas.h"
#include "generators/WaveformIconButton.h"

void paintTimeChip (juce::Graphics& g, juce::Rectangle<float> r, bool selected, const juce::String& text)
{
    // The selected fill has alpha 0x40, about a quarter opaque, so the dialog behind shows
    // through; the idle slate fill is opaque.
    g.setColour (juce::Colour (selected ? 0x4022c55eu : DialogColours::slate800));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colour (selected ? DialogColours::green : DialogColours::slate700));
    g.drawRoundedRectangle (r, 5.0f, selected ? 1.5f : 1.0f);
    g.setColour (juce::Colour (selected ? DialogColours::green : DialogColours::greyText));
    g.setFont (selected ? getBoldFont (12.0f) : getRegularFont (12.0f));
    g.drawText (text, r.toNearestInt(), juce::Justification::centred);
}

std::vector<juce::Point<float>> shapeIconPoints (const ShapePreset& preset)
{
    std::vector<juce::Point<float>> icon;
    for (const auto& [x, y] : preset.icon)
        icon.emplace_back (x, y);
    return icon;
}

void showCaption (juce::Component& parent, juce::Label& label, const juce::String& text, juce::Colour colour, float size)
{
    // Setting the caption from code must not reach the label's listeners as if the user had edited
    // it.
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (getRegularFont (size));
    parent.addAndMakeVisible (label);
}

void makeTypedValueLabel (juce::Label& label)
{
    const auto green = juce::Colour (DialogColours::lightGreen);
    label.setJustificationType (juce::Justification::centredRight);
    label.setEditable (true, true);
    label.setColour (juce::Label::textColourId, green);
    label.setColour (juce::Label::textWhenEditingColourId, green);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (DialogColours::slate800));
    label.setColour (juce::TextEditor::textColourId, green);
    label.setColour (juce::TextEditor::outlineColourId, green);
}

void showDialogSlider (juce::Component& parent, juce::Slider& slider, juce::LookAndFeel& look, double minimum,
                       double maximum, double step)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (minimum, maximum, step);
    // The slider does not own the look, so look has to outlive it or be detached first.
    slider.setLookAndFeel (&look);
    parent.addAndMakeVisible (slider);
}

void showShapeButtons (juce::Component& parent, WaveformIconButton* buttons, size_t count,
                       const std::vector<ShapePreset>& presets, const std::function<void (size_t)>& onSelect)
{
    for (size_t i = 0; i < count; ++i)
    {
        buttons[i].setIconPoints (shapeIconPoints (presets[i]));
        // Marks the first button without calling onSelect, so the canvas is not loaded from here.
        buttons[i].selected = i == 0;
        // The handler keeps its own copy of onSelect, so the caller's function object may go away
        // after this call.
        buttons[i].onClick = [onSelect, i] { onSelect (i); };
        parent.addAndMakeVisible (buttons[i]);
    }
}

void loadShapePreset (WaveformCanvas& canvas, WaveformIconButton* buttons, size_t count,
                      const std::vector<ShapePreset>& presets, size_t index)
{
    canvas.setPoints (presets[index].points);
    for (size_t i = 0; i < count; ++i)
    {
        buttons[i].selected = i == index;
        // Repaints the whole row, because the button that loses its mark has to be redrawn as
        // well.
        buttons[i].repaint();
    }
}
