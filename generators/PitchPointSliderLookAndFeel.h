#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the dialogs' horizontal sliders: a thin white track, filled up to the thumb,
// and a round green thumb with a glint that lightens while the slider is held. Other slider
// styles keep the framework's look. A dialog owns one and gives its sliders their default
// look back before it is destroyed.
class PitchPointSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 thumbColour = 0xff22c55e;
    static constexpr juce::uint32 heldThumbColour = 0xff61d58c;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
};
