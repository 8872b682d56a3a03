/*
 * Drives the move and box-scale drags straight against a note store, with no editor around them. A
 * drag is pressed with the notes as they stand and the selection, then dragged with pointer
 * positions worked out from beats and pitches. The tests read the notes and the undo depth back
 * from the store. In this view a beat is 60 px wide and a row 20 px high, and the expected numbers
 * rest on that.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/SelectionDrags.h"

#include <gtest/gtest.h>

namespace
{
TEST (SelectionMove, MovesByWholeStepsAndRowsInOneUndoStep)
{
    NoteStore store;
    EditSelection selection;
    const int a = store.addNote (plainNote (60, 1.0, 1.0));
    const int b = store.addNote (plainNote (64, 2.1, 1.0));
    const int other = store.addNote (plainNote (40, 0.0, 1.0));
    selection.selectedNoteIds = { a, b };

    SelectionMoveDrag move;
    const juce::Point<float> press (xOfBeat (1.5), yOfPitch (60));
    move.press (store.getNotes(), selection, press, false);
    // About 3.6 px from the press, which is too near to count as a drag, so no undo step may be
    // opened.
    move.drag (store, handyView(), pointer (press.x + 2.0f, press.y + 3.0f), selection);
    EXPECT_EQ (store.undoDepth(), 0u); // nothing moved yet
    move.drag (store, handyView(), pointer (press.x + 80.0f, press.y - 40.0f), selection);
    EXPECT_EQ (store.findNote (a)->noteNumber, 62);
    EXPECT_DOUBLE_EQ (store.findNote (a)->startBeat, 2.25); // 80 px = 1.33 beats, snapped to 1.25
    // The snapped step of 1.25 is added to 2.1; the start itself is not snapped, so b keeps its
    // place off the grid.
    EXPECT_DOUBLE_EQ (store.findNote (b)->startBeat, 3.35);
    EXPECT_DOUBLE_EQ (store.findNote (other)->startBeat, 0.0);
    // A further step of the same gesture has to join the undo step already open.
    move.drag (store, handyView(), pointer (press.x + 120.0f, press.y - 40.0f), selection);
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST (SelectionMove, ShiftCopiesOnceThePointerIsFivePixelsAway)
{
    NoteStore store;
    EditSelection selection;
    const int a = store.addNote (plainNote (60, 1.0, 1.0));
    selection.selectedNoteIds = { a };
    SelectionMoveDrag move;
    const juce::Point<float> press (xOfBeat (1.5), yOfPitch (60));
    move.press (store.getNotes(), selection, press, true);
    move.drag (store, handyView(), pointer (press.x + 4.0f, press.y), selection);
    EXPECT_EQ (store.getNotes().size(), 1u);
    move.drag (store, handyView(), pointer (press.x + 60.0f, press.y), selection);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 1.0);
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 2.0);
    EXPECT_EQ (selection.selectedNoteIds, std::set<int> { notes[1].id });
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST (BoxScale, RightHandleStretchesTimesAndASingleNoteGoesToTheMiddle)
{
    NoteStore store;
    EditSelection selection;
    const int a = store.addNote (plainNote (60, 1.0, 1.0));
    const int b = store.addNote (plainNote (60, 2.0, 1.0));
    selection.selectedNoteIds = { a, b };

    BoxScaleDrag scale;
    scale.press (store.getNotes(), selection, 3, { 1.0, 3.0, 60.0, 60.0 });
    // The box grows from 2 beats to 4 about its left edge at beat 1, so b starts at 1 + (2 - 1) *
    // 2 = 3.
    scale.drag (store, handyView(), pointer (xOfBeat (5.0), yOfPitch (60)));
    EXPECT_DOUBLE_EQ (store.findNote (a)->startBeat, 1.0);
    EXPECT_DOUBLE_EQ (store.findNote (a)->lengthBeats, 2.0);
    EXPECT_DOUBLE_EQ (store.findNote (b)->startBeat, 3.0);
    EXPECT_DOUBLE_EQ (store.findNote (b)->lengthBeats, 2.0);

    // The top handle on a box of no height: the notes sit in the middle of the new range.
    BoxScaleDrag up;
    // No factor can be worked out from a height of 0, so the range 60 to 64 puts both notes on 62.
    up.press (store.getNotes(), selection, 1, { 1.0, 5.0, 60.0, 60.0 });
    up.drag (store, handyView(), pointer (xOfBeat (3.0), yOfPitch (64)));
    EXPECT_EQ (store.findNote (a)->noteNumber, 62);
    EXPECT_EQ (store.undoDepth(), 2u);
}

TEST (BoxScale, PitchCurvesScaleWithTheBoxHeight)
{
    NoteStore store;
    EditSelection selection;
    const int a = store.addNote (bentNote (60, 0.0, 1.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }));
    const int b = store.addNote (plainNote (64, 0.0, 1.0));
    selection.selectedNoteIds = { a, b };
    BoxScaleDrag scale;
    scale.press (store.getNotes(), selection, 1, { 0.0, 1.0, 60.0, 64.0 });
    // The height goes from 4 to 8 semitones, a factor of 2: a stays on the bottom edge, b moves
    // from 64 to 68 and the bend of 2 becomes 4.
    scale.drag (store, handyView(), pointer (xOfBeat (1.0), yOfPitch (68) - 10.0f)); // the top edge of row 68
    EXPECT_EQ (store.findNote (a)->noteNumber, 60);
    EXPECT_EQ (store.findNote (b)->noteNumber, 68);
    EXPECT_DOUBLE_EQ (store.findNote (a)->pitchPoints[1].value, 4.0);
}
} // namespace
