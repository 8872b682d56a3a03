#pragma once

#include "engine/Processor.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace processor_test
{

// A host's play head under the test's control.
struct FakePlayHead : juce::AudioPlayHead
{
    bool hasPosition = true;
    double ppq = 0.0;
    double bpm = 120.0;
    bool playing = false;
    bool looping = false;
    double loopStart = 0.0, loopEnd = 0.0; // quarter notes, while looping

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setIsLooping (looping);
        if (looping)
            info.setLoopPoints (LoopPoints { loopStart, loopEnd });
        return info;
    }
};

// One message of a block's MIDI output with its sample position.
struct TimedMessage
{
    juce::MidiMessage message;
    int sample = 0;
};

inline std::vector<TimedMessage> messagesOf (const juce::MidiBuffer& midi)
{
    std::vector<TimedMessage> result;
    for (const auto meta : midi)
        result.push_back ({ meta.getMessage(), meta.samplePosition });
    return result;
}

inline int countNoteOns (const std::vector<TimedMessage>& messages, int noteNumber = -1)
{
    int count = 0;
    for (const auto& timed : messages)
        if (timed.message.isNoteOn() && (noteNumber < 0 || timed.message.getNoteNumber() == noteNumber))
            ++count;
    return count;
}

inline int countNoteOffs (const std::vector<TimedMessage>& messages, int noteNumber = -1)
{
    int count = 0;
    for (const auto& timed : messages)
        if (timed.message.isNoteOff() && (noteNumber < 0 || timed.message.getNoteNumber() == noteNumber))
            ++count;
    return count;
}

inline int countNoteOns (const juce::MidiBuffer& midi, int noteNumber = -1)
{
    return countNoteOns (messagesOf (midi), noteNumber);
}

inline int countNoteOffs (const juce::MidiBuffer& midi, int noteNumber = -1)
{
    return countNoteOffs (messagesOf (midi), noteNumber);
}

// Sample of the first note-on of the note number, -1 when there is none.
inline int noteOnSample (const juce::MidiBuffer& midi, int noteNumber)
{
    for (const auto& timed : messagesOf (midi))
        if (timed.message.isNoteOn() && timed.message.getNoteNumber() == noteNumber)
            return timed.sample;
    return -1;
}

// The notes a receiver of MIDI holds after the given messages: every note-on whose note-off
// has not come yet, as (channel, note) pairs. Worked out here, independently of the processor.
inline std::set<std::pair<int, int>> heldAfter (const std::vector<TimedMessage>& messages)
{
    std::set<std::pair<int, int>> held;
    for (const auto& timed : messages)
    {
        const auto& m = timed.message;
        if (m.isNoteOn())
            held.insert ({ m.getChannel(), m.getNoteNumber() });
        else if (m.isNoteOff())
            held.erase ({ m.getChannel(), m.getNoteNumber() });
        else if (m.isAllNotesOff() || m.isAllSoundOff())
            for (auto it = held.begin(); it != held.end();)
                it = it->first == m.getChannel() ? held.erase (it) : std::next (it);
    }
    return held;
}

// Every MIDI buffer the processor handed to a sound engine, in order.
struct EngineMidiLog : KestreluneAudioProcessor::EngineMidiObserver
{
    using Engine = KestreluneAudioProcessor::SoundEngine;

    void engineReceived (Engine engine, const juce::MidiBuffer& midi) override
    {
        for (auto& timed : messagesOf (midi))
            received.push_back ({ engine, std::move (timed) });
    }

    // What the engine was handed, in order; from the `from`-th message of the whole log on.
    std::vector<TimedMessage> of (Engine engine, size_t from = 0) const
    {
        std::vector<TimedMessage> result;
        for (size_t i = from; i < received.size(); ++i)
            if (received[i].engine == engine)
                result.push_back (received[i].timed);
        return result;
    }

    size_t size() const { return received.size(); }

    struct Received
    {
        Engine engine;
        TimedMessage timed;
    };
    std::vector<Received> received;
};

// A prepared processor on a fake play head, with helpers to run blocks.
class ProcessorHarness : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        processor = std::make_unique<KestreluneAudioProcessor>();
        processor->setPlayHead (&playHead);
        processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        processor->releaseResources();
        processor.reset();
    }

    double blockBeats() const { return blockSize / sampleRate * playHead.bpm / 60.0; }

    // Runs one block with the given MIDI in and returns the MIDI out; the audio stays in `audio`.
    juce::MidiBuffer runBlock (juce::MidiBuffer midi = {})
    {
        audio.setSize (2, blockSize);
        audio.clear();
        processor->processBlock (audio, midi);
        return midi;
    }

    // Runs a block with the host playing at its current position, then moves the host on.
    juce::MidiBuffer runHostBlock (juce::MidiBuffer midi = {})
    {
        playHead.playing = true;
        auto out = runBlock (std::move (midi));
        playHead.ppq += blockBeats();
        return out;
    }

    int addNote (int noteNumber, double start, double length)
    {
        NoteData note;
        note.noteNumber = noteNumber;
        note.startBeat = start;
        note.lengthBeats = length;
        return processor->noteStore.addNote (note);
    }

    float peak() const { return audio.getMagnitude (0, audio.getNumSamples()); }

    FakePlayHead playHead;
    std::unique_ptr<KestreluneAudioProcessor> processor;
    juce::AudioBuffer<float> audio;
};

} // namespace processor_test
