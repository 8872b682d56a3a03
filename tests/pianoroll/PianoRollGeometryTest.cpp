/*
 * Checks the pure functions that translate between notes, beats and pixels, and those that size
 * the timeline, choose the grid step and name the keys. Forward and inverse mappings are tested as
 * pairs, after an absolute value has pinned the origin, since a round trip alone would also pass
 * if both directions shared the same wrong offset. The remaining tests compare small tables of
 * inputs with exact results.
 */
#include "pianoroll/view/PianoRollGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
NoteData noteAt (double start, double length)
{
    NoteData n;
    n.startBeat = start;
    n.lengthBeats = length;
    return n;
}

TEST (PianoRollGeometry, RowsMapToNotesAndBack)
{
    const float rowHeight = rowHeightFor (570, 5.12f);
    EXPECT_FLOAT_EQ (rowHeight, 20.0f);
    // Rows count down from note 127, so note 72 is row 55. That equals the scroll offset, which
    // puts the row at y 70 with no scroll left over.
    EXPECT_FLOAT_EQ (noteToYFor (72, rowHeight, 55.0f), 70.0f);

    // Half a row is added to aim at the row's middle, because its top edge is the border with the
    // note above and float rounding could fall either way.
    for (int note : { 0, 1, 60, 72, 126, 127 })
        EXPECT_EQ (yToNoteFor (noteToYFor (note, rowHeight, 55.0f) + rowHeight * 0.5f, rowHeight, 55.0f), note);

    EXPECT_EQ (yToNoteFor (-5000.0f, rowHeight, 55.0f), 127);
    EXPECT_EQ (yToNoteFor (1.0e9f, rowHeight, 55.0f), 0);
    EXPECT_EQ (yToNoteFor (std::numeric_limits<float>::infinity(), rowHeight, 55.0f), 0);
}

TEST (PianoRollGeometry, BeatsMapToPixelsAndBack)
{
    const float ppb = pixelsPerBeatFor (800, 64, 2.0f);
    EXPECT_FLOAT_EQ (ppb, 23.75f);
    // The scroll is in beats: beat 4 with 2 beats scrolled away lies 2 * 23.75 = 47.5 pixels right
    // of the origin at x 40.
    EXPECT_FLOAT_EQ (beatToXFor (4.0, ppb, 2.0f), 40.0f + 2.0f * 23.75f);
    EXPECT_NEAR (xToBeatFor (beatToXFor (7.25, ppb, 1.5f), ppb, 1.5f), 7.25, 1.0e-4);
}

TEST (PianoRollGeometry, TimelineCoversNotesAndTheViewInWholeBars)
{
    struct Case { double end; float zoom; float scroll; int beats; };
    const Case cases[] = {
        { 0.0, 2.0f, 0.0f, 64 },      // empty: the minimum
        { 100.0, 2.0f, 0.0f, 132 },   // 32 beats past the last note, in bars
        { 29.5, 2.0f, 0.0f, 64 },
        { 0.0, 1.0f, 60.0f, 128 },    // the view's right edge plus 4 beats
        { 1.0e12, 2.0f, 0.0f, timelineBeatsFor (1.0e6, 2.0f, 0.0f) }, // absurd ends stay bounded
    };

    for (const auto& c : cases)
        EXPECT_EQ (timelineBeatsFor (c.end, c.zoom, c.scroll), c.beats) << c.end << " " << c.zoom << " " << c.scroll;
}

TEST (PianoRollGeometry, LatestNoteEndIgnoresNothingButNegativeEnds)
{
    EXPECT_EQ (latestNoteEnd (NoteList {}), 0.0);
    EXPECT_EQ (latestNoteEnd (NoteList { noteAt (-4.0, 1.0) }), 0.0);
    EXPECT_EQ (latestNoteEnd (NoteList { noteAt (1.0, 2.0), noteAt (0.0, 7.5), noteAt (2.0, 1.0) }), 7.5);
}

TEST (PianoRollGeometry, TimelineLengthPrefersLoopEndThenRecordingThenNotes)
{
    const NoteList notes { noteAt (0.0, 1.0), noteAt (3.0, 6.0) };
    EXPECT_EQ (timelineLengthFor (false, -1.0, 0.0, {}), 16.0);
    // The last note ends at 3 + 6 = 9, which rounds up to 12, a whole number of four-beat bars. A
    // loop end counts only when the flag is set and the end is above zero, hence the same 12 in
    // the next two cases.
    EXPECT_EQ (timelineLengthFor (false, -1.0, 0.0, notes), 12.0);
    EXPECT_EQ (timelineLengthFor (false, 20.0, 0.0, notes), 12.0);
    EXPECT_EQ (timelineLengthFor (true, 0.0, 0.0, notes), 12.0);
    EXPECT_EQ (timelineLengthFor (true, 20.0, 40.0, notes), 20.0);
    EXPECT_EQ (timelineLengthFor (false, 20.0, 40.0, notes), 40.0);
}

TEST (PianoRollGeometry, GridStepFollowsPixelsPerBeat)
{
    struct Case { float ppb; bool triplet; double steps; };
    const Case cases[] = {
        { 500.0f, false, 32.0 }, { 300.0f, false, 16.0 }, { 150.0f, false, 8.0 }, { 50.0f, false, 4.0 },
        { 200.0f, true, 12.0 }, { 100.0f, true, 6.0 }, { 50.0f, true, 3.0 },
        { 40.0f, false, 1.0 }, { 6.0f, true, 1.0 }, { 5.9f, false, 0.25 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (gridStepsPerBeat (c.ppb, c.triplet), c.steps) << c.ppb << (c.triplet ? " triplet" : "");

    EXPECT_DOUBLE_EQ (snapBeatToSteps (1.13, 4.0), 1.25);
    EXPECT_DOUBLE_EQ (snapBeatToSteps (1.125, 4.0), 1.25); // halves away from zero
    // A quarter step per beat means one line every four beats: 5 * 0.25 = 1.25 rounds to 1, and 1
    // / 0.25 gives beat 4.
    EXPECT_DOUBLE_EQ (snapBeatToSteps (5.0, 0.25), 4.0);
}

TEST (PianoRollGeometry, KeysAndNames)
{
    EXPECT_TRUE (isBlackKey (61));
    EXPECT_FALSE (isBlackKey (60));
    EXPECT_TRUE (isBlackKey (70));
    EXPECT_FALSE (isBlackKey (-1));
    EXPECT_EQ (getNoteName (60), "C5");
    EXPECT_EQ (getNoteName (61), "C#5");
    EXPECT_EQ (getNoteName (0), "C0");
    EXPECT_EQ (getNoteName (127), "G10");
}

TEST (PianoRollGeometry, CameraPathUsesInHandleThenOutHandle)
{
    PitchPoint a { 0.0, 0.0 }, b { 4.0, 8.0 };
    EXPECT_DOUBLE_EQ (cameraPathValueAt ({ a, b }, 2.0), 4.0);
    // Outside the path the nearest end point's value holds; nothing is extrapolated.
    EXPECT_DOUBLE_EQ (cameraPathValueAt ({ a, b }, -1.0), 0.0);
    EXPECT_DOUBLE_EQ (cameraPathValueAt ({ a, b }, 9.0), 8.0);

    // A handle on the first point's out side belongs to the segment before it, so it leaves
    // this segment straight; on its in side it bends it.
    auto outOnly = a;
    outOnly.handleOutY = 6.0;
    EXPECT_DOUBLE_EQ (cameraPathValueAt ({ outOnly, b }, 2.0), 4.0);

    auto inOnly = a;
    inOnly.handleInX = 1.0;
    inOnly.handleInY = 6.0;
    EXPECT_GT (cameraPathValueAt ({ inOnly, b }, 2.0), 4.5);
}
} // namespace
