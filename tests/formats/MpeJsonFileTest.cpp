/*
 * Checks the text form of MPE notes in both directions: notes and loop settings to JSON text or a
 * file, and JSON text back to notes. Two small builders make the input, and a pair of comparison
 * helpers checks what came back field by field. The writing tests pin exact text, order of members
 * and the replacing of a file on disk. The reading tests feed the parser incomplete, out-of-range,
 * damaged and oversized text, and look at the error text, the note list and the truncated flag of
 * the result. Tests that touch the disk share a fixture that gives them a folder of their own.
 */
#include "formats/MpeJsonFile.h"
#include "tests/engine/NoteFixtures.h"
#include "tests/support/GoldenFile.h"
#include "tests/support/Points.h"
#include "tests/support/MpeJsonText.h"
#include "editor/FileCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Starts from pt and then overwrites the handle fields, so time and value are set the same way as
// in plain points. Handle values are offsets and may be negative, as in the incoming handle
// (-0.25, 0.5) of twoNotes.
PitchPoint pointWithHandles (double time, double value, double inX, double inY, double outX, double outY,
                             bool broken)
{
    auto p = pt (time, value);
    p.handleInX = inX;
    p.handleInY = inY;
    p.handleOutX = outX;
    p.handleOutY = outY;
    p.handlesBroken = broken;
    return p;
}

// The two notes differ on purpose. The first leaves velocity and release velocity at their
// defaults, which the expected text shows as 100 and 64. The second sets both, has no points, and
// is marked as slide-edited without a slide curve, so a flag must be written even when its list is
// not. The ids 7 and 8 are non-zero so that a round trip can show they are not stored. Changing a
// value here also changes the literal text in TwoNotesGiveTheSingleLineText.
NoteList twoNotes()
{
    NoteData a;
    a.noteNumber = 60;
    a.startBeat = 0.0;
    a.lengthBeats = 1.5;
    a.pitchPoints = { pt (0.0, 0.0), pointWithHandles (1.0, 2.0, -0.25, 0.5, 0.0, 0.0, true) };
    a.pressurePoints = { pt (0.0, 1.0), pt (1.0, 0.5) };
    a.id = 7;

    NoteData b;
    b.noteNumber = 64;
    b.startBeat = 2.0;
    b.lengthBeats = 0.5;
    b.velocity = 90;
    b.releaseVelocity = 30;
    b.ghosted = true;
    b.slideEdited = true;
    b.id = 8;
    return { a, b };
}

// Hands over pointer and length rather than a juce::String, so zero bytes and invalid UTF-8 reach
// the parser unchanged.
MpeJsonReadResult parseText (const std::string& text)
{
    return parseMpeJson (text.data(), text.size());
}

// The size check must come first and be fatal, because the loop indexes both lists by the expected
// size. A fatal check leaves only this helper, so the caller goes on to compare its other lists.
// The trace adds the point's index to a failure message.
void expectSamePoints (const PointList& expected, const PointList& actual)
{
    ASSERT_EQ (expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("point " + std::to_string (i));
        EXPECT_DOUBLE_EQ (expected[i].time, actual[i].time);
        EXPECT_DOUBLE_EQ (expected[i].value, actual[i].value);
        EXPECT_DOUBLE_EQ (expected[i].handleInX, actual[i].handleInX);
        EXPECT_DOUBLE_EQ (expected[i].handleInY, actual[i].handleInY);
        EXPECT_DOUBLE_EQ (expected[i].handleOutX, actual[i].handleOutX);
        EXPECT_DOUBLE_EQ (expected[i].handleOutY, actual[i].handleOutY);
        EXPECT_EQ (expected[i].handlesBroken, actual[i].handlesBroken);
    }
}

// Compares the fields that the file carries. The id and the colours are left out because they are
// not written; the round-trip test checks them separately. A new stored field has to be added
// here, or its loss would go unnoticed.
void expectSameStoredFields (const NoteData& expected, const NoteData& actual)
{
    EXPECT_EQ (expected.noteNumber, actual.noteNumber);
    EXPECT_DOUBLE_EQ (expected.startBeat, actual.startBeat);
    EXPECT_DOUBLE_EQ (expected.lengthBeats, actual.lengthBeats);
    EXPECT_EQ (expected.velocity, actual.velocity);
    EXPECT_EQ (expected.releaseVelocity, actual.releaseVelocity);
    EXPECT_EQ (expected.ghosted, actual.ghosted);
    EXPECT_EQ (expected.pressureEdited, actual.pressureEdited);
    EXPECT_EQ (expected.slideEdited, actual.slideEdited);
    EXPECT_EQ (expected.panEdited, actual.panEdited);
    expectSamePoints (expected.pitchPoints, actual.pitchPoints);
    expectSamePoints (expected.pressurePoints, actual.pressurePoints);
    expectSamePoints (expected.slidePoints, actual.slidePoints);
    expectSamePoints (expected.panPoints, actual.panPoints);
}

// TemporaryFile supplies a unique path, and a folder is created there instead of a file. Each test
// gets a new fixture object and so starts with an empty folder.
class MpeJsonFileTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    // Runs before the members are destroyed. The holder's own clean-up deletes a single file or an
    // empty folder, so the contents have to be removed here first.
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST (MpeJsonWriting, TwoNotesGiveTheSingleLineText)
{
    // Only the loop count is set, so the text also pins the default loop end of -1 and its manual
    // flag of false.
    MpeLoopSettings loop;
    loop.loopCount = 2.0;

    // The order of the members is part of the check. Whole doubles appear without a fraction, 2.0
    // as 2. The empty pitch list of the second note is written, while its empty pressure list is
    // left out, and the ghosted flag appears only in the note where it is true.
    const juce::String expected =
        R"({"format": "Kestrelune-MPE", "version": 2, "loopEndBeat": -1, "loopEndManual": false, "loopCount": 2, )"
        R"("notes": [)"
        R"({"noteNumber": 60, "startBeat": 0, "lengthBeats": 1.5, "velocity": 100, "releaseVelocity": 64, )"
        R"("pitchPoints": [)"
        R"({"time": 0, "pitchOffset": 0, "handleInX": 0, "handleInY": 0, "handleOutX": 0, "handleOutY": 0, "handlesBroken": false}, )"
        R"({"time": 1, "pitchOffset": 2, "handleInX": -0.25, "handleInY": 0.5, "handleOutX": 0, "handleOutY": 0, "handlesBroken": true}], )"
        R"("pressurePoints": [{"t": 0, "v": 1}, {"t": 1, "v": 0.5}]}, )"
        R"({"noteNumber": 64, "startBeat": 2, "lengthBeats": 0.5, "velocity": 90, "releaseVelocity": 30, )"
        R"("ghosted": true, "pitchPoints": [], "slEd": true}]})";

    EXPECT_EQ (expected, notesToMpeJson (twoNotes(), loop));
}

// An empty list is a valid document and reads back without an error. This differs from a text with
// no "notes" member at all, which UnreadableFilesGiveAnErrorAndNoNotes expects to fail.
TEST (MpeJsonWriting, EmptyDocumentWritesAnEmptyNoteList)
{
    const auto text = notesToMpeJson ({}, {});
    EXPECT_TRUE (text.endsWith (R"("notes": []})")) << text;

    const auto read = parseMpeJson (text);
    EXPECT_TRUE (read.error.isEmpty());
    EXPECT_TRUE (read.notes.empty());
}

TEST (MpeJsonWriting, ExpressionHandlesAreWrittenOnlyWhenAPointHasThem)
{
    NoteData note;
    // The first point has no handles and stays at "t" and "v". The second has handles that are not
    // broken, so non-zero handles alone are enough to bring out all five handle members, including
    // the false flag.
    note.pressurePoints = { pt (0.25, 0.75), pointWithHandles (0.5, 0.5, -0.125, 0.25, 0.125, -0.25, false) };
    const auto text = notesToMpeJson ({ note }, {});

    EXPECT_TRUE (text.contains (R"("pressurePoints": [{"t": 0.25, "v": 0.75}, )"
                                R"({"t": 0.5, "v": 0.5, "handleInX": -0.125, "handleInY": 0.25, )"
                                R"("handleOutX": 0.125, "handleOutY": -0.25, "handlesBroken": false}])"))
        << text;
}

TEST_F (MpeJsonFileTest, WrittenFileReadsBackWithPitchAndExpressionHandles)
{
    // Extends the two notes with what they lack: a slide curve with handles, a pan curve and a
    // colour. Handle values such as 0.2 have no exact binary form, so they also test that enough
    // digits are written to get the same double back.
    auto notes = twoNotes();
    notes[0].slidePoints = { pointWithHandles (0.0, 0.25, 0.0, 0.0, 0.2, 0.5, false),
                             pointWithHandles (1.0, 0.75, -0.2, -0.5, 0.0, 0.0, true) };
    notes[0].panPoints = { pt (0.5, 0.5) };
    // Set so that the check after reading means something: the flag is true going in and must be
    // false coming out.
    notes[0].customColour = true;
    notes[0].colourA = 0xff123456u;

    MpeLoopSettings loop;
    loop.loopEndBeat = 12.5;
    loop.loopEndManual = true;
    loop.loopCount = 3.0;

    const auto file = folder.getChildFile ("take.mpe");
    ASSERT_TRUE (writeMpeJsonFile (file, notes, loop).wasOk());

    // The file must hold the same single line that notesToMpeJson returns, with no line break
    // added at its end.
    const auto bytes = file.loadFileAsString();
    EXPECT_FALSE (bytes.containsAnyOf ("\r\n"));
    EXPECT_EQ (notesToMpeJson (notes, loop), bytes);

    const auto read = readMpeJsonFile (file);
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    // Fatal, because the loop below indexes the read notes by the size of the written list.
    ASSERT_EQ (2u, read.notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        SCOPED_TRACE ("note " + std::to_string (i));
        expectSameStoredFields (notes[i], read.notes[i]);
        // The written ids were 7 and 8; a note that was read carries 0, so giving it an id is left
        // to whoever takes the notes over.
        EXPECT_EQ (0, read.notes[i].id);
    }

    // Colours are not part of the file.
    EXPECT_FALSE (read.notes[0].customColour);

    EXPECT_DOUBLE_EQ (12.5, read.loop.loopEndBeat);
    EXPECT_TRUE (read.loop.loopEndManual);
    EXPECT_DOUBLE_EQ (3.0, read.loop.loopCount);
}

// The exported form never changes with how it is made: a rich document is written byte for
// byte as the kept copy, as text and as a file alike.
TEST_F (MpeJsonFileTest, ARichDocumentIsWrittenByteForByteAsTheKeptCopy)
{
    // The note from everyFieldNote goes first, ahead of the varied ones. Changing either builder
    // changes the output and so breaks the match with the kept copy.
    auto notes = variedNotes (60);
    notes.insert (notes.begin(), everyFieldNote());
    const MpeLoopSettings loop { 12.5, true, 3.0 };
    const auto golden = goldenFile ("formats/data/reference_notes.mpe");

    const auto text = notesToMpeJsonText (notes, loop);
    expectSameAsGolden (golden, text.data(), text.size());

    const auto file = folder.getChildFile ("rich.mpe");
    ASSERT_TRUE (writeMpeJsonFile (file, notes, loop).wasOk());
    // Read back as raw bytes, so no text decoding can hide a difference in encoding or line ends.
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    expectSameAsGolden (golden, written.getData(), written.getSize());
}

TEST_F (MpeJsonFileTest, WritingReplacesTheOldFileAndLeavesNoTemporaryBehind)
{
    const auto file = folder.getChildFile ("take.mpe");
    // The target exists beforehand with other content, so the test covers replacing a file and not
    // just creating one.
    ASSERT_TRUE (file.replaceWithText ("old content"));

    ASSERT_TRUE (writeMpeJsonFile (file, twoNotes(), {}).wasOk());

    EXPECT_EQ (notesToMpeJson (twoNotes(), {}), file.loadFileAsString());
    // Counts files and folders alike: the one entry must be the target, so a helper file left
    // beside it would make this 2.
    EXPECT_EQ (1, folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
}

// Covers two ways to fail: the parent folder does not exist, and the target's name is taken by a
// folder. In both cases the result reports the failure.
TEST_F (MpeJsonFileTest, WriteFailureIsReportedAndKeepsTheTarget)
{
    const auto missingFolder = folder.getChildFile ("missing").getChildFile ("take.mpe");
    EXPECT_TRUE (writeMpeJsonFile (missingFolder, twoNotes(), {}).failed());
    EXPECT_FALSE (missingFolder.exists());

    // A folder in the target's place cannot be replaced by a file.
    const auto blocked = folder.getChildFile ("blocked.mpe");
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    // Puts something in the folder that could be lost. If the writer cleared the folder before
    // failing, this file would read back as an empty string.
    ASSERT_TRUE (blocked.getChildFile ("keep.txt").replaceWithText ("kept"));
    EXPECT_TRUE (writeMpeJsonFile (blocked, twoNotes(), {}).failed());
    EXPECT_EQ (juce::String ("kept"), blocked.getChildFile ("keep.txt").loadFileAsString());
}

// Only the last extension is replaced, so "take.v2.mid" becomes "take.v2.mpe" and keeps its ".v2".
// An extension that matches apart from its case is left as it was chosen, so "take.MPE" does not
// change.
TEST (MpeJsonNaming, SaveNamesGetTheMpeExtension)
{
    struct Case
    {
        const char* chosen;
        const char* expected;
    };
    const Case cases[] = {
        { "/music/take", "/music/take.mpe" },
        { "/music/take.txt", "/music/take.mpe" },
        { "/music/take.mpe", "/music/take.mpe" },
        { "/music/take.MPE", "/music/take.MPE" },
        { "/music/take.v2.mid", "/music/take.v2.mpe" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.expected), withSaveExtension (juce::File (c.chosen), ".mpe").getFullPathName()) << c.chosen;
}

// The note gives just its number and start. Length falls back to 0, velocity to 100 and release
// velocity to 64; the curves are empty and the flags checked are false. None of this counts as an
// error.
TEST (MpeJsonReading, MissingValuesTakeTheFormatsDefaults)
{
    const auto read = parseText (R"({"notes": [{"noteNumber": 62, "startBeat": 1.0}]})");
    ASSERT_TRUE (read.error.isEmpty());
    ASSERT_EQ (1u, read.notes.size());

    const auto& n = read.notes[0];
    EXPECT_EQ (62, n.noteNumber);
    EXPECT_DOUBLE_EQ (1.0, n.startBeat);
    EXPECT_DOUBLE_EQ (0.0, n.lengthBeats);
    EXPECT_EQ (100, n.velocity);
    EXPECT_EQ (64, n.releaseVelocity);
    EXPECT_FALSE (n.ghosted);
    EXPECT_TRUE (n.pitchPoints.empty());
    EXPECT_TRUE (n.pressurePoints.empty());
    EXPECT_FALSE (n.pressureEdited);

    // The loop values are reported with their defaults when the file has none.
    EXPECT_DOUBLE_EQ (-1.0, read.loop.loopEndBeat);
    EXPECT_DOUBLE_EQ (1.0, read.loop.loopCount);
}

// The notes are read as the parser reaches them, yet a later "notes" member still replaces an
// earlier one whole, lists inside notes or elsewhere are no note lists, and a list followed by a
// damaged text gives no notes.
TEST (MpeJsonReading, OnlyTheLastNoteListCountsAndNothingComesFromAFailedRead)
{
    // In the second case the number 5 is replaced by a later list, and the element 7 is skipped.
    // In the third, a string replaces a good list, so the read fails. In the fourth, the list
    // under "other" is ignored, note 8 sits in an inner array and is skipped, and the "notes"
    // member inside note 9 changes nothing. The last two break off or go wrong after complete
    // notes were already read, and those notes must be dropped.
    const struct
    {
        const char* text;
        bool ok;
        std::vector<int> noteNumbers;
    } cases[] = {
        { R"({"notes": [{"noteNumber": 1}, {"noteNumber": 2}], "notes": [{"noteNumber": 3}]})", true, { 3 } },
        { R"({"notes": 5, "notes": [{"noteNumber": 4}, 7, {"noteNumber": 5}]})", true, { 4, 5 } },
        { R"({"notes": [{"noteNumber": 6}], "notes": "none"})", false, {} },
        { R"({"other": {"notes": [{"noteNumber": 7}]}, "notes": [[{"noteNumber": 8}], {"noteNumber": 9, "notes": []}]})", true, { 9 } },
        { R"({"notes": [{"noteNumber": 10}, {"noteNumber": 11)", false, {} },
        { R"({"notes": [{"noteNumber": 12}], "loopCount": tru})", false, {} },
    };

    for (const auto& c : cases)
    {
        const auto read = parseText (c.text);
        EXPECT_EQ (read.error.isEmpty(), c.ok) << c.text;
        // Collecting the numbers first lets one comparison check count, order and identity of the
        // notes.
        std::vector<int> numbers;
        for (const auto& note : read.notes)
            numbers.push_back (note.noteNumber);
        EXPECT_EQ (numbers, c.noteNumbers) << c.text;
    }
}

// Skipping works at both levels and raises no error: four of the five note elements are dropped,
// and so is the stray element in each point list. The elements that follow a skipped one are still
// read.
TEST (MpeJsonReading, ElementsThatAreNotObjectsAreSkipped)
{
    const auto read = parseText (R"({"notes": [1, "x", null, [], {"noteNumber": 61,
        "pitchPoints": [5, {"time": 0.5, "pitchOffset": 1.0}], "pressurePoints": ["a", {"t": 1, "v": 0.25}]}]})");
    ASSERT_TRUE (read.error.isEmpty());
    ASSERT_EQ (1u, read.notes.size());
    EXPECT_EQ (61, read.notes[0].noteNumber);
    ASSERT_EQ (1u, read.notes[0].pitchPoints.size());
    EXPECT_DOUBLE_EQ (1.0, read.notes[0].pitchPoints[0].value);
    ASSERT_EQ (1u, read.notes[0].pressurePoints.size());
    EXPECT_DOUBLE_EQ (0.25, read.notes[0].pressurePoints[0].value);
}

// Values from outside are brought into the ranges the rest of the program indexes and draws
// with; values that are no finite number count as missing.
TEST (MpeJsonReading, HostileNoteValuesAreKeptInRange)
{
    struct Case
    {
        const char* note;
        int noteNumber;
        double startBeat;
        double lengthBeats;
        int velocity;
        int releaseVelocity;
    };

    // Finite values are clamped, so 1e300 gives note 127 and 1e20 gives maxBeat. 1e999 overflows
    // to infinity and counts as missing: the start becomes 0 rather than maxBeat, and the release
    // velocity 64 rather than 127. Fractions are cut, 61.7 to 61, and numeric strings are read as
    // numbers. The lower bounds differ: velocity 0 is raised to 1, while a release velocity may be
    // 0.
    const Case cases[] = {
        { R"({"noteNumber": -5})", 0, 0.0, 0.0, 100, 64 },
        { R"({"noteNumber": 1000})", 127, 0.0, 0.0, 100, 64 },
        { R"({"noteNumber": 1e300})", 127, 0.0, 0.0, 100, 64 },
        { R"({"noteNumber": -1e999})", 0, 0.0, 0.0, 100, 64 },
        { R"({"noteNumber": 61.7})", 61, 0.0, 0.0, 100, 64 },
        { R"({"noteNumber": "63"})", 63, 0.0, 0.0, 100, 64 },
        { R"({"noteNumber": "abc"})", 0, 0.0, 0.0, 100, 64 },
        { R"({"noteNumber": "7e99999999999999"})", 0, 0.0, 0.0, 100, 64 },
        { R"({"noteNumber": [60]})", 0, 0.0, 0.0, 100, 64 },
        { R"({"startBeat": -3, "lengthBeats": -2})", 0, 0.0, 0.0, 100, 64 },
        { R"({"startBeat": 1e999, "lengthBeats": 1e999})", 0, 0.0, 0.0, 100, 64 },
        { R"({"startBeat": 1e20, "lengthBeats": 1e20})", 0, MpeJsonLimits::maxBeat, MpeJsonLimits::maxBeat, 100, 64 },
        { R"({"velocity": 0, "releaseVelocity": -4})", 0, 0.0, 0.0, 1, 0 },
        { R"({"velocity": 500, "releaseVelocity": 500})", 0, 0.0, 0.0, 127, 127 },
        { R"({"velocity": null, "releaseVelocity": 1e999})", 0, 0.0, 0.0, 100, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        // Wraps the note in the smallest document that reads without an error, so the note's own
        // values are the only thing that varies.
        const auto read = parseText (std::string (R"({"notes": [)") + c.note + "]}");
        ASSERT_TRUE (read.error.isEmpty()) << read.error;
        ASSERT_EQ (1u, read.notes.size());
        const auto& n = read.notes[0];
        EXPECT_EQ (c.noteNumber, n.noteNumber);
        EXPECT_DOUBLE_EQ (c.startBeat, n.startBeat);
        EXPECT_DOUBLE_EQ (c.lengthBeats, n.lengthBeats);
        EXPECT_EQ (c.velocity, n.velocity);
        EXPECT_EQ (c.releaseVelocity, n.releaseVelocity);
    }
}

// Time 5 is cut to 1, and the horizontal handle -40 to -1. The vertical limit depends on the
// curve: a pitch handle may reach maxPitchOffset either way, so 3 passes unchanged, while a
// pressure handle of 9 is cut to 1. An infinite handle becomes 0, not the limit. The time "0.5" is
// accepted although it is a string.
TEST (MpeJsonReading, HostilePointValuesAreKeptInRange)
{
    const auto read = parseText (R"({"notes": [{
        "pitchPoints": [{"time": 5, "pitchOffset": 1e9, "handleInX": -40, "handleInY": -1e300,
                         "handleOutX": 1e999, "handleOutY": 3}],
        "pressurePoints": [{"t": -2, "v": 7, "handleInY": 9}],
        "slidePoints": [{"t": "0.5", "v": -1}]}]})");
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    ASSERT_EQ (1u, read.notes.size());
    const auto& n = read.notes[0];

    ASSERT_EQ (1u, n.pitchPoints.size());
    EXPECT_DOUBLE_EQ (1.0, n.pitchPoints[0].time);
    EXPECT_DOUBLE_EQ (MpeJsonLimits::maxPitchOffset, n.pitchPoints[0].value);
    EXPECT_DOUBLE_EQ (-1.0, n.pitchPoints[0].handleInX);
    EXPECT_DOUBLE_EQ (-MpeJsonLimits::maxPitchOffset, n.pitchPoints[0].handleInY);
    EXPECT_DOUBLE_EQ (0.0, n.pitchPoints[0].handleOutX);
    EXPECT_DOUBLE_EQ (3.0, n.pitchPoints[0].handleOutY);

    ASSERT_EQ (1u, n.pressurePoints.size());
    EXPECT_DOUBLE_EQ (0.0, n.pressurePoints[0].time);
    EXPECT_DOUBLE_EQ (1.0, n.pressurePoints[0].value);
    EXPECT_DOUBLE_EQ (1.0, n.pressurePoints[0].handleInY);

    ASSERT_EQ (1u, n.slidePoints.size());
    EXPECT_DOUBLE_EQ (0.5, n.slidePoints[0].time);
    EXPECT_DOUBLE_EQ (0.0, n.slidePoints[0].value);
}

TEST (MpeJsonReading, UnreadableFilesGiveAnErrorAndNoNotes)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };

    // The nesting cases are deep enough to exhaust the stack of a parser that recurses without a
    // depth limit. Numbers with too many digits fail the whole read, unlike 1e300 or 1e999, which
    // the range test accepts. The binary case passes its length of 4, because a string built from
    // the bare literal would stop at the first zero byte and be empty.
    const Case cases[] = {
        { "empty", "" },
        { "not json", "this is not json" },
        { "truncated", R"({"notes": [{"noteNumber": 60, "startBea)" },
        { "array root", "[]" },
        { "no notes", R"({"format": "Kestrelune-MPE"})" },
        { "notes not an array", R"({"notes": {"noteNumber": 60}})" },
        { "deep nesting", R"({"notes": [)" + std::string (100000, '[') },
        { "deep nesting in a value", R"({"notes": [{"x": )" + std::string (5000, '{') + "}]}" },
        { "integer with too many digits", R"({"notes": [{"noteNumber": 123456789012345678901234567890}]})" },
        { "exponent with too many digits", R"({"notes": [{"noteNumber": 1e12345678901234}]})" },
        { "invalid utf-8", std::string ("{\"notes\": [{\"x\": \"\xff\xfe\"}]}") },
        { "binary", std::string ("\x00\x01\x02\x03", 4) },
    };

    for (const auto& c : cases)
    {
        const auto read = parseText (c.bytes);
        EXPECT_FALSE (read.error.isEmpty()) << c.name;
        EXPECT_TRUE (read.notes.empty()) << c.name;
    }
}

TEST (MpeJsonReading, ByteOrderMarkAndTrailingZeroBytesAreTolerated)
{
    // The text starts with the three bytes of the UTF-8 byte order mark and ends at the first zero
    // byte. The 0xff after the zeros is not valid UTF-8, so the read succeeds only if nothing
    // behind the first zero is looked at.
    const std::string text = "\xef\xbb\xbf" R"({"notes": [{"noteNumber": 70}]})" + std::string (3, '\0') + "\xff";
    const auto read = parseText (text);
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    ASSERT_EQ (1u, read.notes.size());
    EXPECT_EQ (70, read.notes[0].noteNumber);
}

TEST (MpeJsonReading, ListsBeyondTheLimitsAreCut)
{
    // One more than each limit, each list written in one piece: appending element by element to
    // a juce::String copies the whole text every time, which took most of a minute.
    const auto notes = "{}" + juce::String::repeatedString (",{}", (int) MpeJsonLimits::maxNotes);

    // One "{}" plus maxNotes repeats makes maxNotes + 1 notes. The surplus note is dropped and the
    // truncated flag is set, but the error stays empty: a cut list is still a usable result.
    const auto manyNotes = parseMpeJson (R"({"notes": [)" + notes + "]}");
    ASSERT_TRUE (manyNotes.error.isEmpty());
    EXPECT_EQ (MpeJsonLimits::maxNotes, manyNotes.notes.size());
    EXPECT_TRUE (manyNotes.truncated);

    const auto points = R"({"t": 0})" + juce::String::repeatedString (R"(,{"t": 0})", (int) MpeJsonLimits::maxPointsPerCurve);

    // The same flag reports a cut inside a single curve, so it does not tell which list lost
    // elements.
    const auto manyPoints = parseMpeJson (R"({"notes": [{"panPoints": [)" + points + "]}]}");
    ASSERT_EQ (1u, manyPoints.notes.size());
    EXPECT_EQ (MpeJsonLimits::maxPointsPerCurve, manyPoints.notes[0].panPoints.size());
    EXPECT_TRUE (manyPoints.truncated);
}

TEST (MpeJsonReading, RandomBytesNeverCrashTheReader)
{
    // The fixed seed makes the rounds repeat exactly, so a failing input can be produced again.
    juce::Random random (1234);
    const auto valid = notesToMpeJson (twoNotes(), {}).toStdString();

    for (int round = 0; round < 2000; ++round)
    {
        // Works on a new copy in each round, so damage does not add up and the text stays close to
        // valid JSON. That lets it get further into the parser than pure noise would.
        auto bytes = valid;
        const int changes = 1 + random.nextInt (8);
        for (int i = 0; i < changes; ++i)
            bytes[(size_t) random.nextInt ((int) bytes.size())] = (char) random.nextInt (256);
        // The new length runs from 0 to the full size, since nextInt excludes its upper bound.
        // Both an empty text and an uncut one can occur.
        bytes.resize ((size_t) random.nextInt ((int) bytes.size() + 1));

        const auto read = parseText (bytes);
        // The error is not checked, because some changes leave the text readable. What must hold
        // in either case is that the notes returned are in range and finite.
        for (const auto& n : read.notes)
        {
            ASSERT_GE (n.noteNumber, 0);
            ASSERT_LE (n.noteNumber, 127);
            ASSERT_TRUE (std::isfinite (n.startBeat) && std::isfinite (n.lengthBeats));
        }
    }
}
