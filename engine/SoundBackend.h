#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include <pugixml.hpp>

class XmlStreamWriter;

// Where a block's MIDI is sounded: the hosted plug-in when one is loaded, else the chosen
// built-in engine, else nothing.
enum class SoundEngine
{
    none,
    builtInSynth,
    builtInSampler,
    hostedPlugin
};

// The processor's sound engines as the processor sees them: the built-in synth and sampler, the
// reference track and the hosted plug-in live in the layers above, behind this interface, so
// the processor depends on none of them.
//
// Threads: render, mixReferenceAudio, setPitchBendRange and setHostPlayHead run on the audio
// thread (or on an export's thread while the audio thread is kept out) and neither allocate nor
// wait; setHostedParameter and setBuiltInSynthControl may come from any thread; the rest is the
// message thread's.
class SoundBackend
{
public:
    virtual ~SoundBackend() = default;

    // Every engine at the host's rate and block size.
    virtual void prepare (double sampleRate, int blockSize) = 0;
    // One engine at another rate (an export renders at its own and goes back to the live one).
    virtual void prepareEngine (SoundEngine engine, double sampleRate, int blockSize) = 0;
    virtual void releaseResources() = 0;
    virtual void unloadHostedPlugin() = 0;

    virtual bool isHostedPluginLoaded() const = 0;

    // Audio thread.
    virtual void setPitchBendRange (double semitones) = 0;
    virtual void setHostPlayHead (juce::AudioPlayHead* playHead) = 0;
    virtual void render (SoundEngine engine, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) = 0;
    // Adds the reference track, when it plays, from the block's first beat on.
    virtual void mixReferenceAudio (juce::AudioBuffer<float>& buffer, double beatAtBlockStart, double beatsPerSample) = 0;

    // Host automation: a hosted parameter by index (ignored beyond the plug-in's parameters), or
    // one of the built-in synth's controls.
    virtual void setHostedParameter (int index, float value) = 0;
    virtual void setBuiltInSynthControl (int control, float value) = 0;
    virtual juce::StringArray getBuiltInSynthControlNames() const = 0;

    // The saved state's parts that belong to the engines: the hosted plug-in as its own element,
    // the built-in synth's settings as attributes of the state's root.
    virtual std::unique_ptr<juce::XmlElement> saveHostedPluginState() const = 0;
    virtual void restoreHostedPluginState (const juce::XmlElement& element) = 0;
    virtual void writeBuiltInSynthState (XmlStreamWriter& root) const = 0;
    virtual void restoreBuiltInSynthState (pugi::xml_node root) = 0;
};
