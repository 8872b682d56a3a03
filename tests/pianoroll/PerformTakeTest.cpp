/*
 * Covers a performed take from mouse samples to a stored note. A take begins with start, grows a
 * trail through sample, and ends either in release, which stores and selects the note, or in
 * wrapIfNeeded, which stores it at the loop's end and goes on recording. The tests feed beats,
 * pitches and wheel values by hand and read the result from the NoteStore. The last test checks
 * the MIDI sent for a single sample.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/PerformTake.h"
#include "support/FakeProcessorLink.h"

#include <gtest/gtest.h>

namespace
{
TEST (PerformTake, ReleaseOfTwoHundredSamplesKeepsSixtyEightPoints)
{
    NoteStore store;
    EditSelection selection;
    PerformTake take;
    take.start (0.0, 60.0, 0.5);
    // start gives sample 0 and this loop gives 1 to 198. They are 0.02 beat apart, wide enough for
    // each to be accepted, since steps within 0.01 beat are refused.
    for (int i = 1; i < 199; ++i)
        ASSERT_TRUE (take.sample (i * 0.02, 60.0 + (i % 3), 0.5));
    // The release adds the 200th sample.
    const int id = take.release (store, 199 * 0.02, 61.0, 0.5, 0, 16.0, selection);
    // release returns -1 when it stores nothing, so the lookups below need this check first.
    ASSERT_GE (id, 0);

    const auto note = store.findNote (id);
    // Every third sample (200 / 64 = 3): 0, 3, ..., 198 is 67 points, and the closing one.
    EXPECT_EQ (note->pitchPoints.size(), 68u);
    // Times are scaled to the note's length, so the closing point sits at 1.0.
    EXPECT_DOUBLE_EQ (note->pitchPoints.back().time, 1.0);
    EXPECT_DOUBLE_EQ (note->startBeat, 0.0);
    EXPECT_NEAR (note->lengthBeats, 199 * 0.02, 1e-9);
    EXPECT_EQ (note->velocity, 100);
    EXPECT_EQ (selection.selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (selection.selectedNoteId, id);
    // The whole take is one undo step, however many samples it had.
    EXPECT_EQ (store.undoDepth(), 1u);
    EXPECT_TRUE (take.trail.empty());
}

TEST (PerformTake, TheReleasesWheelPointsReplaceTheNewNotesCurve)
{
    NoteStore store;
    EditSelection selection;
    PerformTake take;
    take.start (1.0, 60.0, 0.2);
    take.sample (1.5, 60.0, 0.6);
    // The 1 picks pressure as the wheel's target. The note runs from beat 1 to 2, so the sample at
    // beat 1.5 lands at time 0.5. Three samples are too few to be thinned.
    const int id = take.release (store, 2.0, 60.0, 0.9, 1, 16.0, selection);

    // A new note's pressure runs flat at 1; the take's note starts and ends at the wheel's values:
    // the three samples and the closing point, nothing else.
    const std::vector<std::pair<double, double>> expected { { 0.0, 0.2 }, { 0.5, 0.6 }, { 1.0, 0.9 }, { 1.0, 0.9 } };
    const auto& pressure = store.findNote (id)->pressurePoints;
    ASSERT_EQ (pressure.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (pressure[i].time, expected[i].first) << i;
        EXPECT_DOUBLE_EQ (pressure[i].value, expected[i].second) << i;
    }
    EXPECT_DOUBLE_EQ (store.findNote (id)->pitchPoints.front().value, 0.0);
    // Replacing the pressure curve must not add an undo step of its own beside the new note's.
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST (PerformTake, AWrapWithoutAWheelTargetStoresTheTakeToTheTimelineEndWithPlainCurves)
{
    NoteStore store;
    PerformTake take;
    take.start (6.0, 62.0, 0.3);
    // Adds beats 6.5, 7.0 and 7.5; 8.0 is already past the bound.
    for (double b = 6.5; b < 7.98; b += 0.5)
        take.sample (b, 62.5, 0.7);
    take.sample (7.97, 62.0, 0.7);

    // The last sample was at 7.97, so 7.8 is a small step back and the take stays open.
    EXPECT_FALSE (take.wrapIfNeeded (store, 7.8, 60.0, 0.5, 0, 8.0)); // not a jump back
    ASSERT_TRUE (take.wrapIfNeeded (store, 0.0, 60.0, 0.5, 0, 8.0));

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 6.0);
    // The note is stretched to the timeline's end at 8, not cut at the last sample's 7.97.
    EXPECT_DOUBLE_EQ (notes[0].startBeat + notes[0].lengthBeats, 8.0);
    EXPECT_EQ (notes[0].noteNumber, 62);
    EXPECT_GE (notes[0].pitchPoints.size(), 2u);
    // Without a wheel target the expression curves stay as a new note's.
    NoteStore fresh;
    // A note of the same pitch, start and length gives the curves to compare with, so no default
    // values are written out here.
    const auto plain = fresh.findNote (fresh.createNote (62, 6.0, 2.0));
    for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
    {
        const auto& curve = notes[0].expressionPoints (kind);
        const auto& initial = plain->expressionPoints (kind);
        ASSERT_EQ (curve.size(), initial.size());
        for (size_t i = 0; i < curve.size(); ++i)
            EXPECT_DOUBLE_EQ (curve[i].value, initial[i].value);
    }

    ASSERT_EQ (take.trail.size(), 1u); // recording goes on from the loop start
    EXPECT_DOUBLE_EQ (take.trail[0].beat, 0.0);
}

TEST (PerformTake, ShortTakesStoreNothing)
{
    NoteStore store;
    EditSelection selection;
    PerformTake take;
    take.start (1.0, 60.0, 0.0);
    // 0.04 beat is too short to store: no note, and -1 as the id.
    EXPECT_EQ (take.release (store, 1.04, 60.0, 0.0, 0, 16.0, selection), -1);
    take.start (1.0, 60.0, 0.0);
    EXPECT_FALSE (take.sample (1.005, 61.0, 0.0)); // within 0.01 beat of the last sample
    // The wrap is still reported, although the piece from 1.0 to 1.04 is dropped.
    EXPECT_TRUE (take.wrapIfNeeded (store, 0.0, 60.0, 0.0, 0, 1.04));
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_EQ (store.undoDepth(), 0u);
}

TEST (PerformTake, SampleMidiBendsFromTheSoundingNote)
{
    struct Row { double pitch; int bend; };
    // The bend is counted from sounding note 60 over 48 semitones each way: 62 gives 8192 + 341 =
    // 8533, 12 reaches the bottom at 0, and 108 would give 16384 and is held at 16383.
    for (const Row& r : { Row { 62.0, 8533 }, Row { 12.0, 0 }, Row { 108.0, 16383 } })
    {
        FakeProcessorLink link;
        sendTakeSampleMidi (link, r.pitch, 60, 1, 0.5);
        ASSERT_EQ (link.queued.size(), 2u);
        EXPECT_TRUE (link.queued[0].isPitchWheel());
        EXPECT_EQ (link.queued[0].getChannel(), 16);
        EXPECT_EQ (link.queued[0].getPitchWheelValue(), r.bend) << r.pitch;
        EXPECT_TRUE (link.queued[1].isChannelPressure());
        // 0.5 * 127 is 63.5, cut down to 63.
        EXPECT_EQ (link.queued[1].getChannelPressureValue(), 63);
    }
    FakeProcessorLink link;
    // Target 3 goes out as controller 10, the pan controller in MIDI, instead of channel pressure.
    sendTakeSampleMidi (link, 60.0, 60, 3, 1.0);
    EXPECT_TRUE (link.queued[1].isControllerOfType (10));
    EXPECT_EQ (link.queued[1].getControllerValue(), 127);
}
} // namespace
