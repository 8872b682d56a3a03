#include "sound/BuiltInSamplerEngine.h"

void BuiltInSamplerEngine::setSampleRate (double rate)
{
    sampleRate.store (rate);
}

void BuiltInSamplerEngine::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer&)
{
    // No sample can be loaded yet, so every voice is silent.
    buffer.clear();
}
