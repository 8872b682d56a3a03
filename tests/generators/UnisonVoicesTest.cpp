#include "generators/UnisonVoices.h"

#include "engine/Curves.h"
#include "support/Points.h"

#include <gtest/gtest.h>

namespace
{
struct OffsetCase
{
    int voices;
    double detune;
    std::vector<double> expected;
};

class UnisonOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P (UnisonOffsets, AreEvenlySpacedFromMinusToPlusDetune)
{
    const auto& c = GetParam();
    const auto offsets = unisonVoiceOffsets (c.voices, c.detune);
    ASSERT_EQ (offsets.size(), c.expected.size());
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_NEAR (offsets[i], c.expected[i], 1e-12) << "voice " << i;
}

INSTANTIATE_TEST_SUITE_P (Table, UnisonOffsets,
                          ::testing::Values (OffsetCase { 3, 2.0, { -2.0, 0.0, 2.0 } },
                                             OffsetCase { 4, 2.0, { -2.0, -2.0 / 3.0, 2.0 / 3.0, 2.0 } },
                                             OffsetCase { 2, 0.5, { -0.5, 0.5 } },
                                             OffsetCase { 5, 1.0, { -1.0, -0.5, 0.0, 0.5, 1.0 } },
                                             OffsetCase { 1, 2.0, {} },
                                             OffsetCase { 0, 2.0, {} }),
    [] (const auto& param) { return "case" + std::to_string (param.index); });

TEST (UnisonOffsets, OddCountHoldsExactZeroAndEvenCountNone)
{
    for (int v = 2; v <= 9; ++v)
    {
        const auto offsets = unisonVoiceOffsets (v, 1.7);
        const bool hasZero = std::find (offsets.begin(), offsets.end(), 0.0) != offsets.end();
        EXPECT_EQ (hasZero, v % 2 == 1) << v << " voices";
        EXPECT_DOUBLE_EQ (offsets.front(), -1.7);
        EXPECT_DOUBLE_EQ (offsets.back(), 1.7);
    }
}

const PointList flatDepth { pt (0, 1.0), pt (1, 1.0) };

TEST (UnisonVoices, FlatDepthOnNoteWithoutPointsGivesFlatCurves)
{
    NoteData source = makeNote (60, 1.0, 2.0);
    source.id = 7;
    const auto voices = buildUnisonVoices (source, 3, 2.0, flatDepth);
    ASSERT_EQ (voices.size(), 3u);

    const double expected[] = { -2.0, 0.0, 2.0 };
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ (voices[i].pitchPoints.size(), 2u);
        EXPECT_EQ (voices[i].pitchPoints[0].time, 0.0);
        EXPECT_EQ (voices[i].pitchPoints[1].time, 1.0);
        EXPECT_DOUBLE_EQ (voices[i].pitchPoints[0].value, expected[i]);
        EXPECT_DOUBLE_EQ (voices[i].pitchPoints[1].value, expected[i]);
        EXPECT_EQ (voices[i].id, 7);
        EXPECT_EQ (voices[i].startBeat, 1.0);
        EXPECT_EQ (voices[i].lengthBeats, 2.0);
    }
}

TEST (UnisonVoices, DetuneBelowThresholdOrSingleVoiceGivesNothing)
{
    const NoteData source = makeNote (60, 0, 1);
    EXPECT_TRUE (buildUnisonVoices (source, 3, 0.0, flatDepth).empty());
    EXPECT_TRUE (buildUnisonVoices (source, 3, 0.00005, flatDepth).empty());
    EXPECT_TRUE (buildUnisonVoices (source, 1, 2.0, flatDepth).empty());
}

TEST (UnisonVoices, ExistingCurveIsRaisedByDepthWeightAndDepthPointsInserted)
{
    NoteData source = makeNote (60, 0, 1);
    source.pitchPoints = { pt (0, 0.0), pt (1, 1.0) };
    // Depth falls from 1 at the start to 0 at the middle and stays there.
    const PointList depth { pt (0, 1.0), pt (0.5, 0.0), pt (1, 0.0) };

    const auto voices = buildUnisonVoices (source, 2, 1.0, depth);
    ASSERT_EQ (voices.size(), 2u);

    const auto& up = voices[1].pitchPoints; // offset +1
    ASSERT_EQ (up.size(), 3u);
    EXPECT_DOUBLE_EQ (up[0].value, 0.0 + 1.0);           // full depth at time 0
    EXPECT_DOUBLE_EQ (up[1].time, 0.5);                  // depth point inserted
    EXPECT_NEAR (up[1].value, 0.5 + 0.0 * 1.0, 1e-12);   // source curve at 0.5, no depth there
    EXPECT_DOUBLE_EQ (up[2].value, 1.0);                 // depth 0 at the end: unchanged
}

TEST (UnisonVoices, DepthPointsNearExistingOnesOrAtTheEdgesAreNotInserted)
{
    NoteData source = makeNote (60, 0, 1);
    source.pitchPoints = { pt (0, 0.0), pt (0.5, 0.0), pt (1, 0.0) };
    const PointList depth { pt (0.0005, 1.0), pt (0.503, 1.0), pt (0.7, 1.0), pt (0.9995, 1.0) };

    const auto voices = buildUnisonVoices (source, 2, 1.0, depth);
    const auto& curve = voices[0].pitchPoints;
    ASSERT_EQ (curve.size(), 4u);
    EXPECT_DOUBLE_EQ (curve[2].time, 0.7);
    EXPECT_DOUBLE_EQ (curve[2].value, -1.0);
}

TEST (UnisonVoices, NoteWithoutPointsFollowsTheDepthCurveWithScaledHandles)
{
    const NoteData source = makeNote (60, 0, 1);
    const PointList depth { pt (0, 0.5), pt (1, 2.0, -0.2, 0.4, 0, 0, true) };

    const auto voices = buildUnisonVoices (source, 2, 3.0, depth);
    const auto& curve = voices[0].pitchPoints; // offset -3
    ASSERT_EQ (curve.size(), 2u);
    EXPECT_DOUBLE_EQ (curve[0].value, 0.5 * -3.0);
    EXPECT_FALSE (curve[0].hasHandles());
    EXPECT_DOUBLE_EQ (curve[1].value, 1.0 * -3.0); // depth clamped to 1
    EXPECT_DOUBLE_EQ (curve[1].handleInX, -0.2);
    EXPECT_DOUBLE_EQ (curve[1].handleInY, 0.4 * -3.0);
    EXPECT_TRUE (curve[1].handlesBroken);
}

TEST (UnisonVoices, ZeroVoiceKeepsItsCurveWhateverTheDepth)
{
    NoteData source = makeNote (60, 0, 1);
    source.pitchPoints = { pt (0, 0.3), pt (0.4, -0.2, -0.1, 0.1, 0.1, -0.1), pt (1, 0.0) };
    const PointList depth { pt (0, 0.0), pt (0.25, 1.0), pt (1, 0.0) };

    const auto voices = buildUnisonVoices (source, 3, 2.0, depth);
    const auto& middle = voices[1].pitchPoints;
    ASSERT_EQ (middle.size(), source.pitchPoints.size());
    for (size_t i = 0; i < middle.size(); ++i)
    {
        EXPECT_EQ (middle[i].time, source.pitchPoints[i].time);
        EXPECT_EQ (middle[i].value, source.pitchPoints[i].value);
    }
}

TEST (UnisonVoices, PitchLfoRegionsMoveByTheFullOffsetEvenWithoutDepth)
{
    NoteData source = makeNote (60, 0, 1);
    PitchLfoRegion region;
    region.p0 = 0.5;
    region.p1 = -0.5;
    region.generatedPoints = { pt (0.1, 0.25), pt (0.9, -0.25) };
    source.pitchLfos = { region };
    const PointList zeroDepth { pt (0, 0.0), pt (1, 0.0) };

    const auto voices = buildUnisonVoices (source, 2, 1.5, zeroDepth);
    const auto& moved = voices[1].pitchLfos.at (0);
    EXPECT_DOUBLE_EQ (moved.p0, 2.0);
    EXPECT_DOUBLE_EQ (moved.p1, 1.0);
    EXPECT_DOUBLE_EQ (moved.generatedPoints[0].value, 1.75);
    EXPECT_DOUBLE_EQ (moved.generatedPoints[1].value, 1.25);
}

TEST (UnisonUnits, SwitchingConvertsAndSwitchingToTheShownUnitKeepsTheValue)
{
    EXPECT_NEAR (convertDetuneUnit (2.37, false, true), 237.0, 1e-9);
    EXPECT_NEAR (convertDetuneUnit (237.0, true, false), 2.37, 1e-12);
    EXPECT_NEAR (convertDetuneUnit (10.0, true, false), 0.1, 1e-12);
    EXPECT_EQ (convertDetuneUnit (5.0, true, true), 5.0);
    EXPECT_EQ (convertDetuneUnit (2.0, false, false), 2.0);
}

TEST (UnisonUnits, ReadOuts)
{
    EXPECT_EQ (formatDetune (200.0, true), "200 c");
    EXPECT_EQ (formatDetune (2.0, false), "2.00 st");
    EXPECT_EQ (formatVoiceOffset (2.0, true), "+200c");
    EXPECT_EQ (formatVoiceOffset (-2.0 / 3.0, true), "-67c");
    EXPECT_EQ (formatVoiceOffset (0.0, true), "+0c");
    EXPECT_EQ (formatVoiceOffset (2.0, false), "+2.00st");
    EXPECT_EQ (formatVoiceOffset (-2.0 / 3.0, false), "-0.67st");
}
} // namespace
