#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class BuiltInSynthEngine;

// The built-in synth's editor panel on the Synth tab. It shows every setting of the engine as
// a control, writes a change to the engine's setter at once and keeps no copy of the settings:
// its 33 ms timer reads them back, so changes made by host automation show too.
class BuiltInSynthPanel : public juce::Component,
                          public juce::Timer
{
public:
    BuiltInSynthPanel();
    ~BuiltInSynthPanel() override;

    // The processor's built-in synth, not owned; null until the editor sets it. Without an
    // engine the panel shows only its background and its controls change nothing.
    BuiltInSynthEngine* engine = nullptr;
    void setEngine (BuiltInSynthEngine& newEngine);

    // Callbacks set by the editor; an empty callback is not called.
    std::function<void()> onClose;            // close the panel
    std::function<void()> onSwitchToSampler;  // the "Sampler" tab
    std::function<void()> onOpenRouting;      // the routing dialog

    // Mirrors the processor's MIDI-output switch on the routing button.
    void setMidiOutputEnabled (bool enabled);
    bool isMidiOutputEnabled() const noexcept { return midiOutputEnabled; }

    // Reads every setting from the engine into the controls (no setter is called).
    void refreshFromEngine();

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // One labelled rotary control bound to an engine setting (the slider's change handler
    // writes the setting).
    struct Knob
    {
        juce::String name;
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<juce::Label> label;
        std::function<double (const BuiltInSynthEngine&)> read;
    };

    // The knob of that name ("Octave", "Semitones", "Unison", "Detune", "Level", "Attack",
    // "Hold", "Decay", "Sustain", "Release", "Cutoff", "Resonance", "Drive"), or null.
    juce::Slider* findKnob (const juce::String& name) const;

    juce::ComboBox waveformBox;      // 0 sine .. 4 pulse (item id = waveform + 1)
    juce::ToggleButton filterToggle { "Filter" };
    juce::ComboBox filterTypeBox;    // 0 "LP 12" .. 4 "Notch" (item id = type + 1)
    juce::TextButton samplerTabButton { "Sampler" };
    juce::TextButton routingButton { "MIDI Routing" };
    juce::TextButton closeButton { "Close" };

private:
    void addKnob (const juce::String& name, double min, double max, double step,
                  std::function<double (const BuiltInSynthEngine&)> read,
                  std::function<void (BuiltInSynthEngine&, double)> write);
    void updateRoutingButton();

    std::vector<Knob> knobs;
    bool midiOutputEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSynthPanel)
};
