#include "hosting/SoundEngines.h"
#include "sound/SamplerSample.h"

#include "tests/engine/ProcessorHarness.h"
#include "tests/hosting/HostedInstrument.h"
#include "tests/support/SamplerSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The host bypasses the instrument while notes sound, as a user does with the host's bypass
// switch, and may stop its transport while the bypass lasts: every sounding note ends at once,
// on the host's MIDI output and in the engine that plays it; nothing sounds or leaves the
// instrument while bypassed; and once the bypass is lifted playback starts cleanly, without a
// late note-off or a note from before.

using namespace processor_test;

namespace
{
using Engine = KestreluneAudioProcessor::SoundEngine;

struct Bypass
{
    Engine engine;
    bool midiOut;
    bool transportStops;
    std::string name;
};

void PrintTo (const Bypass& b, std::ostream* os) { *os << b.name; }

std::vector<Bypass> everyBypass()
{
    std::vector<Bypass> cases;
    for (const auto& [engine, engineName] : { std::pair { Engine::builtInSynth, "synth" }, std::pair { Engine::builtInSampler, "sampler" },
                                              std::pair { Engine::hostedPlugin, "hosted instrument" } })
        for (const bool midiOut : { true, false })
            for (const bool stops : { true, false })
                cases.push_back ({ engine, midiOut, stops,
                                   std::string (engineName) + (midiOut ? ", MIDI out on" : ", MIDI out off")
                                       + (stops ? ", transport stops" : ", transport plays on") });
    return cases;
}

class HostBypassTest : public ProcessorHarness, public ::testing::WithParamInterface<Bypass>
{
protected:
    void SetUp() override
    {
        ProcessorHarness::SetUp();
        processor->engineMidiObserver = &engines;

        auto& sound = soundEngines (*processor);
        const auto engine = GetParam().engine;
        if (engine == Engine::builtInSampler)
        {
            // The sampler sounds only with a sample: a tone longer than the test.
            juce::AudioBuffer<float> tone (1, 10 * (int) sampleRate);
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (0, i, 0.5f * (float) std::sin (i * 0.05));
            sound.builtInSampler.replaceSample (makeSamplerSample (tone, sampleRate, "tone"));
            processor->samplerSelected = true;
        }
        else if (engine == Engine::hostedPlugin)
        {
            const auto bundle = hosted_test::testInstrumentBundle();
            sound.pluginHost.getScanPaths = [bundle] { return juce::StringArray (bundle.getParentDirectory().getFullPathName()); };
            const auto result = hosted_test::loadAndWait (sound.pluginHost, bundle);
            ASSERT_TRUE (result.success) << result.message;
        }
    }

    void TearDown() override
    {
        processor->engineMidiObserver = nullptr;
        ProcessorHarness::TearDown();
    }

    // One block the host runs while it bypasses the instrument, with the host's transport where
    // the play head says; the host's buffer comes in holding something other than silence.
    juce::MidiBuffer bypassedBlock (juce::MidiBuffer midi = {})
    {
        audio.setSize (2, blockSize);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 0.25f, blockSize);
        processor->processBlockBypassed (audio, midi);
        if (playHead.playing)
            playHead.ppq += blockBeats();
        keep (midi);
        return midi;
    }

    juce::MidiBuffer processedBlock()
    {
        auto out = playHead.playing ? runHostBlock() : runBlock();
        keep (out);
        return out;
    }

    void keep (const juce::MidiBuffer& out)
    {
        for (auto& timed : messagesOf (out))
            host.push_back (std::move (timed));
    }

    std::vector<TimedMessage> hostFrom (size_t from) const { return { host.begin() + (std::ptrdiff_t) from, host.end() }; }

    std::vector<TimedMessage> host;
    EngineMidiLog engines;
};

TEST_P (HostBypassTest, SoundingNotesEndWhenTheHostBypassesAndNothingSoundsUntilItIsLifted)
{
    const auto& c = GetParam();
    processor->midiOutputEnabled = c.midiOut;

    // A pattern note (60, by the renderer), an interface preview (72 on channel 16) and a key
    // the host plays in (50 on channel 1), all sounding.
    addNote (60, 0.0, 64.0);
    processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100));
    juce::MidiBuffer keyDown;
    keyDown.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
    playHead.playing = true;
    keep (runHostBlock (keyDown));
    for (int i = 0; i < 3; ++i)
        processedBlock();
    ASSERT_EQ (heldAfter (engines.of (c.engine)).size(), 3u);
    ASSERT_EQ (heldAfter (host).size(), c.midiOut ? 3u : 0u);
    ASSERT_GT (peak(), 0.0f) << "the notes sound before the bypass";

    // Bypass on: the first bypassed block ends every note, on the host and in the engine.
    const auto hostAt = host.size();
    const auto engineAt = engines.size();
    const auto first = messagesOf (bypassedBlock());
    EXPECT_EQ (countNoteOffs (first), c.midiOut ? 3 : 0);
    EXPECT_EQ (countNoteOns (first), 0);
    EXPECT_TRUE (heldAfter (host).empty());
    EXPECT_EQ (countNoteOffs (engines.of (c.engine, engineAt)), 3);
    EXPECT_TRUE (heldAfter (engines.of (c.engine)).empty());
    EXPECT_EQ (peak(), 0.0f);
    EXPECT_TRUE (processor->bypassed.load()) << "the window shows the instrument bypassed";

    // While bypassed (the transport stopping or not) neither a key the host plays in nor one
    // played on the interface sounds or goes out, then or later.
    if (c.transportStops)
        playHead.playing = false;
    processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, 74, (juce::uint8) 100));
    juce::MidiBuffer keyWhileBypassed;
    keyWhileBypassed.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100), 0);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_TRUE (bypassedBlock (i == 0 ? keyWhileBypassed : juce::MidiBuffer()).isEmpty()) << "bypassed block " << i;
        EXPECT_EQ (peak(), 0.0f) << "bypassed block " << i;
    }
    EXPECT_EQ (countNoteOns (engines.of (c.engine, engineAt)), 0);
    EXPECT_EQ (host.size(), hostAt + first.size());

    // Bypass off.
    const auto resumedHostAt = host.size();
    const auto resumedEngineAt = engines.size();
    bool silent = true;
    for (int i = 0; i < 10; ++i)
    {
        processedBlock();
        silent = silent && peak() == 0.0f;
    }
    EXPECT_FALSE (processor->bypassed.load());

    const auto hostAfter = hostFrom (resumedHostAt);
    const auto engineAfter = engines.of (c.engine, resumedEngineAt);
    EXPECT_EQ (countNoteOffs (hostAfter), 0) << "no note-off is left over from before the bypass";
    EXPECT_EQ (countNoteOffs (engineAfter), 0);
    for (const int old : { 72, 74, 50, 55 })
    {
        EXPECT_EQ (countNoteOns (hostAfter, old), 0) << old;
        EXPECT_EQ (countNoteOns (engineAfter, old), 0) << old;
    }

    if (c.transportStops)
    {
        // Stopped: nothing starts, and nothing of the ended notes is heard.
        EXPECT_EQ (countNoteOns (engineAfter), 0);
        EXPECT_TRUE (silent);
        EXPECT_TRUE (heldAfter (engines.of (c.engine)).empty());
        EXPECT_TRUE (heldAfter (host).empty());
    }
    else
    {
        // Playing: the pattern's note sounding at the play position starts again, once.
        EXPECT_EQ (countNoteOns (engineAfter, 60), 1);
        EXPECT_EQ (countNoteOns (hostAfter, 60), c.midiOut ? 1 : 0);
        EXPECT_EQ (heldAfter (engines.of (c.engine)).size(), 1u);
        EXPECT_GT (peak(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Processor, HostBypassTest, ::testing::ValuesIn (everyBypass()));
} // namespace
