/*
 * Checks the tuning of pitch points on a bare NoteStore, without the roll or a dialog. The table
 * tunes one point for a root and a scale, compares its new value, then undoes it. The last test
 * covers the listing that turns pairs of note id and point index into notes at the points' own
 * pitch and beat.
 */
#include "transforms/Tune.h"

#include "generators/JustTuning.h"
#include "support/Points.h"

#include <gtest/gtest.h>

namespace
{
// `value` and `want` are semitones above the note's own pitch, 60, and `root` is a pitch class
// with C as 0. So 6.8 sounds 66.8, goes to 67, and with 2 cents more is wanted as 7.02.
struct TuneRow
{
    const char* name;
    double value;
    int root;
    int scale;
    double want;
};

class TunePointTable : public ::testing::TestWithParam<TuneRow> {};

TEST_P (TunePointTable, SnapsToTheSemitoneAndItsCorrection)
{
    const auto& row = GetParam();
    NoteStore store;
    NoteData note = makeNote (60, 2, 2);
    note.pitchPoints = { pt (0, 0), pt (0.5, row.value), pt (1, 0) };
    const int id = store.addNote (note);

    store.pushUndoSnapshot();
    tunePoints (store, store.getNotes(), { { id, 1 } }, row.root, row.scale);
    const auto& p = store.findNote (id)->pitchPoints[1];
    EXPECT_NEAR (p.value, row.want, 1e-9);
    EXPECT_DOUBLE_EQ (p.time, 0.5);

    store.undo();
    EXPECT_DOUBLE_EQ (store.findNote (id)->pitchPoints[1].value, row.value);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, TunePointTable,
    ::testing::Values (
        // Sounding 64.4: E, a major third above C, is 13.7 cents flat in just major.
        TuneRow { "MajorThirdAboveC", 4.4, 0, justMajor, 4.0 - 0.137 },
        // On the root's own pitch class the correction is 0.
        TuneRow { "OnTheRoot", 4.4, 4, justMajor, 4.0 },
        // A fifth above the root is 2 cents sharp in every table.
        TuneRow { "FifthMajor", 6.8, 0, justMajor, 7.02 },
        TuneRow { "FifthMinor", 6.8, 0, justMinor, 7.02 },
        TuneRow { "FifthPythagorean", 6.8, 0, pythagorean, 7.02 }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (TunePoints, PointNotesSoundWhereThePointsAre)
{
    NoteData a = makeNote (60, 2, 4);
    a.id = 5;
    a.pitchPoints = { pt (0, 0), pt (0.25, 4.4) };
    // Of the three pairs only the first names a point: note 5 has no point 7, and there is no note
    // 6. The point lies at beat 2 + 0.25 * 4 = 3 and sounds 60 + 4.4, listed as 64.
    const auto listed = tunePointNotes ({ a }, { { 5, 1 }, { 5, 7 }, { 6, 0 } });
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].note.noteNumber, 64);
    EXPECT_EQ (listed[0].note.id, 5);
    EXPECT_DOUBLE_EQ (listed[0].note.startBeat, 3.0);
    EXPECT_DOUBLE_EQ (listed[0].note.lengthBeats, 0.0);
    EXPECT_EQ (listed[0].ownerNoteNumber, 60);
}
} // namespace
