/*
 * Checks functions that take points or notes and return new ones, against numbers that can be
 * worked by hand: laying a generated wave over part of a saved curve, converting expression values
 * to LFO units and back, and making slices, gated pieces or pitch LFOs from notes. Point times are
 * fractions of a note's length, so a piece cut from a note needs its times worked out again.
 * Curves are compared as lists of time and value, with handles checked apart.
 */
#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "generators/WaveformShapes.h"
#include "tests/support/Points.h"
#include "transforms/LfoPreviewSplice.h"
#include "transforms/QuickChop.h"
#include "transforms/QuickLfo.h"
#include "transforms/GatedNotes.h"

#include <gtest/gtest.h>

// The arithmetic of the transforms, as pure functions.
namespace
{
std::vector<std::pair<double, double>> timesAndValues (const PointList& points)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& p : points)
        out.emplace_back (p.time, p.value);
    return out;
}

using TV = std::vector<std::pair<double, double>>;

TEST (LfoPreviewSplice, TiedKeepsTheBoundingPointsAndUntiedReplacesThem)
{
    const PointList saved { pt (0.0, 0.0), pt (0.2, 1.0), pt (0.6, 3.0), pt (1.0, 0.0) };
    // Generated over 0.2..0.6, its ends on the range's ends.
    const PointList generated { pt (0.2, 1.0, 0, 0, 0.05, 0.5), pt (0.3, 2.0), pt (0.4, 0.5), pt (0.6, 3.0, -0.05, 0.2) };

    struct Row
    {
        bool tied;
        TV expected;
    };
    // The generated ends lie on the saved points, so both rows expect the same list; the next test
    // tells tied and untied apart by value.
    const Row rows[] = {
        { true, { { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.3, 2.0 }, { 0.4, 0.5 }, { 0.6, 3.0 }, { 1.0, 0.0 } } },
        { false, { { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.3, 2.0 }, { 0.4, 0.5 }, { 0.6, 3.0 }, { 1.0, 0.0 } } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.tied);
        const auto curve = spliceLfoPreview (saved, 1, 2, generated, { row.tied, row.tied });
        EXPECT_EQ (timesAndValues (curve), row.expected);
        // The bounding points take the inner handles of the generated ends.
        EXPECT_DOUBLE_EQ (curve[1].handleOutY, 0.5);
        EXPECT_DOUBLE_EQ (curve[4].handleInY, 0.2);
    }

    // Tied: the bounding points are the saved ones, broken where they took a handle.
    const auto tied = spliceLfoPreview (saved, 1, 2, generated, {});
    // The generated start brings only an outgoing handle; the incoming side stays as saved, at 0.
    // The two sides now differ, so the flag is set.
    EXPECT_TRUE (tied[1].handlesBroken);
    EXPECT_DOUBLE_EQ (tied[1].handleInX, 0.0);
}

// A part of a longer wave is tied only at the ends where its wave ends: at an end the cut left it
// goes on past, and the preview shows the wave's own value there instead of the saved point's.
TEST (LfoPreviewSplice, AnUntiedEndShowsTheWavesOwnValue)
{
    const PointList saved { pt (0.0, 0.0), pt (0.2, 1.0), pt (0.6, 3.0), pt (1.0, 0.0) };
    const PointList generated { pt (0.2, 1.3), pt (0.3, 2.0), pt (0.4, 0.5), pt (0.6, 2.4) };
    struct Row
    {
        LfoPreviewTies ties;
        TV expected;
    };
    // In the first row the start keeps the saved 1.0 although the wave has 1.3 there, and the end
    // takes the wave's 2.4 in place of the saved 3.0; the second row is the reverse.
    const Row rows[] = {
        { { true, false }, { { 0.0, 0.0 }, { 0.2, 1.0 }, { 0.3, 2.0 }, { 0.4, 0.5 }, { 0.6, 2.4 }, { 1.0, 0.0 } } },
        { { false, true }, { { 0.0, 0.0 }, { 0.2, 1.3 }, { 0.3, 2.0 }, { 0.4, 0.5 }, { 0.6, 3.0 }, { 1.0, 0.0 } } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.ties.start ? "tied at its start" : "tied at its end");
        EXPECT_EQ (timesAndValues (spliceLfoPreview (saved, 1, 2, generated, row.ties)), row.expected);
    }
}

TEST (LfoPreviewSplice, NothingGeneratedKeepsTheSavedEndsWhenTiedAndRemovesTheRangeWhenNot)
{
    const PointList saved { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) };
    // Empty ties mean tied at both ends: the points at 0.0 and 1.0 stay, and the inner one goes
    // because nothing replaces it.
    EXPECT_EQ (timesAndValues (spliceLfoPreview (saved, 0, 2, {}, {})), (TV { { 0.0, 0.0 }, { 1.0, 0.0 } }));
    EXPECT_TRUE (spliceLfoPreview (saved, 0, 2, {}, { false, false }).empty());
    EXPECT_EQ (timesAndValues (spliceLfoPreview (saved, 1, 2, {}, { false, false })), (TV { { 0.0, 0.0 } }));
    // A flat generated end leaves the saved point's flag as it was.
    auto broken = saved;
    broken[0].handlesBroken = true;
    EXPECT_TRUE (spliceLfoPreview (broken, 0, 2, { pt (0.0, 0.0), pt (1.0, 0.0) }, {})[0].handlesBroken);
    // Indices outside the curve change nothing.
    EXPECT_EQ (timesAndValues (spliceLfoPreview (saved, 1, 5, { pt (0.6, 9.0) }, { false, false })), timesAndValues (saved));
}

TEST (ExpressionLfoScale, ValuesMeetTheDialogOnASixSemitoneScaleAndComeBackClamped)
{
    // The scale is (value - 0.5) * 12: 0.25 gives -3, and -3 / 12 + 0.5 gives 0.25 again.
    const std::pair<double, double> rows[] = { { 0.0, -6.0 }, { 0.5, 0.0 }, { 1.0, 6.0 }, { 0.25, -3.0 } };
    for (const auto& [value, lfo] : rows)
    {
        EXPECT_DOUBLE_EQ (ExpressionLfo::toLfoUnits (value), lfo);
        EXPECT_DOUBLE_EQ (ExpressionLfo::fromLfoUnits (lfo), value);
    }
    // -7.5 / 12 + 0.5 is -0.125 and 9 / 12 + 0.5 is 1.25; both are held to 0..1.
    EXPECT_DOUBLE_EQ (ExpressionLfo::fromLfoUnits (-7.5), 0.0);
    EXPECT_DOUBLE_EQ (ExpressionLfo::fromLfoUnits (9.0), 1.0);

    // Handles are offsets from their point, so their heights are only divided by 12, with no 0.5
    // added and no clamp: 1.2 gives 0.1 and -2.4 gives -0.2. Times and handle widths stay as they
    // are.
    const auto back = ExpressionLfo::fromLfoUnits (pt (0.3, 0.0, -0.1, 1.2, 0.1, -2.4, true));
    EXPECT_DOUBLE_EQ (back.time, 0.3);
    EXPECT_DOUBLE_EQ (back.value, 0.5);
    EXPECT_DOUBLE_EQ (back.handleInX, -0.1);
    EXPECT_DOUBLE_EQ (back.handleInY, 0.1);
    EXPECT_DOUBLE_EQ (back.handleOutY, -0.2);
    EXPECT_TRUE (back.handlesBroken);

    const auto chord = ExpressionLfo::chordInLfoUnits (0.2, 0.0, 0.6, 1.0);
    EXPECT_DOUBLE_EQ (chord (0.0), -6.0);
    EXPECT_NEAR (chord (0.4), 0.0, 1.0e-12);
    EXPECT_DOUBLE_EQ (chord (0.9), 6.0);
    // Both ends at 0.6 leave no width to divide by; the start value is returned, 0.25 as -3, even
    // for a time past the end.
    EXPECT_DOUBLE_EQ (ExpressionLfo::chordInLfoUnits (0.6, 0.25, 0.6, 1.0) (0.7), -3.0);
}

TEST (ExpressionLfoSplice, TheGeneratedPointsReplaceTheSegmentOnlyWhenThereAreTwoOrMore)
{
    const PointList saved { pt (0.0, 0.2), pt (0.4, 0.5), pt (0.8, 0.5), pt (1.0, 0.1) };
    // The wave arrives in LFO units: 0 becomes 0.5, 12 would be 1.5 and is held to 1, -12 is held
    // to 0. The end at 0.8 takes the wave's 0 over the saved 0.5, so the ends aren't tied here.
    const auto spliced = spliceExpressionLfoPreview (saved, 1, 2, { pt (0.4, 0.0), pt (0.6, 12.0), pt (0.8, -12.0) });
    EXPECT_EQ (timesAndValues (spliced), (TV { { 0.0, 0.2 }, { 0.4, 0.5 }, { 0.6, 1.0 }, { 0.8, 0.0 }, { 1.0, 0.1 } }));
    EXPECT_EQ (timesAndValues (spliceExpressionLfoPreview (saved, 1, 2, { pt (0.5, 0.0) })), timesAndValues (saved));
}

TEST (QuickChop, FourSlicesWithATenPercentGapCutANoteIntoFourRealNotes)
{
    auto source = makeNote (62, 0.0, 4.0, 90);
    source.ghosted = true;
    source.customColour = true;
    source.colourA = 0xff112233;
    ChopSettings remembered; // 4 slices, gap 0.1, no curves
    const auto slices = quickChopSlices (source, remembered);
    ASSERT_EQ (slices.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
    {
        // Four beats in four slices give one beat each; the gap takes a tenth from the slice's
        // end, so slice k still starts on beat k.
        EXPECT_NEAR (slices[k].startBeat, (double) k, 1.0e-9);
        EXPECT_NEAR (slices[k].lengthBeats, 0.9, 1.0e-9);
        EXPECT_EQ (slices[k].noteNumber, 62);
        EXPECT_EQ (slices[k].velocity, 90);
        EXPECT_TRUE (slices[k].ghosted);
        EXPECT_EQ (slices[k].colourA, 0xff112233u);
        EXPECT_TRUE (slices[k].pitchPoints.empty());
        EXPECT_FALSE (slices[k].chopEnabled);
    }
}

TEST (QuickChop, TheSpeedCurveIsReadAsStraightLinesAndTheSlicesKeepTheSourcesInnerPoints)
{
    // A speed curve whose handles would bend it: read straight, it is flat at 1.
    const PointList speed { pt (0.0, 1.0, 0, 0, 0.3, 3.0), pt (1.0, 1.0, -0.3, -3.0) };
    // Followed as a curve, the handles would lift the left half above 1 and drop the right half
    // below it, pulling the middle boundary away from 0.5. Two slices have three boundaries,
    // counting both ends.
    const auto positions = quickChopSlicePositions (speed, 2);
    ASSERT_EQ (positions.size(), 3u);
    EXPECT_NEAR (positions[1], 0.5, 1.0e-9);

    // Denser to the right: the later slices are shorter.
    const auto rising = quickChopSlicePositions ({ pt (0.0, 1.0), pt (1.0, 3.0) }, 4);
    ASSERT_EQ (rising.size(), 5u);
    EXPECT_GT (rising[1] - rising[0], rising[4] - rising[3]);

    auto source = makeNote (60, 0.0, 4.0);
    source.pitchPoints = { pt (0.0, 0.0), pt (0.1, 5.0), pt (0.3, 2.0), pt (1.0, 0.0) };
    ChopSettings remembered;
    remembered.slices = 2;
    // With no gap, slice 0 fills the first half, so a source time t becomes t / 0.5: 0.1 gives 0.2
    // and 0.3 gives 0.6.
    remembered.gap = 0.0;
    remembered.velocityPoints = { pt (0.0, 0.5), pt (1.0, 0.5) };
    const auto slices = quickChopSlices (source, remembered);
    ASSERT_EQ (slices.size(), 2u);
    EXPECT_EQ (slices[0].velocity, 50);
    // Slice 0 spans 0..0.5: its first point, the two inner points re-timed, the pitch at its end.
    const auto& curve = slices[0].pitchPoints;
    ASSERT_EQ (curve.size(), 4u);
    EXPECT_NEAR (curve[1].time, 0.2, 1.0e-9);
    EXPECT_DOUBLE_EQ (curve[1].value, 5.0);
    EXPECT_NEAR (curve[2].time, 0.6, 1.0e-9);
    EXPECT_NEAR (curve[3].value, evaluatePitchCurve (source.pitchPoints, 0.5), 1.0e-9);
}

TEST (GatedNotes, CarryTheSourceAndResampleItsCurve)
{
    auto source = makeNote (60, 0.0, 2.0, 77);
    source.pitchPoints = { pt (0.0, 0.0), pt (1.0, 12.0) };
    source.releaseVelocity = 20;
    source.lineWidth = 2.5f;

    const auto pieces = gatedNotes (source, { { 0.0, 2.0 }, { 0.5, 0.625 }, { 1.0, 1.0015 } });
    ASSERT_EQ (pieces.size(), 3u);
    EXPECT_EQ (pieces[0].pitchPoints.size(), 65u) << "the whole note: 64 steps";
    EXPECT_DOUBLE_EQ (pieces[0].pitchPoints.back().value, 12.0);
    EXPECT_EQ (pieces[1].pitchPoints.size(), 5u) << "at least four steps";
    // Beat 0.5 is a quarter of the two-beat note, and the line from 0 to 12 reads 3 there.
    EXPECT_DOUBLE_EQ (pieces[1].pitchPoints.front().value, 3.0);
    EXPECT_TRUE (pieces[2].pitchPoints.empty()) << "too short to carry a curve";
    for (const auto& p : pieces)
    {
        EXPECT_EQ (p.velocity, 77);
        // Not the source's 20: velocity and line width carry over, release velocity doesn't.
        EXPECT_EQ (p.releaseVelocity, 64);
        EXPECT_FLOAT_EQ (p.lineWidth, 2.5f);
        EXPECT_FALSE (p.ghosted);
    }
    EXPECT_DOUBLE_EQ (pieces[1].startBeat, 0.5);
    EXPECT_DOUBLE_EQ (pieces[1].lengthBeats, 0.125);
    EXPECT_TRUE (gatedNotes (makeNote (60, 0.0, 2.0), { { 0.0, 1.0 } })[0].pitchPoints.empty());
}

TEST (QuickLfo, EndPointsRangesAndOverlaps)
{
    PitchLfoRegion last;
    last.shapePoints = makeSineShape();
    last.cycles = 3.0;

    auto early = makeNote (60, 0.0, 1.0);
    early.id = 1;
    early.pitchPoints = { pt (0.005, 0.0) };
    auto late = makeNote (60, 2.0, 1.0);
    late.id = 2;
    late.pitchPoints = { pt (0.5, 1.0) };
    auto three = makeNote (60, 4.0, 1.0);
    three.id = 3;
    three.pitchPoints = { pt (0.0, 0.0), pt (0.4, 1.0), pt (0.7, 0.0), pt (1.0, 0.0) };
    auto covered = three;
    covered.id = 4;
    PitchLfoRegion existing;
    existing.t0 = 0.5;
    existing.t1 = 0.9;
    covered.pitchLfos = { existing };
    auto unselected = three;
    unselected.id = 5;

    // Four notes are asked for and three come back: note 4 already has a region at 0.5 to 0.9,
    // which the new range would overlap, so it is skipped. Note 5 isn't in the id list.
    const auto edits = quickLfoEdits ({ early, late, three, covered, unselected }, { 1, 2, 3, 4 },
                                      { { 3, 0 }, { 3, 1 }, { 3, 2 } }, last);
    ASSERT_EQ (edits.size(), 3u);
    // A lone point gets one partner. At 0.005 it counts as the start already, so an end at 1.0 is
    // added; at 0.5 it gets a start point of value 0 and no end.
    EXPECT_EQ (timesAndValues (edits[0].pitchPoints), (TV { { 0.005, 0.0 }, { 1.0, 0.0 } }));
    EXPECT_EQ (timesAndValues (edits[1].pitchPoints), (TV { { 0.0, 0.0 }, { 0.5, 1.0 } }));
    // Three selected points: the range runs from the first point to the last.
    ASSERT_EQ (edits[2].pitchLfos.size(), 1u);
    EXPECT_DOUBLE_EQ (edits[2].pitchLfos[0].t0, 0.0);
    // The last selected point is at 0.7, so 1.0 shows that the range is the whole curve here, not
    // the selection's span.
    EXPECT_DOUBLE_EQ (edits[2].pitchLfos[0].t1, 1.0);
    EXPECT_DOUBLE_EQ (edits[2].pitchLfos[0].cycles, 3.0);
    EXPECT_FALSE (edits[2].pitchLfos[0].generatedPoints.empty());

    // Exactly two selected points give the range.
    const auto two = quickLfoEdits ({ three }, { 3 }, { { 3, 1 }, { 3, 2 } }, last);
    ASSERT_EQ (two.size(), 1u);
    EXPECT_DOUBLE_EQ (two[0].pitchLfos[0].t0, 0.4);
    EXPECT_DOUBLE_EQ (two[0].pitchLfos[0].t1, 0.7);
    EXPECT_DOUBLE_EQ (two[0].pitchLfos[0].p0, 1.0);

    EXPECT_TRUE (quickLfoEdits ({ covered }, { 4 }, {}, last).empty());
}
} // namespace
