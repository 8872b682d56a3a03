#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The card that tells the user, step by step, how to set a synth up for MPE: the guide text
// split at commas into numbered steps on a card centred over a darkened owner, with a close
// glyph and an "OK" button. The close glyph, OK, a click outside the card, Escape and Return
// call onClose; the owner then removes and destroys the dialog.
class MpeGuideDialog : public juce::Component
{
public:
    MpeGuideDialog (const juce::String& synthName, const juce::String& guideText);

    std::function<void()> onClose;

    juce::String synthName;
    juce::StringArray steps;                 // at least one
    juce::Rectangle<float> cardArea;         // as last painted
    juce::Rectangle<float> closeGlyphArea;
    juce::Rectangle<float> okButtonArea;

    // Steps of a guide text: the non-blank pieces between commas, trimmed; the whole text when
    // there is none.
    static juce::StringArray splitSteps (const juce::String& guideText);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MpeGuideDialog)
};
