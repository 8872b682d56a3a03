#pragma once

#include "engine/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class KestreluneAudioProcessor;

// Everything the piano roll asks of the processor, and nothing more: what it queues for the
// audio thread and what it reads of the transport and the engines. The editor hands the roll
// a link to its processor; tests hand it a fake that records what was queued, so the roll's
// tests need no real processor, socket or heartbeat.
class PianoRollProcessorLink
{
public:
    virtual ~PianoRollProcessorLink() = default;

    // MIDI played from the interface (note previews, the computer keyboard, stamp chords).
    // False when the queue was full and the message was dropped.
    virtual bool queueUiMidiMessage (const juce::MidiMessage& message) = 0;

    // Own playback: starts it from a beat, or stops it while it runs.
    virtual void togglePlayback (double fromBeat) = 0;
    virtual bool isOwnPlaying() const = 0;
    virtual double getOwnPositionBeats() const = 0;
    virtual bool isHostPlaying() const = 0;
    virtual double getBpm() const = 0;
    virtual double getSampleRate() const = 0;

    // Recording: notes the computer keyboard finishes go into the recorded-note ring.
    virtual bool pushRecordedNote (const NoteData& note) = 0;
    virtual bool isRecordArmed() const = 0;
    virtual bool isRecordingMpe() const = 0;

    // Silences everything at the next block (Escape).
    virtual void requestPanic() = 0;

    // Sounds the accented bar click, or the plain beat click, once from its start.
    virtual void playBarClick() = 0;
    virtual void playBeatClick() = 0;
    virtual bool isMetronomeEnabled() const = 0;

    virtual void setScopeEnabled (bool enabled) = 0;

    // The built-in instrument is the active sound source, and which of its notes sound.
    virtual bool isBuiltInEngineActive() const = 0;
    virtual bool isBuiltInNoteSounding (int noteNumber) const = 0;

    virtual bool isOutputEnabled() const = 0;
    // The output switch itself, for the playback bar's toggle; null where there is none to flip.
    virtual std::atomic<bool>* getOutputSwitch() = 0;
    virtual int getPitchBendRange() const = 0;
    virtual void setPitchBendRange (int semitones) = 0;
    // The host bypasses or suspends the plug-in.
    virtual bool isHostDisabled() const = 0;

    // The processor as the instance registry knows it; null where there is none (a fake).
    virtual KestreluneAudioProcessor* getRegistryKey() const = 0;
};
