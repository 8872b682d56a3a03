// Types into the standalone program right after its window shows, without a click: the piano
// roll must already have the keyboard. The X server's input extension (through xdotool) types
// the keys into the focused window, and the document the program saves as it quits must hold
// the result.

#include "tests/app/StandaloneProgram.h"

using namespace standalone;

TEST_F (StandaloneWindow, TheRollHasTheKeyboardFromTheStartSoSelectAllAndShiftUpRaiseTheNotes)
{
    // A saved document of two red notes.
    const std::pair<int, double> written[] = { { 60, 2.0 }, { 64, 6.0 } };
    ASSERT_NO_FATAL_FAILURE (writeDocument (redNotes ({ written[0], written[1] })));

    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));
    const auto painted = waitUntilPainted (windowId);
    ASSERT_TRUE (painted.isComplete()) << "the window is not painted\n" << describeScreen (windowId, painted.picture) << logText();
    const int redBefore = topOfRed (painted.picture);
    ASSERT_GE (redBefore, 0) << "the notes are not shown";

    // Select all, then one semitone up (Shift+Up; Ctrl+Up would be an octave), typed into
    // whichever window has the keyboard: nothing was clicked.
    int exitCode = -1;
    // The window has the X server's keyboard first, as a window manager gives it to a window it
    // shows: another test program's window on the shared display may have taken it meanwhile.
    runCommand (onDisplay ("timeout 20 xdotool windowfocus --sync " + std::to_string (windowId) + " key --delay 50 ctrl+a shift+Up 2>&1"),
                &exitCode);
    ASSERT_EQ (0, exitCode) << "xdotool could not type";

    // The notes move up a row once the keys are handled; the close waits for that.
    const int redNow = waitUntilRedRisesAbove (windowId, redBefore);
    EXPECT_GE (redNow, 0) << "the notes are gone from the screen";
    EXPECT_LT (redNow, redBefore - 5) << "the notes did not move up on screen";

    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();

    const auto notes = savedNotesByStart();
    ASSERT_EQ (notes.size(), 2u) << logText();
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].noteNumber, written[i].first + 1) << "note " << i << " is not one semitone up";
        EXPECT_DOUBLE_EQ (notes[i].startBeat, written[i].second);
    }
}
