#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Hosts one VST3 synth in a processor graph (MIDI in -> plug-in -> audio out) so the
// processor's MPE output can play through it. Everything runs on the message thread except
// setPlayHead, processBlock and the loaded test, which the audio thread uses, and the
// parameter and saved-state calls, which any thread may make.
//
// The audio thread never waits: it renders only when it can take the graph's callback lock at
// once, so suspending the graph on the message thread waits for a running block to end and
// keeps the next one out while nodes change. Parameter calls from other threads announce
// themselves in a counter that an unload waits on before the plug-in can go.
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

    // Audio thread (or an export's thread while the audio thread is kept out): the pitch-bend
    // range, in semitones, that the member channels' bends are sent with. The plug-in is told it
    // over two blocks: the framework's VST3 hosting hands controllers over as parameter values,
    // one per controller per block, so an RPN's select and its data entry that share a block can
    // reach the plug-in in either order. The select (CC 101, CC 100) goes with one block and the
    // data entry (CC 6, CC 38) with the next, on each member channel 2..15, after every change
    // of the range, every load and preparation of a plug-in, and every block that carries an
    // MPE configuration (which may set the synth's zone, and so its bend range, afresh).
    void setPitchBendRange (int semitones) noexcept { wantedBendRange.store (semitones); }

    // Called on the message thread just before the hosted instance goes (an unload, another
    // load, a restored or opened document's plug-in, the host's end), while it still exists:
    // whoever shows the instance's editor deletes it here. The editor window sets it while it
    // is open.
    std::function<void()> beforePluginRemoved;

    void prepareToPlay (double sampleRate, int blockSize);
    void releaseResources();
    // Between prepareToPlay and releaseResources; only then does processBlock render.
    std::atomic<bool> prepared { false };

    // Audio thread.
    void setPlayHead (juce::AudioPlayHead* playHead);

    // Audio thread. Renders the block through the hosted plug-in, or clears the audio when
    // nothing is loaded. The caller's MIDI buffer is left unchanged.
    void processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi);

    void unloadPlugin();

    juce::AudioProcessor* getHostedProcessor() const;
    juce::AudioProcessorEditor* getPluginEditor();
    juce::String getPluginName() const;

    // Sets the hosted parameter by index with a plain value set (no change gesture), for the
    // parameter slots; callable from the host's automation thread. An index at or beyond the
    // parameter count, or an empty host, does nothing. Never waits: a call that meets a plug-in
    // being swapped out is dropped.
    void setHostedParameter (int index, float value);

    // A new "HostedPlugin" element, never null. Any thread: off the message thread, a loaded
    // plug-in's own state is taken while the message thread is held between two of its messages
    // (so it cannot switch or unload the plug-in meanwhile).
    std::unique_ptr<juce::XmlElement> saveHostedPluginState() const;

    // Acts only on an element tagged exactly "HostedPlugin". A plug-in file outside the VST3
    // folders (see PluginFolders) is not loaded. Until the document's plug-in is loaded, and
    // for good when it cannot be, saving writes the document's plug-in and state back as they
    // were, so a document whose plug-in is missing here loses nothing. Any thread: off the
    // message thread the element is applied later on the message thread, which owns the graph
    // and the plug-in's editor window; until then saving writes it back as it came.
    void restoreHostedPluginState (const juce::XmlElement& element);

    // Why the plug-in of the last restored document is not loaded (its name and the reason),
    // once; empty when there is nothing new to say. Message thread.
    juce::String takeRestoreProblem();

    // Where the user's scan paths come from; the settings by default.
    std::function<juce::StringArray()> getScanPaths;

    // The file of the loaded plug-in, or of the restored document's plug-in while it is not
    // loaded; empty for none. The message thread changes it under documentLock.
    juce::String filePath;

    // Recently loaded plug-in files, newest first, at most 10 (a restored document may hold more
    // until the next load). The message thread changes it under documentLock.
    juce::StringArray recentPaths;

    static constexpr int maxRecentPaths = 10;

private:
    using NodeID = juce::AudioProcessorGraph::NodeID;

    void finishCreation (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                         const juce::PluginDescription& description, const CompletionCallback& onDone);
    void removePluginNode();
    void replaceWithNothing();
    static void prepareInstanceBuses (juce::AudioPluginInstance& instance);
    // Message thread. `pending` is the element as a restore on another thread left it, or null.
    void applyRestoredState (const juce::XmlElement& element, const std::shared_ptr<const juce::XmlElement>& pending);
    // With `mayReadInstance` false the plug-in's own state is left out (a save on another thread
    // that found none loaded).
    std::unique_ptr<juce::XmlElement> writeHostedPluginState (bool mayReadInstance) const;
    void reportRestoreFailure (const std::shared_ptr<const juce::XmlElement>& element, const juce::String& name,
                               const juce::String& reason);
    void addBendRangeMessages (int numSamples, bool blockCarriesRpns);

    // Runs `use` with the hosted processor while it cannot be freed; false when none is loaded.
    template <typename Use>
    bool withHostedProcessor (Use&& use) const;

    juce::AudioProcessorGraph graph;
    juce::AudioPluginFormatManager formatManager;
    NodeID midiInputNodeId { 1 };
    NodeID audioOutputNodeId { 2 };
    NodeID pluginNodeId { 100 };
    juce::uint32 nextNodeId = 100;
    juce::AudioProcessorGraph::Node::Ptr pluginNode;
    std::vector<juce::AudioProcessorGraph::Node::Ptr> retiredNodes; // removed; freed in a later round of events
    std::atomic<juce::AudioProcessor*> hostedProcessor { nullptr }; // the node's processor while loaded
    // Parameter calls under way on other threads; an unload waits for them after clearing
    // hostedProcessor, so none of them can meet a plug-in being freed.
    mutable std::atomic<int> parameterUsers { 0 };
    std::atomic<bool> loaded { false };
    juce::PluginDescription pluginDescription;
    double sampleRate = 44100.0;
    int blockSize = 512;

    juce::MidiBuffer processingMidi;   // audio thread only

    // The bend range announcement (see setPitchBendRange).
    std::atomic<int> wantedBendRange { 48 };
    std::atomic<bool> bendRangeUnannounced { false }; // raised by a load, a preparation or a configuration
    int announcedBendRange = -1;       // audio thread only; -1: nothing told yet
    int bendRangeBeingSent = -1;       // audio thread only; the select has gone out for it
    juce::MidiBuffer queuedMidi;       // guarded by queueMutex
    std::mutex queueMutex;
    std::atomic<bool> queuedMidiPending { false };

    // What a save writes besides the plug-in itself (with filePath and recentPaths above). The
    // message thread changes these under documentLock, so that a save on another thread reads
    // them whole.
    mutable std::mutex documentLock;

    // The restored document's "HostedPlugin" element while its plug-in is not loaded.
    std::shared_ptr<const juce::XmlElement> unrestoredElement;
    // The element of a restore on another thread, until the message thread applies it.
    std::shared_ptr<const juce::XmlElement> pendingRestore;
    juce::String restoreProblem;

    // Lets a creation that finishes after this host is gone find out and do nothing.
    std::shared_ptr<PluginHost*> aliveToken;

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};
