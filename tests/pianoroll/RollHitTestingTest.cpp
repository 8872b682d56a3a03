/*
 * Checks which note, curve point, handle or selection-box grip a pixel position finds, and where
 * beats and pitches snap. The hit tests take a geometry, a note list and in many cases a selection
 * as plain arguments, so no component has to be built. Expected positions are worked out by hand
 * from rows of 20 px and beats of 30 px, and many cases come in pairs just inside and just outside
 * a limit. A miss is reported as -1, or as a pair of -1 where a note and an index are returned.
 */
#include "pianoroll/interaction/RollHitTesting.h"

#include "tests/support/Points.h"

#include <gtest/gtest.h>

namespace
{
// 1000 x 570 at the default view: rows of 20 px (500 / (128 / 5.12)) and 30 px per beat
// (960 / (64 / 2)); note 72 tops the view at y 70, so note n's row starts at 70 + 20 (72 - n).
RollGeometry standardGeometry()
{
    // Only the size is set. Scroll and zoom keep the defaults of RollGeometry, so the pixel
    // numbers below hold only as long as those defaults do.
    RollGeometry g;
    g.width = 1000;
    g.height = 570;
    return g;
}

NoteData withId (NoteData n, int id)
{
    // The note is taken by value, so the caller's note keeps its own id.
    n.id = id;
    return n;
}

// These positions are written out as arithmetic instead of being asked from RollGeometry, so an
// error in noteToY cannot cancel itself out in the expected values.
constexpr float rowTop60 = 70.0f + 20.0f * 12.0f; // 310
constexpr float centre60 = rowTop60 + 10.0f;
constexpr float xAtBeat2 = 40.0f + 30.0f * 2.0f; // 100

TEST (RollGeometry, RowsOfTwentyPixelsAtHeight570)
{
    const auto g = standardGeometry();
    EXPECT_FLOAT_EQ (g.rowHeight(), 20.0f);
    EXPECT_FLOAT_EQ (g.pixelsPerBeat(), 30.0f);
    EXPECT_FLOAT_EQ (g.noteToY (72), 70.0f);
    EXPECT_FLOAT_EQ (g.noteToY (60), rowTop60);
    EXPECT_EQ (g.yToNote (g.noteToY (60) + 10.0f), 60);
    // At 20 px a row, y -500 lies 28.5 rows above y 70 and so falls into row 72 + 29 = 101, still
    // a valid note. The next two positions run past the ends and are held at 127 and 0.
    EXPECT_EQ (g.yToNote (-500.0f), 101) << "26 rows above the top row";
    EXPECT_EQ (g.yToNote (-5000.0f), 127);
    EXPECT_EQ (g.yToNote (5000.0f), 0);
    // Screen y grows downwards while pitch grows upwards, so both conversions flip the sign: -40
    // px is two rows up, and 1.5 semitones up is -30 px.
    EXPECT_DOUBLE_EQ (g.deltaYToSemitones (-40.0f), 2.0);
    EXPECT_FLOAT_EQ (g.semitonesToDeltaY (1.5), -30.0f);
    EXPECT_EQ (g.noteArea(), juce::Rectangle<float> (40.0f, 70.0f, 960.0f, 570.0f - 34.0f - 70.0f));
    // A fractional pitch sits above its rounded row's centre by its fraction.
    EXPECT_FLOAT_EQ (g.fractionalPitchY (60.25), centre60 - 5.0f);
    EXPECT_FLOAT_EQ (g.fractionalPitchY (59.75), centre60 + 5.0f);
}

TEST (RollGeometry, AutoScrollMovesQuadraticallyAndStopsAtTheLimits)
{
    auto g = standardGeometry();
    float beat = 0.2f, row = 55.0f;
    // beat and row are changed in place. The pointer's y of 300 touches neither the top nor the
    // bottom zone, so only beat is of interest here; 0.2 - 0.35 would be negative and is held at
    // 0.
    autoScrollAtEdges (beat, row, 40.0f, 300.0f, g);
    EXPECT_FLOAT_EQ (beat, 0.0f) << "full depth moves 0.35 and stops at 0";

    beat = 5.0f;
    // x 70 is 30 px inside the note area's left edge at 40, half the depth. The step grows with k
    // squared, so it is 0.25 * 0.35 = 0.0875 and not half of 0.35.
    autoScrollAtEdges (beat, row, 70.0f, 300.0f, g); // half depth: k = 0.5
    EXPECT_FLOAT_EQ (beat, 5.0f - 0.25f * 0.35f);

    beat = 32.0f; // the right limit: 64 - 64 / 2
    autoScrollAtEdges (beat, row, 999.0f, 300.0f, g);
    EXPECT_FLOAT_EQ (beat, 32.0f);

    // The row is set afresh because the calls above were handed the same variable. With x 500 away
    // from both side edges, the step seen is the vertical one alone.
    row = 55.0f;
    autoScrollAtEdges (beat, row, 500.0f, 70.0f, g); // top zone, k = 1
    EXPECT_FLOAT_EQ (row, 55.0f - 0.3f);
}

TEST (RollHitTesting, NotesUnderThePointer)
{
    const auto g = standardGeometry();
    NoteData bent = makeNote (60, 2.0, 2.0);
    // The two points span the note's whole length, t 0 to 1, so at half the note the curve stands
    // 2 semitones, or 40 px, above the row.
    bent.pitchPoints = { pt (0.0, 0.0), pt (1.0, 4.0) }; // rises 80 px over its 60 px

    // The order matters: notes 1 and 2 cover the same ground and without a focus the earlier one
    // wins. Note 3 shares their row and beats but leaves the row with its curve, which parts it
    // from them at mid-note.
    const NoteList notes { withId (makeNote (60, 2.0, 2.0), 1), withId (makeNote (60, 2.0, 2.0), 2),
                           withId (bent, 3), withId (makeNote (50, 10.0, 1.0), 4) };
    auto ghost = notes[3];
    ghost.ghosted = true;
    const NoteList withGhost { ghost };

    RollSelection none, focusedSecond;
    focusedSecond.selectedNoteId = 2;

    struct Row { const char* what; const NoteList* list; const RollSelection* selection; float x, y; bool bodyOnly, ghosts; int expected; };
    const float bentMidY = centre60 - 2.0f * 20.0f; // the curve at half the note
    // The curve's middle is at y 280, so 289 hits with 9 px to spare below and 269 misses at 11 px
    // above. The ghost, note 50 at beat 10, starts at x 340 and has its row centre at y 520.
    const Row rows[] = {
        { "first of two overlapping notes", &notes, &none, xAtBeat2 + 30.0f, centre60, false, false, 1 },
        { "the focused note wins", &notes, &focusedSecond, xAtBeat2 + 30.0f, centre60, false, false, 2 },
        { "below the row and off the curve", &notes, &none, xAtBeat2 + 30.0f, centre60 + 30.0f, false, false, -1 },
        { "on the bent curve", &notes, &none, xAtBeat2 + 30.0f, bentMidY + 9.0f, true, false, 3 },
        { "just past the curve's band", &notes, &none, xAtBeat2 + 30.0f, bentMidY - 11.0f, true, false, -1 },
        { "left of every note", &notes, &none, xAtBeat2 - 1.0f, centre60, false, false, -1 },
        { "a ghost is skipped", &withGhost, &none, 40.0f + 300.0f + 5.0f, 70.0f + 20.0f * 22.0f + 10.0f, false, false, -1 },
        { "a ghost is found when asked", &withGhost, &none, 40.0f + 300.0f + 5.0f, 70.0f + 20.0f * 22.0f + 10.0f, false, true, 4 },
    };
    for (const auto& r : rows)
        EXPECT_EQ (hitTestNote (g, *r.list, *r.selection, r.x, r.y, r.bodyOnly, r.ghosts), r.expected) << r.what;
}

TEST (RollHitTesting, StartZonesScaleWithTheNoteWidth)
{
    const auto g = standardGeometry();
    // 10 px and 100 px wide notes (1/3 and 10/3 beats at 30 px per beat).
    const NoteList notes { withId (makeNote (60, 2.0, 1.0 / 3.0), 1), withId (makeNote (50, 10.0, 10.0 / 3.0), 2) };
    const RollSelection none;
    const float x1 = xAtBeat2, x2 = 40.0f + 300.0f, y2 = 70.0f + 20.0f * 22.0f + 10.0f;

    EXPECT_FLOAT_EQ (edgeZoneHalfWidth (10.0f), 3.0f);
    EXPECT_FLOAT_EQ (edgeZoneHalfWidth (100.0f), 6.0f);

    struct Row { float x, y; int expected; };
    // The limits belong to the zone: 3 px off the narrow note's start still hits and 3.5 misses, 6
    // px off the wide one's still hits and 6.5 misses. The zone lies on both sides of the start.
    const Row rows[] = { { x1 - 3.0f, centre60, 1 }, { x1 - 3.5f, centre60, -1 }, { x1 + 3.0f, centre60, 1 },
                         { x2 - 6.0f, y2, 2 }, { x2 + 6.0f, y2, 2 }, { x2 + 6.5f, y2, -1 } };
    for (const auto& r : rows)
        EXPECT_EQ (hitTestNoteStart (g, notes, none, r.x, r.y), r.expected) << r.x;

    // The end zone reaches 2 px past a plain note and 6 px into a wide one.
    const auto& wide = notes[1];
    // The wide note runs from x 340 to 440. Unlike the start zone, the end zone is lopsided, so
    // the two sides are probed separately.
    const float end = x2 + 100.0f;
    EXPECT_TRUE (isInNoteEndZone (g, wide, end + 2.0f, y2));
    EXPECT_FALSE (isInNoteEndZone (g, wide, end + 2.5f, y2));
    EXPECT_TRUE (isInNoteEndZone (g, wide, end - 6.0f, y2));
    EXPECT_FALSE (isInNoteEndZone (g, wide, end - 6.5f, y2));
}

TEST (RollHitTesting, PointsHandlesSegmentsAndRegions)
{
    const auto g = standardGeometry();
    NoteData note = withId (makeNote (60, 2.0, 2.0), 7);
    // The longer pt call gives time and pitch, then the in-handle's and the out-handle's offsets
    // from the point. Over a 60 px note, -0.1 is 6 px to the left and 1.0 is 20 px up.
    note.pitchPoints = { pt (0.0, 0.0), pt (0.5, 2.0, -0.1, 1.0, 0.1, -1.0), pt (1.0, 0.0) };
    PitchLfoRegion region;
    region.t0 = 0.0;
    region.t1 = 0.5;
    region.p0 = 0.0;
    region.p1 = 2.0;
    region.depth = 1.0;
    note.pitchLfos = { region };
    const NoteList notes { note };
    const RollSelection none;

    // The middle point at (100 + 30, 320 - 40).
    EXPECT_EQ (hitTestPitchPoint (g, notes, none, 130.0f + 9.0f, 280.0f), std::make_pair (7, 1));
    EXPECT_EQ (hitTestPitchPoint (g, notes, none, 130.0f + 10.0f, 280.0f), std::make_pair (-1, -1));

    // Its in-handle sits at (130 - 6, 280 - 20), its out-handle at (130 + 6, 280 + 20).
    bool isIn = false;
    // isIn is an output that tells which of the point's two handles was hit; the returned number
    // is the point's index. The pointer is 7 px below the in-handle and still hits.
    EXPECT_EQ (hitTestPitchHandle (g, notes, 7, 124.0f, 260.0f + 7.0f, isIn), 1);
    EXPECT_TRUE (isIn);
    EXPECT_EQ (hitTestPitchHandle (g, notes, 7, 136.0f, 300.0f, isIn), 1);
    EXPECT_FALSE (isIn);
    EXPECT_EQ (hitTestPitchHandle (g, notes, 8, 136.0f, 300.0f, isIn), -1) << "another note's handles are not asked";

    EXPECT_EQ (hitTestCurveSegment (g, notes, 101.0f, 319.0f).first, 7);
    EXPECT_EQ (hitTestCurveSegment (g, notes, 101.0f, 319.0f).second, 0);
    // A segment carries the index of the point it starts from: x 158 lies between points 1 and 2,
    // hence 1.
    EXPECT_EQ (hitTestCurveSegment (g, notes, 158.0f, 318.0f).second, 1);
    EXPECT_EQ (hitTestCurveSegment (g, notes, 101.0f, 250.0f), std::make_pair (-1, -1));
}

TEST (RollHitTesting, RowsPlayheadAndSelectionBox)
{
    const auto g = standardGeometry();
    NoteData bent = withId (makeNote (62, 0.0, 4.0), 2);
    bent.pitchPoints = { pt (0.0, 0.0), pt (0.5, 3.0), pt (1.0, 3.0) };
    const NoteList notes { withId (makeNote (60, 2.0, 2.0), 1), bent };

    EXPECT_TRUE (isRowOccupiedAt (notes, 60, 2.0));
    EXPECT_FALSE (isRowOccupiedAt (notes, 60, 4.0)) << "the end is free";
    // Beat 0.5 is t 0.125, a quarter of the way to the point at 3 semitones; a straight line gives
    // 0.75 there. At beat 3 the curve rests at 3 semitones.
    EXPECT_TRUE (isRowOccupiedAt (notes, 62, 0.5)) << "the curve is still within a semitone";
    EXPECT_FALSE (isRowOccupiedAt (notes, 62, 3.0)) << "the curve has left the row";

    // The marker at beat 4: x 160.
    EXPECT_TRUE (isOverPlayheadHandle (g, 4.0, 167.0f, 65.0f));
    EXPECT_FALSE (isOverPlayheadHandle (g, 4.0, 168.0f, 65.0f));
    EXPECT_TRUE (isOverPlayheadHandle (g, 4.0, 163.0f, 300.0f));
    EXPECT_FALSE (isOverPlayheadHandle (g, 4.0, 164.0f, 300.0f));
    EXPECT_FALSE (isOverPlayheadHandle (g, -1.0, 40.0f, 65.0f)) << "a marker left of the note area has no handle";

    RollSelection focusedOnly;
    focusedOnly.selectedNoteId = 1;
    // (100, 313) would be the top left corner of note 1's box. It misses because the box is built
    // from selectedNoteIds, and a focus in selectedNoteId alone leaves that set empty, which also
    // gives zero bounds.
    EXPECT_EQ (hitTestSelectionHandle (g, notes, focusedOnly, 100.0f, 313.0f), -1);
    const auto zero = getSelectionBounds (notes, focusedOnly.selectedNoteIds);
    EXPECT_EQ (zero.minBeat, 0.0);
    EXPECT_EQ (zero.maxPitch, 0.0);

    RollSelection both;
    both.selectedNoteIds = { 1, 2 };
    const auto bounds = getSelectionBounds (notes, both.selectedNoteIds);
    EXPECT_DOUBLE_EQ (bounds.minBeat, 0.0);
    EXPECT_DOUBLE_EQ (bounds.maxBeat, 4.0);
    EXPECT_DOUBLE_EQ (bounds.minPitch, 60.0);
    // The upper pitch follows the curve and not the note: 62 plus the bend of 3 semitones.
    EXPECT_DOUBLE_EQ (bounds.maxPitch, 65.0);

    // Box: x 40..160; top = y(65) + 3 = 210 + 3, bottom = y(60) + 17 = 310 + 17.
    struct Row { float x, y; int handle; };
    // Handles are numbered clockwise from the top left corner, with the edge middles at odd
    // numbers. A handle reaches 6 px, as 166 against the edge at 160 shows, and 167 is past it;
    // the inside of the box is no handle.
    const Row rows[] = { { 40.0f, 213.0f, 0 }, { 100.0f, 213.0f, 1 }, { 160.0f, 213.0f, 2 }, { 160.0f, 270.0f, 3 },
                         { 166.0f, 327.0f, 4 }, { 100.0f, 333.0f, 5 }, { 34.0f, 327.0f, 6 }, { 40.0f, 270.0f, 7 },
                         { 100.0f, 270.0f, -1 }, { 167.0f, 213.0f, -1 } };
    for (const auto& r : rows)
        EXPECT_EQ (hitTestSelectionHandle (g, notes, both, r.x, r.y), r.handle) << r.x << "," << r.y;
}

TEST (RollSnapping, GridStepsFollowThePixelsPerBeat)
{
    struct Row { double beat; float ppb; bool triplet, free; double expected; };
    // The beat is divided by the grid step, rounded and multiplied back. At 400.5 px the step is
    // 1/32: 0.02 * 32 = 0.64 rounds to 1, while 0.01 * 32 = 0.32 rounds to 0. At exactly 400 the
    // step is still 1/16, so 0.2 * 16 = 3.2 gives 3/16.
    const Row rows[] = {
        { 2.4, 40.0f, false, false, 2.0 },       // exactly 40 px: whole beats on both grids
        { 2.5, 40.0f, true, false, 3.0 },        // halves away from zero
        { 2.4, 40.0f, false, true, 2.4 },        // Alt frees the grid
        { 0.02, 400.5f, false, false, 1.0 / 32 }, // 1/32 beat
        { 0.01, 400.5f, false, false, 0.0 },
        { 0.2, 400.0f, false, false, 0.1875 },   // 400 exactly: 1/16
        { 0.2, 100.0f, true, false, 1.0 / 6 },   // triplet sixths above 90
        { 2.5, 5.0f, false, false, 4.0 },        // bars below 6 px: 2.5 / 4 rounds to 1
        { 1.4, 5.0f, true, false, 0.0 },
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ (snapBeatToGrid (r.beat, r.ppb, r.triplet, r.free), r.expected) << r.beat << " at " << r.ppb;
}

TEST (RollSnapping, ScaleSnapPrefersStrongerDegreesAndNeedsTheLock)
{
    RollAppearance a;
    a.scaleHighlight = true;
    a.scaleLock = true;
    struct Row { int root, mode, note, expected; };
    // Where two scale notes are equally near, the weightier degree wins: 61 lies between 60 and 62
    // and goes to the root, 60. A note already in the scale, such as 64, stays.
    const Row clean[] = {
        { 0, 0, 61, 60 }, { 0, 0, 66, 67 }, { 0, 0, 64, 64 }, { 2, 0, 63, 62 },
        { 0, 40, 66, 67 },  // an unknown scale reads as the first
        { 14, 0, 62, 63 },  // a root past B reads as B: D lies between C# (weight 3) and D# (weight 5)
        { -3, 0, 61, 60 },  // a negative root reads as C
    };
    for (const auto& r : clean)
    {
        a.scaleRoot = r.root;
        a.scaleMode = r.mode;
        EXPECT_EQ (snapNoteToScale (r.note, a), r.expected) << r.root << "/" << r.mode << "/" << r.note;
    }

    // The last row left a root that reads as C, under which 61 would go to 60 with the lock on, so
    // an unmoved 61 is due to the lock alone.
    a.scaleLock = false;
    EXPECT_EQ (snapNoteToScale (61, a), 61) << "the highlight alone moves nothing";
}
} // namespace
