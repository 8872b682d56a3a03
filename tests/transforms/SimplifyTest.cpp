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
        const double t = (double) i / (count - 1);
        points.push_back (pt (t, 3.0 * std::sin (t * 9.0)));
    }
    return points;
}

TEST (SimplifyCommands, PitchPreviewsStartFromTheSavedCurvesAndCancelRestoresThem)
{
    NoteStore store;
    NoteData big = makeNote (60, 0, 4);
    big.pitchPoints = wiggle (20);
    NoteData small = makeNote (64, 4, 4);
    small.pitchPoints = wiggle (4);
    const int bigId = store.addNote (big);
    const int smallId = store.addNote (small);
    const auto before = store.getNotes();

    const auto scope = simplifyPitchScope (store.getNotes(), { bigId, smallId });
    ASSERT_TRUE (scope.has_value());
    EXPECT_EQ (scope->maxPoints, 20);
    EXPECT_EQ (scope->noteCount, 2);
    EXPECT_EQ (scope->totalPoints, 24);
    EXPECT_EQ (firstSimplifyTarget (scope->maxPoints), 10);

    previewSimplify (store, store.getNotes(), *scope, firstSimplifyTarget (scope->maxPoints));
    EXPECT_LE (store.findNote (bigId)->pitchPoints.size(), 10u);
    EXPECT_TRUE (samePoints (store.findNote (smallId)->pitchPoints, small.pitchPoints));

    // Moving the count back up brings the detail back: every preview starts from the saved curve.
    previewSimplify (store, store.getNotes(), *scope, 20);
    EXPECT_TRUE (samePoints (store.findNote (bigId)->pitchPoints, big.pitchPoints));

    previewSimplify (store, store.getNotes(), *scope, 3);
    restoreSimplify (store, *scope);
    EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));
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

    EXPECT_FALSE (simplifyPointsScope ({ b }, 2, { { 2, 1 }, { 2, 4 } }).has_value());
    const auto range = simplifyPointsScope ({ b }, 2, { { 2, 9 }, { 2, 2 }, { 2, 5 }, { 1, 0 } });
    ASSERT_TRUE (range.has_value());
    EXPECT_EQ (range->firstIndex, 2);
    EXPECT_EQ (range->lastIndex, 9);
    EXPECT_EQ (range->maxPoints, 3);
}

TEST (SimplifyCommands, PointRangeKeepsThePointsAroundIt)
{
    NoteStore store;
    NoteData note = makeNote (60, 0, 4);
    note.pitchPoints = wiggle (12);
    const int id = store.addNote (note);
    const auto scope = simplifyPointsScope (store.getNotes(), id, { { id, 2 }, { id, 5 }, { id, 9 } });
    ASSERT_TRUE (scope.has_value());

    previewSimplify (store, store.getNotes(), *scope, 2);
    const auto& points = store.findNote (id)->pitchPoints;
    ASSERT_GE (points.size(), 6u);
    for (int i : { 0, 1 })
        EXPECT_DOUBLE_EQ (points[(size_t) i].time, note.pitchPoints[(size_t) i].time);
    for (int back : { 1, 2 })
        EXPECT_DOUBLE_EQ (points[points.size() - (size_t) back].time, note.pitchPoints[12 - (size_t) back].time);
}
} // namespace
