#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Hosts one VST3 synth in a processor graph (MIDI in -> plug-in -> audio out) so the
// processor's MPE output can play through it. Everything runs on the message thread except
// setPlayHead, processBlock and the loaded test, which the audio thread uses.
class PluginHost
{
public:
    using CompletionCallback = std::function<void (bool success, const juce::String& message)>;

    PluginHost();
    ~PluginHost();

    bool isPluginLoaded() const noexcept { return loaded.load(); }

    // Probes the file for a VST3 type and starts creating it asynchronously; onDone is called on
    // the message thread with the result (or at once when the file holds no plug-in).
    void loadHostedPlugin (const juce::String& path, CompletionCallback onDone);

    // Unloads the current plug-in and starts the asynchronous creation of the described one.
    void createHostedPluginInstance (const juce::PluginDescription& description, CompletionCallback onDone);

    // Moves the path to the front of recentPaths (newest first, at most 10).
    void rememberRecentPluginPath (const juce::String& path);

    // Queues the MPE configuration (lower zone, 15 member channels) for the next block.
    void sendMpeConfiguration();

    void prepareToPlay (double sampleRate, int blockSize);
    void releaseResources();
    bool isPrepared() const noexcept { return prepared.load(); }

    // Audio thread.
    void setPlayHead (juce::AudioPlayHead* playHead);

    // Audio thread. Renders the block through the hosted plug-in, or clears the audio when
    // nothing is loaded. The caller's MIDI buffer is left unchanged.
    void processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    void unloadPlugin();

    juce::AudioProcessor* getHostedProcessor() const;
    juce::AudioProcessorEditor* getPluginEditor();
    juce::String getPluginName() const;
    juce::String getFilePath() const { return filePath; }

    // The hosted plug-in's parameter count, 0 when nothing is loaded. Callable from any thread;
    // a call that meets a plug-in being swapped out reports 0.
    int getHostedParameterCount() const;

    // Sets the hosted parameter by index with a plain value set (no change gesture), for the
    // parameter slots; callable from the host's automation thread. An index at or beyond the
    // parameter count, or an empty host, does nothing. Never waits: a call that meets a plug-in
    // being swapped out is dropped.
    void setHostedParameter (int index, float value);

    // A new "HostedPlugin" element, never null.
    std::unique_ptr<juce::XmlElement> saveHostedPluginState() const;

    // Acts only on an element tagged exactly "HostedPlugin".
    void restoreHostedPluginState (const juce::XmlElement& element);

    // Recently loaded plug-in files, newest first, at most 10 (a restored document may hold more
    // until the next load).
    juce::StringArray recentPaths;

    static constexpr int maxRecentPaths = 10;

private:
    using NodeID = juce::AudioProcessorGraph::NodeID;

    void finishCreation (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                         const juce::PluginDescription& description, const CompletionCallback& onDone);
    void removePluginNode();
    static void prepareInstanceBuses (juce::AudioPluginInstance& instance);

    juce::AudioProcessorGraph graph;
    juce::AudioPluginFormatManager formatManager;
    NodeID midiInputNodeId { 1 };
    NodeID audioOutputNodeId { 2 };
    NodeID pluginNodeId { 100 };
    juce::uint32 nextNodeId = 100;
    juce::AudioProcessorGraph::Node::Ptr pluginNode;
    std::atomic<juce::AudioProcessor*> hostedProcessor { nullptr }; // the node's processor while loaded
    // Keeps a plug-in from being freed while the automation thread sets one of its parameters.
    mutable juce::SpinLock parameterLock;
    std::atomic<bool> loaded { false };
    juce::PluginDescription pluginDescription;
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::atomic<bool> prepared { false };

    juce::MidiBuffer processingMidi;   // audio thread only
    juce::MidiBuffer queuedMidi;       // guarded by queueMutex
    std::mutex queueMutex;
    std::atomic<bool> queuedMidiPending { false };

    juce::String filePath;

    // Lets a creation that finishes after this host is gone find out and do nothing.
    std::shared_ptr<PluginHost*> aliveToken;

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};
