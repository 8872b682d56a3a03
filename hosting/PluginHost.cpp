#include "hosting/PluginHost.h"

#include "engine/MidiBlockCopy.h"
#include "formats/Base64Block.h"

#include "settings/AppSettings.h"
#include "hosting/PluginFolders.h"
#include "platform/LaterEventRound.h"

#include <thread>
#include <utility>

namespace
{
// First child whose tag matches regardless of letter case.
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

juce::String loadFailureMessage (const juce::String& path)
{
    const juce::String bullet = juce::String::charToString ((juce::juce_wchar) 0x2022);

    return "No plugins found in the selected file.\n\nFile: " + path
         + "\n\nPossible causes:\n"
         + bullet + " The file may be corrupted or incomplete\n"
         + bullet + " It may be an AU/AAX plugin (Kestrelune only supports VST3)\n"
         + bullet + " On macOS, try re-downloading the VST3 version\n\nIf the plugin works in your DAW, try:\n"
                    "  Settings > Add scan path > browse to the folder containing the .vst3";
}

// Where the graph, the plug-in and its editor window may be touched: the message thread, or a
// process that has none.
bool onMessageThread()
{
    return juce::MessageManager::getInstanceWithoutCreating() == nullptr || juce::MessageManager::existsAndIsCurrentThread();
}

// Room for the block's MIDI, a host's burst of thousands of events included, so that it does
// not grow on the audio thread.
constexpr size_t midiBufferBytes = 128 * 1024;

// Whether a block holds RPN traffic: a parameter select or a data entry on any channel.
bool carriesRpns (const juce::MidiBuffer& midi) noexcept
{
    for (const auto meta : midi)
    {
        if (meta.numBytes != 3 || (meta.data[0] & 0xf0) != 0xb0)
            continue;

        const int controller = meta.data[1];
        if (controller == 6 || controller == 38 || controller == 100 || controller == 101)
            return true;
    }
    return false;
}
} // namespace

PluginHost::PluginHost()
    : getScanPaths ([] { return AppSettings::getInstance().customScanPaths; }),
      aliveToken (std::make_shared<PluginHost*> (this))
{
    formatManager.addFormat (new juce::VST3PluginFormat());

    // The output node takes its channel count from the graph, so the graph is given its stereo
    // layout before the node exists.
    graph.setPlayConfigDetails (0, 2, sampleRate, blockSize);

    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), midiInputNodeId);
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), audioOutputNodeId);

    processingMidi.ensureSize (midiBufferBytes);
    queuedMidi.ensureSize (256);
}

PluginHost::~PluginHost()
{
    aliveToken.reset();
    graph.suspendProcessing (true);
    unloadPlugin();
    retiredNodes.clear();
    graph.releaseResources();
    prepared.store (false);
}

void PluginHost::loadHostedPlugin (const juce::String& path, CompletionCallback onDone)
{
    juce::OwnedArray<juce::PluginDescription> types;

    try
    {
        for (auto* format : formatManager.getFormats())
        {
            format->findAllTypesForFile (types, path);
            if (! types.isEmpty())
                break;
        }
    }
    catch (...) {}

    if (types.isEmpty())
    {
        try
        {
            for (auto* format : formatManager.getFormats())
            {
                juce::KnownPluginList list;
                list.scanAndAddFile (path, false, types, *format);
                if (! types.isEmpty())
                    break;
            }
        }
        catch (...) {}
    }

    if (types.isEmpty())
    {
        if (onDone)
            onDone (false, loadFailureMessage (path));
        return;
    }

    const auto description = *types.getFirst();
    {
        const std::lock_guard<std::mutex> guard (documentLock);
        unrestoredElement.reset(); // the user's choice replaces a document's plug-in that never came
        filePath = path;
    }
    rememberRecentPluginPath (path);
    createHostedPluginInstance (description, std::move (onDone));
}

void PluginHost::replaceWithNothing()
{
    graph.suspendProcessing (true);
    removePluginNode();
    graph.suspendProcessing (false);
}

void PluginHost::createHostedPluginInstance (const juce::PluginDescription& description, CompletionCallback onDone)
{
    replaceWithNothing();

    std::weak_ptr<PluginHost*> weakHost = aliveToken;

    formatManager.createPluginInstanceAsync (
        description, sampleRate, blockSize,
        [weakHost, description, onDone = std::move (onDone)] (std::unique_ptr<juce::AudioPluginInstance> instance,
                                                               const juce::String& error)
        {
            if (auto host = weakHost.lock())
                (*host)->finishCreation (std::move (instance), error, description, onDone);
        });
}

void PluginHost::prepareInstanceBuses (juce::AudioPluginInstance& instance)
{
    for (int bus = instance.getBusCount (false) - 1; bus >= 1; --bus)
        if (auto* output = instance.getBus (false, bus))
            output->enable (false);

    if (auto* mainOutput = instance.getBus (false, 0))
    {
        mainOutput->enable (true);
        if (mainOutput->getCurrentLayout() != juce::AudioChannelSet::stereo())
            mainOutput->setCurrentLayout (juce::AudioChannelSet::stereo());
    }

    if (auto* mainInput = instance.getBus (true, 0))
        mainInput->enable (true);
}

void PluginHost::finishCreation (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                                 const juce::PluginDescription& description, const CompletionCallback& onDone)
{
    if (instance == nullptr)
    {
        if (onDone)
            onDone (false, error);
        return;
    }

    prepareInstanceBuses (*instance);

    graph.suspendProcessing (true);

    // Another load may have finished in between: the later one replaces it.
    removePluginNode();

    ++nextNodeId;
    pluginNodeId = NodeID { nextNodeId };
    auto* processor = instance.get();
    auto node = graph.addNode (std::move (instance), pluginNodeId);

    if (node == nullptr)
    {
        graph.suspendProcessing (false);
        if (onDone)
            onDone (false, "Failed to add plugin node to graph");
        return;
    }

    pluginNode = node;
    pluginDescription = description;

    const auto midiChannel = juce::AudioProcessorGraph::midiChannelIndex;
    const juce::AudioProcessorGraph::Connection connections[] = {
        { { midiInputNodeId, midiChannel }, { pluginNodeId, midiChannel } },
        { { pluginNodeId, 0 }, { audioOutputNodeId, 0 } },
        { { pluginNodeId, 1 }, { audioOutputNodeId, 1 } },
    };

    for (const auto& connection : connections)
        if (graph.canConnect (connection) && ! graph.isConnected (connection))
            graph.addConnection (connection);

    hostedProcessor.store (processor);
    bendRangeUnannounced.store (true);
    loaded.store (true);
    graph.suspendProcessing (false);

    sendMpeConfiguration();

    if (onDone)
        onDone (true, {});
}

void PluginHost::rememberRecentPluginPath (const juce::String& path)
{
    const std::lock_guard<std::mutex> guard (documentLock);
    recentPaths.removeString (path, false);
    recentPaths.insert (0, path);

    while (recentPaths.size() > maxRecentPaths)
        recentPaths.remove (recentPaths.size() - 1);
}

void PluginHost::sendMpeConfiguration()
{
    if (! isPluginLoaded())
        return;

    // An MPE lower zone: master channel 1 with 15 member channels, then the RPN null.
    const std::lock_guard<std::mutex> guard (queueMutex);
    queuedMidi.clear();
    queuedMidi.addEvent (juce::MidiMessage::controllerEvent (1, 101, 0), 0);
    queuedMidi.addEvent (juce::MidiMessage::controllerEvent (1, 100, 6), 1);
    queuedMidi.addEvent (juce::MidiMessage::controllerEvent (1, 6, 15), 2);
    queuedMidi.addEvent (juce::MidiMessage::controllerEvent (1, 101, 127), 3);
    queuedMidi.addEvent (juce::MidiMessage::controllerEvent (1, 100, 127), 4);
    queuedMidiPending.store (true);
}

void PluginHost::prepareToPlay (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    processingMidi.ensureSize (midiBufferBytes);
    graph.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    graph.prepareToPlay (sampleRate, blockSize);
    bendRangeUnannounced.store (true); // a plug-in may start afresh when prepared
    prepared.store (true);
}

void PluginHost::releaseResources()
{
    graph.releaseResources();
    prepared.store (false);
}

void PluginHost::setPlayHead (juce::AudioPlayHead* playHead)
{
    graph.setPlayHead (playHead);
}

void PluginHost::processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    // Held for the whole block: a suspend on the message thread waits for it, and a block that
    // meets a suspend in progress stays silent instead of waiting.
    const juce::ScopedTryLock callbackGuard (graph.getCallbackLock());

    if (! callbackGuard.isLocked() || graph.isSuspended() || ! isPluginLoaded() || ! prepared.load())
    {
        buffer.clear();
        return;
    }

    const int numSamples = buffer.getNumSamples();

    processingMidi.clear();
    appendMidiInsideBlock (midi, processingMidi, numSamples);

    if (queuedMidiPending.load())
    {
        // Never wait for the message thread: messages that cannot be taken now go with the next block.
        std::unique_lock<std::mutex> guard (queueMutex, std::try_to_lock);

        if (guard.owns_lock())
        {
            processingMidi.addEvents (queuedMidi, 0, numSamples, 0);
            queuedMidi.clear();
            queuedMidiPending.store (false);
        }
    }

    addBendRangeMessages (numSamples, carriesRpns (processingMidi));

    try
    {
        graph.processBlock (buffer, processingMidi);
    }
    catch (...)
    {
        buffer.clear();
    }
}

void PluginHost::addBendRangeMessages (int numSamples, bool blockCarriesRpns)
{
    if (numSamples <= 0)
        return;

    // An MPE configuration in the block (the notes' own, or the one queued after a load) may
    // set the zone afresh, and a synth then goes back to its default bend range.
    if (blockCarriesRpns)
        bendRangeUnannounced.store (true);

    constexpr int firstMemberChannel = 2, lastMemberChannel = 15;

    // The data entry for the range whose select went out with the last block.
    if (bendRangeBeingSent >= 0)
    {
        for (int channel = firstMemberChannel; channel <= lastMemberChannel; ++channel)
        {
            processingMidi.addEvent (juce::MidiMessage::controllerEvent (channel, 6, bendRangeBeingSent), 0);
            processingMidi.addEvent (juce::MidiMessage::controllerEvent (channel, 38, 0), 0);
        }

        announcedBendRange = bendRangeBeingSent;
        bendRangeBeingSent = -1;
        return;
    }

    const int wanted = juce::jlimit (0, 127, wantedBendRange.load());

    if (! bendRangeUnannounced.exchange (false) && wanted == announcedBendRange)
        return;

    // Pitch-bend sensitivity (RPN 0) selected on every member channel; its value follows.
    for (int channel = firstMemberChannel; channel <= lastMemberChannel; ++channel)
    {
        processingMidi.addEvent (juce::MidiMessage::controllerEvent (channel, 101, 0), 0);
        processingMidi.addEvent (juce::MidiMessage::controllerEvent (channel, 100, 0), 0);
    }

    bendRangeBeingSent = wanted;
}

void PluginHost::removePluginNode()
{
    if (pluginNode == nullptr)
        return;

    // Whoever shows the instance's editor lets it go while the instance still exists.
    if (beforePluginRemoved)
        beforePluginRemoved();

    loaded.store (false);
    hostedProcessor.store (nullptr);

    // A parameter call that took the pointer before it was cleared finishes first.
    while (parameterUsers.load() != 0)
        std::this_thread::yield();

    try
    {
        graph.disconnectNode (pluginNodeId);
        graph.removeNode (pluginNodeId);
    }
    catch (...) {}

    // The framework's VST3 hosting frees the event loop its plug-ins' editors share together
    // with the last instance, while a callback of that loop may already be due in the round of
    // events that made this call (a menu choice, a posted message) and would then run on the
    // freed loop. The instance goes in a later round, when its editor (and with it every
    // callback the loop had) is long gone.
    retiredNodes.push_back (std::move (pluginNode));
    std::weak_ptr<PluginHost*> weakHost = aliveToken;
    callInLaterEventRound ([weakHost]
    {
        if (auto host = weakHost.lock())
            (*host)->retiredNodes.clear();
    });

    pluginNode = nullptr;
    pluginDescription = juce::PluginDescription();
}

void PluginHost::unloadPlugin()
{
    if (pluginNode == nullptr)
        return;

    graph.suspendProcessing (true);
    removePluginNode();
    {
        const std::lock_guard<std::mutex> guard (documentLock);
        filePath.clear();
    }
    graph.suspendProcessing (false);
}

juce::AudioProcessor* PluginHost::getHostedProcessor() const
{
    return pluginNode != nullptr ? pluginNode->getProcessor() : nullptr;
}

juce::AudioProcessorEditor* PluginHost::getPluginEditor()
{
    auto* processor = getHostedProcessor();

    if (processor == nullptr || ! processor->hasEditor())
        return nullptr;

    return processor->createEditorIfNeeded();
}

juce::String PluginHost::getPluginName() const
{
    return isPluginLoaded() ? pluginDescription.name : juce::String();
}

template <typename Use>
bool PluginHost::withHostedProcessor (Use&& use) const
{
    // Announce first, then look: an unload clears the pointer first, then waits for the count,
    // so whoever sees the pointer here is waited for.
    ++parameterUsers;
    auto* processor = hostedProcessor.load();

    if (processor != nullptr)
        use (*processor);

    --parameterUsers;
    return processor != nullptr;
}

void PluginHost::setHostedParameter (int index, float value)
{
    withHostedProcessor ([index, value] (juce::AudioProcessor& processor)
    {
        const auto& parameters = processor.getParameters();
        if (index >= 0 && index < parameters.size())
            parameters.getUnchecked (index)->setValue (value);
    });
}

std::unique_ptr<juce::XmlElement> PluginHost::saveHostedPluginState() const
{
    if (onMessageThread() || ! isPluginLoaded())
        return writeHostedPluginState (onMessageThread());

    // A host saving on a thread of its own: the plug-in's state is the message thread's (the
    // framework's VST3 hosting waits for that thread to take it anyway). Holding the message
    // thread between two of its messages before the plug-in is touched means it cannot switch
    // or unload the plug-in while its state is read.
    const juce::MessageManagerLock messageThreadHeld;
    return writeHostedPluginState (true);
}

std::unique_ptr<juce::XmlElement> PluginHost::writeHostedPluginState (bool mayReadInstance) const
{
    juce::MemoryBlock state;
    juce::PluginDescription description;
    const bool hasInstance = mayReadInstance && withHostedProcessor ([&] (juce::AudioProcessor& processor)
    {
        description = pluginDescription;
        processor.getStateInformation (state);
    });

    auto element = std::make_unique<juce::XmlElement> ("HostedPlugin");
    const std::lock_guard<std::mutex> guard (documentLock);

    // A document restored on another thread that the message thread has not applied yet goes
    // back out as it came.
    if (pendingRestore != nullptr)
        return std::make_unique<juce::XmlElement> (*pendingRestore);

    if (hasInstance)
    {
        element->addChildElement (description.createXml().release());

        if (state.getSize() > 0)
            element->createNewChildElement ("PluginState")->addTextElement (state.toBase64Encoding());

        if (filePath.isNotEmpty())
            element->setAttribute ("filePath", filePath);
    }
    else if (unrestoredElement != nullptr)
    {
        // The document's plug-in is not here (yet): what the document said goes back out.
        if (auto* documentDescription = findChildIgnoringCase (*unrestoredElement, "plugin"))
            element->addChildElement (new juce::XmlElement (*documentDescription));

        if (auto* documentState = findChildIgnoringCase (*unrestoredElement, "PluginState"))
            element->addChildElement (new juce::XmlElement (*documentState));

        if (filePath.isNotEmpty())
            element->setAttribute ("filePath", filePath);
    }

    if (! recentPaths.isEmpty())
    {
        auto* paths = element->createNewChildElement ("RecentPaths");
        for (const auto& path : recentPaths)
            paths->createNewChildElement ("Path")->addTextElement (path);
    }

    return element;
}

void PluginHost::restoreHostedPluginState (const juce::XmlElement& element)
{
    if (element.getTagName() != "HostedPlugin")
        return;

    if (onMessageThread())
    {
        applyRestoredState (element, nullptr);
        return;
    }

    // A host restoring on a thread of its own: unloading the current plug-in deletes its editor
    // window, which the message thread's timers read, so the element is applied there.
    auto pending = std::make_shared<const juce::XmlElement> (element);
    {
        const std::lock_guard<std::mutex> guard (documentLock);
        pendingRestore = pending;
    }

    std::weak_ptr<PluginHost*> weakHost = aliveToken;
    juce::MessageManager::callAsync ([weakHost, pending]
    {
        if (auto host = weakHost.lock())
            (*host)->applyRestoredState (*pending, pending);
    });
}

void PluginHost::applyRestoredState (const juce::XmlElement& element, const std::shared_ptr<const juce::XmlElement>& pending)
{
    juce::StringArray paths;
    auto* pathsXml = findChildIgnoringCase (element, "RecentPaths");
    if (pathsXml != nullptr)
    {
        for (auto* child : pathsXml->getChildIterator())
        {
            const auto path = child->getAllSubText().trim();
            if (path.isNotEmpty())
                paths.add (path);
        }
    }

    juce::PluginDescription description;
    auto* descriptionXml = findChildIgnoringCase (element, "plugin");
    const bool hasDescription = descriptionXml != nullptr && description.loadFromXml (*descriptionXml);

    // The plug-in's own state can only be applied once the new instance exists; until then,
    // and for good if it never comes, saving writes this element back.
    std::shared_ptr<const juce::XmlElement> savedElement;
    if (hasDescription)
        savedElement = pending != nullptr ? pending : std::make_shared<const juce::XmlElement> (element);

    {
        const std::lock_guard<std::mutex> guard (documentLock);

        // Only the newest restore counts: one from another thread that a later restore replaced
        // is dropped, and one made here replaces any still waiting.
        if (pending != nullptr && pendingRestore != pending)
            return;
        pendingRestore.reset();

        if (pathsXml != nullptr)
            recentPaths = paths;

        filePath = element.getStringAttribute ("filePath");

        if (savedElement != nullptr)
            unrestoredElement = savedElement;
    }

    if (savedElement == nullptr)
        return;

    restoreProblem.clear();

    const auto allowed = PluginFolders::allowedFolders (getScanPaths != nullptr ? getScanPaths() : juce::StringArray());

    if (! PluginFolders::isInside (description.fileOrIdentifier, allowed))
    {
        replaceWithNothing();
        reportRestoreFailure (savedElement, description.name,
                              "its file " + description.fileOrIdentifier.quoted()
                                  + " is not in a VST3 folder. Add its folder as a scan path in Settings and open the document again to load it.");
        return;
    }

    std::weak_ptr<PluginHost*> weakHost = aliveToken;

    createHostedPluginInstance (description, [weakHost, savedElement, name = description.name] (bool success, const juce::String& error)
    {
        auto host = weakHost.lock();
        if (host == nullptr)
            return;

        if (! success)
        {
            (*host)->reportRestoreFailure (savedElement, name, error);
            return;
        }

        {
            const std::lock_guard<std::mutex> guard ((*host)->documentLock);
            if ((*host)->unrestoredElement == savedElement)
                (*host)->unrestoredElement.reset();
        }

        auto* stateXml = findChildIgnoringCase (*savedElement, "PluginState");
        auto* processor = (*host)->getHostedProcessor();

        if (stateXml == nullptr || processor == nullptr)
            return;

        juce::MemoryBlock state;
        if (decodeBase64Block (stateXml->getAllSubText(), state))
            processor->setStateInformation (state.getData(), (int) state.getSize());
    });
}

void PluginHost::reportRestoreFailure (const std::shared_ptr<const juce::XmlElement>& element, const juce::String& name,
                                       const juce::String& reason)
{
    // A later restore has replaced this document: its outcome is the one worth telling.
    if (unrestoredElement != element)
        return;

    restoreProblem = "The plugin " + (name.isNotEmpty() ? name.quoted() : juce::String ("saved with this document"))
                   + " could not be loaded: " + (reason.isNotEmpty() ? reason : juce::String ("it could not be created."));
}

juce::String PluginHost::takeRestoreProblem()
{
    return std::exchange (restoreProblem, {});
}
