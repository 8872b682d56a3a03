#include "MouseTestSupport.h"

#include "pianoroll/interaction/CutTool.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

namespace
{
struct CutWorld
{
    NoteStore store;
    EditSelection selection;
    RollViewValues view = handyView();

    int add (const NoteData& n) { return store.addNote (n); }
    // A line between two places, its ends on the beats under them.
    CutLine line (juce::Point<float> a, juce::Point<float> b) const
    {
        return { true, { view.xToBeat (a.x), view.yToFractionalPitch (a.y) }, { view.xToBeat (b.x), view.yToFractionalPitch (b.y) } };
    }
    std::vector<CutRequest> cuts (float x1, float y1, float x2, float y2) const
    {
        return findCutsAlongLine (store.getNotes(), view, line ({ x1, y1 }, { x2, y2 }));
    }
};

TEST (CutTool, VerticalLineCutsAPlainNoteAtItsX)
{
    CutWorld w;
    const int id = w.add (plainNote (60, 1.0, 2.0));
    const auto cuts = w.cuts (xOfBeat (2.25), 200.0f, xOfBeat (2.25), 400.0f);
    ASSERT_EQ (cuts.size(), 1u);
    EXPECT_EQ (cuts[0].noteId, id);
    EXPECT_NEAR (cuts[0].beat, 2.25, 1e-4);
}

TEST (CutTool, DiagonalLineCutsAtTheMiddleOfItsPartInsideTheRow)
{
    CutWorld w;
    w.add (plainNote (60, 0.0, 4.0));
    const float top = yOfPitch (60) - 10.0f, bottom = top + 20.0f;
    // From (beat 1, 10 px above the row) to (beat 3, 10 px below): inside the row from beat 1.5
    // to beat 2.5, so the cut lies at beat 2.
    const auto cuts = w.cuts (xOfBeat (1.0), top - 10.0f, xOfBeat (3.0), bottom + 10.0f);
    ASSERT_EQ (cuts.size(), 1u);
    EXPECT_NEAR (cuts[0].beat, 2.0, 1e-4);
}

TEST (CutTool, LinesNearTheEndsLeaveTheNoteWhole)
{
    CutWorld w;
    w.add (plainNote (60, 1.0, 2.0));
    struct Row { double beat; bool cut; };
    for (const Row& r : { Row { 1.04, false }, Row { 1.06, true }, Row { 2.94, true }, Row { 2.96, false } })
        EXPECT_EQ (w.cuts (xOfBeat (r.beat), 200.0f, xOfBeat (r.beat), 400.0f).size(), r.cut ? 1u : 0u) << r.beat;
}

TEST (CutTool, AnOctaveBentNoteIsCutOnItsCurveNotItsRow)
{
    CutWorld w;
    w.add (bentNote (48, 0.0, 4.0, { { 0.0, 0.0 }, { 1.0, 12.0 } }));
    const float x = xOfBeat (3.5); // the curve is at +10.5 semitones here
    const float rowY = yOfPitch (48);
    EXPECT_TRUE (w.cuts (x, rowY - 5.0f, x, rowY + 5.0f).empty());

    const float curveY = yOfPitch (48 + 10.5);
    const auto cuts = w.cuts (x, curveY - 15.0f, x, curveY + 15.0f);
    ASSERT_EQ (cuts.size(), 1u);
    EXPECT_NEAR (cuts[0].beat, 3.5, 0.01);
}

// A drop steeper than the pixels the tool samples the curve at: a short line across it, where
// no sample lies near the line, still cuts there; one that misses the curve beside it does not.
TEST (CutTool, AShortLineAcrossASteepDropCutsItWhereItCrosses)
{
    CutWorld w;
    w.add (bentNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.5, 12.0 }, { 0.5005, -12.0 }, { 1.0, 0.0 } }));
    const float across = xOfBeat (2.001); // midway down the drop, about the row itself
    const auto cuts = w.cuts (across, yOfPitch (63.0), across, yOfPitch (57.0));
    ASSERT_EQ (cuts.size(), 1u);
    EXPECT_NEAR (cuts[0].beat, 2.001, 1.0e-4);

    const float beside = xOfBeat (1.37); // the curve rides some eight semitones up here
    EXPECT_TRUE (w.cuts (beside, yOfPitch (63.0), beside, yOfPitch (57.0)).empty());
}

TEST (CutTool, OneLineCutsTwoNotesEachAtItsOwnCrossing)
{
    CutWorld w;
    const int a = w.add (plainNote (60, 0.0, 4.0));
    const int b = w.add (plainNote (58, 0.0, 4.0));
    // A slanted line through both rows.
    const auto cuts = w.cuts (xOfBeat (1.0), yOfPitch (61), xOfBeat (3.0), yOfPitch (57));
    ASSERT_EQ (cuts.size(), 2u);
    EXPECT_EQ (cuts[0].noteId, a);
    EXPECT_EQ (cuts[1].noteId, b);
    EXPECT_NEAR (cuts[0].beat, 1.5, 1e-3);
    EXPECT_NEAR (cuts[1].beat, 2.5, 1e-3);
}

TEST (CutTool, ReleaseCutsInOneUndoStepAndForgetsSplitNotes)
{
    CutWorld w;
    const int a = w.add (plainNote (60, 0.0, 4.0));
    const int keep = w.add (plainNote (40, 0.0, 4.0));
    w.selection.selectedNoteIds = { a, keep };
    w.selection.selectedNoteId = a;
    w.store.addPitchPoint (a, 0.25, 0.0);
    selectPitchPoints (w.selection, w.store, { { a, 0 } });
    ASSERT_FALSE (w.selection.selectedPointKeys.empty());

    const auto notes = w.store.getNotes();
    EXPECT_FALSE (commitCutLine (w.store, notes, w.view, w.line ({ 100.0f, 300.0f }, { 103.0f, 304.0f }), w.selection));
    EXPECT_EQ (w.store.undoDepth(), 0u);

    EXPECT_TRUE (commitCutLine (w.store, notes, w.view, w.line ({ xOfBeat (2.0), 250.0f }, { xOfBeat (2.0), 350.0f }), w.selection));
    EXPECT_EQ (w.store.getNotes().size(), 3u);
    EXPECT_EQ (w.selection.selectedNoteIds, std::set<int> { keep });
    EXPECT_EQ (w.selection.selectedNoteId, -1);
    EXPECT_TRUE (w.selection.selectedPointKeys.empty());
    EXPECT_EQ (w.store.undoDepth(), 1u);
    w.store.undo();
    EXPECT_EQ (w.store.getNotes().size(), 2u);

    // A line crossing nothing still counts as a cut stroke.
    EXPECT_TRUE (commitCutLine (w.store, w.store.getNotes(), w.view, w.line ({ xOfBeat (10.0), 100.0f }, { xOfBeat (10.0), 200.0f }), w.selection));
}
} // namespace
