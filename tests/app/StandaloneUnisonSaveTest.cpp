// Closes the standalone program while the unison dialog previews its voices: the document the
// program saves as it quits holds the notes as they were, not the voices standing in for one.

#include "tests/app/StandaloneProgram.h"

#include <algorithm>

using namespace standalone;

namespace
{
// The topmost row of red pixels in the left half of the piano roll's note area (the notes are
// red; the dialog, with its red Cancel button, stands at the roll's right); -1 when none.
int topOfRedNotes (const juce::Image& picture)
{
    if (! picture.isValid())
        return -1;
    const auto roll = rollInWindow (picture.getWidth(), picture.getHeight());
    auto notes = roll.withTrimmedLeft (40).withTrimmedTop (70).withTrimmedBottom (34).getIntersection (picture.getBounds());
    notes = notes.withWidth (notes.getWidth() / 2);
    for (int py = notes.getY(); py < notes.getBottom(); ++py)
        for (int px = notes.getX(); px < notes.getRight(); ++px)
        {
            const auto c = picture.getPixelAt (px, py);
            if (c.getRed() > 200 && c.getGreen() < 140 && c.getBlue() < 140)
                return py;
        }
    return -1;
}
} // namespace

TEST_F (StandaloneWindow, ClosingWhileUnisonPreviewsSavesTheNotesAsTheyWere)
{
    // Two pure red notes; the first one written is the one the unison doubles, the highest.
    const std::pair<int, double> written[] = { { 64, 2.0 }, { 60, 6.0 } };
    std::vector<NoteData> document;
    for (const auto& [number, start] : written)
    {
        NoteData note;
        note.noteNumber = number;
        note.startBeat = start;
        note.lengthBeats = 2.0;
        note.customColour = true;
        note.colourA = note.colourB = 0xffff0000u;
        document.push_back (note);
    }
    ASSERT_NO_FATAL_FAILURE (writeDocument (document));

    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));
    const auto painted = waitUntilPainted (windowId);
    ASSERT_TRUE (painted.isComplete()) << "the window is not painted\n" << describeScreen (windowId, painted.picture) << logText();
    const int redBefore = topOfRedNotes (painted.picture);
    ASSERT_GE (redBefore, 0) << "the notes are not shown";

    // Select all, then U: the unison dialog opens and three voices stand in for the note, the
    // highest two semitones above it.
    int exitCode = -1;
    runCommand (onDisplay ("timeout 20 xdotool key --delay 50 ctrl+a u 2>&1"), &exitCode);
    ASSERT_EQ (0, exitCode) << "xdotool could not type";

    // The close waits until the voices show (or gives up after a while and lets the saved
    // document tell).
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    int redNow = redBefore;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        redNow = topOfRedNotes (photograph (windowId));
        if (redNow >= 0 && redNow < redBefore - 5)
            break;
        juce::Thread::sleep (100);
    }
    EXPECT_LT (redNow, redBefore - 5) << "the voices do not show";

    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();

    auto notes = savedNotes();
    ASSERT_EQ (notes.size(), 2u) << logText();
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].noteNumber, written[i].first);
        EXPECT_DOUBLE_EQ (notes[i].startBeat, written[i].second);
        EXPECT_DOUBLE_EQ (notes[i].lengthBeats, 2.0);
        EXPECT_TRUE (notes[i].pitchPoints.empty()) << "note " << i << " is not a voice";
    }
}
