#pragma once

#include "generators/DialogFrame.h"
#include "generators/StripDraggedDialog.h"
#include "generators/GlowButton.h"
#include "generators/PitchPointSliderLookAndFeel.h"
#include "generators/RhythmPatterns.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The rhythm gate: a list of patterns (built-in or imported from a MIDI file) and a gap. It
// cuts no notes itself: the owner asks gatePieces for each note on every onPreview.
class RhythmDialog : public StripDraggedDialog
{
public:
    RhythmDialog();
    ~RhythmDialog() override;

    std::function<void()> onPreview;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    std::vector<RhythmPreset> presets;
    int selectedPreset = 0;
    int hoveredPreset = -1;

    juce::Slider gapSlider;
    juce::Label gapCaption, gapValueLabel;
    GlowButton applyButton { "Apply", juce::Colour (DialogColours::green), GlowButton::checkMark };
    GlowButton cancelButton { "Cancel", juce::Colour (DialogColours::red), GlowButton::cross };
    GlowButton importButton { "Import .mid", juce::Colour (0xff6366f1), GlowButton::noIcon };

    std::vector<juce::Rectangle<int>> presetRowBounds;
    juce::Rectangle<float> patternPreviewBounds;

    // The pieces of a note starting at `offset` lasting `length` beats under the selected pattern.
    std::vector<std::pair<double, double>> gatePieces (double offset, double length) const;

    // Adds a pattern read from a MIDI file and selects it; false (and nothing changed) when the
    // file holds no complete note or cannot be read.
    bool importMidiFile (const juce::File& file);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

protected:
    void pressBelowStrip (const juce::MouseEvent&) override;

private:
    void openImportChooser();
    int rowAt (juce::Point<int> p) const;
    void preview();

    std::unique_ptr<juce::FileChooser> fileChooser;
    PitchPointSliderLookAndFeel sliderLookAndFeel;
};
