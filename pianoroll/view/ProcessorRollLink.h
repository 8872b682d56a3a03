/*
 * Declares the adapter that lets the roll work with a processor through an abstract link, so that
 * roll code need not reach into the processor itself. It keeps a reference and no state of its
 * own.
 */
#pragma once

#include "pianoroll/view/PianoRollProcessorLink.h"

class KestreluneAudioProcessor;

// The piano roll's link to a real processor: every call goes to the processor's own atomics,
// rings and playback switch; nothing here waits on the audio thread.
class ProcessorRollLink final : public PianoRollProcessorLink
{
public:
    // The processor is not owned and must outlive this link.
    explicit ProcessorRollLink (KestreluneAudioProcessor& p) : processor (p) {}

    bool queueUiMidiMessage (const juce::MidiMessage& message) override;
    void togglePlayback (double fromBeat) override;
    bool isOwnPlaying() const override;
    double getOwnPositionBeats() const override;
    bool isHostPlaying() const override;
    double getBpm() const override;
    double getSampleRate() const override;
    bool pushRecordedNote (const NoteData& note) override;
    bool isRecordArmed() const override;
    bool isRecordingMpe() const override;
    void requestPanic() override;
    void playBarClick() override;
    void playBeatClick() override;
    bool isMetronomeEnabled() const override;
    void setScopeEnabled (bool enabled) override;
    bool isBuiltInEngineActive() const override;
    bool isBuiltInNoteSounding (int noteNumber) const override;
    bool isOutputEnabled() const override;
    // Points into the processor, so the pointer is valid only as long as the processor lives.
    std::atomic<bool>* getOutputSwitch() override;
    int getPitchBendRange() const override;
    void setPitchBendRange (int semitones) override;
    bool isHostDisabled() const override;
    // The processor's own address serves as the key, so two links to one processor give the same
    // key.
    KestreluneAudioProcessor* getRegistryKey() const override { return &processor; }

private:
    KestreluneAudioProcessor& processor;
};
