// The point tool on the camera path's handles and its "Add Pitch Points" press on a selected
// note, and the stamp's anchor following the pointer: first the plain helpers, then the roll
// driven through its pointer functions, with a fake processor link and a clock moved by hand.

#include "generators/StampChords.h"
#include "pianoroll/interaction/CameraHandles.h"
#include "pianoroll/interaction/PointToolPress.h"
#include "settings/ShortcutManager.h"
#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/ManualKeyState.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace
{
// handyView's note area runs from y 70 over 570 - 34 (the collapsed lane strip) - 70 = 466 px.
constexpr float handyCentreY = 70.0f + 466.0f / 2.0f;

// Screen position of a camera value: rows up from the note area's centre.
float yOfCameraValue (double value) { return handyCentreY - 20.0f * (float) value; }

//==============================================================================
TEST (CameraHandlesGeometry, PointsAndHandleEndsSitInBeatsAndRowsFromTheNoteAreaCentre)
{
    const auto g = handyView().geometry();
    ASSERT_FLOAT_EQ (g.noteArea().getCentreY(), handyCentreY);

    const auto p = pt (2.0, 3.0, 0.5, -1.0, -0.25, 2.0);
    EXPECT_EQ (cameraPointPosition (g, p), juce::Point<float> (xOfBeat (2.0), yOfCameraValue (3.0)));
    // Handle x in beats to the right, y in rows up.
    EXPECT_EQ (cameraHandlePosition (g, p, 0), juce::Point<float> (xOfBeat (2.5), yOfCameraValue (2.0)));
    EXPECT_EQ (cameraHandlePosition (g, p, 1), juce::Point<float> (xOfBeat (1.75), yOfCameraValue (5.0)));
}

TEST (CameraHandlesGeometry, ShiftKeepsOnlyTheLargerOffsetAndTiesDropTheHorizontalOne)
{
    const auto g = handyView().geometry();
    const auto p = pt (4.0, 1.0);
    const auto at = cameraPointPosition (g, p);

    struct Row { float dx, dy; bool shift; double hx, hy; };
    const Row rows[] = {
        { 30.0f, -40.0f, false, 0.5, 2.0 },        // 30 px = half a beat, 40 px up = 2 rows
        { 30.0f, -40.0f, true, 0.0, 2.0 },         // vertical wins
        { -90.0f, 20.0f, true, -1.5, 0.0 },        // horizontal wins
        { 20.0f, -20.0f, true, 0.0, 1.0 },         // a tie keeps the vertical offset
    };
    for (const auto& r : rows)
    {
        const auto [hx, hy] = cameraHandleOffsetsAt (g, p, at + juce::Point<float> (r.dx, r.dy), r.shift);
        EXPECT_NEAR (hx, r.hx, 1e-6) << r.dx << "," << r.dy << " shift " << r.shift;
        EXPECT_NEAR (hy, r.hy, 1e-6) << r.dx << "," << r.dy << " shift " << r.shift;
    }
}

TEST (CameraHandleDrag, APressTakesAHandleAPointOrNothing)
{
    const auto g = handyView().geometry();
    // Point 0 has both handles; point 1 is plain.
    const PointList start { pt (2.0, 0.0, 1.0, 1.0, -1.0, -1.0), pt (8.0, 2.0) };
    const auto p0 = cameraPointPosition (g, start[0]);
    const auto p1 = cameraPointPosition (g, start[1]);

    struct Row
    {
        const char* what;
        juce::Point<float> at;
        bool taken, active, creates;
        int index, side;
        bool straightened; // point 0 lost its handles
    };
    const Row rows[] = {
        { "in-handle end", cameraHandlePosition (g, start[0], 0), true, true, false, 0, 0, false },
        { "out-handle end, 9 px off", cameraHandlePosition (g, start[0], 1) + juce::Point<float> (9.0f, 0.0f), true, true, false, 0, 1, false },
        { "point with handles", p0 + juce::Point<float> (0.0f, 10.0f), true, false, false, -1, 0, true },
        { "plain point", p1 + juce::Point<float> (-6.0f, 6.0f), true, true, true, 1, 0, false },
        { "11 px from the plain point", p1 + juce::Point<float> (11.0f, 0.0f), false, false, false, -1, 0, false },
    };
    for (const auto& r : rows)
    {
        auto path = start;
        CameraHandleDrag drag;
        EXPECT_EQ (drag.press (path, g, r.at), r.taken) << r.what;
        EXPECT_EQ (drag.isActive(), r.active) << r.what;
        EXPECT_EQ (drag.pointIndex(), r.index) << r.what;
        EXPECT_EQ (drag.createHandles, r.creates) << r.what;
        if (r.active)
        {
            EXPECT_EQ (drag.grabbedSide, r.side) << r.what;
        }
        EXPECT_EQ (! path[0].hasHandles(), r.straightened) << r.what;
        // Grabbing an existing handle breaks the pair; straightening mends it.
        EXPECT_EQ (path[0].handlesBroken, r.active && ! r.creates) << r.what;
        EXPECT_FALSE (path[1].hasHandles()) << r.what;
    }
}

TEST (CameraHandleDrag, NewHandlesAppearMirroredOnceThePointerIsEightPixelsOut)
{
    const auto g = handyView().geometry();
    PointList path { pt (4.0, 1.0) };
    const auto at = cameraPointPosition (g, path[0]);

    CameraHandleDrag drag;
    ASSERT_TRUE (drag.press (path, g, at));
    EXPECT_FALSE (drag.drag (path, g, at + juce::Point<float> (7.0f, 0.0f), false));
    EXPECT_FALSE (path[0].hasHandles()) << "7 px is still a click";

    EXPECT_TRUE (drag.drag (path, g, at + juce::Point<float> (8.0f, 0.0f), false));
    EXPECT_NEAR (path[0].handleInX, 8.0 / 60.0, 1e-6);

    EXPECT_TRUE (drag.drag (path, g, at + juce::Point<float> (60.0f, 20.0f), false));
    EXPECT_NEAR (path[0].handleInX, 1.0, 1e-6);
    EXPECT_NEAR (path[0].handleInY, -1.0, 1e-6);
    EXPECT_NEAR (path[0].handleOutX, -1.0, 1e-6);
    EXPECT_NEAR (path[0].handleOutY, 1.0, 1e-6);

    // Once out, the pair follows the pointer back towards the point.
    EXPECT_TRUE (drag.drag (path, g, at + juce::Point<float> (3.0f, 0.0f), false));
    EXPECT_NEAR (path[0].handleInX, 3.0 / 60.0, 1e-6);
    EXPECT_NEAR (path[0].handleOutX, -3.0 / 60.0, 1e-6);

    // A path that lost the point meanwhile is left alone.
    path.clear();
    EXPECT_FALSE (drag.drag (path, g, at + juce::Point<float> (30.0f, 0.0f), false));
}

TEST (CameraHandleDrag, AGrabbedHandleMovesAloneAndShiftKeepsItOnOneAxis)
{
    const auto g = handyView().geometry();
    PointList path { pt (4.0, 0.0, 1.0, 1.0, -1.0, -1.0) };
    const auto at = cameraPointPosition (g, path[0]);

    CameraHandleDrag drag;
    ASSERT_TRUE (drag.press (path, g, cameraHandlePosition (g, path[0], 1)));
    ASSERT_EQ (drag.grabbedSide, 1);
    EXPECT_TRUE (drag.drag (path, g, at + juce::Point<float> (-30.0f, 50.0f), true));
    EXPECT_DOUBLE_EQ (path[0].handleOutX, 0.0);
    EXPECT_NEAR (path[0].handleOutY, -2.5, 1e-6);
    EXPECT_DOUBLE_EQ (path[0].handleInX, 1.0) << "the other side stays";
    EXPECT_DOUBLE_EQ (path[0].handleInY, 1.0);
}

//==============================================================================
// "Add Pitch Points" with the point tool, decided from what lies under the press.
TEST (PointToolAddPitchPoint, OnlyASelectedNoteNotTakenByAnEarlierStepGetsAPoint)
{
    const auto view = handyView();
    // Note 60 over beats 2..4 (x 160..280), its curve held 1.25 semitones up (a bent note is hit
    // along its curve); note 64 over beats 6..8 (x 400..520) with a point at its middle whose
    // out-handle ends a quarter of the note further right.
    NoteList notes { bentNote (60, 2.0, 2.0, { { 0.0, 1.25 }, { 1.0, 1.25 } }),
                     bentNote (64, 6.0, 2.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } }) };
    notes[0].id = 1;
    notes[1].id = 2;
    notes[1].pitchPoints[1].handleOutX = 0.25;

    EditSelection both;
    both.selectedNoteId = 1;
    both.selectedNoteIds = { 1, 2 };
    EditSelection onlyFocused;
    onlyFocused.selectedNoteId = 1;
    EditSelection onlyInSet;
    onlyInSet.selectedNoteIds = { 1 };
    EditSelection none;

    const auto shift = withLeft (juce::ModifierKeys::shiftModifier);
    const auto altShift = withLeft (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
    const auto plain = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> onNote60 { xOfBeat (3.0), yOfPitch (60) - 25.0f }; // on its curve
    const juce::Point<float> onPoint { xOfBeat (7.0), yOfPitch (64) };
    const juce::Point<float> onHandle { xOfBeat (7.5), yOfPitch (64) };
    const juce::Point<float> onSegment { xOfBeat (6.5), yOfPitch (64) };

    struct Row
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        bool modifierDown;
        const EditSelection* selection;
        int noteId; // -1: no point
    };
    const Row rows[] = {
        { "selected note", onNote60, shift, true, &both, 1 },
        { "the focused note alone counts as selected", onNote60, shift, true, &onlyFocused, 1 },
        { "so does a note in the selected set", onNote60, shift, true, &onlyInSet, 1 },
        { "unselected note", onNote60, shift, true, &none, -1 },
        { "modifier up", onNote60, shift, false, &both, -1 },
        { "a handle comes first", onHandle, shift, true, &both, -1 },
        { "a point without Shift comes first", onPoint, plain, true, &both, -1 },
        { "with Shift the point does not take it", onPoint, shift, true, &both, 2 },
        { "Alt on a segment bends it instead", onSegment, altShift, true, &both, -1 },
        { "without Alt the segment is just the note", onSegment, shift, true, &both, 2 },
    };
    for (const auto& r : rows)
    {
        const auto e = pointer (r.at.x, r.at.y, r.mods, r.at);
        const auto added = pointToolAddedPitchPoint (notes, view, *r.selection, e, r.modifierDown);
        EXPECT_EQ (added.has_value() ? added->noteId : -1, r.noteId) << r.what;
    }

    const auto added = pointToolAddedPitchPoint (notes, view, both, pointer (onNote60.x, onNote60.y, shift, onNote60), true);
    ASSERT_TRUE (added.has_value());
    EXPECT_DOUBLE_EQ (added->time, 0.5);
    EXPECT_DOUBLE_EQ (added->semitones, 1.0) << "1.25 semitones round to a whole one";
}

//==============================================================================
// The roll, with its keys held by hand and the help card closed.
class CameraAndPointToolRoll : public RollMouseFixture
{
protected:
    void SetUp() override
    {
        roll->helpCard.showHelpOverlay = false;
        keyState = keysHeldByHand();
        centreY = roll->getNoteAreaBounds().getCentreY();
    }

    juce::Point<float> onCamera (double time, double value) const
    {
        return { xOfBeat (time), centreY - roll->getRowHeight() * (float) value };
    }

    bool sentAllSoundAndNotesOff() const
    {
        bool soundOff = false, notesOff = false;
        for (const auto& m : link.queued)
            if (m.isController() && m.getChannel() == 16 && m.getControllerValue() == 0)
            {
                soundOff = soundOff || m.getControllerNumber() == 120;
                notesOff = notesOff || m.getControllerNumber() == 123;
            }
        return soundOff && notesOff;
    }

    ManualKeyState* keyState = nullptr;
    float centreY = 0.0f;
};

TEST_F (CameraAndPointToolRoll, PullingHandlesOutOfACameraPointIsViewStateAndHighlightsThePoint)
{
    ASSERT_FLOAT_EQ (roll->getPixelsPerBeat(), 60.0f);
    ASSERT_FLOAT_EQ (roll->getRowHeight(), 20.0f);
    roll->currentTool = PianoRollEditor::Tool::point;
    auto& path = roll->view.cameraPath;
    path = { pt (4.0, 2.0), pt (12.0, -1.0) };
    const auto at = onCamera (4.0, 2.0);
    const juce::Colour dragged (0xffe040fbu); // the highlighted point's fill

    EXPECT_NE (paintedPixel (*roll, at), dragged);
    press (at);
    EXPECT_EQ (roll->gestures.cameraHandleDrag.pointIndex, 0);
    drag (at + juce::Point<float> (5.0f, 0.0f));
    EXPECT_FALSE (path[0].hasHandles()) << "under 8 px nothing is pulled out";

    drag (at + juce::Point<float> (30.0f, -40.0f));
    EXPECT_NEAR (path[0].handleInX, 0.5, 1e-6);
    EXPECT_NEAR (path[0].handleInY, 2.0, 1e-6);
    EXPECT_NEAR (path[0].handleOutX, -0.5, 1e-6);
    EXPECT_NEAR (path[0].handleOutY, -2.0, 1e-6);
    EXPECT_EQ (paintedPixel (*roll, at), dragged);

    link.queued.clear();
    release (at + juce::Point<float> (30.0f, -40.0f));
    EXPECT_EQ (roll->gestures.cameraHandleDrag.pointIndex, -1);
    EXPECT_NE (paintedPixel (*roll, at), dragged);
    EXPECT_TRUE (sentAllSoundAndNotesOff());

    // The path is view state: no note was drawn and nothing can be undone.
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_EQ (store.undoDepth(), 0u);
    EXPECT_FALSE (path[1].hasHandles());

    // Further drags after the release move nothing.
    drag (at + juce::Point<float> (90.0f, 0.0f));
    EXPECT_NEAR (path[0].handleInX, 0.5, 1e-6);
}

TEST_F (CameraAndPointToolRoll, AGrabbedCameraHandleMovesAloneAndAPressOnItsPointStraightensIt)
{
    roll->currentTool = PianoRollEditor::Tool::point;
    auto& path = roll->view.cameraPath;
    path = { pt (4.0, 0.0, 1.0, 1.0, -1.0, -1.0) };
    const auto at = onCamera (4.0, 0.0);
    const auto inHandleEnd = at + juce::Point<float> (60.0f, -20.0f);

    const auto shiftLeft = withLeft (juce::ModifierKeys::shiftModifier);
    press (inHandleEnd);
    EXPECT_TRUE (path[0].handlesBroken);
    drag (at + juce::Point<float> (90.0f, -30.0f), shiftLeft);
    release (at + juce::Point<float> (90.0f, -30.0f), shiftLeft);
    EXPECT_NEAR (path[0].handleInX, 1.5, 1e-6);
    EXPECT_DOUBLE_EQ (path[0].handleInY, 0.0) << "Shift keeps the larger, horizontal offset";
    EXPECT_DOUBLE_EQ (path[0].handleOutX, -1.0);
    EXPECT_DOUBLE_EQ (path[0].handleOutY, -1.0);

    press (at);
    EXPECT_FALSE (path[0].hasHandles());
    EXPECT_FALSE (path[0].handlesBroken);
    EXPECT_EQ (roll->gestures.cameraHandleDrag.pointIndex, -1) << "a straightening press drags nothing";
    drag (at + juce::Point<float> (40.0f, 0.0f));
    release (at + juce::Point<float> (40.0f, 0.0f));
    EXPECT_FALSE (path[0].hasHandles());
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_EQ (store.undoDepth(), 0u);
}

TEST_F (CameraAndPointToolRoll, ANoteHandleWithoutAPointUnderThePressComesBeforeTheCameraPath)
{
    roll->currentTool = PianoRollEditor::Tool::point;
    // Note 60 over beats 2..4 with a point at its middle; its out-handle ends at beat 3.5.
    auto note = bentNote (60, 2.0, 2.0, { { 0.5, 0.0 } });
    note.pitchPoints[0].handleOutX = 0.25;
    const int id = store.addNote (note);
    roll->syncNotesFromModel();
    const juce::Point<float> handleEnd { xOfBeat (3.5), yOfPitch (60) };
    auto& path = roll->view.cameraPath;
    path = { pt (3.5, (centreY - handleEnd.y) / 20.0) };

    press (handleEnd);
    EXPECT_EQ (roll->gestures.cameraHandleDrag.pointIndex, -1);
    drag (handleEnd + juce::Point<float> (30.0f, 0.0f));
    release (handleEnd + juce::Point<float> (30.0f, 0.0f));
    EXPECT_FALSE (path[0].hasHandles());
    const auto moved = store.findNote (id);
    ASSERT_NE (moved, nullptr);
    EXPECT_GT (moved->pitchPoints[0].handleOutX, 0.25) << "the note's handle was dragged";
}

TEST_F (CameraAndPointToolRoll, AddPitchPointsOnASelectedNoteAddsARoundedScaleSnappedPointInOneUndoStep)
{
    ASSERT_TRUE (ShortcutManager::getInstance().isModifierDown (ModifierAction::addPitchPoints,
                                                                juce::ModifierKeys (juce::ModifierKeys::shiftModifier)))
        << "the default binding of Add Pitch Points is Shift";

    // Pentatonic major on C: C D E G A. 4.6 semitones over C rounds to 5 (F), between E and G,
    // nearer E: 4. -2.4 rounds to -2 (A# below), nearer A: -3.
    struct Row
    {
        const char* what;
        int tool;
        bool selected;
        bool scaleLock;
        int extraMods;
        double semitones;      // the press's height over the row centre
        double expectedValue;  // of the point the press (or, for a Shift click, the release) adds
        bool oneUndoStep;      // checked for the point tool's own press
    };
    const Row rows[] = {
        { "plain rounding", PianoRollEditor::Tool::point, true, false, 0, 4.6, 5.0, true },
        { "scale-snapped up", PianoRollEditor::Tool::point, true, true, 0, 4.6, 4.0, true },
        { "scale-snapped down", PianoRollEditor::Tool::point, true, true, 0, -2.4, -3.0, true },
        { "Ctrl skips the scale", PianoRollEditor::Tool::point, true, true, juce::ModifierKeys::ctrlModifier, 4.6, 5.0, true },
        // Not the point tool's step: Shift on a note marks the unrounded point for the release.
        { "unselected note", PianoRollEditor::Tool::point, false, false, 0, 4.6, 4.6, false },
        { "the pencil", PianoRollEditor::Tool::pencil, true, false, 0, 4.6, 4.6, false },
    };
    for (const auto& r : rows)
    {
        // The note's curve runs level at the press's height, where the press hits the note.
        store.clear();
        const int id = store.addNote (bentNote (60, 2.0, 2.0, { { 0.0, r.semitones }, { 1.0, r.semitones } }));
        roll->syncNotesFromModel();
        roll->selection.clear();
        if (r.selected)
        {
            roll->selection.selectedNoteId = id;
            roll->selection.selectedNoteIds = { id };
        }
        roll->appearance.scaleHighlight = r.scaleLock;
        roll->appearance.scaleLock = r.scaleLock;
        roll->appearance.scaleRoot = 0;
        roll->appearance.scaleMode = 9; // "Pentatonic Maj"
        roll->currentTool = r.tool;

        const juce::Point<float> at { xOfBeat (2.5), yOfPitch (60) - 20.0f * (float) r.semitones };
        const auto mods = withLeft (juce::ModifierKeys::shiftModifier | r.extraMods);
        const auto undoBefore = store.undoDepth();
        press (at, mods);
        if (r.oneUndoStep)
        {
            EXPECT_EQ (store.undoDepth(), undoBefore + 1) << r.what;
            EXPECT_EQ (store.findNote (id)->pitchPoints.size(), 3u) << r.what << ": added at the press";
        }
        release (at, mods);

        const auto note = store.findNote (id);
        ASSERT_NE (note, nullptr) << r.what;
        ASSERT_EQ (note->pitchPoints.size(), 3u) << r.what;
        EXPECT_DOUBLE_EQ (note->pitchPoints[0].value, r.semitones) << r.what;
        EXPECT_NEAR (note->pitchPoints[1].time, 0.25, 1e-6) << r.what;
        EXPECT_NEAR (note->pitchPoints[1].value, r.expectedValue, 1e-4) << r.what;
        EXPECT_DOUBLE_EQ (note->pitchPoints[2].time, 1.0) << r.what;
        EXPECT_EQ (note->startBeat, 2.0) << r.what << ": the note did not move";
        EXPECT_EQ (note->noteNumber, 60) << r.what;
        if (r.oneUndoStep)
        {
            EXPECT_EQ (store.undoDepth(), undoBefore + 1) << r.what;
            EXPECT_EQ (store.getNotes().size(), 1u) << r.what << ": nothing was copied";
        }
    }
}

TEST_F (CameraAndPointToolRoll, TheStampAnchorFollowsTheHoverAndThePlacementDrag)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    const auto hover = juce::Point<float> (xOfBeat (1.0), yOfPitch (50));
    roll->pointerMove (pointer (hover.x, hover.y, {}));
    EXPECT_EQ (roll->mouse.stampCursorX, hover.x);
    EXPECT_EQ (roll->mouse.stampCursorY, hover.y);

    const auto start = juce::Point<float> (xOfBeat (2.0), yOfPitch (60));
    const auto end = juce::Point<float> (xOfBeat (5.5), yOfPitch (64));
    press (start);
    drag (end);
    EXPECT_EQ (roll->mouse.stampCursorX, end.x);
    EXPECT_EQ (roll->mouse.stampCursorY, end.y);
    release (end);

    // The chord sits on the pressed row, as long as the drag.
    const auto& chord = stampChordAt (roll->stampPanel.stampFamily, roll->stampPanel.stampChordIndex);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), chord.intervals.size());
    for (const auto& n : notes)
        EXPECT_DOUBLE_EQ (n.lengthBeats, 3.5);
    EXPECT_EQ (std::min_element (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b)
                                 { return a.noteNumber < b.noteNumber; })->noteNumber, 60);

    // Another tool's hover leaves the anchor where the stamp left it; back in the stamp tool,
    // Shift+Space sounds the chord on the anchor's row, not on the pointer's.
    roll->currentTool = PianoRollEditor::Tool::pencil;
    roll->pointerMove (pointer (xOfBeat (8.0), yOfPitch (40), {}));
    roll->currentTool = PianoRollEditor::Tool::stamp;
    link.queued.clear();
    keyState->press (' ');
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ')));
    std::vector<int> sounded;
    for (const auto& m : link.queued)
        if (m.isNoteOn())
            sounded.push_back (m.getNoteNumber());
    std::vector<int> expected;
    for (const int interval : chord.intervals)
        expected.push_back (64 + interval);
    EXPECT_EQ (sounded, expected);
    keyState->release (' ');
}
} // namespace
