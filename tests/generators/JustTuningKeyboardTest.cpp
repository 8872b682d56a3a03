/*
 * Checks the note arithmetic behind just tuning and computer-keyboard playing, plus the read-outs
 * for join lengths. Tuning tests go from the cents table, through guessing a root and scale, to
 * the listed corrections and finally to pitch curves changed in a NoteStore. Intervals are counted
 * in semitones above the root and wrapped to one octave, while curve values are in semitones, so
 * cents are divided by 100 there. The keyboard tests compare the key map with itself across
 * octaves, letter cases and the drawn rows.
 */
#include "generators/ComputerKeyboardMap.h"
#include "generators/JoinLengths.h"
#include "generators/JustTuning.h"

#include "engine/NoteStore.h"
#include "support/Points.h"

#include <gtest/gtest.h>

namespace
{
// The two bytes encode one character, so they must go through fromUTF8 to become a single cent
// sign.
const juce::String cent = juce::String::fromUTF8 ("\xc2\xa2");

TEST (PitchLabel, NamesTheNearestSemitoneWithTheRemainingCents)
{
    // Pitch and offset are added before rounding: 60 + 0.6 is nearest to 61, leaving -40 cents. A
    // half rounds up to C#5 with -50, and 0.4 cents rounds to zero, which drops the cents part.
    // Number 60 is written C5 here.
    const std::tuple<int, double, juce::String> cases[] = {
        { 60, 0.12, "C5 +12" + cent }, { 60, -0.3, "C5 -30" + cent }, { 60, 0.6, "C#5 -40" + cent },
        { 60, 0.004, "C5" },           { 60, 0.5, "C#5 -50" + cent }, { 69, 0.0, "A5" },
        { 59, 1.0, "C5" },             { 0, -0.2, "C0 -20" + cent },
    };
    for (const auto& [pitch, offset, text] : cases)
    {
        EXPECT_EQ (formatPitchLabel (pitch, offset), text) << pitch << " " << offset;
    }
}

TEST (JustTuningTable, KeepsTheListedCentsAndWrapsIntervals)
{
    EXPECT_DOUBLE_EQ (justTuningCents (4, justMajor), -13.7);
    EXPECT_DOUBLE_EQ (justTuningCents (7, justMajor), 2.0);
    EXPECT_DOUBLE_EQ (justTuningCents (10, justMajor), 18.2);
    EXPECT_DOUBLE_EQ (justTuningCents (10, justMinor), -17.6);
    EXPECT_DOUBLE_EQ (justTuningCents (6, pythagorean), 11.7);
    // Intervals wrap into 0..11 in both directions: -8 + 12 = 4 and 16 - 12 = 4.
    EXPECT_DOUBLE_EQ (justTuningCents (-8, justMajor), justTuningCents (4, justMajor));
    EXPECT_DOUBLE_EQ (justTuningCents (16, pythagorean), justTuningCents (4, pythagorean));
    // A scale number outside the table, above or below, gives no correction.
    EXPECT_EQ (justTuningCents (4, 3), 0.0);
    EXPECT_EQ (justTuningCents (4, -1), 0.0);

    // The two just tables differ only at the minor seventh.
    for (int i = 0; i < 12; ++i)
    {
        if (i != 10)
        {
            EXPECT_EQ (justTuningCents (i, justMajor), justTuningCents (i, justMinor)) << i;
        }
    }
}

std::vector<NoteData> notesAt (std::initializer_list<int> numbers)
{
    std::vector<NoteData> notes;
    for (int n : numbers)
        notes.push_back (makeNote (n, 0, 1));
    return notes;
}

TEST (TuningGuess, LowestNoteIsRootAndAMinorThirdWithoutMajorMakesMinor)
{
    struct Case
    {
        std::vector<NoteData> notes;
        int root;
        int scale;
    };
    // The first case is rooted on 57, its lowest note though not its first, and 57 % 12 = 9; 60
    // lies three semitones above it, so it is minor. With both thirds (63 and 64) or neither (62
    // and 69) the guess is major, and no notes give root 0, major.
    const Case cases[] = { { notesAt ({ 60, 57, 64 }), 9, justMinor },
                           { notesAt ({ 60, 64, 67 }), 0, justMajor },
                           { notesAt ({ 60, 63, 64 }), 0, justMajor },
                           { notesAt ({ 62, 69 }), 2, justMajor },
                           { {}, 0, justMajor } };
    for (const auto& c : cases)
    {
        const auto guess = guessTuning (c.notes);
        EXPECT_EQ (guess.root, c.root);
        EXPECT_EQ (guess.scale, c.scale);
    }
    EXPECT_TRUE (detectMinor (notesAt ({ 57, 60, 64 }), 9));
    // Seen from root 0 the same notes hold a major third (64) and no minor one.
    EXPECT_FALSE (detectMinor (notesAt ({ 57, 60, 64 }), 0));
    EXPECT_TRUE (detectMinor (notesAt ({ -9 }), 0)); // negative numbers wrap
}

TEST (TuningList, OneLinePerNoteWithDirection)
{
    const auto text = tuningCorrectionList (notesAt ({ 60, 64, 67 }), 0, justMajor);
    EXPECT_EQ (text, "C5   no change\nE5   -13.7" + cent + "  (flatter)\nG5   +2.0" + cent + "  (sharper)\n");
}

TEST (ApplyJustTuning, RaisesSelectedCurvesAndLeavesTheRoot)
{
    NoteStore store;
    const int root = store.createNote (60, 0, 1);
    const int second = store.createNote (62, 1, 1);
    const int third = store.createNote (64, 2, 1);
    const int unselected = store.createNote (64, 3, 1);
    // This note already has a curve, so the correction is added to each point; the others start
    // with none.
    store.setPitchPoints (second, { pt (0, 0.5), pt (0.5, 1.0), pt (1, 0.0) });

    // The note left out has the same pitch as the third one, so the ids alone must decide what is
    // changed.
    applyJustTuning (store, { root, second, third }, 0, justMajor);

    for (const auto& n : store.getNotes())
    {
        if (n.id == root || n.id == unselected)
        {
            EXPECT_TRUE (n.pitchPoints.empty());
        }
        if (n.id == second)
        {
            ASSERT_EQ (n.pitchPoints.size(), 3u);
            // Two semitones above the root is +3.9 cents, so 0.5 becomes 0.539.
            EXPECT_NEAR (n.pitchPoints[0].value, 0.539, 1e-12);
            EXPECT_NEAR (n.pitchPoints[1].value, 1.039, 1e-12);
            EXPECT_NEAR (n.pitchPoints[2].value, 0.039, 1e-12);
            EXPECT_EQ (n.pitchPoints[1].time, 0.5);
        }
        if (n.id == third)
        {
            // A note without a curve gets a flat line of two points at -13.7 cents.
            ASSERT_EQ (n.pitchPoints.size(), 2u);
            EXPECT_NEAR (n.pitchPoints[0].value, -0.137, 1e-12);
            EXPECT_EQ (n.pitchPoints[1].time, 1.0);
            EXPECT_NEAR (n.pitchPoints[1].value, -0.137, 1e-12);
        }
    }
}

TEST (ComputerKeyboard, PlaysTheLayoutAtAnOctave)
{
    const std::pair<int, int> octaveThree[] = { { 'Z', 36 }, { '/', 52 }, { 'Q', 48 }, { 'P', 64 },
                                                { 'S', 37 }, { '0', 63 }, { ';', 51 } };
    for (const auto& [key, note] : octaveThree)
        EXPECT_EQ (keyToMidiNote (key, 3), note) << (char) key;

    // The highest key of the layout at octave 8: 8 x 12 + 28 = 124, still a MIDI note.
    EXPECT_EQ (keyToMidiNote ('P', 8), 124);
    EXPECT_EQ (keyToMidiNote ('Z', 0), 0);
}

TEST (ComputerKeyboard, LowerCaseLettersPlayLikeUpperCase)
{
    for (char c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ (keyToMidiNote (c, 3), keyToMidiNote (c - 'a' + 'A', 3)) << c;
    EXPECT_EQ (keyToMidiNote ('q', 3), 48);
}

TEST (ComputerKeyboard, OtherKeysPlayNothing)
{
    for (int key : std::initializer_list<int> { 'A', 'F', 'K', '1', '4', '8', '-', '=', 'a', 'k', 0, -5, 43, 91, 200, '+' })
        EXPECT_EQ (keyToMidiNote (key, 3), -1) << key;
}

TEST (ComputerKeyboard, OverlappingRowsShareNotesAndTheDrawnLayoutMatchesTheMap)
{
    // The lower row runs on past its octave: the comma is offset 12, the same as Q.
    const std::pair<int, int> same[] = { { ',', 'Q' }, { '.', 'W' }, { '/', 'E' }, { 'L', '2' }, { ';', '3' } };
    for (const auto& [a, b] : same)
        EXPECT_EQ (keyToMidiNote (a, 4), keyToMidiNote (b, 4));

    int drawn = 0;
    for (size_t row = 0; row < computerKeyboardRows.size(); ++row)
        for (char key : computerKeyboardRows[row])
            if (key != 0)
            {
                // Zero entries in a row are gaps without a key, so they are not counted.
                ++drawn;
                const int offset = computerKeyOffset (key);
                ASSERT_GE (offset, 0) << key;
                const bool black = offset % 12 == 1 || offset % 12 == 3 || offset % 12 == 6 || offset % 12 == 8
                                   || offset % 12 == 10;
                EXPECT_EQ (black, isBlackKeyRow ((int) row)) << key;
            }
    // Each drawn key was found in the map above, so equal counts mean that no mapped key is left
    // out, provided none is drawn twice.
    EXPECT_EQ (drawn, (int) computerKeyboardNoteMap.size());
}

TEST (JoinLengths, ReadOuts)
{
    EXPECT_EQ (formatJoinLength (0.5), "0.500 beats");
    EXPECT_EQ (formatJoinLength (0.01), "Instant");
    EXPECT_EQ (formatJoinLength (0.05), "0.050 beats");
    // The range is given as step indices, not beats: step 0 reads as instant and step 5 as 1.
    EXPECT_EQ (formatJoinRange (0, 5), juce::String::fromUTF8 ("Inst \xe2\x80\x93 1"));
    EXPECT_EQ (joinLengthSteps[4].beats, 0.5);
}
} // namespace
