/*
 * Drives a whole processor block by block and checks the MIDI, the audio and the public state that
 * each block leaves behind. A test sets flags, notes or queued messages first, and runBlock or
 * runHostBlock then makes the processor act on them, so most expectations hold only after the next
 * block. The fixture's play head stands in for the host: its beat, tempo and playing flag are what
 * the processor sees as the transport. State such as the position, held notes and pending requests
 * carries over from block to block, so the order of the calls inside a test matters.
 */
#include "ProcessorHarness.h"

#include "engine/InstanceRegistry.h"
#include "hosting/SoundEngines.h"
#include "tests/support/StoreEdits.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>

using namespace processor_test;

namespace
{
class ProcessorTest : public ProcessorHarness
{
};

// Builds the layout that a host would propose. A disabled input set becomes no input bus at all,
// not a bus without channels, because JUCE compares the number of buses with the processor's own
// before it asks whether the channel sets are supported.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    if (! in.isDisabled())
        layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

//==============================================================================
TEST_F (ProcessorTest, ReportsItselfAndItsParametersInOrder)
{
    EXPECT_EQ (processor->getName(), "Kestrelune");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_TRUE (processor->supportsMPE());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");

    const auto& parameters = processor->getParameters();
    // The 128 mappable slots and the two hidden parameters after them make 130. Hosts refer to
    // parameters by index or ID, so inserting one before the end would shift those that follow.
    ASSERT_EQ (parameters.size(), 130);

    // Names count from one and IDs from zero: slot 0 is "Param 1" with the ID "mappedParam0", and
    // slot 127 is "Param 128" with "mappedParam127". getParameterSlot must return the very object
    // the host sees at that index.
    for (int i = 0; i < 128; ++i)
    {
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), "Param " + juce::String (i + 1));
        EXPECT_EQ (parameter->paramID, "mappedParam" + juce::String (i));
        EXPECT_EQ (parameter, processor->getParameterSlot (i));
    }

    const struct
    {
        int index;
        const char* id;
        const char* name;
        float defaultValue;
    } hidden[] = { { 128, "_undo_guard", "_internal", 0.5f }, { 129, "play_trigger", "Play Trigger", 0.0f } };

    for (const auto& expected : hidden)
    {
        // The typed pointer is needed because get() returns the value in the parameter's own
        // range, while the base class offers the normalised one.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[expected.index]);
        ASSERT_NE (parameter, nullptr) << expected.name;
        EXPECT_EQ (parameter->paramID, expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_FLOAT_EQ (parameter->get(), expected.defaultValue);
    }

    // The processor's own pointers must lead to the objects in the host's list; otherwise a change
    // made by the host would not be the one the processor reads.
    EXPECT_EQ (processor->undoGuardParameter, parameters[128]);
    EXPECT_EQ (processor->playTriggerParameter, parameters[129]);
}

TEST_F (ProcessorTest, AcceptsOnlyStereoOutputWithoutInput)
{
    const struct
    {
        const char* name;
        juce::AudioChannelSet in, out;
        bool accepted;
    } cases[] = {
        { "stereo out, no input", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), true },
        { "mono out", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(), false },
        { "stereo out, stereo in", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), false },
        { "stereo out, mono in", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
        { "surround out", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor->checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted) << c.name;
}

TEST_F (ProcessorTest, ClickSoundsAreLoadedBarLowerAndLouder)
{
    // Counts sign changes between neighbouring samples as a rough measure of pitch, with an exact
    // zero taken as not negative. For example, -0.2, 0.0, 0.3, -0.1 gives two. Two counts can be
    // compared directly only when the clicks are equally long, which the length check below
    // ensures.
    const auto zeroCrossings = [] (const juce::AudioBuffer<float>& click)
    {
        int count = 0;
        for (int i = 1; i < click.getNumSamples(); ++i)
            if ((click.getSample (0, i - 1) < 0.0f) != (click.getSample (0, i) < 0.0f))
                ++count;
        return count;
    };

    for (const auto* click : { &processor->barClick, &processor->beatClick })
    {
        EXPECT_EQ (click->getNumChannels(), 1);
        EXPECT_EQ (click->getNumSamples(), 4500);
    }

    EXPECT_GT (processor->barClick.getMagnitude (0, 4500), processor->beatClick.getMagnitude (0, 4500));
    EXPECT_LT (zeroCrossings (processor->barClick), zeroCrossings (processor->beatClick));
}

TEST_F (ProcessorTest, PrepareReachesEveryEngine)
{
    // Prepares at a rate unlike the 48000 Hz used elsewhere, so an engine that kept its earlier
    // rate shows up in the comparisons below.
    processor->prepareToPlay (96000.0, 256);

    EXPECT_EQ (processor->currentSampleRate, 96000.0);
    EXPECT_EQ (soundEngines (*processor).builtInSynth.shared.getSampleRate(), 96000.0);
    EXPECT_EQ (soundEngines (*processor).builtInSampler.shared.getSampleRate(), 96000.0);
    EXPECT_TRUE (soundEngines (*processor).pluginHost.prepared.load());

    // Releasing must reach the plugin host too: its prepared flag goes back to false and does not
    // wait for another prepareToPlay.
    processor->releaseResources();
    EXPECT_FALSE (soundEngines (*processor).pluginHost.prepared.load());
}

//==============================================================================
// Where the host's position puts the block in the pattern: a note placed at the expected
// pattern beat starts at the block's first sample.
struct HostPlacementCase
{
    const char* name;
    double hostBeat;
    double loopStartBar;
    double loopCount;
    double loopLength;
    double expectedStart;
};

class HostPlacementTest : public ProcessorHarness, public ::testing::WithParamInterface<HostPlacementCase>
{
};

TEST_P (HostPlacementTest, NoteAtThePatternBeatStartsAtSampleZero)
{
    const auto& c = GetParam();
    processor->loopStartBar = c.loopStartBar;
    processor->loopCount = c.loopCount;
    processor->loopLengthBeats = c.loopLength;
    addNote (60, c.expectedStart, 1.0);

    // An earlier block starts the transport, so the note starts in a block of its own.
    playHead.ppq = c.hostBeat - 2 * blockBeats();
    // Starting two block lengths early makes this block end one block length before the note, so
    // no note-on is due yet. The position is then set by hand to the beat under test.
    EXPECT_EQ (countNoteOns (runHostBlock(), 60), 0);

    playHead.ppq = c.hostBeat;
    const auto out = runHostBlock();

    // Sample zero shows that the host's beat was mapped exactly onto expectedStart; a pattern
    // position that was slightly off would move the note into the block or out of it.
    EXPECT_EQ (noteOnSample (out, 60), 0);
    // The published position is the host's own beat, not the mapped one: in the loopStartBar2 case
    // it stays 10 although the pattern is at 6.
    EXPECT_EQ (processor->hostPositionBeats.load(), c.hostBeat);
    EXPECT_TRUE (processor->hostPlaying.load());
}

// Bars count from one and hold four beats. With start bar 2, host beat 10 becomes 10 - 4 = 6. With
// start bar 1 and a pattern of 4 beats, 10 wraps to 2. With start bar 3, beat 1 becomes 1 - 8 = -7
// and stays negative, so nothing from the pattern's end is heard before its start bar.
INSTANTIATE_TEST_SUITE_P (Processor, HostPlacementTest,
                          ::testing::Values (HostPlacementCase { "loopStartBar2", 10.0, 2.0, 1.0, 16.0, 6.0 },
                                             HostPlacementCase { "loopCountWrapsIntoPattern", 10.0, 1.0, 2.0, 4.0, 2.0 },
                                             HostPlacementCase { "beforeStartBarIsNotWrapped", 1.0, 3.0, 2.0, 4.0, -7.0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ProcessorTest, MissingPlayHeadOrPositionMeansStoppedAtZeroAt120)
{
    // A block with a valid position comes first, to show that the tempo is really read from the
    // play head; otherwise the 120 expected later could be a value that had not changed since
    // construction.
    playHead.ppq = 5.0;
    playHead.bpm = 90.0;
    runHostBlock();
    ASSERT_EQ (processor->currentBpm.load(), 90.0);

    // Covers both ways of having no position: no play head at all, and one that is attached but
    // reports nothing. The three values are made stale again for each case, so each block has to
    // reset them itself.
    for (const bool withPlayHead : { false, true })
    {
        playHead.hasPosition = false;
        processor->setPlayHead (withPlayHead ? &playHead : nullptr);
        processor->hostPositionBeats = 3.0;
        processor->currentBpm = 77.0;
        processor->hostPlaying = true;

        runBlock();

        EXPECT_EQ (processor->hostPositionBeats.load(), 0.0) << withPlayHead;
        EXPECT_EQ (processor->currentBpm.load(), 120.0) << withPlayHead;
        EXPECT_FALSE (processor->hostPlaying.load()) << withPlayHead;
    }
}

//==============================================================================
// The local clock: one block of 0.4 beat from a start position, with the pattern's wrap.
struct LocalClockCase
{
    const char* name;
    double start;
    bool loopRange;
    double rangeStart, rangeEnd;
    double patternLength;
    double expectedNext;
};

class LocalClockTest : public ProcessorHarness, public ::testing::WithParamInterface<LocalClockCase>
{
};

TEST_P (LocalClockTest, AdvancesAndWraps)
{
    const auto& c = GetParam();
    // Solves the block length for the tempo: 512 samples at 48000 Hz last 0.01067 s, and 0.4 beat
    // in that time is 2250 bpm. The local clock takes its tempo from the play head although the
    // host is not playing.
    playHead.bpm = 0.4 / (blockSize / sampleRate) * 60.0; // one block = 0.4 beat
    processor->loopRangeEnabled = c.loopRange;
    processor->loopRangeStart = c.rangeStart;
    processor->loopRangeEnd = c.rangeEnd;
    processor->loopLengthBeats = c.patternLength;

    // A note 0.2 beat into the block: the block renders [start, start + 0.4) unwrapped.
    addNote (61, c.start + 0.2, 0.1);
    processor->togglePlayback (c.start);
    const auto out = runBlock();

    EXPECT_TRUE (processor->localPlaying.load());
    EXPECT_NEAR (processor->localPositionBeats.load(), c.expectedNext, 1e-9);
    // 0.2 of 0.4 beat is half the block. In the wrapsAtPatternEnd case the note lies at 16.1, past
    // the pattern's end at 16, and still sounds here, because the wrap applies to the position for
    // the next block and not to the one being rendered. One sample is allowed for rounding.
    EXPECT_NEAR (noteOnSample (out, 61), blockSize / 2, 1);
}

// The overshoot is kept when the clock wraps: 15.9 + 0.4 = 16.3 becomes 0.3 in a pattern of 16,
// and 7.8 + 0.4 = 8.2 becomes 4.2 in a range from 4 to 8. A range whose start equals its end is
// ignored in favour of the pattern, and a pattern length of zero means no wrap.
INSTANTIATE_TEST_SUITE_P (Processor, LocalClockTest,
                          ::testing::Values (LocalClockCase { "insidePattern", 2.0, false, 0.0, 0.0, 16.0, 2.4 },
                                             LocalClockCase { "wrapsAtPatternEnd", 15.9, false, 0.0, 0.0, 16.0, 0.3 },
                                             LocalClockCase { "wrapsAtLoopRangeEnd", 7.8, true, 4.0, 8.0, 16.0, 4.2 },
                                             LocalClockCase { "emptyRangeUsesPattern", 15.9, true, 8.0, 8.0, 16.0, 0.3 },
                                             LocalClockCase { "noPatternLengthNeverWraps", 15.9, false, 0.0, 0.0, 0.0, 16.3 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ProcessorTest, TogglePlaybackStartsAtTheBeatAndStopsOnSecondCall)
{
    addNote (60, 8.0, 2.0);

    // A stop asked for while nothing plays must leave no request behind, as it could otherwise
    // still be waiting when playback starts below.
    processor->requestStop(); // stopped: nothing to stop
    EXPECT_FALSE (processor->stopRequested.load());

    processor->togglePlayback (8.0);
    EXPECT_TRUE (processor->localPlaying.load());
    EXPECT_EQ (processor->localPositionBeats.load(), 8.0);

    EXPECT_EQ (countNoteOns (runBlock(), 60), 1);
    EXPECT_NEAR (processor->localPositionBeats.load(), 8.0 + blockBeats(), 1e-12);

    // Stopping takes two stages. localPlaying drops at once, but the note-off needs a block to
    // travel in, so stopRequested stays set until the next block has sent it and cleared the flag.
    processor->togglePlayback (0.0);
    EXPECT_FALSE (processor->localPlaying.load());
    EXPECT_TRUE (processor->stopRequested.load());

    const auto out = runBlock();
    EXPECT_EQ (countNoteOffs (out, 60), 1);
    EXPECT_FALSE (processor->stopRequested.load());
}

TEST_F (ProcessorTest, PanicEndsThePatternsNotesAndSilencesEveryChannel)
{
    addNote (60, 0.0, 8.0);
    processor->togglePlayback (0.0);
    EXPECT_EQ (countNoteOns (runBlock(), 60), 1);

    // Asked together with a stop, the panic is not left for a later block.
    processor->stopRequested = true;
    // Both flags are set directly, so one block finds them together. Handling the stop first and
    // returning early would leave the panic pending, which the check of panicRequested below would
    // catch.
    processor->panicRequested = true;
    const auto out = messagesOf (runBlock());
    EXPECT_EQ (countNoteOffs (out, 60), 1);
    // Each of the 16 channels must get both messages exactly once. All-sound-off and all-notes-off
    // are controllers 120 and 123, sent in addition to the pattern note's own note-off.
    for (int channel = 1; channel <= 16; ++channel)
    {
        int soundOff = 0, notesOff = 0;
        for (const auto& timed : out)
            if (timed.message.getChannel() == channel)
            {
                soundOff += timed.message.isAllSoundOff() ? 1 : 0;
                notesOff += timed.message.isAllNotesOff() ? 1 : 0;
            }
        EXPECT_EQ (soundOff, 1) << "channel " << channel;
        EXPECT_EQ (notesOff, 1) << "channel " << channel;
    }
    EXPECT_FALSE (processor->panicRequested.load());

    // A plain stop sends no channel-wide messages.
    processor->togglePlayback (0.0);
    runBlock();
    processor->togglePlayback (0.0);
    for (const auto& timed : messagesOf (runBlock()))
        EXPECT_FALSE (timed.message.isAllSoundOff() || timed.message.isAllNotesOff());
}

TEST_F (ProcessorTest, PlayTriggerRiseStartsAtBeatZeroAndFallStops)
{
    addNote (60, 0.0, 8.0);
    // A position other than zero is left in place, so the test can tell a start at beat zero from
    // one that resumes where playback last was.
    processor->localPositionBeats = 5.0;

    // Playback follows the trigger's edges and not its level: 0.5 already counts as high, 0.9 is
    // still the same high state and 0.2 is low.
    processor->playTriggerParameter->setValueNotifyingHost (0.5f);
    EXPECT_EQ (countNoteOns (runBlock(), 60), 1);
    EXPECT_TRUE (processor->localPlaying.load());
    EXPECT_NEAR (processor->localPositionBeats.load(), blockBeats(), 1e-12);

    // Staying high does not restart it.
    processor->playTriggerParameter->setValueNotifyingHost (0.9f);
    EXPECT_EQ (countNoteOns (runBlock(), 60), 0);
    EXPECT_NEAR (processor->localPositionBeats.load(), 2 * blockBeats(), 1e-12);

    processor->playTriggerParameter->setValueNotifyingHost (0.2f);
    // The note-off may come in the block that sees the fall or in the one after it, so both are
    // counted and the sum must be one. localPlaying has to be false after the first of them.
    int noteOffs = countNoteOffs (runBlock(), 60);
    EXPECT_FALSE (processor->localPlaying.load());
    noteOffs += countNoteOffs (runBlock(), 60);
    EXPECT_EQ (noteOffs, 1);
    EXPECT_FALSE (processor->stopRequested.load());
}

// The host's transport takes over from local playback without a stop: playback goes on.
TEST_F (ProcessorTest, PlayingHostTakesOverFromLocalPlayback)
{
    const struct
    {
        const char* name;
        bool useTrigger;
    } cases[] = { { "local playback running", false }, { "trigger rising while host plays", true } };

    for (const auto& c : cases)
    {
        // The cases share one processor. With the trigger low and the host stopped, these two
        // blocks let the previous case's transport and trigger changes settle, so that the next
        // rise is seen as a new edge.
        processor->playTriggerParameter->setValueNotifyingHost (0.0f);
        runBlock();
        runBlock();

        if (c.useTrigger)
            processor->playTriggerParameter->setValueNotifyingHost (1.0f);
        else
            processor->togglePlayback (0.0);

        // Here the host starts while local playback is running, or in the same block as the
        // trigger's rise. In both cases the local flag gives way, and no stop may be pending,
        // since a stop would end the notes that the host's playback should carry on.
        runHostBlock();

        EXPECT_FALSE (processor->localPlaying.load()) << c.name;
        EXPECT_FALSE (processor->stopRequested.load()) << c.name;
        playHead.playing = false;
    }
}

//==============================================================================
TEST_F (ProcessorTest, StopEndsHeldInterfaceNotesInAscendingOrder)
{
    // Queued out of order on purpose: the note-offs must come sorted by note number, 60, 62, 64,
    // and not in the order the keys were pressed.
    for (const int note : { 64, 60, 62 })
        processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, note, (juce::uint8) 90));

    processor->togglePlayback (0.0);
    const auto first = runBlock();
    EXPECT_EQ (countNoteOns (first), 3);

    processor->requestStop();
    std::vector<int> offs;
    for (const auto& timed : messagesOf (runBlock()))
    {
        if (timed.message.isNoteOff() && timed.message.getChannel() == 16)
        {
            offs.push_back (timed.message.getNoteNumber());
            EXPECT_EQ (timed.sample, 0);
        }
    }

    EXPECT_EQ (offs, (std::vector<int> { 60, 62, 64 }));

    // Nothing is left to end.
    processor->togglePlayback (0.0);
    runBlock();
    // The first stop must also have forgotten the held notes. If it had not, this second one would
    // send their note-offs again.
    processor->requestStop();
    EXPECT_EQ (countNoteOffs (runBlock(), -1), 0);
}

TEST_F (ProcessorTest, InterfaceQueueReleasesAWholeChordAndDropsOnlyWhenFull)
{
    // One note-on for each MIDI key is the largest chord possible on a channel. Releasing it takes
    // twice as many messages, 256, which must all fit in the queue before a block empties it. The
    // value 8192 is the centre of the 14-bit bend range.
    for (int note = 0; note < 128; ++note)
        ASSERT_TRUE (processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, note, (juce::uint8) 100)));
    EXPECT_EQ (countNoteOns (runBlock()), 128);

    // Releasing: a note-off and a centred bend per key, all in one go.
    for (int note = 0; note < 128; ++note)
    {
        ASSERT_TRUE (processor->queueUiMidiMessage (juce::MidiMessage::noteOff (16, note, (juce::uint8) 0)));
        ASSERT_TRUE (processor->queueUiMidiMessage (juce::MidiMessage::pitchWheel (16, 8192)));
    }

    const auto released = runBlock();
    EXPECT_EQ (countNoteOffs (released), 128);
    for (const auto& timed : messagesOf (released))
        EXPECT_EQ (timed.sample, 0);

    // The block above has emptied the queue, so this counts how much it takes from empty: one
    // message fewer than its capacity. The limit of 10000 ends the loop even if the queue were
    // never to refuse.
    int accepted = 0;
    while (processor->queueUiMidiMessage (juce::MidiMessage::controllerEvent (16, 1, 0)) && accepted < 10000)
        ++accepted;
    EXPECT_EQ (accepted, UiMidiQueue::capacity - 1);
}

// The slices of a chopped note are cut from the note list the block plays, so each edit of the
// chop settings must reach playback from the next pass on.
TEST_F (ProcessorTest, ChoppedNotesPlayTheirSlicesAndFollowEdits)
{
    const int id = addNote (60, 0.0, 1.0);
    ChopSettings chop;
    chop.slices = 4;
    // Positions are fractions of the note's length and include both ends, so four slices need five
    // of them.
    chop.slicePositions = { 0.0, 0.25, 0.5, 0.75, 1.0 };

    // Plays one pass from beat zero and counts the strikes. It runs to 1.2, past the note's end at
    // beat 1, so the last slice is included, and going back to zero makes each call a fresh pass.
    const auto noteOnsOverOnePass = [this]
    {
        playHead.ppq = 0.0;
        int count = 0;
        while (playHead.ppq < 1.2)
            count += countNoteOns (runHostBlock(), 60);
        return count;
    };

    struct Step { const char* name; std::function<void()> edit; int expectedNoteOns; };
    // The steps build on each other and must run in this order: they edit the same note, and the
    // second changes the chop settings that the first applied.
    const Step steps[] = {
        { "four slices", [&] { storeedits::setChopSettings (processor->noteStore, id, chop); }, 4 },
        { "two slices", [&] {
              chop.slices = 2;
              chop.slicePositions = { 0.0, 0.5, 1.0 };
              storeedits::setChopSettings (processor->noteStore, id, chop);
          }, 2 },
        { "chop cleared", [&] { processor->noteStore.clearChop (id); }, 1 },
    };

    for (const auto& step : steps)
    {
        step.edit();
        EXPECT_EQ (noteOnsOverOnePass(), step.expectedNoteOns) << step.name;
    }
}

// Neighbouring notes cut into many slices each: every slice of both sounds once in a pass.
TEST_F (ProcessorTest, NeighbouringFinelyChoppedNotesPlayEverySlice)
{
    // 64 and 1024 divide exactly in binary, while 101 gives boundaries that are rounded, where a
    // slice could be lost or struck twice. With 1024 slices over 4 beats each lasts 1/256 beat, so
    // a block of about 0.021 beat at 120 bpm holds around five.
    for (const int slices : { 64, 101, 1024 })
    {
        SCOPED_TRACE (slices);
        processor->noteStore.clear();
        ChopSettings chop;
        chop.slices = slices;
        // Runs up to and including the slice count, which gives one boundary more than there are
        // slices and ends at exactly 1.0. The cast prevents an integer division, which would make
        // all but the last position zero.
        for (int i = 0; i <= slices; ++i)
            chop.slicePositions.push_back ((double) i / slices);
        storeedits::setChopSettings (processor->noteStore, addNote (60, 0.0, 4.0), chop);
        storeedits::setChopSettings (processor->noteStore, addNote (62, 4.0, 4.0), chop);

        playHead.ppq = 0.0;
        int first = 0, second = 0;
        while (playHead.ppq < 8.2)
        {
            const auto midi = runHostBlock();
            first += countNoteOns (midi, 60);
            second += countNoteOns (midi, 62);
        }
        EXPECT_EQ (first, slices);
        EXPECT_EQ (second, slices);
    }
}

TEST_F (ProcessorTest, OutputSwitchedOffEndsSoundingNotesThenSendsNothing)
{
    addNote (60, 0.0, 16.0);
    processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, 72, (juce::uint8) 100));

    const auto sounding = runHostBlock();
    ASSERT_EQ (countNoteOns (sounding, 60), 1);
    ASSERT_EQ (countNoteOns (sounding, 72), 1);

    processor->outputEnabled = false;
    // Two more sources try to sound while the output is off: a queued interface note and a key
    // from the host. The next block must end what was sounding without letting either of them
    // start.
    processor->queueUiMidiMessage (juce::MidiMessage::noteOn (16, 80, (juce::uint8) 100));
    juce::MidiBuffer hostInput;
    hostInput.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 10);

    const auto ending = runHostBlock (hostInput);
    EXPECT_EQ (countNoteOffs (ending, 60), 1);
    EXPECT_EQ (countNoteOffs (ending, 72), 1);
    EXPECT_EQ (countNoteOns (ending), 0);
    EXPECT_EQ (peak(), 0.0f);

    for (int block = 0; block < 3; ++block)
    {
        EXPECT_TRUE (runHostBlock (hostInput).isEmpty());
        EXPECT_EQ (peak(), 0.0f);
    }

    // The interface note queued while the output was off was discarded; the pattern comes back.
    processor->outputEnabled = true;
    const auto resumed = runHostBlock();
    EXPECT_EQ (countNoteOns (resumed, 80), 0);
    // Note 60 began at beat 0 and was ended when the output went off. As it lasts 16 beats, the
    // host is still inside it, and it is struck again from the middle.
    EXPECT_EQ (countNoteOns (resumed, 60), 1);
}

TEST_F (ProcessorTest, MidiOutputSwitchedOffEndsTheHostsNotes)
{
    addNote (60, 0.0, 16.0);
    ASSERT_EQ (countNoteOns (runHostBlock(), 60), 1);

    processor->midiOutputEnabled = false;
    EXPECT_EQ (countNoteOffs (runHostBlock(), 60), 1);

    // The one block that carries the note-off is followed by empty ones, although the host keeps
    // playing inside the note.
    for (int block = 0; block < 3; ++block)
        EXPECT_TRUE (runHostBlock().isEmpty());
}

TEST_F (ProcessorTest, WithoutMidiOutputOrEngineTheHostGetsNothing)
{
    processor->builtInActive = false;
    processor->midiOutputEnabled = false;
    addNote (60, 0.0, 4.0);

    for (int block = 0; block < 4; ++block)
    {
        juce::MidiBuffer hostInput;
        // JUCE passes MIDI in and out through the same buffer, so the processor has to clear it.
        // If it left the buffer alone, the host would get its own note 40 back.
        hostInput.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 100), 0);
        EXPECT_TRUE (runHostBlock (hostInput).isEmpty());
        EXPECT_EQ (peak(), 0.0f);
    }
}

TEST_F (ProcessorTest, TransportJumpEndsSoundingNotes)
{
    addNote (60, 0.0, 4.0);
    addNote (62, 12.0, 4.0);
    ASSERT_EQ (countNoteOns (runHostBlock(), 60), 1);

    // Beat 13 lies inside the second note, which runs from 12 to 16. The block after the jump must
    // end the note left behind and also start the one it lands in, although that note's own start
    // was skipped.
    playHead.ppq = 13.0;
    const auto jumped = runHostBlock();
    EXPECT_EQ (countNoteOffs (jumped, 60), 1);
    EXPECT_EQ (countNoteOns (jumped, 62), 1);

    playHead.playing = false;
    EXPECT_EQ (countNoteOffs (runBlock(), 62), 1);
}

TEST_F (ProcessorTest, MuteSilencesAudioButKeepsMidi)
{
    addNote (60, 0.0, 16.0);
    processor->barClickPosition = 0;
    ASSERT_EQ (countNoteOns (runHostBlock(), 60), 1);
    ASSERT_GT (peak(), 0.0f) << "the click should sound while not muted";

    processor->muted = true;
    // The click is rewound because the first block has already moved it on. Without something due
    // to sound, a silent block would prove nothing about the mute.
    processor->barClickPosition = 0;
    juce::MidiBuffer hostInput;
    hostInput.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 5);
    const auto out = runHostBlock (hostInput);
    EXPECT_EQ (peak(), 0.0f);
    EXPECT_EQ (countNoteOns (out, 64), 1);
}

//==============================================================================
TEST_F (ProcessorTest, MetronomeClicksOnEveryBeatWithBarClicksOnBarStarts)
{
    constexpr double rate = 44100.0;
    // At 44100 Hz and 120 bpm a beat is 22050 samples, about 43.07 blocks of 512, so beats do not
    // fall on block boundaries.
    processor->prepareToPlay (rate, blockSize);
    processor->internalAudioEnabled = false;
    processor->metronomeEnabled = true;
    processor->togglePlayback (0.0);

    // Compares the block with the click from the given offset on, at the 1.5 gain it is mixed
    // with, and requires both channels to be identical. The engines are switched off above, so
    // nothing else is in the audio.
    const auto startsWith = [this] (const juce::AudioBuffer<float>& click, int offset)
    {
        for (int i = 0; i < blockSize && offset + i < click.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i) - 1.5f * click.getSample (0, offset + i)) > 1e-6f
                || audio.getSample (1, i) != audio.getSample (0, i))
                return false;
        return true;
    };

    const double beatsPerBlock = blockSize / rate * 2.0;
    double blockStart = 0.0;
    int previousBeat = -1;
    std::vector<std::pair<int, bool>> clicks; // beat, bar click

    for (int block = 0; block < 400; ++block) // up to beat 9.3
    {
        runBlock();
        const int beat = (int) std::floor (blockStart);

        // A click is expected at the first sample of the first block that starts within a new
        // beat. Beat 1 is at sample 22050; block 43 starts at 22016, still in beat 0, so the click
        // comes with block 44 at 22528. Starting previousBeat at -1 makes beat 0 count as new.
        if (beat != previousBeat)
        {
            const bool bar = beat % 4 == 0;
            EXPECT_TRUE (startsWith (bar ? processor->barClick : processor->beatClick, 0)) << "beat " << beat;
            clicks.push_back ({ beat, startsWith (processor->barClick, 0) });
        }
        previousBeat = beat;
        blockStart += beatsPerBlock;
    }

    const std::vector<std::pair<int, bool>> expected {
        { 0, true }, { 1, false }, { 2, false }, { 3, false }, { 4, true },
        { 5, false }, { 6, false }, { 7, false }, { 8, true }, { 9, false },
    };
    EXPECT_EQ (clicks, expected);
}

TEST_F (ProcessorTest, ClickContinuesAcrossBlocksAndEndsAfterItsLength)
{
    processor->internalAudioEnabled = false;
    processor->barClickPosition = 0; // what the piano roll does to sound the bar click once

    const auto& click = processor->barClick;
    int played = 0;
    // Twelve blocks of 512 are 6144 samples, more than the click's 4500. It ends 404 samples into
    // the ninth block, and from there on the output must be silent, with the position back at -1
    // for no click.
    for (int block = 0; block < 12; ++block)
    {
        runBlock();
        for (int i = 0; i < blockSize; ++i)
        {
            const float expected = played + i < click.getNumSamples() ? 1.5f * click.getSample (0, played + i) : 0.0f;
            ASSERT_NEAR (audio.getSample (0, i), expected, 1e-6f) << "block " << block << " sample " << i;
        }
        played += blockSize;
    }

    EXPECT_EQ (processor->barClickPosition.load(), -1);
}

TEST_F (ProcessorTest, ScopeFollowsOutputAndTheLastMemberChannelNote)
{
    processor->scopeEnabled = true;
    processor->queueUiMidiMessage (juce::MidiMessage::noteOn (3, 69, (juce::uint8) 100));
    processor->queueUiMidiMessage (juce::MidiMessage::pitchWheel (3, 8192 + 1024)); // +6 semitones at 48
    processor->queueUiMidiMessage (juce::MidiMessage::pitchWheel (4, 0));           // another channel

    runBlock();

    EXPECT_EQ (processor->scopeNote.load(), 69);
    EXPECT_EQ (processor->scopeChannel.load(), 3);
    // Note 69 is 440 Hz, and a bend of 1024 out of 8192 over 48 semitones is 6 semitones, half an
    // octave, hence the square root of 2. The later bend on channel 4 must not count, as the note
    // is on channel 3.
    EXPECT_NEAR (processor->scopeFrequency.load(), 440.0 * std::sqrt (2.0), 0.01);
    EXPECT_EQ (processor->scopeWriteIndex.load(), blockSize);
    // The samples are copied and not recalculated, so exact equality with the left channel is
    // required.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (processor->scopeBuffer[(size_t) i].load(), audio.getSample (0, i));
}

TEST_F (ProcessorTest, TriggerNoteStartsAndStopsLocalPlayback)
{
    processor->playbackMode = 1;
    processor->triggerNote = 48;
    addNote (62, 0.0, 4.0);

    juce::MidiBuffer press;
    press.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
    // Pressed together with the trigger key, note 50 must not raise the held count. The trigger
    // key itself is used up by starting playback and does not appear in the output.
    press.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 0);
    const auto started = runBlock (press);

    EXPECT_TRUE (processor->localPlaying.load());
    EXPECT_EQ (processor->triggerHeldCount.load(), 1);
    EXPECT_EQ (countNoteOns (started, 62), 1);
    EXPECT_EQ (countNoteOns (started, 48), 0);

    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (1, 48), 0);
    runBlock (release);
    EXPECT_FALSE (processor->localPlaying.load());
    EXPECT_EQ (processor->triggerHeldCount.load(), 0);
}

//==============================================================================
TEST_F (ProcessorTest, PendingAuditionIsTakenOnce)
{
    EXPECT_TRUE (processor->takePendingAuditionNotes().empty());

    NoteData note;
    note.noteNumber = 67;
    processor->storePendingAudition ({ note, note });
    EXPECT_TRUE (processor->hasPendingAudition.load());

    // Taking the notes hands them over and clears the flag, so a second call finds nothing and the
    // audition cannot play twice.
    const auto taken = processor->takePendingAuditionNotes();
    ASSERT_EQ (taken.size(), 2u);
    EXPECT_EQ (taken[0].noteNumber, 67);
    EXPECT_FALSE (processor->hasPendingAudition.load());
    EXPECT_TRUE (processor->takePendingAuditionNotes().empty());
}

TEST_F (ProcessorTest, RegistryEntryLivesWithTheProcessor)
{
    auto& registry = InstanceRegistry::getInstance();
    const auto isRegistered = [&registry] (KestreluneAudioProcessor* p)
    {
        for (const auto& summary : registry.getInstanceSummaries (p))
            if (summary.isSelf)
                return true;
        return false;
    };

    ASSERT_TRUE (isRegistered (processor.get()));

    auto other = std::make_unique<KestreluneAudioProcessor>();
    // Kept as a bare address for asking the registry after the object is gone. It must not be
    // dereferenced once other has been reset.
    auto* otherAddress = other.get();
    EXPECT_TRUE (isRegistered (otherAddress));
    // The counts are compared with each other and not with a fixed number, because the registry is
    // shared by the whole process and other instances may be alive. Each of the two counts the
    // other one plus the same remainder.
    EXPECT_EQ (registry.countOtherInstances (processor.get()), registry.countOtherInstances (otherAddress));

    other.reset();
    EXPECT_FALSE (isRegistered (otherAddress));
    EXPECT_TRUE (isRegistered (processor.get()));
    EXPECT_EQ (processor->getParameters().size(), 130);
}

TEST_F (ProcessorTest, SuspendedOrExportingBlocksAreSilentAndEmpty)
{
    addNote (60, 0.0, 4.0);

    processor->exporting = true;
    EXPECT_TRUE (runHostBlock().isEmpty());
    EXPECT_EQ (peak(), 0.0f);
    processor->exporting = false;

    processor->suspendProcessing (true);
    EXPECT_TRUE (runHostBlock().isEmpty());
    EXPECT_TRUE (processor->bypassed.load());
    processor->suspendProcessing (false);

    // Neither the export nor the suspension used up the note: it sounds once in the first normal
    // block, although the host has moved on since beat 0. That block also clears the bypassed
    // flag.
    EXPECT_EQ (countNoteOns (runHostBlock(), 60), 1);
    EXPECT_FALSE (processor->bypassed.load());
}
