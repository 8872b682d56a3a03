/*
 * Passes the processor's calls on to the hosted plug-in, the built-in synth and sampler, and the
 * reference track. prepare and setPitchBendRange reach all three engines, whichever is in use,
 * while prepareEngine and render act on the one named by their argument. The reference track is
 * separate from that choice and is mixed in by its own call. Code that holds only a processor gets
 * back to this object through soundEngines.
 */
#include "hosting/SoundEngines.h"

#include "engine/Processor.h"
#include "sound/BuiltInSynthControls.h"
#include "sound/BuiltInSynthState.h"

// The pointer is tested and set without a lock, so two threads calling this for the first time
// could each create a catalogue.
PluginCatalog& SoundEngines::getPluginCatalog()
{
    if (pluginCatalog == nullptr)
        pluginCatalog = std::make_shared<PluginCatalog>();

    return *pluginCatalog;
}

void SoundEngines::prepare (double sampleRate, int blockSize)
{
    pluginHost.prepareToPlay (sampleRate, blockSize);
    builtInSynth.setSampleRate (sampleRate);
    builtInSampler.setSampleRate (sampleRate);
}

void SoundEngines::prepareEngine (SoundEngine engine, double sampleRate, int blockSize)
{
    switch (engine)
    {
        case SoundEngine::hostedPlugin:   pluginHost.prepareToPlay (sampleRate, blockSize); break;
        case SoundEngine::builtInSampler: builtInSampler.setSampleRate (sampleRate); break;
        case SoundEngine::builtInSynth:   builtInSynth.setSampleRate (sampleRate); break;
        case SoundEngine::none:           break;
    }
}

void SoundEngines::releaseResources()
{
    pluginHost.releaseResources();
}

void SoundEngines::unloadHostedPlugin()
{
    pluginHost.unloadPlugin();
}

bool SoundEngines::isHostedPluginLoaded() const
{
    return pluginHost.isPluginLoaded();
}

void SoundEngines::setPitchBendRange (double semitones)
{
    builtInSynth.setPitchBendRange (semitones);
    builtInSampler.setPitchBendRange (semitones);
    // The plug-in host takes whole semitones: the cast drops any fraction, so 2.5 would arrive as
    // 2, while the built-in engines receive 2.5.
    pluginHost.setPitchBendRange ((int) semitones);
}

void SoundEngines::setHostPlayHead (juce::AudioPlayHead* playHead)
{
    pluginHost.setPlayHead (playHead);
}

void SoundEngines::render (SoundEngine engine, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    switch (engine)
    {
        case SoundEngine::hostedPlugin:   pluginHost.processBlock (buffer, midi); break;
        case SoundEngine::builtInSampler: builtInSampler.renderBlock (buffer, midi); break;
        case SoundEngine::builtInSynth:   builtInSynth.renderBlock (buffer, midi); break;
        // With no engine the buffer has to be silenced here, or whatever it held on entry would be
        // heard.
        case SoundEngine::none:           buffer.clear(); break;
    }
}

// Must follow render for the same block, because render with SoundEngine::none clears the buffer
// and would wipe the track.
void SoundEngines::mixReferenceAudio (juce::AudioBuffer<float>& buffer, double beatAtBlockStart, double beatsPerSample)
{
    if (referenceAudio.playing.load() && referenceAudio.getNumSamples() > 0)
        referenceAudio.mixIntoBuffer (buffer, beatAtBlockStart, beatsPerSample);
}

void SoundEngines::setHostedParameter (int index, float value)
{
    pluginHost.setHostedParameter (index, value);
}

void SoundEngines::setBuiltInSynthControl (int control, float value)
{
    applyBuiltInSynthControl (builtInSynth, control, value);
}

// A name's position in the list is the control number that setBuiltInSynthControl expects.
juce::StringArray SoundEngines::getBuiltInSynthControlNames() const
{
    juce::StringArray names;
    for (int control = 0; control < numBuiltInSynthControls; ++control)
        names.add (getBuiltInSynthControlName (control));
    return names;
}

std::unique_ptr<juce::XmlElement> SoundEngines::saveHostedPluginState() const
{
    return pluginHost.saveHostedPluginState();
}

void SoundEngines::restoreHostedPluginState (const juce::XmlElement& element)
{
    pluginHost.restoreHostedPluginState (element);
}

// The leading :: picks the free function; the plain name would find this member, which does not
// take two arguments.
void SoundEngines::writeBuiltInSynthState (XmlStreamWriter& root) const
{
    ::writeBuiltInSynthState (root, builtInSynth);
}

void SoundEngines::restoreBuiltInSynthState (pugi::xml_node root)
{
    ::restoreBuiltInSynthState (root, builtInSynth);
}

std::unique_ptr<SoundBackend> createSoundEngines()
{
    return std::make_unique<SoundEngines>();
}

SoundEngines& soundEngines (KestreluneAudioProcessor& processor)
{
    // The cast gives null when the processor has some other backend. jassert checks this in debug
    // builds only, so callers must meet the precondition themselves.
    auto* engines = dynamic_cast<SoundEngines*> (&processor.getSoundBackend());
    jassert (engines != nullptr); // a processor made before the program's parts were installed
    return *engines;
}

