/*
 * Tests point insertion and box selection without an editor or a mouse. Insertion is given a note
 * list and an id and writes its result to the store, where the tests read it back. Box selection
 * takes a geometry and a note list and changes nothing but the selection passed in.
 */
#include "pianoroll/interaction/RollPointEditing.h"

#include "engine/Curves.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

namespace
{
// With x = 40 + 30 x beat, a note from beat 2 to 4 spans 100 to 160; the rectangles below depend
// on these numbers.
RollGeometry standardGeometry()
{
    RollGeometry g;
    g.width = 1000;
    g.height = 570; // rows of 20 px, 30 px per beat; note 60's row spans y 310..330
    return g;
}

TEST (RollPointEditing, InsertingOnAFlatNoteFramesThePoint)
{
    struct Row { double time; std::vector<double> times; };
    // The new point gets a zero point at each end, except at an end it almost touches: 0.005
    // leaves none at 0, and 0.995 none at 1.
    const Row rows[] = { { 0.5, { 0.0, 0.5, 1.0 } }, { 0.005, { 0.005, 1.0 } }, { 0.995, { 0.0, 0.995 } } };

    for (const auto& r : rows)
    {
        NoteStore store;
        const int id = store.addNote (makeNote (60, 0.0, 4.0));
        insertPitchPoint (store, store.getNotes(), id, r.time, 2.0);

        const auto note = store.findNote (id);
        ASSERT_EQ (note->pitchPoints.size(), r.times.size()) << r.time;
        for (size_t i = 0; i < r.times.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (note->pitchPoints[i].time, r.times[i]);
            EXPECT_DOUBLE_EQ (note->pitchPoints[i].value, r.times[i] == r.time ? 2.0 : 0.0);
        }
    }

    // A note that already bends only gains the point.
    NoteStore store;
    auto bent = makeNote (60, 0.0, 4.0);
    bent.pitchPoints = { pt (0.0, 0.0), pt (1.0, 1.0) };
    const int id = store.addNote (bent);
    insertPitchPoint (store, store.getNotes(), id, 0.5, 3.0);
    EXPECT_EQ (store.findNote (id)->pitchPoints.size(), 3u);

    // A note the store no longer has changes nothing.
    const auto before = store.changeCount();
    insertPitchPoint (store, NoteList {}, 999, 0.5, 1.0);
    EXPECT_EQ (store.changeCount(), before);
}

TEST (RollPointEditing, BoxSelectionByRectangleAndCurve)
{
    const auto g = standardGeometry();
    NoteList notes { makeNote (60, 2.0, 2.0), makeNote (60, 10.0, 2.0), makeNote (50, 2.0, 2.0) };
    notes[0].id = 1; // body x 100..160, y 310..330
    notes[1].id = 2;
    // Five rows of 20 px above the row's middle at 320 gives 220.
    notes[1].pitchPoints = { pt (0.0, 5.0), pt (1.0, 5.0) }; // drawn 100 px above its row: y 220
    notes[2].id = 3;
    notes[2].ghosted = true; // its row 510..530

    struct Row { const char* what; float x1, y1, x2, y2; std::set<int> expected; };
    // The body is shrunk by 2 px, so it starts at 102: a box ending there selects nothing, one
    // ending at 103 does.
    const Row rows[] = {
        { "touching only the outer 2 px", 0.0f, 0.0f, 102.0f, 600.0f, {} },
        { "inside the shrunk rectangle", 0.0f, 0.0f, 103.0f, 600.0f, { 1 } },
        { "corners in any order", 103.0f, 600.0f, 0.0f, 0.0f, { 1 } },
        { "crossing the bent note's row only", 330.0f, 305.0f, 400.0f, 335.0f, {} },
        { "crossing the bent curve", 330.0f, 215.0f, 400.0f, 225.0f, { 2 } },
        { "a ghost is never selected", 90.0f, 500.0f, 170.0f, 540.0f, {} },
    };

    for (const auto& r : rows)
    {
        RollSelection selection;
        // A leftover point key shows that a plain box clears the point selection even when it hits
        // no note.
        selection.selectedPointKeys = { { 9, 1u } };
        selectNotesInRect (g, notes, selection, r.x1, r.y1, r.x2, r.y2, false);
        EXPECT_EQ (selection.selectedNoteIds, r.expected) << r.what;
        EXPECT_EQ (selection.selectedNoteId, r.expected.empty() ? -1 : *r.expected.begin()) << r.what;
        EXPECT_TRUE (selection.selectedPointKeys.empty()) << r.what;
    }

    RollSelection kept;
    // Note 3 is a ghost, but an additive box keeps what was selected before and adds note 1.
    kept.selectedNoteIds = { 3 };
    kept.selectedPointKeys = { { 3, 1u } };
    selectNotesInRect (g, notes, kept, 0.0f, 0.0f, 103.0f, 600.0f, true);
    EXPECT_EQ (kept.selectedNoteIds, (std::set<int> { 1, 3 }));
    EXPECT_EQ (kept.selectedNoteId, 1);
    EXPECT_EQ (kept.selectedPointKeys.size(), 1u) << "additive keeps the point selection";
}

} // namespace
