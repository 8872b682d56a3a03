#include "pianoroll/interaction/RollPointEditing.h"

#include "engine/Curves.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

namespace
{
RollGeometry standardGeometry()
{
    RollGeometry g;
    g.width = 1000;
    g.height = 570; // rows of 20 px, 30 px per beat; note 60's row spans y 310..330
    return g;
}

TEST (RollPointEditing, InsertingOnAFlatNoteFramesThePoint)
{
    struct Row { double time; std::vector<double> times; };
    const Row rows[] = { { 0.5, { 0.0, 0.5, 1.0 } }, { 0.005, { 0.005, 1.0 } }, { 0.995, { 0.0, 0.995 } } };

    for (const auto& r : rows)
    {
        NoteStore store;
        const int id = store.addNote (makeNote (60, 0.0, 4.0));
        insertPitchPoint (store, store.getNotes(), id, r.time, 2.0);

        const auto note = store.findNote (id);
        ASSERT_EQ (note->pitchPoints.size(), r.times.size()) << r.time;
        for (size_t i = 0; i < r.times.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (note->pitchPoints[i].time, r.times[i]);
            EXPECT_DOUBLE_EQ (note->pitchPoints[i].value, r.times[i] == r.time ? 2.0 : 0.0);
        }
    }

    // A note that already bends only gains the point.
    NoteStore store;
    auto bent = makeNote (60, 0.0, 4.0);
    bent.pitchPoints = { pt (0.0, 0.0), pt (1.0, 1.0) };
    const int id = store.addNote (bent);
    insertPitchPoint (store, store.getNotes(), id, 0.5, 3.0);
    EXPECT_EQ (store.findNote (id)->pitchPoints.size(), 3u);

    // A note the store no longer has changes nothing.
    const auto before = store.changeCount();
    insertPitchPoint (store, NoteList {}, 999, 0.5, 1.0);
    EXPECT_EQ (store.changeCount(), before);
}

TEST (RollPointEditing, BoxSelectionByRectangleAndCurve)
{
    const auto g = standardGeometry();
    NoteList notes { makeNote (60, 2.0, 2.0), makeNote (60, 10.0, 2.0), makeNote (50, 2.0, 2.0) };
    notes[0].id = 1; // body x 100..160, y 310..330
    notes[1].id = 2;
    notes[1].pitchPoints = { pt (0.0, 5.0), pt (1.0, 5.0) }; // drawn 100 px above its row: y 220
    notes[2].id = 3;
    notes[2].ghosted = true; // its row 510..530

    struct Row { const char* what; float x1, y1, x2, y2; std::set<int> expected; };
    const Row rows[] = {
        { "touching only the outer 2 px", 0.0f, 0.0f, 102.0f, 600.0f, {} },
        { "inside the shrunk rectangle", 0.0f, 0.0f, 103.0f, 600.0f, { 1 } },
        { "corners in any order", 103.0f, 600.0f, 0.0f, 0.0f, { 1 } },
        { "crossing the bent note's row only", 330.0f, 305.0f, 400.0f, 335.0f, {} },
        { "crossing the bent curve", 330.0f, 215.0f, 400.0f, 225.0f, { 2 } },
        { "a ghost is never selected", 90.0f, 500.0f, 170.0f, 540.0f, {} },
    };

    for (const auto& r : rows)
    {
        RollSelection selection;
        selection.selectedPoints = { { 9, 0 } };
        selectNotesInRect (g, notes, selection, r.x1, r.y1, r.x2, r.y2, false);
        EXPECT_EQ (selection.selectedNoteIds, r.expected) << r.what;
        EXPECT_EQ (selection.selectedNoteId, r.expected.empty() ? -1 : *r.expected.begin()) << r.what;
        EXPECT_TRUE (selection.selectedPoints.empty()) << r.what;
    }

    RollSelection kept;
    kept.selectedNoteIds = { 3 };
    kept.selectedPoints = { { 3, 1 } };
    selectNotesInRect (g, notes, kept, 0.0f, 0.0f, 103.0f, 600.0f, true);
    EXPECT_EQ (kept.selectedNoteIds, (std::set<int> { 1, 3 }));
    EXPECT_EQ (kept.selectedNoteId, 1);
    EXPECT_EQ (kept.selectedPoints.size(), 1u) << "additive keeps the point selection";
}

PitchLfoRegion sineRegion (double t0, double t1)
{
    PitchLfoRegion r;
    r.t0 = t0;
    r.t1 = t1;
    r.cycles = 2.0;
    r.depth = 1.0;
    r.shapePoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, -1.0), pt (1.0, 0.0) };
    return r;
}

TEST (RollPointEditing, PitchLfoEndsFollowNearbyPoints)
{
    struct Row { const char* what; double movedTo; double expectedT0; };
    const Row rows[] = { { "moved by 0.03: the end follows", 0.28, 0.28 },
                         { "moved by 0.06: the end stays", 0.31, 0.25 } };

    for (const auto& r : rows)
    {
        NoteStore store;
        auto note = makeNote (60, 0.0, 4.0);
        note.pitchPoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, 3.0), pt (1.0, 0.0) };
        note.pitchLfos = { sineRegion (0.25, 0.75) };
        const int id = store.addNote (note);

        store.movePitchPoint (id, 1, r.movedTo, 1.0);
        reanchorOnTheStore (store, id, &reanchorPitchRegions);

        const auto stored = store.findNote (id);
        const auto& region = stored->pitchLfos[0];
        EXPECT_DOUBLE_EQ (region.t0, r.expectedT0) << r.what;
        EXPECT_DOUBLE_EQ (region.t1, 0.75) << r.what;
        EXPECT_DOUBLE_EQ (region.p0, evaluatePitchCurve (stored->pitchPoints, r.expectedT0)) << r.what;
        EXPECT_DOUBLE_EQ (region.p1, 3.0) << r.what;
        ASSERT_FALSE (region.generatedPoints.empty()) << r.what;
        EXPECT_GE (region.generatedPoints.front().time, r.expectedT0 - 1.0e-9);
        EXPECT_LE (region.generatedPoints.back().time, 0.75 + 1.0e-9);
    }
}

TEST (RollPointEditing, ExpressionLfoFollowsAnchorsAndRidesTheStraightLine)
{
    NoteStore store;
    auto note = makeNote (60, 0.0, 4.0);
    note.pressurePoints = { pt (0.0, 0.5), pt (0.2, 0.25), pt (0.8, 0.75), pt (1.0, 0.5) };
    note.pressureEdited = true;
    ExprLfoRegion region;
    region.type = ExpressionKind::pressure;
    region.t0 = 0.2;
    region.t1 = 0.8;
    region.anchorIndex0 = 1;
    region.anchorIndex1 = 2;
    region.cycles = 2.0;
    region.depth = 1.0;
    region.shapePoints = sineRegion (0, 1).shapePoints;
    note.exprLfos = { region };
    const int id = store.addNote (note);

    // The anchored points move far: the region follows them.
    auto moved = store.findNote (id)->pressurePoints;
    moved[1].time = 0.1;
    moved[2].time = 0.9;
    store.setExpressionPoints (id, ExpressionKind::pressure, moved);
    reanchorOnTheStore (store, id, &reanchorExpressionRegions);

    const auto& stored = store.findNote (id)->exprLfos[0];
    EXPECT_DOUBLE_EQ (stored.t0, 0.1);
    EXPECT_DOUBLE_EQ (stored.t1, 0.9);
    EXPECT_DOUBLE_EQ (stored.v0, 0.25);
    EXPECT_DOUBLE_EQ (stored.v1, 0.75);
    EXPECT_EQ (stored.anchorIndex0, 1);
    ASSERT_FALSE (stored.generatedPoints.empty());

    // Generated around the line from -3 to +3 with a swing of 1 (1/12 of the curve's range).
    double low = 1.0, high = 0.0;
    for (const auto& p : stored.generatedPoints)
    {
        EXPECT_GE (p.value, 0.0);
        EXPECT_LE (p.value, 1.0);
        const double line = 0.25 + 0.5 * juce::jlimit (0.0, 1.0, (p.time - 0.1) / 0.8);
        EXPECT_NEAR (p.value, line, 1.0 / 12.0 + 1.0e-9);
        low = std::min (low, p.value);
        high = std::max (high, p.value);
    }
    EXPECT_LT (low, 0.25 + 1.0e-9);
    EXPECT_GT (high, 0.75 - 1.0e-9);
}
} // namespace
