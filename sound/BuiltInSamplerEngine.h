#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The built-in sampler: plays a loaded sample on the MPE member-channel voices and the
// channel-16 preview voice. Until a sample is loaded it renders silence.
class BuiltInSamplerEngine
{
public:
    BuiltInSamplerEngine() = default;

    // Not called while the audio thread renders through the engine.
    void setSampleRate (double rate);
    double getSampleRate() const noexcept { return sampleRate.load(); }

    // Audio thread. Clears the buffer and renders the loaded sample into it; the MIDI buffer is
    // left unchanged.
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

private:
    std::atomic<double> sampleRate { 44100.0 };

    JUCE_DECLARE_NON_COPYABLE (BuiltInSamplerEngine)
};
