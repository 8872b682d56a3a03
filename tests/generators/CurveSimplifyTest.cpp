/*
 * Checks how pitch curves are thinned out to fewer points. The base is a Douglas-Peucker pass that
 * keeps samples farther than a tolerance from the chord between kept neighbours. On top of it, one
 * function reduces a note's whole curve to a target count and gives the new points handles, while
 * another only picks existing points and drops their handles. A third simplifies a selected
 * stretch and leaves the points around it as they were. A target that is not below the current
 * count changes nothing.
 */
#include "generators/CurveSimplify.h"

#include "engine/Curves.h"
#include "support/Points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::vector<CurveSample> samplesOf (std::initializer_list<std::pair<double, double>> xy)
{
    std::vector<CurveSample> s;
    for (const auto& [x, y] : xy)
        s.push_back ({ x, y });
    return s;
}

TEST (DouglasPeucker, KeepsOnlySamplesFartherThanTheTolerance)
{
    const auto samples = samplesOf ({ { 0, 0 }, { 1, 0.05 }, { 2, 1 }, { 3, 0.5 }, { 4, 0 } });
    // Sample 2 lies 1 from the base line and splits it. Sample 1 is then about 0.4 from the chord
    // (0, 0) to (2, 1), inside the tolerance, and sample 3 lies exactly on the other chord.
    EXPECT_EQ (keptPointIndices (samples, 0.5), (std::vector<int> { 0, 2, 4 }));
    EXPECT_EQ (countKeptPoints (samples, 0.5), 3);
    EXPECT_EQ (countKeptPoints (samples, 2.0), 2);
    // The distance must be greater than the tolerance, so a distance of 0 does not split even at
    // tolerance 0.
    EXPECT_EQ (countKeptPoints (samples, 0.0), 4); // (3, 0.5) lies on its chord and never splits
}

TEST (DouglasPeucker, EqualDistancesSplitAtTheEarlierSample)
{
    // Both middle samples lie 1 from the base line. Splitting at the first leaves the second
    // 0.447 from the new chord, inside the tolerance; splitting at the second would keep it.
    const auto samples = samplesOf ({ { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 0 } });
    EXPECT_EQ (keptPointIndices (samples, 0.5), (std::vector<int> { 0, 1, 3 }));
}

TEST (DouglasPeucker, DistancesAreToTheSegmentNotTheLine)
{
    // The middle sample lies on the chord's line beyond its end: 1 away from the end point.
    const auto samples = samplesOf ({ { 0, 0 }, { 3, 0 }, { 2, 0 } });
    EXPECT_EQ (countKeptPoints (samples, 0.9), 3);
    EXPECT_EQ (countKeptPoints (samples, 1.1), 2);
    // A single sample forms no segment and is simply kept.
    EXPECT_EQ (countKeptPoints (samplesOf ({ { 0, 0 } }), 0.1), 1);
}

TEST (FlatRange, SpanBelowTheThreshold)
{
    const auto samples = samplesOf ({ { 0, 0 }, { 1, 0.079 }, { 2, 0.0 }, { 3, 0.2 } });
    // The range includes both ends, and its span is the highest value minus the lowest: 0.079 is
    // still flat, 0.2 is not.
    EXPECT_TRUE (isFlatRange (samples, 0, 2));
    EXPECT_FALSE (isFlatRange (samples, 0, 3));
    EXPECT_TRUE (isFlatRange (samples, 2, 2));
    // A range whose end lies before its start holds no samples and counts as flat.
    EXPECT_TRUE (isFlatRange (samples, 3, 1));
}

NoteData noteWithCurve (PointList points, double length = 1.0)
{
    NoteData n = makeNote (60, 0, length);
    n.pitchPoints = std::move (points);
    return n;
}

TEST (SimplifyPitchCurve, TargetAtOrAboveTheCountKeepsTheCurve)
{
    const auto note = noteWithCurve ({ pt (0.1, 0.2, 0, 0, 0.05, 0.1), pt (0.6, -1), pt (0.9, 0.4) });
    // Three points with a target of 3 already meet it, so the curve comes back with its handles
    // and its first time of 0.1, not refitted to start at 0.
    for (int target : { 3, 4, 100 })
    {
        const auto result = simplifyPitchCurve (note, target);
        ASSERT_EQ (result.size(), 3u);
        EXPECT_EQ (result[0].time, 0.1);
        EXPECT_EQ (result[0].handleOutY, 0.1);
    }
    // A note without a curve stays without one; the two-point minimum does not apply to it.
    EXPECT_TRUE (simplifyPitchCurve (makeNote (60, 0, 1), 0).empty());
}

TEST (SimplifyPitchCurve, FlatCurvesBecomeTwoPointsWithoutHandles)
{
    PointList flat;
    for (int i = 0; i <= 10; ++i)
        flat.push_back (pt (i / 10.0, 1.5));

    struct Case
    {
        NoteData note;
        double value;
    };
    // The second note is so short that its curve is not read: it gets two points at 0, although
    // the points hold 1.5.
    const Case cases[] = { { noteWithCurve (flat), 1.5 }, { noteWithCurve (flat, 0.00005), 0.0 } };
    for (const auto& c : cases)
    {
        // Targets 0 and 1 still give two points, since a curve needs both its ends.
        for (int target : { 0, 1, 2, 5 })
        {
            const auto result = simplifyPitchCurve (c.note, target);
            ASSERT_EQ (result.size(), 2u) << target;
            EXPECT_EQ (result[0].time, 0.0);
            EXPECT_EQ (result[1].time, 1.0);
            EXPECT_DOUBLE_EQ (result[0].value, c.value);
            EXPECT_DOUBLE_EQ (result[1].value, c.value);
            EXPECT_FALSE (result[0].hasHandles());
            EXPECT_FALSE (result[1].hasHandles());
        }
    }
}

TEST (SimplifyPitchCurve, ReducesAZigzagToTheTargetAndKeepsItsShape)
{
    PointList zigzag;
    // One sine period of height 2, with every other point raised by 0.01. That jitter is what the
    // reduction may throw away.
    for (int i = 0; i <= 40; ++i)
        zigzag.push_back (pt (i / 40.0, std::sin (i / 40.0 * 6.283185307) * 2.0 + (i % 2) * 0.01));
    const auto note = noteWithCurve (zigzag);

    const auto result = simplifyPitchCurve (note, 8);
    ASSERT_GE (result.size(), 2u);
    // The target is an upper limit, so fewer points are fine.
    EXPECT_LE (result.size(), 8u);
    EXPECT_EQ (result.front().time, 0.0);
    EXPECT_EQ (result.back().time, 1.0);
    // The first point has nothing before it and the last nothing after it, so their outward
    // handles stay zero.
    EXPECT_FALSE (result.front().handleInX != 0.0 || result.front().handleInY != 0.0);
    EXPECT_FALSE (result.back().handleOutX != 0.0 || result.back().handleOutY != 0.0);

    for (double t = 0.0; t <= 1.0; t += 0.01)
        EXPECT_NEAR (evaluatePitchCurve (result, t), evaluatePitchCurve (zigzag, t), 0.35) << t;
}

TEST (SimplifyPitchCurve, FirstPointAfterTimeZeroGetsTheRampValue)
{
    // The curve runs from (0, 0) to its first point: at time 0 it reads 0.
    const auto note = noteWithCurve ({ pt (0.5, 2.0), pt (0.6, 2.0), pt (0.7, 2.0), pt (1.0, 2.0) });
    // With two points left, the result is just the values at times 0 and 1: the start of the ramp
    // and the level 2.
    const auto result = simplifyPitchCurve (note, 2);
    ASSERT_FALSE (result.empty());
    EXPECT_NEAR (result.front().value, 0.0, 1e-12);
    EXPECT_NEAR (result.back().value, 2.0, 1e-12);
}

TEST (SimplifyPitchCurve, OneFlatSideMakesBrokenHandles)
{
    // Flat until the middle, then a steep rise: the corner point has a flat side and a curved one.
    const auto note = noteWithCurve ({ pt (0, 0), pt (0.25, 0), pt (0.5, 0), pt (0.75, 3), pt (1, 6) });
    const auto result = simplifyPitchCurve (note, 3);
    ASSERT_EQ (result.size(), 3u);
    EXPECT_NEAR (result[1].time, 0.5, 0.01);
    // The handle towards the flat side is zero while the other follows the rise, so the two cannot
    // form one straight line through the point.
    EXPECT_TRUE (result[1].handlesBroken);
    EXPECT_EQ (result[1].handleInY, 0.0);
    EXPECT_GT (result[1].handleOutY, 0.0);
    EXPECT_EQ (result[0].handleOutY, 0.0); // flat span after the first point
}

TEST (ReducePointsToCount, KeepsTheMostSignificantPointsAsStraightSegments)
{
    const PointList points { pt (0, 0.5, 0, 0, 0.1, 0.1), pt (0.2, 0.52), pt (0.4, 1.0), pt (0.6, 0.51),
                             pt (0.8, 0.0), pt (1, 0.5) };
    // The kept points are the two ends, the peak 1.0 and the low 0.0. The point at 0.6 is only
    // 0.01 away from the line between peak and low.
    const auto result = reducePointsToCount (points, 4);
    ASSERT_EQ (result.size(), 4u);
    EXPECT_EQ (result[0].time, 0.0);
    EXPECT_EQ (result[1].time, 0.4);
    EXPECT_EQ (result[2].time, 0.8);
    EXPECT_EQ (result[3].time, 1.0);
    for (const auto& p : result)
        EXPECT_FALSE (p.hasHandles());

    EXPECT_EQ (reducePointsToCount (points, 6).size(), 6u);
    EXPECT_TRUE (reducePointsToCount (points, 6)[0].hasHandles()); // untouched
    // A count of 0 is raised to two, leaving the end points.
    EXPECT_EQ (reducePointsToCount (points, 0).size(), 2u);
}

TEST (SimplifySelectedRange, ReplacesTheRangeAndKeepsTheRest)
{
    PointList saved { pt (0, 0), pt (0.1, 1) };
    for (int i = 0; i <= 10; ++i)
        saved.push_back (pt (0.2 + i * 0.05, (i % 2 == 0) ? 0.0 : 0.02)); // a nearly flat run
    saved.push_back (pt (0.9, 1));
    saved.push_back (pt (1, 0));
    const NoteData note = noteWithCurve (saved);

    // Indices 2..12 are the run; point 5 is not selected but lies inside the range.
    const std::vector<int> selected { 2, 3, 4, 6, 7, 8, 9, 10, 11, 12 };
    // The arguments 2 and 12 are the first and last index of the range, and the final 2 is the
    // target. Everything between those indices is replaced, including the unselected point 5.
    const auto result = simplifySelectedRange (note, saved, selected, 2, 12, 2);

    // Two points before the run, two in place of its eleven, and two after it.
    ASSERT_EQ (result.size(), 2u + 2u + 2u);
    EXPECT_EQ (result[0].time, 0.0);
    EXPECT_EQ (result[1].time, 0.1);
    EXPECT_NEAR (result[2].time, 0.2, 1e-12);
    EXPECT_NEAR (result[3].time, 0.7, 1e-12);
    EXPECT_EQ (result[4].time, 0.9);
    EXPECT_EQ (result[5].time, 1.0);
    EXPECT_FALSE (result[2].hasHandles()); // the run is flat

    // The target is compared with the ten selected points, not with the eleven in the range, so 10
    // already leaves the curve as it is.
    EXPECT_EQ (simplifySelectedRange (note, saved, selected, 2, 12, 10).size(), saved.size());
}
} // namespace
