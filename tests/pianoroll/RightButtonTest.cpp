#include "MouseTestSupport.h"

#include "pianoroll/interaction/DeferredGestures.h"

#include <gtest/gtest.h>

namespace
{
int countKind (const std::vector<RightPressAction>& actions, RightPressAction::Kind kind)
{
    return (int) std::count_if (actions.begin(), actions.end(), [kind] (const auto& a) { return a.kind == kind; });
}

TEST (RightButton, QuickDeleteDeletesUnderAQuarterSecondAndOpensOneMenuFromThen)
{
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
        for (const auto& a : actions)
            if (a.kind == RightPressAction::deleteNote)
                quickDeleteNote (store, selection, a.noteId);

        EXPECT_EQ (countKind (actions, RightPressAction::deleteNote), r.deletes) << r.heldMs;
        EXPECT_EQ (countKind (actions, RightPressAction::openNoteMenu), r.menus) << r.heldMs;
        EXPECT_EQ (store.getNotes().empty(), r.deletes == 1);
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
    press.pressOnPoint (id, 2, { 10.0f, 10.0f }, RightClickMode::quickDelete);
    clock.advance (100.0);
    EXPECT_EQ (press.tick().kind, RightPressAction::none);
    const auto a = press.release();
    ASSERT_EQ (a.kind, RightPressAction::deletePoint);
    quickDeletePoint (store, selection, a.noteId, a.pointIndex);
    EXPECT_DOUBLE_EQ (store.findNote (id)->lengthBeats, 1.0); // ends at its new last point
    EXPECT_EQ (store.undoDepth(), 1u);

    press.pressOnPoint (id, 1, { 10.0f, 10.0f }, RightClickMode::quickDelete);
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
