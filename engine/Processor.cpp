#include "engine/Processor.h"

#include "engine/DocumentTheme.h"

#include "engine/InstanceRegistry.h"
#include "engine/ProcessorParts.h"
#include "engine/SavedState.h"

#include "BinaryData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <utility>

KestreluneAudioProcessor::MpeRecordingSlot::MpeRecordingSlot()
{
    // Reserved up front: a slot that starts recording on the audio thread must not allocate.
    pitch.reserve (pointCapacity);
    pressure.reserve (pointCapacity);
    slide.reserve (pointCapacity);
    pan.reserve (pointCapacity);
}

void KestreluneAudioProcessor::MpeRecordingSlot::reset()
{
    active = false;
    pitch.clear();
    pressure.clear();
    slide.clear();
    pan.clear();
}

namespace
{
// Room for the note-offs an engine renders when it is cut off, even before the first prepare.
constexpr int minimumScratchSamples = 512;

std::atomic<decltype (ProcessorParts::createSoundBackend)> installedSoundBackend { nullptr };
std::atomic<decltype (ProcessorParts::createEditor)> installedEditor { nullptr };
std::atomic<decltype (ProcessorParts::instanceCreated)> installedInstanceCreated { nullptr };

// The engines of a processor made before any were installed: nothing loaded, nothing sounds.
class SilentSoundBackend final : public SoundBackend
{
public:
    void prepare (double, int) override {}
    void prepareEngine (SoundEngine, double, int) override {}
    void releaseResources() override {}
    void unloadHostedPlugin() override {}
    bool isHostedPluginLoaded() const override { return false; }
    void setPitchBendRange (double) override {}
    void setHostPlayHead (juce::AudioPlayHead*) override {}
    void render (SoundEngine, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer&) override { buffer.clear(); }
    void mixReferenceAudio (juce::AudioBuffer<float>&, double, double) override {}
    void setHostedParameter (int, float) override {}
    void setBuiltInSynthControl (int, float) override {}
    juce::StringArray getBuiltInSynthControlNames() const override { return {}; }
    std::unique_ptr<juce::XmlElement> saveHostedPluginState() const override { return std::make_unique<juce::XmlElement> ("HostedPlugin"); }
    void restoreHostedPluginState (const juce::XmlElement&) override {}
    void writeBuiltInSynthState (XmlStreamWriter&) const override {}
    void restoreBuiltInSynthState (pugi::xml_node) override {}
};

std::unique_ptr<SoundBackend> createInstalledSoundBackend()
{
    if (auto create = installedSoundBackend.load())
        if (auto backend = create())
            return backend;

    return std::make_unique<SilentSoundBackend>();
}
} // namespace

void installProcessorParts (const ProcessorParts& parts)
{
    installedSoundBackend.store (parts.createSoundBackend);
    installedEditor.store (parts.createEditor);
    installedInstanceCreated.store (parts.instanceCreated);
}

//==============================================================================
KestreluneAudioProcessor::KestreluneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      soundBackend (createInstalledSoundBackend())
{
    RecordedNoteRing::reserveCurves (finishedNote);
    releaseScratch.setSize (2, minimumScratchSamples);

    for (int i = 0; i < numParameterSlots; ++i)
    {
        auto slot = std::make_unique<MappableParameter> (i);
        slot->onValueChanged = [this] (int slotIndex, float value) { applyMappedParameter (slotIndex, value); };
        parameterSlots[(size_t) i] = slot.get();
        addParameter (slot.release());
    }

    auto undoGuard = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "_undo_guard", 0 }, "_internal",
                                                                  juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f);
    undoGuardParameter = undoGuard.get();
    addParameter (undoGuard.release());

    auto playTrigger = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "play_trigger", 0 }, "Play Trigger",
                                                                    juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f);
    playTriggerParameter = playTrigger.get();
    addParameter (playTrigger.release());

    // The label that comes with the notes is shown nowhere.
    auditionBridge.onAudition = [this] (std::vector<NoteData> notes, juce::String)
    {
        storePendingAudition (std::move (notes));
    };
    auditionBridge.start(); // without a server the processor simply cannot audition

    loadClickSamples();

    InstanceRegistry::getInstance().registerProcessor (this);

    if (auto instanceCreated = installedInstanceCreated.load())
        instanceCreated();
}

KestreluneAudioProcessor::~KestreluneAudioProcessor()
{
    InstanceRegistry::getInstance().unregisterProcessor (this);

    suspendProcessing (true);
    juce::Thread::sleep (20);

    // The server is stopped (its thread joined) before its callback goes, so the callback is
    // never cleared while the server's thread may be calling it.
    auditionBridge.stop();
    auditionBridge.onAudition = nullptr;

    for (auto* slot : parameterSlots)
        if (slot != nullptr)
            slot->onValueChanged = nullptr;

    soundBackend->unloadHostedPlugin();
    soundBackend->releaseResources();

    renderMidi.clear();
}

//==============================================================================
const juce::String KestreluneAudioProcessor::getName() const { return "Kestrelune"; }

void KestreluneAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host may prepare again mid-play (a new block size or rate): what sounds is ended
    // before the engines and the renderer forget their voices.
    releaseHeldNotesBeforeReset();

    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;

    renderer.prepare (currentSampleRate);
    soundBackend->prepare (currentSampleRate, samplesPerBlock);

    // Storage the audio thread fills every block, sized here so that it never grows there.
    // A block holds some 14,000 three-byte events before its MIDI buffers have to grow (a
    // host's burst of 8,192 events and the notes' own messages); a document of up to a thousand
    // notes (or slices) plays without resizing the note lists.
    constexpr int midiBytes = 128 * 1024;
    for (auto* midi : { &renderMidi, &filteredMidi, &mergedMidi, &pieceMidi, &blockMidiOut })
        midi->ensureSize (midiBytes);
    engineNoteOffs.ensureSize (32 * 1024); // a note-off for every channel and note, with room to spare
    releaseScratch.setSize (2, std::max (samplesPerBlock, minimumScratchSamples));

    preparedBlockSize = std::max (0, samplesPerBlock);
    unwrittenPiece.setSize (std::max (2, getTotalNumOutputChannels()), std::max (1, samplesPerBlock));
}

void KestreluneAudioProcessor::releaseResources()
{
    releaseHeldNotesBeforeReset();
    renderer.clearVoices();
    soundBackend->releaseResources();
}

double KestreluneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KestreluneAudioProcessor::acceptsMidi() const { return true; }
bool KestreluneAudioProcessor::producesMidi() const { return true; }
bool KestreluneAudioProcessor::supportsMPE() const { return true; }
bool KestreluneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KestreluneAudioProcessor::createEditor()
{
    auto create = installedEditor.load();
    return create != nullptr ? create (*this) : nullptr;
}

bool KestreluneAudioProcessor::hasEditor() const { return installedEditor.load() != nullptr; }
int KestreluneAudioProcessor::getNumPrograms() { return 1; }
int KestreluneAudioProcessor::getCurrentProgram() { return 0; }
void KestreluneAudioProcessor::setCurrentProgram (int) {}
const juce::String KestreluneAudioProcessor::getProgramName (int) { return {}; }
void KestreluneAudioProcessor::changeProgramName (int, const juce::String&) {}

void KestreluneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedState::writeStateBlock (*this, destData);
}

void KestreluneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not our state (wrong root, damaged block) is left alone.
    if (sizeInBytes > 0)
        if (auto state = SavedState::parseStateBlock (data, (size_t) sizeInBytes))
            SavedState::restoreState (*this, *state);
}

bool KestreluneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainInputChannelSet().size() == 0;
}

//==============================================================================
void KestreluneAudioProcessor::togglePlayback (double fromBeat)
{
    if (localPlaying.load())
    {
        requestStop();
        return;
    }

    localPositionBeats.store (fromBeat);
    localPlaying.store (true);
}

void KestreluneAudioProcessor::requestStop()
{
    if (localPlaying.exchange (false))
        stopRequested.store (true);
}

bool KestreluneAudioProcessor::queueUiMidiMessage (const juce::MidiMessage& message)
{
    return uiMidiQueue.push (message);
}

bool KestreluneAudioProcessor::pushRecordedNote (const NoteData& note)
{
    return recordedNotes.push (note);
}

int KestreluneAudioProcessor::drainRecordedNotes (NoteList& out)
{
    return recordedNotes.drainInto (out);
}

void KestreluneAudioProcessor::storePendingAudition (std::vector<NoteData> notes)
{
    std::lock_guard<std::mutex> guard (auditionLock);
    pendingAuditionNotes = std::move (notes);
    hasPendingAudition.store (true);
}

std::vector<NoteData> KestreluneAudioProcessor::takePendingAuditionNotes()
{
    if (! hasPendingAudition.exchange (false))
        return {};

    std::lock_guard<std::mutex> guard (auditionLock);
    return std::exchange (pendingAuditionNotes, {});
}

//==============================================================================
void KestreluneAudioProcessor::loadClickSamples()
{
    loadClick (barClick, BinaryData::BarMetro_wav, (size_t) BinaryData::BarMetro_wavSize);
    loadClick (beatClick, BinaryData::BeatMetro_wav, (size_t) BinaryData::BeatMetro_wavSize);
}

void KestreluneAudioProcessor::loadClick (juce::AudioBuffer<float>& click, const void* data, size_t size)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    // A click that does not decode stays empty and never sounds.
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return;

    const auto length = (int) reader->lengthInSamples;
    click.setSize ((int) reader->numChannels, length);
    reader->read (&click, 0, length, 0, true, true);
}

//==============================================================================
ViewState KestreluneAudioProcessor::getViewState() const
{
    const std::lock_guard<std::mutex> guard (viewStateLock);
    return viewState;
}

void KestreluneAudioProcessor::setViewState (const ViewState& state)
{
    const std::lock_guard<std::mutex> guard (viewStateLock);
    viewState = state;
}

void KestreluneAudioProcessor::setEditorSize (ViewState::EditorSize size)
{
    const std::lock_guard<std::mutex> guard (viewStateLock);
    viewState.editor = size;
}

std::unique_ptr<juce::XmlElement> KestreluneAudioProcessor::getThemeSnapshot() const
{
    // On the message thread the live theme is the one to save; elsewhere the last one seen.
    if (DocumentTheme::onThemeThread() && ! themeRestorePending.load())
        if (auto live = DocumentTheme::capture())
        {
            const std::lock_guard<std::mutex> guard (viewStateLock);
            themeSnapshot = std::make_unique<juce::XmlElement> (*live);
            return live;
        }

    const std::lock_guard<std::mutex> guard (viewStateLock);
    return themeSnapshot != nullptr ? std::make_unique<juce::XmlElement> (*themeSnapshot) : nullptr;
}

void KestreluneAudioProcessor::setThemeSnapshot (std::unique_ptr<juce::XmlElement> theme)
{
    const std::lock_guard<std::mutex> guard (viewStateLock);
    themeSnapshot = std::move (theme);
}

void KestreluneAudioProcessor::applyRestoredTheme()
{
    if (! themeRestorePending.exchange (false))
        return;

    std::unique_ptr<juce::XmlElement> restored;
    {
        const std::lock_guard<std::mutex> guard (viewStateLock);
        if (themeSnapshot != nullptr)
            restored = std::make_unique<juce::XmlElement> (*themeSnapshot);
    }
    // The standalone program restores its document before any window exists: until the
    // interface has installed its theme, the document's theme waits here for it.
    if (restored != nullptr && ! DocumentTheme::apply (*restored))
        themeRestorePending = true;
}
