#include "sound/BuiltInSynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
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
        { "attack negative", attack, [] (const E& e) { return e.getAttack(); }, -1, 0 },
        { "attack", attack, [] (const E& e) { return e.getAttack(); }, 2.5, 2.5 },
        { "hold negative", hold, [] (const E& e) { return e.getHold(); }, -0.1, 0 },
        { "decay negative", decay, [] (const E& e) { return e.getDecay(); }, -3, 0 },
        { "decay", decay, [] (const E& e) { return e.getDecay(); }, 32, 32 },
        { "release negative", release, [] (const E& e) { return e.getRelease(); }, -0.5, 0 },
        { "sustain low", sustain, [] (const E& e) { return e.getSustain(); }, -0.2, 0 },
        { "sustain high", sustain, [] (const E& e) { return e.getSustain(); }, 1.5, 1 },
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
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        BuiltInSynthEngine engine;
        c.set (engine, c.input);
        EXPECT_DOUBLE_EQ (c.get (engine), c.stored);
    }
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
        EXPECT_FLOAT_EQ (engine.getTargetGain(), c.gain);
    }
}

TEST (BuiltInSynthEngine, RenderClearsTheBufferAndLeavesTheMidiAlone)
{
    BuiltInSynthEngine engine;
    engine.setSampleRate (48000.0);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, 64);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 10);
    const juce::MidiBuffer original (midi);

    engine.renderBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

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

    EXPECT_TRUE (engine.isNoteHeld (60));
    EXPECT_TRUE (engine.isNoteHeld (64));
    EXPECT_FALSE (engine.isNoteHeld (67));
    EXPECT_FALSE (engine.isNoteHeld (69));

    juce::MidiBuffer second;
    second.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    second.addEvent (juce::MidiMessage (0x90, 64, 0), 1); // note-on with velocity 0 releases
    engine.renderBlock (buffer, second);

    EXPECT_FALSE (engine.isNoteHeld (60));
    EXPECT_FALSE (engine.isNoteHeld (64));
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
    off.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 5);
    engine.renderBlock (buffer, off);

    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (engine.isNoteHeld (note)) << note;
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
    EXPECT_FALSE (engine.isNoteHeld (60));
}

TEST (BuiltInSynthEngine, HeldQueryOutsideTheKeyRangeIsFalse)
{
    BuiltInSynthEngine engine;
    EXPECT_FALSE (engine.isNoteHeld (-1));
    EXPECT_FALSE (engine.isNoteHeld (128));
}
} // namespace
