/*
 * Checks the chord tables used for stamping, and the naming of chords and keys from the notes in a
 * song. Stamp chords are lists of semitone intervals grouped in families, which can be inverted.
 * The naming side works on pitch classes 0 to 11: a set of them gives a chord name, and a
 * histogram of them gives the best three keys. The text tests at the end run both together, with
 * notes at the playhead giving the chord and those before it the key.
 */
#include "generators/ChordRecognition.h"
#include "generators/StampChords.h"

#include "support/Points.h"

#include <gtest/gtest.h>

namespace
{
TEST (StampChords, FamiliesAndOutOfRangeLookups)
{
    // Chord counts by family index. The loop reads up to numStampFamilies, so a new family needs
    // an entry here.
    const size_t sizes[] = { 1, 2, 6, 9, 10, 4 };
    for (int f = 0; f < numStampFamilies; ++f)
    {
        EXPECT_EQ (stampChordsForFamily (f).size(), sizes[f]) << f;
        for (const auto& chord : stampChordsForFamily (f))
        {
            ASSERT_FALSE (chord.intervals.empty());
            EXPECT_EQ (chord.intervals.front(), 0) << chord.name;
            EXPECT_TRUE (std::is_sorted (chord.intervals.begin(), chord.intervals.end())) << chord.name;
        }
    }
    // Comparing addresses shows that an unknown family gives the very same table as family 0, not
    // a copy of it.
    EXPECT_EQ (&stampChordsForFamily (6), &stampChordsForFamily (0));
    EXPECT_EQ (&stampChordsForFamily (-1), &stampChordsForFamily (0));
    EXPECT_STREQ (stampFamilyName (7), "Single");
    EXPECT_STREQ (stampFamilyName (3), "7ths");
    // Family 1 has two chords, so 5 and -3 are both out of range and must still give a chord.
    EXPECT_STREQ (stampChordAt (1, 5).name, "Octave");
    EXPECT_STREQ (stampChordAt (1, -3).name, "Power");
    EXPECT_STREQ (stampChordAt (2, 0).name, "Major");
}

struct InversionCase
{
    std::vector<int> intervals;
    int inversion;
    std::vector<int> expected;
};

class Inversions : public ::testing::TestWithParam<InversionCase> {};

TEST_P (Inversions, VoiceTheChordFromItsNewLowestNote)
{
    EXPECT_EQ (invertChordIntervals (GetParam().intervals, GetParam().inversion), GetParam().expected);
}

// Each step lifts the lowest note at that moment by an octave, sorts again, and finally counts
// from the new lowest note. { 0, 4, 7 } becomes { 4, 7, 12 } and so { 0, 3, 8 }. The five-note
// case shows why sorting matters: after three steps the lowest note is the lifted root at 12,
// which is lifted again. Inversions beyond the last note are limited to it, and negative ones
// leave the chord alone. { 0, 12 } keeps both equal notes.
INSTANTIATE_TEST_SUITE_P (Table, Inversions,
                          ::testing::Values (InversionCase { { 0, 4, 7 }, 1, { 0, 3, 8 } },
                                             InversionCase { { 0, 4, 7 }, 2, { 0, 5, 9 } },
                                             InversionCase { { 0, 4, 7 }, 7, { 0, 5, 9 } },
                                             InversionCase { { 0, 4, 7 }, 0, { 0, 4, 7 } },
                                             InversionCase { { 0, 4, 7 }, -2, { 0, 4, 7 } },
                                             InversionCase { { 0, 4, 7, 10 }, 3, { 0, 2, 6, 9 } },
                                             InversionCase { { 0, 12 }, 1, { 0, 0 } },
                                             InversionCase { { 0 }, 3, { 0 } },
                                             InversionCase { { 0, 5, 10, 15, 19 }, 4, { 0, 2, 4, 7, 9 } }),
    [] (const auto& param) { return "case" + std::to_string (param.index); });

TEST (StampChords, EveryReachableInversionHasAName)
{
    EXPECT_STREQ (stampInversionName (0), "Root");
    EXPECT_STREQ (stampInversionName (2), "2nd Inv");
    EXPECT_STREQ (stampInversionName (3), "3rd Inv");
    EXPECT_STREQ (stampInversionName (4), "4th Inv");
    EXPECT_STREQ (stampInversionName (5), "5th Inv");
    EXPECT_STREQ (stampInversionName (6), "Root");
    EXPECT_STREQ (stampInversionName (-1), "Root");
}

TEST (NameChord, Table)
{
    // A std::set is ordered by pitch class, so the root has to be found from the intervals: { 0,
    // 4, 7, 9 } reads as A minor seventh. Sets that match no chord are spelled out note by note.
    const std::pair<std::set<int>, std::string> cases[] = {
        { { 0, 4, 7 }, "Cmaj" },     { { 0, 4, 7, 11 }, "Cmaj7" }, { { 9, 0, 4 }, "Amin" },
        { { 0, 4, 7, 9 }, "Amin7" }, { { 0, 7 }, "C5" },           { { 0, 1 }, "C C#" },
        { { 6 }, "F#" },             { {}, "" },                   { { 7, 11, 2, 5 }, "G7" },
        { { 2, 9 }, "D5" },          { { 0, 1, 2 }, "C C# D" },    { { 0, 4, 7, 10, 2 }, "C9" },
    };
    for (const auto& [set, name] : cases)
        EXPECT_EQ (nameChord (set), name);
}

TEST (RankKeys, EmptyHistogramGivesNothing)
{
    // With nothing counted there is no total to take a percentage of.
    const int none[12] = {};
    EXPECT_TRUE (rankKeys (none).empty());
}

TEST (RankKeys, RelativeKeysTieAndTheMoreCountedRootWins)
{
    // Only C-major-scale notes: C maj and A min both hold everything.
    int moreC[12] = { 3, 0, 1, 0, 1, 1, 0, 1, 0, 2, 0, 1 };
    // Both keys hold all 10 counted notes, so the root counts decide: 3 for C against 2 for A.
    auto keys = rankKeys (moreC);
    ASSERT_EQ (keys.size(), 3u);
    EXPECT_EQ (keys[0].name, "C maj");
    EXPECT_EQ (keys[1].name, "A min");
    EXPECT_FLOAT_EQ (keys[0].percent, 100.0f);

    int moreA[12] = { 1, 0, 1, 0, 1, 1, 0, 1, 0, 4, 0, 1 };
    keys = rankKeys (moreA);
    EXPECT_EQ (keys[0].name, "A min");
    EXPECT_EQ (keys[1].name, "C maj");

    int equal[12] = { 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0 };
    keys = rankKeys (equal);
    EXPECT_EQ (keys[0].name, "C maj");
    EXPECT_EQ (keys[0].root, 0);
    EXPECT_EQ (keys[0].mode, 0);
}

NoteData bent (int number, double start, double length, PointList points)
{
    NoteData n = makeNote (number, start, length);
    n.pitchPoints = std::move (points);
    return n;
}

TEST (DescribeChordAndKey, ChordAtThePlayheadAndKeysSoFar)
{
    const std::vector<NoteData> notes { makeNote (60, 0, 4), makeNote (64, 0, 4), makeNote (67, 0, 4) };
    // F maj and A min contain these three notes too, but their own roots are not played, so they
    // rank behind the three listed keys.
    EXPECT_EQ (describeChordAndKey (notes, 1.0),
               "Chord: Cmaj  |  Key: C maj 100%  G maj 100%  E min 100%");
}

TEST (DescribeChordAndKey, BendsCountAsTheBentPitchClass)
{
    const std::vector<NoteData> notes { bent (60, 0, 2, { pt (0, 2.0), pt (1, 2.0) }) };
    const auto text = describeChordAndKey (notes, 1.0);
    // rfind with position 0 tests for a prefix; the ranking of the keys is left open.
    EXPECT_EQ (text.rfind ("Chord: D  |  Key: ", 0), 0u) << text;
}

TEST (DescribeChordAndKey, GhostsAreIgnoredAndNotesStartingAtTheBeatCountOnlyForTheChord)
{
    NoteData ghost = makeNote (61, 0, 4);
    ghost.ghosted = true;
    const std::vector<NoteData> notes { ghost, makeNote (62, 2, 1) };
    // The note at beat 2 has only just begun, so it names the chord but adds nothing to the key
    // histogram, and the key part is left out.
    EXPECT_EQ (describeChordAndKey (notes, 2.0), "Chord: D");

    // Long finished notes still count for the key; with nothing sounding the text starts with it.
    const std::vector<NoteData> finished { makeNote (62, 0, 1) };
    EXPECT_EQ (describeChordAndKey (finished, 10.0).rfind ("Key: ", 0), 0u);
    EXPECT_EQ (describeChordAndKey ({}, 1.0), "");
}

TEST (DescribeChordAndKey, EqualKeysOrderByRootWeightThenMajorFirst)
{
    // Every pitch class once: each scale holds 7 of 12 (58.3 %), every root weighs the same, so
    // the majors come first in root order.
    std::vector<NoteData> notes;
    // All twelve notes end at beat 1, before the playhead at 2, so the text has no chord part.
    for (int i = 0; i < 12; ++i)
        notes.push_back (makeNote (60 + i, 0, 1));
    EXPECT_EQ (describeChordAndKey (notes, 2.0), "Key: C maj 58%  C# maj 58%  D maj 58%");
}
} // namespace
