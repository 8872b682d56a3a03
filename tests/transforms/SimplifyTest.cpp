/*
 * Checks pitch, expression and point-range simplification at the level of scopes and note lists,
 * with no dialog or window. Each test builds notes with known point counts, asks for a scope, and
 * asserts that it exists before reading it. The reducing tests then pass that scope and a target
 * count to simplifiedNotes and compare the returned curves with the originals.
 */
#include "transforms/Simplify.h"

#include "support/NoteEquality.h"
#include "support/Points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
PointList wiggle (int count)
{
    PointList points;
    for (int i = 0; i < count; ++i)
    {
        // Spreads the times evenly from 0 to 1, so 5 points land on 0, 0.25, 0.5, 0.75 and 1. The
        // count must be at least 2, since a single point would divide zero by zero.
        const double t = (double) i / (count - 1);
        points.push_back (pt (t, 3.0 * std::sin (t * 9.0)));
    }
    return points;
}

TEST (SimplifyCommands, PitchReductionsKeepCurvesAtOrUnderTheCount)
{
    NoteData big = makeNote (60, 0, 4);
    big.id = 1;
    big.pitchPoints = wiggle (20);
    NoteData small = makeNote (64, 4, 4);
    small.id = 2;
    small.pitchPoints = wiggle (4);
    const NoteList notes { big, small };

    const auto scope = simplifyPitchScope (notes, { 1, 2 });
    ASSERT_TRUE (scope.has_value());
    EXPECT_EQ (scope->maxPoints, 20);
    EXPECT_EQ (scope->noteCount, 2);
    EXPECT_EQ (scope->totalPoints, 24);
    EXPECT_EQ (firstSimplifyTarget (scope->maxPoints), 10);

    const auto pointsOf = [] (const NoteList& reduced, int id)
    {
        for (const auto& n : reduced)
            if (n.id == id)
                return n.pitchPoints;
        return PointList {};
    };
    // The target of 10 limits each curve separately: the 20-point curve has to shrink, while the
    // 4-point one is already under it.
    const auto reduced = simplifiedNotes (notes, *scope, firstSimplifyTarget (scope->maxPoints));
    EXPECT_LE (pointsOf (reduced, 1).size(), 10u);
    EXPECT_TRUE (samePoints (pointsOf (reduced, 2), small.pitchPoints)) << "the small note already has fewer points";

    // At the full count the curve keeps every point.
    EXPECT_TRUE (samePoints (pointsOf (simplifiedNotes (notes, *scope, 20), 1), big.pitchPoints));
}

TEST (SimplifyCommands, ScopesNeedEnoughPoints)
{
    NoteData a = makeNote (60, 0, 1);
    a.id = 1;
    a.pitchPoints = wiggle (2);
    a.slidePoints = { pt (0, 0.5), pt (0.5, 0.2), pt (0.75, 0.3), pt (1, 0.5), pt (1, 0.4) };
    NoteData b = makeNote (62, 1, 1);
    b.id = 2;
    b.pitchPoints = wiggle (12);

    EXPECT_FALSE (simplifyPitchScope ({ a }, { 1 }).has_value());
    // The velocity lane has no curve to simplify; the focused note counts without being selected.
    EXPECT_FALSE (simplifyExpressionScope ({ a, b }, {}, 1, 0).has_value());
    const auto slide = simplifyExpressionScope ({ a, b }, {}, 1, 2);
    ASSERT_TRUE (slide.has_value());
    EXPECT_EQ (slide->originals.size(), 1u);
    EXPECT_EQ (slide->maxPoints, 5);

    // Two selected points give no scope, even though indices 1 to 4 span four points.
    EXPECT_FALSE (simplifyPointsScope ({ b }, 2, { { 2, 1 }, { 2, 4 } }).has_value());
    // The pairs are note id and point index, given out of order. The pair for note 1 is left out,
    // otherwise firstIndex would be 0. maxPoints counts the three selected points, not the eight
    // between 2 and 9.
    const auto range = simplifyPointsScope ({ b }, 2, { { 2, 9 }, { 2, 2 }, { 2, 5 }, { 1, 0 } });
    ASSERT_TRUE (range.has_value());
    EXPECT_EQ (range->firstIndex, 2);
    EXPECT_EQ (range->lastIndex, 9);
    EXPECT_EQ (range->maxPoints, 3);
}

TEST (SimplifyCommands, PointRangeKeepsThePointsAroundIt)
{
    NoteData note = makeNote (60, 0, 4);
    note.id = 3;
    note.pitchPoints = wiggle (12);
    const int id = note.id;
    const auto scope = simplifyPointsScope ({ note }, id, { { id, 2 }, { id, 5 }, { id, 9 } });
    ASSERT_TRUE (scope.has_value());

    const auto reduced = simplifiedNotes ({ note }, *scope, 2);
    ASSERT_EQ (reduced.size(), 1u);
    const auto& points = reduced.front().pitchPoints;
    // Points 0, 1, 10 and 11 lie outside the range, and at least two more must remain from within
    // it.
    ASSERT_GE (points.size(), 6u);
    for (int i : { 0, 1 })
        EXPECT_DOUBLE_EQ (points[(size_t) i].time, note.pitchPoints[(size_t) i].time);
    // Counted from the end, because the reduced curve's length isn't fixed: these are original
    // points 11 and 10.
    for (int back : { 1, 2 })
        EXPECT_DOUBLE_EQ (points[points.size() - (size_t) back].time, note.pitchPoints[12 - (size_t) back].time);
}
} // namespace
