/*
 * Checks joining at three levels: joinCurve() works out the span and pitch curve from a plain list
 * of notes, joinNotes() replaces notes in a store with one, and joinSelectedPoints() merges
 * selected curve points, joining their notes where the points allow it. Point times are fractions
 * of the note's length and pitch values are semitones from its noteNumber, so a join has to
 * rescale both. A successful join on a store takes one undo step, and one that changes nothing
 * takes none.
 */
#include "transforms/Join.h"

#include "support/Points.h"
#include "tests/generators/PointAssertions.h"

#include <gtest/gtest.h>

namespace
{
struct JoinRow
{
    const char* name;
    // The order given does not matter: the first row lists the later note first and still expects
    // the earlier one's pitch and start.
    NoteList notes;
    int wantNote;
    double wantStart, wantLength;
    // Pairs of time and semitones measured from wantNote, so E (64) joined onto C (60) appears as
    // 4.
    std::vector<std::pair<double, double>> wantCurve;
};

class JoinCurveTable : public ::testing::TestWithParam<JoinRow> {};

TEST_P (JoinCurveTable, GlidesFromNoteToNote)
{
    const auto& row = GetParam();
    // Default settings give a glide of half a beat that lands exactly on the change of note.
    const auto curve = joinCurve (row.notes, JoinSettings {}, 42);
    ASSERT_TRUE (curve.has_value());
    EXPECT_EQ (curve->noteNumber, row.wantNote);
    EXPECT_DOUBLE_EQ (curve->startBeat, row.wantStart);
    EXPECT_DOUBLE_EQ (curve->lengthBeats, row.wantLength);
    expectCurve (curve->points, row.wantCurve);
}

// To check a row, multiply its times by wantLength. In EndGlidesBack, 0.125 and 0.25 of 4 beats
// are 0.5 and 1, the glide up to the second note's start; 0.375 and 0.5 are 1.5 and 2, the glide
// back to its end. Row names become part of the test names, so they must be unique and without
// spaces.
INSTANTIATE_TEST_SUITE_P (
    Cases, JoinCurveTable,
    ::testing::Values (
        // Flat on C, a glide over the half beat before E starts, then flat on E.
        JoinRow { "Consecutive", { makeNote (64, 1, 1), makeNote (60, 0, 1) }, 60, 0, 2,
                  { { 0, 0 }, { 0.25, 0 }, { 0.5, 4 }, { 1, 4 } } },
        // G's start departs at beat 0.5 and arrives at 1; C's end changes nothing.
        JoinRow { "Overlapping", { makeNote (60, 0, 2), makeNote (67, 1, 2) }, 60, 0, 3,
                  { { 0, 0 }, { 0.5 / 3, 0 }, { 1.0 / 3, 7 }, { 1, 7 } } },
        // A note ending under an earlier one of another pitch glides back to it.
        JoinRow { "EndGlidesBack", { makeNote (60, 0, 4), makeNote (62, 1, 1) }, 60, 0, 4,
                  { { 0, 0 }, { 0.125, 0 }, { 0.25, 2 }, { 0.375, 2 }, { 0.5, 0 }, { 1, 0 } } }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (JoinCurve, RandomGlidesRepeatWithTheirSeed)
{
    const NoteList notes { makeNote (60, 0, 2), makeNote (64, 2, 2), makeNote (67, 4, 2) };
    JoinSettings glide;
    glide.randomize = true;
    glide.randomMin = 0.01;
    glide.randomMax = 1.0;
    const auto first = joinCurve (notes, glide, 7);
    const auto again = joinCurve (notes, glide, 7);
    const auto other = joinCurve (notes, glide, 8);
    ASSERT_TRUE (first && again && other);
    ASSERT_EQ (first->points.size(), again->points.size());
    for (size_t i = 0; i < first->points.size(); ++i)
        EXPECT_EQ (first->points[i].time, again->points[i].time);
    // A different number of points already counts as a difference, and comparing sizes first keeps
    // the loop within both lists.
    bool differs = first->points.size() != other->points.size();
    for (size_t i = 0; ! differs && i < first->points.size(); ++i)
        differs = first->points[i].time != other->points[i].time;
    EXPECT_TRUE (differs);

    for (int position = 0; position < 16; ++position)
    {
        // Each position in the join has its own length, and all sixteen tried must stay within
        // randomMin and randomMax, ends included.
        const double t = joinGlideLength (glide, 7, position);
        EXPECT_GE (t, 0.01);
        EXPECT_LE (t, 1.0);
    }
}

TEST (JoinNotes, TheJoinedNoteKeepsTheFirstNotesTouchAndTheExpression)
{
    NoteStore store;
    NoteData c = makeNote (60, 0, 1, 90);
    c.releaseVelocity = 30;
    c.customColour = true;
    c.colourA = 0xff112233u;
    c.pressurePoints = { pt (0, 0.2), pt (1, 0.4) };
    // Set on the first note only, and the joined note must still carry it.
    c.pressureEdited = true;
    NoteData e = makeNote (64, 1, 1, 50);
    e.pressurePoints = { pt (0, 0.6), pt (1, 0.8) };
    const int cId = store.addNote (c);
    const int eId = store.addNote (e);

    const auto joined = joinNotes (store, { cId, eId }, JoinSettings {}, 42);
    ASSERT_TRUE (joined.has_value());
    EXPECT_EQ (store.undoDepth(), 1u);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    const auto& j = notes.front();
    // The returned id must name the note left in the store. The test does not fix whether it is
    // one of the old ids.
    EXPECT_EQ (j.id, *joined);
    EXPECT_EQ (j.velocity, 90);
    EXPECT_EQ (j.releaseVelocity, 30);
    EXPECT_TRUE (j.customColour);
    EXPECT_EQ (j.colourA, 0xff112233u);
    EXPECT_TRUE (j.pressureEdited);
    // Each note fills half of the two beats, so C's times 0 to 1 become 0 to 0.5 and E's become
    // 0.5 to 1. Both points at 0.5 stay, keeping the step from 0.4 to 0.6 instead of averaging it.
    expectCurve (j.pressurePoints, { { 0, 0.2 }, { 0.5, 0.4 }, { 0.5, 0.6 }, { 1, 0.8 } });
}

TEST (JoinNotes, NoUndoStepWhenNothingJoins)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    EXPECT_FALSE (joinNotes (store, { a }, JoinSettings {}, 42).has_value());
    // No note has the id 999, which leaves a single real note and nothing to join it with.
    EXPECT_FALSE (joinNotes (store, { a, 999 }, JoinSettings {}, 42).has_value());
    EXPECT_EQ (store.undoDepth(), 0u);
    EXPECT_EQ (store.getNotes().size(), 1u);
}

TEST (JoinPoints, LastAndFirstPointJoinTwoNotesHalfway)
{
    NoteStore store;
    NoteData a = makeNote (60, 0, 2, 80);
    a.pitchPoints = { pt (0, 0), pt (1, 1) };
    NoteData b = makeNote (62, 2, 2);
    // Measured from the first note's 60 these values are 2 and 5, hence the 5 that ends the joined
    // curve.
    b.pitchPoints = { pt (0, 0), pt (1, 3) };
    const int aId = store.addNote (a);
    const int bId = store.addNote (b);

    // Each selected entry is a note id and a point index: here the last point of a and the first
    // of b, which meet at beat 2.
    const auto result = joinSelectedPoints (store, { { aId, 1 }, { bId, 0 } });
    ASSERT_TRUE (result.changed);
    ASSERT_TRUE (result.joinedNoteId.has_value());
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    const auto& j = notes.front();
    EXPECT_EQ (j.noteNumber, 60);
    EXPECT_DOUBLE_EQ (j.startBeat, 0);
    EXPECT_DOUBLE_EQ (j.lengthBeats, 4);
    EXPECT_EQ (j.velocity, 80);
    // Merged at beat 2, halfway between 1 and 2 semitones.
    expectCurve (j.pitchPoints, { { 0, 0 }, { 0.5, 1.5 }, { 1, 5 } });
    // The selection moves to the merged point, under the joined note's id.
    EXPECT_EQ (result.selectedPoints, (std::set<std::pair<int, int>> { { j.id, 1 } }));
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST (JoinPoints, NothingMergedTakesNoUndoStep)
{
    NoteStore store;
    NoteData a = makeNote (60, 0, 1);
    a.pitchPoints = { pt (0, 0), pt (1, 1) };
    NoteData b = makeNote (62, 4, 1);
    // With three points, index 2 is the last and index 1 an inner one, which the two calls below
    // rely on.
    b.pitchPoints = { pt (0, 0), pt (0.5, 1), pt (1, 3) };
    const int aId = store.addNote (a);
    const int bId = store.addNote (b);

    // The note whose first point is selected ends before the other starts.
    EXPECT_FALSE (joinSelectedPoints (store, { { aId, 0 }, { bId, 2 } }).changed);
    // Inner points of two notes: nothing merges.
    EXPECT_FALSE (joinSelectedPoints (store, { { aId, 0 }, { bId, 1 } }).changed);
    EXPECT_EQ (store.undoDepth(), 0u);
    EXPECT_EQ (store.getNotes().size(), 2u);
}

TEST (JoinPoints, PointsOfOneNoteMergeAtTheirMean)
{
    NoteStore store;
    NoteData a = makeNote (60, 0, 4);
    a.pitchPoints = { pt (0, 0), pt (0.2, 1), pt (0.4, 2), pt (0.6, 3), pt (1, 0) };
    const int id = store.addNote (a);
    const auto result = joinSelectedPoints (store, { { id, 1 }, { id, 2 }, { id, 3 } });
    ASSERT_TRUE (result.changed);
    const auto& points = store.findNote (id)->pitchPoints;
    // Five points, less the three selected, plus the one that replaces them. Times 0.2, 0.4 and
    // 0.6 average 0.4, and values 1, 2 and 3 average 2.
    ASSERT_EQ (points.size(), 3u);
    EXPECT_NEAR (points[1].time, 0.4, 1e-12);
    EXPECT_NEAR (points[1].value, 2, 1e-12);
    EXPECT_EQ (result.selectedPoints, (std::set<std::pair<int, int>> { { id, 1 } }));
    EXPECT_EQ (store.undoDepth(), 1u);
}
} // namespace
