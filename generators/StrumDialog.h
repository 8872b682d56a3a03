#pragma once

#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"
#include "generators/GlowButton.h"
#include "generators/PitchPointSliderLookAndFeel.h"
#include "generators/StrumShapes.h"
#include "generators/WaveformCanvas.h"
#include "generators/WaveformIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The settings of a strum: spread amount, order, note ends and a timing curve. It computes
// nothing: every change calls onPreview and the owner reads the members. Opens at 1/8 beat,
// Up, Maintain, the even spread and seed 42.
class StrumDialog : public StripDraggedDialog
{
public:
    StrumDialog();
    ~StrumDialog() override;

    std::function<void()> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    int direction = strumUp;
    int endMode = strumMaintain;
    double amount = 0.125;
    bool amountFromSlider = false;
    double bpm = 120.0;
    int seed = 42;

    WaveformCanvas timingCanvas;
    std::array<WaveformIconButton, 3> curvePresetButtons;
    juce::Label amountCaption, amountValueLabel;
    juce::Slider amountSlider;
    GlowButton applyButton { "Apply", juce::Colour (DialogColours::green), GlowButton::checkMark };
    GlowButton cancelButton { "Cancel", juce::Colour (DialogColours::red), GlowButton::cross };

    juce::Rectangle<float> upPill, downPill, randomPill, maintainPill, extendPill, endModeCaption, chipRow;
    int directionCaptionY = 58;
    std::array<int, 3> dividerYs { 210, 254, 298 };

    void updateAmountLabel();
    juce::Rectangle<float> chipBounds (size_t index) const;

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void pressBelowStrip (const juce::MouseEvent&) override;

private:
    void preview();
    void selectPreset (size_t index);

    PitchPointSliderLookAndFeel sliderLookAndFeel;
};
