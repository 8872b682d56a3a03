/*
 * Stands in for the audio processor behind the piano roll, with no audio or host running. A test
 * sets the plain fields to choose what the roll is told, lets the roll act, then reads the
 * recorded messages, notes and counters. Few calls have an effect on later answers: toggling
 * playback flips the playing state, and setting the bend range changes the range reported.
 */
#pragma once

#include "pianoroll/view/PianoRollProcessorLink.h"

#include <vector>

// A processor link that records what the piano roll queues and answers from plain fields.
struct FakeProcessorLink final : PianoRollProcessorLink
{
    bool queueUiMidiMessage (const juce::MidiMessage& m) override
    {
        // A full queue refuses the message and leaves it unrecorded; a test sets queueCapacity to
        // 0 to make every send fail.
        if ((int) queued.size() >= queueCapacity)
            return false;
        queued.push_back (m);
        return true;
    }

    void togglePlayback (double fromBeat) override
    {
        playing = ! playing;
        // Starts and stops are both logged with the beat passed in. positionBeats does not follow,
        // so a test that needs the playhead to move sets it itself.
        toggles.push_back (fromBeat);
    }
    bool isOwnPlaying() const override { return playing; }
    double getOwnPositionBeats() const override { return positionBeats; }
    bool isHostPlaying() const override { return hostPlaying; }
    double getBpm() const override { return bpm; }
    double getSampleRate() const override { return sampleRate; }

    bool pushRecordedNote (const NoteData& note) override
    {
        recorded.push_back (note);
        return true;
    }
    bool isRecordArmed() const override { return recordArmed; }
    bool isRecordingMpe() const override { return recordMpe; }

    void requestPanic() override { ++panics; }
    void playBarClick() override { ++barClicks; }
    void playBeatClick() override { ++beatClicks; }
    bool isMetronomeEnabled() const override { return metronome; }
    void setScopeEnabled (bool enabled) override { scopeEnabled = enabled; }

    bool isBuiltInEngineActive() const override { return builtInActive; }
    // Numbers outside 0 to 127 answer false instead of reading past the array.
    bool isBuiltInNoteSounding (int n) const override { return n >= 0 && n < 128 && sounding[(size_t) n]; }
    bool isOutputEnabled() const override { return outputEnabled; }
    // There is no switch object to share; outputEnabled alone decides what isOutputEnabled
    // answers.
    std::atomic<bool>* getOutputSwitch() override { return nullptr; }
    int getPitchBendRange() const override { return bendRange; }
    void setPitchBendRange (int semitones) override { bendRange = semitones; }
    bool isHostDisabled() const override { return hostDisabled; }
    KestreluneAudioProcessor* getRegistryKey() const override { return nullptr; }

    std::vector<juce::MidiMessage> queued;
    int queueCapacity = 1 << 20;
    std::vector<double> toggles;
    std::vector<NoteData> recorded;
    bool playing = false, hostPlaying = false, recordArmed = false, recordMpe = false;
    bool metronome = false, scopeEnabled = false, builtInActive = true, outputEnabled = true;
    bool hostDisabled = false;
    double positionBeats = 0.0, bpm = 120.0, sampleRate = 44100.0;
    int bendRange = 48, panics = 0, barClicks = 0, beatClicks = 0;
    std::array<bool, 128> sounding {};
};
