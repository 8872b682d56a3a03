/*
 * Runs one test body over a table of interface actions that change the sound engine, and judges
 * them by the MIDI that reached each engine. The fixture hangs an EngineMidiLog on the processor
 * as its observer and builds the SynthViews that the actions work on. The body gets three notes
 * held on the first engine, marks the end of the log, performs the action, runs a few blocks and
 * then reads the log from the mark.
 */
#include "hosting/HostedPluginEditor.h"
#include "hosting/SoundEngines.h"
#include "hosting/ParamMappingStrip.h"
#include "hosting/SynthMenus.h"
#include "sound/BuiltInSamplerEngine.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthPanel.h"
#include "sound/SamplerSample.h"

#include "tests/engine/ProcessorHarness.h"
#include "tests/support/SamplerSamples.h"

#include <gtest/gtest.h>

#include <functional>

// Switching the sound source from the interface while notes sound: the engine that stops
// receiving MIDI hears the end of every note it holds, and the one that takes over starts
// nothing that began before the switch.

using namespace processor_test;

namespace
{
using Engine = KestreluneAudioProcessor::SoundEngine;

// One row of the table. samplerFirst selects the engine at the start, so it has to agree with
// first; second is Engine::none when nothing takes over.
struct Switch
{
    const char* name;
    bool samplerFirst;
    std::function<void (SynthViews&)> act;
    Engine first, second;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in a failure instead
// of its raw bytes.
void PrintTo (const Switch& s, std::ostream* os) { *os << s.name; }

class SynthSwitchingNotesTest : public ProcessorHarness, public ::testing::WithParamInterface<Switch>
{
protected:
    void SetUp() override
    {
        ProcessorHarness::SetUp();
        processor->engineMidiObserver = &engines;

        // The sampler sounds only with a sample.
        juce::AudioBuffer<float> tone (1, 48000);
        // One second at 48 kHz; a step of 0.05 radians per sample gives a sine of about 382 Hz.
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (i * 0.05));
        soundEngines (*processor).builtInSampler.replaceSample (makeSamplerSample (tone, 48000.0, "tone"));

        strip.setProcessor (processor.get());
        views = std::make_unique<SynthViews> (SynthViews { *processor, browser, synthPanel, samplerPanel, strip });
    }

    void TearDown() override
    {
        // Both links are cut before the harness tears down, because the next line still goes
        // through processor.
        strip.setProcessor (nullptr);
        processor->engineMidiObserver = nullptr;
        ProcessorHarness::TearDown();
    }

    EngineMidiLog engines;
    HostedPluginEditor browser;
    BuiltInSynthPanel synthPanel;
    BuiltInSamplerPanel samplerPanel;
    ParamMappingStrip strip;
    // Declared last, so it is destroyed before the panels and the strip it was built from.
    std::unique_ptr<SynthViews> views;
};

bool voicesStillHeld (const BuiltInSynthEngine& synth)
{
    for (int i = 0; i <= BuiltInSynthEngine::numVoices; ++i)
    {
        const auto v = synth.getVoiceDisplay (i);
        // A voice fading out in its release stage has already had its note end, so it does not
        // count as held.
        if (v.active && v.envelopeState != envelopeRelease)
            return true;
    }
    return false;
}
} // namespace

TEST_P (SynthSwitchingNotesTest, TheEngineSwitchedAwayFromEndsEveryNote)
{
    const auto& c = GetParam();
    processor->builtInActive.store (true);
    processor->samplerSelected.store (c.samplerFirst);

    // A pattern note, an interface preview and a key the host plays in, all sounding.
    addNote (60, 0.0, 16.0);
    // The three notes differ in pitch (60, 72 and 50), so each needs a note-off of its own.
    processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100));
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
    runHostBlock (in);
    runHostBlock();
    ASSERT_EQ (heldAfter (engines.of (c.first)).size(), 3u);

    // Marked before the action, so note-offs count whether they are logged during the action or in
    // the blocks after it.
    const auto cutAt = engines.size();
    c.act (*views);
    for (int i = 0; i < 3; ++i)
        runHostBlock();

    const auto ending = engines.of (c.first, cutAt);
    EXPECT_EQ (countNoteOffs (ending), 3);
    EXPECT_EQ (countNoteOns (ending), 0);
    // Reads the whole log, not just the part after the mark, because the note-ons to be matched
    // came before the switch.
    EXPECT_TRUE (heldAfter (engines.of (c.first)).empty());
    EXPECT_EQ (countNoteOns (engines.of (c.second, cutAt)), 0);

    if (c.first == Engine::builtInSynth)
    {
        EXPECT_FALSE (voicesStillHeld (soundEngines (*processor).builtInSynth));
    }
}

INSTANTIATE_TEST_SUITE_P (
    InterfaceSwitches, SynthSwitchingNotesTest,
    ::testing::Values (
        Switch { "menu sampler item", false, [] (SynthViews& v) { handleSynthMenuResult (v, buildSynthMenuModel ({}), SynthMenuIds::sampler); },
                 Engine::builtInSynth, Engine::builtInSampler },
        Switch { "menu synth item", true, [] (SynthViews& v) { handleSynthMenuResult (v, buildSynthMenuModel ({}), SynthMenuIds::builtInSynth); },
                 Engine::builtInSampler, Engine::builtInSynth },
        Switch { "synth panel's Sampler tab", false, [] (SynthViews& v) { switchToSampler (v); }, Engine::builtInSynth, Engine::builtInSampler },
        Switch { "sampler panel's Synth tab", true, [] (SynthViews& v) { switchToBuiltInSynth (v); }, Engine::builtInSampler, Engine::builtInSynth },
        Switch { "Switch Synth? confirmed", false, [] (SynthViews& v) { clearSynthChoice (v); }, Engine::builtInSynth, Engine::none },
        Switch { "browser's built-in entry from the sampler", true, [] (SynthViews& v) { useBuiltInSynthFromBrowser (v); },
                 Engine::builtInSampler, Engine::builtInSynth }),
    [] (const ::testing::TestParamInfo<Switch>& test)
    {
        // GoogleTest accepts only letters, digits and underscores in a test name: "Switch Synth?
        // confirmed" becomes "SwitchSynthconfirmed". Row names must still differ once stripped.
        juce::String name (test.param.name);
        return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
    });
