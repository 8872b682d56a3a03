/*
 * These tests pin down how the expression lane turns pixels into values, velocities, notes and
 * times, and back. The lane state decides the strip's height and the content rectangle, and the
 * value and velocity mappings work inside such a rectangle. Hit tests combine that state with a
 * view holding the notes and the selection. Most cases sit in tables, with the failing row named
 * in the message.
 */
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "tests/pianoroll/LaneTestSupport.h"

#include <gtest/gtest.h>

using namespace ExpressionLane;

namespace
{
// The height is that of the content alone, without the header or the rest of the strip.
ExpressionLaneState openLane (int kind, int laneHeight = 120)
{
    ExpressionLaneState s;
    s.laneExpanded = true;
    s.laneKind = kind;
    s.laneHeight = laneHeight;
    return s;
}

// A closed strip is 34 px high whatever its kind or stored height. Opening it adds the lane
// height, plus an 18 px header for the kinds other than velocity: 34 + 120 = 154 for velocity, 34
// + 18 + 120 = 172 for pressure.
TEST (ExpressionLaneGeometry, StripHeightAndRectanglesFollowTheKind)
{
    struct Row { bool open; int kind; int laneHeight; int strip; };
    const Row rows[] = {
        { false, ExpressionLaneState::velocity, 120, 34 },
        { false, ExpressionLaneState::pan, 300, 34 },
        { true, ExpressionLaneState::velocity, 120, 154 },
        { true, ExpressionLaneState::pressure, 120, 172 },
        { true, ExpressionLaneState::slide, 60, 112 },
        { true, ExpressionLaneState::pan, 400, 452 },
    };

    for (const auto& row : rows)
    {
        ExpressionLaneState s;
        s.laneExpanded = row.open;
        s.laneKind = row.kind;
        s.laneHeight = row.laneHeight;
        EXPECT_EQ (stripHeight (s), row.strip) << row.kind << " " << row.laneHeight;

        if (! row.open)
            continue;

        // The left 40 px stay outside the content, leaving 960 of the 1000 px width.
        const auto content = contentBounds (s, 1000, 640);
        // An open lane's content always ends at the bottom edge.
        EXPECT_FLOAT_EQ (content.getY(), 640.0f - (float) row.laneHeight);
        EXPECT_FLOAT_EQ (content.getX(), 40.0f);
        EXPECT_FLOAT_EQ (content.getWidth(), 960.0f);
        EXPECT_FLOAT_EQ (content.getHeight(), (float) row.laneHeight);

        const auto header = headerBounds (s, 1000, 640);
        // The header starts 34 px below the strip's top. For pressure that is 640 - 172 + 34 =
        // 502, so it ends at 520 where the content begins. For velocity it is 520, so the header
        // lies over the content's top 18 px.
        EXPECT_FLOAT_EQ (header.getY(), 640.0f - (float) row.strip + 34.0f);
        EXPECT_FLOAT_EQ (header.getHeight(), 18.0f);
    }
}

// The bottom eleventh gives a band where zero is easy to hit; the other ten elevenths carry 0 to
// 1. With this rectangle 0 lies at y 600, 0.5 at 550 and 1 at 500.
TEST (ExpressionLaneGeometry, ValueMappingsReserveTheBottomEleventhForZero)
{
    const juce::Rectangle<float> r (40.0f, 500.0f, 960.0f, 110.0f); // one eleventh = 10 px

    EXPECT_DOUBLE_EQ (yToValue (r.getBottom(), r), 0.0);
    EXPECT_DOUBLE_EQ (yToValue (r.getBottom() - 5.0f, r), 0.0);
    EXPECT_DOUBLE_EQ (yToValue (r.getBottom() + 50.0f, r), 0.0);
    EXPECT_DOUBLE_EQ (yToValue (r.getY(), r), 1.0);
    EXPECT_DOUBLE_EQ (yToValue (r.getY() - 30.0f, r), 1.0);
    EXPECT_FLOAT_EQ (valueToY (0.0, r), r.getBottom() - r.getHeight() / 11.0f);
    EXPECT_FLOAT_EQ (valueToY (1.0, r), r.getY());
    // Values below zero may enter the reserved band, but stop at the rectangle's bottom: -3 would
    // fall at y 900 and is held at 610.
    EXPECT_FLOAT_EQ (valueToY (-3.0, r), r.getBottom());

    for (double v : { 0.0, 0.1, 0.25, 0.5, 0.77, 1.0 })
        EXPECT_NEAR (yToValue (valueToY (v, r), r), v, 1.0e-5) << v;
}

// Unlike the value mapping, velocity uses the full height, with 126 equal steps between 1 at the
// bottom and 127 at the top. Positions outside the rectangle are held to these ends.
TEST (ExpressionLaneGeometry, VelocityMappingsSpanOneTo127)
{
    const juce::Rectangle<float> r (40.0f, 520.0f, 960.0f, 120.0f);

    EXPECT_EQ (yToVelocity (r.getBottom(), r), 1);
    EXPECT_EQ (yToVelocity (r.getBottom() + 40.0f, r), 1);
    EXPECT_EQ (yToVelocity (r.getY(), r), 127);
    EXPECT_EQ (yToVelocity (r.getY() - 40.0f, r), 127);
    EXPECT_FLOAT_EQ (velocityToY (1, r), r.getBottom());
    EXPECT_FLOAT_EQ (velocityToY (127, r), r.getY());

    // A step is only 120 / 126, about 0.95 px, so the position must stay fractional for each
    // velocity to survive the round trip.
    for (int v = 1; v <= 127; ++v)
        EXPECT_EQ (yToVelocity (velocityToY (v, r), r), v);

    // Halfway between two velocity steps rounds up (away from zero).
    const float step = r.getHeight() / 126.0f;
    // Half a step above the bottom is velocity 1.5, which becomes 2.
    EXPECT_EQ (yToVelocity (r.getBottom() - 0.5f * step, r), 2);
}

// Taller lanes snap more finely. The limits belong to the finer step: 179 px still gives 0.25,
// while 180 gives 0.1 and 300 gives 0.05.
TEST (ExpressionLaneGeometry, ValueSnapStepFollowsTheContentHeight)
{
    const std::pair<float, double> rows[] = { { 60.0f, 0.25 }, { 179.0f, 0.25 }, { 180.0f, 0.1 },
                                              { 299.0f, 0.1 }, { 300.0f, 0.05 }, { 400.0f, 0.05 } };
    for (const auto& [h, step] : rows)
        EXPECT_DOUBLE_EQ (valueSnapStep (h), step) << h;
}

// A note is found by its start, less than 10 px to either side. The starts are 80 px apart, so
// these ranges do not overlap.
TEST (ExpressionLaneGeometry, FindLaneNoteAtXHonoursSelectionAndGhosts)
{
    NoteList notes { LaneTest::note (1, 0.0, 1.0), LaneTest::note (2, 2.0, 1.0), LaneTest::note (3, 4.0, 1.0) };
    notes[2].ghosted = true;
    auto s = openLane (ExpressionLaneState::velocity);
    auto v = LaneTest::view (notes);

    EXPECT_EQ (findLaneNoteAtX (s, v, LaneTest::xOfBeat (2.0) + 9.0f), 2);
    EXPECT_EQ (findLaneNoteAtX (s, v, LaneTest::xOfBeat (2.0) - 9.5f), 2);
    EXPECT_EQ (findLaneNoteAtX (s, v, LaneTest::xOfBeat (2.0) + 10.0f), -1);
    EXPECT_EQ (findLaneNoteAtX (s, v, LaneTest::xOfBeat (4.0)), -1); // ghosts are never found

    // With a selection, only selected notes can be found: note 2 drops out although the same x
    // lies on its start.
    const std::set<int> selected { 1 };
    v.selectedNoteIds = &selected;
    EXPECT_EQ (findLaneNoteAtX (s, v, LaneTest::xOfBeat (2.0)), -1);
    EXPECT_EQ (findLaneNoteAtX (s, v, LaneTest::xOfBeat (0.0) + 3.0f), 1);

    s.laneExpanded = false;
    EXPECT_EQ (findLaneNoteAtX (s, v, LaneTest::xOfBeat (0.0)), -1);
}

// A handle sits at its note's start and at the height of its velocity. Of several notes sharing a
// start, the first in the list answers, unless another is selected. Selection also enlarges the
// box, from 8 by 12 px to 12 by 16 px, measured from the centre to each side.
TEST (ExpressionLaneGeometry, VelocityHandleHitTestPassesAndBoxes)
{
    // Notes 1 and 2 start together; note 3 elsewhere; note 4 is a ghost.
    NoteList notes { LaneTest::note (1, 1.0, 1.0, 40), LaneTest::note (2, 1.0, 1.0, 110),
                     LaneTest::note (3, 3.0, 1.0, 90), LaneTest::note (4, 5.0, 1.0, 90) };
    notes[3].ghosted = true;
    notes[2].releaseVelocity = 20;

    const auto s = openLane (ExpressionLaneState::velocity);
    const auto r = contentBounds (s, LaneTest::width, LaneTest::height);
    // The value is passed separately from the note so that the same helper can place release
    // velocity handles too.
    auto head = [&] (const NoteData& n, int value) { return juce::Point<float> (LaneTest::xOfBeat (n.startBeat), velocityToY (value, r)); };

    struct Row { const char* what; int selectedId; juce::Point<float> at; int expected; };
    const auto n2 = head (notes[1], 110);
    const auto n3 = head (notes[2], 90);
    const Row rows[] = {
        { "first of a shared start", -1, head (notes[0], 40), 1 },
        { "second of a shared start is drawn and hit once only", -1, n2, -1 },
        { "a selected note on a shared start is hit", 2, n2, 2 },
        { "unselected box is 8 px across", -1, n3.translated (7.9f, 0.0f), 3 },
        { "unselected box ends at 8 px", -1, n3.translated (8.0f, 0.0f), -1 },
        { "unselected box is 12 px up and down", -1, n3.translated (0.0f, 11.9f), 3 },
        { "selected box is 12 px across", 3, n3.translated (11.9f, 0.0f), 3 },
        { "selected box is 16 px up and down", 3, n3.translated (0.0f, -15.9f), 3 },
        { "ghosts are never hit", -1, head (notes[3], 90), -1 },
        { "outside the content", -1, { n3.x, r.getY() - 1.0f }, -1 },
    };

    for (const auto& row : rows)
    {
        // The selection is part of the view, so each row needs a view of its own.
        auto v = LaneTest::view (notes, row.selectedId);
        EXPECT_EQ (hitTestVelocityHandle (s, v, row.at.x, row.at.y), row.expected) << row.what;
    }

    // Release mode reads the release velocity.
    auto release = s;
    release.velocityLaneMode = ExpressionLaneState::release;
    const auto v = LaneTest::view (notes);
    const auto releaseHead = head (notes[2], 20);
    // In this mode note 3 answers at the height of 20, and no longer at 90 where its normal handle
    // was hit above.
    EXPECT_EQ (hitTestVelocityHandle (release, v, releaseHead.x, releaseHead.y), 3);
    EXPECT_EQ (hitTestVelocityHandle (release, v, n3.x, n3.y), -1);
}

// The sources are tried in order: a manual loop end above zero, then the recorded length if both
// playing and recording, then the notes' last end. Only the last is rounded up to whole bars of
// four beats, so a loop end of 10 and a recording of 7 come back unchanged. An empty piece gets 16
// beats.
TEST (ExpressionLaneGeometry, TimelineLengthTable)
{
    const NoteList none;
    const NoteList endsAtFive { LaneTest::note (1, 2.0, 3.0) };
    NoteList ghostEndsLate { LaneTest::note (1, 0.0, 1.0), LaneTest::note (2, 10.0, 3.0) };
    // Note 1 alone ends at beat 1; the 16 expected below comes from the ghost's end at 13, rounded
    // up.
    ghostEndsLate[1].ghosted = true;

    struct Row { const char* what; const NoteList* notes; bool manual; double loopEnd; bool playing; bool recording; double recorded; double expected; };
    const Row rows[] = {
        { "empty piece", &none, false, -1.0, false, false, 0.0, 16.0 },
        { "note ending at 5 rounds up to a bar", &endsAtFive, false, -1.0, false, false, 0.0, 8.0 },
        { "manual loop end wins", &endsAtFive, true, 10.0, true, true, 7.0, 10.0 },
        { "manual flag without a positive end", &endsAtFive, true, -1.0, false, false, 0.0, 8.0 },
        { "recording while playing", &endsAtFive, false, -1.0, true, true, 7.0, 7.0 },
        { "recording while stopped", &endsAtFive, false, -1.0, false, true, 7.0, 8.0 },
        { "playing without recording", &endsAtFive, false, -1.0, true, false, 7.0, 8.0 },
        { "ghosts count", &ghostEndsLate, false, -1.0, false, false, 0.0, 16.0 },
    };

    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ (timelineLengthBeatsFor (*row.notes, row.manual, row.loopEnd, row.playing,
                                                  row.recording, row.recorded), row.expected) << row.what;
}

// Times within a note are fractions of its length, from 0 to 1. This note is 80 px wide, so 20 px
// after its start is 0.25, and positions beyond its ends are held to 0 or 1.
TEST (ExpressionLaneGeometry, NoteTimeAndSnapping)
{
    const auto n = LaneTest::note (1, 2.0, 2.0);
    NoteList notes { n };
    const auto v = LaneTest::view (notes);
    const auto span = noteSpan (v, n);
    EXPECT_FLOAT_EQ (span.startX, LaneTest::xOfBeat (2.0));
    EXPECT_FLOAT_EQ (span.width(), 80.0f);

    EXPECT_DOUBLE_EQ (noteTimeAtX (span, span.startX + 20.0f, 1.0f), 0.25);
    EXPECT_DOUBLE_EQ (noteTimeAtX (span, span.startX - 20.0f, 1.0f), 0.0);
    EXPECT_DOUBLE_EQ (noteTimeAtX (span, span.endX + 20.0f, 1.0f), 1.0);
    // A span narrower than the given minimum of 1 px yields 0, not the 0.8 that 0.4 / 0.5 would
    // give.
    EXPECT_DOUBLE_EQ (noteTimeAtX ({ 100.0f, 100.5f }, 100.4f, 1.0f), 0.0);

    // 40 px per beat snaps to whole beats: 0.3 of a two-beat note (beat 2.6) goes to beat 3.
    EXPECT_DOUBLE_EQ (snapNoteTime (v, n, 0.3), 0.5);
    // Here 0.2 is beat 2.4, which snaps back to the note's start at beat 2. Snapping works on the
    // beat in the piece, and the result is turned into a fraction again.
    EXPECT_DOUBLE_EQ (snapNoteTime (v, n, 0.2), 0.0);
}
} // namespace
