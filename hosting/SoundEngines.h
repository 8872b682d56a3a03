#pragma once

#include "engine/SoundBackend.h"
#include "hosting/PluginCatalog.h"
#include "hosting/PluginHost.h"
#include "sound/BuiltInSamplerEngine.h"
#include "sound/BuiltInSynthEngine.h"
#include "sound/ReferenceAudio.h"

#include <memory>

class KestreluneAudioProcessor;

// The processor's sound engines: the built-in synth and sampler, the reference track, the
// hosted plug-in and the catalogue of plug-ins found on this machine. The processor reaches
// them through SoundBackend; the editor, the panels and the tests through soundEngines().
class SoundEngines final : public SoundBackend
{
public:
    SoundEngines() = default;

    // Members in construction order.
    PluginHost pluginHost;
    BuiltInSynthEngine builtInSynth;
    BuiltInSamplerEngine builtInSampler;
    ReferenceAudio referenceAudio;

    // Created on first use (message thread).
    PluginCatalog& getPluginCatalog();

    void prepare (double sampleRate, int blockSize) override;
    void prepareEngine (SoundEngine engine, double sampleRate, int blockSize) override;
    void releaseResources() override;
    void unloadHostedPlugin() override;
    bool isHostedPluginLoaded() const override;

    void setPitchBendRange (double semitones) override;
    void setHostPlayHead (juce::AudioPlayHead* playHead) override;
    void render (SoundEngine engine, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) override;
    void mixReferenceAudio (juce::AudioBuffer<float>& buffer, double beatAtBlockStart, double beatsPerSample) override;

    void setHostedParameter (int index, float value) override;
    void setBuiltInSynthControl (int control, float value) override;
    juce::StringArray getBuiltInSynthControlNames() const override;

    std::unique_ptr<juce::XmlElement> saveHostedPluginState() const override;
    void restoreHostedPluginState (const juce::XmlElement& element) override;
    void writeBuiltInSynthState (XmlStreamWriter& root) const override;
    void restoreBuiltInSynthState (pugi::xml_node root) override;

private:
    std::shared_ptr<PluginCatalog> pluginCatalog;

    JUCE_DECLARE_NON_COPYABLE (SoundEngines)
};

// The engines that make a processor sound; installed as its sound backend (see ProcessorParts).
std::unique_ptr<SoundBackend> createSoundEngines();

// A processor's engines. The processor must have been made with createSoundEngines (every
// processor is once the program's parts are installed).
SoundEngines& soundEngines (KestreluneAudioProcessor& processor);
