/*
 * Drives the roll's wheel, pinch and double-click functions directly on plain values, with no
 * window or component. The wheel and pinch tests change a RollViewValues in place and then ask it
 * which beat or pitch now lies under the pointer. The click-timing test steps a manual clock, so
 * no real time passes. The double-click tests go through ClickWorld, which keeps the note store,
 * selection and loop range that a click may change, and check both the returned kind and that
 * state.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/WheelAndClicks.h"
#include "tests/support/ManualPianoRollClock.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

namespace
{
// Hands back the view's own totalBeats, so scrolling and zooming run against a length the tests do
// not change.
int fixedTimeline (const RollViewValues& v) { return v.totalBeats; }

TEST (Wheel, TinyDeltasChangeNothing)
{
    auto view = handyView();
    const auto before = view;
    WheelInput in;
    in.deltaX = 0.0009f;
    in.deltaY = -0.0009f;
    // Both passes share one view, so a change made by either the scrolling or the zooming branch
    // would show in the comparisons below.
    for (bool ctrl : { false, true })
    {
        in.ctrl = ctrl;
        EXPECT_FALSE (applyWheel (view, in, 1.0f, fixedTimeline));
    }
    EXPECT_EQ (view.scrollBeat, before.scrollBeat);
    EXPECT_EQ (view.scrollRow, before.scrollRow);
    EXPECT_EQ (view.horizontalZoom, before.horizontalZoom);
}

TEST (Wheel, TrackpadMovementIsAcceleratedAndAWheelIsNot)
{
    EXPECT_DOUBLE_EQ (wheelAmount (0.1, false, 1.0f), 0.1);
    EXPECT_NEAR (wheelAmount (0.1, true, 1.0f), 0.25, 1e-9);  // 0.1 x (1.5 + 1)
    // The third argument scales the result and the sign is kept: -0.1 x 2.5 x 2 = -0.5.
    EXPECT_NEAR (wheelAmount (-0.1, true, 2.0f), -0.5, 1e-9);

    auto view = handyView();
    // Row 40 leaves room above, so the small upward scroll is not cut off at the top.
    view.scrollRow = 40.0f;
    WheelInput in;
    in.deltaY = 0.1f;
    in.smooth = true;
    applyWheel (view, in, 1.0f, fixedTimeline);
    // 25 rows visible, 0.1 of them a unit: 0.25 units scroll 0.625 rows up.
    EXPECT_NEAR (view.scrollRow, 40.0f - 25.0f * 0.1f * 0.25f, 1e-4);
}

TEST (Wheel, CtrlZoomKeepsTheBeatUnderThePointer)
{
    auto view = handyView();
    view.scrollBeat = 8.0f;
    const float x = 700.0f;
    const double beatBefore = view.xToBeat (x);
    WheelInput in;
    in.position = { x, 300.0f };
    in.deltaY = 0.5f;
    in.ctrl = true;
    ASSERT_TRUE (applyWheel (view, in, 1.0f, fixedTimeline));
    // One upward movement multiplies the zoom by 1.15, from 2 to 2.3. The scroll has to move with
    // it, or the beat under x = 700 would slide away.
    EXPECT_FLOAT_EQ (view.horizontalZoom, 2.0f * 1.15f);
    EXPECT_NEAR (view.xToBeat (x), beatBefore, 1e-3);

    // A mostly sideways swipe zooms by -dx.
    auto side = handyView();
    // The input still carries ctrl and the position from above. As 0.5 sideways outweighs 0.1
    // vertically, the zoom follows -(-0.5) and matches the first half.
    in.deltaX = -0.5f;
    in.deltaY = 0.1f;
    applyWheel (side, in, 1.0f, fixedTimeline);
    EXPECT_FLOAT_EQ (side.horizontalZoom, 2.0f * 1.15f);
}

TEST (Wheel, AltZoomKeepsTheRowUnderThePointer)
{
    auto view = handyView();
    const float y = yOfPitch (64);
    WheelInput in;
    in.position = { 500.0f, y };
    in.deltaY = 0.5f;
    in.alt = true;
    ASSERT_TRUE (applyWheel (view, in, 1.0f, fixedTimeline));
    EXPECT_FLOAT_EQ (view.verticalZoom, 5.12f * 1.15f);
    // yToNote gives a whole row, so this holds while the pointer stays anywhere inside row 64.
    EXPECT_EQ (view.yToNote (y), 64);
}

TEST (Pinch, ZoomsBothWaysWithinTheLimits)
{
    auto view = handyView();
    // A factor of 100 would carry 2 and 5.12 far past both upper limits, and 0.0001 then does the
    // same at the lower ones. Each axis stops at its own limit.
    applyPinch (view, { 500.0f, 300.0f }, 100.0f);
    EXPECT_FLOAT_EQ (view.horizontalZoom, 32.0f);
    EXPECT_FLOAT_EQ (view.verticalZoom, 8.0f);
    applyPinch (view, { 500.0f, 300.0f }, 0.0001f);
    EXPECT_FLOAT_EQ (view.horizontalZoom, 1.0f);
    EXPECT_FLOAT_EQ (view.verticalZoom, 0.5f);
}

TEST (SegmentClicks, TwoPressesWithinFourHundredMillisecondsAndTwentyPixels)
{
    struct Row { double gapMs; float distance; bool isDouble; };
    // Both limits are exclusive: 399 ms and 19 px still make a double, while 400 ms or 20 px do
    // not.
    for (const Row& r : { Row { 399.0, 0.0f, true }, Row { 400.0, 0.0f, false }, Row { 100.0, 19.0f, true },
                          Row { 100.0, 20.0f, false } })
    {
        // The tracker remembers earlier presses, so each row needs a new one.
        ManualPianoRollClock clock;
        SegmentClickTracker tracker;
        EXPECT_FALSE (tracker.press (clock, { 100.0f, 100.0f }));
        clock.advance (r.gapMs);
        EXPECT_EQ (tracker.press (clock, { 100.0f + r.distance, 100.0f }), r.isDouble) << r.gapMs << " " << r.distance;
    }

    // A third quick press starts afresh rather than counting as another double.
    ManualPianoRollClock clock;
    SegmentClickTracker tracker;
    tracker.press (clock, {});
    clock.advance (50.0);
    EXPECT_TRUE (tracker.press (clock, {}));
    clock.advance (50.0);
    EXPECT_FALSE (tracker.press (clock, {}));
}

// Owns everything a DoubleClickContext is built from, so a test can set the state up, click, and
// look at what changed.
struct ClickWorld
{
    NoteStore store;
    NoteList notes;
    RollViewValues view = handyView();
    EditSelection selection;
    bool loopActive = false;
    double loopStart = 0.0, loopEnd = 0.0;
    std::vector<std::pair<double, double>> inserted;

    DoubleClickResult click (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Taken again on each click, so that notes added to the store since the last one are seen.
        notes = store.getNotes();
        DoubleClickContext c { store, notes, view, selection, false, loopActive, loopStart, loopEnd,
                               [this] (int id, double t, double v) { inserted.push_back ({ t, v }); store.addPitchPoint (id, t, v); } };
        return handleDoubleClick (c, pointer (x, y, mods));
    }
};

TEST (DoubleClick, OnAPointDeletesItInOneStep)
{
    ClickWorld w;
    // The middle point sits at beat 1 + 0.5 x 2 = 2 and pitch 60 + 1 = 61, where the click lands.
    const int id = w.store.addNote (bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    selectPitchPoints (w.selection, w.store, { { id, 1 } });
    const auto r = w.click (xOfBeat (2.0), yOfPitch (61));
    EXPECT_EQ (r.kind, DoubleClickResult::deletedPoint);
    EXPECT_EQ (w.store.findNote (id)->pitchPoints.size(), 2u);
    // The deleted point was selected, so its key must leave the selection too; a key left behind
    // would name a point by an index that has shifted.
    EXPECT_TRUE (w.selection.selectedPointKeys.empty());
    EXPECT_EQ (w.store.undoDepth(), 1u);
}

TEST (DoubleClick, AddsAScaleSnappedPointToTheSelectedNote)
{
    ClickWorld w;
    w.view.scaleHighlight = w.view.scaleLock = true;
    // A curve falling to -3 semitones: at its middle it sounds 1.5 below its row.
    const int id = w.store.addNote (bentNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 1.0, -3.0 } }));
    w.selection.selectedNoteIds = { id };
    const auto r = w.click (xOfBeat (2.0), yOfPitch (58.5));
    ASSERT_EQ (r.kind, DoubleClickResult::addedPoint);
    ASSERT_EQ (w.inserted.size(), 1u);
    // Point times are fractions of the note: beat 2 of 4 is 0.5. Values are semitones from the
    // note's own row, hence the subtraction of 60.
    EXPECT_DOUBLE_EQ (w.inserted[0].first, 0.5);
    EXPECT_DOUBLE_EQ (w.inserted[0].second, (double) (snapToScale (58, 0, 0) - 60));

    // An unselected note gets nothing.
    const int other = w.store.addNote (plainNote (40, 0.0, 4.0));
    EXPECT_EQ (w.click (xOfBeat (2.0), yOfPitch (40)).kind, DoubleClickResult::nothing);
    EXPECT_EQ (w.store.findNote (other)->pitchPoints.size(), 0u);
}

TEST (DoubleClick, OnTheRulerClearsALoopRange)
{
    ClickWorld w;
    // With no loop range set, the same spot on the ruler does nothing.
    EXPECT_EQ (w.click (200.0f, 50.0f).kind, DoubleClickResult::nothing);
    w.loopActive = true;
    w.loopStart = 2.0;
    w.loopEnd = 4.0;
    EXPECT_EQ (w.click (200.0f, 50.0f).kind, DoubleClickResult::clearedLoopRange);
    EXPECT_FALSE (w.loopActive);
    EXPECT_EQ (w.loopEnd, 0.0);
}
} // namespace
