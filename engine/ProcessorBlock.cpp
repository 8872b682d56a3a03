#include "engine/Processor.h"

#include "engine/AudioThreadHandOver.h"
#include "engine/ChopExpansion.h"
#include "engine/HostLoopPlacement.h"
#include "engine/MidiBlockCopy.h"

#include <algorithm>
#include <cmath>

// One audio block: where it lies in the pattern (host play head or the processor's own clock),
// the notes of that window rendered as MPE, the interface's MIDI, recording, the synth that
// sounds it, the reference track, the metronome and the oscilloscope feed.
//
// Audio thread only. Nothing here allocates once prepareToPlay has sized the buffers: the notes
// arrive as a snapshot the message thread built, chopped notes already cut into slices.

namespace
{
// Only channel voice messages matter to the steps that look at MIDI; reading them as
// MidiMessages this way never allocates (longer messages are left alone).
bool isShortMessage (const juce::MidiMessageMetadata& meta) noexcept
{
    return meta.numBytes > 0 && meta.numBytes <= 3;
}

// The longest piece a block is processed in: what the engines and the scratch buffers were
// sized for. Both sizes count: the wrapper's own buffers follow the size it announced, ours the
// one prepareToPlay was given. 0 when nothing was prepared (the block is processed whole).
int longestPieceFor (int preparedBlockSize, int announcedBlockSize) noexcept
{
    if (preparedBlockSize <= 0)
        return std::max (0, announcedBlockSize);
    if (announcedBlockSize <= 0)
        return preparedBlockSize;
    return std::min (preparedBlockSize, announcedBlockSize);
}
} // namespace

void KestreluneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // An export waits for this mark to clear before it uses the engines and the hosted graph.
    const ScopedAudioBlock insideBlock (audioThreadInBlock);

    // An event a host placed before the block or past its end still happens in this block, at
    // its first or last sample: for the output, the engines and the recorder alike.
    keepMidiInsideBlock (midi, buffer.getNumSamples());

    // A host should never send more than it prepared for, but one that does must not make us
    // render past what the engines and buffers hold.
    const int longest = longestPieceFor (preparedBlockSize, getBlockSize());
    if (longest > 0 && buffer.getNumSamples() > longest)
        processInPieces (buffer, midi, longest);
    else
        processPiece (buffer, midi, 0);
}

void KestreluneAudioProcessor::processInPieces (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int longest)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // Only the first piece may be written into the VST3 wrapper's storage (writableSamples). The
    // pieces after it are still processed, so time, notes, recording and MIDI run through the
    // whole block, but their audio goes nowhere.
    const int writable = writableSamples (numSamples);

    blockMidiOut.clear();
    OrderedMidiWriter out (blockMidiOut);
    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();

    for (int start = 0; start < numSamples; start += longest)
    {
        const int length = std::min (longest, numSamples - start);

        pieceMidi.clear();
        {
            OrderedMidiWriter in (pieceMidi);
            for (; event != lastEvent && (*event).samplePosition < start + length; ++event)
                in.add (*event, (*event).samplePosition - start);
        }

        if (start + length <= writable)
        {
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
            processPiece (piece, pieceMidi, start);
        }
        else
        {
            juce::AudioBuffer<float> piece (unwrittenPiece.getArrayOfWritePointers(),
                                            std::min (numChannels, unwrittenPiece.getNumChannels()), 0, length);
            processPiece (piece, pieceMidi, start);
        }

        for (const auto message : pieceMidi)
            out.add (message, message.samplePosition + start);
    }

    copyMidi (blockMidiOut, midi);
}

int KestreluneAudioProcessor::writableSamples (int numSamples) const noexcept
{
    // The framework's VST3 wrapper hands its blocks over in its own scratch buffer, which holds
    // the size the host announced whatever length the host's block has. Every other caller (the
    // standalone player, a test, an offline render) hands over the block's own storage.
    const int longest = longestPieceFor (preparedBlockSize, getBlockSize());
    if (wrapperType != wrapperType_VST3 || longest <= 0)
        return numSamples;
    return std::min (numSamples, longest);
}

void KestreluneAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int sampleOffset)
{
    const int numSamples = buffer.getNumSamples();

    // Only the block right after one that played inside the host's loop is placed against it.
    const auto lastEndInLoop = std::exchange (lastBlockEndInHostLoop, std::nullopt);

    const bool isProcessingSuspended = isSuspended();
    bypassed.store (isProcessingSuspended);
    if (isProcessingSuspended || exporting.load())
    {
        buffer.clear();
        midi.clear();
        return;
    }

    renderMidi.clear();

    // Read once: every step of this block sees the same mode.
    const bool triggerMode = playbackMode.load() == 1;

    // Both flags are taken, so a panic that arrives with a stop is not left for a later block.
    const bool stop = stopRequested.exchange (false);
    const bool panic = panicRequested.exchange (false);
    if (stop || panic)
    {
        // The pattern stops here, the keyboard does not: a key let go in this block ends its
        // recorded note, and a trigger key counts.
        hearUnplayedBlock (midi, numSamples, sampleOffset, triggerMode);
        // In trigger-note mode the keys played never reach the sound, as in a played block: a
        // key struck here would sound on with nothing to end it.
        endBlockWithNoteOffs (buffer, midi, ! triggerMode, panic);
        return;
    }

    if (! outputEnabled.load())
    {
        hearUnplayedBlock (midi, numSamples, sampleOffset, triggerMode);
        handleOutputDisabled (buffer, midi);
        return;
    }
    outputWasEnabled = true;

    readPlayTrigger();

    if (triggerMode)
        filterTriggerNotes (midi);

    auto transport = readTransport (sampleOffset);
    transport.triggerMode = triggerMode;
    const bool wrapFirst = placeInHostLoop (transport, lastEndInLoop, sampleOffset);
    placeBlock (transport);

    // The newest published document; picking it up never waits for the message thread.
    playingNotes = noteStore.takeLatest();
    playingIndex = noteStore.audioSideIndex();

    const double blockBeats = numSamples / currentSampleRate * transport.tempo / 60.0;
    const auto loop = hostLoopIn (transport);
    const auto stretches = stretchesOfBlock (transport.start, blockBeats, numSamples, loop);

    if (transport.localClock)
        advanceLocalClock (transport, blockBeats);

    renderNotes (transport, loop, stretches, wrapFirst, numSamples);
    lastBlockEndInHostLoop = hostLoopEndOfBlock (transport, loop, stretches, blockBeats, numSamples);
    wrapsSinceHostPosition += stretches.count - 1;
    addInterfaceMidi();
    recordMidi (midi, transport.start, blockBeats, numSamples, transport.playing, hostLoopEndBeat (transport));

    renderSound (buffer, midi, ! triggerMode, true);
    handOutMidi (midi);

    // The reference track follows the pattern, back to the loop start where the host goes back.
    if (transport.playing)
        for (const auto& stretch : stretches)
            if (stretch.samples > 0)
            {
                juce::AudioBuffer<float> heard (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                                stretch.firstSample, stretch.samples);
                soundBackend->mixReferenceAudio (heard, stretch.startBeat, transport.tempo / 60.0 / currentSampleRate);
            }

    // A block that plays nothing of the pattern starts no click of its own beat either.
    auto clicks = transport;
    clicks.playing = transport.playing && stretches.anyPlayed();
    playMetronome (buffer, clicks);

    if (muted.load())
        buffer.clear();

    feedScope (buffer, midi);
}

//==============================================================================
void KestreluneAudioProcessor::releaseSoundingNotes()
{
    renderer.reset (renderMidi);

    for (int note = 0; note < 128; ++note)
    {
        if (heldUiNotes[(size_t) note])
        {
            renderMidi.addEvent (juce::MidiMessage::noteOff (16, note, (juce::uint8) 0), 0);
            heldUiNotes[(size_t) note] = false;
        }
    }
}

void KestreluneAudioProcessor::endBlockWithNoteOffs (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool addMidiIn,
                                                     bool panic)
{
    releaseSoundingNotes();

    // A panic also silences whatever the note-offs cannot reach: notes held by another source
    // on any channel, and release tails.
    if (panic)
        for (int channel = 1; channel <= 16; ++channel)
        {
            renderMidi.addEvent (juce::MidiMessage::allSoundOff (channel), 0);
            renderMidi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        }

    // The note-offs reach the synth whatever the interface's audio switch says, and the host
    // whatever the MIDI switch says, so nothing keeps sounding anywhere.
    renderSound (buffer, midi, addMidiIn, false);
    giveHostMidi (midi, renderMidi);

    if (muted.load())
        buffer.clear();
}

void KestreluneAudioProcessor::handleOutputDisabled (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    uiMidiQueue.discardAll();

    if (outputWasEnabled)
    {
        // The block that finds the output switched off ends whatever was sounding: the engine
        // and the host each get the note-offs of the notes they hold. The renderer forgets its
        // voices, so the pattern's notes start afresh once the output is back. After that,
        // nothing leaves the processor until the output is switched on again.
        outputWasEnabled = false;
        releaseSoundingNotes();
        renderMidi.clear();
        switchEngine (SoundEngine::none, buffer.getNumSamples());
        buffer.clear();
        releaseHostNotes (midi);
        return;
    }

    heldUiNotes.fill (false);
    buffer.clear();
    releaseHostNotes (midi);
}

//==============================================================================
void KestreluneAudioProcessor::readPlayTrigger()
{
    if (playTriggerParameter == nullptr)
        return;

    const float value = playTriggerParameter->get();

    if (value >= 0.5f && lastPlayTriggerValue < 0.5f)
    {
        stopRequested.store (false);
        localPositionBeats.store (0.0);
        localPlaying.store (true);
    }
    else if (value < 0.5f && lastPlayTriggerValue >= 0.5f)
    {
        // Only local playback stops: a host that took over keeps its notes sounding.
        if (localPlaying.exchange (false))
            stopRequested.store (true);
    }

    lastPlayTriggerValue = value;
}

bool KestreluneAudioProcessor::isTriggerNote (const juce::MidiMessageMetadata& meta, int trigger) noexcept
{
    if (! isShortMessage (meta))
        return false;
    const auto message = meta.getMessage();
    return (message.isNoteOn() || message.isNoteOff()) && (trigger < 0 || message.getNoteNumber() == trigger);
}

void KestreluneAudioProcessor::countTriggerNote (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
    {
        // The first key held starts the pattern from its beginning.
        if (triggerHeldCount.fetch_add (1) == 0)
        {
            stopRequested.store (false);
            localPositionBeats.store (0.0);
            localPlaying.store (true);
        }
        return;
    }

    // The last key let go stops it.
    if (triggerHeldCount.fetch_sub (1) <= 1)
    {
        triggerHeldCount.store (0);
        if (localPlaying.exchange (false))
            stopRequested.store (true);
    }
}

void KestreluneAudioProcessor::takeTriggerNotes (const juce::MidiBuffer& midi, juce::MidiBuffer& kept)
{
    const int trigger = triggerNote.load();
    kept.clear();
    OrderedMidiWriter writer (kept);

    for (const auto meta : midi)
    {
        if (isTriggerNote (meta, trigger))
            countTriggerNote (meta.getMessage());
        else
            writer.add (meta, meta.samplePosition);
    }
}

void KestreluneAudioProcessor::filterTriggerNotes (juce::MidiBuffer& midi)
{
    takeTriggerNotes (midi, filteredMidi);
    copyMidi (filteredMidi, midi);
}

void KestreluneAudioProcessor::hearUnplayedBlock (const juce::MidiBuffer& midiIn, int numSamples, int sampleOffset,
                                                  bool triggerMode)
{
    const auto* played = &midiIn;
    if (triggerMode)
    {
        takeTriggerNotes (midiIn, filteredMidi);
        played = &filteredMidi;
    }

    // Where the block lies, as a played block would find it, without acting on the transport.
    auto transport = readTransport (sampleOffset);
    transport.start = triggerMode ? transport.position : patternBeatAt (transport.position);
    transport.playing = transport.hostIsPlaying;
    double blockBeats = numSamples / currentSampleRate * transport.tempo / 60.0;

    if (localPlaying.load() && (triggerMode || ! transport.hostIsPlaying))
    {
        // The instrument's own transport does not move through a block that plays nothing: what
        // is played meanwhile lies where it stands.
        transport.start = localPositionBeats.load();
        transport.localClock = true;
        transport.playing = true;
        blockBeats = 0.0;
    }

    recordMidi (*played, transport.start, blockBeats, numSamples, transport.playing, hostLoopEndBeat (transport));
}

KestreluneAudioProcessor::BlockTransport KestreluneAudioProcessor::readTransport (int sampleOffset) const
{
    BlockTransport transport;
    transport.tempo = localBpm.load();

    std::optional<juce::AudioPlayHead::LoopPoints> loop;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            transport.position = position->getPpqPosition().orFallback (0.0);
            transport.tempo = position->getBpm().orFallback (transport.tempo);
            transport.hostIsPlaying = position->getIsPlaying();

            // Loop points that are not numbers, or enclose nothing, are no loop.
            if (const auto points = position->getLoopPoints(); position->getIsLooping() && points
                && std::isfinite (points->ppqStart) && std::isfinite (points->ppqEnd) && points->ppqEnd > points->ppqStart)
                loop = *points;
        }
    }

    const double blockStart = transport.position;

    // A later piece of an oversized block: the host's position is that of the block's start, and
    // past a loop end the host would have gone back to its loop start, as it does between its own
    // blocks, however many times the block passes it.
    if (transport.hostIsPlaying && sampleOffset > 0)
    {
        transport.position += sampleOffset / currentSampleRate * transport.tempo / 60.0;

        if (loop && blockStart < loop->ppqEnd && transport.position >= loop->ppqEnd)
            transport.position = loop->ppqStart + std::fmod (transport.position - loop->ppqStart, loop->ppqEnd - loop->ppqStart);
    }

    // A looping host goes back to its loop start at the loop end, inside a block too. One that
    // starts past the end (the play head put past the loop) plays on, as the host does.
    if (transport.hostIsPlaying && loop)
    {
        transport.hostLoops = true;
        transport.beforeHostLoopEnd = blockStart < loop->ppqEnd;
        transport.hostLoopStart = loop->ppqStart;
        transport.hostLoopEnd = loop->ppqEnd;
    }

    return transport;
}

bool KestreluneAudioProcessor::placeInHostLoop (BlockTransport& transport, std::optional<double> lastBlockEnd,
                                                int sampleOffset) noexcept
{
    // The host's position was read at the block's start: how many times the block went back to
    // the loop start since then says how far off the loop's rounded length may have put it.
    const int wraps = wrapsSinceHostPosition;
    if (sampleOffset == 0)
        wrapsSinceHostPosition = 0;

    if (! transport.hostLoops || ! lastBlockEnd.has_value())
        return false;

    const double beatsPerSample = transport.tempo / 60.0 / currentSampleRate;

    // A later piece of a long block goes on exactly where the piece before it ended, which knows
    // better than the host's one rounded position.
    const double reported = sampleOffset > 0 ? *lastBlockEnd : transport.position;
    const auto placed = placeHostLoopBlock (reported, *lastBlockEnd, transport.hostLoopStart, transport.hostLoopEnd,
                                            hostLoopRoundingBeats (beatsPerSample, wraps));
    if (! placed.meetsLastBlock)
        return false;

    // The block goes on in the loop: it lies before the loop end wherever the host's numbers put it.
    transport.position = placed.position;
    transport.beforeHostLoopEnd = true;
    return placed.beginsWithWrap;
}

std::optional<double> KestreluneAudioProcessor::hostLoopEndOfBlock (const BlockTransport& transport,
                                                                    const std::optional<HostLoopInBlock>& loop,
                                                                    const BlockStretches& stretches,
                                                                    double blockBeats, int numSamples) noexcept
{
    if (! loop.has_value() || ! transport.playing || stretches.count <= 0)
        return std::nullopt;

    // A loop so short that the block left its last passes out: the block ends nowhere in the loop.
    const auto& last = stretches.items[(size_t) (stretches.count - 1)];
    if (last.firstSample + last.samples < numSamples)
        return std::nullopt;

    // After a wrap the block ends as far past the loop start as its last stretch reaches.
    if (last.afterWrap)
        return transport.hostLoopStart + (last.startBeat - loop->restartBeat) + last.beats;
    return transport.position + blockBeats;
}

std::optional<HostLoopInBlock> KestreluneAudioProcessor::hostLoopIn (const BlockTransport& transport) const
{
    if (! transport.beforeHostLoopEnd || transport.localClock)
        return std::nullopt;

    // Where the pattern stands at the loop start, found as it is for any block.
    const double restart = transport.triggerMode ? transport.hostLoopStart : patternBeatAt (transport.hostLoopStart);
    // Where the pattern stands at the loop end: should the pattern itself wrap inside the loop, a
    // beat as far past the restart as the loop is long.
    double end = transport.triggerMode ? transport.hostLoopEnd : patternBeatAt (transport.hostLoopEnd);
    if (! (end > restart))
        end = restart + transport.hostLoopLength();
    return HostLoopInBlock { transport.toHostLoopEnd(), restart, transport.hostLoopLength(), end };
}

std::optional<double> KestreluneAudioProcessor::hostLoopEndBeat (const BlockTransport& transport) noexcept
{
    if (! transport.beforeHostLoopEnd || transport.localClock)
        return std::nullopt;
    return transport.start + transport.toHostLoopEnd();
}

void KestreluneAudioProcessor::placeBlock (BlockTransport& transport)
{
    hostPositionBeats.store (transport.position);
    currentBpm.store (transport.tempo);
    hostPlaying.store (transport.hostIsPlaying);

    if (transport.triggerMode)
    {
        transport.start = transport.position;

        if (localPlaying.load())
        {
            transport.playing = true;
            transport.localClock = true;
            transport.start = localPositionBeats.load();
        }
        else
        {
            transport.playing = transport.hostIsPlaying;
        }
        return;
    }

    transport.start = patternBeatAt (transport.position);

    if (transport.hostIsPlaying)
    {
        // The host's transport takes over from local playback. Playback goes on, so nothing is
        // stopped: the notes sounding at the host's position carry on rather than being ended
        // and struck again.
        transport.playing = true;
        if (localPlaying.exchange (false))
            renderer.carrySoundingNotesOverNextJump();
    }
    else if (localPlaying.load())
    {
        transport.playing = true;
        transport.localClock = true;
        transport.start = localPositionBeats.load();
    }
}

double KestreluneAudioProcessor::patternBeatAt (double hostPosition) const
{
    double beat = hostPosition - (loopStartBar.load() - 1.0) * 4.0;

    const double length = loopLengthBeats.load();
    if (loopCount.load() > 1.0 && length > 0.0 && beat >= 0.0)
        beat = std::fmod (beat, length);

    return beat;
}

void KestreluneAudioProcessor::advanceLocalClock (const BlockTransport& transport, double blockBeats)
{
    double next = transport.start + blockBeats;

    if (transport.triggerMode)
    {
        if (playingNotes != nullptr && ! playingNotes->notes.empty())
        {
            if (next > playingNotes->endBeat + 0.5)
            {
                localPlaying.store (false);
                stopRequested.store (true);
            }
        }
    }
    else
    {
        const double rangeStart = loopRangeStart.load();
        const double rangeEnd = loopRangeEnd.load();
        const double length = loopLengthBeats.load();

        if (loopRangeEnabled.load() && rangeEnd > rangeStart)
        {
            if (next >= rangeEnd)
                next = rangeStart + std::fmod (next - rangeStart, rangeEnd - rangeStart);
        }
        else if (length > 0.0 && next >= length)
        {
            next = std::fmod (next, length);
        }
    }

    // Only when nobody moved the clock meanwhile: a start the interface asked for during this
    // block wins over the advance.
    double expected = transport.start;
    localPositionBeats.compare_exchange_strong (expected, next);
}

void KestreluneAudioProcessor::renderNotes (const BlockTransport& transport, const std::optional<HostLoopInBlock>& loop,
                                            const BlockStretches& stretches, bool wrapFirst, int numSamples)
{
    // Chopped notes were cut into their slices when the document was published.
    const NoteSequence notes = playingNotes != nullptr ? NoteSequence (playingNotes->playback, playingIndex) : NoteSequence();

    // The built-in engines read bends at the range the renderer encodes them with.
    const double bendRange = renderer.setPitchBendRange (mpePitchBendRange.load());
    soundBackend->setPitchBendRange (bendRange);

    // The host cut its last block at the loop end and went back: the notes at the loop start
    // sound from this block's first sample, as they do where the host goes back inside a block.
    if (wrapFirst && loop)
        renderer.wrapTo (renderMidi, notes, loop->restartBeat, 0, numSamples);

    // Where the host goes back inside the block, the notes that sound on end there and the loop
    // start plays from that sample. A stretch of no samples renders nothing, or it would strike
    // the notes that start where it stands.
    for (const auto& stretch : stretches)
    {
        if (stretch.afterWrap && loop)
            renderer.wrapTo (renderMidi, notes, loop->restartBeat, stretch.firstSample, stretch.samples);

        if (stretch.samples > 0)
            renderer.renderBlock (renderMidi, notes, stretch.startBeat, stretch.endBeat, stretch.samples,
                                  transport.playing, stretch.firstSample);
    }
}

void KestreluneAudioProcessor::addInterfaceMidi()
{
    uiMidiQueue.drain ([this] (const juce::MidiMessage& message)
    {
        renderMidi.addEvent (message, 0);

        if (message.getChannel() != 16)
            return;

        if (message.isNoteOn())
            heldUiNotes[(size_t) message.getNoteNumber()] = true;
        else if (message.isNoteOff())
            heldUiNotes[(size_t) message.getNoteNumber()] = false;
        else if (message.isController() && (message.getControllerNumber() == 120 || message.getControllerNumber() == 123))
            heldUiNotes.fill (false);
    });
}

//==============================================================================
KestreluneAudioProcessor::SoundEngine KestreluneAudioProcessor::selectedEngine() const
{
    if (soundBackend->isHostedPluginLoaded())
        return SoundEngine::hostedPlugin;

    if (! builtInActive.load())
        return SoundEngine::none;

    return samplerSelected.load() ? SoundEngine::builtInSampler : SoundEngine::builtInSynth;
}

void KestreluneAudioProcessor::renderSound (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiIn,
                                            bool addMidiIn, bool honourAudioSwitch)
{
    const auto selected = selectedEngine();

    // With an engine the host's own input goes out with the rendered notes, after them at any
    // one sample.
    if (addMidiIn && selected != SoundEngine::none)
    {
        mergeMidi (renderMidi, midiIn, mergedMidi);
        renderMidi.swapWith (mergedMidi);
    }

    const bool audible = ! honourAudioSwitch || internalAudioEnabled.load();
    const auto engine = audible ? selected : SoundEngine::none;

    switchEngine (engine, buffer.getNumSamples());
    soundThrough (engine, buffer, renderMidi);
}

void KestreluneAudioProcessor::soundUnheard (SoundEngine engine, const juce::MidiBuffer& midi, int numSamples)
{
    const int samples = juce::jlimit (1, releaseScratch.getNumSamples(), numSamples);
    juce::AudioBuffer<float> scratch (releaseScratch.getArrayOfWritePointers(), releaseScratch.getNumChannels(), samples);
    soundThrough (engine, scratch, midi);
}

void KestreluneAudioProcessor::switchEngine (SoundEngine next, int numSamples)
{
    if (next == receivingEngine)
        return;

    // The engine that stops receiving MIDI hears the end of every note it holds first, or
    // those notes would hang in it (and sound again once it receives MIDI again). Its audio
    // is not wanted any more.
    if (engineHeldNotes.any())
    {
        engineNoteOffs.clear();
        engineHeldNotes.releaseAll (engineNoteOffs, 0);
        soundUnheard (receivingEngine, engineNoteOffs, numSamples);
    }

    engineHeldNotes.clear();
    receivingEngine = next;
}

void KestreluneAudioProcessor::soundThrough (SoundEngine engine, juce::AudioBuffer<float>& buffer,
                                             const juce::MidiBuffer& midi)
{
    if (engine == SoundEngine::none)
    {
        buffer.clear();
        return;
    }

    if (engine == SoundEngine::hostedPlugin)
        soundBackend->setHostPlayHead (getPlayHead());

    soundBackend->render (engine, buffer, midi);

    engineHeldNotes.follow (midi);

    if (auto* observer = engineMidiObserver.load())
        observer->engineReceived (engine, midi);
}

void KestreluneAudioProcessor::releaseHeldNotesBeforeReset()
{
    // Every voice is about to be forgotten: the engine gets its note-offs now, the host with
    // the next block (the only way MIDI reaches it).
    const auto engine = receivingEngine;
    switchEngine (SoundEngine::none, releaseScratch.getNumSamples());
    receivingEngine = engine;

    if (hostHeldNotes.any())
        hostNotesToRelease.store (true, std::memory_order_release);

    heldUiNotes.fill (false);
}

void KestreluneAudioProcessor::handOutMidi (juce::MidiBuffer& hostMidi)
{
    if (midiOutputEnabled.load())
        giveHostMidi (hostMidi, renderMidi);
    else
        releaseHostNotes (hostMidi);
}

void KestreluneAudioProcessor::giveHostMidi (juce::MidiBuffer& hostMidi, const juce::MidiBuffer& midi)
{
    hostMidi.clear();

    if (hostNotesToRelease.exchange (false, std::memory_order_acquire))
        hostHeldNotes.releaseAll (hostMidi, 0);

    // Events of one sample keep their order, so those note-offs come before anything new.
    appendMidi (midi, hostMidi);
    hostHeldNotes.follow (midi);
}

void KestreluneAudioProcessor::releaseHostNotes (juce::MidiBuffer& hostMidi)
{
    // The host hears nothing more from us but the end of the notes it was sent.
    hostMidi.clear();
    hostNotesToRelease.store (false);
    hostHeldNotes.releaseAll (hostMidi, 0);
}

//==============================================================================
void KestreluneAudioProcessor::playMetronome (juce::AudioBuffer<float>& buffer, const BlockTransport& transport)
{
    if (metronomeEnabled.load())
    {
        if (transport.playing)
        {
            const int beat = (int) std::floor (transport.start);
            if (beat != lastClickBeat && beat >= 0)
            {
                lastClickBeat = beat;
                if (beat % 4 == 0)
                    barClickPosition.store (0);
                else
                    beatClickPosition = 0;
            }
        }
        else
        {
            lastClickBeat = -1;
        }
    }
    else if (! transport.playing)
    {
        lastClickBeat = -1;
    }

    // The piano roll may ask for a bar click at any time; its request is never overwritten.
    int barRequested = barClickPosition.load();
    int barPosition = barRequested;
    addClick (buffer, barClick, barPosition);
    if (barPosition != barRequested)
        barClickPosition.compare_exchange_strong (barRequested, barPosition);

    if (beatClickRequested.exchange (false))
        beatClickPosition = 0;
    addClick (buffer, beatClick, beatClickPosition);
}

void KestreluneAudioProcessor::addClick (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& click, int& position)
{
    if (position < 0)
        return;

    const int length = click.getNumSamples();
    const int clickChannels = click.getNumChannels();
    if (length == 0 || clickChannels == 0)
    {
        position = -1;
        return;
    }

    const int count = std::min (length - position, buffer.getNumSamples());
    if (count > 0)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.addFrom (channel, 0, click, std::min (channel, clickChannels - 1), position, count, 1.5f);

        position += count;
    }

    if (position >= length)
        position = -1;
}

void KestreluneAudioProcessor::feedScope (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi)
{
    if (! scopeEnabled.load())
        return;

    int write = scopeWriteIndex.load (std::memory_order_relaxed);
    if (buffer.getNumChannels() > 0)
    {
        const float* samples = buffer.getReadPointer (0);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            scopeBuffer[(size_t) write].store (samples[i], std::memory_order_relaxed);
            write = (write + 1) % scopeBufferSize;
        }
    }
    scopeWriteIndex.store (write, std::memory_order_release);

    for (const auto meta : hostMidi)
    {
        if (! isShortMessage (meta))
            continue;

        const auto message = meta.getMessage();
        const int channel = message.getChannel();

        if (message.isNoteOn() && channel >= 2 && channel <= 15)
        {
            scopeNote.store (message.getNoteNumber());
            scopeChannel.store (channel);
        }
        else if (message.isPitchWheel() && channel == scopeChannel.load() && scopeNote.load() >= 0)
        {
            const double bend = (message.getPitchWheelValue() - 8192) / 8192.0 * mpePitchBendRange.load();
            scopeFrequency.store ((float) (440.0 * std::pow (2.0, (scopeNote.load() + bend - 69.0) / 12.0)));
        }
    }
}
