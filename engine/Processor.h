#pragma once

#include "engine/AuditionBridge.h"
#include "engine/BlockStretches.h"
#include "engine/HeldNotes.h"
#include "engine/MappableParameter.h"
#include "engine/MpeRenderer.h"
#include "engine/NoteData.h"
#include "engine/NoteStore.h"
#include "engine/ViewState.h"
#include "engine/RecordedNoteRing.h"
#include "engine/RestoreCount.h"
#include "engine/SavedDesign.h"
#include "engine/SoundBackend.h"
#include "engine/UiMidiQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The instrument's audio processor, created by both deliverables. It owns the document (the note
// store), every engine and the state the editor and the audio thread share.
//
// Threads: processBlock runs on the audio thread; everything else on the message thread unless
// said otherwise. Fields both threads touch are atomics; MIDI from the interface and finished
// recordings cross in lock-free rings. The audio thread takes no lock: it picks up the note
// store's newest published document.
class KestreluneAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numParameterSlots = 128;
    static constexpr int scopeBufferSize = 16384;
    static constexpr int numMpeRecordingSlots = 14;

    KestreluneAudioProcessor();
    ~KestreluneAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    // The host's bypass (the plug-in wrapper's "Bypass" parameter): see ProcessorBypass.cpp.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Transport requests from the interface (message thread); the next block acts on them.
    void togglePlayback (double fromBeat);
    void requestStop();

    // Message thread: MIDI played from the interface, sent out with the next block. False when
    // the queue is full and the message was dropped.
    bool queueUiMidiMessage (const juce::MidiMessage& message);

    // A finished recording for the editor (audio thread or message thread). False when the ring
    // is full and the note was dropped.
    bool pushRecordedNote (const NoteData& note);

    // Editor timer: appends every waiting recorded note to out; returns how many.
    int drainRecordedNotes (NoteList& out);

    //==============================================================================
    using SoundEngine = ::SoundEngine;

    // The sound engines, which live in the layers above (hosting/SoundEngines.h).
    SoundBackend& getSoundBackend() noexcept { return *soundBackend; }

    // Sees every MIDI buffer handed to a sound engine, on the thread that hands it over (the
    // audio thread, or the message thread in prepareToPlay and releaseResources), so tests can
    // watch what the engines receive. Set it only while no block runs.
    struct EngineMidiObserver
    {
        virtual ~EngineMidiObserver() = default;
        virtual void engineReceived (SoundEngine engine, const juce::MidiBuffer& midi) = 0;
    };

    std::atomic<EngineMidiObserver*> engineMidiObserver { nullptr };

    // Audition server thread: the notes to audition replace the pending ones.
    void storePendingAudition (std::vector<NoteData> notes);

    // Editor timer: the pending audition notes, moved out (empty when none arrived).
    std::vector<NoteData> takePendingAuditionNotes();

    //==============================================================================
    // Parameter slots (message thread, except applyMappedParameter: any thread).
    MappableParameter* getParameterSlot (int index) const;
    void mapParameterSlot (int index, int targetIndex, const juce::String& name);
    void unmapParameterSlot (int index);
    void mapBuiltInSynthParameters();
    void markHostUndoPoint();
    void applyMappedParameter (int slotIndex, float value);

    //==============================================================================
    // Recording records (audio thread only).
    struct RecordingNote
    {
        bool active = false;
        int noteNumber = 0;
        int velocity = 100;
        double startBeat = 0.0;
        int channel = 1; // 1..16, so that a channel's all-notes-off ends it
    };

    struct PendingInputNote
    {
        bool active = false;
        int velocity = 100;
        int channel = 1;
    };

    struct RecordedPoint
    {
        double time = 0.0; // beats
        double value = 0.0;
    };

    // An MPE note being recorded with its controller curves.
    struct MpeRecordingSlot
    {
        // A slot holds this many points per curve without allocating; a longer take is thinned
        // in place (every other point dropped) so the audio thread never allocates.
        static constexpr size_t pointCapacity = 2048;

        MpeRecordingSlot();
        void reset(); // inactive, lists emptied, storage kept

        bool active = false;
        int channel = 0;
        int note = 0;
        int velocity = 100;
        double start = 0.0;
        std::vector<RecordedPoint> pitch, pressure, slide, pan;
    };

private:
    // Keeps the framework's message and GUI layer alive while any processor exists, so a
    // processor also works where no application object initialised it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

public:
    //==============================================================================
    // Members in construction order.
    NoteStore noteStore;
    MpeRenderer renderer;
private:
    const std::unique_ptr<SoundBackend> soundBackend; // never null
public:
    std::atomic<bool> builtInActive { true };
    std::atomic<bool> samplerSelected { false };

    std::atomic<double> hostPositionBeats { 0.0 };
    std::atomic<double> currentBpm { 120.0 };
    // The tempo played where no host gives one (the standalone program's player gives a position
    // without a tempo): the one the BPM display reports.
    std::atomic<double> localBpm { 120.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<bool> outputEnabled { true };
    std::atomic<bool> exporting { false };
    std::atomic<bool> audioThreadInBlock { false }; // processBlock is running (see AudioThreadHandOver)
    // This instance's own folder for rendered audio, so instances never delete each other's renders.
    const juce::String audioExportFolderName { "instance-" + juce::Uuid().toDashedString() };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> muted { false };
    std::atomic<bool> midiOutputEnabled { true };
    std::atomic<bool> internalAudioEnabled { true };
    std::atomic<int> mpePitchBendRange { 48 };

    // Oscilloscope feed: output channel 0 written by the audio thread, read by the scope.
    std::array<std::atomic<float>, scopeBufferSize> scopeBuffer {};
    std::atomic<int> scopeWriteIndex { 0 };
    std::atomic<bool> scopeEnabled { false };
    std::atomic<float> scopeFrequency { 0.0f };
    std::atomic<int> scopeNote { -1 };
    std::atomic<int> scopeChannel { -1 };

    std::atomic<int> playbackMode { 0 }; // 1 = trigger-note mode
    std::atomic<int> triggerNote { -1 }; // -1 = any note
    std::atomic<int> triggerHeldCount { 0 };
    std::atomic<bool> localPlaying { false };
    std::atomic<double> localPositionBeats { 0.0 };
    std::atomic<bool> stopRequested { false };

    AuditionBridge auditionBridge;
    std::mutex auditionLock; // guards pendingAuditionNotes
    std::vector<NoteData> pendingAuditionNotes;
    std::atomic<bool> hasPendingAudition { false };

    std::atomic<double> loopStartBar { 1.0 };
    std::atomic<double> loopCount { 1.0 };
    std::atomic<double> loopLengthBeats { 16.0 };
    std::atomic<bool> stateRestored { false };
    // A restore, a save, on whatever threads the host uses, and the editor's hand-over of the
    // loop, view, theme and design values take turns under this lock: the restore swaps in the
    // whole parsed document (notes, mappings, settings, view, theme, synth, designs) and raises
    // stateRestored inside it, and a save reads the document inside it, so a save holds one whole
    // document, never parts of two; the editor's tick takes the flag, reads the values and copies
    // the window's own back inside it, so no tick copies the window's old values over a restore's.
    // Never the audio thread's, and nothing under it waits for the message thread.
    std::mutex stateHandOverLock;
    RestoreCount documentRestores; // lets a save check the part it reads outside the lock
    std::atomic<bool> loopRangeEnabled { false };
    std::atomic<double> loopRangeStart { 0.0 };
    std::atomic<double> loopRangeEnd { 0.0 };

    // The view and tool state a save writes. The editor hands it over whole; a host may save or
    // restore on another thread, so it is read and written whole under its own lock.
    ViewState getViewState() const;
    void setViewState (const ViewState& state);
    void setEditorSize (ViewState::EditorSize size); // the rest of the view state stays as it is

    // The colour theme as the message thread last saw it (the theme itself is the message
    // thread's); a restore leaves the document's theme here for the editor to apply.
    std::unique_ptr<juce::XmlElement> getThemeSnapshot() const;
    void setThemeSnapshot (std::unique_ptr<juce::XmlElement> theme);
    std::atomic<bool> themeRestorePending { false };

    // Message thread: makes a restored document's theme the current one (it stays pending while
    // no interface has installed the theme), or takes the current theme for the next save.
    void applyRestoredTheme();
    void refreshThemeSnapshot() { getThemeSnapshot(); }

    // The editor replaces the list on the message thread while a host may save from another
    // thread: both sides hold this lock while they touch it (never the audio thread).
    std::vector<SavedDesign> savedDesigns;
    mutable std::mutex savedDesignsLock;

    juce::AudioParameterFloat* undoGuardParameter = nullptr;  // owned by the parameter list
    juce::AudioParameterFloat* playTriggerParameter = nullptr; // owned by the parameter list

    // Recording settings (message thread writes, audio thread reads).
    std::atomic<bool> recordArmed { false };
    std::atomic<bool> recordMpe { false };
    std::atomic<int> recordBendRange { 48 };
    std::atomic<int> recordControllerPreset { 0 };
    std::atomic<bool> recordClockRunning { false };
    std::atomic<double> recordClockBeats { 0.0 };

    std::atomic<bool> metronomeEnabled { false };
    juce::AudioBuffer<float> barClick, beatClick;
    // The piano roll writes 0 here to sound the bar click once.
    std::atomic<int> barClickPosition { -1 };
    // The piano roll asks for the plain beat click once (a count-in's later clicks).
    std::atomic<bool> beatClickRequested { false };
    // The piano roll's Escape: the next block silences every voice and channel.
    std::atomic<bool> panicRequested { false };

    double currentSampleRate = 44100.0;
    std::array<MappableParameter*, numParameterSlots> parameterSlots {}; // owned by the parameter list

private:
    //==============================================================================
    // Block processing steps (audio thread).
    struct BlockTransport
    {
        double position = 0.0; // P: host position in quarter notes
        double tempo = 120.0;  // T
        bool hostIsPlaying = false;
        double start = 0.0;    // t: block start in pattern beats
        bool playing = false;
        bool localClock = false;
        bool triggerMode = false; // playbackMode 1, read once per block
        // The host plays and loops, with loop points that enclose something.
        bool hostLoops = false;
        // The host loops and the block began before its loop end; where the loop starts and ends
        // (quarter notes).
        bool beforeHostLoopEnd = false;
        double hostLoopStart = 0.0;
        double hostLoopEnd = 0.0;

        double toHostLoopEnd() const noexcept { return hostLoopEnd - position; }
        double hostLoopLength() const noexcept { return hostLoopEnd - hostLoopStart; }
    };

    // The host's loop as the block sees it, while the host loops and drives the pattern.
    std::optional<HostLoopInBlock> hostLoopIn (const BlockTransport&) const;
    // The pattern beat of the host's loop end, while the host loops and drives the pattern.
    static std::optional<double> hostLoopEndBeat (const BlockTransport&) noexcept;
    // Places a looping host's block against where the last one ended in its loop (quarter notes),
    // allowing for the host's rounding; returns whether the block begins with the host's wrap.
    // sampleOffset: where a piece of a longer block starts in it.
    bool placeInHostLoop (BlockTransport&, std::optional<double> lastBlockEnd, int sampleOffset) noexcept;
    // Where a block ended in the looping host's loop, in quarter notes, for the block after it.
    static std::optional<double> hostLoopEndOfBlock (const BlockTransport&, const std::optional<HostLoopInBlock>&,
                                                     const BlockStretches&, double blockBeats, int numSamples) noexcept;

    // A block longer than the prepared size goes through in pieces no longer than it.
    void processInPieces (juce::AudioBuffer<float>&, juce::MidiBuffer&, int longestPiece);
    void processPiece (juce::AudioBuffer<float>&, juce::MidiBuffer&, int sampleOffset);
    // How many of a block's samples may be written: a block longer than prepared may come in
    // storage of the prepared size only.
    int writableSamples (int numSamples) const noexcept;

    // Ends every sounding note and closes the block with the note-offs (a stop request).
    void endBlockWithNoteOffs (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool addMidiIn, bool panic = false);
    void releaseSoundingNotes();
    void handleOutputDisabled (juce::AudioBuffer<float>&, juce::MidiBuffer&);
    void readPlayTrigger();
    void filterTriggerNotes (juce::MidiBuffer&);
    // A note-on or note-off that starts or stops playback in trigger mode (any note when
    // `trigger` is below 0); false for every other event, and for long ones, which are not read.
    static bool isTriggerNote (const juce::MidiMessageMetadata&, int trigger) noexcept;
    // A trigger key struck or let go: the first one held starts the pattern from its start, the
    // last one let go stops it.
    void countTriggerNote (const juce::MidiMessage&);
    // Counts every trigger note of `midi`; `kept` becomes the other events.
    void takeTriggerNotes (const juce::MidiBuffer& midi, juce::MidiBuffer& kept);
    // A block that plays nothing (bypassed, output off, a stop or a panic) still hears its input:
    // trigger notes count, and what is played is recorded where the block lies.
    void hearUnplayedBlock (const juce::MidiBuffer& midiIn, int numSamples, int sampleOffset, bool triggerMode);
    BlockTransport readTransport (int sampleOffset) const;
    void placeBlock (BlockTransport&);
    void advanceLocalClock (const BlockTransport&, double blockBeats);
    // `wrapFirst`: the last block ended on the host's loop end and this one begins at its loop
    // start, so the block begins with the host going back.
    void renderNotes (const BlockTransport&, const std::optional<HostLoopInBlock>&, const BlockStretches&, bool wrapFirst,
                      int numSamples);
    void addInterfaceMidi();
    void renderSound (juce::AudioBuffer<float>&, const juce::MidiBuffer& midiIn, bool addMidiIn, bool honourAudioSwitch);
    SoundEngine selectedEngine() const;
    void switchEngine (SoundEngine next, int numSamples);
    void soundThrough (SoundEngine, juce::AudioBuffer<float>&, const juce::MidiBuffer&);
    void releaseHeldNotesBeforeReset();
    void runUnheard (SoundEngine, int numSamples);
    // The pattern beat at the host's position: after the loop's start bar, within the pattern
    // when it repeats.
    double patternBeatAt (double hostPosition) const;
    // Renders `midi` through the engine into the scratch buffer, whose audio nobody hears.
    void soundUnheard (SoundEngine, const juce::MidiBuffer& midi, int numSamples);
    void handOutMidi (juce::MidiBuffer& hostMidi);
    void giveHostMidi (juce::MidiBuffer& hostMidi, const juce::MidiBuffer& midi);
    void releaseHostNotes (juce::MidiBuffer& hostMidi);
    void playMetronome (juce::AudioBuffer<float>&, const BlockTransport&);
    static void addClick (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& click, int& position);
    void feedScope (const juce::AudioBuffer<float>&, const juce::MidiBuffer&);

    // MPE recording (audio thread).
    // `hostLoopEnd`: where the host's loop ends, in pattern beats, while it loops.
    void recordMidi (const juce::MidiBuffer& midiIn, double blockStart, double blockBeats, int numSamples, bool playing,
                     std::optional<double> hostLoopEnd);
    void resetRecordings();
    void startMpeSlot (MpeRecordingSlot&, int channel, int note, int velocity, double beat);
    void startMasterChannelSlot (int note, int velocity, double beat);
    void finishMpeSlot (MpeRecordingSlot&, double endBeat, int releaseVelocity);
    void emitPlainNote (const RecordingNote&, double endBeat);
    void splitRecordingsAtLoop (double loopEnd, double restartBeat);
    // Recording runs again from `beat`: held notes end where it stood unless it goes on from there.
    void resumeRecordingsAt (double beat);
    void endRecordingsOnChannel (int channel, bool mpe, double beat);
    void addExpression (MpeRecordingSlot&, const juce::MidiMessage&, double beat, int bendRange);

    // Bend, pressure and CC74 a member channel sent while no note of its own was recorded.
    struct InitialExpression
    {
        bool hasPitch = false, hasPressure = false, hasSlide = false;
        double pitch = 0.0, pressure = 0.0, slide = 0.5;
    };
    void rememberInitialExpression (InitialExpression&, const juce::MidiMessage&, int bendRange);
    bool isAlreadyRecording (int noteNumber, int channel, bool mpe) const;
    NoteData& prepareFinishedNote();
    static void addPoint (std::vector<RecordedPoint>&, double time, double value);
    static void thinCurveInto (const std::vector<RecordedPoint>&, double start, double length, PointList& out);

    void loadClickSamples();
    static void loadClick (juce::AudioBuffer<float>& click, const void* data, size_t size);

    //==============================================================================
    UiMidiQueue uiMidiQueue;
    // Channel-16 notes sounding from the interface, by note number (audio thread). A flag per
    // note keeps them in ascending order without a set's allocations.
    std::array<bool, 128> heldUiNotes {};
    float lastPlayTriggerValue = 0.0f;

    std::array<RecordingNote, 128> recordingNotes {};
    std::array<MpeRecordingSlot, numMpeRecordingSlots> mpeRecordingSlots;  // by member channel
    std::array<MpeRecordingSlot, numMpeRecordingSlots> masterChannelSlots; // notes played on channel 1
    std::array<InitialExpression, numMpeRecordingSlots> initialExpression {}; // by member channel
    double lastRecordBeat = -1.0;
    double recordedUpTo = -1.0; // where the last block that recorded ended; -1 before any
    std::optional<double> lastHostLoopEnd; // the host's loop end as the last block saw it
    // What the last block recorded on: nothing (recording stood), the transport's positions or
    // the recording clock. A jump back is a loop only while the transport plays on.
    enum class RecordTimeLine { none, transport, clock };
    RecordTimeLine recordTimeLine = RecordTimeLine::none;
    std::array<PendingInputNote, 128> pendingInputNotes {};
    bool recordingActive = false;
    RecordedNoteRing recordedNotes;
    NoteData finishedNote; // audio thread scratch; its curves keep their storage

    int beatClickPosition = -1;
    int lastClickBeat = -1;

    // Where the last block ended in the looping host's loop, in quarter notes: the next block is
    // placed against it. Empty after any block that did not play inside the host's loop.
    std::optional<double> lastBlockEndInHostLoop;
    // How many times the blocks went back to the loop start since the host last gave its position.
    int wrapsSinceHostPosition = 0;

    mutable std::mutex viewStateLock; // guards viewState and themeSnapshot; never the audio thread's
    ViewState viewState;
    mutable std::unique_ptr<juce::XmlElement> themeSnapshot;

    const NoteSnapshot* playingNotes = nullptr; // audio thread: the document it plays, held by the store
    const PlaybackIndex* playingIndex = nullptr; // and the index of its playback notes
    juce::MidiBuffer renderMidi;
    juce::MidiBuffer filteredMidi; // scratch for trigger-note filtering
    juce::MidiBuffer mergedMidi;   // scratch: renderMidi with the host's input merged in

    // An oversized block's pieces: the size prepareToPlay was given, one piece's MIDI in and out,
    // the whole block's MIDI out, and where the audio of a piece goes that may not be written
    // into the host's buffer.
    int preparedBlockSize = 0;
    juce::MidiBuffer pieceMidi, blockMidiOut;
    juce::AudioBuffer<float> unwrittenPiece;

    // Whether the previous block sent notes out, so switching output off can end them.
    bool outputWasEnabled = true;

    // What the host and the engine receiving the MIDI hold, so whichever is cut off gets the
    // note-offs of exactly its own notes.
    HeldNotes hostHeldNotes;
    HeldNotes engineHeldNotes;
    SoundEngine receivingEngine = SoundEngine::none;
    juce::MidiBuffer engineNoteOffs;          // scratch: the note-offs of an engine being cut off
    juce::AudioBuffer<float> releaseScratch;  // and the audio it renders with them, discarded
    // Raised by prepareToPlay and releaseResources while the host held notes: the next block
    // sends their note-offs before anything else.
    std::atomic<bool> hostNotesToRelease { false };
    // The engine that was playing when the host bypassed the instrument: it runs on, unheard,
    // while the bypass lasts, so the releases of the notes it ended are over when playback resumes.
    SoundEngine bypassedEngine = SoundEngine::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestreluneAudioProcessor)
};
