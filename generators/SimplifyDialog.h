#pragma once

#include "generators/GlowButton.h"
#include "generators/PitchPointSliderLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Picks how many points a simplified curve keeps; reports every slider change for a live
// preview, then Apply or Cancel. Computes nothing itself and cannot be moved.
class SimplifyDialog : public juce::Component
{
public:
    SimplifyDialog();
    ~SimplifyDialog() override;

    std::function<void (int)> onPointsChanged;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    juce::Label titleLabel, pointsLabel, summaryLabel;
    juce::Slider pointsSlider;

    // Caps the slider at min(n, 64) points (never below 2).
    void setMaxPoints (int n);
    // "12 points on 1 note" or "40 points across 3 notes".
    void setSummary (int noteCount, int pointCount);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    PitchPointSliderLookAndFeel sliderLookAndFeel;

public:
    GlowButton applyButton { "Apply", juce::Colour (0xff22c55e), GlowButton::checkMark };
    GlowButton cancelButton { "Cancel", juce::Colour (0xffef4444), GlowButton::cross };
};
