/*
 * Checks the helpers that turn pointer positions into pitch-curve samples, point selections, loop
 * ranges and performed notes. Positions are built from beats and pitches with xOfBeat and
 * yOfPitch, so expectations stay in musical units. A FakeProcessorLink collects the MIDI messages,
 * and its queue adds up over a whole test.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/BrushAndBoxes.h"
#include "pianoroll/interaction/PerformTake.h"
#include "support/FakeProcessorLink.h"

#include <gtest/gtest.h>

namespace
{
TEST (BrushStroke, SamplesMovementAndRunsLevelWhenAsked)
{
    const auto view = handyView();
    BrushStroke stroke;
    EXPECT_TRUE (stroke.sample (view, { xOfBeat (1.0), yOfPitch (60.3f) }, false));
    EXPECT_NEAR (stroke.points[0].second, 60.3, 1e-4);
    EXPECT_FALSE (stroke.sample (view, { xOfBeat (1.0) + 0.3f, yOfPitch (60.32f) }, false)); // too close
    // The last argument asks for a level stroke: the pointer is at 61.7, but the previous point,
    // 60.3, rounds to 60 and sets the value.
    EXPECT_TRUE (stroke.sample (view, { xOfBeat (2.0), yOfPitch (61.7f) }, true));
    EXPECT_DOUBLE_EQ (stroke.points.back().second, 60.0); // level on the last point's nearest note

    FakeProcessorLink link;
    stroke.auditionBend (link, 58);
    ASSERT_EQ (link.queued.size(), 1u);
    EXPECT_EQ (link.queued[0].getPitchWheelValue(), 8192 + 341); // 2 semitones: 8192 - trunc(-341.33)
}

TEST (PointBox, TakesThePointsInsideEdgesIncluded)
{
    NoteList notes { bentNote (60, 0.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 3.0 } }) };
    notes[0].id = 4;
    const auto view = handyView();
    // Point times are fractions of the 2-beat note, so points 1 and 2 lie at beat 1, pitch 61 and
    // beat 2, pitch 63, both on the box's edges. Results pair note id with point index.
    const auto found = pitchPointsInBox (notes, view, { xOfBeat (0.5), yOfPitch (61) }, { xOfBeat (2.0), yOfPitch (63) });
    EXPECT_EQ (found, (std::set<std::pair<int, int>> { { 4, 1 }, { 4, 2 } }));
}

TEST (RulerDrags, LoopEndAndRange)
{
    const auto view = handyView(); // the view ends at beat 32
    // A loop end cannot come closer than beat 1.
    EXPECT_DOUBLE_EQ (loopEndBeatAt (view, xOfBeat (0.2)), 1.0);
    EXPECT_DOUBLE_EQ (loopEndBeatAt (view, xOfBeat (7.1)), 7.0);
    EXPECT_DOUBLE_EQ (loopEndBeatAt (view, 5000.0f), 32.0);
    // Dragging left of the anchor swaps the ends, keeping the range ascending; the last argument
    // turns snapping off.
    EXPECT_EQ (loopRangeFrom (view, 4.0, xOfBeat (2.1), false), (std::pair<double, double> { 2.0, 4.0 }));
    EXPECT_EQ (loopRangeFrom (view, 4.0, xOfBeat (6.1), true).first, 4.0);
    EXPECT_NEAR (loopRangeFrom (view, 4.0, xOfBeat (6.1), true).second, 6.1, 1e-4);
}

TEST (PerformTick, SamplesTheNoteAreaAndSeedsANewTakeAfterALoop)
{
    NoteStore store;
    FakeProcessorLink link;
    const auto view = handyView();
    PerformTake take;
    take.start (7.0, 62.0, 0.5);

    PerformTake::Tick t;
    t.soundingNote = 60;
    t.wheelTarget = 1;
    t.wheel = 0.5;
    t.timelineLength = 8.0;
    t.position = 7.5;
    t.pointer = { 300.0f, yOfPitch (62) };
    EXPECT_TRUE (take.tick (store, view, t, &link));
    ASSERT_EQ (link.queued.size(), 2u);
    // The bend comes first: pitch 62 over sounding note 60 is 2 semitones, 8192 + 341.
    EXPECT_EQ (link.queued[0].getPitchWheelValue(), 8533);

    t.position = 7.97;
    t.pointer = { 300.0f, 60.0f }; // over the header: no sample
    EXPECT_FALSE (take.tick (store, view, t, &link));
    t.pointer = { 300.0f, yOfPitch (62) };
    EXPECT_TRUE (take.tick (store, view, t, &link));

    t.position = 0.0; // the loop came round
    EXPECT_FALSE (take.tick (store, view, t, &link));
    ASSERT_EQ (store.getNotes().size(), 1u);
    // The finished note is extended to the timeline's end at 8.0, not cut at the last tick's 7.97.
    EXPECT_DOUBLE_EQ (store.getNotes()[0].startBeat + store.getNotes()[0].lengthBeats, 8.0);
    ASSERT_EQ (take.trail.size(), 1u);
    EXPECT_EQ (link.queued.size(), 4u); // the wrap's tick sends nothing
}
} // namespace
