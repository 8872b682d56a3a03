#pragma once

#include "TestInstrumentParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A small MPE instrument for tests that host a VST3: a few sine voices that follow each note's
// pitch bend, two parameters and an editor with a slider for each.
class TestInstrumentProcessor : public juce::AudioProcessor
{
public:
    TestInstrumentProcessor();
    ~TestInstrumentProcessor() override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return TestInstrument::name; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioParameterFloat* level = nullptr;
    juce::AudioParameterFloat* transpose = nullptr;

private:
    juce::MPESynthesiser synth;
    std::vector<juce::MPESynthesiserVoice*> voices; // owned by synth

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestInstrumentProcessor)
};
