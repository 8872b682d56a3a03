/*
 * Checks a synthesiser voice by setting its public fields, starting a note, rendering into stereo
 * buffers and measuring what comes out. Most tests take plainVoice, change the settings under
 * test, call noteOn and then render, which passes the single voice to renderTogether. The sound is
 * judged by spectral peak, by rms or sample by sample, while other tests read the envelope and the
 * oscillator phases straight from the voice. The phase settings and the random seed must be set
 * before noteOn, which fixes the start phases. The last test renders whole groups at once and
 * holds them to the one-voice path.
 */
#include "sound/BuiltInSynthVoice.h"
#include "sound/ChannelBendRanges.h"

#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Adds one voice's next `count` samples into the two spans.
void renderVoice (BuiltInSynthVoice& voice, float* left, float* right, int count)
{
    BuiltInSynthVoice* const one[] { &voice };
    BuiltInSynthVoice::renderTogether (one, 1, left, right, count);
}

using namespace sound_test;

constexpr double rate = 44100.0;

const WavetableSet& tables()
{
    // Built on the first call and then shared. Voices hold only a pointer into this set, so it has
    // to outlive them, which static storage gives even though plainVoice returns its voice by
    // value.
    static const WavetableSet built = makeWavetables (0.25);
    return built;
}

// A sine voice without filter and with an instant attack and full sustain: its output is the
// oscillators alone at velocity 1.
BuiltInSynthVoice plainVoice()
{
    BuiltInSynthVoice voice;
    voice.wavetable = &tables()[sineWave];
    voice.sampleRate = rate;
    // Attack, hold and decay times in seconds, then the sustain level, then the release time. A
    // stage of zero length still takes one sample, so a new note reaches sustain after about
    // three.
    voice.envelopeSettings = { 0.0, 0.0, 0.0, 1.0, 0.05 };
    voice.filter.enabled = false;
    return voice;
}

struct Stereo
{
    std::vector<float> left, right;
};

Stereo render (BuiltInSynthVoice& voice, int count)
{
    // The vectors start zeroed, which matters because rendering adds to what the buffers already
    // hold.
    Stereo out { std::vector<float> ((size_t) count), std::vector<float> ((size_t) count) };
    renderVoice (voice, out.left.data(), out.right.data(), count);
    return out;
}

// No note is started: frequency() works from the fields alone. Bend, semitones and twelve per
// octave are added to the note before the tuning applies, so note 57 with a bend of 12 gives 440 x
// 2^((57 + 12 - 69) / 12) = 440 Hz.
TEST (BuiltInSynthVoice, PitchFollowsNoteBendAndShifts)
{
    struct Case
    {
        const char* what;
        int note;
        double bend;
        int octave;
        int semitones;
        double tuning;
        double expectedHz;
    };

    const Case cases[] = {
        { "note 69 is the tuning reference", 69, 0.0, 0, 0, 440.0, 440.0 },
        { "middle C", 60, 0.0, 0, 0, 440.0, 261.6255653 },
        { "an octave up", 69, 0.0, 1, 0, 440.0, 880.0 },
        { "semitones and octave together", 57, 0.0, 1, 0, 440.0, 440.0 },
        { "a fifth down", 69, 0.0, 0, -7, 440.0, 440.0 * std::pow (2.0, -7.0 / 12.0) },
        { "a bend of twelve", 57, 12.0, 0, 0, 440.0, 440.0 },
        { "another tuning", 69, 0.0, 0, 0, 432.0, 432.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BuiltInSynthVoice voice = plainVoice();
        voice.note = c.note;
        voice.pitchBend = c.bend;
        voice.octave = c.octave;
        voice.semitones = c.semitones;
        voice.tuningReference = c.tuning;
        EXPECT_NEAR (voice.frequency(), c.expectedHz, 1e-6);
    }
}

TEST (BuiltInSynthVoice, SoundsAtItsPitch)
{
    for (int note : { 45, 69, 81 })
    {
        BuiltInSynthVoice voice = plainVoice();
        voice.noteOn (note, 127);
        const auto out = render (voice, 1 << 15);
        EXPECT_NEAR (semitonesBetween (spectralPeakHz (out.left.data(), (int) out.left.size(), rate), noteFrequency (note)),
                     0.0, 0.02) << note;
    }
}

TEST (BuiltInSynthVoice, FullBendsAtRange48)
{
    // The highest 14-bit value falls one step short of the range; the lowest reaches it.
    EXPECT_DOUBLE_EQ (ChannelBendRanges::bendToSemitones (16383, 48.0), 48.0 * 8191.0 / 8192.0);
    EXPECT_NEAR (ChannelBendRanges::bendToSemitones (16383, 48.0), 47.994, 0.0005);
    EXPECT_DOUBLE_EQ (ChannelBendRanges::bendToSemitones (0, 48.0), -48.0);
    EXPECT_DOUBLE_EQ (ChannelBendRanges::bendToSemitones (8192, 48.0), 0.0);

    BuiltInSynthVoice voice = plainVoice();
    voice.pitchBend = ChannelBendRanges::bendToSemitones (16383, 48.0); // sent before the note
    // Starting the note must leave the earlier bend alone. Note 21 is 27.5 Hz, and almost four
    // octaves up puts the peak near 439.85 Hz.
    voice.noteOn (21, 127);
    const auto out = render (voice, 1 << 15);
    EXPECT_NEAR (semitonesBetween (spectralPeakHz (out.left.data(), (int) out.left.size(), rate), noteFrequency (21)),
                 48.0 * 8191.0 / 8192.0, 0.02);
}

// The voice's generator as stated: state x 1664525 + 1013904223, draws of the top 24 bits.
struct ReferenceRandom
{
    uint32_t state;
    double next()
    {
        // Unsigned arithmetic wraps at 32 bits, and the sequence depends on it. Dropping the low 8
        // bits and dividing by 2^24 gives a value from 0 up to, but not including, 1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

TEST (BuiltInSynthVoice, UnisonStartPhases)
{
    struct Case
    {
        const char* what;
        int unison;
        double phaseRandom;
        double phase;
    };

    const Case cases[] = {
        { "one oscillator, no randomness", 1, 0.0, 0.0 },
        { "four spread over 0.15", 4, 0.0, 0.0 },
        { "seven with a common phase", 7, 0.0, 0.9 },
        { "one with random phase", 1, 1.0, 0.0 },
        { "five with half randomness", 5, 0.5, 0.25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BuiltInSynthVoice voice = plainVoice();
        voice.unisonVoices = c.unison;
        voice.phaseRandom = c.phaseRandom;
        voice.phase = c.phase;
        voice.randomState = 12345;
        voice.noteOn (60, 100);

        ReferenceRandom random { 12345 };
        // The first draw shifts every oscillator alike, and one more follows for each later slot.
        // Another order of draws would pair the wrong numbers with the slots.
        const double base = random.next() * c.phaseRandom + c.phase;
        // Covers all slots, also those past the unison count. With four oscillators, slot 4 is
        // expected at 0.15 x 4 / 3 = 0.2, so the spread simply carries on.
        for (int i = 0; i < BuiltInSynthVoice::maxUnison; ++i)
        {
            // A single oscillator gets no spread, which also avoids dividing by zero.
            const double spread = (c.unison > 1 && i > 0) ? 0.15 * i / (c.unison - 1) : 0.0;
            const double jitter = i > 0 ? random.next() * c.phaseRandom : 0.0;
            const double expected = base + spread + jitter;
            // Phases are fractions of a cycle, so whole turns drop out: with seven oscillators at
            // 0.9, the last one is 0.9 + 0.15 = 1.05 and is expected at 0.05.
            EXPECT_NEAR (voice.unisonPhase[(size_t) i], expected - std::floor (expected), 1e-12) << i;
        }
    }
}

TEST (BuiltInSynthVoice, FourVoiceUnisonWithoutRandomnessStartsAtFixedSteps)
{
    BuiltInSynthVoice voice = plainVoice();
    voice.unisonVoices = 4;
    voice.phaseRandom = 0.0;
    voice.noteOn (60, 100);
    const double expected[] = { 0.0, 0.05, 0.10, 0.15 };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (voice.unisonPhase[(size_t) i], expected[i], 1e-12) << i;
}

TEST (BuiltInSynthVoice, TwoOscillatorsSitHardLeftAndRightAtTheirDetune)
{
    BuiltInSynthVoice voice = plainVoice();
    voice.unisonVoices = 2;
    // Cents to each side, so the pair lies 50 cents apart, at about 433.7 and 446.4 Hz.
    voice.detune = 25.0;
    voice.noteOn (69, 127);
    const auto out = render (voice, 1 << 15);
    const int n = (int) out.left.size();

    EXPECT_NEAR (semitonesBetween (spectralPeakHz (out.left.data(), n, rate), 440.0), -0.25, 0.01);
    EXPECT_NEAR (semitonesBetween (spectralPeakHz (out.right.data(), n, rate), 440.0), 0.25, 0.01);

    // Each side holds one oscillator at full weight over the square root of two.
    EXPECT_NEAR (rms (out.left.data(), n), 1.0 / std::sqrt (2.0) / std::sqrt (2.0), 0.01);
    // The second factor is the rms of a unit sine, so each side should read about 0.5.
    EXPECT_NEAR (rms (out.right.data(), n), 1.0 / std::sqrt (2.0) / std::sqrt (2.0), 0.01);
}

TEST (BuiltInSynthVoice, SingleOscillatorSitsInTheCentre)
{
    BuiltInSynthVoice voice = plainVoice();
    voice.noteOn (69, 127);
    const auto out = render (voice, 4096);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_FLOAT_EQ (out.left[i], out.right[i]) << i;
    // The centre weight on each side is cos (pi / 4), about 0.707, and times the sine's rms of
    // 0.707 that makes 0.5. The 4096 samples hold about 40.9 cycles, and the tolerance covers the
    // incomplete one.
    EXPECT_NEAR (rms (out.left.data(), 4096), std::cos (3.14159265 / 4.0) / std::sqrt (2.0), 0.01);
}

TEST (BuiltInSynthVoice, SevenOscillatorsSpanTheirDetuneEvenly)
{
    BuiltInSynthVoice voice = plainVoice();
    voice.unisonVoices = 7;
    voice.detune = 100.0;
    voice.noteOn (69, 127);
    const auto out = render (voice, 1 << 15);
    const int n = (int) out.left.size();
    // Hard left is the lowest oscillator, a semitone down; hard right the highest.
    EXPECT_LT (spectralPeakHz (out.left.data(), n, rate), 440.0);
    EXPECT_GT (spectralPeakHz (out.right.data(), n, rate), 440.0);
}

TEST (BuiltInSynthVoice, NoteOnDuringReleaseResumesAtSustainWithTheNewNote)
{
    BuiltInSynthVoice voice = plainVoice();
    voice.envelopeSettings = { 0.0, 0.0, 0.0, 0.6, 1.0 };
    voice.noteOn (60, 127);
    render (voice, 10);
    voice.noteOff();
    // The release falls at a fixed rate, from full scale to zero in the release time, so these
    // samples take the level from 0.6 to about 0.5.
    render (voice, 4410); // a tenth of the release
    ASSERT_EQ (voice.envelope.state, envelopeRelease);
    ASSERT_LT (voice.envelope.level, 0.6);
    // Copied after rendering, which moves the phases on, so the comparison below sees only what
    // noteOn does. Restarted phases would put a step in the waveform.
    const auto phases = voice.unisonPhase;

    voice.noteOn (72, 64);
    EXPECT_EQ (voice.envelope.state, envelopeSustain);
    EXPECT_EQ (voice.envelope.level, 0.6);
    EXPECT_EQ (voice.note, 72);
    EXPECT_FLOAT_EQ (voice.velocity, 64.0f / 127.0f);
    EXPECT_EQ (voice.unisonPhase, phases);
}

TEST (BuiltInSynthVoice, NoteOnWhileSoundingOnlyRetargets)
{
    BuiltInSynthVoice voice = plainVoice();
    // The attack lasts 22050 samples, so after 100 the voice is still rising, at a level of about
    // 0.0045.
    voice.envelopeSettings = { 0.5, 0.0, 0.1, 0.7, 0.05 };
    voice.noteOn (60, 100);
    render (voice, 100);
    const double level = voice.envelope.level;
    const auto phases = voice.unisonPhase;

    voice.noteOn (67, 127);
    EXPECT_EQ (voice.envelope.state, envelopeAttack);
    // State, level and phases carry on from where they were, while note and velocity change at
    // once.
    EXPECT_EQ (voice.envelope.level, level);
    EXPECT_EQ (voice.unisonPhase, phases);
    EXPECT_EQ (voice.note, 67);
    EXPECT_FLOAT_EQ (voice.velocity, 1.0f);
}

TEST (BuiltInSynthVoice, ReleaseEndsTheVoiceAndItsOutput)
{
    BuiltInSynthVoice voice = plainVoice();
    voice.envelopeSettings = { 0.0, 0.0, 0.0, 1.0, 0.01 }; // 441 samples from full level
    voice.noteOn (69, 127);
    render (voice, 10);
    voice.noteOff();
    const auto out = render (voice, 1000);
    EXPECT_FALSE (voice.active);
    EXPECT_EQ (voice.envelope.state, envelopeIdle);
    // The release ends after about 441 samples, and the few beyond that leave room for rounding.
    // From there the buffer must keep its exact zeros.
    for (size_t i = 445; i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i], 0.0f) << i;
    // Part way through the release there is still sound. Two neighbours are added so that a zero
    // crossing at one of them cannot fail the check.
    EXPECT_GT (std::abs (out.left[200]) + std::abs (out.left[201]), 0.0f);
}

TEST (BuiltInSynthVoice, PressureAndVelocityScaleTheGain)
{
    // 8820 samples hold exactly 88 cycles of 440 Hz, so no incomplete cycle skews the rms.
    const auto loudness = [] (int velocity, double pressure)
    {
        BuiltInSynthVoice voice = plainVoice();
        voice.pressure = pressure;
        voice.noteOn (69, velocity);
        const auto out = render (voice, 8820);
        return rms (out.left.data(), 8820);
    };

    const double plain = loudness (127, 0.0);
    // Dividing by the plain loudness cancels the table and pan factors. Pressure raises the gain
    // linearly by up to 0.3, so half pressure gives 1 + 0.3 x 0.5 = 1.15.
    EXPECT_NEAR (loudness (127, 1.0) / plain, 1.3, 1e-4);
    EXPECT_NEAR (loudness (127, 0.5) / plain, 1.15, 1e-4);
    EXPECT_NEAR (loudness (64, 0.0) / plain, 64.0 / 127.0, 1e-4);
}

TEST (BuiltInSynthVoice, IdleOrTablelessVoiceAddsNothing)
{
    BuiltInSynthVoice idle = plainVoice();
    auto out = render (idle, 64);
    for (float s : out.left)
        ASSERT_EQ (s, 0.0f);

    BuiltInSynthVoice tableless = plainVoice();
    tableless.wavetable = nullptr;
    tableless.noteOn (60, 100);
    out = render (tableless, 64);
    for (float s : out.left)
        ASSERT_EQ (s, 0.0f);
    EXPECT_EQ (tableless.envelope.level, 0.0); // it did not even move its envelope
}

TEST (BuiltInSynthVoice, FilterRunsOnTheVoiceOutput)
{
    const auto loudness = [] (bool filtered)
    {
        BuiltInSynthVoice voice = plainVoice();
        voice.wavetable = &tables()[sawWave];
        voice.filter.enabled = filtered;
        voice.filter.mode = VoiceFilter::lowPass24;
        voice.filter.cutoff = 200.0;
        voice.filter.sampleRate = rate;
        // Note 81 is 880 Hz, over two octaves above the 200 Hz cutoff, so the whole saw lies in
        // the filter's slope. A drop to a tenth is only 20 dB, well within what 24 dB per octave
        // gives.
        voice.noteOn (81, 127);
        const auto out = render (voice, 8820);
        // Leaves out the first 0.1 s, so the filter's settling does not count.
        return rms (out.left.data() + 4410, 4410);
    };

    EXPECT_LT (loudness (true), loudness (false) * 0.1);
}
TEST (BuiltInSynthVoice, VoicesRenderedTogetherSoundAsEachAloneInTurn)
{
    // Voices rendered side by side must come out sample for sample as when each is rendered
    // on its own and added after the one before: across every filter path, with and without
    // drive, over spans longer than the renderer's chunks, with voices that end part way, idle
    // ones, and one whose filter differs and so cannot share the others' lanes.
    struct Case
    {
        int filterMode; // -1 off
        double drive;
        int unison;
        int numVoices;
    };
    const Case cases[] = {
        { -1, 0.0, 1, 1 }, { 0, 0.0, 7, 15 }, { 1, 0.0, 3, 6 }, { 1, 0.6, 7, 15 },
        { 2, 1.0, 2, 9 },  { 3, 0.0, 5, 4 },  { 4, 0.3, 6, 13 }, { 9, 0.8, 4, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "filter " << c.filterMode << " drive " << c.drive << " unison " << c.unison
                                         << " voices " << c.numVoices);

        std::vector<BuiltInSynthVoice> voices ((size_t) c.numVoices);
        for (int i = 0; i < c.numVoices; ++i)
        {
            auto& v = voices[(size_t) i];
            v.wavetable = &tables()[i == 2 ? sineWave : sawWave]; // the third cannot share lanes
            v.sampleRate = rate;
            v.unisonVoices = c.unison;
            v.detune = 10.0 + 7.0 * i;
            v.randomState = 1u + (uint32_t) i * 977u;
            // Attacks of 0 to 2 ms and releases of 2 to 5 ms, at most about 220 samples, let
            // stages change inside the 300 samples rendered.
            v.envelopeSettings = { 0.001 * (i % 3), 0.0, 0.01, 0.6, 0.002 + 0.001 * (i % 4) };
            v.filter.sampleRate = rate;
            v.filter.enabled = c.filterMode >= 0;
            v.filter.mode = c.filterMode;
            v.filter.cutoff = 300.0 + 900.0 * i;
            v.filter.resonance = 0.1 * (i % 10);
            v.filter.drive = c.drive;
            v.pitchBend = 0.37 * i - 2.0;
            v.pressure = 0.1 * (i % 8);
            // Voice 4 is skipped here but meets the next condition, so it gets a noteOff while
            // idle.
            if (i % 5 != 4) // every fifth voice stays idle
                v.noteOn (36 + 5 * i, 40 + 6 * i);
            if (i % 3 == 1) // these end within the span
                v.noteOff();
        }
        // Index 6 needs at least seven voices. The new value differs from the group's in each
        // case: 0.6 and 1.0 become 0, while 0 and 0.3 become 0.9.
        if (c.numVoices > 6)
            voices[6].filter.drive = c.drive > 0.5 ? 0.0 : 0.9; // nor can the seventh

        // Copied once all notes are set and before anything is rendered, so both sets start from
        // the same phases, envelopes and filters.
        auto alone = voices;
        constexpr int count = 300;
        Stereo together { std::vector<float> (count), std::vector<float> (count) };
        Stereo inTurn = together;

        std::vector<BuiltInSynthVoice*> pointers;
        for (auto& v : voices)
            pointers.push_back (&v);
        BuiltInSynthVoice::renderTogether (pointers.data(), (int) pointers.size(), together.left.data(),
                                           together.right.data(), count);
        // Keeps the order of the pointers above: floats added in another order can round
        // differently, and the comparison is exact.
        for (auto& v : alone)
            renderVoice (v, inTurn.left.data(), inTurn.right.data(), count);

        // Keeps the test from passing on two silent buffers.
        bool sounded = false;
        for (int s = 0; s < count; ++s)
        {
            ASSERT_EQ (together.left[(size_t) s], inTurn.left[(size_t) s]) << s;
            ASSERT_EQ (together.right[(size_t) s], inTurn.right[(size_t) s]) << s;
            sounded = sounded || together.left[(size_t) s] != 0.0f;
        }
        EXPECT_TRUE (sounded);

        for (size_t i = 0; i < voices.size(); ++i)
        {
            // The state left behind must match too, or a following span could differ although this
            // one agreed.
            EXPECT_EQ (voices[i].active, alone[i].active) << i;
            EXPECT_EQ (voices[i].envelope.level, alone[i].envelope.level) << i;
            EXPECT_EQ (voices[i].unisonPhase, alone[i].unisonPhase) << i;
            EXPECT_EQ (voices[i].filter.ic1eq[1][0], alone[i].filter.ic1eq[1][0]) << i;
        }
    }
}
} // namespace
