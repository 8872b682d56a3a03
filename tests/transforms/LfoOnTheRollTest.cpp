/*
 * Drives pitch and pressure LFO editing the way a user would, with key presses, right-click menus,
 * sliders and dialog buttons, then reads the result back from the note store. The usual path is:
 * add a note, select it or its points, open the dialog, change a slider, press Apply or Cancel,
 * and compare curve, regions and undo depth with what they were. While a dialog is open its
 * preview lies in the stored curve itself, so a test that reads the curve too early sees preview
 * points. Messages are drained after opening where the first preview matters. The last test opens
 * no dialog: it sets the edit link by hand and compares painted images.
 */
#include "tests/transforms/TransformsTestSupport.h"

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/NoteEquality.h"
#include "engine/LfoGenerator.h"
#include "generators/WaveformShapes.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "tests/support/StoreEdits.h"
#include "tests/support/SelectedPoints.h"

// Pitch and expression LFO regions reached from the roll's keys and menus, over a real store.
namespace
{
using namespace transformtest;

using Exactly::samePoints;

NoteData bent (int pitch, double start, double length, PointList points)
{
    auto n = makeNote (pitch, start, length);
    n.pitchPoints = std::move (points);
    return n;
}

class PitchLfoOnTheRoll : public TransformFixture
{
protected:
    // Null while no dialog is open. Apply and Cancel both close it, so a pointer from before such
    // a press must not be used after it.
    LFODialog* dialog() const { return transforms->pitchLfo.dialog(); }
    // The roll's record of the open edit: the note, the point range, the region being edited, the
    // saved curve and the preview. Its noteId is -1 once an edit has ended.
    const LfoDialogLink& edit() const { return roll->mouse.lfoDialog; }
    // The note must exist, since the lookup is dereferenced unchecked. The result refers to the
    // store's own note, so the tests call this again after an edit and copy what they need to
    // keep.
    const NoteData& stored (int id) const { return *store.findNote (id); }
};

TEST_F (PitchLfoOnTheRoll, ANewLfoAppliedUntouchedStoresTheDefaultRegionWithItsFirstPreview)
{
    // Only two points, so a stored curve of more than two shows that preview points were put in.
    // The last value, 2.0 at time 1.0, is also what the region's p1 must hold after Apply.
    const PointList curve { pt (0.0, 0.0), pt (1.0, 2.0) };
    const int id = add (bent (60, 1.0, 2.0, curve));
    select ({ id });
    const auto depth = store.undoDepth();

    ASSERT_TRUE (key ('l'));
    ASSERT_NE (dialog(), nullptr);
    drainMessages(); // the sliders announce their start values: the first preview
    // A copy, because it is compared with the stored region after Apply, when the edit link no
    // longer names this note.
    const auto firstPreview = edit().previewPoints;
    ASSERT_FALSE (firstPreview.empty());
    EXPECT_GT (stored (id).pitchPoints.size(), 2u) << "the preview shows in the curve";
    EXPECT_EQ (store.undoDepth(), depth) << "previews take no step";

    ASSERT_NE (dialog(), nullptr);

    press (dialog()->applyButton);
    ASSERT_EQ (stored (id).pitchLfos.size(), 1u);
    const auto& region = stored (id).pitchLfos[0];
    // No slider was moved, so 4 cycles, depth 2 and the sine shape are the dialog's starting
    // values. The span 0.0 to 1.0 comes from the curve's two end points.
    EXPECT_DOUBLE_EQ (region.cycles, 4.0);
    EXPECT_DOUBLE_EQ (region.depth, 2.0);
    EXPECT_TRUE (samePoints (region.shapePoints, makeSineShape()));
    EXPECT_DOUBLE_EQ (region.t0, 0.0);
    EXPECT_DOUBLE_EQ (region.t1, 1.0);
    EXPECT_DOUBLE_EQ (region.p1, 2.0);
    EXPECT_TRUE (samePoints (region.generatedPoints, firstPreview));
    EXPECT_TRUE (samePoints (stored (id).pitchPoints, curve)) << "the curve is the saved one";
    // One step for the whole edit: the previews added none, so a single undo takes the region away
    // again.
    EXPECT_EQ (store.undoDepth(), depth + 1);
    EXPECT_TRUE (roll->lfoSettingsSaved);
    EXPECT_EQ (edit().noteId, -1);

    roll->undo();
    EXPECT_TRUE (stored (id).pitchLfos.empty());
}

// Cancel has to undo two previews here, the one from opening and the one from the slider, and give
// back the three saved points.
TEST_F (PitchLfoOnTheRoll, CancelRestoresTheCurveAndLeavesNoStep)
{
    const PointList curve { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) };
    const int id = add (bent (60, 1.0, 2.0, curve));
    select ({ id });
    const auto depth = store.undoDepth();
    ASSERT_TRUE (key ('l', juce::ModifierKeys::ctrlModifier));
    drainMessages();
    // With sendNotificationSync the slider's listeners run before setValue returns, so the next
    // line can look at the new preview without draining messages.
    dialog()->cyclesSlider.setValue (9.0, juce::sendNotificationSync);
    EXPECT_FALSE (samePoints (stored (id).pitchPoints, curve));

    ASSERT_NE (dialog(), nullptr);

    press (dialog()->cancelButton);
    EXPECT_TRUE (samePoints (stored (id).pitchPoints, curve));
    EXPECT_TRUE (stored (id).pitchLfos.empty());
    EXPECT_EQ (store.undoDepth(), depth);
    EXPECT_EQ (dialog(), nullptr);
}

// A note with no pitch points has no range for an LFO, so the key first gives it two. They belong
// to the edit: they share Apply's undo step and go away on Cancel.
TEST_F (PitchLfoOnTheRoll, TheKeyOnANoteWithoutPointsMakesTheEndPointsAndTheLfoOneStep)
{
    const int id = add (makeNote (60, 1.0, 2.0));
    select ({ id });
    const auto depth = store.undoDepth();
    ASSERT_TRUE (key ('l'));
    // Read before the messages are drained, so the two points are the new ends alone, with no
    // preview between them yet.
    EXPECT_EQ (stored (id).pitchPoints.size(), 2u);
    drainMessages();
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->applyButton);
    // One step and not two. Were the end points a step of their own, the single undo below would
    // leave them on the note.
    EXPECT_EQ (store.undoDepth(), depth + 1);
    roll->undo();
    EXPECT_TRUE (stored (id).pitchPoints.empty());
    EXPECT_TRUE (stored (id).pitchLfos.empty());

    // Cancelled, the points go again and no step is left (Apply cleared the selection).
    select ({ id });
    // Ctrl is needed this time: an LFO has been applied, and from then on the plain key stamps
    // that one without a dialog.
    ASSERT_TRUE (key ('l', juce::ModifierKeys::ctrlModifier));
    drainMessages();
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->cancelButton);
    EXPECT_TRUE (stored (id).pitchPoints.empty());
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (PitchLfoOnTheRoll, EditingARegionAppliedThenUndoneBringsItBackWithItsPoints)
{
    const PointList curve { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) };
    auto note = bent (60, 1.0, 2.0, curve);
    PitchLfoRegion region;
    // The region covers the first half of the note, from point 0 to point 1, and p1 repeats the
    // curve's value at 0.5. Depth is left at its default, which the check after the undo expects
    // to be 2.0.
    region.t0 = 0.0;
    region.t1 = 0.5;
    region.p1 = 1.0;
    region.shapePoints = makeSineShape();
    // The wave is generated around the drawn curve, as the callback gives the curve's pitch at
    // each time asked for. These points are kept to compare with after the undo.
    region.generatedPoints = generateLfoPoints (region, [curve] (double t) { return evaluatePitchCurve (curve, t); });
    ASSERT_FALSE (region.generatedPoints.empty());
    note.pitchLfos = { region };
    const int id = add (note);

    // "Edit LFO..." in the note menu of a press inside the region.
    const double t = 0.2;
    // Time 0.2 of a two-beat note starting at beat 1 is beat 1.4. The row adds the pitch offset
    // there, so the press lands on the bent line and not on the note's base row.
    rightClick (spot (1.0 + 2.0 * t, 60.0 + stored (id).pitchOffsetAt (t)));
    ASSERT_TRUE (choose (NoteMenuItem::editLfo));
    ASSERT_NE (dialog(), nullptr);
    EXPECT_NE (edit().regionKey, 0);
    // The key ties the open edit to the stored region, which stays on the note during the edit
    // with its generated points emptied.
    EXPECT_EQ (stored (id).pitchLfos[0].key, edit().regionKey);
    EXPECT_TRUE (stored (id).pitchLfos[0].generatedPoints.empty()) << "the region stops covering the preview";
    EXPECT_FALSE (edit().previewPoints.empty()) << "an edited region previews at once";

    dialog()->depthSlider.setValue (5.0, juce::sendNotificationSync);
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->applyButton);
    ASSERT_EQ (stored (id).pitchLfos.size(), 1u);
    EXPECT_DOUBLE_EQ (stored (id).pitchLfos[0].depth, 5.0);

    roll->undo();
    ASSERT_EQ (stored (id).pitchLfos.size(), 1u);
    EXPECT_DOUBLE_EQ (stored (id).pitchLfos[0].depth, 2.0);
    // Opening the edit had already emptied these points, so undo must go back to the state before
    // the dialog opened, not just before Apply.
    EXPECT_TRUE (samePoints (stored (id).pitchLfos[0].generatedPoints, region.generatedPoints));
    EXPECT_TRUE (samePoints (stored (id).pitchPoints, curve));
}

TEST_F (PitchLfoOnTheRoll, APointDraggedWhileTheDialogIsOpenMovesItsRange)
{
    const int id = add (bent (60, 1.0, 2.0, { pt (0.0, 0.0), pt (0.5, 0.0), pt (1.0, 0.0) }));
    select ({ id });
    // Points 0 and 1 limit the LFO to the first half of the note. Point 1 is then the range's end,
    // at time 0.5, or beat 2, which is where the drag below takes hold.
    selectPitchPoints (roll->selection, roll->noteStore, { { id, 0 }, { id, 1 } });
    ASSERT_TRUE (key ('l'));
    drainMessages();
    ASSERT_EQ (edit().toPoint, 1);
    EXPECT_DOUBLE_EQ (dialog()->t1, 0.5);
    // One cycle: no generated point lies within reach of the bounding point.
    dialog()->cyclesSlider.setValue (1.0, juce::sendNotificationSync);

    // The pencil drags point 1 (beat 2) up two rows.
    const auto from = spot (2.0, 60), to = spot (2.0, 62);
    roll->pointerDown (pointer (from.x, from.y, juce::ModifierKeys::leftButtonModifier, from));
    roll->pointerDrag (pointer (to.x, to.y, juce::ModifierKeys::leftButtonModifier, from));
    roll->pointerUp (pointer (to.x, to.y, juce::ModifierKeys::leftButtonModifier, from));

    // Two rows up from row 60 is a pitch value of 2.0. The comparison has a tolerance because the
    // value comes from a pointer position.
    EXPECT_NEAR (dialog()->p1, 2.0, 1.0e-6);
    // The drag must reach the saved curve too, as that is what Cancel puts back. If only the
    // previewed curve moved, Cancel would lose the drag.
    EXPECT_NEAR (edit().savedPoints[1].value, 2.0, 1.0e-6);
    // The preview rides the moved point, and Cancel keeps the drag.
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->cancelButton);
    EXPECT_NEAR (stored (id).pitchPoints[1].value, 2.0, 1.0e-6);
    EXPECT_EQ (stored (id).pitchPoints.size(), 3u);
}

// Just one edit can be open, so opening on b ends the edit on a as a Cancel would, before the link
// moves over to b.
TEST_F (PitchLfoOnTheRoll, OpeningOnAnotherNoteRestoresTheCurveOfTheOpenEdit)
{
    const PointList curve { pt (0.0, 0.0), pt (1.0, 0.0) };
    const int a = add (bent (60, 1.0, 2.0, curve));
    const int b = add (bent (64, 4.0, 2.0, curve));
    select ({ a });
    ASSERT_TRUE (key ('l'));
    drainMessages();
    // Makes sure that a preview really stands in the first note's curve. Without it the restored
    // curve further down would prove nothing.
    ASSERT_FALSE (samePoints (stored (a).pitchPoints, curve));

    select ({ b });
    ASSERT_TRUE (key ('l', juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (samePoints (stored (a).pitchPoints, curve));
    EXPECT_EQ (edit().noteId, b);
}

TEST_F (PitchLfoOnTheRoll, TheQuickLfoStampsTheLastLfoAndTakesNoStepWhenItAddsNone)
{
    const PointList curve { pt (0.0, 0.0), pt (1.0, 0.0) };
    const int a = add (bent (60, 1.0, 2.0, curve));
    const int b = add (bent (64, 4.0, 2.0, curve));
    select ({ a });
    ASSERT_TRUE (key ('l'));
    drainMessages();
    // Six cycles differ from the dialog's starting four, so finding 6.0 on the second note shows
    // that the values came from the LFO applied here.
    dialog()->cyclesSlider.setValue (6.0, juce::sendNotificationSync);
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->applyButton);

    select ({ b });
    // Taken after the first Apply, so it counts only the steps of the quick LFO.
    const auto depth = store.undoDepth();
    ASSERT_TRUE (key ('l'));
    EXPECT_EQ (dialog(), nullptr) << "no dialog: the key applies the last LFO";
    ASSERT_EQ (stored (b).pitchLfos.size(), 1u);
    EXPECT_DOUBLE_EQ (stored (b).pitchLfos[0].cycles, 6.0);
    EXPECT_FALSE (stored (b).pitchLfos[0].generatedPoints.empty());
    EXPECT_EQ (store.undoDepth(), depth + 1);

    // Again on the same range: it overlaps the region, nothing changes and no step is taken.
    ASSERT_TRUE (key ('l'));
    EXPECT_EQ (stored (b).pitchLfos.size(), 1u);
    EXPECT_EQ (store.undoDepth(), depth + 1);
}

//==============================================================================
class ExpressionLfoOnTheRoll : public TransformFixture
{
protected:
    // Gives each test a four-beat note with a flat pressure curve at 0.5, the middle of the scale,
    // so a wave around it has equal room up and down. The lane must be open and showing pressure
    // before a test can press on its points.
    void SetUp() override
    {
        auto n = makeNote (60, 1.0, 4.0);
        n.pressurePoints = { pt (0.0, 0.5), pt (0.5, 0.5), pt (1.0, 0.5) };
        id = add (n);
        select ({ id });
        roll->lane.laneExpanded = true;
        roll->lane.laneKind = ExpressionLaneState::pressure;
        roll->syncNotesFromModel();
    }

    // Where note time t and pressure v lie in the lane.
    juce::Point<float> lanePlace (double t, double v) const
    {
        // Worked out from the roll's present view and size at each call, so the presses still hit
        // if the lane's layout or the zoom changes.
        const auto view = roll->makeLaneView();
        const auto content = ExpressionLane::contentBounds (roll->lane, roll->getWidth(), roll->getHeight());
        return ExpressionLane::pointCentre (ExpressionLane::noteSpan (view, *store.findNote (id)), pt (t, v), content);
    }

    // The index counts into the stored curve as it stands now. An open preview adds points to that
    // curve and can shift the indices, so take the place before opening an LFO or after closing
    // it.
    juce::Point<float> lanePoint (int index) const
    {
        const auto& p = store.findNote (id)->pressurePoints[(size_t) index];
        return lanePlace (p.time, p.value);
    }

    // "Add LFO..." of the point popup over points 0 and 2.
    void addLfoFromTheLane()
    {
        // Selecting the first and last points makes the range the whole note, with point 1 inside
        // it. The press must land on a selected point for the popup to cover both.
        selectLanePoints (roll->lane, roll->noteStore, id, { 0, 2 });
        rightClick (lanePoint (0));
        ASSERT_TRUE (choose (4));
        ASSERT_NE (dialog(), nullptr);
    }

    LFODialog* dialog() const { return transforms->expressionLfo.dialog(); }
    const NoteData& stored() const { return *store.findNote (id); }

    int id = -1;
};

// Pressure runs from 0 to 1, so a deep wave has to be clipped, both in the previewed curve and in
// the points the region keeps.
TEST_F (ExpressionLfoOnTheRoll, GeneratedValuesBeyondTheScaleStoreAsZeroAndOne)
{
    addLfoFromTheLane();
    drainMessages();
    dialog()->depthSlider.setValue (12.0, juce::sendNotificationSync);
    // Refers to the live curve, so it is read only before Apply, which puts the three-point curve
    // back.
    const auto& previewed = stored().pressurePoints;
    ASSERT_GT (previewed.size(), 3u);
    const auto [low, high] = std::minmax_element (previewed.begin(), previewed.end(),
                                                  [] (const PitchPoint& p, const PitchPoint& q) { return p.value < q.value; });
    EXPECT_DOUBLE_EQ (low->value, 0.0);
    EXPECT_DOUBLE_EQ (high->value, 1.0);

    ASSERT_NE (dialog(), nullptr);

    press (dialog()->applyButton);
    ASSERT_EQ (stored().exprLfos.size(), 1u);
    const auto& region = stored().exprLfos[0];
    // The anchors are the indices of the two points the LFO was laid over, 0 and 2. An end that
    // lies on no point has -1 instead.
    EXPECT_EQ (region.anchorIndex0, 0);
    EXPECT_EQ (region.anchorIndex1, 2);
    for (const auto& p : region.generatedPoints)
        EXPECT_TRUE (p.value >= 0.0 && p.value <= 1.0);
    EXPECT_EQ (stored().pressurePoints.size(), 3u) << "the curve is the saved one";
    EXPECT_TRUE (roll->lane.selectedLanePointKeys.empty());
}

TEST_F (ExpressionLfoOnTheRoll, OpeningAndCancellingLeavesTheCurveAndItsEditedFlagAsTheyWere)
{
    // The fixture's own points leave the flag down. The preview writes to the curve, so the flag
    // must be restored along with the points.
    ASSERT_FALSE (stored().pressureEdited);
    const auto depth = store.undoDepth();
    addLfoFromTheLane();
    drainMessages();
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->cancelButton);
    EXPECT_FALSE (stored().pressureEdited);
    EXPECT_EQ (stored().pressurePoints.size(), 3u);
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (ExpressionLfoOnTheRoll, EditLfoCancelledPutsTheRegionBackAndAppliedUndoesToTheOldRegion)
{
    addLfoFromTheLane();
    drainMessages();
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->applyButton);
    ASSERT_EQ (stored().exprLfos.size(), 1u);
    // A copy, since Edit LFO takes this region out of the note and a reference would not outlast
    // that.
    const auto original = stored().exprLfos[0];
    const auto depth = store.undoDepth();

    // A right press inside the region, between points, opens its menu; "Edit LFO" takes the
    // region out.
    rightClick (lanePlace (0.25, 0.5));
    ASSERT_TRUE (choose (1));
    ASSERT_NE (dialog(), nullptr);
    EXPECT_TRUE (stored().exprLfos.empty());
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->cancelButton);
    ASSERT_EQ (stored().exprLfos.size(), 1u);
    EXPECT_DOUBLE_EQ (stored().exprLfos[0].cycles, original.cycles);
    EXPECT_EQ (store.undoDepth(), depth) << "cancelled: no step left";

    rightClick (lanePlace (0.25, 0.5));
    ASSERT_TRUE (choose (1));
    dialog()->cyclesSlider.setValue (7.0, juce::sendNotificationSync);
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->applyButton);
    ASSERT_EQ (stored().exprLfos.size(), 1u);
    EXPECT_DOUBLE_EQ (stored().exprLfos[0].cycles, 7.0);
    // Taking the old region out and putting the new one in count as one step, so one undo swaps
    // them back.
    EXPECT_EQ (store.undoDepth(), depth + 1);
    roll->undo();
    ASSERT_EQ (stored().exprLfos.size(), 1u);
    EXPECT_DOUBLE_EQ (stored().exprLfos[0].cycles, original.cycles);
}

// A region whose ends lie on no point (between the middle point and the last) opens on its own
// span, the preview holding points of its own at its ends: Cancel and an unchanged Apply leave the
// curve and the region as they were (its ends still on no point), and a new setting keeps its span.
TEST_F (ExpressionLfoOnTheRoll, EditLfoOnARegionWhoseEndsLieOnNoPointKeepsItsSpan)
{
    ExprLfoRegion region;
    // The span lies between the points at 0.5 and 1.0, and its end values differ from the flat 0.5
    // around it. An end snapped to a neighbouring point or to the drawn curve would therefore show
    // up.
    region.t0 = 0.61;
    region.t1 = 0.73;
    region.v0 = 0.47;
    region.v1 = 0.58;
    region.cycles = 2.3;
    region.shapePoints = makeSineShape();
    region.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (region);
    // Goes straight into the store and not through the dialog, so the roll is synced before a
    // press has to find the region.
    storeedits::addExprLfo (store, id, region);
    roll->syncNotesFromModel();
    const auto before = stored();
    const auto depth = store.undoDepth();

    rightClick (lanePlace (0.67, 0.5));
    ASSERT_TRUE (choose (1));
    ASSERT_NE (dialog(), nullptr) << "the dialog opens on the region's own span";
    EXPECT_DOUBLE_EQ (dialog()->t0, region.t0);
    EXPECT_DOUBLE_EQ (dialog()->t1, region.t1);
    press (dialog()->cancelButton);
    EXPECT_TRUE (Exactly::same (stored(), before)) << "Cancel";
    EXPECT_EQ (store.undoDepth(), depth);

    rightClick (lanePlace (0.67, 0.5));
    ASSERT_TRUE (choose (1));
    press (dialog()->applyButton);
    ASSERT_EQ (stored().exprLfos.size(), 1u);
    EXPECT_EQ (stored().pressurePoints.size(), before.pressurePoints.size()) << "the ends it put in went again";
    const auto& applied = stored().exprLfos.front();
    // Compared exactly: opening and applying must hand the ends through unchanged, with no
    // rounding from a pixel position or a nearby point.
    EXPECT_EQ (applied.t0, region.t0);
    EXPECT_EQ (applied.t1, region.t1);
    EXPECT_EQ (applied.v0, region.v0);
    EXPECT_EQ (applied.v1, region.v1);
    EXPECT_EQ (applied.anchorIndex0, -1);
    EXPECT_EQ (applied.anchorIndex1, -1);
    // Samples what plays inside the region, starting just past its first end. The first, 0.6137 of
    // four beats from beat 1, is beat 3.4548, and the 17th and last is at 0.7273, just before the
    // end.
    for (double t = 0.6137; t < 0.73; t += 0.0071)
        EXPECT_NEAR (stored().expressionAtBeat (ExpressionKind::pressure, stored().startBeat + stored().lengthBeats * t),
                     before.expressionAtBeat (ExpressionKind::pressure, before.startBeat + before.lengthBeats * t), 1.0e-9)
            << "applied as it opened, at " << t;

    rightClick (lanePlace (0.67, 0.5));
    ASSERT_TRUE (choose (1));
    dialog()->cyclesSlider.setValue (5.1, juce::sendNotificationSync);
    press (dialog()->applyButton);
    ASSERT_EQ (stored().exprLfos.size(), 1u);
    EXPECT_EQ (stored().exprLfos.front().t0, region.t0);
    EXPECT_EQ (stored().exprLfos.front().t1, region.t1);
    EXPECT_DOUBLE_EQ (stored().exprLfos.front().cycles, 5.1);
}

// Two regions meet on the middle point. A wave whose last cycle stops short of its region's end
// (cut off where its shape has no point) leaves that end's point standing, in the preview as after
// Apply: the region beside it, which starts on it, stays and plays as it did.
TEST_F (ExpressionLfoOnTheRoll, AWaveStoppingShortOfItsEndLeavesTheRegionBesideIt)
{
    // The second half is laid first, so its press on point 1 comes while no region touches that
    // point. The indices still hold for the second pass, because Apply leaves the curve with its
    // three points.
    for (const auto& [from, to] : { std::pair { 1, 2 }, std::pair { 0, 1 } })
    {
        selectLanePoints (roll->lane, roll->noteStore, id, { from, to });
        rightClick (lanePoint (from));
        ASSERT_TRUE (choose (4));
        ASSERT_NE (dialog(), nullptr);
        press (dialog()->applyButton);
    }
    ASSERT_EQ (stored().exprLfos.size(), 2u);
    // The iterator found next points into this copy, so the copy must live, unchanged, as long as
    // the checks use it. An iterator into the store's note would not survive the edit.
    const auto before = stored();
    const auto beside = std::find_if (before.exprLfos.begin(), before.exprLfos.end(), [] (const ExprLfoRegion& r) { return r.t0 == 0.5; });
    ASSERT_NE (beside, before.exprLfos.end());

    rightClick (lanePlace (0.23, 0.5));
    ASSERT_TRUE (choose (1));
    ASSERT_NE (dialog(), nullptr);
    // A quarter of a cycle past the last point the shape has.
    dialog()->cyclesSlider.setValue (3.9, juce::sendNotificationSync);
    // Finds the edited region by its end on the middle point. The missing region and the empty
    // list are tested first, because back() needs at least one point.
    const auto stopsShort = [] (const NoteData& n)
    {
        const auto edited = std::find_if (n.exprLfos.begin(), n.exprLfos.end(), [] (const ExprLfoRegion& r) { return r.t1 == 0.5; });
        return edited == n.exprLfos.end() || edited->generatedPoints.empty() || edited->generatedPoints.back().time < 0.5;
    };
    // Used for the preview and again after Apply. It returns void because ASSERT_NE leaves by a
    // plain return. An equal pointKey0 shows that the shared point is still the same one, not a
    // new one at the same time, and the 14 samples from 0.5013 on must play exactly as before.
    const auto keepsBeside = [&] (const NoteData& n, const char* when)
    {
        const auto kept = std::find_if (n.exprLfos.begin(), n.exprLfos.end(), [] (const ExprLfoRegion& r) { return r.t0 == 0.5; });
        ASSERT_NE (kept, n.exprLfos.end()) << when;
        EXPECT_EQ (kept->t1, beside->t1) << when;
        EXPECT_EQ (kept->pointKey0, beside->pointKey0) << when;
        EXPECT_TRUE (Exactly::same (kept->generatedPoints, beside->generatedPoints)) << when;
        for (double t = 0.5013; t < 1.0; t += 0.0371)
            EXPECT_EQ (n.expressionAtBeat (ExpressionKind::pressure, n.startBeat + n.lengthBeats * t),
                       before.expressionAtBeat (ExpressionKind::pressure, before.startBeat + before.lengthBeats * t))
                << when << ", at " << t;
    };
    keepsBeside (stored(), "in the preview");
    press (dialog()->applyButton);
    // Confirms that 3.9 cycles do give a wave ending before 0.5. Otherwise the shared point would
    // be held by the wave's own last point and the case would not be tested.
    ASSERT_TRUE (stopsShort (stored())) << "the wave stops short of its end";
    keepsBeside (stored(), "applied");
    EXPECT_EQ (stored().pressurePoints.size(), before.pressurePoints.size());
}

// The region has no generated points, so baking adds nothing to the curve, yet it still removes
// the region. That removal must take a step, or undo could not bring the region back.
TEST_F (ExpressionLfoOnTheRoll, BakingARegionWithoutPointsCanBeUndone)
{
    ExprLfoRegion region;
    region.t0 = 0.0;
    region.t1 = 1.0;
    region.anchorIndex0 = 0;
    region.anchorIndex1 = 2;
    storeedits::addExprLfo (store, id, region);
    roll->syncNotesFromModel();
    const auto depth = store.undoDepth();

    rightClick (lanePlace (0.25, 0.5));
    ASSERT_TRUE (choose (2));
    EXPECT_TRUE (stored().exprLfos.empty());
    EXPECT_EQ (store.undoDepth(), depth + 1);
    roll->undo();
    EXPECT_EQ (stored().exprLfos.size(), 1u);
}
} // namespace

namespace
{
using namespace transformtest;

// Paints the roll with its child components into a cleared image, so that pixels nothing draws on
// are equal from one picture to the next. The software image type keeps the pixels in memory,
// where they can be read one by one. The roll needs a size before this is called.
juce::Image paintOf (PianoRollEditor& roll)
{
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    roll.paintEntireComponent (g, true);
    return image;
}

// The right and bottom edges are not counted: an area at (40, 70) of 1000 by 300 covers x 40 to
// 1039 and y 70 to 369. Both images should be of the same size.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}

TEST (LfoPreviewPainting, TheOpenEditsPreviewIsDrawnOverItsNoteAndTheRegionItEditsIsNot)
{
    TransformWorld w;
    auto n = makeNote (60, 1.0, 8.0);
    n.pitchPoints = { pt (0.0, 0.0), pt (1.0, 0.0) };
    PitchLfoRegion region;
    region.shapePoints = makeSineShape();
    region.depth = 3.0;
    // Generated around a flat pitch of 0, matching the note's two points at 0.0, so the overlay's
    // wave stands clear of the drawn line.
    region.generatedPoints = generateLfoPoints (region, [] (double) { return 0.0; });
    region.key = 5;
    n.pitchLfos = { region };
    const int id = w.add (n);
    const juce::Rectangle<int> overNote (40, 70, 1000, 300);

    // The region's overlay is drawn while no edit names it, and left out while one does.
    const auto withOverlay = paintOf (*w.roll);
    // A reference to the roll's own link, so setting its fields is enough to make the painting see
    // an open edit. The regionKey must equal the key 5 given to the region above.
    auto& link = w.roll->mouse.lfoDialog;
    link.noteId = id;
    link.fromPoint = 0;
    link.toPoint = 1;
    link.regionKey = 5;
    const auto withoutOverlay = paintOf (*w.roll);
    EXPECT_GT (differingPixels (withOverlay, withoutOverlay, overNote), 100);

    // A preview of two or more points is drawn over the note.
    link.previewPoints = { pt (0.0, 0.0), pt (0.25, 4.0), pt (0.5, -4.0), pt (1.0, 0.0) };
    const auto withPreview = paintOf (*w.roll);
    EXPECT_GT (differingPixels (withoutOverlay, withPreview, overNote), 100);
    // With one point left there is no line to draw, so the picture must match the one without a
    // preview to the last pixel.
    link.previewPoints.resize (1);
    EXPECT_EQ (differingPixels (withoutOverlay, paintOf (*w.roll), overNote), 0);
    // Clears the hand-made edit before the world is torn down, as no dialog stands behind it.
    link = {};
}
} // namespace
