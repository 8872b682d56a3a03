/*
 * Presses, drags and releases TrimDrag directly against a NoteStore, with no piano roll in
 * between. The flag after the note id picks the edge: true trims the start, false the end. A press
 * comes first in each test because the later steps work from the notes it was given. The results
 * are then read from the store, where a finished trim counts as one undo step.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/TrimDrag.h"

#include <gtest/gtest.h>

namespace
{
TEST (TrimDrag, EndTrimOfASelectionMovesEveryEndAlike)
{
    NoteStore store;
    EditSelection selection;
    const int a = store.addNote (plainNote (60, 1.0, 1.0));
    const int b = store.addNote (plainNote (62, 0.0, 3.0));
    selection.selectedNoteIds = { a, b };

    TrimDrag trim;
    trim.press (store, store.getNotes(), a, false, selection, handyView(), xOfBeat (2.0));
    trim.drag (store, handyView(), pointer (xOfBeat (2.6), 0.0f));
    EXPECT_DOUBLE_EQ (store.findNote (a)->lengthBeats, 1.5); // the end snaps to 2.5
    EXPECT_DOUBLE_EQ (store.findNote (b)->lengthBeats, 3.5);
    // The release answers with the pressed note's new length, 1.5, not the 3.5 of the other
    // selected note.
    EXPECT_DOUBLE_EQ (trim.release (store, {}, 1.0), 1.5);
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST (TrimDrag, LengtheningABentNoteGivesItAnEndPointAtTheNewEnd)
{
    NoteStore store;
    EditSelection selection;
    const int id = store.addNote (bentNote (60, 0.0, 2.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }));
    std::vector<int> reanchored;

    TrimDrag trim;
    trim.press (store, store.getNotes(), id, false, selection, handyView(), xOfBeat (2.0));
    trim.drag (store, handyView(), pointer (xOfBeat (4.0), 0.0f));
    trim.release (store, [&reanchored] (int n) { reanchored.push_back (n); }, 1.0);

    const auto n = store.findNote (id);
    EXPECT_DOUBLE_EQ (n->lengthBeats, 4.0);
    ASSERT_EQ (n->pitchPoints.size(), 3u);
    // Point times are fractions of the note's length: beat 2 was 1.0 of 2 beats and is now 2 / 4 =
    // 0.5 of 4.
    EXPECT_DOUBLE_EQ (n->pitchPoints[1].time, 0.5); // the old end keeps its beat
    EXPECT_DOUBLE_EQ (n->pitchPoints[2].time, 1.0);
    EXPECT_DOUBLE_EQ (n->pitchPoints[2].value, 2.0);
    EXPECT_EQ (reanchored, std::vector<int> { id }); // an LFO dialog open on the note would follow it
    store.undo();
    EXPECT_EQ (store.findNote (id)->pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (store.findNote (id)->lengthBeats, 2.0);
}

TEST (TrimDrag, StartTrimKeepsTheEndAndNeverPassesIt)
{
    NoteStore store;
    EditSelection selection;
    const int id = store.addNote (plainNote (60, 1.0, 2.0));
    TrimDrag trim;
    trim.press (store, store.getNotes(), id, true, selection, handyView(), xOfBeat (1.0));
    trim.drag (store, handyView(), pointer (xOfBeat (0.5), 0.0f));
    EXPECT_DOUBLE_EQ (store.findNote (id)->startBeat, 0.5);
    EXPECT_DOUBLE_EQ (store.findNote (id)->lengthBeats, 2.5);
    trim.drag (store, handyView(), pointer (xOfBeat (9.0), 0.0f));
    // Beat 9 lies past the fixed end at beat 3, so the start stops 1/64 beat short of it and the
    // length stays above zero.
    EXPECT_DOUBLE_EQ (store.findNote (id)->startBeat + store.findNote (id)->lengthBeats, 3.0);
    EXPECT_DOUBLE_EQ (store.findNote (id)->lengthBeats, 1.0 / 64.0);
}

TEST (TrimDrag, AClickOnAnEdgeLeavesNoUndoStep)
{
    NoteStore store;
    EditSelection selection;
    const int id = store.addNote (bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 } }));
    TrimDrag trim;
    trim.press (store, store.getNotes(), id, false, selection, handyView(), xOfBeat (3.0));
    trim.drag (store, handyView(), pointer (xOfBeat (3.05), 0.0f)); // snaps back onto the end
    trim.release (store, {}, 1.0);
    EXPECT_EQ (store.undoDepth(), 0u);
    // The curve stops at time 0.5, short of the note's end, so an end point added by the click
    // would show as a third.
    EXPECT_EQ (store.findNote (id)->pitchPoints.size(), 2u);
}

// Each step is made from the note as the press found it: once the document is replaced under the
// drag (a Ctrl+Z, a host's restore), that copy belongs to another document, and the drag writes
// nothing more over what replaced it.
TEST (TrimDrag, WritesNothingOverADocumentReplacedUnderIt)
{
    NoteStore store;
    EditSelection selection;
    const int id = store.addNote (bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }));
    TrimDrag trim;
    trim.press (store, store.getNotes(), id, true, selection, handyView(), xOfBeat (1.0));
    trim.drag (store, handyView(), pointer (xOfBeat (2.0), 0.0f));
    // Proves the drag was writing before the undo; without this the last check could pass on a
    // drag that never worked.
    ASSERT_DOUBLE_EQ (store.findNote (id)->startBeat, 2.0);

    store.undo();
    const auto replaced = store.findNote (id);
    ASSERT_NE (replaced, nullptr);
    trim.drag (store, handyView(), pointer (xOfBeat (2.5), 0.0f));
    // Compares the pointers, so a note object swapped in by the drag fails even if its values are
    // equal.
    EXPECT_EQ (store.findNote (id), replaced) << "the document as the undo left it";
}
} // namespace
