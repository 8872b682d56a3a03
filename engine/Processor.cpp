#include "engine/Processor.h"

KestreluneAudioProcessor::KestreluneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

KestreluneAudioProcessor::~KestreluneAudioProcessor() = default;

void KestreluneAudioProcessor::prepareToPlay (double, int) {}
void KestreluneAudioProcessor::releaseResources() {}

bool KestreluneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.isEmpty()
        && layouts.outputBuses.size() == 1
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void KestreluneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* KestreluneAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool KestreluneAudioProcessor::hasEditor() const { return true; }
const juce::String KestreluneAudioProcessor::getName() const { return "Kestrelune"; }
bool KestreluneAudioProcessor::acceptsMidi() const { return true; }
bool KestreluneAudioProcessor::producesMidi() const { return true; }
bool KestreluneAudioProcessor::isMidiEffect() const { return false; }
bool KestreluneAudioProcessor::supportsMPE() const { return true; }
double KestreluneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
int KestreluneAudioProcessor::getNumPrograms() { return 1; }
int KestreluneAudioProcessor::getCurrentProgram() { return 0; }
void KestreluneAudioProcessor::setCurrentProgram (int) {}
const juce::String KestreluneAudioProcessor::getProgramName (int) { return {}; }
void KestreluneAudioProcessor::changeProgramName (int, const juce::String&) {}
void KestreluneAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void KestreluneAudioProcessor::setStateInformation (const void*, int) {}
