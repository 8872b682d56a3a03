// Closes the standalone program while the unison dialog previews its voices: the document the
// program saves as it quits holds the notes as they were, not the voices standing in for one.

#include "tests/app/StandaloneProgram.h"

using namespace standalone;

TEST_F (StandaloneWindow, ClosingWhileUnisonPreviewsSavesTheNotesAsTheyWere)
{
    // Two red notes; the first one written is the one the unison doubles, the highest.
    const std::pair<int, double> written[] = { { 64, 2.0 }, { 60, 6.0 } };
    ASSERT_NO_FATAL_FAILURE (writeDocument (redNotes ({ written[0], written[1] })));

    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));
    const auto painted = waitUntilPainted (windowId);
    ASSERT_TRUE (painted.isComplete()) << "the window is not painted\n" << describeScreen (windowId, painted.picture) << logText();
    const int redBefore = topOfRed (painted.picture, 0.5f);
    ASSERT_GE (redBefore, 0) << "the notes are not shown";

    // Select all, then U: the unison dialog opens and three voices stand in for the note, the
    // highest two semitones above it.
    int exitCode = -1;
    // The window has the X server's keyboard first, as a window manager gives it to a window it
    // shows: another test program's window on the shared display may have taken it meanwhile.
    runCommand (onDisplay ("timeout 20 xdotool windowfocus --sync " + std::to_string (windowId) + " key --delay 50 ctrl+a u 2>&1"),
                &exitCode);
    ASSERT_EQ (0, exitCode) << "xdotool could not type";

    // The close waits until the voices show (the dialog, with its red Cancel button, stands at
    // the roll's right).
    const int redNow = waitUntilRedRisesAbove (windowId, redBefore, 0.5f);
    EXPECT_LT (redNow, redBefore - 5) << "the voices do not show";

    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();

    const auto notes = savedNotesByStart();
    ASSERT_EQ (notes.size(), 2u) << logText();
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].noteNumber, written[i].first);
        EXPECT_DOUBLE_EQ (notes[i].startBeat, written[i].second);
        EXPECT_DOUBLE_EQ (notes[i].lengthBeats, 2.0);
        EXPECT_TRUE (notes[i].pitchPoints.empty()) << "note " << i << " is not a voice";
    }
}
