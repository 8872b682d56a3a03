// Types into the standalone program right after its window shows, without a click: the piano
// roll must already have the keyboard. The X server's input extension (through xdotool) types
// the keys into the focused window, and the document the program saves as it quits must hold
// the result.

#include "tests/app/StandaloneProgram.h"

#include <algorithm>

using namespace standalone;

namespace
{
// The topmost row of red pixels in the piano roll's note area (the notes are red, lighter while
// selected; the toolbar has red buttons of its own); -1 when none.
int topOfRed (const juce::Image& picture)
{
    if (! picture.isValid())
        return -1;
    const auto roll = rollInWindow (picture.getWidth(), picture.getHeight());
    const auto notes = roll.withTrimmedLeft (40).withTrimmedTop (70).withTrimmedBottom (34).getIntersection (picture.getBounds());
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

TEST_F (StandaloneWindow, TheRollHasTheKeyboardFromTheStartSoSelectAllAndShiftUpRaiseTheNotes)
{
    // A saved document of two pure red notes.
    const std::pair<int, double> written[] = { { 60, 2.0 }, { 64, 6.0 } };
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
    const int redBefore = topOfRed (painted.picture);
    ASSERT_GE (redBefore, 0) << "the notes are not shown";

    // Select all, then one semitone up (Shift+Up; Ctrl+Up would be an octave), typed into
    // whichever window has the keyboard: nothing was clicked.
    int exitCode = -1;
    runCommand (onDisplay ("timeout 20 xdotool key --delay 50 ctrl+a shift+Up 2>&1"), &exitCode);
    ASSERT_EQ (0, exitCode) << "xdotool could not type";

    // The notes move up a row once the keys are handled; the close waits for that (or gives up
    // after a while and lets the saved document tell).
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    int redNow = redBefore;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        redNow = topOfRed (photograph (windowId));
        if (redNow >= 0 && redNow < redBefore - 5)
            break;
        juce::Thread::sleep (100);
    }
    EXPECT_GE (redNow, 0) << "the notes are gone from the screen";
    EXPECT_LT (redNow, redBefore - 5) << "the notes did not move up on screen";

    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();

    auto notes = savedNotes();
    ASSERT_EQ (notes.size(), 2u) << logText();
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].noteNumber, written[i].first + 1) << "note " << i << " is not one semitone up";
        EXPECT_DOUBLE_EQ (notes[i].startBeat, written[i].second);
    }
}
