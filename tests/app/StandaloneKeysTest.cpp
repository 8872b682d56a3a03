// Types into the standalone program right after its window shows, without a click: the piano
// roll must have the keyboard without one. The X server's input extension (through xdotool) types
// the keys into the focused window, each again should it not show done, and the document the
// program saves as it quits must hold the result.

#include "tests/app/StandaloneProgram.h"

#include <cstdlib>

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

    // Select all, then one semitone up (Shift+Up; Ctrl+Up would be an octave), typed into the
    // window without a click. Each key is typed again should what it does not show.
    const auto selected = selectAllRedNotes (windowId);
    ASSERT_TRUE (selected.shown) << "the notes do not show selected after Ctrl+A typed " << selected.made << " times\n"
                                 << describeScreen (windowId, painted.picture) << logText();

    // The notes move up a row once the keys are handled; the close waits for that. Shift+Up typed
    // twice would raise them twice: it is typed again only while they show selected where they
    // were.
    int redNow = redBefore;
    const auto raised = repeatUntilShown (
        windowId, 20000,
        [&]
        {
            const auto picture = photograph (windowId);
            return redNotesShowSelected (picture) && std::abs (topOfRed (picture) - redBefore) <= 5
                   && typeIntoWindow (windowId, "shift+Up");
        },
        [&]
        {
            redNow = topOfRed (photograph (windowId));
            return redNow >= 0 && redNow < redBefore - 5;
        });
    EXPECT_GE (redNow, 0) << "the notes are gone from the screen";
    EXPECT_TRUE (raised.shown) << "the notes did not move up on screen after Shift+Up typed " << raised.made << " times\n"
                               << describeScreen (windowId, painted.picture) << logText();

    int exitCode = -1;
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
