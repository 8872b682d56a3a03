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
    // highest two semitones above it. The dialog, with its red Cancel button, stands at the roll's
    // right; the notes lie in its left half. Each key is typed again should what it does not show.
    const auto selected = selectAllRedNotes (windowId, 0.5f);
    ASSERT_TRUE (selected.shown) << "the notes do not show selected after Ctrl+A typed " << selected.made << " times\n"
                                 << describeScreen (windowId, painted.picture) << logText();

    // The close waits until the voices show. U typed again would open the dialog again: it is typed
    // again only while no dialog stands at the right and the notes show selected.
    int redNow = redBefore;
    const auto voices = repeatUntilShown (
        windowId, 20000,
        [&]
        {
            const auto picture = photograph (windowId);
            return topOfRed (picture, 1.0f, 0.5f) < 0 && redNotesShowSelected (picture, 0.5f) && typeIntoWindow (windowId, "u");
        },
        [&]
        {
            redNow = topOfRed (photograph (windowId), 0.5f);
            return redNow >= 0 && redNow < redBefore - 5;
        });
    EXPECT_TRUE (voices.shown) << "the voices do not show after U typed " << voices.made << " times\n"
                               << describeScreen (windowId, painted.picture) << logText();

    int exitCode = -1;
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
