#pragma once

#include "engine/NoteData.h"
#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"
#include "generators/GlowButton.h"
#include "generators/PitchPointSliderLookAndFeel.h"
#include "generators/WaveformCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Stacks detuned copies of a note. Every control change rebuilds the voice notes and hands them
// to onPreview; the owner stores them. Opens at 3 voices, 2.00 st and a flat full-depth curve.
class UnisonDialog : public StripDraggedDialog
{
public:
    UnisonDialog();
    ~UnisonDialog() override;

    std::function<void (std::vector<NoteData>)> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    NoteData sourceNote;
    bool useCents = false;
    int voiceStripY = 0;
    int voiceStripHeight = 36;

    juce::Slider voicesSlider;
    juce::Slider detuneSlider;
    juce::Label voicesCaption;
    juce::Label detuneCaption;
    juce::Label voicesValueLabel;
    juce::Label detuneValueLabel;
    juce::TextButton semitonesButton { "Semitones" };
    juce::TextButton centsButton { "Cents" };
    WaveformCanvas depthCanvas;
    juce::Label depthCaption;
    GlowButton applyButton { "Apply", juce::Colour (DialogColours::green), GlowButton::checkMark };
    GlowButton cancelButton { "Cancel", juce::Colour (DialogColours::red), GlowButton::cross };

    void generateAndPreview();
    // Shows the detune in cents or semitones, converting the value; the unit already shown
    // changes nothing.
    void setUnit (bool cents);
    void updateDetuneLabel();

    int voiceCount() const;
    double detuneSemitones() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void showUnit (bool cents);

    PitchPointSliderLookAndFeel sliderLookAndFeel;
};
