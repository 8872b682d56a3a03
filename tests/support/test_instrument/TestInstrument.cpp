/*
 * A sine synthesiser plugin built on JUCE's MPE synthesiser, with a level and a transpose
 * parameter. The processor's constructor creates both parameters first and then the voices, which
 * hold references to them and read them on each render call. The editor's sliders are attached to
 * the same parameters, and the saved state stores their values as XML. Notes reach the voices
 * through the synthesiser in processBlock, and a count of live processors can be read through an
 * exported C function.
 */
#include "TestInstrument.h"

#include <atomic>
#include <cmath>

namespace
{
// Atomic, so processors may be created or destroyed on one thread while another reads the count.
std::atomic<int> liveInstances { 0 };

// Ramps each note in and out over a few milliseconds so starts and ends do not click.
constexpr double rampSeconds = 0.002;

// One sounding note, whose gain moves in a straight line towards targetGain. The voice frees
// itself only once both are zero. It keeps references to the parameters, so they must outlive it.
class SineVoice : public juce::MPESynthesiserVoice
{
public:
    SineVoice (const juce::AudioParameterFloat& levelIn, const juce::AudioParameterFloat& transposeIn)
        : level (levelIn), transpose (transposeIn)
    {
    }

    void noteStarted() override
    {
        phase = 0.0;
        gain = 0.0;
        targetGain = 1.0;
    }

    void noteStopped (bool allowTailOff) override
    {
        // With a tail the note stays current, so rendering goes on until the ramp reaches zero and
        // clears it there.
        if (allowTailOff)
        {
            targetGain = 0.0;
            return;
        }

        // Without a tail no further render can finish the note, so it is cleared at once.
        gain = targetGain = 0.0;
        clearCurrentNote();
    }

    void notePressureChanged() override {}
    // Nothing to do here: the next render call reads the bent frequency from the current note.
    void notePitchbendChanged() override {}
    void noteTimbreChanged() override {}
    void noteKeyStateChanged() override {}

    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override
    {
        if (! isActive())
            return;

        // The fallback keeps the divisions below valid before a rate has been set.
        const double rate = currentSampleRate > 0.0 ? currentSampleRate : 44100.0;
        // Twelve semitones double the frequency: 440 Hz with a transpose of 12 gives 880 Hz.
        const double frequency = currentlyPlayingNote.getFrequencyInHertz() * std::pow (2.0, transpose.get() / 12.0);
        const double step = juce::MathConstants<double>::twoPi * frequency / rate;
        // Gain change per sample: at 48000 Hz the ramp lasts 0.002 * 48000 = 96 samples, so each
        // step is 1/96.
        const double rampStep = 1.0 / (rampSeconds * rate);
        const double peak = TestInstrument::voicePeak * level.get();

        for (int i = startSample; i < startSample + numSamples; ++i)
        {
            // Limiting each step to the target makes the gain land on exactly 0.0, which the
            // equality test below relies on.
            gain = targetGain > gain ? juce::jmin (targetGain, gain + rampStep) : juce::jmax (targetGain, gain - rampStep);
            const auto sample = (float) (peak * gain * std::sin (phase));
            // Wrapping keeps the phase small, so a long note does not lose precision.
            phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);

            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                output.addSample (channel, i, sample);

            // A starting note also has zero gain, but its target is 1.0, so only a finished
            // release ends here.
            if (targetGain == 0.0 && gain == 0.0)
            {
                clearCurrentNote();
                return;
            }
        }
    }

private:
    const juce::AudioParameterFloat& level;
    const juce::AudioParameterFloat& transpose;
    double phase = 0.0;
    double gain = 0.0;
    double targetGain = 0.0;
};

class TestInstrumentEditor : public juce::AudioProcessorEditor
{
public:
    explicit TestInstrumentEditor (TestInstrumentProcessor& processor)
        : juce::AudioProcessorEditor (processor),
          levelAttachment (*processor.level, levelSlider),
          transposeAttachment (*processor.transpose, transposeSlider)
    {
        for (auto* label : { &levelLabel, &transposeLabel })
            addAndMakeVisible (*label);
        for (auto* slider : { &levelSlider, &transposeSlider })
            addAndMakeVisible (*slider);

        levelLabel.setText ("Level", juce::dontSendNotification);
        transposeLabel.setText ("Transpose", juce::dontSendNotification);
        setSize (320, 90);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }

    void resized() override
    {
        auto area = getLocalBounds().reduced (8);
        auto row = [&area] { return area.removeFromTop (area.getHeight() / 2 + 1); };

        for (auto [label, slider] : { std::pair { &levelLabel, &levelSlider }, std::pair { &transposeLabel, &transposeSlider } })
        {
            auto bounds = row();
            label->setBounds (bounds.removeFromLeft (80));
            slider->setBounds (bounds);
        }
    }

private:
    juce::Label levelLabel, transposeLabel;
    juce::Slider levelSlider, transposeSlider;
    // Declared after the sliders, so they are built after them and destroyed before them; each
    // attachment refers to its slider.
    juce::SliderParameterAttachment levelAttachment, transposeAttachment;
};
} // namespace

TestInstrumentProcessor::TestInstrumentProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    ++liveInstances;
    auto levelParameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                                       juce::NormalisableRange<float> (0.0f, 1.0f),
                                                                       TestInstrument::defaultLevel);
    auto transposeParameter = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "transpose", 1 }, "Transpose",
        juce::NormalisableRange<float> (TestInstrument::minTranspose, TestInstrument::maxTranspose),
        TestInstrument::defaultTranspose);
    // The plain pointers are taken before release() hands ownership to the processor, which keeps
    // the parameters for its lifetime.
    level = levelParameter.get();
    transpose = transposeParameter.get();
    addParameter (levelParameter.release());
    addParameter (transposeParameter.release());

    // Starts as an MPE lower zone, as a controller or host that sends no configuration expects.
    juce::MPEZoneLayout layout;
    // Channel 1 is the zone's master, and the 15 member channels are 2 to 16.
    layout.setLowerZone (15);
    synth.setZoneLayout (layout);

    for (int i = 0; i < TestInstrument::numVoices; ++i)
    {
        auto voice = std::make_unique<SineVoice> (*level, *transpose);
        // The synthesiser owns the voice; this list only borrows it, so that prepareToPlay can
        // reach it.
        voices.push_back (voice.get());
        synth.addVoice (voice.release());
    }
}

void TestInstrumentProcessor::prepareToPlay (double sampleRate, int)
{
    // The synthesiser's own rate setter ends sounding notes under its voice lock and then takes
    // the note lock, the reverse of the order notes arrive in; the rate is set without it.
    synth.juce::MPESynthesiserBase::setCurrentPlaybackSampleRate (sampleRate);
    // The base class setter does not reach the voices, so each is given the rate here.
    for (auto* voice : voices)
        voice->setCurrentSampleRate (sampleRate);
}

void TestInstrumentProcessor::releaseResources() {}

void TestInstrumentProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Voices add their samples to the buffer, so it must start silent.
    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
    midi.clear();
}

juce::AudioProcessorEditor* TestInstrumentProcessor::createEditor()
{
    return new TestInstrumentEditor (*this);
}

void TestInstrumentProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state ("TestInstrumentState");
    state.setAttribute ("level", (double) level->get());
    state.setAttribute ("transpose", (double) transpose->get());
    copyXmlToBinary (state, destData);
}

void TestInstrumentProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = getXmlFromBinary (data, sizeInBytes);
    // Data that does not parse or has another root tag leaves both parameters as they were.
    if (state == nullptr || ! state->hasTagName ("TestInstrumentState"))
        return;

    // The state holds real values, while the host-notifying setter takes 0 to 1, hence the
    // conversion. A missing attribute leaves its parameter unchanged.
    for (auto [parameter, key] : { std::pair { level, "level" }, std::pair { transpose, "transpose" } })
        if (state->hasAttribute (key))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) state->getDoubleAttribute (key)));
}

TestInstrumentProcessor::~TestInstrumentProcessor()
{
    --liveInstances;
}

// C linkage and default visibility keep the symbol findable by its plain name in the loaded
// library.
extern "C" __attribute__ ((visibility ("default"))) int kestreluneTestInstrumentLiveInstances()
{
    return liveInstances.load();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestInstrumentProcessor();
}
