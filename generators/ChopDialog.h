#pragma once

#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"
#include "generators/GlowButton.h"
#include "generators/PitchPointSliderLookAndFeel.h"
#include "generators/WaveformCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Decides how notes are cut into slices: count, spread (Speed), silent share (Gap and Gap Curve),
// loudness (Velocity) and whether the slices follow the pitch curve. It computes only the slice
// boundaries; the owner reads the controls.
class ChopDialog : public StripDraggedDialog
{
public:
    ChopDialog();
    ~ChopDialog() override;

    std::function<void (std::vector<double>)> onPreview;
    std::function<void()> onSave;
    std::function<void()> onBake;
    std::function<void()> onCancel;

    juce::Slider slicesSlider;
    juce::Label slicesCaption, slicesValueLabel;
    WaveformCanvas speedCanvas;
    juce::Label speedCaption;
    juce::Slider gapSlider;
    juce::Label gapCaption, gapValueLabel;
    WaveformCanvas velocityCanvas;
    juce::Label velocityCaption;
    WaveformCanvas gapCurveCanvas;
    juce::Label gapCurveCaption;
    GlowButton saveButton { "Save", juce::Colour (DialogColours::green), GlowButton::checkMark };
    GlowButton bakeButton { "Bake", juce::Colour (DialogColours::darkAmber), GlowButton::checkMark };
    GlowButton cancelButton { "Cancel", juce::Colour (DialogColours::red), GlowButton::cross };
    juce::TextButton followCurveToggle { "Follow Curve" };

    std::vector<double> slicePositions;

    int sliceCount() const { return (int) slicesSlider.getValue(); }
    double gapFraction() const { return gapSlider.getValue() / 100.0; }

    std::vector<double> computeSlicePositions() const;
    void generateAndPreview();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    static constexpr int sectionHeights[] = { 52, 180, 308, 400 };

    PitchPointSliderLookAndFeel sliderLookAndFeel;
};
