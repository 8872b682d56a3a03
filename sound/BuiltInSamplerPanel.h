#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BuiltInSamplerEngine;

// The built-in sampler's editor panel on the Synth tab. Built with its 50 ms timer running,
// which refreshes what the panel shows of the engine.
class BuiltInSamplerPanel : public juce::Component,
                            public juce::Timer
{
public:
    BuiltInSamplerPanel();
    ~BuiltInSamplerPanel() override;

    // The processor's sampler, not owned; null until the editor sets it.
    BuiltInSamplerEngine* engine = nullptr;
    void setEngine (BuiltInSamplerEngine& newEngine);

    // Callbacks set by the editor; an empty callback is not called.
    std::function<void()> onClose;          // close the panel
    std::function<void()> onSwitchToSynth;  // the "Synth" tab

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    juce::TextButton synthTabButton { "Synth" };
    juce::TextButton closeButton { "Close" };

private:
    double shownSampleRate = 0.0; // the engine's rate as last painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSamplerPanel)
};
