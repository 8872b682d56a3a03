/*
 * Checks what curves and notes read at a given time. Straight curves go through the pitch,
 * expression and generic evaluators side by side in one table, while segments with handles are
 * compared with a separate Bezier solver written here. The note tests then go one level up: a beat
 * is turned into a time within the note, a region may take the place of the curve there, and a
 * neutral value stands in where nothing can be read.
 */
#include "engine/Curves.h"
#include "engine/NoteData.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Every ordered comparison with it is false, so a time or position holding it is never found
// inside a segment.
const double nan = std::numeric_limits<double>::quiet_NaN();


// Independent oracle for a cubic segment over the unit square: solves X(s) = u by bisection to
// full precision (X is monotonic for control times inside 0..1).
double referenceBezier (double u, double c1, double c2, double y0, double y1, double y2, double y3)
{
    const auto bez = [] (double s, double p0, double p1, double p2, double p3)
    {
        const double m = 1 - s;
        return m * m * m * p0 + 3 * m * m * s * p1 + 3 * m * s * s * p2 + s * s * s * p3;
    };
    // The root stays between lo and hi. For controls 0.25 and 0.75 and u = 0.25, the first middle
    // 0.5 gives X = 0.5, which is not below u, so hi drops to 0.5. Two hundred halvings are more
    // than a double can resolve.
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (bez (mid, 0, c1, c2, 1) < u ? lo : hi) = mid;
    }
    return bez (0.5 * (lo + hi), y0, y1, y2, y3);
}

struct CurveCase
{
    std::string name;
    PointList points;
    double x;
    double pitch;      // evaluatePitchCurve
    // Expected within 0..1, unlike the other two: a point at 2.0 reads 1.0 here, and one at -0.5
    // reads 0.0.
    double expression; // evaluateExpressionCurve
    double generic;    // evaluateCurve
};

class CurveTable : public ::testing::TestWithParam<CurveCase> {};

TEST_P (CurveTable, EachEvaluatorReadsTheExpectedValue)
{
    const auto& c = GetParam();
    EXPECT_NEAR (evaluatePitchCurve (c.points, c.x), c.pitch, 1e-9);
    EXPECT_NEAR (evaluateExpressionCurve (c.points, c.x), c.expression, 1e-9);
    EXPECT_NEAR (evaluateCurve (c.points, c.x), c.generic, 1e-9);
}

// None of these points has handles, so the expected values can be worked out by hand. A lone pitch
// point (0.5, 2.0) read at 0.25 is halfway up its rise from 0 and gives 1.0. In
// tinySegmentReadsLeft the segment is only 0.00005 wide and 0.30002 gives the left value 0.1,
// where interpolating would give 0.42.
INSTANTIATE_TEST_SUITE_P (
    Curves, CurveTable,
    ::testing::Values (
        CurveCase { "emptyList", {}, 0.3, 0.0, 0.5, 0.0 },
        // One pitch point leads in from (0, 0); the other evaluators hold its value.
        CurveCase { "singlePointAtStart", { pt (0.5, 2.0) }, 0.0, 0.0, 1.0, 2.0 },
        CurveCase { "singlePointLeadIn", { pt (0.5, 2.0) }, 0.25, 1.0, 1.0, 2.0 },
        CurveCase { "singlePointAtPoint", { pt (0.5, 2.0) }, 0.5, 2.0, 1.0, 2.0 },
        CurveCase { "singlePointAfter", { pt (0.5, 2.0) }, 1.0, 2.0, 1.0, 2.0 },
        CurveCase { "singleExpressionPoint", { pt (0.5, 0.3) }, 0.1, 0.06, 0.3, 0.3 },
        CurveCase { "firstPointAlmostAtZero", { pt (0.00005, 3.0), pt (1, 3.0) }, 0.0, 3.0, 1.0, 3.0 },
        CurveCase { "straightMiddle", { pt (0, 0), pt (1, 12) }, 0.5, 6.0, 1.0, 6.0 },
        CurveCase { "straightQuarter", { pt (0, 0), pt (1, 0.8) }, 0.25, 0.2, 0.2, 0.2 },
        CurveCase { "tinySegmentReadsLeft", { pt (0, 0), pt (0.3, 0.1), pt (0.30005, 0.9), pt (1, 0.9) }, 0.30002, 0.1, 0.1, 0.1 },
        CurveCase { "valueAboveOne", { pt (0, 1.4), pt (1, 1.4) }, 0.5, 1.4, 1.0, 1.4 },
        CurveCase { "valueBelowZero", { pt (0, -0.5), pt (1, -0.5) }, 0.5, -0.5, 0.0, -0.5 },
        // Out of order: the first segment in list order that holds x wins, not the sorted one.
        CurveCase { "outOfOrderFirstSegmentWins", { pt (0, 0), pt (0.8, 0.8), pt (0.2, 0), pt (1, 0) }, 0.5, 0.5, 0.5, 0.5 },
        // With finite times the end points always bracket x; only an unordered (non-numeric)
        // time or position leaves no segment, and each evaluator gives its fallback.
        CurveCase { "unorderedTimeLeavesNoSegment", { pt (0, 0.9), pt (nan, 0.9), pt (1, 0.9) }, 0.5, 0.0, 0.5, 0.0 },
        CurveCase { "positionNotANumber", { pt (0, 0.9), pt (1, 0.9) }, nan, 0.0, 0.5, 0.0 }),
    [] (const ::testing::TestParamInfo<CurveCase>& p) { return p.param.name; });

TEST (CurveHandles, SymmetricHandlesKeepTheMiddleAndBendTheQuarters)
{
    const PointList straight { pt (0, 0), pt (1, 12) };
    // Control times are 0, 0.25, 0.75 and 1, with values 0, 0, 12 and 12. At 0.25 the bend reads
    // about 2.19 where the straight line reads 3.
    const PointList curved { pt (0, 0, 0, 0, 0.25, 0), pt (1, 12, -0.25, 0) };

    EXPECT_NEAR (evaluatePitchCurve (curved, 0.5), 6.0, 1e-6);

    for (const double x : { 0.25, 0.75 })
    {
        const double expected = referenceBezier (x, 0.25, 0.75, 0, 0, 12, 12);
        EXPECT_NEAR (evaluatePitchCurve (curved, x), expected, 2e-3) << x;
        EXPECT_GT (std::abs (evaluatePitchCurve (curved, x) - evaluatePitchCurve (straight, x)), 0.1) << x;
    }
    // The curve is symmetric about its middle (0.5, 6), so what it lacks at one quarter it has in
    // excess at the other.
    EXPECT_NEAR (evaluatePitchCurve (curved, 0.25) + evaluatePitchCurve (curved, 0.75), 12.0, 2e-3);
}

TEST (CurveHandles, BezierSegmentMatchesAnIndependentSolve)
{
    // Segment (0.2, 1) -> (0.6, 5) with handles in both axes; controls in segment units.
    const PointList points { pt (0.2, 1, 0, 0, 0.1, 2), pt (0.6, 5, -0.3, -1) };
    // The in-handle is measured back from the segment's end, hence the + 1; both controls come to
    // 0.25. The values add each handle to its own point: 1, 1 + 2, 5 - 1 and 5.
    const double c1 = 0.1 / 0.4, c2 = -0.3 / 0.4 + 1;
    for (const double x : { 0.25, 0.3, 0.4, 0.5, 0.55 })
    {
        const double expected = referenceBezier ((x - 0.2) / 0.4, c1, c2, 1, 3, 4, 5);
        EXPECT_NEAR (evaluatePitchCurve (points, x), expected, 2e-3) << x;
        EXPECT_NEAR (evaluateCurve (points, x), expected, 2e-3) << x;
    }
}

TEST (CurveHandles, HandleReachingBeyondTheSegmentEndsAtItsEdge)
{
    // Only the handles' times are cut off at the segment's edges: the out-control at 2.0 moves to
    // 1, and the in-control at 1 - 3 = -2 moves to 0. The heights stay, so both curves end up with
    // the same controls.
    const PointList beyond { pt (0, 0, 0, 0, 2.0, 5), pt (1, 12, -3.0, 0) };
    const PointList atEdge { pt (0, 0, 0, 0, 1.0, 5), pt (1, 12, -1.0, 0) };
    for (const double x : { 0.1, 0.4, 0.8 })
        EXPECT_DOUBLE_EQ (evaluatePitchCurve (beyond, x), evaluatePitchCurve (atEdge, x)) << x;
}

TEST (CurveHandles, PitchLeadInFollowsTheFirstPointsInHandle)
{
    const PointList points { pt (0.5, 4, -0.25, 1) };
    // Lead-in controls: times 0, 0, 0.5, 1; values 0, 0, 5, 4.
    EXPECT_NEAR (evaluatePitchCurve (points, 0.25), referenceBezier (0.5, 0, 0.5, 0, 0, 5, 4), 2e-3);
    // The handle shapes only the way between: the rise still starts at 0 and arrives at the
    // point's own value.
    EXPECT_NEAR (evaluatePitchCurve (points, 0.0), 0.0, 1e-12);
    EXPECT_NEAR (evaluatePitchCurve (points, 0.5), 4.0, 1e-12);
}

TEST (PitchPointHandles, HasHandlesLooksAtTheFourComponentsOnly)
{
    struct Case { const char* name; PitchPoint p; bool expected; };
    PitchPoint broken;
    broken.handlesBroken = true;
    // A component that is not a number compares unequal to 0 and so counts as a handle. The broken
    // flag alone does not.
    const Case cases[] = {
        { "none", PitchPoint {}, false },
        { "brokenFlagOnly", broken, false },
        { "inYOnly", pt (0.5, 1, 0, 0.2), true },
        { "outXOnly", pt (0.5, 1, 0, 0, 0.1), true },
        { "notANumber", pt (0.5, 1, nan), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.p.hasHandles(), c.expected) << c.name;
}

//==============================================================================
TEST (NoteLookups, DefaultNoteSoundsNeutral)
{
    const NoteData note;
    EXPECT_EQ (note.noteNumber, 60);
    EXPECT_EQ (note.velocity, 100);
    EXPECT_EQ (note.releaseVelocity, 64);
    EXPECT_EQ (note.id, 0);
    EXPECT_EQ (note.pitchOffsetAtBeat (0.5), 0.0);
    EXPECT_EQ (note.pressureAtBeat (0.5), 1.0);
    EXPECT_EQ (note.slideAtBeat (0.5), 0.5);
    EXPECT_EQ (note.panAtBeat (0.5), 0.5);
}

TEST (NoteLookups, BeatsMapToNoteTimeAndClampAtTheEnds)
{
    NoteData note;
    note.startBeat = 4;
    note.lengthBeats = 2;
    note.pitchPoints = { pt (0, 0), pt (1, 12) };
    note.pressurePoints = { pt (0, 0.2), pt (1, 0.6) };
    note.slidePoints = { pt (0, 1), pt (1, 0) };
    note.panPoints = { pt (0, 0), pt (1, 1) };

    // The note covers beats 4 to 6, so beat 4.5 is note time 0.25 and pitch reads 0.25 * 12 = 3.
    // Beats 3 and 9 lie outside and read the curves' ends.
    struct Case { double beat, pitch, pressure, slide, pan; };
    const Case cases[] = {
        { 3.0, 0.0, 0.2, 1.0, 0.0 },
        { 4.5, 3.0, 0.3, 0.75, 0.25 },
        { 5.0, 6.0, 0.4, 0.5, 0.5 },
        { 9.0, 12.0, 0.6, 0.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (note.pitchOffsetAtBeat (c.beat), c.pitch, 1e-12) << c.beat;
        EXPECT_NEAR (note.pressureAtBeat (c.beat), c.pressure, 1e-12) << c.beat;
        EXPECT_NEAR (note.slideAtBeat (c.beat), c.slide, 1e-12) << c.beat;
        EXPECT_NEAR (note.panAtBeat (c.beat), c.pan, 1e-12) << c.beat;
    }
}

TEST (NoteLookups, ZeroLengthNoteReadsNeutralValues)
{
    NoteData note;
    note.startBeat = 2;
    note.lengthBeats = 0;
    // Held flat at 5, so a reading of 0 can only be the neutral value and not some point of the
    // curve.
    note.pitchPoints = { pt (0, 5), pt (1, 5) };
    EXPECT_EQ (note.pitchOffsetAtBeat (2), 0.0);
    EXPECT_EQ (note.pressureAtBeat (2), 1.0); // no points, no regions

    // Having points changes the neutral pressure of a note without length from 1.0 to 0.5.
    note.pressurePoints = { pt (0, 0.2), pt (1, 0.8) };
    note.slidePoints = { pt (0, 0.9), pt (1, 0.9) };
    EXPECT_EQ (note.pressureAtBeat (2), 0.5);
    EXPECT_EQ (note.slideAtBeat (2), 0.5);
}

TEST (NoteLookups, PitchRegionReplacesTheCurveOnItsClosedRange)
{
    NoteData note;
    note.pitchPoints = { pt (0, 0), pt (1, 1) };

    // Covers the whole note and comes first in the list, yet has no generated points, so it must
    // be passed over both for the region behind it and for the note's own curve.
    PitchLfoRegion empty;
    empty.t0 = 0.0;
    empty.t1 = 1.0;
    PitchLfoRegion region;
    region.t0 = 0.25;
    region.t1 = 0.75;
    region.generatedPoints = { pt (0, 7), pt (1, 9) }; // read at note time, not region time
    note.pitchLfos = { empty, region };

    struct Case { double t, expected; };
    // At 0.25 the region's line from 7 to 9 gives 7 + 2 * 0.25 = 7.5; read in region time it would
    // give 7. Both edges belong to the region, and 0.76 is back on the note's curve.
    const Case cases[] = { { 0.2, 0.2 }, { 0.25, 7.5 }, { 0.5, 8.0 }, { 0.75, 8.5 }, { 0.76, 0.76 } };
    for (const auto& c : cases)
        EXPECT_NEAR (note.pitchOffsetAt (c.t), c.expected, 1e-12) << c.t;
}

TEST (NoteLookups, ExpressionRegionsOfTheirOwnTypeOnly)
{
    NoteData note;
    ExprLfoRegion slideRegion;
    slideRegion.type = ExpressionKind::slide;
    slideRegion.t0 = 0.0;
    slideRegion.t1 = 0.5;
    slideRegion.generatedPoints = { pt (0, 0.1), pt (1, 0.1) };
    note.exprLfos = { slideRegion };

    // An empty pressure curve reads 0.5 once the note has any expression region.
    EXPECT_EQ (note.pressureAtBeat (0.25), 0.5);
    EXPECT_NEAR (note.slideAtBeat (0.25), 0.1, 1e-12);
    // Past the region's end the slide falls back to its own curve, which is empty and reads 0.5.
    EXPECT_EQ (note.slideAtBeat (0.75), 0.5);
    EXPECT_EQ (note.panAtBeat (0.25), 0.5);

    // Pressure points of its own are read as usual, whatever regions other expressions have.
    note.pressurePoints = { pt (0, 0.3), pt (1, 0.3) };
    EXPECT_NEAR (note.pressureAtBeat (0.25), 0.3, 1e-12);
}

TEST (NoteValueSemantics, CopiesAreDeep)
{
    NoteData original;
    original.pitchLfos.resize (2);
    original.pitchLfos[0].generatedPoints = { pt (0, 1) };
    original.chop.slicePositions = { 0, 0.5, 1 };

    NoteData copy = original;
    // Changes the copy at different depths: a point inside a region's list, the list of regions
    // itself, and the positions inside chop. Any storage shared between the two notes would show
    // up in the original.
    copy.pitchLfos[0].generatedPoints[0].value = 5;
    copy.pitchLfos.pop_back();
    copy.chop.slicePositions.push_back (2);

    EXPECT_EQ (original.pitchLfos.size(), 2u);
    EXPECT_EQ (original.pitchLfos[0].generatedPoints[0].value, 1.0);
    EXPECT_EQ (original.chop.slicePositions.size(), 3u);
}
} // namespace
