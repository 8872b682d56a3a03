/*
 * Checks what the right mouse button does on the piano roll, at three levels. The first tests
 * drive the press state and the erase helpers with a manual clock, the next ones hand a described
 * scene to the planning function and compare its decision, and the fixture tests send pointer
 * events to a whole editor. The settings object is shared by the tests, so each editor test sets
 * the right-click mode itself. Notes are created in the store first, and the roll is synced from
 * it before the first press.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/DeferredGestures.h"
#include "pianoroll/interaction/RightPressPlan.h"
#include "pianoroll/view/StampPanel.h"
#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/ManualPianoRollClock.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Counting, rather than looking for one match, lets a test notice a menu that two calls in a row
// have both asked for.
int countKind (const std::vector<RightPressAction>& actions, RightPressAction::Kind kind)
{
    return (int) std::count_if (actions.begin(), actions.end(), [kind] (const auto& a) { return a.kind == kind; });
}

TEST (RightButton, QuickDeleteDeletesUnderAQuarterSecondAndOpensOneMenuFromThen)
{
    // The limit belongs to the menu: 249 ms still deletes, exactly 250 ms opens the menu, and 900
    // ms opens one menu although two ticks and a release all have the chance to ask for it.
    struct Row { double heldMs; int deletes; int menus; };
    for (const Row& r : { Row { 249.0, 1, 0 }, Row { 250.0, 0, 1 }, Row { 900.0, 0, 1 } })
    {
        ManualPianoRollClock clock;
        NoteStore store;
        EditSelection selection;
        const int id = store.addNote (plainNote (60, 0.0, 1.0));
        selection.selectedNoteIds = { id };
        selection.selectedNoteId = id;

        RightButtonPress press (clock);
        press.pressOnNote (id, { 100.0f, 200.0f }, RightClickMode::quickDelete);
        clock.advance (r.heldMs);

        // Both timers check on every tick, then the button comes up.
        std::vector<RightPressAction> actions { press.tick(), press.tick(), press.release() };
        // The press only names the action. Carrying it out here, as the owner of a press would,
        // lets the store and the selection be checked together.
        for (const auto& a : actions)
            if (a.kind == RightPressAction::deleteNote)
                quickDeleteNote (store, selection, a.noteId);

        EXPECT_EQ (countKind (actions, RightPressAction::deleteNote), r.deletes) << r.heldMs;
        EXPECT_EQ (countKind (actions, RightPressAction::openNoteMenu), r.menus) << r.heldMs;
        EXPECT_EQ (store.getNotes().empty(), r.deletes == 1);
        // Adding the note took no undo step, so the depth equals the number of deletions: 1 in the
        // first row, 0 in the others.
        EXPECT_EQ (store.undoDepth(), (size_t) r.deletes);
        if (r.deletes == 1)
        {
            EXPECT_TRUE (selection.selectedNoteIds.empty());
            EXPECT_EQ (selection.selectedNoteId, -1);
            store.undo();
            EXPECT_EQ (store.getNotes().size(), 1u);
        }
        for (const auto& a : actions)
        {
            if (a.kind == RightPressAction::openNoteMenu)
            {
                EXPECT_EQ (a.position, juce::Point<float> (100.0f, 200.0f));
            }
        }
    }
}

TEST (RightButton, QuickDeleteOfAPointWaitsForTheReleaseAndIsDisarmedByADrag)
{
    ManualPianoRollClock clock;
    NoteStore store;
    EditSelection selection;
    const int id = store.addNote (bentNote (60, 0.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));

    RightButtonPress press (clock);
    // Index 2 is the last of the three points. At 100 ms the tick still answers nothing, because
    // the deletion is held back until the release and can be called off before then.
    press.pressOnPoint (id, 2, { 10.0f, 10.0f }, RightClickMode::quickDelete);
    clock.advance (100.0);
    EXPECT_EQ (press.tick().kind, RightPressAction::none);
    const auto a = press.release();
    ASSERT_EQ (a.kind, RightPressAction::deletePoint);
    quickDeletePoint (store, selection, a.noteId, a.pointIndex);
    // With the point at 1.0 gone, the one at 0.5 ends the note: 0.5 of 2 beats is 1 beat.
    EXPECT_DOUBLE_EQ (store.findNote (id)->lengthBeats, 1.0); // ends at its new last point
    EXPECT_EQ (store.undoDepth(), 1u);

    press.pressOnPoint (id, 1, { 10.0f, 10.0f }, RightClickMode::quickDelete);
    // 5 px makes the press a drag. The 300 ms that follow are past the 250 ms limit, so this also
    // shows that a dragged press gives neither a menu from the tick nor a deletion from the
    // release.
    press.drag (5.0f);
    clock.advance (300.0);
    EXPECT_EQ (press.tick().kind, RightPressAction::none);
    EXPECT_EQ (press.release().kind, RightPressAction::none);
}

TEST (RightButton, ContextMenuOpensOnReleaseUnlessDraggedMoreThanFourPixels)
{
    struct Row { float dragged; RightPressAction::Kind kind; };
    for (const Row& r : { Row { 0.0f, RightPressAction::openNoteMenu }, Row { 4.0f, RightPressAction::openNoteMenu },
                          Row { 4.5f, RightPressAction::none } })
    {
        ManualPianoRollClock clock;
        RightButtonPress press (clock);
        press.pressOnNote (3, { 50.0f, 60.0f }, RightClickMode::contextMenu);
        press.drag (r.dragged);
        // A full second is far beyond the quick-delete limit. In context menu mode the time held
        // must not matter, only the distance dragged.
        clock.advance (1000.0);
        EXPECT_EQ (press.tick().kind, RightPressAction::none); // nothing opens while held
        const auto a = press.release();
        EXPECT_EQ (a.kind, r.kind) << r.dragged;
        EXPECT_EQ (press.release().kind, RightPressAction::none); // never twice
    }

    ManualPianoRollClock clock;
    RightButtonPress press (clock);
    press.pressOnPoint (3, 1, { 5.0f, 6.0f }, RightClickMode::contextMenu);
    const auto a = press.release();
    EXPECT_EQ (a.kind, RightPressAction::openPointMenu);
    EXPECT_EQ (a.pointIndex, 1);
}

TEST (RightButton, EraseStrokeIsOneUndoStep)
{
    NoteStore store;
    EditSelection selection;
    const NoteList before = { plainNote (60, 0, 1), plainNote (62, 1, 1), plainNote (64, 2, 1) };
    std::vector<int> ids;
    for (const auto& n : before)
        ids.push_back (store.addNote (n));

    // One stroke object spans the three deletions, which is what joins them into a single undo
    // step. The one undo at the end therefore has to bring back all three notes.
    EraseStroke stroke;
    EXPECT_FALSE (stroke.eraseAt (store, selection, -1));
    EXPECT_EQ (store.undoDepth(), 0u); // crossing nothing takes no step
    for (int id : ids)
        EXPECT_TRUE (stroke.eraseAt (store, selection, id));
    stroke.end();
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_EQ (store.undoDepth(), 1u);
    store.undo();
    EXPECT_EQ (store.getNotes().size(), 3u);
}
} // namespace

//==============================================================================
// What a right press decides from what lies under it, tool by tool.
namespace
{
// Each row starts from a default scene and sets just what its case needs. Many rows set two or
// more things that compete for the same press, so the expected kind shows which rule comes first.
// A change in the order of the rules should fail here under the name of the case it breaks.
TEST (RightPressPlanning, TheFirstRuleThatHoldsDecides)
{
    using K = RightPressPlan::Kind;
    struct Row
    {
        const char* name;
        std::function<void (RightPressScene&)> scene;
        K kind;
        // In each of these, -1 means that the plan names no such thing.
        int noteId, pointIndex, cameraPoint;
    };
    // Rows that don't call this rely on the scene's default mode, which has to be one where the
    // stamp waits for the release.
    const auto quickDelete = [] (RightPressScene& s) { s.rightClickMode = RightClickMode::quickDelete; };
    // Read together, the rows give an order. The stamp's quick delete comes before the multi-note
    // menu, and so does a ghost's popup; the multi-note menu in turn comes before the camera
    // tool's removal of a path point. A pitch point comes before its note. The note named by the
    // multi-note menu is the one pressed, if there is one: with 3 and 8 selected, a press on 8
    // names 8, while a press between them names 3.
    const Row rows[] = {
        { "stamp quick delete beats the multi-note menu",
          [&] (auto& s) { quickDelete (s); s.stampTool = true; s.noteUnder = 5; s.selectedNoteIds = { 5, 6 }; },
          K::deleteAtPress, 5, -1, -1 },
        { "stamp quick delete on empty ground erases from there",
          [&] (auto& s) { quickDelete (s); s.stampTool = true; s.nearCameraPoint = 0; }, K::deleteAtPress, -1, -1, -1 },
        { "the stamp's context menu waits like any tool's",
          [] (auto& s) { s.stampTool = true; s.noteUnder = 5; }, K::onNote, 5, -1, -1 },
        { "a ghost alone under the press", [] (auto& s) { s.ghostUnder = 9; s.selectedNoteIds = { 9, 2 }; },
          K::ghostPopup, 9, -1, -1 },
        { "an LFO wave counts as its note before a ghost", [] (auto& s) { s.ghostUnder = 9; s.lfoWaveNote = 7; },
          K::onNote, 7, -1, -1 },
        { "a note of the multi-selection", [] (auto& s) { s.noteUnder = 8; s.selectedNoteIds = { 3, 8 }; },
          K::multiNoteMenu, 8, -1, -1 },
        { "between the selected notes inside their box: the lowest id",
          [] (auto& s) { s.insideSelectionBox = true; s.selectedNoteIds = { 8, 3 }; }, K::multiNoteMenu, 3, -1, -1 },
        { "an unselected note outside the box", [] (auto& s) { s.noteUnder = 4; s.selectedNoteIds = { 3, 8 }; },
          K::onNote, 4, -1, -1 },
        { "one selected note is no multi-selection",
          [] (auto& s) { s.insideSelectionBox = true; s.selectedNoteIds = { 3 }; }, K::emptyGround, -1, -1, -1 },
        { "the cut tool only deselects", [] (auto& s) { s.cutTool = true; s.noteUnder = 4; s.pointUnder = { 4, 0 }; },
          K::deselect, -1, -1, -1 },
        { "the camera tool removes the nearest path point",
          [] (auto& s) { s.cameraTool = true; s.noteUnder = 4; s.nearCameraPoint = 2; }, K::removeCameraPoint, -1, -1, 2 },
        { "the camera tool far from the path deselects", [] (auto& s) { s.cameraTool = true; s.noteUnder = 4; },
          K::deselect, -1, -1, -1 },
        { "the camera tool on the multi-selection opens its menu",
          [] (auto& s) { s.cameraTool = true; s.noteUnder = 3; s.selectedNoteIds = { 3, 8 }; s.nearCameraPoint = 0; },
          K::multiNoteMenu, 3, -1, -1 },
        { "a pitch point before its note", [] (auto& s) { s.noteUnder = 4; s.pointUnder = { 4, 1 }; },
          K::onPoint, 4, 1, -1 },
        { "empty ground near a camera point removes it", [] (auto& s) { s.nearCameraPoint = 1; },
          K::emptyGround, -1, -1, 1 },
        { "empty ground erases", [] (auto&) {}, K::emptyGround, -1, -1, -1 },
    };

    for (const auto& r : rows)
    {
        RightPressScene scene;
        r.scene (scene);
        const auto plan = planRightPress (scene);
        EXPECT_EQ (plan.kind, r.kind) << r.name;
        EXPECT_EQ (plan.noteId, r.noteId) << r.name;
        EXPECT_EQ (plan.pointIndex, r.pointIndex) << r.name;
        EXPECT_EQ (plan.cameraPoint, r.cameraPoint) << r.name;
    }
}

TEST (RightPressPlanning, TheSelectionBoxCoversWholeRowsAndCameraPointsCountUnder14Pixels)
{
    // 60 px a beat from x 40, 20 px rows with note 72's row on top at y 70.
    RollGeometry g;
    g.width = 1960;
    g.height = 570;
    // The scale is pinned first because the pixel values expected below are worked out from it. If
    // the geometry's defaults change, the test stops here instead of failing on each edge of the
    // box.
    ASSERT_FLOAT_EQ (g.pixelsPerBeat(), 60.0f);
    ASSERT_FLOAT_EQ (g.rowHeight(), 20.0f);

    SelectionBounds b;
    b.minBeat = 1.0;
    b.maxBeat = 3.0;
    b.minPitch = 59.6; // a bent note reaching below its row: the box takes row 59 whole
    b.maxPitch = 64.5; // and row 65 above
    const auto box = rightPressSelectionBox (g, b);
    // Beat 1 lies at 40 + 1 * 60 = 100 and beat 3 at 40 + 3 * 60 = 220. Sideways the box follows
    // the beats exactly; only its height is widened to whole rows.
    EXPECT_FLOAT_EQ (box.getX(), 100.0f);
    EXPECT_FLOAT_EQ (box.getRight(), 220.0f);
    // Pitch 64.5 goes up to row 65, whose top is 70 + 7 * 20 = 210. Pitch 59.6 goes down to row
    // 59, whose top is 330, and the extra 20 takes in that row's full height, down to 350.
    EXPECT_FLOAT_EQ (box.getY(), 70.0f + 20.0f * (72 - 65));
    EXPECT_FLOAT_EQ (box.getBottom(), 70.0f + 20.0f * (72 - 59) + 20.0f);

    const std::vector<juce::Point<float>> points { { 0.0f, 0.0f }, { 13.0f, 0.0f }, { 0.0f, 10.0f } };
    EXPECT_EQ (nearestPointWithin (points, { 0.0f, 14.0f }, 14.0f), 2); // 4 px beats 14 px
    // The point at x 13 is 13.5 px away here, just inside the limit.
    EXPECT_EQ (nearestPointWithin (points, { 26.5f, 0.0f }, 14.0f), 1);
    EXPECT_EQ (nearestPointWithin (points, { 27.0f, 0.0f }, 14.0f), -1); // 14 px exactly is not closer
    // An empty list gives the same -1 as a list with no point near enough.
    EXPECT_EQ (nearestPointWithin ({}, { 0.0f, 0.0f }, 14.0f), -1);
}
} // namespace

//==============================================================================
// The right button as the roll runs it, with the tools other than the pencil and the point tool.
namespace
{
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
// For a right press or drag made while the left button is still held, as in the middle of a brush
// stroke.
const auto bothButtons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier);
using Tool = PianoRollEditor::Tool;

// The shared roll fixture, with a fresh document per case and undo steps counted from a mark.
class RightButtonRoll : public RollMouseFixture
{
protected:
    // Lets one test run through several tools without a note, menu or selection left over from the
    // tool before. It doesn't sync the roll, so a test creates its notes after this call and then
    // calls syncNotesFromModel() itself.
    void reset (int tool)
    {
        store.replaceAll ({});
        menus.clear();
        roll->selection.clear();
        roll->currentTool = tool;
    }

    // Undo steps taken since the last mark().
    void mark() { undoMark = store.undoDepth(); }
    // The difference is unsigned and would wrap to a huge number if an undo took the depth below
    // the mark. Count the steps before calling undo(), and call mark() again before counting
    // further ones.
    size_t steps() const { return store.undoDepth() - undoMark; }

    // An empty model gives an empty text, so a test fails on the comparison and not on reading a
    // missing first row.
    static juce::String firstItemText (const MenuModel& model) { return model.empty() ? juce::String() : model[0].text; }
    static bool hasText (const MenuModel& model, const juce::String& text)
    {
        return std::any_of (model.begin(), model.end(), [&] (const MenuRow& row) { return row.text == text; });
    }

    size_t undoMark = 0;
};

// Names the tool in a failure's trace. The tool's value is the index, so the names have to stay in
// the order of the Tool values, and a new tool needs its name added here.
const char* toolName (int tool)
{
    static const char* names[] = { "pencil", "point", "select", "cut", "brush", "stamp", "perform", "camera" };
    return names[tool];
}

TEST_F (RightButtonRoll, ContextMenuOpensAtTheReleaseWithEveryNoteToolAndAFivePixelDragDisarmsIt)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    for (const int tool : { Tool::select, Tool::brush, Tool::stamp, Tool::perform })
    {
        for (const float moved : { 0.0f, 4.0f, 5.0f })
        {
            SCOPED_TRACE (juce::String (toolName (tool)) + ", moved " + juce::String (moved) + " px");
            reset (tool);
            const int id = store.createNote (60, 1.0, 2.0);
            mark();
            roll->syncNotesFromModel();

            const auto p = at (2.0, 60);
            press (p, rightButton);
            // 600 ms is long enough to open the menu in quick-delete mode. Running the long-press
            // check with that time on the clock shows that context menu mode ignores it.
            clock.advance (600.0);
            roll->processPendingLongPress();
            EXPECT_TRUE (menus.empty()) << "nothing opens while the button is held";
            const auto end = p + juce::Point<float> (moved, 0.0f);
            drag (end, rightButton);
            release (end, rightButton);

            EXPECT_EQ (store.getNotes().size(), 1u);
            EXPECT_EQ (steps(), 0u);
            if (moved <= 4.0f)
            {
                ASSERT_EQ (menus.size(), 1u);
                // The menu belongs to the place where the button went down. In the 4 px case the
                // release is elsewhere, so the two can be told apart.
                EXPECT_EQ (menus[0].position, p);
                EXPECT_TRUE (hasText (menus[0].model, "Delete 1 note")) << "the note menu";
                // Nothing was selected after reset(), so the note under the press has been
                // selected along the way.
                EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { id });
            }
            else
            {
                EXPECT_TRUE (menus.empty());
            }
        }
    }
}

TEST_F (RightButtonRoll, QuickDeleteDeletesBefore250MsAndOpensOneMenuFromThenExceptTheStampWhichDeletesAtThePress)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::quickDelete;
    for (const int tool : { Tool::select, Tool::brush, Tool::stamp, Tool::perform })
    {
        for (const double heldMs : { 249.0, 250.0 })
        {
            SCOPED_TRACE (juce::String (toolName (tool)) + ", held " + juce::String (heldMs) + " ms");
            reset (tool);
            store.createNote (60, 1.0, 2.0);
            mark();
            roll->syncNotesFromModel();

            press (at (2.0, 60), rightButton);
            const bool stamp = tool == Tool::stamp;
            EXPECT_EQ (store.getNotes().empty(), stamp) << "only the stamp deletes at the press";
            clock.advance (heldMs);
            roll->processPendingLongPress(); // the editor's timer
            release (at (2.0, 60), rightButton);
            // A second check after the release would bring out a menu opened twice or one opened
            // for a press that is already over.
            roll->processPendingLongPress();

            // The time held doesn't count for the stamp, whose note went at the press: even at 250
            // ms it gives one undo step and no menu, where the other tools give a menu and no
            // step.
            const bool deletes = stamp || heldMs < 250.0;
            EXPECT_EQ (store.getNotes().empty(), deletes);
            EXPECT_EQ (steps(), deletes ? 1u : 0u);
            EXPECT_EQ (menus.size(), deletes ? 0u : 1u);
            if (deletes)
            {
                roll->undo();
                EXPECT_EQ (store.getNotes().size(), 1u);
            }
        }
    }
}

TEST_F (RightButtonRoll, TheStampsQuickDeleteGoesOnErasingAlongTheDragInTheSameUndoStep)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::quickDelete;
    reset (Tool::stamp);
    const int first = store.createNote (60, 1.0, 1.0);
    const int second = store.createNote (60, 3.0, 1.0);
    const int kept = store.createNote (64, 3.0, 1.0);
    store.addPitchPoint (kept, 0.5, 0.0);
    mark();
    roll->selection.selectedNoteIds = { first, second };
    roll->selection.selectedNoteId = first;
    selectPitchPoints (roll->selection, roll->noteStore, { { kept, 0 } });
    roll->syncNotesFromModel();

    // On a note of a two-note selection: no multi-note menu, the note goes at once.
    press (at (1.5, 60), rightButton);
    EXPECT_EQ (store.findNote (first), nullptr);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { second });
    // The single id falls back to -1 and doesn't pass to the second note, although that one is
    // still in the set.
    EXPECT_EQ (roll->selection.selectedNoteId, -1);
    EXPECT_EQ (selectedPitchPoints (store, roll->selection.selectedPointKeys).size(), 1u) << "another note's points stay selected";
    // The drag runs along row 60 from beat 1.5 to 3.5. It ends on the second note, which covers
    // beats 3 to 4, and stays clear of the one on row 64.
    drag (at (3.5, 60), rightButton);
    release (at (3.5, 60), rightButton);

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].id, kept);
    EXPECT_TRUE (menus.empty());
    EXPECT_EQ (steps(), 1u);
    roll->undo();
    EXPECT_EQ (store.getNotes().size(), 3u);

    // On empty ground nothing goes and no step is taken, but the drag still erases.
    mark();
    roll->syncNotesFromModel();
    // Beat 7 is past the end of the note on row 64, which covers beats 3 to 4, so the press itself
    // has nothing to erase. The drag back to beat 3.5 then reaches that note.
    const auto emptyGround = at (7.0, 64);
    ASSERT_FALSE (StampPanel::layout (roll->stampPanel, StampPanel::leftFor ((float) roll->getWidth())).panel.contains (emptyGround))
        << "the stamp panel would take the press";
    press (emptyGround, rightButton);
    EXPECT_EQ (steps(), 0u);
    drag (at (3.5, 64), rightButton);
    release (at (3.5, 64), rightButton);
    EXPECT_EQ (store.findNote (kept), nullptr);
    EXPECT_EQ (store.getNotes().size(), 2u);
    EXPECT_EQ (steps(), 1u);
}

TEST_F (RightButtonRoll, ABrushStrokeGoesOnThroughARightPressAndReleaseAndEndsWithTheLeftButton)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    reset (Tool::brush);
    const int other = store.createNote (62, 2.0, 1.0); // under the stroke's path
    mark();
    roll->syncNotesFromModel();

    // The four moves draw a rising line from pitch 60 at beat 1 to pitch 61 at beat 2.
    press (at (1.0, 60), leftButton);
    for (int i = 1; i <= 4; ++i)
        drag (at (1.0 + i / 4.0, 60.0 + i / 4.0), leftButton);
    // A copy, to show below that the right press adds no point to the stroke and changes none.
    const auto pointsBefore = roll->gestures.brushStroke.points;

    // The right button comes down over a note: no menu is armed, nothing is selected.
    const auto over = at (2.25, 62);
    // The event carries both buttons because the left one is still down. That is what sets this
    // press apart from a right press on its own, which ends a stroke left behind.
    auto rightDown = pointer (over.x, over.y, bothButtons, pressedAt);
    roll->pointerDown (rightDown);
    EXPECT_TRUE (roll->gestures.brushStroke.active);
    EXPECT_EQ (roll->gestures.brushStroke.points, pointsBefore);
    EXPECT_FALSE (roll->selection.isNoteSelected (other));

    // Held with the left, the right button keeps the stroke level at its nearest whole note.
    drag (at (2.5, 63), bothButtons);
    ASSERT_FALSE (roll->gestures.brushStroke.points.empty());
    // The stroke had reached pitch 61 when the right button came down. The pointer is now at 63,
    // yet the last point stays at 61.
    EXPECT_DOUBLE_EQ (roll->gestures.brushStroke.points.back().second, 61.0);

    // The right button comes up: the release silences the audition like every release, and the
    // stroke goes on.
    link.queued.clear();
    release (at (2.5, 63), bothButtons, leftButton);
    EXPECT_TRUE (roll->gestures.brushStroke.active);
    EXPECT_EQ (store.getNotes().size(), 1u);
    EXPECT_EQ (steps(), 0u);
    EXPECT_TRUE (menus.empty());
    // The queue was emptied just before the release, so the all-notes-off at its end can't be left
    // from an earlier audition.
    ASSERT_GE (link.queued.size(), 2u);
    EXPECT_TRUE (link.queued.back().isAllNotesOff());

    for (int i = 1; i <= 6; ++i)
        drag (at (2.5 + i / 4.0, 61.0 + i / 4.0), leftButton);
    release (at (4.0, 62.5), leftButton);

    // One note from the stroke's first point to its last, the stroke's right-button stretch included.
    EXPECT_FALSE (roll->gestures.brushStroke.active);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    // The order of the notes in the store isn't relied on: the new note is whichever one isn't the
    // note created at the start.
    const auto& made = notes[0].id == other ? notes[1] : notes[0];
    EXPECT_DOUBLE_EQ (made.startBeat, 1.0);
    // The stroke went from beat 1 to beat 4, which is 3 beats. The positions passed through float
    // pixels on the way, hence the tolerance.
    EXPECT_NEAR (made.lengthBeats, 3.0, 1e-4);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { made.id });
    EXPECT_EQ (steps(), 1u);
    EXPECT_TRUE (menus.empty());
}

TEST_F (RightButtonRoll, BetweenTheNotesOfAMultiSelectionTheMenuOpensForTheLowestIdWithEveryTool)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    for (const int tool : { Tool::select, Tool::brush, Tool::camera, Tool::perform })
    {
        SCOPED_TRACE (toolName (tool));
        reset (tool);
        const int low = store.createNote (60, 1.0, 1.0);
        const int high = store.createNote (64, 3.0, 1.0);
        mark();
        roll->selection.selectedNoteIds = { low, high };
        roll->syncNotesFromModel();

        // Inside the box from beat 1 to 4 and rows 64 down to 60, on no note: at once.
        press (at (2.5, 62), rightButton);
        ASSERT_EQ (menus.size(), 1u);
        EXPECT_EQ (firstItemText (menus[0].model), "Delete 2 notes");
        release (at (2.5, 62), rightButton);
        // The menu came with the press, so the release must not open a second one.
        EXPECT_EQ (menus.size(), 1u);
        // Stands for the user's choice in the menu. Both notes have to go, though the menu was
        // opened for just one id.
        menus[0].onResult (MultiNoteMenuItem::deleteNotes);
        EXPECT_TRUE (store.getNotes().empty());
        roll->undo();
        ASSERT_EQ (store.getNotes().size(), 2u);

        // Outside the box: the selection is cleared and nothing opens.
        menus.clear();
        roll->selection.selectedNoteIds = { low, high };
        // The box ends at beat 4, so beat 6 is outside it even though row 62 lies between the two
        // notes.
        press (at (6.0, 62), rightButton);
        release (at (6.0, 62), rightButton);
        EXPECT_TRUE (menus.empty());
        EXPECT_TRUE (roll->selection.selectedNoteIds.empty());
    }
}

TEST_F (RightButtonRoll, AGhostNoteAnswersWithItsPopupEvenInsideAMultiSelection)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    reset (Tool::select);
    const int ghost = store.createNote (60, 1.0, 1.0);
    const int plain = store.createNote (64, 3.0, 1.0);
    store.setGhosted (ghost, true);
    mark();
    // With both notes selected, the press below also meets the conditions for the multi-note menu.
    // The first item's text tells which of the two menus was opened.
    roll->selection.selectedNoteIds = { ghost, plain };
    roll->syncNotesFromModel();

    press (at (1.5, 60), rightButton);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (firstItemText (menus[0].model), "Unghost Note");
    release (at (1.5, 60), rightButton);
    // Result 1 takes the ghost flag away and leaves the note itself in the store.
    menus[0].onResult (1);
    ASSERT_NE (store.findNote (ghost), nullptr);
    EXPECT_FALSE (store.findNote (ghost)->ghosted);
}

TEST_F (RightButtonRoll, ARightPressOnEmptyGroundNearACameraPointRemovesItWithAnyToolInsteadOfErasing)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    for (const int tool : { Tool::select, Tool::brush, Tool::camera })
    {
        SCOPED_TRACE (toolName (tool));
        reset (tool);
        store.createNote (60, 2.0, 1.0);
        mark();
        roll->syncNotesFromModel();
        // The presses near the camera path are made at the middle height of the note area and the
        // two points get only a time, so the 10 px and 14 px below are meant as sideways
        // distances.
        const float centreY = roll->getNoteAreaBounds().getCentreY();
        PitchPoint a, b;
        a.time = 1.0;
        b.time = 5.0;
        roll->view.cameraPath = { a, b };

        // 10 px from the first point; the drag would cross the note at beat 2.
        const juce::Point<float> nearA { xOfBeat (1.0) + 10.0f, centreY };
        press (nearA, rightButton);
        ASSERT_EQ (roll->view.cameraPath.size(), 1u);
        EXPECT_DOUBLE_EQ (roll->view.cameraPath[0].time, 5.0);
        drag ({ xOfBeat (2.5), yOfPitch (60) }, rightButton);
        release ({ xOfBeat (2.5), yOfPitch (60) }, rightButton);
        EXPECT_EQ (store.getNotes().size(), 1u) << "removing a point starts no erase drag";
        EXPECT_EQ (steps(), 0u) << "the camera path is view state";

        // 14 px away is not near: the camera tool deselects, the others erase what they cross.
        const juce::Point<float> farFromB { xOfBeat (5.0) + 14.0f, centreY };
        // The note is selected first so that the clearing can be seen with each tool. It has to
        // happen at the press, before a drag has erased anything.
        roll->selection.selectedNoteIds = { store.getNotes()[0].id };
        press (farFromB, rightButton);
        EXPECT_EQ (roll->view.cameraPath.size(), 1u);
        EXPECT_TRUE (roll->selection.selectedNoteIds.empty());
        drag ({ xOfBeat (2.5), yOfPitch (60) }, rightButton);
        release ({ xOfBeat (2.5), yOfPitch (60) }, rightButton);
        EXPECT_EQ (store.getNotes().empty(), tool != Tool::camera);
        EXPECT_TRUE (menus.empty());
    }
}

TEST_F (RightButtonRoll, ARightPressOnAPointOfAMultiPointSelectionKeepsItAndTheQuickDeleteTakesThatPointAlone)
{
    reset (Tool::select);
    const int id = store.addNote (bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    roll->syncNotesFromModel();
    const auto middle = at (2.0, 62); // half way along, two rows up

    // Context Menu: the menu counts both selected points.
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    // The point pressed below is index 1, one of the two selected here. A press that selected it
    // afresh would leave one point, and the menu would no longer count two.
    selectPitchPoints (roll->selection, roll->noteStore, { { id, 0 }, { id, 1 } });
    press (middle, rightButton);
    release (middle, rightButton);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (firstItemText (menus[0].model), "Delete 2 Points");
    EXPECT_EQ (selectedPitchPoints (store, roll->selection.selectedPointKeys).size(), 2u);

    // Quick Delete: a click under 250 ms deletes the pressed point, one undo step.
    AppSettings::getInstance().rightClickMode = RightClickMode::quickDelete;
    menus.clear();
    mark();
    press (middle, rightButton);
    clock.advance (100.0);
    roll->processPendingLongPress();
    release (middle, rightButton);
    ASSERT_NE (store.findNote (id), nullptr);
    EXPECT_EQ (store.findNote (id)->pitchPoints.size(), 2u);
    // Point 0 stays selected while the pressed point leaves the selection. The former point 2
    // moves up to index 1 and must not inherit the selection of the point that was deleted there.
    EXPECT_EQ (selectedPitchPoints (store, roll->selection.selectedPointKeys), (std::set<std::pair<int, int>> { { id, 0 } }));
    EXPECT_EQ (steps(), 1u);
    EXPECT_TRUE (menus.empty());
}

TEST_F (RightButtonRoll, ABrushStrokeLeftWithoutItsReleaseGivesWayToTheNextRightPress)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    reset (Tool::brush);
    const int id = store.createNote (64, 3.0, 1.0);
    roll->syncNotesFromModel();

    press (at (1.0, 60), leftButton);
    drag (at (2.0, 61), leftButton);
    // The left release never arrives; the next press is the right button alone.
    press (at (3.5, 64), rightButton);
    // The right press came without the left button, so the stroke can't still be in progress. It
    // is dropped without making a note, and the press goes on to select the note under it and open
    // its menu as usual.
    EXPECT_FALSE (roll->gestures.brushStroke.active);
    release (at (3.5, 64), rightButton);
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (store.getNotes().size(), 1u) << "the stale stroke made no note";
}
} // namespace
