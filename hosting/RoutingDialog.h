#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class KestreluneAudioProcessor;

// The MIDI routing overlay: where the rendered MPE goes ("MIDI Output", "Internal Audio") and
// which output pitch-bend range it uses. It covers the whole editor; every click is written to
// the processor at once (through onChange, or directly when no onChange is set).
class RoutingDialog : public juce::Component
{
public:
    explicit RoutingDialog (KestreluneAudioProcessor& processor);
    ~RoutingDialog() override;

    static constexpr std::array<int, 4> rangeChoices { 2, 12, 24, 48 };

    // Copies the processor's midiOutputEnabled, internalAudioEnabled and mpePitchBendRange.
    void syncFromProcessor();
    // Writes the three values into the processor (atomic stores).
    void applyToProcessor();

    // Called after every change made by a click; when empty the dialog applies it itself.
    std::function<void()> onChange;
    // Called by the close cross, Escape, or a click outside the card.
    std::function<void()> onClose;

    bool midiOutput = true;
    bool internalAudio = true;
    int bendRange = 48;

    // Hit areas, written by paint.
    juce::Rectangle<float> cardBounds, closeBounds;
    std::array<juce::Rectangle<float>, 2> toggleBounds {};
    std::array<juce::Rectangle<float>, 4> rangeButtonBounds {};

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // The card's area for a dialog of the given size (also what paint records).
    static juce::Rectangle<float> cardAreaFor (int width, int height);

private:
    void changed();
    void close();
    void layoutHitAreas();

    KestreluneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingDialog)
};
