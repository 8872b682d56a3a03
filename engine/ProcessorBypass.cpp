#include "engine/Processor.h"

#include "engine/AudioThreadHandOver.h"
#include "engine/MidiBlockCopy.h"

// Blocks while the host bypasses the instrument (the plug-in wrapper's "Bypass" parameter; the
// framework's own bypassed block would let every note sound on until the bypass ends).
//
// The first bypassed block ends every sounding note: the host gets the note-offs of exactly the
// notes it was sent, the engine that played them hears theirs, and the renderer forgets its
// voices. While the bypass lasts nothing sounds and nothing leaves the processor; the interface's
// notes played meanwhile are dropped. The engine that was playing runs on unheard, so that the
// releases of the notes it ended are over before it is heard again. Once the bypass is lifted
// the next block starts as after a stop: the notes sounding at the play position start afresh.
//
// The bypass silences the instrument, not the keyboard: what arrives meanwhile is heard as in
// any other block. While recording is armed it is recorded, so a key let go while bypassed ends
// its note there and a key struck meanwhile is not lost; in trigger-note mode a trigger key
// struck or let go counts, so the trigger goes on working once the bypass is lifted.
//
// Audio thread. Allocates nothing and takes no lock: the buffers were sized by prepareToPlay.

void KestreluneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    // An export waits for this mark to clear before it uses the engines and the hosted graph.
    const ScopedAudioBlock insideBlock (audioThreadInBlock);

    // The first bypassed block after a processed one (which stores false here).
    const bool bypassBegins = ! bypassed.exchange (true);

    // Never past what the block's storage holds (a host's block longer than it prepared).
    buffer.clear (0, writableSamples (numSamples));

    if (isSuspended() || exporting.load())
    {
        midi.clear();
        return;
    }

    // Events a host placed outside the block are recorded at its first or last sample, as in a
    // played block.
    keepMidiInsideBlock (midi, numSamples);
    hearUnplayedBlock (midi, numSamples, 0, playbackMode.load() == 1);

    uiMidiQueue.discardAll();

    // What the renderer would send is not needed: the host and the engine are given the
    // note-offs of what each of them holds.
    releaseSoundingNotes();
    renderMidi.clear();

    if (bypassBegins || receivingEngine != SoundEngine::none)
        bypassedEngine = receivingEngine;

    if (receivingEngine != SoundEngine::none)
        switchEngine (SoundEngine::none, numSamples); // its note-offs, rendered unheard
    else
        runUnheard (bypassedEngine, numSamples);

    releaseHostNotes (midi);
}

void KestreluneAudioProcessor::runUnheard (SoundEngine engine, int numSamples)
{
    if (engine == SoundEngine::none || numSamples <= 0)
        return;

    engineNoteOffs.clear(); // no MIDI at all
    soundUnheard (engine, engineNoteOffs, numSamples);
}
