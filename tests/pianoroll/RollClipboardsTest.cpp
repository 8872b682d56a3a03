// The roll's clipboards and the expression lane's keys as a user reaches them: notes and lane
// points chosen with the pointer, then Delete, Ctrl+C and Ctrl+V through the roll's keyPressed,
// and the note menus' Copy and Paste.

#include "pianoroll/view/PianoRollEditor.h"

#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/Points.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

namespace
{
class RollClipboards : public RollMouseFixture
{
protected:
    bool key (int code, int mods = 0)
    {
        return roll->keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), 0));
    }
    bool ctrlKey (char letter) { return key (letter, juce::ModifierKeys::ctrlModifier); }

    void expectCurve (const PointList& curve, const std::vector<std::pair<double, double>>& expected) const
    {
        ASSERT_EQ (curve.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR (curve[i].time, expected[i].first, 1.0e-9) << i;
            EXPECT_NEAR (curve[i].value, expected[i].second, 1.0e-9) << i;
        }
    }
};

TEST_F (RollClipboards, DeleteWithLanePointsSelectedRemovesThePointsAndKeepsTheNotes)
{
    const int id = store.createNote (60, 2.0, 4.0);
    const int other = store.createNote (64, 8.0, 2.0);
    store.setExpressionPoints (id, ExpressionKind::pressure, { pt (0.0, 0.2), pt (0.25, 0.4), pt (0.5, 0.6), pt (1.0, 0.2) });
    roll->syncNotesFromModel();

    click (at (3.0, 60)); // the note's curve shows in the lane
    ASSERT_EQ (roll->selection.selectedNoteId, id);
    openPressureLane();

    // A Ctrl box over the two middle points selects them.
    const auto ctrlLeft = withLeft (juce::ModifierKeys::ctrlModifier);
    press (lanePoint (id, 0.2, 0.7), ctrlLeft);
    drag (lanePoint (id, 0.6, 0.3), ctrlLeft);
    release (lanePoint (id, 0.6, 0.3));
    ASSERT_EQ (selectedLanePoints (roll->lane, store), (std::set<int> { 1, 2 }));
    const auto depth = store.undoDepth();

    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    ASSERT_NE (store.findNote (id), nullptr) << "Delete took the note, not the selected points";
    EXPECT_NE (store.findNote (other), nullptr);
    expectCurve (store.findNote (id)->pressurePoints, { { 0.0, 0.2 }, { 1.0, 0.2 } });
    EXPECT_TRUE (roll->lane.selectedLanePointKeys.empty());
    EXPECT_EQ (store.undoDepth(), depth + 1);

    roll->undo();
    EXPECT_EQ (store.findNote (id)->pressurePoints.size(), 4u) << "one undo brings both points back";
}

TEST_F (RollClipboards, LaneCtrlCCopiesTheRangeAndCtrlVPastesItAtTheLanesPasteCursor)
{
    const int source = store.createNote (60, 2.0, 4.0); // beats 2..6
    const int target = store.createNote (64, 8.0, 4.0); // beats 8..12, pressure flat at 1
    store.setExpressionPoints (source, ExpressionKind::pressure,
                               { pt (0.0, 0.2), pt (0.25, 0.4), pt (0.5, 0.6), pt (1.0, 0.2) });
    roll->syncNotesFromModel();

    click (at (3.0, 60));
    ASSERT_EQ (roll->selection.selectedNoteId, source);
    openPressureLane();

    // A right drag along the header row picks beats 3..5 of the source: note time 0.25..0.75.
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    press ({ xOfBeat (3.0), laneHeaderY() }, right);
    drag ({ xOfBeat (5.0), laneHeaderY() }, right);
    release ({ xOfBeat (5.0), laneHeaderY() });
    ASSERT_TRUE (roll->lane.laneSelection.active);
    EXPECT_TRUE (ctrlKey ('c'));

    // The target focused, a left press on the header row at its middle places the paste cursor.
    click (at (9.0, 64));
    ASSERT_EQ (roll->selection.selectedNoteId, target);
    click ({ xOfBeat (10.0), laneHeaderY() });
    ASSERT_TRUE (roll->lane.lanePasteCursor.set);
    const auto depth = store.undoDepth();
    EXPECT_TRUE (ctrlKey ('v'));

    // The copied half of the source curve (0.4 at its start, the 0.6 point, 0.4 at its end)
    // fills the target's second half, over its end point.
    EXPECT_EQ (store.getNotes().size(), 2u) << "the lane paste pasted notes";
    expectCurve (store.findNote (target)->pressurePoints, { { 0.0, 1.0 }, { 0.5, 0.4 }, { 0.75, 0.6 }, { 1.0, 0.4 } });
    EXPECT_EQ (store.undoDepth(), depth + 1);
}

TEST_F (RollClipboards, TheKeysAndTheNoteMenusShareOneNoteClipboard)
{
    store.createNote (60, 1.0, 1.0);
    store.createNote (64, 2.0, 1.0);
    roll->syncNotesFromModel();

    // Copied with Ctrl+C, pasted from a note's menu: both notes again, at the start marker.
    EXPECT_TRUE (ctrlKey ('a'));
    EXPECT_TRUE (ctrlKey ('c'));
    ASSERT_NO_FATAL_FAILURE (chooseFromNoteMenu (at (1.5, 60), "Paste  (Ctrl+V)"));
    auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[2].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[2].startBeat, 0.0);
    EXPECT_EQ (notes[3].noteNumber, 64);
    EXPECT_DOUBLE_EQ (notes[3].startBeat, 1.0);

    // Copied from one note's menu, pasted with Ctrl+V: that note alone.
    EXPECT_TRUE (ctrlKey ('d'));
    ASSERT_NO_FATAL_FAILURE (chooseFromNoteMenu (at (2.5, 64), "Copy  (Ctrl+C)"));
    EXPECT_TRUE (ctrlKey ('v'));
    notes = store.getNotes();
    ASSERT_EQ (notes.size(), 5u);
    EXPECT_EQ (notes[4].noteNumber, 64);
    EXPECT_DOUBLE_EQ (notes[4].startBeat, 0.0);

    // Cut from the menu, pasted by key: the same note comes back.
    EXPECT_TRUE (ctrlKey ('d'));
    ASSERT_NO_FATAL_FAILURE (chooseFromNoteMenu (at (1.5, 60), "Cut  (Ctrl+X)"));
    ASSERT_EQ (store.getNotes().size(), 4u);
    EXPECT_TRUE (ctrlKey ('v'));
    notes = store.getNotes();
    ASSERT_EQ (notes.size(), 5u);
    EXPECT_EQ (notes[4].noteNumber, 60);
}
} // namespace
