/*
 * Plays notes through the whole processor and checks the sound that comes out, not the MIDI or the
 * engine's settings. A simulated host advances a play head block by block, and the strongest
 * spectral peak of a short stretch of output is compared with the pitch the note's curve asks for
 * at that moment. This is done for several bend ranges and for a range changed in mid-note. The
 * last test works without a host: it saves a document, loads it into a newly created processor and
 * plays it by that processor's own clock.
 */
#include "engine/Processor.h"

#include "SoundTestSupport.h"
#include "engine/ProcessorHarness.h"
#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// JUCE's factory function, which the plug-in defines. It is declared outside the anonymous
// namespace because it must link to that global definition.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace sound_test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double bpm = 120.0;

// A processor as a host runs it, playing from beat 0, whose built-in synth plays plain sines.
struct PlayingProcessor
{
    // Declared before the processor, which keeps a pointer to it, so that it is destroyed after
    // the processor.
    processor_test::FakePlayHead playHead;
    std::unique_ptr<KestreluneAudioProcessor> processor = std::make_unique<KestreluneAudioProcessor>();

    PlayingProcessor()
    {
        processor->setPlayHead (&playHead);
        processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        // One voice, no filter and full sustain leave a single steady partial, so the spectral
        // peak is the note's pitch. The short attack keeps the level from affecting early
        // measurements.
        auto& synth = soundEngines (*processor).builtInSynth;
        synth.setWaveform (sineWave);
        synth.setUnisonVoices (1);
        synth.setFilterEnabled (false);
        synth.setAttack (0.002);
        synth.setSustain (1.0);
        synth.setLevelDb (-12.0f);
    }

    ~PlayingProcessor() { processor->releaseResources(); }

    // The left channel of `seconds` of playback.
    std::vector<float> play (double seconds)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> audio (2, blockSize);
        playHead.playing = true;
        playHead.bpm = bpm;
        // Rounded up to whole blocks: 1.2 s is 112.5 blocks and becomes 113, slightly more than
        // asked for.
        const int blocks = (int) std::ceil (seconds * sampleRate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            audio.clear();
            processor->processBlock (audio, midi);
            out.insert (out.end(), audio.getReadPointer (0), audio.getReadPointer (0) + blockSize);
            // Advanced after the block, so the processor sees the position of the block's start;
            // one block is about 0.0213 beats. The position is kept between calls, so a second
            // play carries on where the first stopped.
            playHead.ppq += blockSize / sampleRate * bpm / 60.0;
        }
        return out;
    }
};

// A note of eight beats (four seconds) whose pitch rises nine semitones, falls to two below its
// start and ends a semitone up: every output range from 12 up can carry it.
NoteData bentNote()
{
    NoteData note;
    note.id = 1;
    note.noteNumber = 60;
    note.startBeat = 0.0;
    note.lengthBeats = 8.0;
    note.velocity = 127;
    // Times are fractions of the note's length: 0.45 is beat 3.6, or 1.8 s at 120 bpm, and 0.8 is
    // beat 6.4, or 3.2 s.
    for (const auto& [t, v] : std::vector<std::pair<double, double>> { { 0.0, 0.0 }, { 0.45, 9.0 }, { 0.8, -2.0 }, { 1.0, 1.0 } })
    {
        PitchPoint p;
        p.time = t;
        p.value = v;
        note.pitchPoints.push_back (p);
    }
    return note;
}

TEST (BuiltInSynthPlayback, PitchFollowsTheCurveAtEveryOutputBendRange)
{
    const auto note = bentNote();

    for (int range : { 12, 24, 48, 96 })
    {
        SCOPED_TRACE ("bend range " + std::to_string (range));
        // A new host for each range, so every run starts at beat 0 with no voices left sounding.
        PlayingProcessor host;
        host.processor->mpePitchBendRange = range;
        host.processor->noteStore.addNote (note);

        const auto out = host.play (4.0);

        for (double seconds : { 0.4, 1.0, 1.6, 2.2, 2.8, 3.4, 3.8 })
        {
            const int window = 4096;
            // The window is centred on the moment being tested and lasts about 85 ms, short enough
            // for the pitch to change little within it. The last one, at 3.8 s, ends at sample
            // 184448 of 192000.
            const int start = (int) (seconds * sampleRate) - window / 2;
            const double beat = seconds * bpm / 60.0;
            const double expected = noteFrequency (note.noteNumber + note.pitchOffsetAtBeat (beat));
            const double heard = spectralPeakHz (out.data() + start, window, sampleRate);
            EXPECT_NEAR (semitonesBetween (heard, expected), 0.0, 0.2) << "at " << seconds << " s";
        }
    }
}

TEST (BuiltInSynthPlayback, ChangingTheRangeWhileANoteSoundsKeepsItsPitch)
{
    const auto note = bentNote();
    PlayingProcessor host;
    host.processor->mpePitchBendRange = 48;
    host.processor->noteStore.addNote (note);

    auto out = host.play (1.2);
    host.processor->mpePitchBendRange = 12;
    const auto after = host.play (0.6);
    out.insert (out.end(), after.begin(), after.end());

    // About 0.4 s after the change, with the note still rising towards its peak at 1.8 s. A bend
    // still scaled for 48 but read at 12, or the reverse, would be several semitones off.
    const double seconds = 1.6;
    const double expected = noteFrequency (note.noteNumber + note.pitchOffsetAtBeat (seconds * bpm / 60.0));
    const double heard = spectralPeakHz (out.data() + (int) (seconds * sampleRate) - 2048, 4096, sampleRate);
    EXPECT_NEAR (semitonesBetween (heard, expected), 0.0, 0.2);
}

TEST (BuiltInSynthPlayback, StandaloneProcessorPlaysALoadedPhraseThroughTheBuiltInSynth)
{
    // The document, saved by one processor...
    juce::MemoryBlock document;
    {
        // Lives only in this block, so the saved bytes are all that passes to the second
        // processor.
        KestreluneAudioProcessor author;
        NoteData note;
        note.id = 1;
        note.noteNumber = 69;
        note.startBeat = 0.0;
        note.lengthBeats = 4.0;
        author.noteStore.addNote (note);
        author.getStateInformation (document);
    }

    // ...is opened by the processor the program creates, which has no host and no plug-in: it
    // plays by its own clock through the built-in synth.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* processor = dynamic_cast<KestreluneAudioProcessor*> (created.get());
    ASSERT_NE (processor, nullptr);
    processor->setPlayConfigDetails (0, 2, 44100.0, blockSize);
    processor->prepareToPlay (44100.0, blockSize);
    processor->setStateInformation (document.getData(), (int) document.getSize());
    // These conditions make the result meaningful: with a plug-in loaded, or the built-in synth
    // inactive, the sound measured below could come from elsewhere.
    ASSERT_FALSE (soundEngines (*processor).pluginHost.isPluginLoaded());
    ASSERT_TRUE (processor->builtInActive.load());

    processor->togglePlayback (0.0);
    std::vector<float> out;
    juce::AudioBuffer<float> audio (2, blockSize);
    // 100 blocks are 51200 samples, enough for the measured stretch from 22050 to 38434, which
    // starts half a second in.
    for (int b = 0; b < 100; ++b)
    {
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
        out.insert (out.end(), audio.getReadPointer (0), audio.getReadPointer (0) + blockSize);
    }
    processor->releaseResources();

    // The level is checked first because a spectral peak taken from silence would say nothing
    // about the pitch. Note 69 is 440 Hz, and 0.05 semitones allows roughly 1.3 Hz either way.
    EXPECT_GT (rms (out.data() + 22050, 16384), 0.05);
    EXPECT_NEAR (semitonesBetween (spectralPeakHz (out.data() + 22050, 16384, 44100.0), 440.0), 0.0, 0.05);
}
} // namespace
