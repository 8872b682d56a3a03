/*
 * Drives the pitch curve drags directly, without a component: a drag object is told where the
 * press happened, then is fed pointer positions together with a context that gives it the note
 * store, the view and the LFO dialog link. The tests then read the edited note back from the
 * store. Point times are fractions of the note's length and point values are semitones from its
 * note number, so changing a note's extent must rescale the times of points that should keep their
 * beat. The view used here has 60 pixels to a beat and 20 to a semitone.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/DeferredGestures.h"
#include "pianoroll/interaction/PitchCurveDrags.h"
#include "tests/support/ManualPianoRollClock.h"

#include <gtest/gtest.h>

namespace
{
// Owns what a drag's context refers to. The context carries pointers to these members, so it must
// not outlive the world; the tests build a fresh one for each drag call.
struct DragWorld
{
    NoteStore store;
    RollViewValues view = handyView();
    LfoDialogLink lfo;
    int previewNote = -1, previewPitch = -1;

    CurveDragContext context()
    {
        return CurveDragContext { store, view, nullptr, &previewNote, &previewPitch, &lfo };
    }

    // An LFO dialog open on the note over all its points, as the drags see it.
    void openLfoOn (int id)
    {
        // The note must already be in the store, as the lookup is dereferenced unchecked. The
        // point range is inclusive, so its end is the last index and not the count.
        lfo.noteId = id;
        lfo.fromPoint = 0;
        lfo.toPoint = (int) store.findNote (id)->pitchPoints.size() - 1;
        lfo.savedPoints = store.findNote (id)->pitchPoints;
        // Callbacks that do nothing stand in for the dialog, because calling an empty
        // std::function throws. A test that wants to record the calls replaces them after this
        // method has run.
        lfo.setRange = [] (double, double, double, double) {};
        lfo.setBaseCurve = [] (std::function<double (double)>) {};
    }

    std::vector<double> times (int id) const
    {
        std::vector<double> out;
        for (const auto& p : store.findNote (id)->pitchPoints)
            out.push_back (p.time);
        return out;
    }
};

// A note from beat 1 to 3 with points at its start, middle and end.
NoteData threePointNote() { return bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }); }

TEST (PointMoveDrag, LastPointToTheRightLengthensTheNote)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    PointMoveDrag drag;
    const juce::Point<float> press (xOfBeat (3.0), yOfPitch (60));
    drag.press (w.store.getNotes(), id, 2, press, { { id, 2 } }, false);
    // Moving right from beat 3 to 4 stretches the note from 2 to 3 beats, and moving up from 60 to
    // 62 gives the point the value 2. The middle point, at beat 2, goes from time 0.5 to (2 - 1) /
    // 3.
    drag.drag (w.context(), pointer (xOfBeat (4.0), yOfPitch (62), juce::ModifierKeys::leftButtonModifier, press));

    const auto n = w.store.findNote (id);
    EXPECT_DOUBLE_EQ (n->startBeat, 1.0);
    EXPECT_DOUBLE_EQ (n->lengthBeats, 3.0);
    const auto t = w.times (id);
    ASSERT_EQ (t.size(), 3u);
    EXPECT_NEAR (t[1], 1.0 / 3.0, 1e-9); // the middle point stays at beat 2
    EXPECT_DOUBLE_EQ (t[2], 1.0);
    EXPECT_DOUBLE_EQ (n->pitchPoints[2].value, 2.0);
}

TEST (PointMoveDrag, LastPointLeftAndBackKeepsEveryPoint)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    const auto before = *w.store.findNote (id);
    PointMoveDrag drag;
    const juce::Point<float> press (xOfBeat (3.0), yOfPitch (60));
    drag.press (w.store.getNotes(), id, 2, press, { { id, 2 } }, false);

    // The note now ends at beat 1.5, before the middle point's beat 2, so the stored note is left
    // with two points.
    drag.drag (w.context(), pointer (xOfBeat (1.5), yOfPitch (60), juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->lengthBeats, 0.5);
    EXPECT_EQ (w.times (id).size(), 2u); // the middle point lies beyond the shortened note

    // The same gesture goes back to its press position. The dropped point can return only if the
    // drag works from the note as it was at the press, not from the shortened one in the store.
    drag.drag (w.context(), pointer (xOfBeat (3.0), yOfPitch (60), juce::ModifierKeys::leftButtonModifier, press));
    const auto n = w.store.findNote (id);
    EXPECT_DOUBLE_EQ (n->lengthBeats, before.lengthBeats);
    ASSERT_EQ (n->pitchPoints.size(), before.pitchPoints.size());
    for (size_t i = 0; i < before.pitchPoints.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (n->pitchPoints[i].time, before.pitchPoints[i].time);
        EXPECT_DOUBLE_EQ (n->pitchPoints[i].value, before.pitchPoints[i].value);
    }
}

TEST (PointMoveDrag, FirstPointLeftMovesTheStartButNeverBelowZero)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    PointMoveDrag drag;
    const juce::Point<float> press (xOfBeat (1.0), yOfPitch (60));
    drag.press (w.store.getNotes(), id, 0, press, { { id, 0 } }, false);

    // The end stays at beat 3 while the start moves, so the half beat taken from the start is
    // added to the length.
    drag.drag (w.context(), pointer (xOfBeat (0.5), yOfPitch (60), juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->startBeat, 0.5);
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->lengthBeats, 2.5);

    // This x lies left of beat 0. The start stops at 0, and the length becomes 3 and no more,
    // which keeps the end in place.
    drag.drag (w.context(), pointer (30.0f, yOfPitch (60), juce::ModifierKeys::leftButtonModifier, press));
    const auto n = w.store.findNote (id);
    EXPECT_DOUBLE_EQ (n->startBeat, 0.0);
    EXPECT_DOUBLE_EQ (n->lengthBeats, 3.0);
    const auto t = w.times (id);
    ASSERT_EQ (t.size(), 3u);
    EXPECT_NEAR (t[1], 2.0 / 3.0, 1e-9); // still at beat 2
    EXPECT_DOUBLE_EQ (t[2], 1.0);

    // Back within 1 % of the start: the note takes its old extent again, the point just moves.
    drag.drag (w.context(), pointer (xOfBeat (1.0), yOfPitch (61), juce::ModifierKeys::leftButtonModifier, press));
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->startBeat, 1.0);
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->lengthBeats, 2.0);
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->pitchPoints[0].value, 1.0);
}

TEST (PointMoveDrag, OpenLfoDialogFollowsTheRangeEnd)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    w.openLfoOn (id);
    std::vector<double> range;
    std::function<double (double)> base;
    // The recorders go in after openLfoOn, which would otherwise overwrite them with its empty
    // callbacks.
    w.lfo.setRange = [&range] (double t0, double p0, double t1, double p1) { range = { t0, p0, t1, p1 }; };
    w.lfo.setBaseCurve = [&base] (std::function<double (double)> f) { base = std::move (f); };

    PointMoveDrag drag;
    const juce::Point<float> press (xOfBeat (3.0), yOfPitch (60));
    drag.press (w.store.getNotes(), id, 2, press, { { id, 2 } }, false);
    drag.drag (w.context(), pointer (xOfBeat (3.0), yOfPitch (63), juce::ModifierKeys::leftButtonModifier, press));

    // The range is start time, start value, end time, end value. Dragging the last point from 60
    // to 63 must show up as the end value 3, and the base curve handed over must pass through the
    // moved point as well as the untouched middle one.
    EXPECT_EQ (range, (std::vector<double> { 0.0, 0.0, 1.0, 3.0 }));
    ASSERT_TRUE (base != nullptr);
    EXPECT_DOUBLE_EQ (base (1.0), 3.0);
    EXPECT_DOUBLE_EQ (base (0.5), 1.0);
}

TEST (PointMoveDrag, ScaleLockRoundsNegativeOffsetsLikeEveryGesture)
{
    RollViewValues view = handyView();
    view.scaleHighlight = view.scaleLock = true;
    view.scaleRoot = 0;
    view.scaleMode = 0;
    // The test depends on 58 being outside the scale: if it were inside, no snapping would follow
    // the rounding and the expected -3 would not arise.
    ASSERT_FALSE (isNoteInScale (58, 0, 0));
    // -1.5 rounds to -2 (A#4), which snaps to A4: -3. Truncating gave -1 (B4).
    EXPECT_DOUBLE_EQ (view.snapOffsetToScale (-1.5, 60), (double) (snapToScale (58, 0, 0) - 60));
    EXPECT_DOUBLE_EQ (view.snapOffsetToScale (1.5, 60), (double) (snapToScale (62, 0, 0) - 60));
}

TEST (SegmentBendDrag, ControlPointsStayWithinTheMiddleOfTheSegment)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    SegmentBendDrag bend;
    // The bent segment runs from beat 1 to 2, which is half of the two-beat note, so its span is
    // 0.5 in point time.
    bend.press (id, 0, { xOfBeat (1.0), yOfPitch (60) });
    struct Row { double beat; double u; };
    // u is the pointer's place along the segment, held between 0.05 and 0.95. Beat 40 gives 0.95,
    // so the out-handle is 0.475 long and the in-handle -0.025; beat 1.5 needs no limiting.
    for (const Row& r : { Row { 40.0, 0.95 }, Row { -5.0, 0.05 }, Row { 1.5, 0.5 } })
    {
        bend.drag (w.context(), pointer (xOfBeat (r.beat), yOfPitch (62)));
        const auto& pts = w.store.findNote (id)->pitchPoints;
        const double span = pts[1].time - pts[0].time;
        EXPECT_NEAR (pts[0].handleOutX, r.u * span, 1e-6) << r.beat;
        EXPECT_NEAR (pts[1].handleInX, -(1.0 - r.u) * span, 1e-6) << r.beat;
        // Both handles reach for the same pitch, 62, but each is measured from its own point: 2
        // above the first at 60, 1 above the second at 61.
        EXPECT_NEAR (pts[0].handleOutY, 2.0, 1e-6);
        EXPECT_NEAR (pts[1].handleInY, 1.0, 1e-6);
    }
}

TEST (HandleDrag, NewHandlesNeedEightPixelsAndMirror)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    HandleDrag drag;
    const juce::Point<float> press (xOfBeat (2.0), yOfPitch (61));
    drag.press (id, 1, false, true, press);

    // Five pixels each way is a distance of about 7.1, still under the eight needed, so a shaky
    // click creates no handles.
    drag.drag (w.context(), pointer (press.x - 5.0f, press.y - 5.0f), {});
    EXPECT_FALSE (w.store.findNote (id)->pitchPoints[1].hasHandles());

    drag.drag (w.context(), pointer (press.x - 12.0f, press.y), {});
    // Pulled to the left: the in-handle.
    const auto& p = w.store.findNote (id)->pitchPoints[1];
    // Handle offsets use the same unit as point times. The note is 2 beats or 120 pixels long, so
    // 12 pixels are 0.1, and the opposite handle gets the same amount with its sign turned.
    EXPECT_NEAR (p.handleInX, -12.0 / 120.0, 1e-6);
    EXPECT_NEAR (p.handleOutX, 12.0 / 120.0, 1e-6);

    // Shift keeps only the larger offset.
    drag.drag (w.context(), pointer (press.x - 30.0f, press.y - 10.0f, withLeft (juce::ModifierKeys::shiftModifier)), {});
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->pitchPoints[1].handleInY, 0.0);
}

TEST (HandleDrag, AnOpenLfoDialogKeepsTheDraggedHandlesForItsApply)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    w.openLfoOn (id);

    HandleDrag drag;
    const juce::Point<float> press (xOfBeat (2.0), yOfPitch (61));
    drag.press (id, 1, false, true, press);
    drag.drag (w.context(), pointer (press.x - 12.0f, press.y), {});

    const auto& stored = w.store.findNote (id)->pitchPoints[1];
    ASSERT_TRUE (stored.hasHandles());
    // The dialog holds its own copy of the points, taken when it opened. The drag has to write the
    // handles there too, or applying from that copy would lose them; the point's value in the copy
    // stays as it was.
    EXPECT_DOUBLE_EQ (w.lfo.savedPoints[1].handleInX, stored.handleInX);
    EXPECT_DOUBLE_EQ (w.lfo.savedPoints[1].handleOutX, stored.handleOutX);
    EXPECT_DOUBLE_EQ (w.lfo.savedPoints[1].value, 1.0);
}

TEST (SegmentDrag, MovesBothBoundingPointsAndWidensTheNote)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    SegmentDrag drag;
    const juce::Point<float> press (xOfBeat (2.5), yOfPitch (60.5));
    drag.press (*w.store.findNote (id), 1, press);
    // The press is on the segment between beats 2 and 3. Sixty pixels right and 40 up move both
    // its points by one beat and two semitones, to beats 3 and 4. The note grows to 3 beats, which
    // puts the middle point at time 2 / 3, and the first point keeps its value.
    drag.drag (w.context(), pointer (press.x + 60.0f, press.y - 40.0f, juce::ModifierKeys::leftButtonModifier, press));

    const auto n = w.store.findNote (id);
    EXPECT_DOUBLE_EQ (n->startBeat, 1.0);
    EXPECT_DOUBLE_EQ (n->lengthBeats, 3.0); // the last point moved a beat past the end
    ASSERT_EQ (n->pitchPoints.size(), 3u);
    EXPECT_NEAR (n->pitchPoints[1].time, 2.0 / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ (n->pitchPoints[1].value, 3.0);
    EXPECT_DOUBLE_EQ (n->pitchPoints[2].time, 1.0);
    EXPECT_DOUBLE_EQ (n->pitchPoints[2].value, 2.0);
    EXPECT_DOUBLE_EQ (n->pitchPoints[0].value, 0.0);
}

TEST (HoldToGrab, CompletesOnceAtFourHundredMillisecondsUnlessCancelled)
{
    struct Row { double heldMs; bool cancelled; bool grabbed; };
    // The limit is inclusive: 399 ms is too short and 400 ms is enough. The uncancelled short hold
    // stays active and completes at the second update, after another 1000 ms.
    for (const Row& r : { Row { 399.0, false, false }, Row { 400.0, false, true }, Row { 400.0, true, false } })
    {
        ManualPianoRollClock clock;
        HoldToGrab hold (clock);
        hold.arm();
        if (r.cancelled)
            hold.cancel();

        clock.advance (r.heldMs);
        EXPECT_EQ (hold.update(), r.grabbed) << r.heldMs;
        EXPECT_EQ (hold.isActive(), ! r.grabbed && ! r.cancelled);
        clock.advance (1000.0);
        EXPECT_EQ (hold.update(), ! r.grabbed && ! r.cancelled) << "a hold completes once, a cancelled one never";
    }
}

TEST (SegmentDrag, TakesItsStepAtTheFirstChangeAndCanTakeItBack)
{
    DragWorld w;
    const int id = w.store.addNote (threePointNote());
    const auto before = w.store.findNote (id)->pitchPoints;
    SegmentDrag drag;
    const juce::Point<float> press (xOfBeat (2.5), yOfPitch (60.5));
    drag.press (*w.store.findNote (id), 1, press);

    // Within half a row and half a grid step nothing moves and no step is taken.
    EXPECT_FALSE (drag.drag (w.context(), pointer (press.x + 3.0f, press.y - 4.0f, juce::ModifierKeys::leftButtonModifier, press)));
    EXPECT_EQ (w.store.undoDepth(), 0u);

    EXPECT_TRUE (drag.drag (w.context(), pointer (press.x, press.y - 40.0f, juce::ModifierKeys::leftButtonModifier, press)));
    // The second move is measured from the press and not added to the first: 60 pixels make 3
    // semitones, where adding up would give 5. Both moves share a single undo step.
    EXPECT_TRUE (drag.drag (w.context(), pointer (press.x, press.y - 60.0f, juce::ModifierKeys::leftButtonModifier, press)));
    EXPECT_EQ (w.store.undoDepth(), 1u);
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->pitchPoints[1].value, before[1].value + 3.0);

    // Taking the gesture back restores the points and also removes its undo step, so no entry that
    // changes nothing is left in the history.
    drag.takeBack (w.store);
    EXPECT_EQ (w.store.undoDepth(), 0u);
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->pitchPoints[1].value, before[1].value);
    EXPECT_DOUBLE_EQ (w.store.findNote (id)->pitchPoints[2].value, before[2].value);
}
} // namespace
