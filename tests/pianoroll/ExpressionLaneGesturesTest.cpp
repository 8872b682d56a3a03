/*
 * Drives the expression lane's mouse gestures over a real NoteStore and checks what they leave in
 * the lane state, the stored notes and the undo history. Tests press, drag and release at pixel
 * positions computed from beats and values; each mouse step builds a fresh view of the store and
 * hands it to the gestures with the services. The lane state is shared: the gestures write drags,
 * selections and cursors into it, and the tests read them there. A press must come first, since
 * drags and releases carry its position, and a menu row is chosen by a separate call after the
 * press that returned the menu.
 */
#include "engine/NoteStore.h"
#include "pianoroll/interaction/PianoRollClock.h"
#include "pianoroll/view/ExpressionLaneGestures.h"
#include "tests/pianoroll/LaneTestSupport.h"
#include "tests/support/ManualPianoRollClock.h"
#include "tests/support/StoreEdits.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ExpressionLane;

namespace
{
// The menu's item texts, separators as "-".
std::vector<juce::String> texts (const LaneMenu& menu)
{
    std::vector<juce::String> out;
    for (const auto& row : menu.rows)
        out.push_back (row.separator ? juce::String ("-") : row.text);
    return out;
}

// A lane over a real note store, with the piano roll's services recorded.
class ExpressionLaneGesturesTest : public ::testing::Test
{
protected:
    // The two callbacks only record their arguments, so a test can tell which menu or dialog was
    // asked for, and for which note, without opening anything. The menu's screen position is
    // dropped. The lane starts expanded because presses in the content area need it; tests of the
    // collapsed lane set the flag back themselves.
    ExpressionLaneGesturesTest()
    {
        services.showExprLfoMenu = [this] (int id, int region, juce::Point<float>) { lfoMenus.push_back ({ id, region }); };
        services.showExpressionLfoDialog = [this] (int id, ExpressionKind kind, int from, int to)
        {
            lfoDialogs.push_back ({ id, (int) kind, from, to });
        };
        lane.laneExpanded = true;
    }

    // Returns the id the store gave the note. Adding this way leaves the undo depth at 0, which is
    // why the tests can compare the depth after a gesture with plain numbers such as 0 and 1.
    int add (double start, double length, int velocity = 100)
    {
        NoteData n;
        n.startBeat = start;
        n.lengthBeats = length;
        n.velocity = velocity;
        return store.addNote (n);
    }

    // The view as the piano roll would build it for this event: notes copied after every edit.
    const ExpressionLaneView& view()
    {
        // The notes and the view are members, not locals, so the returned reference stays valid
        // until the next call. That call overwrites both, so a view must not be kept across two
        // gesture steps.
        notes = store.getNotes();
        currentView = LaneTest::view (notes, selectedId, &selectedIds);
        currentView.store = &store;
        return currentView;
    }

    static PointerEvent event (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                               juce::Point<float> press = {})
    {
        PointerEvent e;
        e.position = at;
        e.mods = mods;
        e.pressPosition = press;
        return e;
    }

    // Remembers the position for the drags and the release that follow. The returned result tells
    // whether the lane took the press and carries the context menu, if there is one.
    LaneGestureResult press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressedAt = at;
        return gestures.mouseDown (event (at, mods, at), view(), services);
    }
    LaneGestureResult drag (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Moves the manual clock on before each drag, so that successive drags of one gesture
        // never share a clock reading.
        clock.advance (5.0);
        return gestures.mouseDrag (event (at, mods, pressedAt), view(), services);
    }
    // Sends no modifiers, as no button is down any more. What a release has to finish must
    // therefore come from the lane state that the press set up, not from the event.
    LaneGestureResult release (juce::Point<float> at)
    {
        return gestures.mouseUp (event (at, {}, pressedAt), view(), services);
    }

    // Worked out anew from the lane on each call, so it follows a changed lane height. Tests that
    // keep the result in a local may do so because their gestures leave the height alone.
    juce::Rectangle<float> content() const { return contentBounds (lane, LaneTest::width, LaneTest::height); }
    // The id must exist, as the lookup is dereferenced unchecked. The reference points at the
    // store's own note, so read it before the next edit and fetch it again afterwards.
    const NoteData& stored (int id) const { return *store.findNote (id); }
    const PointList& pressure (int id) const { return stored (id).pressurePoints; }
    // Turns a time within the note (0 to 1) and a value into a pixel position. For the note at
    // beat 2 with length 4, time 0.5 is beat 4, and at 40 px per beat that is x 200.
    juce::Point<float> pointAt (int id, double t, double v) const
    {
        const auto& n = stored (id);
        return { LaneTest::xOfBeat (n.startBeat + t * n.lengthBeats), valueToY (v, content()) };
    }

    // Declaration order matters here: the services are built from the store and the clock, and the
    // gestures from the lane, so those have to be constructed first.
    NoteStore store;
    ManualPianoRollClock clock;
    ExpressionLaneServices services { store, clock, {}, {}, {} };
    ExpressionLaneState lane;
    ExpressionLaneGestures gestures { lane };
    NoteList notes;
    ExpressionLaneView currentView;
    int selectedId = -1;
    std::set<int> selectedIds;
    juce::Point<float> pressedAt;

    std::vector<std::pair<int, int>> lfoMenus;
    std::vector<std::array<int, 4>> lfoDialogs;
};

//==============================================================================
TEST_F (ExpressionLaneGesturesTest, ResizeHoldsTheContentBetween60And400)
{
    struct Row { float dy; int expected; };
    // From a height of 120, moving up 50 px gives 170. Moving down 100 px would give 20 and stops
    // at 60, moving up 500 px would give 620 and stops at 400, and half a pixel is too little to
    // change the whole-number height.
    const Row rows[] = { { -50.0f, 170 }, { 100.0f, 60 }, { -500.0f, 400 }, { -0.5f, 120 } };

    for (const auto& row : rows)
    {
        lane.laneHeight = 120;
        // Taken before the drag, because the strip's top moves with the lane height. The press
        // lands 4 px below it, and each drag distance counts from that press, not from the top.
        const float top = stripTop (lane, LaneTest::height);
        const auto r = press ({ 500.0f, top + 4.0f });
        ASSERT_TRUE (r.handled);
        EXPECT_TRUE (r.resizeCursor);
        drag ({ 500.0f, top + 4.0f + row.dy });
        EXPECT_EQ (lane.laneHeight, row.expected) << row.dy;
        release ({ 500.0f, top + row.dy });
        EXPECT_FALSE (lane.laneResizeDrag.active);
    }
}

TEST_F (ExpressionLaneGesturesTest, TabBarPresses)
{
    struct Row { const char* what; bool open; int kind; float x; float dyFromTop; bool openAfter; int kindAfter; int modeAfter; bool snapAfter; };
    using L = ExpressionLaneState;
    // Each row starts from a default lane with only the open flag and the kind set, then states
    // the whole tab bar state after one click. Offsets of 7 and 27 px below the strip's top still
    // hit a tab while 6 px misses, which pins both ends of the band. Rows that expect no change
    // matter as much as the others: a control that belongs to another kind of lane must not react.
    const Row rows[] = {
        { "collapsed: left part opens", false, L::velocity, 50.0f, 17.0f, true, L::velocity, L::strike, true },
        { "collapsed: elsewhere nothing", false, L::velocity, 300.0f, 17.0f, false, L::velocity, L::strike, true },
        { "tab 0 velocity", true, L::pan, 104.0f, 7.0f, true, L::velocity, L::strike, true },
        { "tab 1 pan", true, L::velocity, 188.0f + 80.0f, 27.0f, true, L::pan, L::strike, true },
        { "tab 2 slide", true, L::velocity, 300.0f, 17.0f, true, L::slide, L::strike, true },
        { "tab 3 pressure", true, L::velocity, 400.0f, 17.0f, true, L::pressure, L::strike, true },
        { "above the tab band", true, L::velocity, 300.0f, 6.0f, true, L::velocity, L::strike, true },
        { "release toggle", true, L::velocity, 530.0f, 17.0f, true, L::velocity, L::release, true },
        { "snap is not on the velocity lane", true, L::velocity, 970.0f, 17.0f, true, L::velocity, L::strike, true },
        { "snap toggles on a curve lane", true, L::slide, 970.0f, 17.0f, true, L::slide, L::strike, false },
        { "strike box is not on a curve lane", true, L::slide, 470.0f, 17.0f, true, L::slide, L::strike, true },
        { "left part collapses", true, L::pressure, 60.0f, 17.0f, false, L::pressure, L::strike, true },
    };

    for (const auto& row : rows)
    {
        // Assigns into the same object the gestures work on, so they see the reset without being
        // rebuilt. It also closes the lane, so the open flag has to be set again right after.
        lane = {};
        lane.laneExpanded = row.open;
        lane.laneKind = row.kind;
        const float top = stripTop (lane, LaneTest::height);
        const auto r = press ({ row.x, top + row.dyFromTop });
        release ({ row.x, top + row.dyFromTop });
        // Holds for the rows without effect too: the strip takes a press anywhere on it, so the
        // press does not fall through to the piano roll.
        EXPECT_TRUE (r.handled) << row.what;
        EXPECT_EQ (lane.laneExpanded, row.openAfter) << row.what;
        EXPECT_EQ (lane.laneKind, row.kindAfter) << row.what;
        EXPECT_EQ (lane.velocityLaneMode, row.modeAfter) << row.what;
        EXPECT_EQ (lane.laneSnap, row.snapAfter) << row.what;
    }
}

TEST_F (ExpressionLaneGesturesTest, PressesAboveTheStripAreNotTheLanes)
{
    lane.laneExpanded = false;
    EXPECT_FALSE (press ({ 500.0f, 300.0f }).handled);
    EXPECT_FALSE (release ({ 500.0f, 300.0f }).handled);
}

//==============================================================================
TEST_F (ExpressionLaneGesturesTest, VelocityStrokeFromAStemIsOneUndoStep)
{
    const int a = add (1.0, 1.0, 100);
    const int b = add (3.0, 1.0, 90);
    const auto r = content();

    // The stroke starts exactly on the first stem at its present velocity. The later drags are 2
    // px and 3 px off the stems, so a stem is picked up near its beat and not only on it.
    press ({ LaneTest::xOfBeat (1.0), velocityToY (100, r) });
    EXPECT_EQ (store.undoDepth(), 0u) << "a press at the stem's own velocity changes nothing";
    drag ({ LaneTest::xOfBeat (1.0) + 2.0f, velocityToY (30, r) });
    drag ({ LaneTest::xOfBeat (3.0) - 3.0f, velocityToY (70, r) });
    release ({ LaneTest::xOfBeat (3.0), velocityToY (70, r) });

    EXPECT_EQ (stored (a).velocity, 30);
    EXPECT_EQ (stored (b).velocity, 70);
    EXPECT_EQ (store.undoDepth(), 1u);
    EXPECT_EQ (lane.velocityDrag.noteId, -1);

    // One undo has to bring back both notes. A snapshot taken per note would restore only the last
    // one here.
    store.undo();
    EXPECT_EQ (stored (a).velocity, 100);
    EXPECT_EQ (stored (b).velocity, 90);
}

TEST_F (ExpressionLaneGesturesTest, VelocityStrokeFromEmptySpaceTakesOneSnapshotAtItsFirstChange)
{
    const int a = add (2.0, 1.0, 100);
    const int b = add (4.0, 1.0, 50);
    const auto r = content();

    // Beat 0.5 has no stem, yet the stroke is active from this press on. The snapshot waits for
    // the first velocity that really changes, so a stroke that meets no note would leave no empty
    // undo step.
    press ({ LaneTest::xOfBeat (0.5), velocityToY (80, r) });
    EXPECT_TRUE (lane.velocityDrag.active);
    EXPECT_EQ (store.undoDepth(), 0u);

    drag ({ LaneTest::xOfBeat (1.0), velocityToY (80, r) }); // still nothing under the stroke
    EXPECT_EQ (store.undoDepth(), 0u);

    // Both drags belong to the same stroke. The first note gets 80, the height at which the
    // pointer crosses its beat, and keeps it although the pointer then falls to 20 on its way to
    // beat 4.
    drag ({ LaneTest::xOfBeat (2.0), velocityToY (80, r) });
    drag ({ LaneTest::xOfBeat (4.0), velocityToY (20, r) });
    release ({ LaneTest::xOfBeat (4.0), velocityToY (20, r) });

    EXPECT_EQ (stored (a).velocity, 80);
    EXPECT_EQ (stored (b).velocity, 20);
    EXPECT_EQ (store.undoDepth(), 1u);

    store.undo();
    EXPECT_EQ (stored (a).velocity, 100);
    EXPECT_EQ (stored (b).velocity, 50);
}

TEST_F (ExpressionLaneGesturesTest, ReleaseModeSweepWritesReleaseVelocitiesOnly)
{
    const int a = add (1.0, 1.0, 100);
    lane.velocityLaneMode = ExpressionLaneState::release;
    const auto r = content();

    // The press already sweeps the note's release velocity to 64 and the drag goes on to 10, still
    // under one undo step. The strike velocity of 100 must survive, as both modes share the same
    // stems and stroke.
    press ({ LaneTest::xOfBeat (1.0), velocityToY (64, r) });
    drag ({ LaneTest::xOfBeat (1.0), velocityToY (10, r) });
    release ({ LaneTest::xOfBeat (1.0), velocityToY (10, r) });

    EXPECT_EQ (stored (a).releaseVelocity, 10);
    EXPECT_EQ (stored (a).velocity, 100);
    EXPECT_EQ (store.undoDepth(), 1u);
}

//==============================================================================
class CurveLaneTest : public ExpressionLaneGesturesTest
{
protected:
    // Runs after the base constructor has opened the lane. The note is both the focused one and
    // the only selected one; the curve gestures act on the focused id, as the test with the
    // unknown id 999 shows.
    void SetUp() override
    {
        lane.laneKind = ExpressionLaneState::pressure;
        id = add (2.0, 4.0); // x 120 .. 280
        selectedId = id;
        selectedIds = { id };
    }

    // Sets up the curve without adding an undo step, so a test can call it first and still count
    // the gesture's own steps from 0.
    void setPressure (const PointList& pts) { store.setExpressionPoints (id, ExpressionKind::pressure, pts); }

    int id = -1;
};

TEST_F (CurveLaneTest, PressOnEmptyContentAddsASnappedPointAndDragsIt)
{
    setPressure (PointList { pt (0.0, 0.5), pt (1.0, 0.5) });
    const size_t before = store.undoDepth();

    // Beat 3.1 snaps to beat 3 (note time 0.25); value 0.6 snaps to 0.5 on a 120-px lane.
    press ({ LaneTest::xOfBeat (3.1), valueToY (0.6, content()) });
    EXPECT_EQ (store.undoDepth(), before + 1);
    ASSERT_EQ (pressure (id).size(), 3u);
    EXPECT_DOUBLE_EQ (pressure (id)[1].time, 0.25);
    EXPECT_DOUBLE_EQ (pressure (id)[1].value, 0.5);
    EXPECT_TRUE (lane.lanePointDrag.active);
    EXPECT_EQ (lane.lanePointDrag.pointIndex, 1);
    release ({});

    // With Alt nothing snaps.
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // The 4 px are a tenth of a beat, so the press is at beat 5.1 and note time (5.1 - 2) / 4 =
    // 0.775. The new point goes in before the one at 1.0, which makes its index 2.
    press ({ LaneTest::xOfBeat (5.0) + 4.0f, valueToY (0.6, content()) }, mods);
    ASSERT_EQ (pressure (id).size(), 4u);
    EXPECT_NEAR (pressure (id)[2].time, 0.775, 1.0e-6);
    EXPECT_NEAR (pressure (id)[2].value, 0.6, 0.01);
}

TEST_F (CurveLaneTest, DraggedPointPassesItsNeighbourAndStaysDragged)
{
    setPressure (PointList { pt (0.0, 0.2), pt (0.5, 0.5), pt (0.75, 0.8), pt (1.0, 0.2) });
    lane.laneSnap = false;

    press (pointAt (id, 0.5, 0.5));
    ASSERT_TRUE (lane.lanePointDrag.active);
    EXPECT_EQ (lane.lanePointDrag.pointIndex, 1);

    // The steps of 0.06 reach 0.74 after four drags and 0.80 after five, so the fifth one passes
    // the neighbour at 0.75. Points are kept in time order, so the dragged point changes from
    // index 1 to 2 in mid-drag, and the stored drag index has to follow or the next step would
    // move the neighbour.
    for (int i = 1; i <= 6; ++i)
        drag (pointAt (id, 0.5 + 0.06 * i, 0.25));

    EXPECT_EQ (lane.lanePointDrag.pointIndex, 2);
    EXPECT_NEAR (pressure (id)[2].time, 0.86, 1.0e-5);
    EXPECT_NEAR (pressure (id)[2].value, 0.25, 0.01);
    EXPECT_NEAR (pressure (id)[1].time, 0.75, 1.0e-9);

    release ({});
    EXPECT_EQ (store.undoDepth(), 1u); // the press's snapshot covers the whole drag
}

TEST_F (CurveLaneTest, SnappedDragLandsOnQuarterValuesOnASmallLane)
{
    setPressure (PointList { pt (0.0, 0.5), pt (1.0, 0.5) });
    press (pointAt (id, 0.0, 0.5));
    // Rounded to quarters, the four values become 0, 0.25, 0.5 and 1. For instance 0.62 / 0.25 is
    // 2.48, which rounds to 2 and gives 0.5.
    for (double v : { 0.1, 0.3, 0.62, 0.9 })
    {
        drag (pointAt (id, 0.0, v));
        const double value = pressure (id)[0].value;
        EXPECT_NEAR (std::fmod (value, 0.25), 0.0, 1.0e-9) << v;
        EXPECT_NEAR (value, std::round (v / 0.25) * 0.25, 1.0e-9) << v;
    }
    release ({});
}

TEST_F (CurveLaneTest, MarqueeSelectsPointsInsideAndGroupDragMovesThemTogether)
{
    setPressure (PointList { pt (0.0, 0.2), pt (0.25, 0.4), pt (0.5, 0.6), pt (1.0, 0.2) });
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    const auto corner = pointAt (id, 0.2, 0.7);
    press (corner, ctrl);
    EXPECT_TRUE (lane.laneMarquee.active);
    drag (pointAt (id, 0.6, 0.3), ctrl);
    // The release comes at the origin, so the rectangle must keep the corner of the last drag. It
    // spans times 0.2 to 0.6 and values 0.3 to 0.7, which takes in points 1 and 2 and leaves out
    // the two end points.
    release ({});
    EXPECT_EQ (selectedLanePoints (lane, store), (std::set<int> { 1, 2 }));
    EXPECT_EQ (lane.selectedLanePointsNoteId, id);
    EXPECT_FALSE (lane.laneMarquee.active);

    // Grab point 2 and move up by 0.2 and right by a sixteenth of the note.
    press (pointAt (id, 0.5, 0.6));
    EXPECT_TRUE (lane.laneMultiPointDrag.active);
    // The shift of 0.0625 of the note is a quarter beat. Both points move by the same amounts, so
    // point 1 goes from 0.25 to 0.3125 and from value 0.4 to 0.6. Snap is on, but the group's
    // values do not jump to quarters as a single point's do.
    drag (pointAt (id, 0.5625, 0.8));
    EXPECT_NEAR (pressure (id)[1].time, 0.3125, 1.0e-5);
    EXPECT_NEAR (pressure (id)[1].value, 0.6, 0.01);
    EXPECT_NEAR (pressure (id)[2].value, 0.8, 0.01);
    EXPECT_DOUBLE_EQ (pressure (id)[0].value, 0.2);

    // Beyond the top every point stays at 1 at most.
    drag ({ pointAt (id, 0.5625, 0.8).x, 0.0f });
    EXPECT_DOUBLE_EQ (pressure (id)[2].value, 1.0);
    EXPECT_NEAR (pressure (id)[1].value, 0.8, 0.01);
    release ({});
    EXPECT_TRUE (lane.laneMultiPointDrag.pointsAtPress.empty());
}

TEST_F (CurveLaneTest, AltDragPullsNewMirroredHandlesAfterEightPixels)
{
    setPressure (PointList { pt (0.0, 0.2), pt (0.5, 0.5), pt (1.0, 0.2) });
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const size_t before = store.undoDepth();

    const auto centre = pointAt (id, 0.5, 0.5);
    press (centre, alt);
    ASSERT_TRUE (lane.laneHandleDrag.active);
    EXPECT_TRUE (lane.laneHandleDrag.createHandles);
    EXPECT_EQ (store.undoDepth(), before) << "the step comes with the first change";

    // Five pixels stay below the threshold, so neither a handle nor an undo step appears. This
    // lets a plain Alt click wobble a little without changing the curve.
    drag (centre.translated (-5.0f, 0.0f), alt);
    EXPECT_FALSE (pressure (id)[1].hasHandles());
    EXPECT_EQ (store.undoDepth(), before);

    // Handles are stored as fractions of the note's length and of the value range: -32 / 160 =
    // -0.2 across and 24 / 120 = 0.2 up. Pulling left makes it the in-handle, and the out-handle
    // gets the same offsets with opposite signs.
    drag (centre.translated (-32.0f, -24.0f), alt); // 32 px of a 160-px note, 24 px of a 120-px lane
    const auto& p = pressure (id)[1];
    EXPECT_TRUE (lane.laneHandleDrag.isIn);
    EXPECT_NEAR (p.handleInX, -0.2, 1.0e-4);
    EXPECT_NEAR (p.handleInY, 0.2, 1.0e-4);
    EXPECT_NEAR (p.handleOutX, 0.2, 1.0e-4);
    EXPECT_NEAR (p.handleOutY, -0.2, 1.0e-4);
    release ({});
    EXPECT_EQ (store.undoDepth(), before + 1);

    // Alt on a point with handles clears them, one more undo step.
    press (pointAt (id, 0.5, 0.5), alt);
    EXPECT_FALSE (pressure (id)[1].hasHandles());
    EXPECT_EQ (store.undoDepth(), before + 2);
    release ({});
}

TEST_F (CurveLaneTest, ShiftHandleDragSnapsTo45DegreesKeepingItsLength)
{
    // The middle point has only an out-handle, its handles broken.
    setPressure (PointList { pt (0.0, 0.2), pt (0.5, 0.5, 0.0, 0.0, 0.1, 0.1, true), pt (1.0, 0.2) });

    // Press on the out-handle's end: 16 px right and 12 px up of the point.
    const auto centre = pointAt (id, 0.5, 0.5);
    // The handle of 0.1 by 0.1 is 0.1 x 160 = 16 px wide and 0.1 x 120 = 12 px high; y grows
    // downwards, hence the minus sign.
    press (centre.translated (16.0f, -12.0f));
    ASSERT_TRUE (lane.laneHandleDrag.active);
    EXPECT_FALSE (lane.laneHandleDrag.isIn);

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // The angle is taken in note units, not pixels: 5 / 120 over 30 / 160 gives the 12.5 degrees.
    // Snapped to 0, the handle lies flat but keeps its full length of about 0.192 instead of only
    // the horizontal 0.1875.
    drag (centre.translated (30.0f, -5.0f), shift); // about 12.5 degrees: the nearest step is 0
    const auto& p = pressure (id)[1];
    EXPECT_NEAR (p.handleOutX, std::hypot (30.0 / 160.0, 5.0 / 120.0), 1.0e-4);
    EXPECT_NEAR (p.handleOutY, 0.0, 1.0e-6);
    // Broken handles move alone.
    EXPECT_DOUBLE_EQ (p.handleInX, 0.0);
    EXPECT_DOUBLE_EQ (p.handleInY, 0.0);
    release ({});
}

TEST_F (CurveLaneTest, PointMenuDeletesCopiesAndPastes)
{
    setPressure (PointList { pt (0.0, 0.2), pt (0.5, 0.5), pt (1.0, 0.4) });
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    auto r = press (pointAt (id, 0.5, 0.5), right);
    ASSERT_TRUE (r.menu.has_value());
    // The menu shows values on a 0 to 127 scale: 0.5 x 127 = 63.5 is shown as 64, and 0.4 further
    // down as 51. What gets copied is the exact 0.5. The paste row is missing here because nothing
    // has been copied yet.
    EXPECT_EQ (texts (*r.menu), (std::vector<juce::String> { "Delete 1 point", "-", "Copy value (64)" }));
    EXPECT_EQ (selectedLanePoints (lane, store), (std::set<int> { 1 }));
    release ({});
    // The chosen id arrives after the mouse is up, so the points it acts on come from the
    // selection that the right press made. Ids 1, 2 and 3 are delete, copy and paste.
    gestures.menuChosen (2, services);
    EXPECT_DOUBLE_EQ (lane.laneCopiedValue, 0.5);

    r = press (pointAt (id, 1.0, 0.4), right);
    ASSERT_TRUE (r.menu.has_value());
    EXPECT_EQ (texts (*r.menu), (std::vector<juce::String> { "Delete 1 point", "-", "Copy value (51)", "Paste value (64) to 1 point" }));
    release ({});
    const size_t before = store.undoDepth();
    gestures.menuChosen (3, services);
    EXPECT_DOUBLE_EQ (pressure (id)[2].value, 0.5);
    EXPECT_EQ (store.undoDepth(), before + 1);

    press (pointAt (id, 0.5, 0.5), right);
    release ({});
    gestures.menuChosen (1, services);
    ASSERT_EQ (pressure (id).size(), 2u);
    EXPECT_TRUE (lane.selectedLanePointKeys.empty());

    // Two points are the least a curve keeps.
    press (pointAt (id, 0.0, 0.2), right);
    release ({});
    const size_t depth = store.undoDepth();
    // The refused delete must not leave an undo step either, or the user would later undo
    // something that never happened.
    gestures.menuChosen (1, services);
    EXPECT_EQ (pressure (id).size(), 2u);
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (CurveLaneTest, MenuOfSeveralSelectedPointsOffersAnLfoOverThem)
{
    setPressure (PointList { pt (0.0, 0.2), pt (0.25, 0.4), pt (0.5, 0.6), pt (1.0, 0.2) });
    // The right press below lands on a point that is already selected, so the selection of two
    // stays as it is. On an unselected point the press selects that point alone, as the previous
    // test shows.
    selectLanePoints (lane, store, id, { 1, 3 });

    const auto r = press (pointAt (id, 0.25, 0.4), juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (r.menu.has_value());
    EXPECT_EQ (texts (*r.menu), (std::vector<juce::String> { "Delete 2 points", "-", "Add LFO..." }));
    EXPECT_EQ (r.menu->rows.back().id, 4);
    release ({});

    gestures.menuChosen (4, services);
    ASSERT_EQ (lfoDialogs.size(), 1u);
    // The dialog gets one span from the first to the last selected index, 1 to 3, although point 2
    // between them is not selected.
    EXPECT_EQ (lfoDialogs[0], (std::array<int, 4> { id, (int) ExpressionKind::pressure, 1, 3 }));
}

TEST_F (CurveLaneTest, RightPressBetweenPointsOrOnAnLfoRegion)
{
    setPressure (PointList { pt (0.0, 0.2), pt (0.5, 0.6), pt (1.0, 0.2) });
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    auto r = press (pointAt (id, 0.75, 0.9), right);
    ASSERT_TRUE (r.menu.has_value());
    EXPECT_EQ (texts (*r.menu), (std::vector<juce::String> { "Add LFO..." }));
    release ({});
    // Time 0.75 lies between point 1 at 0.5 and point 2 at 1.0, so the dialog is asked for that
    // segment. The press is well above the curve: only its time decides.
    gestures.menuChosen (r.menu->rows[0].id, services);
    ASSERT_EQ (lfoDialogs.size(), 1u);
    EXPECT_EQ (lfoDialogs[0], (std::array<int, 4> { id, (int) ExpressionKind::pressure, 1, 2 }));

    // A slide region does not answer on the pressure lane; a pressure region does.
    ExprLfoRegion slideRegion;
    slideRegion.type = ExpressionKind::slide;
    slideRegion.t0 = 0.6;
    slideRegion.t1 = 0.9;
    ExprLfoRegion pressureRegion = slideRegion;
    pressureRegion.type = ExpressionKind::pressure;
    storeedits::addExprLfo (store, id, slideRegion);
    storeedits::addExprLfo (store, id, pressureRegion);

    r = press (pointAt (id, 0.75, 0.9), right);
    EXPECT_FALSE (r.menu.has_value());
    ASSERT_EQ (lfoMenus.size(), 1u);
    // The region number is its index in the note's whole list. The slide region holds index 0 over
    // the same span, so the pressure region must be reported as 1 and not as the first of its
    // kind.
    EXPECT_EQ (lfoMenus[0], (std::pair<int, int> { id, 1 }));
    release ({});

    // Right press outside the curve's segments clears a point selection.
    setPressure (PointList { pt (0.3, 0.2), pt (0.6, 0.6) });
    selectLanePoints (lane, store, id, { 0 });
    // Beat 2.2 is note time 0.05, before the first point at 0.3, so there is no segment to offer
    // an LFO for.
    r = press ({ LaneTest::xOfBeat (2.2), valueToY (0.9, content()) }, right);
    EXPECT_FALSE (r.menu.has_value());
    EXPECT_TRUE (lane.selectedLanePointKeys.empty());
}

TEST_F (CurveLaneTest, HeaderRowPlacesThePasteCursorAndPicksRanges)
{
    setPressure (PointList { pt (0.0, 0.2), pt (0.25, 0.4), pt (0.5, 0.6), pt (1.0, 0.2) });
    const float hy = headerBounds (lane, LaneTest::width, LaneTest::height).getCentreY();

    press ({ LaneTest::xOfBeat (3.2), hy });
    EXPECT_TRUE (lane.lanePasteCursor.set);
    EXPECT_DOUBLE_EQ (lane.lanePasteCursor.time, 0.25); // beat 3
    drag ({ LaneTest::xOfBeat (4.9), hy });
    EXPECT_DOUBLE_EQ (lane.lanePasteCursor.time, 0.75); // beat 5
    release ({});
    EXPECT_FALSE (lane.lanePasteCursor.dragging);
    EXPECT_EQ (store.undoDepth(), 0u); // the header row edits no note

    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    press ({ LaneTest::xOfBeat (4.0), hy }, right);
    EXPECT_TRUE (lane.laneSelection.active);
    drag ({ LaneTest::xOfBeat (2.8), hy }, right); // to beat 3, left of the start
    // While the drag runs, the end may lie before the start: the start stays at beat 4 (0.5) and
    // the end goes to 0.25. On release the points from 0.25 to 0.5 are selected, those exactly on
    // either end included.
    EXPECT_DOUBLE_EQ (lane.laneSelection.t1, 0.25);
    release ({});
    EXPECT_TRUE (lane.laneSelection.active);
    EXPECT_EQ (selectedLanePoints (lane, store), (std::set<int> { 1, 2 }));
    EXPECT_EQ (lane.selectedLanePointsNoteId, id);

    // A range shorter than 0.005 of the note disappears on release.
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier);
    press ({ LaneTest::xOfBeat (4.0), hy }, alt);
    // Half a pixel of the 160-px note is 0.003125, which is below the limit.
    drag ({ LaneTest::xOfBeat (4.0) + 0.5f, hy }, alt);
    release ({});
    EXPECT_FALSE (lane.laneSelection.active);
}

TEST_F (CurveLaneTest, GesturesWithoutAFocusedNoteChangeNothing)
{
    setPressure (PointList { pt (0.0, 0.2), pt (1.0, 0.2) });
    // No note has this id, so nothing is focused although the note itself is still in the store.
    // The lane must still take the presses and simply do nothing with them.
    selectedId = 999;
    const size_t depth = store.undoDepth();
    const float hy = headerBounds (lane, LaneTest::width, LaneTest::height).getCentreY();

    EXPECT_TRUE (press ({ LaneTest::xOfBeat (3.0), hy }).handled);
    release ({});
    EXPECT_FALSE (lane.lanePasteCursor.set);

    EXPECT_TRUE (press ({ LaneTest::xOfBeat (3.0), valueToY (0.5, content()) }).handled);
    release ({});
    EXPECT_EQ (store.undoDepth(), depth);
    EXPECT_EQ (pressure (id).size(), 2u);
}

TEST_F (CurveLaneTest, StaleSelectedIndicesAreSkipped)
{
    setPressure (PointList { pt (0.0, 0.2), pt (1.0, 0.4) });
    // Index 7 does not exist on a curve of two points, as can happen when a curve shrinks after
    // its points were selected. Pasting has to write point 1 and pass over the other without
    // growing the curve.
    selectLanePoints (lane, store, id, { 1, 7 });
    lane.laneCopiedValue = 0.9;

    press (pointAt (id, 1.0, 0.4), juce::ModifierKeys::rightButtonModifier);
    release ({});
    gestures.menuChosen (3, services);
    ASSERT_EQ (pressure (id).size(), 2u);
    EXPECT_DOUBLE_EQ (pressure (id)[1].value, 0.9);
}
} // namespace
