#include "transforms/ReverseFlip.h"

#include "tests/transforms/WavePartGestures.h"

#include "support/NoteEquality.h"
#include "support/Points.h"

#include <gtest/gtest.h>

namespace
{
TEST (Reverse, TwoNotesSwapAndTheirCurvesRunBackwards)
{
    NoteData a = makeNote (60, 0, 1);
    a.id = 1;
    a.pitchPoints = { pt (0, 0, 0, 0, 0.2, 0.5), pt (1, 2, -0.3, -0.1) };
    NoteData b = makeNote (64, 2, 1);
    b.id = 2;
    const auto out = reverseNotes ({ a, b });
    EXPECT_DOUBLE_EQ (out[0].startBeat, 2);
    EXPECT_DOUBLE_EQ (out[1].startBeat, 0);
    ASSERT_EQ (out[0].pitchPoints.size(), 2u);
    // The rise from 0 to 2 now falls from 2 to 0, its handles mirrored.
    EXPECT_DOUBLE_EQ (out[0].pitchPoints[0].value, 2);
    EXPECT_DOUBLE_EQ (out[0].pitchPoints[0].handleOutX, 0.3);
    EXPECT_DOUBLE_EQ (out[0].pitchPoints[0].handleOutY, -0.1);
    EXPECT_DOUBLE_EQ (out[0].pitchPoints[1].value, 0);
    EXPECT_DOUBLE_EQ (out[0].pitchPoints[1].handleInX, -0.2);
    EXPECT_DOUBLE_EQ (out[0].pitchPoints[1].handleInY, 0.5);
}

// Times that 1 - t maps back exactly, so twice reversed compares equal field by field.
TEST (Reverse, MirrorsLfoRegionsKeepsChopAndTwiceIsTheOriginal)
{
    NoteData a = makeNote (60, 1, 3);
    a.id = 1;
    a.pitchPoints = { pt (0, 0), pt (0.375, 1, -0.125, 0, 0.125, 0.25), pt (0.375, 1.5), pt (1, 2) };
    a.pressurePoints = { pt (0, 0.125), pt (0.625, 0.875), pt (1, 0.25) };
    for (uint32_t i = 0; i < 3; ++i)
        a.pressurePoints[i].key = 11 + i;
    PitchLfoRegion region;
    region.t0 = 0.25;
    region.t1 = 0.5;
    region.p0 = 1;
    region.p1 = 3;
    region.generatedPoints = { pt (0.25, 1), pt (0.375, 4), pt (0.5, 3) };
    a.pitchLfos = { region };
    ExprLfoRegion expr;
    expr.t0 = 0.0;
    expr.t1 = 0.625;
    expr.anchorIndex0 = 0;
    expr.anchorIndex1 = 1;
    expr.pointKey0 = 11;
    expr.pointKey1 = 12;
    a.exprLfos = { expr };
    a.chopEnabled = true;
    a.chop.slices = 6;
    NoteData b = makeNote (62, 5, 1);
    b.id = 2;

    const auto once = reverseNotes ({ a, b });
    const auto& r = once[0].pitchLfos.at (0);
    EXPECT_DOUBLE_EQ (r.t0, 0.5);
    EXPECT_DOUBLE_EQ (r.t1, 0.75);
    EXPECT_DOUBLE_EQ (r.p0, 3);
    EXPECT_DOUBLE_EQ (r.p1, 1);
    EXPECT_DOUBLE_EQ (r.generatedPoints.front().time, 0.5);
    const auto& e = once[0].exprLfos.at (0);
    EXPECT_DOUBLE_EQ (e.t0, 0.375);
    EXPECT_DOUBLE_EQ (e.t1, 1.0);
    // Each end goes with its point, and the document numbers the points where they now lie.
    EXPECT_EQ (e.pointKey0, 12u);
    EXPECT_EQ (e.pointKey1, 11u);
    EXPECT_EQ (e.anchorIndex0, 1);
    EXPECT_EQ (e.anchorIndex1, 2);
    EXPECT_TRUE (once[0].chopEnabled);
    EXPECT_EQ (once[0].chop.slices, 6);

    EXPECT_TRUE (sameNotes (reverseNotes (once), { a, b }, CompareIds::yes));
}

TEST (Flip, TriadTurnsOverAndBendsInvert)
{
    NoteList triad { makeNote (60, 0, 1), makeNote (64, 0, 1), makeNote (67, 0, 1) };
    triad[1].pitchPoints = { pt (0, 0), pt (1, 2, -0.2, 0.5) };
    PitchLfoRegion region;
    region.p0 = 1;
    region.generatedPoints = { pt (0, 1) };
    triad[1].pitchLfos = { region };
    const auto out = flipNotes (triad);
    EXPECT_EQ (out[0].noteNumber, 67);
    EXPECT_EQ (out[1].noteNumber, 63);
    EXPECT_EQ (out[2].noteNumber, 60);
    EXPECT_DOUBLE_EQ (out[1].pitchPoints[1].value, -2);
    EXPECT_DOUBLE_EQ (out[1].pitchPoints[1].handleInY, -0.5);
    EXPECT_DOUBLE_EQ (out[1].pitchLfos[0].p0, -1);
    EXPECT_DOUBLE_EQ (out[1].pitchLfos[0].generatedPoints[0].value, -1);
}

TEST (ReverseFlipInStore, OneUndoStepAndNoneWithoutNotes)
{
    NoteStore store;
    const int a = store.addNote (makeNote (60, 0, 1));
    const int b = store.addNote (makeNote (64, 2, 1));
    const auto before = store.getNotes();

    EXPECT_FALSE (reverseSelectedNotes (store, {}));
    EXPECT_FALSE (flipSelectedNotesVertically (store, { 999 }));
    EXPECT_EQ (store.undoDepth(), 0u);

    EXPECT_TRUE (reverseSelectedNotes (store, { a, b }));
    EXPECT_DOUBLE_EQ (store.findNote (a)->startBeat, 2);
    EXPECT_EQ (store.undoDepth(), 1u);
    store.undo();
    EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));
}
} // namespace

//==============================================================================
// Reverse as a user reaches it (the multi-note menu's "Flip Horizontal (Reverse)") plays each note's
// pitch backwards, the rise from the note's own pitch up to its curve's first point and the hold
// after its last included: curves starting after the note's start, ending before its end or both,
// the rise bent by the first point's in-handle, the last point's out-handle shaping nothing.
namespace
{
using namespace entrypoints;

struct OpenCurve
{
    const char* name;
    PointList points;
};

const OpenCurve openCurves[] = {
    { "StartsLate", { pt (0.23, 1.4), pt (0.51, -0.7), pt (1.0, 0.9) } },
    { "EndsEarly", { pt (0.0, 0.6), pt (0.37, 2.1), pt (0.68, -1.3) } },
    { "StartsLateAndEndsEarly", { pt (0.17, -1.1), pt (0.44, 0.8), pt (0.81, 1.6) } },
    { "BentRiseAndAnOutHandleAtTheEnd", { pt (0.29, 1.9, -0.12, -0.8, 0.05, 0.3), pt (0.62, 0.4), pt (0.86, -0.6, -0.04, 0.2, 0.07, 1.1) } },
    { "OnePoint", { pt (0.41, 1.3) } },
};

class AReversedNote : public ::testing::TestWithParam<const OpenCurve*>
{
};

TEST_P (AReversedNote, PlaysItsPitchBackwards)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 1.25, 3.5);
    n.pitchPoints = GetParam()->points;
    const int id = w.add (n);
    const int partner = w.add (makeNote (64, 5.5, 1.25));
    const auto forwards = stored (w, id);
    const double lo = forwards.startBeat, hi = stored (w, partner).startBeat + stored (w, partner).lengthBeats;

    ASSERT_TRUE (reverseNotesOnTheRoll (w, id, partner));
    const auto reversed = stored (w, id);
    ASSERT_NE (reversed.startBeat, forwards.startBeat) << "Reverse moved the note";

    // Read to the last digit, at beats off the points, and at the note's first and last instants.
    for (int k = -1; k <= 401; ++k)
    {
        const double beat = k < 0 ? forwards.startBeat
                          : k > 400 ? forwards.startBeat + forwards.lengthBeats
                                    : forwards.startBeat + forwards.lengthBeats * (k + 0.29) / 401.0;
        EXPECT_NEAR (exactlyPlays (reversed, Curve::pitch, lo + hi - beat), exactlyPlays (forwards, Curve::pitch, beat), 1.0e-9)
            << "at beat " << beat << " before Reverse";
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AReversedNote, ::testing::ValuesIn (pointersTo (openCurves)),
                          [] (const ::testing::TestParamInfo<const OpenCurve*>& row) { return std::string (row.param->name); });
} // namespace
