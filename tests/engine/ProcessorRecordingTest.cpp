#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <tuple>

using namespace processor_test;

namespace
{
class ProcessorRecordingTest : public ProcessorHarness
{
protected:
    void SetUp() override
    {
        ProcessorHarness::SetUp();
        playHead.bpm = 480.0; // blocks of 0.085 beat: a note a block or two long is above the minimum
    }

    void arm (bool mpe, int bendRange = 48)
    {
        processor->recordBendRange = bendRange;
        processor->recordMpe = mpe;
        processor->recordArmed = true;
    }

    // The next block sees the disarm and ends the recording, keeping what had ended in it.
    void disarm()
    {
        processor->recordArmed = false;
        runBlock();
    }

    // A block the host bypasses the instrument in; a playing host moves on as in runHostBlock.
    void runBypassedBlock (juce::MidiBuffer midi = {})
    {
        audio.setSize (2, blockSize);
        audio.clear();
        processor->processBlockBypassed (audio, midi);
        if (playHead.playing)
            playHead.ppq += blockBeats();
    }

    NoteList recorded()
    {
        NoteList notes;
        processor->drainRecordedNotes (notes);
        return notes;
    }

    static juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer midi;
        for (const auto& [message, sample] : events)
            midi.addEvent (message, sample);
        return midi;
    }

    static juce::MidiMessage on (int channel, int note, int velocity = 100)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    static juce::MidiMessage off (int channel, int note, int velocity = 0)
    {
        return juce::MidiMessage::noteOff (channel, note, (juce::uint8) velocity);
    }
};

// Whether the four curves of a recorded note are present.
struct CurvePresence
{
    bool pitch, pressure, slide, pan;
    bool operator== (const CurvePresence& other) const
    {
        return pitch == other.pitch && pressure == other.pressure && slide == other.slide && pan == other.pan;
    }
};

CurvePresence presenceOf (const NoteData& note)
{
    return { ! note.pitchPoints.empty(), ! note.pressurePoints.empty(), ! note.slidePoints.empty(), ! note.panPoints.empty() };
}

// A recorded note's key, velocity, start and length.
void expectRecorded (const NoteData& note, int noteNumber, int velocity, double start, double length)
{
    EXPECT_EQ (note.noteNumber, noteNumber);
    EXPECT_EQ (note.velocity, velocity);
    EXPECT_NEAR (note.startBeat, start, 1e-12);
    EXPECT_NEAR (note.lengthBeats, length, 1e-12);
}
} // namespace

TEST_F (ProcessorRecordingTest, MemberChannelBendBecomesAPitchPoint)
{
    arm (true, 48);

    runHostBlock (midiOf ({ { on (5, 60, 90), 0 } }));
    runHostBlock (midiOf ({ { juce::MidiMessage::pitchWheel (5, 12288), 100 } }));
    runHostBlock (midiOf ({ { off (5, 60, 33), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 1u);
    const auto& note = notes[0];
    EXPECT_EQ (note.noteNumber, 60);
    EXPECT_EQ (note.velocity, 90);
    EXPECT_EQ (note.releaseVelocity, 33);
    EXPECT_DOUBLE_EQ (note.startBeat, 0.0);
    EXPECT_NEAR (note.lengthBeats, 2 * blockBeats(), 1e-12);

    ASSERT_EQ (note.pitchPoints.size(), 2u);
    EXPECT_EQ (note.pitchPoints.front().time, 0.0);
    EXPECT_EQ (note.pitchPoints.front().value, 0.0);
    EXPECT_NEAR (note.pitchPoints.back().time, (blockBeats() + 100.0 / blockSize * blockBeats()) / note.lengthBeats, 1e-9);
    EXPECT_DOUBLE_EQ (note.pitchPoints.back().value, 24.0);
    EXPECT_FALSE (note.pitchPoints.back().hasHandles());
}

// An MPE controller sets a note's bend, pressure and timbre on its channel before the
// note-on; the recorded curves start from those values, which serve that one note.
TEST_F (ProcessorRecordingTest, ExpressionSentBeforeTheNoteOnIsWhereItsCurvesStart)
{
    using juce::MidiMessage;
    arm (true, 48);
    const double b = blockBeats();

    runHostBlock (midiOf ({ { MidiMessage::pitchWheel (3, 8192 + 1024), 0 },
                            { MidiMessage::channelPressureChange (3, 51), 0 },
                            { MidiMessage::controllerEvent (3, 74, 90), 5 },
                            { on (3, 60), 200 } }));
    runHostBlock (midiOf ({ { MidiMessage::pitchWheel (3, 8192 + 2048), 100 },
                            { MidiMessage::channelPressureChange (3, 102), 100 } }));
    runHostBlock (midiOf ({ { off (3, 60), 0 } }));
    // The same channel again, without anything sent first: a note without curves.
    runHostBlock (midiOf ({ { on (3, 62), 0 } }));
    runHostBlock (midiOf ({ { off (3, 62), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 2u);
    const auto& note = notes[0];
    EXPECT_NEAR (note.startBeat, 200.0 / blockSize * b, 1e-12);
    EXPECT_NEAR (note.lengthBeats, 2 * b - 200.0 / blockSize * b, 1e-12);
    const double moved = (b + 100.0 / blockSize * b - note.startBeat) / note.lengthBeats;

    ASSERT_EQ (note.pitchPoints.size(), 2u);
    EXPECT_EQ (note.pitchPoints[0].time, 0.0);
    EXPECT_DOUBLE_EQ (note.pitchPoints[0].value, 1024.0 / 8192.0 * 48.0);
    EXPECT_NEAR (note.pitchPoints[1].time, moved, 1e-9);
    EXPECT_DOUBLE_EQ (note.pitchPoints[1].value, 2048.0 / 8192.0 * 48.0);

    ASSERT_EQ (note.pressurePoints.size(), 2u);
    EXPECT_EQ (note.pressurePoints[0].time, 0.0);
    EXPECT_DOUBLE_EQ (note.pressurePoints[0].value, 51.0 / 127.0);
    EXPECT_DOUBLE_EQ (note.pressurePoints[1].value, 102.0 / 127.0);

    ASSERT_EQ (note.slidePoints.size(), 1u);
    EXPECT_DOUBLE_EQ (note.slidePoints[0].value, 90.0 / 127.0);
    EXPECT_TRUE (note.slideEdited);
    EXPECT_TRUE (note.panPoints.empty());

    EXPECT_EQ (notes[1].noteNumber, 62);
    EXPECT_TRUE (presenceOf (notes[1]) == (CurvePresence { false, false, false, false }));
}

// A second note-on on a channel whose note is still held ends the take there, as a note-off
// would, instead of throwing it away.
TEST_F (ProcessorRecordingTest, SecondNoteOnOnABusyChannelEndsTheHeldTake)
{
    arm (true);
    const double b = blockBeats();

    runHostBlock (midiOf ({ { on (4, 60, 80), 0 } }));
    runHostBlock (midiOf ({ { juce::MidiMessage::channelPressureChange (4, 90), 0 } }));
    runHostBlock (midiOf ({ { on (4, 64, 70), 256 } }));
    runHostBlock (midiOf ({ { off (4, 64, 20), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 2u);
    expectRecorded (notes[0], 60, 80, 0.0, 2.5 * b);
    EXPECT_EQ (notes[0].releaseVelocity, NoteData {}.releaseVelocity);
    EXPECT_FALSE (notes[0].pressurePoints.empty());

    EXPECT_EQ (notes[1].noteNumber, 64);
    EXPECT_EQ (notes[1].velocity, 70);
    EXPECT_NEAR (notes[1].startBeat, 2.5 * b, 1e-12);
    EXPECT_EQ (notes[1].releaseVelocity, 20);
}

TEST_F (ProcessorRecordingTest, OnlyMovingControllersBecomeCurves)
{
    using juce::MidiMessage;
    const struct
    {
        const char* name;
        std::vector<MidiMessage> expression;
        CurvePresence expected;
    } cases[] = {
        { "resting controllers", { MidiMessage::channelPressureChange (5, 0), MidiMessage::controllerEvent (5, 74, 64), MidiMessage::controllerEvent (5, 10, 64), MidiMessage::pitchWheel (5, 8192 + 8) }, { false, false, false, false } },
        { "pressure", { MidiMessage::channelPressureChange (5, 100) }, { false, true, false, false } },
        { "slide", { MidiMessage::controllerEvent (5, 74, 100) }, { false, false, true, false } },
        { "pan", { MidiMessage::controllerEvent (5, 10, 0) }, { false, false, false, true } },
        { "bend", { MidiMessage::pitchWheel (5, 8192 + 64) }, { true, false, false, false } },
        { "other controllers", { MidiMessage::controllerEvent (5, 1, 127), MidiMessage::controllerEvent (5, 7, 0) }, { false, false, false, false } },
    };

    arm (true);
    for (const auto& c : cases)
    {
        runHostBlock (midiOf ({ { on (5, 62), 0 } }));
        juce::MidiBuffer expression;
        for (const auto& message : c.expression)
            expression.addEvent (message, 200);
        runHostBlock (expression);
        runHostBlock (midiOf ({ { off (5, 62), 0 } }));

        const auto notes = recorded();
        ASSERT_EQ (notes.size(), 1u) << c.name;
        EXPECT_TRUE (presenceOf (notes[0]) == c.expected) << c.name;
        EXPECT_EQ (notes[0].pressureEdited, c.expected.pressure) << c.name;
        EXPECT_EQ (notes[0].slideEdited, c.expected.slide) << c.name;
        EXPECT_EQ (notes[0].panEdited, c.expected.pan) << c.name;
    }
}

TEST_F (ProcessorRecordingTest, PlainNotesFollowTheTransportWithAMinimumLength)
{
    arm (false);
    playHead.ppq = 4.0;

    runHostBlock (midiOf ({ { on (1, 60, 70), 256 }, { on (3, 64), 0 }, { off (3, 64), 10 } }));
    runHostBlock();
    runHostBlock (midiOf ({ { off (1, 60, 90), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 2u);

    // The short one finished first.
    EXPECT_EQ (notes[0].noteNumber, 64);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 4.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 0.0625);

    EXPECT_EQ (notes[1].noteNumber, 60);
    EXPECT_EQ (notes[1].velocity, 70);
    EXPECT_NEAR (notes[1].startBeat, 4.0 + 0.5 * blockBeats(), 1e-12);
    EXPECT_NEAR (notes[1].lengthBeats, 1.5 * blockBeats(), 1e-12);
    EXPECT_TRUE (notes[1].pitchPoints.empty());
    EXPECT_TRUE (notes[1].pressurePoints.empty());
}

// A key struck again before its note-off (two controllers, or a sustain-style double strike):
// the first note ends where the second starts instead of being lost, in plain recording as in
// MPE recording, and on the preview channel of MPE recording, which records plainly.
TEST_F (ProcessorRecordingTest, PlainNoteStruckAgainEndsTheHeldOne)
{
    const struct
    {
        const char* name;
        bool mpe;
        int channel;
    } cases[] = { { "plain", false, 1 }, { "plain, another channel", false, 3 }, { "MPE preview channel", true, 16 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        disarm();
        arm (c.mpe);
        playHead.ppq = 0.0;
        const double b = blockBeats();

        runHostBlock (midiOf ({ { on (c.channel, 60, 80), 0 } }));
        runHostBlock();
        runHostBlock (midiOf ({ { on (c.channel, 60, 70), 256 } }));
        runHostBlock();
        runHostBlock (midiOf ({ { off (c.channel, 60), 0 } }));

        const auto notes = recorded();
        ASSERT_EQ (notes.size(), 2u);
        expectRecorded (notes[0], 60, 80, 0.0, 2.5 * b);
        expectRecorded (notes[1], 60, 70, 2.5 * b, 1.5 * b);
    }
}

TEST_F (ProcessorRecordingTest, MasterChannelExpressionReachesEveryHeldNote)
{
    arm (true);

    runHostBlock (midiOf ({ { on (2, 60), 0 }, { on (3, 64), 0 } }));
    runHostBlock (midiOf ({ { juce::MidiMessage::channelPressureChange (1, 127), 64 } }));
    runHostBlock (midiOf ({ { off (2, 60), 0 }, { off (3, 64), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 2u);
    for (const auto& note : notes)
    {
        ASSERT_EQ (note.pressurePoints.size(), 2u) << note.noteNumber;
        EXPECT_EQ (note.pressurePoints.back().value, 1.0);
        EXPECT_EQ (note.pressurePoints.back().time, notes[0].pressurePoints.back().time);
    }
}

TEST_F (ProcessorRecordingTest, MasterChannelNotesUseFreeSlotsAndEndByNote)
{
    arm (true);

    runHostBlock (midiOf ({ { on (2, 50), 0 }, { on (1, 70), 0 }, { on (1, 72), 0 } }));
    runHostBlock (midiOf ({ { off (1, 72), 0 }, { off (1, 99), 0 } }));
    runHostBlock (midiOf ({ { off (1, 70), 0 }, { off (2, 50), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].noteNumber, 72);
    EXPECT_EQ (notes[1].noteNumber, 70);
    EXPECT_EQ (notes[2].noteNumber, 50);
}

TEST_F (ProcessorRecordingTest, WithoutTransportTheFirstNoteStartsTheClockAtZero)
{
    arm (true);
    playHead.playing = false;
    playHead.ppq = 37.0; // a stopped host somewhere in its song
    processor->loopLengthBeats = 16.0;

    runBlock (midiOf ({ { on (4, 60), 100 }, { juce::MidiMessage::channelPressureChange (4, 64), 300 } }));
    EXPECT_TRUE (processor->recordClockRunning.load());
    runBlock (midiOf ({ { on (6, 67), 100 } }));
    runBlock();
    runBlock (midiOf ({ { off (4, 60), 100 }, { off (6, 67), 100 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.0);
    EXPECT_NEAR (notes[0].lengthBeats, 3 * blockBeats(), 1e-12);
    ASSERT_EQ (notes[0].pressurePoints.size(), 2u);
    EXPECT_NEAR (notes[0].pressurePoints.back().time, (200.0 / blockSize * blockBeats()) / notes[0].lengthBeats, 1e-9);

    EXPECT_EQ (notes[1].noteNumber, 67);
    EXPECT_NEAR (notes[1].startBeat, blockBeats(), 1e-12);
    EXPECT_NEAR (notes[1].lengthBeats, 2 * blockBeats(), 1e-12);
}

TEST_F (ProcessorRecordingTest, HeldNoteIsSplitAtTheLoopEndAndContinues)
{
    arm (true);
    processor->loopCount = 2.0;
    processor->loopLengthBeats = 4.0;
    const double b = blockBeats();

    playHead.ppq = 4.0 - 3 * b;
    runHostBlock (midiOf ({ { on (5, 60), 0 }, { juce::MidiMessage::channelPressureChange (5, 100), 0 },
                            { juce::MidiMessage::pitchWheel (5, 8192 + 2048), 0 } }));
    runHostBlock();
    runHostBlock();
    playHead.ppq = 8.0; // the host loops back: pattern beat 0
    runHostBlock();
    runHostBlock (midiOf ({ { off (5, 60), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 2u);

    EXPECT_NEAR (notes[0].startBeat, 4.0 - 3 * b, 1e-9);
    EXPECT_NEAR (notes[0].startBeat + notes[0].lengthBeats, 4.0, 1e-9);

    EXPECT_DOUBLE_EQ (notes[1].startBeat, 0.0);
    EXPECT_NEAR (notes[1].lengthBeats, b, 1e-12);
    ASSERT_FALSE (notes[1].pressurePoints.empty());
    EXPECT_NEAR (notes[1].pressurePoints.front().value, 100.0 / 127.0, 1e-12);
    ASSERT_FALSE (notes[1].pitchPoints.empty());
    EXPECT_NEAR (notes[1].pitchPoints.front().value, 12.0, 1e-12);
    EXPECT_EQ (notes[1].pitchPoints.front().time, 0.0);
}

// A host that loops over beats 0-4 while the pattern is 16 beats long: a note held across the
// loop end ends at the host's loop end, not the pattern's, and goes on from the loop start. A
// key struck past the loop end in the block that reaches it begins at the loop start, with
// nothing recorded past the loop end; a key let go there simply ends there.
TEST_F (ProcessorRecordingTest, HeldNoteIsSplitAtTheHostsLoopEnd)
{
    const double b = blockBeats();
    const struct
    {
        const char* name;
        int strikeInBlock, strikeAt; // block 2 reaches the loop end at sample 256; block 3 is at the loop start
        int releaseInBlock, releaseAt;
        std::vector<std::pair<double, double>> expected; // (start, length)
    } cases[] = {
        { "held across the loop end", 0, 0, 4, 0, { { 4.0 - 2.5 * b, 2.5 * b }, { 0.0, b } } },
        { "struck past the loop end", 2, 384, 4, 0, { { 0.0, b } } },
        { "let go past the loop end", 0, 0, 2, 384, { { 4.0 - 2.5 * b, 2.75 * b } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        disarm();
        arm (true);
        processor->loopLengthBeats = 16.0;
        playHead.looping = true;
        playHead.loopStart = 0.0;
        playHead.loopEnd = 4.0;
        playHead.ppq = 4.0 - 2.5 * b;

        for (int block = 0; block < 6; ++block)
        {
            if (block == 3)
                playHead.ppq = 0.0; // the host goes back to the loop start

            juce::MidiBuffer midi;
            if (block == c.strikeInBlock)
                midi.addEvent (on (2, 60), c.strikeAt);
            if (block == c.releaseInBlock)
                midi.addEvent (off (2, 60), c.releaseAt);
            runHostBlock (midi);
        }

        auto notes = recorded();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& x, const NoteData& y) { return x.startBeat > y.startBeat; });
        ASSERT_EQ (notes.size(), c.expected.size());
        for (size_t i = 0; i < notes.size(); ++i)
            expectRecorded (notes[i], 60, 100, c.expected[i].first, c.expected[i].second);
    }
}

TEST_F (ProcessorRecordingTest, KeysHeldBeforeTheTransportStartsBeginWithIt)
{
    arm (false);
    playHead.ppq = 2.0;

    runBlock (midiOf ({ { on (1, 60, 80), 0 }, { on (1, 62), 0 }, { off (1, 62), 5 } }));
    runBlock();
    EXPECT_TRUE (recorded().empty());

    runHostBlock();
    runHostBlock (midiOf ({ { off (1, 60), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 60);
    EXPECT_EQ (notes[0].velocity, 80);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 2.0);
}

TEST_F (ProcessorRecordingTest, DisarmingDiscardsRecordingsInProgress)
{
    arm (true);
    playHead.playing = false;
    runBlock (midiOf ({ { on (5, 60), 0 }, { on (16, 70), 0 } }));
    runBlock();
    ASSERT_TRUE (processor->recordClockRunning.load());

    disarm();
    EXPECT_FALSE (processor->recordClockRunning.load());

    processor->recordArmed = true;
    runBlock (midiOf ({ { off (5, 60), 0 }, { off (16, 70), 0 } }));
    runBlock();
    EXPECT_TRUE (recorded().empty());
}

TEST_F (ProcessorRecordingTest, MasterChannelNoteThatStartsTheClockIsRecordedOnce)
{
    arm (true);
    playHead.playing = false;

    runBlock (midiOf ({ { on (1, 64), 50 } }));
    runBlock();
    runBlock (midiOf ({ { off (1, 64), 0 } }));

    // Long enough for a later transport start to look like a loop jump back.
    for (int block = 0; block < 100; ++block)
        runBlock();
    playHead.ppq = 0.0;
    runHostBlock();
    runHostBlock();

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.0);
    EXPECT_NEAR (notes[0].lengthBeats, 2 * blockBeats() - 50.0 / blockSize * blockBeats(), 1e-12);
}

TEST_F (ProcessorRecordingTest, DenseCurvesAreThinnedAndLongTakesKeepRecording)
{
    arm (true);
    constexpr int blocks = 60;
    constexpr int bendsPerBlock = 64; // 3840 points: more than a slot holds without thinning

    runHostBlock (midiOf ({ { on (7, 60), 0 } }));
    int lastValue = 8192;
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer bends;
        for (int i = 0; i < bendsPerBlock; ++i)
        {
            lastValue = 8192 + ((block * bendsPerBlock + i) % 200) * 10;
            bends.addEvent (juce::MidiMessage::pitchWheel (7, lastValue), i * (blockSize / bendsPerBlock));
        }
        runHostBlock (bends);
    }
    runHostBlock (midiOf ({ { off (7, 60), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 1u);
    const auto& points = notes[0].pitchPoints;
    ASSERT_GE (points.size(), 3u);
    EXPECT_LE (points.size(), RecordedNoteRing::reservedPointsPerCurve);

    EXPECT_EQ (points.front().time, 0.0);
    for (size_t i = 1; i + 1 < points.size(); ++i)
        EXPECT_GE (points[i].time, points[i - 1].time + 0.02 - 1e-12) << i;
    EXPECT_NEAR (points.back().value, (lastValue - 8192) / 8192.0 * 48.0, 1e-12);
    EXPECT_LE (points.back().time, 1.0);
}

// A note played on the master channel keeps its own take: notes struck on member channels while
// it is held, one, a few or one on every other channel, later or in the same instant, never end
// it; it ends at its own note-off.
TEST_F (ProcessorRecordingTest, MasterChannelNoteEndsOnlyAtItsOwnNoteOff)
{
    const struct
    {
        int otherChannels; // channels 2, 3, .. struck while the master-channel note is held
        int blocksLater;   // after the master-channel note-on
    } cases[] = { { 1, 5 }, { 2, 5 }, { 15, 5 }, { 15, 0 } };

    constexpr int heldBlocks = 5;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.otherChannels << " other channels, " << c.blocksLater << " blocks later");
        disarm();
        arm (true);
        playHead.ppq = 0.0;
        const double b = blockBeats();

        for (int block = 0; block <= c.blocksLater + heldBlocks; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (on (1, 64), 0);
            for (int i = 0; i < c.otherChannels; ++i)
            {
                if (block == c.blocksLater)
                    midi.addEvent (on (2 + i, 67 + i), 0);
                if (block == c.blocksLater + heldBlocks)
                    midi.addEvent (off (2 + i, 67 + i), 0);
            }
            if (block == c.blocksLater + heldBlocks)
                midi.addEvent (off (1, 64), 0);
            runHostBlock (midi);
        }

        auto notes = recorded();
        ASSERT_EQ ((int) notes.size(), 1 + c.otherChannels);
        std::sort (notes.begin(), notes.end(), [] (const NoteData& x, const NoteData& y) { return x.noteNumber < y.noteNumber; });

        expectRecorded (notes[0], 64, 100, 0.0, (c.blocksLater + heldBlocks) * b);
        for (int i = 0; i < c.otherChannels; ++i)
            expectRecorded (notes[(size_t) (1 + i)], 67 + i, 100, c.blocksLater * b, heldBlocks * b);
    }
}

// The host stops while a key is held and the key is let go later: the note ends where the
// recording stopped, whether the host leaves its play head there or returns it to where playing
// began. It is not stretched to the loop's end, and no second note appears.
TEST_F (ProcessorRecordingTest, KeyReleasedAfterTheHostStopsEndsItsNoteAtTheStop)
{
    const struct
    {
        const char* name;
        bool returnsToZero;
    } cases[] = { { "play head stays where it stopped", false }, { "play head returns to 0", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        disarm();
        arm (true);
        processor->loopLengthBeats = 16.0;
        const double b = blockBeats();

        playHead.ppq = 8.0;
        runHostBlock (midiOf ({ { on (2, 60, 90), 0 } }));
        runHostBlock();
        runHostBlock();

        playHead.playing = false;
        playHead.ppq = c.returnsToZero ? 0.0 : 8.0 + 3 * b;
        runBlock();
        runBlock();
        runBlock (midiOf ({ { off (2, 60), 100 } }));

        const auto notes = recorded();
        ASSERT_EQ (notes.size(), 1u);
        expectRecorded (notes[0], 60, 90, 8.0, 3 * b);
    }
}

// All notes off (CC 123) and all sound off (CC 120) end the notes being recorded on their channel
// at that moment, as note-offs would; in MPE recording, sent on the master channel, every note.
// The notes not ended are still held when recording is disarmed, so they are not kept.
TEST_F (ProcessorRecordingTest, AllNotesOffEndsTheRecordedNotesOfItsChannel)
{
    const std::pair<int, int> held[] = { { 3, 60 }, { 5, 62 }, { 1, 64 }, { 16, 70 } }; // channel, note

    const struct
    {
        const char* name;
        bool mpe;
        int controller;
        int channel;
        std::vector<int> ended;
    } cases[] = {
        { "MPE, all notes off on a member channel", true, 123, 3, { 60 } },
        { "MPE, all sound off on a member channel", true, 120, 5, { 62 } },
        { "MPE, all notes off on the preview channel", true, 123, 16, { 70 } },
        { "MPE, all notes off on the master channel", true, 123, 1, { 60, 62, 64, 70 } },
        { "MPE, all sound off on the master channel", true, 120, 1, { 60, 62, 64, 70 } },
        { "plain, all notes off on one channel", false, 123, 3, { 60 } },
        { "plain, all sound off on channel 1", false, 120, 1, { 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        disarm();
        arm (c.mpe);
        playHead.ppq = 0.0;
        const double b = blockBeats();

        juce::MidiBuffer strike;
        for (const auto& [channel, note] : held)
            strike.addEvent (on (channel, note), 0);
        runHostBlock (strike);
        runHostBlock();
        runHostBlock (midiOf ({ { juce::MidiMessage::controllerEvent (c.channel, c.controller, 0), 256 } }));
        runHostBlock();

        disarm();

        auto notes = recorded();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& x, const NoteData& y) { return x.noteNumber < y.noteNumber; });
        ASSERT_EQ (notes.size(), c.ended.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            expectRecorded (notes[i], c.ended[i], 100, 0.0, 2.5 * b);
            EXPECT_EQ (notes[i].releaseVelocity, NoteData {}.releaseVelocity);
        }
    }
}

// Keys held while the transport stands begin with it, except those an all-notes-off on their
// channel let go in the meantime.
TEST_F (ProcessorRecordingTest, AllNotesOffBeforeTheTransportStartsLetsItsChannelsKeysGo)
{
    arm (false);
    playHead.ppq = 2.0;

    runBlock (midiOf ({ { on (4, 60), 0 }, { on (1, 62), 0 } }));
    runBlock (midiOf ({ { juce::MidiMessage::allNotesOff (4), 10 } }));

    runHostBlock();
    runHostBlock (midiOf ({ { off (4, 60), 0 }, { off (1, 62), 0 } }));

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 1u);
    expectRecorded (notes[0], 62, 100, 2.0, blockBeats());
}

//==============================================================================
// Takes played block by block through stops, jumps and bypasses, each run with MPE recording
// and with plain recording.
namespace
{
// How one block of a take is run.
enum class BlockKind
{
    hostPlays,       // the host's transport plays; its play head moves on
    hostStopped,     // the host stands; nothing else plays
    bypassed,        // the host bypasses the instrument while its transport plays
    bypassedStopped, // the host bypasses the instrument while its transport stands
    localPlays,      // the host stands and the instrument's own transport plays (started at 0)
    bypassedLocal,   // the host bypasses the instrument while only its own transport plays
};

// What the interface asks of the processor before a block.
enum class Request
{
    none,
    stop,      // the play button stops the instrument's own transport
    panic,     // Escape
    outputOff, // the instrument's output is switched off
    outputOn,  // and on again
};

struct TakeBlock
{
    BlockKind kind;
    std::vector<std::pair<juce::MidiMessage, int>> events = {}; // (message, sample)
    double moveTo = -1.0;     // the host's play head is put here before the block; -1 leaves it
    bool disarmFirst = false; // recording is disarmed before the block
    Request request = Request::none;
};

struct ExpectedNote
{
    int noteNumber;
    int velocity;
    double start, length; // beats
};

struct TakeCase
{
    const char* name;
    std::vector<TakeBlock> blocks;
    std::vector<ExpectedNote> expected;                     // with MPE and with plain recording
    std::optional<std::vector<ExpectedNote>> expectedPlain; // where plain recording differs
    int triggerNote = -2;                                   // trigger-note mode with this note; -2: normal mode
};

// The fixture's block length in beats (512 samples at 48 kHz and 480 beats per minute).
constexpr double takeBlockBeats = 512.0 / 48000.0 * 480.0 / 60.0;

class ProcessorRecordingTakeTest : public ProcessorRecordingTest
{
protected:
    // Plays the take on a fresh processor, disarms, and returns what was recorded, ordered by
    // start and length.
    NoteList recordTake (const std::vector<TakeBlock>& blocks, bool mpe, int triggerNote = -2)
    {
        TearDown();
        playHead.ppq = 0.0;
        playHead.playing = false;
        SetUp();
        EXPECT_NEAR (blockBeats(), takeBlockBeats, 1e-12);
        processor->loopLengthBeats = 16.0;
        if (triggerNote > -2)
        {
            processor->playbackMode = 1;
            processor->triggerNote = triggerNote;
        }
        arm (mpe);

        for (const auto& block : blocks)
        {
            if (block.moveTo >= 0.0)
                playHead.ppq = block.moveTo;
            if (block.disarmFirst)
                processor->recordArmed = false;

            juce::MidiBuffer midi;
            for (const auto& [message, sample] : block.events)
                midi.addEvent (message, sample);

            const bool local = block.kind == BlockKind::localPlays || block.kind == BlockKind::bypassedLocal;
            if (local && ! processor->localPlaying.load())
                processor->togglePlayback (0.0);

            if (block.request == Request::stop)
                processor->requestStop();
            else if (block.request == Request::panic)
                processor->panicRequested = true;
            else if (block.request == Request::outputOff || block.request == Request::outputOn)
                processor->outputEnabled = block.request == Request::outputOn;

            switch (block.kind)
            {
                case BlockKind::hostPlays:     runHostBlock (midi); break;
                case BlockKind::hostStopped:
                case BlockKind::localPlays:    playHead.playing = false; runBlock (midi); break;
                case BlockKind::bypassed:      playHead.playing = true; runBypassedBlock (midi); break;
                case BlockKind::bypassedStopped:
                case BlockKind::bypassedLocal: playHead.playing = false; runBypassedBlock (midi); break;
            }
        }

        disarm();

        auto notes = recorded();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& x, const NoteData& y)
                   { return std::tie (x.startBeat, x.lengthBeats) < std::tie (y.startBeat, y.lengthBeats); });
        return notes;
    }

    static void expectNotes (const NoteList& notes, const std::vector<ExpectedNote>& expected)
    {
        ASSERT_EQ (notes.size(), expected.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            SCOPED_TRACE (testing::Message() << "note " << i);
            EXPECT_EQ (notes[i].noteNumber, expected[i].noteNumber);
            EXPECT_EQ (notes[i].velocity, expected[i].velocity);
            EXPECT_NEAR (notes[i].startBeat, expected[i].start, 1e-9);
            EXPECT_NEAR (notes[i].lengthBeats, expected[i].length, 1e-9);
        }
    }

    // Plays the take and compares what was recorded with what the case expects.
    void playTake (const TakeCase& c, bool mpe)
    {
        SCOPED_TRACE (testing::Message() << c.name << (mpe ? " (MPE)" : " (plain)"));
        const auto notes = recordTake (c.blocks, mpe, c.triggerNote);
        expectNotes (notes, ! mpe && c.expectedPlain.has_value() ? *c.expectedPlain : c.expected);
    }

    void playEachTakeInBothModes (const std::vector<TakeCase>& cases)
    {
        for (const auto& c : cases)
            for (const bool mpe : { true, false })
                playTake (c, mpe);
    }
};
} // namespace

// The bypass silences the instrument, not the keyboard: a key let go while the host bypasses
// the instrument ends its note there, a key struck meanwhile is recorded from where it was
// struck, and a key held through the bypass stays one note. Nothing of it is held on to the
// disarm and dropped. The instrument's own transport stands while bypassed, so what is played
// then lies where the bypass began; with no transport at all, MPE recording's own clock starts
// and runs as it would unbypassed. Trigger notes are counted, not recorded, bypassed or not: the
// trigger key struck while bypassed starts the instrument's own transport, which stands at the
// pattern's start until the bypass ends, and let go it stops it, so the key played with it lies
// there.
TEST_F (ProcessorRecordingTakeTest, WhatIsPlayedWhileBypassedIsRecorded)
{
    using K = BlockKind;
    constexpr double b = takeBlockBeats;
    const auto on = [] (int note, int velocity = 90) { return std::pair { ProcessorRecordingTest::on (2, note, velocity), 0 }; };
    const auto onAt = [] (int sample) { return std::pair { ProcessorRecordingTest::on (2, 60, 90), sample }; };
    const auto offAt = [] (int sample) { return std::pair { ProcessorRecordingTest::off (2, 60), sample }; };
    const std::vector<TakeBlock> tenBlocks (10, TakeBlock { K::hostPlays });

    const auto join = [] (std::initializer_list<std::vector<TakeBlock>> parts)
    {
        std::vector<TakeBlock> all;
        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };

    const std::vector<TakeCase> cases = {
        { "let go while bypassed, not struck again",
          join ({ { { K::hostPlays, { on (60) }, 4.0 }, { K::hostPlays }, { K::hostPlays }, { K::bypassed, { offAt (256) } } }, tenBlocks }),
          { { 60, 90, 4.0, 3.5 * b } } },
        { "let go while bypassed, struck again",
          join ({ { { K::hostPlays, { on (60) }, 4.0 }, { K::hostPlays }, { K::hostPlays }, { K::bypassed, { offAt (256) } } }, tenBlocks,
                  { { K::hostPlays, { on (60, 70) } }, { K::hostPlays, { offAt (0) } } } }),
          { { 60, 90, 4.0, 3.5 * b }, { 60, 70, 4.0 + 14 * b, b } } },
        { "struck and let go while bypassed",
          { { K::hostPlays, {}, 4.0 }, { K::hostPlays }, { K::bypassed, { onAt (128) } }, { K::bypassed }, { K::bypassed, { offAt (384) } },
            { K::hostPlays } },
          { { 60, 90, 4.0 + 2.25 * b, 2.5 * b } } },
        { "struck while bypassed, let go after",
          { { K::hostPlays, {}, 4.0 }, { K::bypassed, { onAt (0) } }, { K::bypassed }, { K::hostPlays }, { K::hostPlays, { offAt (0) } } },
          { { 60, 90, 4.0 + b, 3 * b } } },
        { "held through the bypass",
          { { K::hostPlays, { on (60) }, 4.0 }, { K::bypassed }, { K::bypassed }, { K::bypassed }, { K::hostPlays, { offAt (256) } } },
          { { 60, 90, 4.0, 4.5 * b } } },
        { "let go while bypassed, disarmed before the bypass ends",
          { { K::hostPlays, { on (60) }, 4.0 }, { K::hostPlays }, { K::bypassed, { offAt (256) } }, { K::bypassed, {}, -1.0, true },
            { K::hostPlays } },
          { { 60, 90, 4.0, 2.5 * b } } },
        { "own transport, let go while bypassed, struck again",
          { { K::localPlays, { on (60) } }, { K::localPlays }, { K::localPlays }, { K::bypassedLocal, { offAt (256) } }, { K::localPlays },
            { K::localPlays }, { K::localPlays, { on (60, 70) } }, { K::localPlays, { offAt (0) } } },
          { { 60, 90, 0.0, 3 * b }, { 60, 70, 5 * b, b } } },
        { "own transport, struck and let go while bypassed",
          { { K::localPlays }, { K::bypassedLocal, { onAt (128) } }, { K::bypassedLocal, { offAt (384) } }, { K::localPlays } },
          { { 60, 90, b, 0.0625 } } },
        { "no transport, struck and let go while bypassed",
          { { K::bypassedStopped, { onAt (128) } }, { K::bypassedStopped }, { K::bypassedStopped, { offAt (128) } }, { K::hostStopped } },
          { { 60, 90, 0.0, 2 * b } },
          std::vector<ExpectedNote> {} },
        { "trigger-note mode, a trigger key and a key struck and let go while bypassed",
          { { K::bypassedStopped, { { ProcessorRecordingTest::on (1, 36), 0 }, onAt (0) } }, { K::bypassedStopped },
            { K::bypassedStopped, { { ProcessorRecordingTest::off (1, 36), 0 }, offAt (256) } } },
          { { 60, 90, 0.0, 0.0625 } }, std::nullopt, 36 },
    };

    playEachTakeInBothModes (cases);
}

// A key held while the transport stops: let go while stopped, its note ends at the stop; the
// transport starting again where it stopped (give or take rounding) carries the note on;
// starting again anywhere else, an earlier or a later beat, ends the note at the stop, and the
// key, still held, begins a new note where playing resumed. A note is never cut shorter than it
// was held before the stop, nor stretched to the loop's end or over the beats skipped. Without a transport plain recording records nothing, so a key struck then
// is recorded only by MPE recording, whose own clock starts at 0 with it.
TEST_F (ProcessorRecordingTakeTest, KeyHeldAcrossAStopKeepsWhatWasPlayedBeforeIt)
{
    using K = BlockKind;
    constexpr double b = takeBlockBeats;
    const double stop = 8.0 + 3 * b;
    const auto on = [] (int channel, int note) { return std::pair { ProcessorRecordingTest::on (channel, note, 90), 0 }; };
    const auto off = [] (int channel, int note) { return std::pair { ProcessorRecordingTest::off (channel, note), 0 }; };
    const std::vector<TakeBlock> heldFrom8 = { { K::hostPlays, { on (2, 60) }, 8.0 }, { K::hostPlays }, { K::hostPlays } };

    const auto then = [&heldFrom8] (std::vector<TakeBlock> rest)
    {
        auto all = heldFrom8;
        all.insert (all.end(), rest.begin(), rest.end());
        return all;
    };

    const std::vector<TakeCase> cases = {
        { "stopped in place, let go while stopped",
          then ({ { K::hostStopped, {}, stop }, { K::hostStopped }, { K::hostStopped, { off (2, 60) } } }),
          { { 60, 90, 8.0, 3 * b } } },
        { "stopped and jumped back to 0, let go while stopped",
          then ({ { K::hostStopped, {}, 0.0 }, { K::hostStopped }, { K::hostStopped, { off (2, 60) } } }),
          { { 60, 90, 8.0, 3 * b } } },
        { "stopped in place, restarted there",
          then ({ { K::hostStopped, {}, stop }, { K::hostStopped }, { K::hostPlays }, { K::hostPlays }, { K::hostPlays, { off (2, 60) } } }),
          { { 60, 90, 8.0, 5 * b } } },
        { "stopped and jumped back to 0, restarted there",
          then ({ { K::hostStopped, {}, 0.0 }, { K::hostStopped }, { K::hostPlays }, { K::hostPlays }, { K::hostPlays, { off (2, 60) } } }),
          { { 60, 90, 0.0, 2 * b }, { 60, 90, 8.0, 3 * b } } },
        { "stopped in place, restarted from 0",
          then ({ { K::hostStopped, {}, stop }, { K::hostStopped }, { K::hostPlays, {}, 0.0 }, { K::hostPlays }, { K::hostPlays, { off (2, 60) } } }),
          { { 60, 90, 0.0, 2 * b }, { 60, 90, 8.0, 3 * b } } },
        { "stopped in place, restarted there give or take rounding",
          then ({ { K::hostStopped, {}, stop }, { K::hostStopped }, { K::hostPlays, {}, stop + 1.0e-9 }, { K::hostPlays },
                  { K::hostPlays, { off (2, 60) } } }),
          { { 60, 90, 8.0, 5 * b + 1.0e-9 } } },
        { "stopped in place, restarted from a later beat",
          then ({ { K::hostStopped, {}, stop }, { K::hostStopped }, { K::hostPlays, {}, 12.0 }, { K::hostPlays }, { K::hostPlays, { off (2, 60) } } }),
          { { 60, 90, 8.0, 3 * b }, { 60, 90, 12.0, 2 * b } } },
        { "stopped in place, restarted a block later",
          then ({ { K::hostStopped, {}, stop }, { K::hostStopped }, { K::hostPlays, {}, stop + b }, { K::hostPlays },
                  { K::hostPlays, { off (2, 60) } } }),
          { { 60, 90, 8.0, 3 * b }, { 60, 90, stop + b, 2 * b } } },
        { "stopped and jumped back to 0, restarted from a later beat",
          then ({ { K::hostStopped, {}, 0.0 }, { K::hostStopped }, { K::hostPlays, {}, 12.0 }, { K::hostPlays }, { K::hostPlays, { off (2, 60) } } }),
          { { 60, 90, 8.0, 3 * b }, { 60, 90, 12.0, 2 * b } } },
        { "stopped and jumped back to 0, another key struck while stopped",
          then ({ { K::hostStopped, {}, 0.0 }, { K::hostStopped, { on (3, 64) } }, { K::hostStopped, { off (2, 60) } },
                  { K::hostStopped, { off (3, 64) } } }),
          { { 60, 90, 0.0, b }, { 64, 90, 0.0, 2 * b }, { 60, 90, 8.0, 3 * b } },
          std::vector<ExpectedNote> { { 60, 90, 8.0, 3 * b } } },
        { "held while stopped from the first note, the host then plays from 0",
          { { K::hostStopped, { on (2, 60) }, 0.0 }, { K::hostStopped }, { K::hostStopped }, { K::hostStopped }, { K::hostStopped },
            { K::hostStopped }, { K::hostStopped }, { K::hostStopped }, { K::hostStopped }, { K::hostStopped }, { K::hostPlays, {}, 0.0 },
            { K::hostPlays, { off (2, 60) } } },
          { { 60, 90, 0.0, b }, { 60, 90, 0.0, 10 * b } },
          std::vector<ExpectedNote> { { 60, 90, 0.0, b } } },
    };

    playEachTakeInBothModes (cases);
}

// A key let go while the instrument's output is switched off ends its note there: the output
// is off, not the keyboard. With the host playing, where it was let go; with the instrument's own
// transport, which stands while nothing plays, where that stands. A key struck meanwhile is
// recorded as well.
TEST_F (ProcessorRecordingTakeTest, WhatIsPlayedWhileTheOutputIsOffIsRecorded)
{
    using K = BlockKind;
    constexpr double b = takeBlockBeats;
    const auto key = [] (bool down, int sample)
    {
        return std::pair { down ? ProcessorRecordingTest::on (2, 60, 90) : ProcessorRecordingTest::off (2, 60), sample };
    };
    const auto outputOff = [] (K kind, std::vector<std::pair<juce::MidiMessage, int>> events)
    {
        return TakeBlock { kind, std::move (events), -1.0, false, Request::outputOff };
    };
    const auto outputOn = [] (K kind) { return TakeBlock { kind, {}, -1.0, false, Request::outputOn }; };

    const std::vector<TakeCase> cases = {
        { "the host plays, let go while the output is off",
          { { K::hostPlays, { key (true, 0) }, 4.0 }, { K::hostPlays }, outputOff (K::hostPlays, { key (false, 256) }), { K::hostPlays },
            outputOn (K::hostPlays) },
          { { 60, 90, 4.0, 2.5 * b } } },
        { "the host plays, struck and let go while the output is off",
          { { K::hostPlays, {}, 4.0 }, outputOff (K::hostPlays, { key (true, 128) }), { K::hostPlays, { key (false, 384) } },
            outputOn (K::hostPlays) },
          { { 60, 90, 4.0 + 1.25 * b, 1.5 * b } } },
        { "own transport, let go while the output is off",
          { { K::localPlays, { key (true, 0) } }, { K::localPlays }, outputOff (K::localPlays, { key (false, 256) }), { K::localPlays },
            outputOn (K::localPlays) },
          { { 60, 90, 0.0, 2 * b } } },
    };

    playEachTakeInBothModes (cases);
}

// Trigger-note mode: a trigger key let go while the host bypasses the instrument counts as let go,
// as in any other block, so the trigger goes on working after the bypass: struck, the pattern
// starts from its beginning; let go, it stops; struck in the block that carries out a stop, it
// starts again; struck after playback ended by itself with the key held, it starts again too.
// Trigger notes are counted, never recorded, in every one of these blocks.
TEST_F (ProcessorRecordingTest, TriggerKeyLetGoWhileBypassedCountsAsLetGo)
{
    constexpr int trigger = 36;
    processor->playbackMode = 1;
    processor->triggerNote = trigger;
    addNote (72, 0.0, 1.0); // playback ends by itself half a beat after the notes
    arm (true);
    const double b = blockBeats();
    const double unchecked = -1.0;

    const struct
    {
        const char* what;
        bool bypassed;
        std::vector<std::pair<juce::MidiMessage, int>> events;
        int heldAfter;         // trigger keys held
        bool playingAfter;     // the instrument's own transport
        double positionAfter;  // where it stands
        int times = 1;
    } steps[] = {
        { "struck", false, { { on (2, trigger), 0 } }, 1, true, b },
        { "held", false, {}, 1, true, 2 * b },
        { "let go while bypassed", true, { { off (2, trigger), 100 } }, 0, false, unchecked },
        { "bypassed", true, {}, 0, false, unchecked },
        { "the bypass ends", false, {}, 0, false, unchecked },
        { "struck", false, { { on (2, trigger), 0 } }, 1, true, b },
        { "let go", false, { { off (2, trigger), 0 } }, 0, false, unchecked },
        { "struck in the block that stops", false, { { on (2, trigger), 200 } }, 1, true, 0.0 },
        { "held", false, {}, 1, true, b },
        { "let go", false, { { off (2, trigger), 0 } }, 0, false, unchecked },
        { "stopped", false, {}, 0, false, unchecked },
        { "struck", false, { { on (2, trigger), 0 } }, 1, true, b },
        { "held past the notes' end", false, {}, 1, false, unchecked, 20 },
        { "let go", false, { { off (2, trigger), 0 } }, 0, false, unchecked },
        { "struck after the notes ended", false, { { on (2, trigger), 0 } }, 1, true, b },
        // A melody key on the channel the trigger key used: had a trigger note been recorded,
        // this note-on would end it.
        { "a melody key struck", false, { { on (2, 60), 0 } }, 1, true, 2 * b },
        { "a melody key let go", false, { { off (2, 60), 0 } }, 1, true, 3 * b },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        for (int i = 0; i < step.times; ++i)
        {
            juce::MidiBuffer midi;
            for (const auto& [message, sample] : step.events)
                midi.addEvent (message, sample);
            if (step.bypassed)
                runBypassedBlock (midi);
            else
                runBlock (midi);
        }

        EXPECT_EQ (processor->triggerHeldCount.load(), step.heldAfter);
        EXPECT_EQ (processor->localPlaying.load(), step.playingAfter);
        if (step.positionAfter != unchecked)
            EXPECT_NEAR (processor->localPositionBeats.load(), step.positionAfter, 1e-12);
    }

    const auto notes = recorded();
    ASSERT_EQ (notes.size(), 1u);
    expectRecorded (notes[0], 60, 100, 0.0 + b, b);
}

// The block that carries out a stop or a panic hears its input as every block does: a key let go
// in it ends its note. Where the stop stands the recording's time (the instrument's own
// transport stops), the note ends at the stop, exactly as when the key comes up a block later;
// where the host plays on through the block (Escape), it ends where the key was let go, a block
// before where it ends when the key comes up a block later. Nothing stays held to come back as a
// phantom note when playing starts again: the key struck and let go later is the only other note.
TEST_F (ProcessorRecordingTakeTest, KeyLetGoInTheBlockThatCarriesOutAStopEndsItsNote)
{
    using K = BlockKind;
    using Event = std::pair<juce::MidiMessage, int>;
    constexpr double b = takeBlockBeats;
    constexpr int trigger = 36;

    enum class Stop { playButton, triggerLetGo, askedWhileBypassed, escapeWhileTheHostPlays };
    const struct
    {
        const char* name;
        Stop stop;
    } stops[] = {
        { "play button", Stop::playButton },
        { "trigger key let go", Stop::triggerLetGo },
        { "stop asked for while bypassed, carried out after", Stop::askedWhileBypassed },
        { "Escape while the host plays", Stop::escapeWhileTheHostPlays },
    };

    const auto melody = [] (bool down, int sample, int velocity = 90)
    {
        return Event { down ? ProcessorRecordingTest::on (2, 60, velocity) : ProcessorRecordingTest::off (2, 60), sample };
    };
    const auto triggerKey = [] (bool down)
    {
        return Event { down ? ProcessorRecordingTest::on (1, trigger) : ProcessorRecordingTest::off (1, trigger), 0 };
    };

    // Key 60 struck as playing starts, 11 blocks played, the stop, the key let go at `offset` in
    // the block that carries out the stop or in the block after it, 20 blocks, playing again,
    // and key 60 struck and let go once more.
    const auto take = [&] (Stop stop, int offset, bool letGoInTheStoppingBlock)
    {
        const bool byTrigger = stop == Stop::triggerLetGo;
        const bool hostPlays = stop == Stop::escapeWhileTheHostPlays;
        const K playing = hostPlays ? K::hostPlays : byTrigger ? K::hostStopped : K::localPlays;
        const K stopped = hostPlays ? K::hostPlays : K::hostStopped;

        std::vector<TakeBlock> blocks;
        blocks.push_back ({ playing, { melody (true, 0) } });
        if (byTrigger)
            blocks.back().events.insert (blocks.back().events.begin(), triggerKey (true));
        blocks.insert (blocks.end(), 10, TakeBlock { playing });

        switch (stop)
        {
            case Stop::playButton:
                blocks.push_back ({ stopped, {}, -1.0, false, Request::stop });
                break;
            case Stop::triggerLetGo:
                blocks.push_back ({ K::hostStopped, { triggerKey (false) } });
                blocks.push_back ({ K::hostStopped });
                break;
            case Stop::askedWhileBypassed:
                blocks.push_back ({ K::bypassedStopped, {}, -1.0, false, Request::stop });
                blocks.push_back ({ K::bypassedStopped });
                blocks.push_back ({ K::hostStopped });
                break;
            case Stop::escapeWhileTheHostPlays:
                blocks.push_back ({ K::hostPlays, {}, -1.0, false, Request::panic });
                break;
        }

        blocks.back().events.push_back (melody (false, offset)); // the stopping block
        blocks.insert (blocks.end(), 21, TakeBlock { stopped });
        if (! letGoInTheStoppingBlock)
            std::swap (blocks[blocks.size() - 22].events, blocks[blocks.size() - 21].events);

        blocks.push_back ({ playing, byTrigger ? std::vector<Event> { triggerKey (true) } : std::vector<Event> {} });
        blocks.push_back ({ playing, { melody (true, 0, 70) } });
        blocks.push_back ({ playing, { melody (false, 0) } });
        return blocks;
    };

    for (const auto& stop : stops)
    {
        const bool timeMoves = stop.stop == Stop::escapeWhileTheHostPlays;
        const int triggerMode = stop.stop == Stop::triggerLetGo ? trigger : -2;

        for (const int offset : { 0, 100, blockSize - 1 })
        {
            for (const bool mpe : { true, false })
            {
                SCOPED_TRACE (testing::Message() << stop.name << ", let go at sample " << offset << (mpe ? " (MPE)" : " (plain)"));

                // A block later: the stop is over, and the key's note is what the take played.
                const auto later = recordTake (take (stop.stop, offset, false), mpe, triggerMode);
                ASSERT_EQ (later.size(), 2u);
                const double heldFor = 11 * b + (timeMoves ? b + offset * b / blockSize : 0.0);
                expectNotes ({ later[0] }, { { 60, 90, 0.0, heldFor } });
                EXPECT_EQ (later[1].velocity, 70);

                auto expected = later;
                if (timeMoves)
                    expected[0].lengthBeats -= b;

                const auto inTheStop = recordTake (take (stop.stop, offset, true), mpe, triggerMode);
                std::vector<ExpectedNote> wanted;
                for (const auto& note : expected)
                    wanted.push_back ({ note.noteNumber, note.velocity, note.startBeat, note.lengthBeats });
                expectNotes (inTheStop, wanted);
            }
        }
    }
}

//==============================================================================
// The ring of finished notes has two writers: the audio thread and the computer keyboard.
TEST_F (ProcessorRecordingTest, NotesFinishedInABlockAllArriveWhileTheKeyboardPushes)
{
    arm (false);
    constexpr int chord = 20;
    constexpr int keyboardNotes = 200; // with the chord, fewer than the ring holds

    for (int round = 0; round < 5; ++round)
    {
        juce::MidiBuffer press, release;
        for (int i = 0; i < chord; ++i)
        {
            press.addEvent (on (1, 40 + i), i);
            release.addEvent (off (1, 40 + i), i);
        }

        runHostBlock (press);

        std::atomic<bool> go { false };
        std::thread keyboard ([&]
        {
            while (! go.load())
                std::this_thread::yield();

            NoteData note;
            note.noteNumber = 100;
            for (int i = 0; i < keyboardNotes; ++i)
            {
                note.startBeat = i;
                EXPECT_TRUE (processor->pushRecordedNote (note));
            }
        });

        go = true;
        runHostBlock (release);
        keyboard.join();

        const auto notes = recorded();
        ASSERT_EQ ((int) notes.size(), chord + keyboardNotes) << "round " << round;

        std::vector<int> chordNotes;
        double lastKeyboardStart = -1.0;
        for (const auto& note : notes)
        {
            if (note.noteNumber == 100)
            {
                EXPECT_GT (note.startBeat, lastKeyboardStart);
                lastKeyboardStart = note.startBeat;
            }
            else
            {
                chordNotes.push_back (note.noteNumber);
            }
        }

        std::vector<int> expectedChord;
        for (int i = 0; i < chord; ++i)
            expectedChord.push_back (40 + i);
        EXPECT_EQ (chordNotes, expectedChord);
    }
}

TEST (RecordedNoteRing, TwoWritersAndAReaderLoseNothingAndKeepEachWritersOrder)
{
    auto ring = std::make_unique<RecordedNoteRing>();
    constexpr int perWriter = 20000;

    const auto writer = [&ring] (int identity)
    {
        NoteData note;
        note.noteNumber = identity;
        note.pitchPoints.resize (8);
        for (int i = 0; i < perWriter; ++i)
        {
            note.startBeat = i;
            while (! ring->push (note))
                std::this_thread::yield();
        }
    };

    std::thread first (writer, 1), second (writer, 2);

    int received[3] = { 0, 0, 0 };
    NoteData note;
    while (received[1] + received[2] < 2 * perWriter)
    {
        if (! ring->pop (note))
        {
            std::this_thread::yield();
            continue;
        }

        ASSERT_TRUE (note.noteNumber == 1 || note.noteNumber == 2);
        ASSERT_EQ (note.startBeat, received[note.noteNumber]);
        ASSERT_EQ (note.pitchPoints.size(), 8u);
        ++received[note.noteNumber];
    }

    first.join();
    second.join();
    EXPECT_FALSE (ring->pop (note));
}

TEST (RecordedNoteRing, FullRingDropsTheNewNote)
{
    auto ring = std::make_unique<RecordedNoteRing>();
    NoteData note;
    for (size_t i = 0; i < RecordedNoteRing::capacity; ++i)
    {
        note.startBeat = (double) i;
        ASSERT_TRUE (ring->push (note));
    }

    note.startBeat = -1.0;
    EXPECT_FALSE (ring->push (note));

    NoteList drained;
    EXPECT_EQ (ring->drainInto (drained), (int) RecordedNoteRing::capacity);
    EXPECT_EQ (drained.front().startBeat, 0.0);
    EXPECT_EQ (drained.back().startBeat, (double) RecordedNoteRing::capacity - 1);
    EXPECT_TRUE (ring->push (note));
}
