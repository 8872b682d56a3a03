/*
 * Tests sampler playback at two levels. The voice tests set a voice's fields by hand, call noteOn
 * and then render, and compare the output with known frame values. The engine tests send MIDI
 * blocks through renderBlock and judge the audio, the getters and the voice display the engine
 * publishes with a block. Both start from a stripped setup without filter or attack, so a sample
 * value can be predicted exactly at the voice and as its tanh at the engine. The last test
 * replaces samples on one thread while a second thread renders.
 */
#include "sound/BuiltInSamplerEngine.h"
#include "sound/BuiltInSamplerVoice.h"

#include "SoundTestSupport.h"
#include "tests/support/SamplerSamples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Voice 0..13, or the preview voice, as of the last rendered block.
VoiceDisplay voiceDisplay (const BuiltInSamplerEngine& engine, int index)
{
    // The index is a voice number, not a MIDI channel: member channel 7 plays voice 7 - 2 = 5, and
    // channel 16 shows up at previewVoiceIndex.
    return engine.published[(size_t) index].read();
}

using namespace sound_test;

constexpr double rate = 44100.0;

// The first channel sets the length for all of them, so the list must not be empty and no later
// channel may be shorter than the first, or copyFrom would read past its end.
std::unique_ptr<SamplerSample> makeSample (const std::vector<std::vector<float>>& channels, double fileRate = rate)
{
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.copyFrom (c, 0, channels[(size_t) c].data(), buffer.getNumSamples());
    return makeSamplerSample (buffer, fileRate, "test");
}

// Frame i holds i * scale, so an output value tells which position was read: 50 / 4096 means frame
// 50. The default scale is a power of two, which keeps these values exact in float, and a ramp of
// up to 4096 frames stays below 1.
std::vector<float> ramp (int count, float scale = 1.0f / 4096.0f)
{
    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = (float) i * scale;
    return out;
}

// A voice whose output is the sample itself: instant attack, full sustain, linear reads, no
// filter, velocity 1.
BuiltInSamplerVoice plainVoice (const SamplerSample& sample)
{
    BuiltInSamplerVoice voice;
    // The voice keeps just this address, so the sample a test creates has to stay alive for as
    // long as the voice renders.
    voice.sample = &sample;
    voice.sampleRate = rate;
    // The last value is the release in seconds, 0.05 * 44100 = 2205 samples, which the one-shot
    // test counts on.
    voice.envelopeSettings = { 0.0, 0.0, 0.0, 1.0, 0.05 };
    // A linear read between two frames of a ramp lies on the ramp itself, so positions between
    // frames have an exact expected value too.
    voice.hermiteInterpolation = false;
    voice.filter.enabled = false;
    return voice;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Rendering moves the voice on. A second call continues where the first stopped, so its index 0 is
// not the start of the note.
Stereo render (BuiltInSamplerVoice& voice, int count)
{
    Stereo out { std::vector<float> ((size_t) count), std::vector<float> ((size_t) count) };
    voice.render (out.left.data(), out.right.data(), count);
    return out;
}

// The rate is 2 to the power of (note + 12 * octave + semitones + bend - root) / 12, times the
// file rate over the output rate. For the last row that is 2^((69 - 57) / 12) = 2, times 22050 /
// 44100 = 0.5, which gives 1.
TEST (BuiltInSamplerVoice, PlaybackRateFollowsPitchAndFileRate)
{
    struct Case
    {
        const char* what;
        int note, root, octave, semitones;
        double bend, fileRate, expected;
    };
    const Case cases[] = {
        { "root at the output rate", 60, 60, 0, 0, 0.0, 44100.0, 1.0 },
        { "48 kHz file at 44.1 kHz", 60, 60, 0, 0, 0.0, 48000.0, 48000.0 / 44100.0 },
        { "an octave above the root", 72, 60, 0, 0, 0.0, 44100.0, 2.0 },
        { "octave shift down", 60, 60, -1, 0, 0.0, 44100.0, 0.5 },
        { "semitones cancel the note", 67, 60, 0, -7, 0.0, 44100.0, 1.0 },
        { "a bend of 12", 48, 60, 0, 0, 24.0, 44100.0, 2.0 },
        { "detected root", 69, 57, 0, 0, 0.0, 22050.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BuiltInSamplerVoice voice;
        voice.sampleRate = rate;
        voice.note = c.note;
        voice.octave = c.octave;
        voice.semitones = c.semitones;
        voice.pitchBend = c.bend;
        EXPECT_NEAR (voice.playbackRate (c.root, c.fileRate), c.expected, 1e-12);
    }
}

// At rate 1 the position lands on whole frames, so output i must equal frame i without any
// interpolation error building up.
TEST (BuiltInSamplerVoice, RootNoteAtTheOutputRateReadsOneFrameEachSample)
{
    const auto sample = makeSample ({ ramp (1000) });
    auto voice = plainVoice (*sample);
    voice.noteOn (60, 127);
    const auto out = render (voice, 500);
    for (int i = 0; i < 500; ++i)
        ASSERT_FLOAT_EQ (out.left[(size_t) i], i / 4096.0f) << i;
}

TEST (BuiltInSamplerVoice, FasterFileReadsMoreFramesEachSample)
{
    const auto sample = makeSample ({ ramp (2000) }, 48000.0);
    auto voice = plainVoice (*sample);
    voice.noteOn (60, 127);
    const auto out = render (voice, 500);
    const double step = 48000.0 / 44100.0; // 1.0884 frames per sample
    // Steps of 37 samples spread the checks over the render. The last one, at 481, reads near
    // frame 523.5, far from the end of the 2000 frames, so the end of the play range cannot
    // disturb the result.
    for (int i = 0; i < 500; i += 37)
        EXPECT_NEAR (out.left[(size_t) i], i * step / 4096.0, 1e-5) << i;
}

TEST (BuiltInSamplerVoice, OneShotReleasesAtThePlayEndAndReadsOn)
{
    // With constant data a change in the output can come just from the envelope, not from the
    // position being read.
    const auto sample = makeSample ({ std::vector<float> (1000, 0.5f) });
    // The end is exclusive: frame 99 still plays at full level and the release starts at 100. The
    // file goes on to frame 1000, which gives the falling voice something to read.
    sample->setPlayRange (0, 100);
    auto voice = plainVoice (*sample);
    voice.noteOn (60, 127);

    const auto out = render (voice, 150);
    EXPECT_EQ (voice.envelope.state, envelopeRelease);
    EXPECT_GT (out.left[120], 0.0f);          // still reading past the play end
    EXPECT_LT (out.left[120], out.left[99]);  // while the release falls
    EXPECT_FLOAT_EQ (out.left[99], 0.5f);

    // The release (0.05 s) ends the voice; nothing sounds after it.
    const auto rest = render (voice, 3000);
    // Index 2500 of this second render is sample 2650 of the note, later than 100 + 2205 = 2305,
    // where the release has run out.
    EXPECT_FALSE (voice.active);
    EXPECT_EQ (rest.left[2500], 0.0f);
}

// The loop end is exclusive, so a loop 3..6 repeats frames 3, 4 and 5. Going back and forth, the
// position reaches 6 before it turns, then runs 5, 4, 3 and climbs again.
TEST (BuiltInSamplerVoice, LoopsForwardAndBackAndForth)
{
    struct Case
    {
        const char* what;
        int mode;
        std::vector<int> frames; // the frames read at the first samples
    };
    const Case cases[] = {
        { "forward loop 3..6", SamplerSample::forwardLoop, { 0, 1, 2, 3, 4, 5, 3, 4, 5, 3 } },
        // Turning at the end the position stands on frame 6, which reads as the loop's frame 3.
        { "ping-pong loop 3..6", SamplerSample::pingPong, { 0, 1, 2, 3, 4, 5, 3, 5, 4, 3, 4, 5, 3, 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Ten frames at 1/16 apart stay exact in float, so multiplying an output by 16 gives back
        // the frame number.
        const auto sample = makeSample ({ ramp (10, 1.0f / 16.0f) });
        sample->loopMode = c.mode;
        sample->setLoopRange (3, 6);
        auto voice = plainVoice (*sample);
        voice.noteOn (60, 127);
        const auto out = render (voice, (int) c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_FLOAT_EQ (out.left[i], (float) c.frames[i] / 16.0f) << i;
        // A looping voice must not start its release by reaching the end of its range, unlike the
        // one-shot above.
        EXPECT_NE (voice.envelope.state, envelopeRelease);
    }
}

TEST (BuiltInSamplerVoice, TinyLoopAtExtremePitchStaysInsideTheLoop)
{
    const auto sample = makeSample ({ ramp (100) });
    sample->loopMode = SamplerSample::forwardLoop;
    // The loop is a single frame long while one step covers many frames. Taking the loop length
    // off once would leave the position far outside, so the wrap has to bring it back into 40..41
    // however large the step is.
    sample->setLoopRange (40, 41);
    auto voice = plainVoice (*sample);
    voice.pitchBend = 48.0;
    voice.octave = 3;
    voice.noteOn (127, 127); // about 2^10 frames per sample
    render (voice, 2000);
    EXPECT_GE (voice.position, 40.0);
    EXPECT_LT (voice.position, 41.0);
    EXPECT_TRUE (voice.active);
}

TEST (BuiltInSamplerVoice, MonoFilesSoundOnBothSidesAndWideOnesPlayTheirFirstTwo)
{
    const auto mono = makeSample ({ ramp (200) });
    auto voice = plainVoice (*mono);
    voice.noteOn (60, 127);
    auto out = render (voice, 100);
    EXPECT_EQ (out.left, out.right);

    // The constant 0.9 is far from both ramps, so a third channel mixed into either side would
    // show at once.
    std::vector<float> third (200, 0.9f);
    const auto wide = makeSample ({ ramp (200), ramp (200, -1.0f / 4096.0f), third });
    auto stereoVoice = plainVoice (*wide);
    stereoVoice.noteOn (60, 127);
    out = render (stereoVoice, 100);
    EXPECT_FLOAT_EQ (out.left[50], 50.0f / 4096.0f);
    EXPECT_FLOAT_EQ (out.right[50], -50.0f / 4096.0f);
}

TEST (BuiltInSamplerVoice, NoteOnRestartsFromThePlayStartWithANewAttack)
{
    const auto sample = makeSample ({ ramp (1000) });
    sample->setPlayRange (200, 1000);
    auto voice = plainVoice (*sample);
    // An attack of 0.01 s takes 441 samples, so 600 samples carry the voice into sustain. They
    // also move it from frame 200 to 800, short of the play end at 1000, where it would start to
    // release.
    voice.envelopeSettings.attack = 0.01;
    voice.noteOn (60, 127);
    render (voice, 600);
    EXPECT_EQ (voice.envelope.state, envelopeSustain);

    // No render follows this noteOn, so the checks see the state it sets by itself: level 0, play
    // start, forward direction. A voice that kept its old level or position would fail here.
    voice.noteOn (62, 100);
    EXPECT_EQ (voice.envelope.state, envelopeAttack);
    EXPECT_EQ (voice.envelope.level, 0.0);
    EXPECT_EQ (voice.position, 200.0);
    EXPECT_TRUE (voice.forward);
}

// The voice is active but its envelope stands still at the start of the attack, so time spent
// without a sample does not use up the note's attack.
TEST (BuiltInSamplerVoice, WithoutASampleItNeitherSoundsNorMoves)
{
    BuiltInSamplerVoice voice;
    voice.noteOn (60, 127);
    EXPECT_TRUE (voice.active);
    const auto out = render (voice, 64);
    for (float s : out.left)
        ASSERT_EQ (s, 0.0f);
    EXPECT_EQ (voice.envelope.level, 0.0);
    EXPECT_EQ (voice.envelope.state, envelopeAttack);
}

//==============================================================================
juce::AudioBuffer<float> renderBlock (BuiltInSamplerEngine& engine, const juce::MidiBuffer& midi, int samples)
{
    // JUCE leaves the samples of a new buffer uninitialised, so a test that expects silence also
    // needs the engine to write zeros.
    juce::AudioBuffer<float> buffer (2, samples);
    engine.renderBlock (buffer, midi);
    return buffer;
}

juce::MidiBuffer single (const juce::MidiMessage& message, int position = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, position);
    return midi;
}

// Sustain and level need no call here, since a new engine already has full sustain and 0 dB, as
// the next test checks. Call this before any note, because setSampleRate stops the voices.
void makePlain (BuiltInSamplerEngine& engine)
{
    engine.setSampleRate (rate);
    engine.setFilterEnabled (false);
    engine.setAttack (0.0);
    engine.setHermiteInterpolation (false);
}

// Octave stops at 3, semitones at -24, cutoff at 20 Hz and resonance at 1, while the release keeps
// a negative number as given. A level of -70 dB gives a gain of exactly 0, not just a very small
// one.
TEST (BuiltInSamplerEngine, SettersKeepTheirLimits)
{
    BuiltInSamplerEngine engine;
    EXPECT_EQ (engine.getSustain(), 1.0);
    EXPECT_EQ (engine.getLevelDb(), 0.0f);
    EXPECT_EQ (engine.shared.getTargetGain(), 1.0f);
    EXPECT_TRUE (engine.getFilterEnabled());
    EXPECT_EQ (engine.getFilterType(), 1);

    engine.setOctave (9);
    engine.setSemitones (-40);
    engine.setFilterCutoff (1.0);
    engine.setFilterResonance (3.0);
    engine.setLevelDb (-70.0f);
    engine.setRelease (-2.0);
    EXPECT_EQ (engine.getOctave(), 3);
    EXPECT_EQ (engine.getSemitones(), -24);
    EXPECT_EQ (engine.getFilterCutoff(), 20.0);
    EXPECT_EQ (engine.getFilterResonance(), 1.0);
    EXPECT_EQ (engine.shared.getTargetGain(), 0.0f);
    EXPECT_EQ (engine.getRelease(), -2.0);
}

TEST (BuiltInSamplerEngine, SilentUntilASampleIsLoaded)
{
    BuiltInSamplerEngine engine;
    makePlain (engine);
    // The cast to uint8 picks JUCE's noteOn overload that takes a velocity of 0..127 rather than
    // the float one with 0..1.
    const auto out = renderBlock (engine, single (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 127)), 256);
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    EXPECT_FALSE (engine.isSampleLoaded());
    EXPECT_TRUE (engine.getSampleName().isEmpty());
}

TEST (BuiltInSamplerEngine, MemberChannelsPlayAndChannelOneIsIgnored)
{
    BuiltInSamplerEngine engine;
    makePlain (engine);
    // At the root note's rate of one frame per sample, 50000 frames outlast the blocks below, so
    // the play end cannot release the voice and blur the note-off check.
    engine.replaceSample (makeSample ({ std::vector<float> (50000, 0.5f) }));

    auto out = renderBlock (engine, single (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127)), 256);
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);

    out = renderBlock (engine, single (juce::MidiMessage::noteOn (7, 60, (juce::uint8) 127)), 256);
    // Full level, then the output saturation: tanh (0.5).
    EXPECT_NEAR (out.getSample (0, 100), std::tanh (0.5f), 1e-4f);
    EXPECT_NEAR (out.getSample (1, 100), std::tanh (0.5f), 1e-4f);
    EXPECT_TRUE (voiceDisplay (engine, 5).active);

    // All-notes-off does not stop a sampler voice; a note-off of any note does.
    renderBlock (engine, single (juce::MidiMessage::controllerEvent (7, 123, 0)), 256);
    EXPECT_EQ (voiceDisplay (engine, 5).envelopeState, envelopeSustain);
    renderBlock (engine, single (juce::MidiMessage::noteOff (7, 99)), 256);
    EXPECT_EQ (voiceDisplay (engine, 5).envelopeState, envelopeRelease);
}

TEST (BuiltInSamplerEngine, BendsAndPressureReachTheirVoice)
{
    BuiltInSamplerEngine engine;
    makePlain (engine);
    // At -20 dB the tone peaks near 0.05, where tanh is almost a straight line. Nearer full level
    // the saturation would press the pressure ratio below 1.3.
    engine.setLevelDb (-20.0f);
    // A 441 Hz tone recorded at note 69: played at 57 with a bend of +12 it sounds at 441 Hz.
    engine.replaceSample (makeSample ({ sineTone (441.0, rate, 88200, 0.5f) }));
    // The wheel value 8192 + 4096 is half of the upward travel, so with a range of 24 it means 12
    // semitones.
    engine.setPitchBendRange (24.0);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 8192 + 4096), 0);
    midi.addEvent (juce::MidiMessage::noteOn (3, 57, (juce::uint8) 127), 0);
    renderBlock (engine, midi, 512);
    const auto out = renderBlock (engine, {}, 16384);
    EXPECT_NEAR (semitonesBetween (spectralPeakHz (out.getReadPointer (0), 16384, rate), 441.0), 0.0, 0.03);

    // The last 4096 of the 16384 samples are measured, and likewise a whole 512-sample block
    // passes after the pressure message before the second measurement, so neither ratio term
    // includes a change in progress.
    const double plain = rms (out.getReadPointer (0) + 12288, 4096); // after the level's glide
    renderBlock (engine, single (juce::MidiMessage::channelPressureChange (3, 127)), 512);
    const auto pressed = renderBlock (engine, {}, 4096);
    EXPECT_NEAR (rms (pressed.getReadPointer (0), 4096) / plain, 1.3, 0.01);
}

TEST (BuiltInSamplerEngine, LoadingAFileFindsItsRootNoteBeforeItPlays)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("Saw 220.wav");
    // A failed write must end the test here, since the load below would otherwise fail for a
    // reason that has nothing to do with the engine.
    ASSERT_TRUE (writeWav (file, { sawTone (220.0, rate, 44100, 10) }, rate));

    BuiltInSamplerEngine engine;
    makePlain (engine);
    ASSERT_TRUE (engine.loadSample (file));
    EXPECT_TRUE (engine.isSampleLoaded());
    // The name is the file name without its extension.
    EXPECT_EQ (engine.getSampleName(), "Saw 220");
    ASSERT_NE (engine.getCurrentSample(), nullptr);
    // 220 Hz is an octave below A 440 at note 69, hence 69 - 12 = 57.
    EXPECT_EQ (engine.getCurrentSample()->rootNote.load(), 57);

    // The very first block plays the file at its own pitch at its root note.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 57, (juce::uint8) 127), 0);
    engine.setLevelDb (-20.0f);
    const auto out = renderBlock (engine, midi, 16384);
    EXPECT_NEAR (semitonesBetween (spectralPeakHz (out.getReadPointer (0), 16384, rate), 220.0), 0.0, 0.05);
}

TEST (BuiltInSamplerEngine, FailedLoadKeepsTheCurrentSample)
{
    TempFolder temp;
    const auto good = temp.folder.getChildFile ("good.wav");
    ASSERT_TRUE (writeWav (good, { sineTone (441.0, rate, 10000) }, rate));
    const auto bad = temp.folder.getChildFile ("bad.wav");
    bad.replaceWithText ("not audio");

    BuiltInSamplerEngine engine;
    ASSERT_TRUE (engine.loadSample (good));
    // An unchanged address shows that neither failure swapped the sample: first a text file named
    // as a wav, then a folder.
    const auto* before = engine.getCurrentSample();
    EXPECT_FALSE (engine.loadSample (bad));
    EXPECT_FALSE (engine.loadSample (temp.folder));
    EXPECT_EQ (engine.getCurrentSample(), before);
    EXPECT_EQ (engine.getSampleName(), "good");
}

TEST (BuiltInSamplerEngine, SampleEditsActOnTheCurrentSample)
{
    BuiltInSamplerEngine engine;
    engine.setLoopRange (1, 2); // nothing to edit yet: nothing happens
    engine.setLoopMode (1);

    engine.replaceSample (makeSample ({ std::vector<float> (1000, 0.25f) }));
    // This pointer stays good because no later step of the test replaces the sample.
    const auto* sample = engine.getCurrentSample();
    engine.setLoopMode (SamplerSample::pingPong);
    EXPECT_EQ (sample->loopMode.load(), SamplerSample::pingPong);
    EXPECT_EQ (sample->loopStart.load(), 0);
    EXPECT_EQ (sample->loopEnd.load(), 1000); // the whole file loops
    EXPECT_EQ (sample->crossfade.getNumSamples(), 500);

    // A reversed range shrinks to one frame: the start 500 is kept and the end is raised to 501.
    // The play range below first pulls its start 2000 back to the last frame, 999, and then ends
    // at 1000.
    engine.setLoopRange (500, 100);
    EXPECT_EQ (sample->loopStart.load(), 500);
    EXPECT_EQ (sample->loopEnd.load(), 501);
    engine.setPlayRange (2000, 0);
    EXPECT_EQ (sample->playStart.load(), 999);
    EXPECT_EQ (sample->playEnd.load(), 1000);
    engine.setRootNote (200);
    EXPECT_EQ (sample->rootNote.load(), 127);
}

TEST (BuiltInSamplerEngine, ReplacedSampleIsFreedByTheThreadThatReplacedIt)
{
    BuiltInSamplerEngine engine;
    makePlain (engine);
    engine.replaceSample (makeSample ({ std::vector<float> (1000, 0.25f) }));
    // This note is still sounding when the sample is replaced, so the next block must find the new
    // sample for a voice that was started on the old one.
    renderBlock (engine, single (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 127)), 256);

    // No block is running: the old sample goes at once and nothing waits.
    engine.replaceSample (makeSample ({ std::vector<float> (1000, 0.5f) }));

    // The voice goes on with the new sample from the next block.
    const auto out = renderBlock (engine, {}, 256);
    // The old sample would give tanh (0.25), about 0.245, against about 0.462 for the new one.
    EXPECT_NEAR (out.getSample (0, 10), std::tanh (0.5f), 1e-4f);
}

TEST (BuiltInSamplerEngine, NewSampleRateStopsEveryVoice)
{
    BuiltInSamplerEngine engine;
    makePlain (engine);
    engine.replaceSample (makeSample ({ std::vector<float> (50000, 0.5f) }));
    renderBlock (engine, single (juce::MidiMessage::noteOn (16, 60, (juce::uint8) 127)), 256);
    EXPECT_TRUE (voiceDisplay (engine, BuiltInSamplerEngine::previewVoiceIndex).active);

    engine.setSampleRate (48000.0);
    // This block has to come before the display check, since the display shows the voices as of
    // the last rendered block, not as of the setSampleRate call.
    EXPECT_EQ (renderBlock (engine, {}, 256).getMagnitude (0, 256), 0.0f);
    EXPECT_FALSE (voiceDisplay (engine, BuiltInSamplerEngine::previewVoiceIndex).active);
}

// Samples are swapped while another thread renders: run this under ThreadSanitizer and
// AddressSanitizer too (README).
TEST (BuiltInSamplerEngine, SwappingSamplesWhileRenderingIsSafe)
{
    BuiltInSamplerEngine engine;
    engine.setSampleRate (rate);
    engine.replaceSample (makeSample ({ sineTone (220.0, rate, 20000) }));

    // The two threads share these flags and the engine. The audio thread notes its findings in
    // them, and the test judges them after the join.
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };
    std::atomic<bool> heard { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int n = 0;
        while (! done.load())
        {
            midi.clear();
            // Channels run through 2..15 and then start over. The note-off in block 2 goes to
            // channel 4, not to channel 2, which started in block 0, so notes overlap and sound
            // across several swaps.
            const int channel = 2 + n % 14;
            if (n % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (channel, 48 + n % 24, (juce::uint8) 110), 0);
            if (n % 3 == 2)
                midi.addEvent (juce::MidiMessage::noteOff (channel, 48), 128);
            engine.renderBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        allFinite = false;
            if (buffer.getMagnitude (0, 256) > 0.0f)
                heard = true;
            ++n;
            blocks.store (n);
        }
    });

    for (int swap = 0; swap < 50; ++swap)
    {
        // Different lengths and channel counts, some looping, so a stale read would show.
        const int length = 2000 + 997 * (swap % 7);
        std::vector<std::vector<float>> channels { sawTone (110.0 * (1 + swap % 3), rate, length, 8) };
        if (swap % 2 == 1)
            channels.push_back (sineTone (330.0, rate, length));
        ASSERT_TRUE (engine.replaceSample (makeSample (channels)));
        engine.setLoopMode (swap % 3);
        engine.setLoopRange (length / 4, length / 2);
        engine.setFilterCutoff (200.0 + 100.0 * swap);
        engine.setOctave (swap % 3 - 1);

        // The count rises when a block is finished. The first new block may have begun before the
        // changes above, but the second one must have begun after them, so at least one whole
        // block runs with each swap.
        const int seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }

    // The flag ends the loop and the join waits for the last block, so the engine is not destroyed
    // under a running render and the results no longer change.
    done = true;
    audio.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_TRUE (heard.load());
}
} // namespace
