/*
 * Checks how a strum spreads the starts of a chord's notes over a short time. strumMoves gives a
 * new start and length per note id, while strummedNotes gives whole notes with their pitch curves.
 * Results are looked up by id or note number, so the tests don't depend on the order they come
 * back in.
 */
#include "transforms/Strum.h"

#include "support/Points.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Ids 1, 2, 3 are notes 64, 60, 67, so a strum that went by id or list position would fail the Up
// and Down rows.
NoteList chord (double start = 4, double length = 1)
{
    NoteList notes { makeNote (64, start, length), makeNote (60, start, length), makeNote (67, start, length) };
    for (int i = 0; i < 3; ++i)
        notes[(size_t) i].id = i + 1;
    return notes;
}

std::map<int, StrumMove> movesById (const std::vector<StrumMove>& moves)
{
    std::map<int, StrumMove> out;
    for (const auto& m : moves)
        out[m.id] = m;
    return out;
}

struct StrumRow
{
    const char* name;
    // 0 starts with the lowest note, 1 with the highest; the random test below uses 2.
    int direction;
    // True holds a note's end, so a later start shortens it; false holds its length, so the end
    // moves too.
    bool keepEnds;
    PointList curve;
    // note number -> (start, length)
    std::map<int, std::pair<double, double>> want;
};

class StrumTable : public ::testing::TestWithParam<StrumRow> {};

TEST_P (StrumTable, MovesEachNoteFromItsOwnStart)
{
    const auto& row = GetParam();
    StrumSettings request;
    request.amount = 0.125;
    request.direction = row.direction;
    request.keepEnds = row.keepEnds;
    request.curve = row.curve;

    const auto notes = chord();
    const auto moves = movesById (strumMoves (notes, { 1, 2, 3 }, request));
    ASSERT_EQ (moves.size(), 3u);
    for (const auto& n : notes)
    {
        const auto& [start, length] = row.want.at (n.noteNumber);
        EXPECT_DOUBLE_EQ (moves.at (n.id).startBeat, start) << n.noteNumber;
        EXPECT_DOUBLE_EQ (moves.at (n.id).lengthBeats, length) << n.noteNumber;
    }
}

// UpMaintain, worked: three notes share 0.125 beats evenly, so the delays are 0, 0.0625 and 0.125,
// and the middle length becomes 1 - 0.0625 = 0.9375. In a curve, 0 gives the full delay and -1
// none.
INSTANTIATE_TEST_SUITE_P (
    Cases, StrumTable,
    ::testing::Values (
        StrumRow { "UpMaintain", 0, true, {}, { { 60, { 4, 1 } }, { 64, { 4.0625, 0.9375 } }, { 67, { 4.125, 0.875 } } } },
        StrumRow { "DownMaintain", 1, true, {}, { { 67, { 4, 1 } }, { 64, { 4.0625, 0.9375 } }, { 60, { 4.125, 0.875 } } } },
        StrumRow { "UpExtend", 0, false, {}, { { 60, { 4, 1 } }, { 64, { 4.0625, 1 } }, { 67, { 4.125, 1 } } } },
        StrumRow { "CurveFlatAtZeroDelaysEveryNote", 0, false, { pt (0, 0), pt (1, 0) },
                   { { 60, { 4.125, 1 } }, { 64, { 4.125, 1 } }, { 67, { 4.125, 1 } } } },
        StrumRow { "CurveFlatAtMinusOneDelaysNone", 0, false, { pt (0, -1), pt (1, -1) },
                   { { 60, { 4, 1 } }, { 64, { 4, 1 } }, { 67, { 4, 1 } } } }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (Strum, MaintainKeepsTheEndOfANoteShorterThanTheAmount)
{
    StrumSettings request;
    // Four times the note length: a full delay would start a note after its own end, yet the end
    // must hold.
    request.amount = 1.0;
    const auto notes = chord (0, 0.25);
    for (const auto& m : strumMoves (notes, { 1, 2, 3 }, request))
        EXPECT_DOUBLE_EQ (m.startBeat + m.lengthBeats, 0.25) << m.id;
}

TEST (Strum, NothingForOneNoteOrATinyAmount)
{
    StrumSettings request;
    EXPECT_TRUE (strumMoves (chord(), { 1 }, request).empty());
    request.amount = 0.0005;
    EXPECT_TRUE (strumMoves (chord(), { 1, 2, 3 }, request).empty());
}

TEST (Strum, TwisterNumbersFollowTheFixedFormula)
{
    // mt19937 seeded 42 gives 1608637542 then 3421126067 first;
    // (3421126067 * 2^21 + floor (1608637542 / 2^11)) / 2^53:
    std::mt19937 generator (42u);
    // The second draw holds the high bits: 3421126067 / 2^32 is already about 0.79654. With the
    // draws swapped the result would be near 0.3745.
    EXPECT_DOUBLE_EQ (uniformFromTwister (generator), 0.7965429842878459);
}

TEST (Strum, RandomOrderRepeatsWithItsSeed)
{
    StrumSettings request;
    request.direction = 2;
    request.seed = 1234;
    const auto first = movesById (strumMoves (chord(), { 1, 2, 3 }, request));
    const auto again = movesById (strumMoves (chord(), { 1, 2, 3 }, request));
    request.seed = 99;
    const auto other = movesById (strumMoves (chord(), { 1, 2, 3 }, request));
    bool differs = false;
    for (int id = 1; id <= 3; ++id)
    {
        EXPECT_NEAR (first.at (id).startBeat, again.at (id).startBeat, 1e-12);
        EXPECT_GE (first.at (id).startBeat, 4.0);
        EXPECT_LT (first.at (id).startBeat, 4.125);
        differs = differs || first.at (id).startBeat != other.at (id).startBeat;
    }
    EXPECT_TRUE (differs);
}

TEST (Strum, ExtendMovesTheCurvesWithTheNote)
{
    auto notes = chord();
    notes[1].pitchPoints = { pt (0, 0), pt (0.5, 2), pt (1, 2) }; // note 60, moved last by Down
    StrumSettings request;
    request.direction = 1;
    request.keepEnds = false;
    const auto moved = strummedNotes (notes, { 1, 2, 3 }, request);
    for (const auto& n : moved)
    {
        if (n.noteNumber == 60)
        {
            EXPECT_DOUBLE_EQ (n.startBeat, 4.125);
            // Point times are fractions of the note's length, which is unchanged, so the time
            // stays 0.5 while its beat moves.
            EXPECT_DOUBLE_EQ (n.pitchPoints[1].time, 0.5);
        }
    }
}

TEST (Strum, MaintainKeepsCurvePointsOnTheirBeats)
{
    auto notes = chord();
    notes[2].pitchPoints = { pt (0, 0), pt (0.5, 2), pt (1, 2) }; // note 67, moved by 1/8 when Up
    StrumSettings request;
    const auto moved = strummedNotes (notes, { 1, 2, 3 }, request);
    for (const auto& n : moved)
    {
        if (n.noteNumber == 67)
        {
            // The point was on beat 4 + 0.5 * 1 = 4.5. With a start of 4.125 and a length of
            // 0.875, its time has to become 0.375 / 0.875, about 0.4286.
            EXPECT_DOUBLE_EQ (n.startBeat + n.pitchPoints[1].time * n.lengthBeats, 4.5);
        }
    }
}
} // namespace
