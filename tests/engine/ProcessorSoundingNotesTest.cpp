#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

// Notes must neither hang nor sound twice wherever MIDI goes: the host's MIDI output and the
// sound engine that plays the notes are both watched, block by block.

using namespace processor_test;

namespace
{
using Engine = KestreluneAudioProcessor::SoundEngine;
using Held = std::set<std::pair<int, int>>; // (channel, note)

class SoundingNotesTest : public ProcessorHarness
{
public:
    void localBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            block();
    }

    void hostBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            hostBlock();
    }

protected:
    void SetUp() override
    {
        ProcessorHarness::SetUp();
        processor->engineMidiObserver = &engines;
    }

    void TearDown() override
    {
        processor->engineMidiObserver = nullptr;
        ProcessorHarness::TearDown();
    }

    // One block; what reaches the host is kept in `host` as well.
    juce::MidiBuffer block (juce::MidiBuffer in = {})
    {
        auto out = runBlock (std::move (in));
        keep (out);
        return out;
    }

    juce::MidiBuffer hostBlock (juce::MidiBuffer in = {})
    {
        auto out = runHostBlock (std::move (in));
        keep (out);
        return out;
    }

    void keep (const juce::MidiBuffer& out)
    {
        for (auto& timed : messagesOf (out))
            host.push_back (std::move (timed));
    }

    // Three notes from the three sources that sound through the processor, in one host block:
    // a pattern note (60, by the renderer), an interface preview (72 on channel 16) and a key
    // the host plays in (50 on channel 1).
    void startNotesFromEverySource()
    {
        addNote (60, 0.0, 16.0);
        processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100));
        juce::MidiBuffer in;
        in.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
        hostBlock (in);
    }

    static bool holdsEverySource (const Held& held)
    {
        int pattern = 0;
        for (const auto& [channel, note] : held)
            pattern += (note == 60 && channel >= 2 && channel <= 15) ? 1 : 0;
        return held.size() == 3 && pattern == 1 && held.count ({ 16, 72 }) == 1 && held.count ({ 1, 50 }) == 1;
    }

    std::vector<TimedMessage> host;
    EngineMidiLog engines;
};

//==============================================================================
struct EngineSwitch
{
    const char* name;
    std::function<void (KestreluneAudioProcessor&)> before, cutOff, restore;
    Engine first, second; // the engine playing the notes, and the one that plays after the switch
};

void PrintTo (const EngineSwitch& s, std::ostream* os) { *os << s.name; }

class EngineSwitchTest : public SoundingNotesTest, public ::testing::WithParamInterface<EngineSwitch>
{
};

TEST_P (EngineSwitchTest, TheEngineCutOffEndsItsNotesAndTheNextStartsNothingOld)
{
    const auto& c = GetParam();
    c.before (*processor);
    addNote (62, 1.0, 1.0); // starts after the switch back
    startNotesFromEverySource();
    ASSERT_TRUE (holdsEverySource (heldAfter (engines.of (c.first))));

    const auto cutAt = engines.size();
    c.cutOff (*processor);
    for (int i = 0; i < 3; ++i)
        hostBlock();

    // The engine that stops receiving MIDI heard the end of each of its notes, once.
    const auto ending = engines.of (c.first, cutAt);
    EXPECT_EQ (countNoteOffs (ending), 3);
    EXPECT_EQ (countNoteOns (ending), 0);
    EXPECT_TRUE (heldAfter (engines.of (c.first)).empty());

    // The one taking over is not handed the notes already sounding.
    if (c.second != Engine::none)
        EXPECT_EQ (countNoteOns (engines.of (c.second, cutAt)), 0);

    // Back again: only what the renderer starts from now on sounds.
    const auto backAt = engines.size();
    c.restore (*processor);
    while (playHead.ppq < 1.2)
        hostBlock();

    const auto after = engines.of (c.first, backAt);
    EXPECT_EQ (countNoteOns (after, 60), 0);
    EXPECT_EQ (countNoteOns (after, 72), 0);
    EXPECT_EQ (countNoteOns (after, 50), 0);
    EXPECT_EQ (countNoteOns (after, 62), 1);

    const auto held = heldAfter (engines.of (c.first));
    ASSERT_EQ (held.size(), 1u);
    EXPECT_EQ (held.begin()->second, 62);

    // The host's output went on as before throughout: each note started once.
    EXPECT_EQ (countNoteOns (host, 60), 1);
    EXPECT_EQ (countNoteOffs (host, 60), 0);
}

const auto nothing = [] (KestreluneAudioProcessor&) {};

INSTANTIATE_TEST_SUITE_P (
    Processor, EngineSwitchTest,
    ::testing::Values (
        EngineSwitch { "internal audio off", nothing,
                       [] (auto& p) { p.internalAudioEnabled = false; },
                       [] (auto& p) { p.internalAudioEnabled = true; }, Engine::builtInSynth, Engine::none },
        EngineSwitch { "synth to sampler", nothing,
                       [] (auto& p) { p.samplerSelected = true; },
                       [] (auto& p) { p.samplerSelected = false; }, Engine::builtInSynth, Engine::builtInSampler },
        EngineSwitch { "sampler to synth", [] (auto& p) { p.samplerSelected = true; },
                       [] (auto& p) { p.samplerSelected = false; },
                       [] (auto& p) { p.samplerSelected = true; }, Engine::builtInSampler, Engine::builtInSynth },
        EngineSwitch { "built-in engines off", nothing,
                       [] (auto& p) { p.builtInActive = false; },
                       [] (auto& p) { p.builtInActive = true; }, Engine::builtInSynth, Engine::none }));

//==============================================================================
struct Preparation
{
    const char* name;
    std::function<void (KestreluneAudioProcessor&)> run;
};

void PrintTo (const Preparation& p, std::ostream* os) { *os << p.name; }

class PreparationTest : public SoundingNotesTest, public ::testing::WithParamInterface<Preparation>
{
};

TEST_P (PreparationTest, EverySoundingNoteEndsOnTheHostAndInTheEngine)
{
    startNotesFromEverySource();
    ASSERT_TRUE (holdsEverySource (heldAfter (host)));
    ASSERT_TRUE (holdsEverySource (heldAfter (engines.of (Engine::builtInSynth))));

    const auto preparedAt = engines.size();
    GetParam().run (*processor);

    // The engine hears the note-offs before its voices are reset.
    EXPECT_EQ (countNoteOffs (engines.of (Engine::builtInSynth, preparedAt)), 3);
    EXPECT_TRUE (heldAfter (engines.of (Engine::builtInSynth)).empty());
    EXPECT_EQ (processor->renderer.getActiveVoiceCount(), 0);

    // The host hears them with the next block, ahead of anything else in it.
    const auto next = messagesOf (hostBlock());
    ASSERT_GE (next.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE (next[i].message.isNoteOff()) << i;
    EXPECT_TRUE (heldAfter (host).empty());

    // Nothing is ended twice later on.
    for (int i = 0; i < 3; ++i)
        hostBlock();
    EXPECT_EQ (countNoteOffs (host), 3);
    EXPECT_EQ (countNoteOffs (engines.of (Engine::builtInSynth)), 3);
}

INSTANTIATE_TEST_SUITE_P (
    Processor, PreparationTest,
    ::testing::Values (
        Preparation { "prepared again at a new rate", [] (auto& p) { p.prepareToPlay (44100.0, 512); } },
        Preparation { "prepared again with a new block size", [] (auto& p) { p.prepareToPlay (48000.0, 256); } },
        Preparation { "released, then prepared", [] (auto& p)
                      {
                          p.releaseResources();
                          p.prepareToPlay (48000.0, 512);
                      } }));

//==============================================================================
TEST_F (SoundingNotesTest, MidiOutputOffEndsTheHostsNotesWhileTheEngineKeepsSounding)
{
    addNote (60, 0.0, 16.0);
    processor->togglePlayback (0.0);
    processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100));
    block();
    ASSERT_EQ (countNoteOns (host, 60), 1);

    processor->midiOutputEnabled = false;
    const double position = processor->localPositionBeats.load();
    const auto switching = block();

    EXPECT_EQ (countNoteOffs (switching, 60), 1);
    EXPECT_EQ (countNoteOffs (switching, 72), 1);
    EXPECT_EQ (countNoteOns (switching), 0);
    EXPECT_NEAR (processor->localPositionBeats.load(), position + blockBeats(), 1e-12) << "the clock ran on";

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (block().isEmpty());

    // The engine went on with both notes: no note-off, no second attack.
    const auto synth = engines.of (Engine::builtInSynth);
    EXPECT_EQ (countNoteOns (synth, 60), 1);
    EXPECT_EQ (countNoteOns (synth, 72), 1);
    EXPECT_EQ (countNoteOffs (synth), 0);
}

TEST_F (SoundingNotesTest, TheBlockThatSwitchesMidiOutputOffStillStartsPlayback)
{
    processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100));
    block();
    addNote (60, 0.0, 4.0);

    processor->midiOutputEnabled = false;
    processor->playTriggerParameter->setValueNotifyingHost (1.0f);
    const auto engineAt = engines.size();
    const auto switching = block();

    EXPECT_EQ (countNoteOffs (switching, 72), 1);
    EXPECT_EQ (countNoteOns (switching), 0);
    EXPECT_TRUE (processor->localPlaying.load());
    EXPECT_EQ (countNoteOns (engines.of (Engine::builtInSynth, engineAt), 60), 1);
}

//==============================================================================
struct HandOver
{
    const char* name;
    std::function<void (SoundingNotesTest&, KestreluneAudioProcessor&, FakePlayHead&)> run;
};

void PrintTo (const HandOver& h, std::ostream* os) { *os << h.name; }

class HandOverTest : public SoundingNotesTest, public ::testing::WithParamInterface<HandOver>
{
};

TEST_P (HandOverTest, EachNoteSoundsOnceFromOneNoteOn)
{
    addNote (60, 0.0, 16.0);
    GetParam().run (*this, *processor, playHead);

    // The host stops: the note ends, once.
    playHead.playing = false;
    block();
    block();

    const auto synth = engines.of (Engine::builtInSynth);
    EXPECT_EQ (countNoteOns (host, 60), 1);
    EXPECT_EQ (countNoteOffs (host, 60), 1);
    EXPECT_EQ (countNoteOns (synth, 60), 1);
    EXPECT_EQ (countNoteOffs (synth, 60), 1);
    EXPECT_FALSE (processor->localPlaying.load());
}

// Local playback runs a few blocks, then the host starts at `hostBeat` (< 0: where local
// playback is), inside the same note.
HandOver hostStartsAt (const char* name, double hostBeat)
{
    return { name, [hostBeat] (SoundingNotesTest& t, KestreluneAudioProcessor& p, FakePlayHead& head)
             {
                 p.togglePlayback (0.0);
                 t.localBlocks (6);
                 head.ppq = hostBeat < 0.0 ? p.localPositionBeats.load() : hostBeat;
                 t.hostBlocks (6);
             } };
}

INSTANTIATE_TEST_SUITE_P (
    Processor, HandOverTest,
    ::testing::Values (
        hostStartsAt ("host starts where local playback is", -1.0),
        hostStartsAt ("host starts earlier in the note", 0.0),
        hostStartsAt ("host starts later in the note", 8.0),
        HandOver { "play trigger rises and falls while the host plays",
                   [] (SoundingNotesTest& t, KestreluneAudioProcessor& p, FakePlayHead&)
                   {
                       t.hostBlocks (4);
                       p.playTriggerParameter->setValueNotifyingHost (1.0f);
                       t.hostBlocks (4);
                       p.playTriggerParameter->setValueNotifyingHost (0.0f);
                       t.hostBlocks (4);
                   } }));
} // namespace
