/*
 * Tests the synth engine from outside: settings go in through setters, notes through MIDI blocks,
 * and the results are read from the audio, the getters, the held-key flags and the voice display.
 * Channel 1 notes are shared out among the fourteen voices 0..13, while channels 2..15 each own
 * one of them and channel 16 plays the preview voice. Most sound tests render one block with the
 * events, let it pass, and then measure a second block in which the voices just go on. Pitch is
 * judged by the spectral peak and level by rms.
 */
#include "sound/BuiltInSynthEngine.h"

#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Whether the engine marks the note (0..127) as held on channel 1.
bool isNoteHeld (const BuiltInSynthEngine& engine, int note)
{
    return engine.noteHeld[(size_t) note].load();
}

using namespace sound_test;

constexpr double rate = 44100.0;

// A pure sine engine with an instant attack, so voices show their pitch and level plainly.
void makePlain (BuiltInSynthEngine& engine)
{
    engine.setSampleRate (rate);
    engine.setFilterEnabled (false);
    engine.setAttack (0.0);
    engine.setDecay (0.0);
    engine.setSustain (1.0);
    engine.setLevelDb (0.0f);
}

juce::AudioBuffer<float> renderBlock (BuiltInSynthEngine& engine, const juce::MidiBuffer& midi, int samples)
{
    // A new JUCE buffer holds arbitrary values, so checks for silence also prove that the engine
    // overwrote them.
    juce::AudioBuffer<float> buffer (2, samples);
    engine.renderBlock (buffer, midi);
    return buffer;
}

// No events go in, but voices that already sound go on, so this is also the way to listen to held
// notes.
juce::AudioBuffer<float> renderSilence (BuiltInSynthEngine& engine, int samples)
{
    return renderBlock (engine, {}, samples);
}

juce::MidiBuffer single (const juce::MidiMessage& message, int position = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, position);
    return midi;
}

// The 14-bit bend value that means `semitones` at `range`.
int bendFor (double semitones, double range)
{
    // The centre is 8192: 12 semitones at a range of 48 give 8192 + 2048 = 10240. A bend by the
    // whole range would give 16384, one more than 14 bits hold, so it is limited to 16383.
    return juce::jlimit (0, 16383, 8192 + (int) std::lround (semitones / range * 8192.0));
}

double peakSemitonesFrom (const juce::AudioBuffer<float>& buffer, double referenceHz)
{
    return semitonesBetween (spectralPeakHz (buffer.getReadPointer (0), buffer.getNumSamples(), rate), referenceHz);
}

// Both functions work in double so that integer and floating-point settings fit one table. The
// setter lambdas cast back to int where needed.
struct ClampCase
{
    const char* setting;
    std::function<void (BuiltInSynthEngine&, double)> set;
    std::function<double (const BuiltInSynthEngine&)> get;
    double input;
    double stored;
};

TEST (BuiltInSynthEngine, SettersStoreTheirValueWithinTheirLimits)
{
    using E = BuiltInSynthEngine;
    const auto waveform  = [] (E& e, double v) { e.setWaveform ((int) v); };
    const auto octave    = [] (E& e, double v) { e.setOctave ((int) v); };
    const auto semis     = [] (E& e, double v) { e.setSemitones ((int) v); };
    const auto unison    = [] (E& e, double v) { e.setUnisonVoices ((int) v); };
    const auto detune    = [] (E& e, double v) { e.setDetune (v); };
    const auto attack    = [] (E& e, double v) { e.setAttack (v); };
    const auto hold      = [] (E& e, double v) { e.setHold (v); };
    const auto decay     = [] (E& e, double v) { e.setDecay (v); };
    const auto sustain   = [] (E& e, double v) { e.setSustain (v); };
    const auto release   = [] (E& e, double v) { e.setRelease (v); };
    const auto type      = [] (E& e, double v) { e.setFilterType ((int) v); };
    const auto cutoff    = [] (E& e, double v) { e.setFilterCutoff (v); };
    const auto resonance = [] (E& e, double v) { e.setFilterResonance (v); };
    const auto drive     = [] (E& e, double v) { e.setFilterDrive (v); };
    const auto random    = [] (E& e, double v) { e.setPhaseRandom (v); };
    const auto phase     = [] (E& e, double v) { e.setPhase (v); };
    const auto tuning    = [] (E& e, double v) { e.setTuningReference (v); };

    // Some setters limit their value and others store it as given, and the table records which is
    // which. The last two rows expect the defaults, 20000 Hz and 0.005 s, because input that is
    // not finite must leave the setting as it was.
    const ClampCase cases[] = {
        { "waveform outside the tables is kept", waveform, [] (const E& e) { return e.getWaveform(); }, 7, 7 },
        { "waveform", waveform, [] (const E& e) { return e.getWaveform(); }, 3, 3 },
        { "octave low", octave, [] (const E& e) { return e.getOctave(); }, -5, -3 },
        { "octave high", octave, [] (const E& e) { return e.getOctave(); }, 4, 3 },
        { "octave inside", octave, [] (const E& e) { return e.getOctave(); }, -2, -2 },
        { "semitones low", semis, [] (const E& e) { return e.getSemitones(); }, -30, -24 },
        { "semitones high", semis, [] (const E& e) { return e.getSemitones(); }, 25, 24 },
        { "semitones inside", semis, [] (const E& e) { return e.getSemitones(); }, 7, 7 },
        { "unison none", unison, [] (const E& e) { return e.getUnisonVoices(); }, 0, 1 },
        { "unison many", unison, [] (const E& e) { return e.getUnisonVoices(); }, 9, 7 },
        { "unison inside", unison, [] (const E& e) { return e.getUnisonVoices(); }, 4, 4 },
        { "detune is not limited", detune, [] (const E& e) { return e.getDetune(); }, 150, 150 },
        { "attack is kept as given", attack, [] (const E& e) { return e.getAttack(); }, -1, -1 },
        { "attack", attack, [] (const E& e) { return e.getAttack(); }, 2.5, 2.5 },
        { "hold is kept as given", hold, [] (const E& e) { return e.getHold(); }, -0.1, -0.1 },
        { "decay", decay, [] (const E& e) { return e.getDecay(); }, 32, 32 },
        { "release is kept as given", release, [] (const E& e) { return e.getRelease(); }, -0.5, -0.5 },
        { "sustain is kept as given", sustain, [] (const E& e) { return e.getSustain(); }, 1.5, 1.5 },
        { "sustain inside", sustain, [] (const E& e) { return e.getSustain(); }, 0.3, 0.3 },
        { "filter type outside the modes is kept", type, [] (const E& e) { return e.getFilterType(); }, 9, 9 },
        { "cutoff low", cutoff, [] (const E& e) { return e.getFilterCutoff(); }, 5, 20 },
        { "cutoff high", cutoff, [] (const E& e) { return e.getFilterCutoff(); }, 25000, 20000 },
        { "cutoff inside", cutoff, [] (const E& e) { return e.getFilterCutoff(); }, 1000, 1000 },
        { "resonance low", resonance, [] (const E& e) { return e.getFilterResonance(); }, -1, 0 },
        { "resonance high", resonance, [] (const E& e) { return e.getFilterResonance(); }, 2, 1 },
        { "drive low", drive, [] (const E& e) { return e.getFilterDrive(); }, -0.5, 0 },
        { "drive high", drive, [] (const E& e) { return e.getFilterDrive(); }, 1.5, 1 },
        { "drive inside", drive, [] (const E& e) { return e.getFilterDrive(); }, 0.4, 0.4 },
        { "phase randomness high", random, [] (const E& e) { return e.getPhaseRandom(); }, 3, 1 },
        { "phase randomness low", random, [] (const E& e) { return e.getPhaseRandom(); }, -3, 0 },
        { "phase high", phase, [] (const E& e) { return e.getPhase(); }, 1.5, 1 },
        { "phase inside", phase, [] (const E& e) { return e.getPhase(); }, 0.25, 0.25 },
        { "tuning high", tuning, [] (const E& e) { return e.getTuningReference(); }, 500, 480 },
        { "tuning low", tuning, [] (const E& e) { return e.getTuningReference(); }, 300, 400 },
        { "tuning inside", tuning, [] (const E& e) { return e.getTuningReference(); }, 442, 442 },
        { "a number that is not one changes nothing", cutoff, [] (const E& e) { return e.getFilterCutoff(); }, std::nan (""), 20000 },
        { "infinity changes nothing", attack, [] (const E& e) { return e.getAttack(); }, INFINITY, 0.005 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // Each row gets its own engine, so the rows for NaN and infinity compare with untouched
        // defaults and not with an earlier row's value.
        BuiltInSynthEngine engine;
        c.set (engine, c.input);
        EXPECT_DOUBLE_EQ (c.get (engine), c.stored);
    }
}

TEST (BuiltInSynthEngine, DefaultsAreTheDocumentedOnes)
{
    const BuiltInSynthEngine engine;
    EXPECT_EQ (engine.getWaveform(), 0);
    EXPECT_EQ (engine.getUnisonVoices(), 1);
    EXPECT_EQ (engine.getDetune(), 25.0);
    EXPECT_EQ (engine.getLevelDb(), -8.0f);
    // -8 dB is a gain of about 0.398.
    EXPECT_FLOAT_EQ (engine.shared.getTargetGain(), std::pow (10.0f, -8.0f / 20.0f));
    EXPECT_EQ (engine.getSustain(), 0.7);
    EXPECT_TRUE (engine.getFilterEnabled());
    EXPECT_EQ (engine.getFilterType(), 1);
    EXPECT_EQ (engine.getFilterCutoff(), 20000.0);
    EXPECT_EQ (engine.getPhaseRandom(), 1.0);
    EXPECT_EQ (engine.getTuningReference(), 440.0);
    EXPECT_EQ (engine.getPitchBendRange(), 48.0);
}

TEST (BuiltInSynthEngine, VoicesPlayNegativeTimesAsZeroAndSustainWithinItsRange)
{
    // A negative attack starts at full level like an attack of 0; a sustain above 1 plays as 1.
    const auto firstSamples = [] (double attack, double sustain)
    {
        // Phase randomness stays at its default, so the sample-exact comparison below also needs
        // two new engines to start their first note at the same phase.
        BuiltInSynthEngine engine;
        makePlain (engine);
        engine.setAttack (attack);
        engine.setSustain (sustain);
        engine.setDecay (0.0);
        engine.setWaveform (squareWave);
        return renderBlock (engine, single (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 127)), 2048);
    };

    const auto negative = firstSamples (-1.0, 5.0);
    const auto zero = firstSamples (0.0, 1.0);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (negative.getSample (0, i), zero.getSample (0, i)) << i;
    // Two silent blocks would be equal as well, so this makes sure there was sound to compare.
    EXPECT_GT (std::abs (zero.getSample (0, 1)), 0.0f);
}

TEST (BuiltInSynthEngine, FilterSwitchIsStored)
{
    BuiltInSynthEngine engine;
    engine.setFilterEnabled (false);
    EXPECT_FALSE (engine.getFilterEnabled());
    engine.setFilterEnabled (true);
    EXPECT_TRUE (engine.getFilterEnabled());
}

TEST (BuiltInSynthEngine, LevelSetsTheTargetGainAndSilencesTheBottomOfTheRange)
{
    struct Case
    {
        float dB;
        float gain;
    };

    // The cut to zero includes -59 dB itself. Just above it, -58.9 dB gives its true gain of about
    // 0.0011.
    const Case cases[] = {
        { -60.0f, 0.0f },
        { -59.0f, 0.0f },
        { -58.9f, std::pow (10.0f, -58.9f / 20.0f) },
        { -6.0f, 0.5011872f },
        { 0.0f, 1.0f },
        { 6.0f, 1.9952623f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dB);
        BuiltInSynthEngine engine;
        engine.setLevelDb (c.dB);
        EXPECT_FLOAT_EQ (engine.getLevelDb(), c.dB);
        EXPECT_FLOAT_EQ (engine.shared.getTargetGain(), c.gain);
    }
}

TEST (BuiltInSynthEngine, LevelGlidesToItsTarget)
{
    BuiltInSynthEngine engine;
    makePlain (engine);
    // The first block is thrown away, so the reference level is taken once the gain has had time
    // to settle.
    renderBlock (engine, single (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 127)), 4096);
    const double loud = rms (renderSilence (engine, 4096).getReadPointer (0), 4096);

    engine.setLevelDb (-59.0f);
    const auto gliding = renderSilence (engine, 512);
    // The first samples after the change still carry most of the old level.
    EXPECT_GT (rms (gliding.getReadPointer (0), 32), 0.5 * loud);

    // Twenty blocks are 10240 samples, about 0.23 s, after which the glide must have come down to
    // practically nothing.
    for (int i = 0; i < 20; ++i)
        renderSilence (engine, 512);
    EXPECT_LT (renderSilence (engine, 512).getMagnitude (0, 0, 512), 1e-6f);
}

TEST (BuiltInSynthEngine, SoftClipperBendsLoudSamplesBelowOne)
{
    // Up to 0.8 a sample passes unchanged. Above that the excess is squeezed into the remaining
    // 0.2 by tanh: for 1.0 the excess is 0.2, so the result is 0.8 + 0.2 * tanh (1), about 0.952.
    // Negative samples mirror this.
    EXPECT_EQ (softClip (0.8f), 0.8f);
    EXPECT_EQ (softClip (-0.5f), -0.5f);
    EXPECT_NEAR (softClip (1.0f), 0.8f + 0.2f * std::tanh (1.0f), 1e-6f);
    EXPECT_NEAR (softClip (1.0f), 0.95232f, 1e-5f);
    EXPECT_NEAR (softClip (-1.0f), -0.95232f, 1e-5f);
    EXPECT_LT (softClip (1000.0f), 1.0f + 1e-7f);

    // Fourteen loud square voices at +6 dB still never leave the range.
    BuiltInSynthEngine engine;
    makePlain (engine);
    engine.setWaveform (squareWave);
    engine.setLevelDb (6.0f);
    juce::MidiBuffer midi;
    // Each of the channels 2..15 has its own voice, so all fourteen sound together, on notes
    // 42..55.
    for (int channel = 2; channel <= 15; ++channel)
        midi.addEvent (juce::MidiMessage::noteOn (channel, 40 + channel, (juce::uint8) 127), 0);
    renderBlock (engine, midi, 4096);
    const auto loud = renderSilence (engine, 4096);
    EXPECT_LE (loud.getMagnitude (0, 4096), 1.0f);
    // The lower bound shows that the mix really reached the bent part of the curve, without which
    // the upper bound would say little.
    EXPECT_GT (loud.getMagnitude (0, 4096), 0.9f);
}

TEST (BuiltInSynthEngine, RenderLeavesTheMidiAlone)
{
    BuiltInSynthEngine engine;
    engine.setSampleRate (48000.0);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 10);
    // The copy is made before rendering, as it is the only record of what the events looked like.
    const juce::MidiBuffer original (midi);

    engine.renderBlock (buffer, midi);

    // The loop below stops at the end of the copy alone, so a shorter result would be read past
    // its end if the counts were not compared first.
    ASSERT_EQ (midi.getNumEvents(), original.getNumEvents());
    auto a = midi.begin();
    for (auto b = original.begin(); b != original.end(); ++a, ++b)
    {
        const auto x = (*a).getMessage();
        const auto y = (*b).getMessage();
        EXPECT_EQ ((*a).samplePosition, (*b).samplePosition);
        ASSERT_EQ (x.getRawDataSize(), y.getRawDataSize());
        EXPECT_EQ (0, std::memcmp (x.getRawData(), y.getRawData(), (size_t) x.getRawDataSize()));
    }
}

TEST (BuiltInSynthEngine, RenderClearsWhatTheBufferHeld)
{
    BuiltInSynthEngine engine;
    // The third channel carries no synth output, yet it has to be cleared along with the first
    // two.
    juce::AudioBuffer<float> buffer (3, 64);
    for (int ch = 0; ch < 3; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, 64);
    engine.renderBlock (buffer, {});
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ (buffer.getMagnitude (ch, 0, 64), 0.0f) << ch;
}

TEST (BuiltInSynthEngine, NotesStartAtTheirSamplePosition)
{
    struct Case
    {
        const char* what;
        int position;
        int firstSoundingSample; // in a 512-sample block; 512 = not in this block
    };
    const Case cases[] = {
        { "inside the block", 100, 100 },
        { "before the block is handled first", -20, 0 },
        { "beyond the block is handled after it", 900, 512 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BuiltInSynthEngine engine;
        makePlain (engine);
        engine.setPhaseRandom (0.0);
        // Starting at phase 0 would make the first sounding sample zero and shift the onset found
        // below by one. With the randomness at 0 this phase is the one the note uses.
        engine.setPhase (0.25); // the sine starts at its peak
        const auto block = renderBlock (engine, single (juce::MidiMessage::noteOn (3, 69, (juce::uint8) 127), c.position), 512);

        // 512 stands for nothing found, which matches the table's value for a note that does not
        // sound in this block.
        int first = 512;
        for (int i = 0; i < 512 && first == 512; ++i)
            if (block.getSample (0, i) != 0.0f)
                first = i;
        EXPECT_EQ (first, c.firstSoundingSample);

        // The note given at 900 plays from the first sample of the next block. It does not wait
        // for the remaining 900 - 512 samples.
        if (c.firstSoundingSample == 512) // the note waits for the next block
            EXPECT_NE (renderSilence (engine, 8).getSample (0, 0), 0.0f);
    }
}

// The held flags follow channel 1 alone. Notes on a member channel or on the preview channel sound
// without marking a key.
TEST (BuiltInSynthEngine, ChannelOneNotesAreMarkedHeld)
{
    BuiltInSynthEngine engine;
    juce::AudioBuffer<float> buffer (2, 32);

    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    first.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 1);
    first.addEvent (juce::MidiMessage::noteOn (3, 67, (juce::uint8) 90), 2);   // member channel: not a held key
    first.addEvent (juce::MidiMessage::noteOn (16, 69, (juce::uint8) 90), 2);  // preview voice: not a held key
    engine.renderBlock (buffer, first);

    EXPECT_TRUE (isNoteHeld (engine, 60));
    EXPECT_TRUE (isNoteHeld (engine, 64));
    EXPECT_FALSE (isNoteHeld (engine, 67));
    EXPECT_FALSE (isNoteHeld (engine, 69));

    juce::MidiBuffer second;
    second.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    // Status 0x90 is a note-on for channel 1. MIDI treats velocity 0 as a note-off, so the key has
    // to come up just as with a real one.
    second.addEvent (juce::MidiMessage (0x90, 64, 0), 1); // note-on with velocity 0 releases
    engine.renderBlock (buffer, second);

    EXPECT_FALSE (isNoteHeld (engine, 60));
    EXPECT_FALSE (isNoteHeld (engine, 64));
}

TEST (BuiltInSynthEngine, AllNotesOffOnChannelOneReleasesEveryHeldKey)
{
    BuiltInSynthEngine engine;
    juce::AudioBuffer<float> buffer (2, 16);

    juce::MidiBuffer on;
    for (int note : { 36, 48, 72 })
        on.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 80), 0);
    engine.renderBlock (buffer, on);

    juce::MidiBuffer off;
    // Controller 123 is all-notes-off in the MIDI standard. It comes at sample 5, so 11 samples
    // are left in the block and the voices can still be seen in their release.
    off.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 5);
    engine.renderBlock (buffer, off);

    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (isNoteHeld (engine, note)) << note;
    // The three notes took the lowest free voices, 0 to 2, so these are the ones that must be
    // releasing.
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ (engine.getVoiceDisplay (v).envelopeState, envelopeRelease) << v;
}

// Channel-1 notes given one per block, so each block shows where the last one went.
struct ChannelOnePlayer
{
    BuiltInSynthEngine engine;

    ChannelOnePlayer()
    {
        makePlain (engine);
        // A release of 1 ms is about 44 samples, so a voice released at the start of a 256-sample
        // block is free again when the next message comes.
        engine.setRelease (0.001);
    }

    // The audio is dropped, since these tests look at the voice display, which is up to date once
    // the block has been rendered.
    void play (const juce::MidiMessage& message) { renderBlock (engine, single (message), 256); }
    VoiceDisplay voice (int index) const { return engine.getVoiceDisplay (index); }
};

TEST (BuiltInSynthEngine, ChannelOneTakesTheLowestFreeVoice)
{
    ChannelOnePlayer player;
    player.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    player.play (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    player.play (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    EXPECT_EQ (player.voice (0).note, 60);
    EXPECT_EQ (player.voice (1).note, 62);
    EXPECT_EQ (player.voice (2).note, 64);
    EXPECT_TRUE (player.voice (2).active);
    EXPECT_FALSE (player.voice (3).active);

    // The note-off releases the voice that holds the note; once silent it is the lowest free one.
    player.play (juce::MidiMessage::noteOff (1, 60));
    EXPECT_FALSE (player.voice (0).active); // a 1 ms release is over within the block
    // Voices 1 and 2 still hold their notes, so going back to voice 0 shows that the search starts
    // from the bottom again and does not carry on at voice 3.
    player.play (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100));
    EXPECT_EQ (player.voice (0).note, 67);
    EXPECT_FALSE (player.voice (3).active);
}

TEST (BuiltInSynthEngine, FifteenthChannelOneNoteRetargetsAVoiceWithoutANewAttack)
{
    ChannelOnePlayer player;
    // One note per block fills voices 0..13 in order, so voice i plays note 40 + i and no free
    // voice is left.
    for (int i = 0; i < 14; ++i)
        player.play (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100));
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE (player.voice (i).active) << i;

    player.play (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100));
    // Fourteen note-ons so far: voice 14 mod 14 = 0.
    EXPECT_EQ (player.voice (0).note, 90);
    EXPECT_EQ (player.voice (0).envelopeState, envelopeSustain);
    EXPECT_EQ (player.voice (1).note, 41);
    // Keys and voices are tracked apart: note 40 has lost its voice to note 90, but its flag stays
    // until its own note-off.
    EXPECT_TRUE (isNoteHeld (player.engine, 40)); // the key is still down
}

TEST (BuiltInSynthEngine, AllocationCounterGrowsAlsoWhenAFreeVoiceIsFound)
{
    ChannelOnePlayer player;
    for (int i = 0; i < 14; ++i)
        player.play (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100));

    // Note 45 is 40 + 5, so it was given to voice 5, and the next note finds that voice free.
    player.play (juce::MidiMessage::noteOff (1, 45)); // voice 5 rings out
    player.play (juce::MidiMessage::noteOn (1, 80, (juce::uint8) 100));
    EXPECT_EQ (player.voice (5).note, 80);

    // Sixteen note-ons: voice 15 mod 14 = 1 (0 had the counter stood still).
    player.play (juce::MidiMessage::noteOn (1, 81, (juce::uint8) 100));
    // The fifteenth note-on took a free voice and still raised the counter to 15, so this one
    // retargets 15 mod 14 = 1. Voice 0 must keep its first note.
    EXPECT_EQ (player.voice (1).note, 81);
    EXPECT_EQ (player.voice (0).note, 40);
}

TEST (BuiltInSynthEngine, MemberChannelNoteOffReleasesItsVoiceWhateverTheNote)
{
    BuiltInSynthEngine engine;
    makePlain (engine);
    renderBlock (engine, single (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100)), 64);
    EXPECT_TRUE (engine.getVoiceDisplay (3).active);

    // A member channel drives a single voice, 5 - 2 = 3 here, so the channel alone says what to
    // release and the different note number does not matter.
    renderBlock (engine, single (juce::MidiMessage::noteOff (5, 72)), 64);
    EXPECT_EQ (engine.getVoiceDisplay (3).envelopeState, envelopeRelease);

    renderBlock (engine, single (juce::MidiMessage::noteOn (16, 50, (juce::uint8) 100)), 64);
    EXPECT_TRUE (engine.getVoiceDisplay (BuiltInSynthEngine::previewVoiceIndex).active);
    // On the preview channel all-notes-off does release the voice, without a note-off being sent.
    renderBlock (engine, single (juce::MidiMessage::controllerEvent (16, 123, 0)), 64);
    EXPECT_EQ (engine.getVoiceDisplay (BuiltInSynthEngine::previewVoiceIndex).envelopeState, envelopeRelease);
}

TEST (BuiltInSynthEngine, SlideAndPanChangeNothingWhilePressureRaisesTheLevel)
{
    const auto play = [] (std::function<void (juce::MidiBuffer&)> extra)
    {
        BuiltInSynthEngine engine;
        makePlain (engine);
        engine.setLevelDb (-12.0f); // well below the clipper's knee, pressed or not
        // A fixed starting phase makes two runs match sample by sample, so an effect of the extra
        // events would show in the comparison.
        engine.setPhaseRandom (0.0);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (4, 69, (juce::uint8) 127), 0);
        extra (midi);
        // The events and the settling of the level fall into this first block, which is not
        // measured.
        renderBlock (engine, midi, 1024);
        // At 440 Hz, 4410 samples are exactly 44 cycles, so the rms does not depend on where in
        // the cycle the measurement starts.
        return renderSilence (engine, 4410);
    };

    const auto plain = play ([] (juce::MidiBuffer&) {});
    const auto expressive = play ([] (juce::MidiBuffer& m)
    {
        // Controller 74 is the slide and controller 10 the pan. Both are sent at extreme values,
        // so even a weak response would break the exact match below.
        m.addEvent (juce::MidiMessage::controllerEvent (4, 74, 127), 10);
        m.addEvent (juce::MidiMessage::controllerEvent (4, 10, 0), 20);
    });
    for (int i = 0; i < 4410; ++i)
        ASSERT_EQ (plain.getSample (0, i), expressive.getSample (0, i)) << i;

    const auto pressed = play ([] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::channelPressureChange (4, 127), 0); });
    EXPECT_NEAR (rms (pressed.getReadPointer (0), 4410) / rms (plain.getReadPointer (0), 4410), 1.3, 1e-3);
}

TEST (BuiltInSynthEngine, BendsFollowTheToldRange)
{
    struct Case
    {
        double range;
        double bendSemitones;
    };
    // The pairs cover both directions and a bend by the full range. In that last case the wheel
    // stops at 16383, so the pitch is 2 * 8191 / 8192 semitones, well inside the tolerance.
    const Case cases[] = { { 12.0, 1.0 }, { 12.0, -7.0 }, { 24.0, 5.0 }, { 48.0, 12.0 }, { 96.0, -24.0 }, { 2.0, 2.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.range) + " " + juce::String (c.bendSemitones));
        BuiltInSynthEngine engine;
        makePlain (engine);
        engine.setPitchBendRange (c.range);

        juce::MidiBuffer midi;
        // Events at the same position keep the order in which they were added, so the bend is
        // known before the note starts.
        midi.addEvent (juce::MidiMessage::pitchWheel (2, bendFor (c.bendSemitones, c.range)), 0);
        midi.addEvent (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 127), 0);
        renderBlock (engine, midi, 512);
        // The second block is long, 32768 samples, because a longer window gives the spectral peak
        // the resolution that 0.02 semitones need.
        EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), 440.0), c.bendSemitones, 0.02);
    }
}

TEST (BuiltInSynthEngine, SensitivityMessageSetsItsChannelsRange)
{
    BuiltInSynthEngine engine;
    makePlain (engine);
    engine.setPitchBendRange (12.0);

    // Channel 3 is told 24 semitones; channel 2 keeps the range the engine was told.
    juce::MidiBuffer midi;
    // Controllers 101 and 100 at 0 select the MIDI parameter for bend sensitivity, then 6 gives
    // the semitones and 38 the cents. The selection has to come first, or the data bytes would not
    // refer to this parameter.
    for (const auto& m : { juce::MidiMessage::controllerEvent (3, 101, 0), juce::MidiMessage::controllerEvent (3, 100, 0),
                           juce::MidiMessage::controllerEvent (3, 6, 24), juce::MidiMessage::controllerEvent (3, 38, 0) })
        midi.addEvent (m, 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 16383), 0);
    midi.addEvent (juce::MidiMessage::noteOn (3, 45, (juce::uint8) 127), 0);
    renderBlock (engine, midi, 512);
    // The highest wheel value is 8191 steps above the centre out of 8192, so the bend comes to
    // 23.997 semitones rather than 24.
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), noteFrequency (45)), 24.0 * 8191.0 / 8192.0, 0.02);

    BuiltInSynthEngine other;
    makePlain (other);
    other.setPitchBendRange (12.0);
    renderBlock (other, midi, 512); // the same messages...
    juce::MidiBuffer onTwo;
    // The voice on channel 3 has to go before the measurement, or its tone 24 semitones up could
    // be taken for the spectral peak. The release of 0 set below ends it at once.
    onTwo.addEvent (juce::MidiMessage::noteOff (3, 45), 0);
    onTwo.addEvent (juce::MidiMessage::pitchWheel (2, 16383), 0);
    onTwo.addEvent (juce::MidiMessage::noteOn (2, 45, (juce::uint8) 127), 0);
    other.setRelease (0.0);
    renderBlock (other, onTwo, 512);
    // ...leave channel 2 at 12.
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (other, 1 << 15), noteFrequency (45)), 12.0 * 8191.0 / 8192.0, 0.02);
}

TEST (BuiltInSynthEngine, ANewRangeRescalesTheBendsAlreadyHeld)
{
    BuiltInSynthEngine engine;
    makePlain (engine);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (6, bendFor (12.0, 48.0)), 0);
    midi.addEvent (juce::MidiMessage::noteOn (6, 57, (juce::uint8) 127), 0);
    renderBlock (engine, midi, 512);
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), noteFrequency (57)), 12.0, 0.02);

    // No new wheel message is sent. The channel's value 10240 is 2048 steps above the centre, so
    // 2048 / 8192 * 24 = 6, which works if the wheel value is what the engine keeps and not the 12
    // semitones it meant before.
    engine.setPitchBendRange (24.0); // the same bend value now means 6 semitones
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), noteFrequency (57)), 6.0, 0.02);
}

TEST (BuiltInSynthEngine, ChannelOneBendsMoveTheChannelOneVoices)
{
    BuiltInSynthEngine engine;
    makePlain (engine);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 127), 0);
    // The bend arrives one sample after the note, so it has to reach a voice that already sounds.
    // Note 57 plus 12 semitones is 69, which is 440 Hz.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, bendFor (12.0, 48.0)), 1);
    renderBlock (engine, midi, 512);
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), 440.0), 0.0, 0.02);
}

TEST (BuiltInSynthEngine, NewSampleRateSilencesVoicesButKeepsChannelBends)
{
    BuiltInSynthEngine engine;
    makePlain (engine);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (2, bendFor (12.0, 48.0)), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 127), 0);
    renderBlock (engine, midi, 512);

    // Setting the same rate again must silence the voices too, so the call works as a reset and
    // not just as a reaction to a change.
    engine.setSampleRate (rate);
    EXPECT_EQ (renderSilence (engine, 512).getMagnitude (0, 512), 0.0f);
    EXPECT_FALSE (engine.getVoiceDisplay (0).active);

    // No bend is sent again. Note 57 sounds at 440 Hz because channel 2 still holds the 12
    // semitones given before the reset.
    renderBlock (engine, single (juce::MidiMessage::noteOn (2, 57, (juce::uint8) 127)), 512);
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), 440.0), 0.0, 0.02);
}

// The settings add up on one held note: an octave up is 12 semitones, taking off 5 leaves 7, and
// the last step adds one more.
TEST (BuiltInSynthEngine, SettingsReachTheVoicesAtTheNextBlock)
{
    BuiltInSynthEngine engine;
    makePlain (engine);
    renderBlock (engine, single (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 127)), 512);

    engine.setOctave (1);
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), 440.0), 12.0, 0.02);
    engine.setSemitones (-5);
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), 440.0), 7.0, 0.02);
    // 466.16376 Hz is 440 * 2^(1/12), one semitone above the usual tuning.
    engine.setTuningReference (466.16376);
    EXPECT_NEAR (peakSemitonesFrom (renderSilence (engine, 1 << 15), 440.0), 8.0, 0.02);
}

TEST (BuiltInSynthEngine, WaveformsChooseTheirTables)
{
    const BuiltInSynthEngine engine;
    // A waveform number without a table falls back to table 0. Comparing addresses shows that it
    // is the same table and not a copy that happens to be equal.
    EXPECT_EQ (engine.getWavetable (99).data(), engine.getWavetable (0).data());
    EXPECT_NE (engine.getWavetable (1).data(), engine.getWavetable (0).data());
    EXPECT_FLOAT_EQ (engine.getWavetable (1)[999], 1.0f); // the saw's top
}

TEST (BuiltInSynthEngine, BufferWithoutTwoChannelsIsOnlyCleared)
{
    BuiltInSynthEngine engine;
    juce::AudioBuffer<float> mono (1, 16);
    juce::FloatVectorOperations::fill (mono.getWritePointer (0), 0.3f, 16);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    engine.renderBlock (mono, midi);

    EXPECT_EQ (mono.getMagnitude (0, 16), 0.0f);
    // The events of such a block are not handled at all: the note-on leaves no held key behind.
    EXPECT_FALSE (isNoteHeld (engine, 60));
}


// The voices take the indices 0..14, the preview voice included, so -1 and 15 lie just outside on
// either side. Both must give an idle display instead of reading beyond the voices.
TEST (BuiltInSynthEngine, VoiceDisplayOutsideTheVoicesIsIdle)
{
    BuiltInSynthEngine engine;
    EXPECT_FALSE (engine.getVoiceDisplay (-1).active);
    EXPECT_FALSE (engine.getVoiceDisplay (15).active);
}
} // namespace
