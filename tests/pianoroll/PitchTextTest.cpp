/*
 * Covers the path from typed text to changed notes. The first tests read pitch text such as "C5
 * +40" into a fractional note number, check that refusals carry a message, and feed generated
 * labels back through the reader. The next ones cover the texts offered by the prompts and the
 * limits on the header's bar and loop values. The last applies typed pitches to a note store and
 * counts undo steps.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/PitchText.h"

#include "generators/JustTuning.h"

#include <gtest/gtest.h>

namespace
{
// The pitch the text names, or -1 when it names none that a note can have.
double parsePitchText (const juce::String& text)
{
    // -1 can stand for a refusal because no accepted pitch lies below 0.
    const auto r = readPitchText (text);
    return r.ok ? r.pitch : -1.0;
}

struct PitchRow
{
    const char* text;
    double pitch; // -1: refused
};

TEST (PitchText, ReadsNoteNamesOctavesAndCents)
{
    // A missing octave means 5, and accidentals may cross an octave border: B#4 is 60 and Cb5 is
    // 59. Cents need a sign, so "C5 40" stays 60, while "D#5 -7" is 63 - 0.07 = 62.93. In "EbX"
    // the b is not taken as a flat, which leaves E at 64.
    const PitchRow rows[] = {
        { "C5", 60 }, { "c5", 60 }, { "C", 60 }, { "  d5  ", 62 }, { "A4", 57 },
        { "G#5 +40", 68.4 }, { "C4 -20", 47.8 }, { "C4 +40", 48.4 }, { "Eb3 -20", 38.8 }, { "Eb", 63 },
        { "A#4", 58 }, { "Cb5", 59 }, { "B#4", 60 }, { "C5+40", 60.4 }, { "C5 +40\xc2\xa2", 60.4 },
        { "D#5 -7\xc2\xa2", 62.93 }, { "C5 40", 60 }, { "C-", 60 }, { "C0", 0 }, { "EbX", 64 },
        // B-flat reads as a flat like the others, and a space may follow the sign.
        { "Bb4", 58 }, { "bb4", 58 }, { "C5 + 40", 60.4 }, { "C5 - 40", 59.6 },
        // Two-digit octaves: the names of notes 120 to 127 read back.
        { "C10", 120 }, { "G10", 127 }, { "G10 +99", 127.99 },
        // Refused: no note, below C0, beyond the keyboard, not a number.
        { "H5", -1 }, { "5", -1 }, { "", -1 }, { "C-1", -1 }, { "Cb0", -1 }, { "Eb-1", -1 },
        { "G#10", -1 }, { "C5 +1e9", -1 }, { "C5 +inf", -1 }, { "C5 -inf", -1 }, { "C5 +nan", -1 },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (parsePitchText (juce::CharPointer_UTF8 (r.text)), r.pitch, 1e-9) << r.text;
}

TEST (PitchText, RefusalsSayWhy)
{
    for (const char* text : { "", "H5", "C-1", "C5 +nan", "G#10" })
    {
        const auto r = readPitchText (text);
        EXPECT_FALSE (r.ok) << text;
        EXPECT_TRUE (r.error.isNotEmpty()) << text;
    }
    EXPECT_TRUE (readPitchText ("C5").error.isEmpty());
}

TEST (PitchText, LabelsOfEveryPitchReadBack)
{
    // The offsets are in semitones, so 0.4 is 40 cents. Sums below 0 or above 127.99 are skipped,
    // as the reader refuses them. The tolerance sits just over half a cent, the most that rounding
    // to whole cents can cost.
    for (int pitch = 0; pitch < 128; ++pitch)
        for (double cents : { 0.0, 0.4, -0.3 })
        {
            if (pitch + cents < 0.0 || pitch + cents > 127.99)
                continue;
            const auto label = formatPitchLabel (pitch, cents);
            EXPECT_NEAR (parsePitchText (label), pitch + cents, 0.006) << label;
        }
}

TEST (PitchText, SetPitchPromptsTakeTheirInitialTextFromTheNotes)
{
    const NoteList notes { bentNote (60, 0.0, 1.0, { { 0.0, 0.4 } }), plainNote (61, 0.0, 1.0) };
    auto withIds = notes;
    // These notes never pass through a store, so they need their ids set by hand for the prompts
    // to find them.
    withIds[0].id = 1;
    withIds[1].id = 2;

    EXPECT_EQ (setPitchPromptForNote (withIds, 1).initialText, formatPitchLabel (60, 0.4));
    EXPECT_EQ (setPitchPromptForNote (withIds, 2).initialText, "C#5");
    // An unknown id, like an empty list of points further down, falls back to "C5" instead of
    // failing.
    EXPECT_EQ (setPitchPromptForNote (withIds, 9).initialText, "C5");
    EXPECT_EQ (setPitchPromptForPoints (withIds, { { 1, 0 } }).initialText, formatPitchLabel (60, 0.4));
    EXPECT_EQ (setPitchPromptForPoints (withIds, {}).initialText, "C5");
    EXPECT_EQ (setPitchPromptForSelection (withIds, { 2 }).message,
               "Enter target pitch for all points in 1 notes:\n(e.g. G#5, C4 +40, Eb3 -20)");
}

struct PromptRow
{
    const char* text;
    bool ok;
    double value;
};

TEST (HeaderPrompts, AcceptFiniteValuesFromOneToTheCap)
{
    // A leading number is enough, so "4 bars" reads as 4. The accepted range is 1 to 9999
    // inclusive, and infinity and NaN are refused with the same kind of error as text without a
    // number.
    const PromptRow rows[] = {
        { "2.5", true, 2.5 }, { "2.3", true, 2.3 }, { "1", true, 1 }, { "3", true, 3 }, { "1e2", true, 100 },
        { "  4 bars", true, 4 }, { "9999", true, 9999 },
        { "0", false, 0 }, { "0.99", false, 0 }, { "", false, 0 }, { "abc", false, 0 }, { "-3", false, 0 },
        { "10000", false, 0 }, { "1e300", false, 0 }, { "inf", false, 0 }, { "nan", false, 0 },
    };
    for (const auto& r : rows)
    {
        const auto result = acceptHeaderValue (r.text);
        EXPECT_EQ (result.ok, r.ok) << r.text;
        if (r.ok)
            EXPECT_DOUBLE_EQ (result.value, r.value) << r.text;
        else
            EXPECT_TRUE (result.error.isNotEmpty()) << r.text;
    }
}

TEST (HeaderPrompts, TextsAndSteppers)
{
    const auto bar = startAtBarPrompt (2.5);
    EXPECT_EQ (bar.title, "Start At Bar");
    EXPECT_EQ (bar.message, "Enter bar number (supports .25):");
    EXPECT_EQ (bar.editorName, "bar");
    EXPECT_EQ (bar.initialText, "2.50");
    const auto loops = loopCountPrompt (1.0);
    EXPECT_EQ (loops.title, "Loop Count");
    EXPECT_EQ (loops.editorName, "loops");
    EXPECT_EQ (loops.initialText, "1.00");

    // A step is 0.25, and the result is held within 1 to 9999.
    EXPECT_DOUBLE_EQ (headerStepDown (1.1), 1.0); // not 0.85
    EXPECT_DOUBLE_EQ (headerStepDown (2.0), 1.75);
    EXPECT_DOUBLE_EQ (headerStepUp (1.0), 1.25);
    EXPECT_DOUBLE_EQ (headerStepUp (9999.0), 9999.0);
}
} // namespace

#include "pianoroll/interaction/NoteActions.h"

namespace
{
TEST (SetPitch, NotesAndPointsTakeTheTypedPitch)
{
    NoteStore store;
    const int plain = store.addNote (plainNote (64, 0.0, 1.0));
    const int bent = store.addNote (bentNote (62, 1.0, 1.0, { { 0.0, 0.0 }, { 1.0, 1.0 } }));

    EXPECT_TRUE (acceptSetPitchForNotes (store, { plain, bent }, "C5 +50").isEmpty());
    EXPECT_EQ (store.findNote (plain)->noteNumber, 61); // 60.5 rounds away from zero
    // A note with a curve keeps its number and has its points moved instead, which lets it hold
    // the fraction exactly: each point becomes 60.5 - 62 = -1.5, flattening the old bend. Both
    // notes are changed under one undo step.
    EXPECT_EQ (store.findNote (bent)->noteNumber, 62);
    for (const auto& p : store.findNote (bent)->pitchPoints)
        EXPECT_DOUBLE_EQ (p.value, 60.5 - 62);
    EXPECT_EQ (store.undoDepth(), 1u);

    EXPECT_TRUE (acceptSetPitchForPoints (store, pitchPointKeys (store, { { bent, 1 } }), "Bb4").isEmpty());
    EXPECT_DOUBLE_EQ (store.findNote (bent)->pitchPoints[1].value, 58.0 - 62);
    EXPECT_EQ (store.undoDepth(), 2u);

    // A refused text must leave the undo depth alone as well as the notes, otherwise a typing
    // mistake would add an empty step.
    for (const char* refused : { "C-1", "", "nonsense", "C5 +nan" })
    {
        EXPECT_TRUE (acceptSetPitchForNotes (store, { plain }, refused).isNotEmpty()) << refused;
        EXPECT_EQ (store.undoDepth(), 2u) << refused;
    }
    EXPECT_EQ (store.findNote (plain)->noteNumber, 61);
}
} // namespace
