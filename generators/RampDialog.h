/*
 * Declares a dialog whose settings are public fields, read by its owner and changed by the
 * dialog's own controls. Curves go out through onPreview for the sample note described by
 * noteLength and basePitch, while onApply and onCancel carry no data, so the owner fetches what it
 * needs when they arrive.
 */
#pragma once

#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"
#include "generators/GlowButton.h"
#include "generators/PitchPointSliderLookAndFeel.h"
#include "generators/RampShapes.h"
#include "generators/WaveformCanvas.h"
#include "generators/WaveformIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// Shapes pitch ramps into the start or the end of notes. It holds no notes: the owner asks
// buildRampPoints once per note and reads the settings. Opens at 7 st over one beat.
class RampDialog : public StripDraggedDialog
{
public:
    RampDialog();
    ~RampDialog() override;

    std::function<void (std::vector<PitchPoint>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    // In beats. The 0.25 lasts until the time slider's first notification, sent from the
    // constructor, sets it to 1.
    double rampTime = 0.25;
    bool extendMidi = false;
    bool freeTime = true;
    bool atEnd = false;
    bool randomDepth = false;
    int seed = 0;
    double noteLength = 4.0;
    double basePitch = 0.0;
    double bpm = 120.0;

    WaveformCanvas shapeCanvas;
    std::array<WaveformIconButton, 5> presetButtons;
    juce::Label depthCaption, depthValueLabel, timeCaption, timeValueLabel;
    juce::Slider depthSlider, timeSlider;
    GlowButton applyButton { "Apply", juce::Colour (DialogColours::green), GlowButton::checkMark };
    GlowButton cancelButton { "Cancel", juce::Colour (DialogColours::red), GlowButton::cross };

    // Filled by resized, so they are empty until the first layout; timeChipRow is also empty while
    // freeTime is set.
    juce::Rectangle<float> timeChipRow, modeToggle, extendCaptionArea, extendOnPill, extendOffPill, randCaptionArea,
        randOnPill, randOffPill, newSeedButton, startPill, endPill;

    std::vector<PitchPoint> buildRampPoints (double length, double pitch) const;
    void generateAndPreview();
    void updateTimeLabel();

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void pressBelowStrip (const juce::MouseEvent&) override;

private:
    void selectPreset (size_t index);
    juce::Rectangle<float> chipBounds (size_t index) const;

    // A further slider given this look must also be detached in the destructor.
    PitchPointSliderLookAndFeel sliderLookAndFeel;
};
