/*
 * Checks arpeggiate, which walks a span of held notes in fixed steps and emits one short note per
 * step, chosen by a pattern from the notes sounding there. A table of cases covers rates, note
 * types, gates and pattern orders; separate tests cover the end of the span, empty input, what a
 * new note inherits, seeded randomness and an unknown pattern. Positions and lengths are in beats,
 * and gate is a fraction of the step, not a percentage.
 */
#include "generators/Arpeggiator.h"

#include "support/Points.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Listed out of pitch order and with a different velocity per note, so results show that the
// patterns go by pitch rather than by list order, and that velocity follows the chosen pitch.
NoteList triad (double start, double length)
{
    return { makeNote (64, start, length, 90), makeNote (60, start, length, 100), makeNote (67, start, length, 80) };
}

// One row of the table. The entries of starts and pitches belong together by index and must be
// equally many, because only the size of starts is compared with the output. rateIndex selects
// from arpRateTable, where 2 is one beat, 3 is half a beat and 6 is 0.0625.
struct ArpCase
{
    const char* name;
    NoteList notes;
    int rateIndex;
    int noteType;
    double gate;
    int pattern;
    std::vector<double> starts;
    std::vector<int> pitches;
    double length; // every emitted note's length
};

void PrintTo (const ArpCase& c, std::ostream* os)
{
    *os << c.name;
}

class ArpTable : public ::testing::TestWithParam<ArpCase>
{
};

TEST_P (ArpTable, EmitsTheExpectedRun)
{
    const auto& c = GetParam();
    const auto out = arpeggiate (c.notes, arpRateTable[(size_t) c.rateIndex].stepBeats, c.noteType, c.gate, c.pattern, 42);
    ASSERT_EQ (out.size(), c.starts.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_NEAR (out[i].startBeat, c.starts[i], 1e-9) << c.name << " note " << i;
        EXPECT_EQ (out[i].noteNumber, c.pitches[i]) << c.name << " note " << i;
        EXPECT_NEAR (out[i].lengthBeats, c.length, 1e-9) << c.name << " note " << i;
    }
}

// Multiplies instead of adding up, so rounding does not build up along the run: (0, 0.5, 8) gives
// 0, 0.5 .. 3.5.
std::vector<double> evenStarts (double first, double step, int count)
{
    std::vector<double> v;
    for (int i = 0; i < count; ++i)
        v.push_back (first + i * step);
    return v;
}

// U/D over three notes repeats every four steps, 60 64 67 64, without doubling an end. At 1/64 a 5
// % gate would give 0.003125, so the 0.01 floor applies. In the silent-step case nothing sounds at
// 1.0, so the step at 2.0 is the pattern's second and takes 65; counting the silent step would
// give 62. In the last case only 72 still sounds at 1.0, and the step at 1.5 has just 0.0005 left,
// so it emits nothing. Test names use the index because googletest allows no spaces or punctuation
// in them.
INSTANTIATE_TEST_SUITE_P (
    Patterns, ArpTable,
    ::testing::Values (
        ArpCase { "triad 0..4 at 1/8, gate 80 %, Up", triad (0, 4), 3, ArpNoteType::plain, 0.8, ArpPattern::up,
                  evenStarts (0, 0.5, 8), { 60, 64, 67, 60, 64, 67, 60, 64 }, 0.4 },
        ArpCase { "one beat at 1/8: the step at 1.0 is past the end", { makeNote (60, 0, 1) }, 3, ArpNoteType::plain,
                  0.8, ArpPattern::up, { 0.0, 0.5 }, { 60, 60 }, 0.4 },
        ArpCase { "triad over 8 beats at 1/4, U/D", triad (0, 8), 2, ArpNoteType::plain, 0.8, ArpPattern::upDown,
                  evenStarts (0, 1, 8), { 60, 64, 67, 64, 60, 64, 67, 64 }, 0.8 },
        ArpCase { "triad over 8 beats at 1/4, Down", triad (0, 8), 2, ArpNoteType::plain, 0.8, ArpPattern::down,
                  evenStarts (0, 1, 8), { 67, 64, 60, 67, 64, 60, 67, 64 }, 0.8 },
        ArpCase { "triad over 8 beats at 1/4, Up", triad (0, 8), 2, ArpNoteType::plain, 0.8, ArpPattern::up,
                  evenStarts (0, 1, 8), { 60, 64, 67, 60, 64, 67, 60, 64 }, 0.8 },
        ArpCase { "two notes U/D never repeats an end", { makeNote (50, 0, 2), makeNote (55, 0, 2) }, 3,
                  ArpNoteType::plain, 0.5, ArpPattern::upDown, evenStarts (0, 0.5, 4), { 50, 55, 50, 55 }, 0.25 },
        ArpCase { "gate 5 % at 1/64 floors at 0.01 beat", { makeNote (60, 0, 0.125) }, 6, ArpNoteType::plain, 0.05,
                  ArpPattern::up, { 0.0, 0.0625 }, { 60, 60 }, 0.01 },
        ArpCase { "dotted 1/8 steps by 0.75", { makeNote (60, 0, 2.25) }, 3, ArpNoteType::dotted, 1.0, ArpPattern::up,
                  { 0.0, 0.75, 1.5 }, { 60, 60, 60 }, 0.75 },
        ArpCase { "triplet 1/8 steps by a third", { makeNote (60, 0, 1) }, 3, ArpNoteType::triplet, 1.0,
                  ArpPattern::up, { 0.0, 1.0 / 3.0, 2.0 / 3.0 }, { 60, 60, 60 }, 1.0 / 3.0 },
        ArpCase { "silent steps do not advance the pattern",
                  { makeNote (60, 0, 1), makeNote (64, 0, 1), makeNote (62, 2, 1), makeNote (65, 2, 1) }, 2,
                  ArpNoteType::plain, 0.5, ArpPattern::up, { 0.0, 2.0 }, { 60, 65 }, 0.5 },
        ArpCase { "a note starting less than 0.001 after the step already sounds",
                  { makeNote (60, 0, 1), makeNote (72, 0.0005, 1.5) }, 3, ArpNoteType::plain, 0.5, ArpPattern::down,
                  evenStarts (0, 0.5, 3), { 72, 60, 72 }, 0.25 }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (Arpeggiate, LengthNeverReachesPastTheLatestEnd)
{
    // 0..1.005 at 1/8 gate 100 %: the step at 1.0 has 0.005 left, under the 0.01 floor, so
    // nothing is emitted there; the step at 0.5 is cut to the end of the span only when shorter.
    const auto out = arpeggiate ({ makeNote (60, 0, 1.005) }, 0.5, ArpNoteType::plain, 1.0, ArpPattern::up, 42);
    ASSERT_EQ (out.size(), 2u);
    // The step at 0.5 ends at 1.0, inside the span's 1.005, so it keeps its full length.
    EXPECT_NEAR (out[1].lengthBeats, 0.5, 1e-12);

    // Here the step at 0.5 has only 0.8 - 0.5 = 0.3 left of the half beat it asks for, which is
    // above the floor, so it is shortened rather than dropped.
    const auto cut = arpeggiate ({ makeNote (60, 0, 0.8) }, 0.5, ArpNoteType::plain, 1.0, ArpPattern::up, 42);
    ASSERT_EQ (cut.size(), 2u);
    EXPECT_NEAR (cut[1].lengthBeats, 0.3, 1e-12) << "cut at the latest end";
}

// A step of zero or less would never move towards the end of the span, so it must give an empty
// result instead of looping.
TEST (Arpeggiate, EmptyInputOrNoStepGivesNothing)
{
    EXPECT_TRUE (arpeggiate ({}, 0.5, 0, 0.8, 0, 42).empty());
    EXPECT_TRUE (arpeggiate (triad (0, 4), 0.0, 0, 0.8, 0, 42).empty());
    EXPECT_TRUE (arpeggiate (triad (0, 4), -1.0, 0, 0.8, 0, 42).empty());
}

TEST (Arpeggiate, NewNotesAreDefaultsWithTheChosenPitchAndVelocity)
{
    auto source = triad (2, 1);
    // These extras sit on the note with pitch 64, which the second emitted note is taken from, so
    // copying the source note whole would show up in out[1].
    source[0].pitchPoints = { pt (0, 0), pt (1, 3) };
    source[0].id = 17;
    source[0].releaseVelocity = 10;
    const auto out = arpeggiate (source, 0.25, ArpNoteType::plain, 0.8, ArpPattern::up, 42);
    ASSERT_EQ (out.size(), 4u);
    const int velocities[] = { 100, 90, 80, 100 }; // 60, 64, 67, 60
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ (out[i].velocity, velocities[i]);
        EXPECT_TRUE (out[i].pitchPoints.empty());
        EXPECT_TRUE (out[i].pressurePoints.empty());
        EXPECT_EQ (out[i].releaseVelocity, 64);
        EXPECT_EQ (out[i].id, 0);
    }
}

TEST (Arpeggiate, FixedSeedRepeatsTheRandomOrder)
{
    const NoteList chord { makeNote (60, 0, 8), makeNote (63, 0, 8), makeNote (67, 0, 8), makeNote (70, 0, 8) };
    const auto a = arpeggiate (chord, 0.25, ArpNoteType::plain, 0.8, ArpPattern::random, 42);
    const auto b = arpeggiate (chord, 0.25, ArpNoteType::plain, 0.8, ArpPattern::random, 42);
    // Eight beats at 0.25 give 32 steps, and the whole chord sounds at each of them.
    ASSERT_EQ (a.size(), 32u);
    ASSERT_EQ (b.size(), a.size());
    std::set<int> used;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].noteNumber, b[i].noteNumber);
        used.insert (a[i].noteNumber);
    }
    // The seed is fixed, so this does not vary from run to run; it would need a new look only if
    // the way notes are drawn changed.
    EXPECT_EQ (used, (std::set<int> { 60, 63, 67, 70 })) << "32 draws reach every chord note";

    // Counts the seeds whose order differs from seed 42 in at least one place; the break keeps a
    // seed from counting twice. One of the five may match by chance.
    int seedsDiffering = 0;
    for (int seed = 1; seed <= 5; ++seed)
    {
        const auto other = arpeggiate (chord, 0.25, ArpNoteType::plain, 0.8, ArpPattern::random, seed);
        for (size_t i = 0; i < a.size(); ++i)
            if (other[i].noteNumber != a[i].noteNumber)
            {
                ++seedsDiffering;
                break;
            }
    }
    EXPECT_GE (seedsDiffering, 4);
}

// Pattern 9 matches none of the known patterns. The triad lists 64 first, so getting 60 at both
// steps shows that the fallback goes by pitch, not by list position, and does not advance.
TEST (Arpeggiate, UnknownPatternTakesTheLowestNote)
{
    const auto out = arpeggiate (triad (0, 2), 1.0, ArpNoteType::plain, 0.5, 9, 42);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].noteNumber, 60);
    EXPECT_EQ (out[1].noteNumber, 60);
}
} // namespace
