/*
 * Wraps a fake link so that a test can redirect two streams, outgoing MIDI and recorded notes,
 * while everything else still goes to the fake. Each stream has an optional function that is
 * looked at on every call, so a test may set or clear it midway. State and counters stay in the
 * fake, and that is where a test sets answers and reads results.
 */
#pragma once

#include "tests/support/FakeProcessorLink.h"

#include <functional>

// A processor link that answers like a FakeProcessorLink but sends the interface MIDI and the
// recorded notes where the test says: into the processor's own queue or ring, for example.
struct ForwardingProcessorLink final : PianoRollProcessorLink
{
    explicit ForwardingProcessorLink (FakeProcessorLink& answersFrom) : fake (answersFrom) {}

    bool queueUiMidiMessage (const juce::MidiMessage& m) override
    {
        // With a function set, the fake sees nothing: its queued list stays as it was and its
        // queueCapacity is not applied. The function's own result tells the roll whether the
        // message was taken.
        return queueMidi ? queueMidi (m) : fake.queueUiMidiMessage (m);
    }
    bool pushRecordedNote (const NoteData& note) override
    {
        // An empty function falls back to the fake, which stores the note and always accepts it.
        return pushRecorded ? pushRecorded (note) : fake.pushRecordedNote (note);
    }

    void togglePlayback (double fromBeat) override { fake.togglePlayback (fromBeat); }
    bool isOwnPlaying() const override { return fake.isOwnPlaying(); }
    double getOwnPositionBeats() const override { return fake.getOwnPositionBeats(); }
    bool isHostPlaying() const override { return fake.isHostPlaying(); }
    double getBpm() const override { return fake.getBpm(); }
    double getSampleRate() const override { return fake.getSampleRate(); }
    bool isRecordArmed() const override { return fake.isRecordArmed(); }
    bool isRecordingMpe() const override { return fake.isRecordingMpe(); }
    void requestPanic() override { fake.requestPanic(); }
    void playBarClick() override { fake.playBarClick(); }
    void playBeatClick() override { fake.playBeatClick(); }
    bool isMetronomeEnabled() const override { return fake.isMetronomeEnabled(); }
    void setScopeEnabled (bool enabled) override { fake.setScopeEnabled (enabled); }
    bool isBuiltInEngineActive() const override { return fake.isBuiltInEngineActive(); }
    bool isBuiltInNoteSounding (int n) const override { return fake.isBuiltInNoteSounding (n); }
    bool isOutputEnabled() const override { return fake.isOutputEnabled(); }
    std::atomic<bool>* getOutputSwitch() override { return fake.getOutputSwitch(); }
    int getPitchBendRange() const override { return fake.getPitchBendRange(); }
    void setPitchBendRange (int semitones) override { fake.setPitchBendRange (semitones); }
    bool isHostDisabled() const override { return fake.isHostDisabled(); }
    KestreluneAudioProcessor* getRegistryKey() const override { return fake.getRegistryKey(); }

    // Held by reference, not owned: the fake must outlive this link, and changes made to it
    // directly show in the next answer.
    FakeProcessorLink& fake;
    std::function<bool (const juce::MidiMessage&)> queueMidi;
    std::function<bool (const NoteData&)> pushRecorded;
};
