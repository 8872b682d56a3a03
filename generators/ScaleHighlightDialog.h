#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The piano roll's five scale settings: highlight on/off, root, scale, predictor and lock. Every
// change is live (onChange); "Done" closes (onDone). Drawn and hit-tested by hand with one
// geometry.
class ScaleHighlightDialog : public juce::Component
{
public:
    ~ScaleHighlightDialog() override;

    std::function<void()> onDone;
    std::function<void()> onChange;

    bool enabled = false;
    int rootNote = 0;
    int scaleIndex = 0;
    bool predictor = false;
    bool lockToScale = false;

    juce::Rectangle<float> doneButtonBounds;

    // The button grids for a dialog of this width.
    static juce::Rectangle<float> rootButtonBounds (int index, int width);
    static juce::Rectangle<float> scaleButtonBounds (int index, int width);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

// One labelled On/Off row at (x, y). A colour that is not opaque stands for the theme's accent.
void drawToggleRow (juce::Graphics& g, int x, int y, const juce::String& label, bool on, juce::Colour colour);

// The pill of the row at (rowX, rowY) under (x, y): true for On, false for Off, nothing elsewhere.
// Pressing a pill sets its state, so "On" leaves a row that is on as it is.
std::optional<bool> toggleRowChoice (float x, float y, int rowX, int rowY);
