/*
 * Checks how one note becomes several detuned copies. The offsets come first: they spread evenly
 * from minus to plus the detune, and voice i takes offset i. A voice's pitch curve is the note's
 * own curve plus that offset times a depth weight read at the same time. Pitch wave regions are
 * compared with the finished voice curve, because they are laid on it. The last tests cover the
 * conversion between semitones and cents and the text shown for both.
 */
#include "generators/UnisonVoices.h"

#include "engine/Curves.h"
#include "engine/LfoGenerator.h"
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

// Neighbours lie 2 * detune / (voices - 1) apart: 4 voices at 2.0 give a step of 4/3, hence -2,
// -2/3, 2/3, 2. With 1 voice that divisor would be 0, and the expected list is empty.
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
        // The comparison with 0.0 has no tolerance, so a middle offset left with a tiny rounding
        // remainder, such as 1e-16, fails for 3, 5, 7 and 9 voices.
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
    // The source has no pitch points, so the voice curves take their times from the two depth
    // points, and their values are 1.0 times the offset. Times stay within 0..1 although the note
    // starts at beat 1 and lasts 2 beats.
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
        // All three copies keep the source's id, start and length, so the id does not tell voices
        // apart.
        EXPECT_EQ (voices[i].id, 7);
        EXPECT_EQ (voices[i].startBeat, 1.0);
        EXPECT_EQ (voices[i].lengthBeats, 2.0);
    }
}

TEST (UnisonVoices, DetuneBelowThresholdOrSingleVoiceGivesNothing)
{
    const NoteData source = makeNote (60, 0, 1);
    EXPECT_TRUE (buildUnisonVoices (source, 3, 0.0, flatDepth).empty());
    // 0.00005 is above zero yet still counts as no detune, so the result is an empty list and not
    // three copies at practically the same pitch.
    EXPECT_TRUE (buildUnisonVoices (source, 3, 0.00005, flatDepth).empty());
    EXPECT_TRUE (buildUnisonVoices (source, 1, 2.0, flatDepth).empty());
}

TEST (UnisonVoices, ExistingCurveIsRaisedByDepthWeightAndDepthPointsInserted)
{
    NoteData source = makeNote (60, 0, 1);
    source.pitchPoints = { pt (0, 0.0), pt (1, 1.0) };
    // Depth falls from 1 at the start to 0 at the middle and stays there.
    const PointList depth { pt (0, 1.0), pt (0.5, 0.0), pt (1, 0.0) };

    // Two voices at detune 1.0 have offsets -1 and +1. The source has no point at 0.5, but the
    // depth curve bends there, and the voice needs a point of its own to follow that bend.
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
    // 0.503 lies 0.003 from the source point at 0.5, and 0.0005 and 0.9995 sit almost on the ends,
    // so only 0.7 is added: 3 + 1 = 4 points.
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

    // The length of a handle in time is copied as it is, while its height is multiplied by the
    // offset like the value: 0.4 * -3 = -1.2. The depth of 2.0 counts as 1, so this point goes no
    // further than the detune of 3.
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

    // The middle one of three voices has offset 0, so depth adds nothing. The depth point at 0.25
    // is not inserted either, which the equal sizes show.
    const auto voices = buildUnisonVoices (source, 3, 2.0, depth);
    const auto& middle = voices[1].pitchPoints;
    ASSERT_EQ (middle.size(), source.pitchPoints.size());
    for (size_t i = 0; i < middle.size(); ++i)
    {
        EXPECT_EQ (middle[i].time, source.pitchPoints[i].time);
        EXPECT_EQ (middle[i].value, source.pitchPoints[i].value);
    }
}

// A voice's pitch regions ride its curve: with the full detune everywhere they move by the full
// offset, wave and ends; under a depth curve their ends move as the curve does there and their
// waves are laid again on the voice's curve, as any later edit lays them, so that edit changes
// nothing they play.
PitchLfoRegion vibratoOver (const PointList& curve, int from, int to)
{
    PitchLfoRegion region;
    region.t0 = curve[(size_t) from].time;
    region.t1 = curve[(size_t) to].time;
    region.p0 = curve[(size_t) from].value;
    region.p1 = curve[(size_t) to].value;
    region.cycles = 2.7;
    region.depth = 0.8;
    region.shapePoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.5, 0.0), pt (0.75, -1.0), pt (1.0, 0.0) };
    // Generated last, since the wave is made from the region's fields and the base line needs both
    // region ends.
    region.generatedPoints = generateLfoPoints (region, pitchWaveBase (curve, region.t0, region.p0, region.t1, region.p1));
    return region;
}

TEST (UnisonVoices, PitchLfoRegionsRideTheVoicesCurve)
{
    NoteData source = makeNote (60, 0, 1);
    source.pitchPoints = { pt (0.13, 0.4), pt (0.37, 1.1, -0.05, 0.2, 0.05, -0.2), pt (0.71, -0.3), pt (0.93, 0.2) };
    source.pitchLfos = { vibratoOver (source.pitchPoints, 0, 2) };

    struct Depth
    {
        const char* name;
        PointList curve;
    };
    const Depth depths[] = { { "full everywhere", {} }, { "swelling", { pt (0.0, 0.2), pt (0.6, 0.9), pt (1.0, 0.35) } } };
    for (const auto& d : depths)
    {
        SCOPED_TRACE (d.name);
        const auto voices = buildUnisonVoices (source, 2, 1.3, d.curve);
        ASSERT_EQ (voices.size(), 2u);
        for (const auto& voice : voices)
        {
            ASSERT_EQ (voice.pitchLfos.size(), 1u);
            const auto& r = voice.pitchLfos.front();
            // Lays the wave again on the voice's own curve, between the region's stored ends. Ends
            // and wave must have moved together: if only one of them had, the two waves would
            // differ.
            const auto again = generateLfoPoints (r, pitchWaveBase (voice.pitchPoints, r.t0, r.p0, r.t1, r.p1));
            for (double t = r.t0 + 0.0037; t < r.t1; t += 0.0213)
                EXPECT_NEAR (evaluatePitchCurve (r.generatedPoints, t), evaluatePitchCurve (again, t), 1.0e-9) << "at " << t;
        }
        // An empty depth list means full detune. Voice 1 of two at 1.3 has offset +1.3, so p0 goes
        // from 0.4 to 1.7 and p1 from -0.3 to 1.0.
        if (d.curve.empty())
        {
            // The full detune: the region as it was, moved by the voice's offset.
            const double h = voices[1].pitchPoints.front().value - source.pitchPoints.front().value;
            const auto& moved = voices[1].pitchLfos.front();
            EXPECT_DOUBLE_EQ (moved.p0, source.pitchLfos.front().p0 + h);
            EXPECT_DOUBLE_EQ (moved.p1, source.pitchLfos.front().p1 + h);
            for (double t = moved.t0 + 0.0041; t < moved.t1; t += 0.0317)
                EXPECT_NEAR (evaluatePitchCurve (moved.generatedPoints, t), evaluatePitchCurve (source.pitchLfos.front().generatedPoints, t) + h, 1.0e-9);
        }
    }
}

TEST (UnisonUnits, SwitchingConvertsAndSwitchingToTheShownUnitKeepsTheValue)
{
    EXPECT_NEAR (convertDetuneUnit (2.37, false, true), 237.0, 1e-9);
    EXPECT_NEAR (convertDetuneUnit (237.0, true, false), 2.37, 1e-12);
    EXPECT_NEAR (convertDetuneUnit (10.0, true, false), 0.1, 1e-12);
    // Equal flags return the value untouched, so it compares exactly; scaling here would turn 5
    // into 500 or 0.05.
    EXPECT_EQ (convertDetuneUnit (5.0, true, true), 5.0);
    EXPECT_EQ (convertDetuneUnit (2.0, false, false), 2.0);
}

TEST (UnisonUnits, ReadOuts)
{
    EXPECT_EQ (formatDetune (200.0, true), "200 c");
    EXPECT_EQ (formatDetune (2.0, false), "2.00 st");
    // formatDetune takes the number in the unit it prints, whereas formatVoiceOffset takes
    // semitones in both modes and converts: 2.0 becomes +200c, and -2/3 becomes -66.67, rounded to
    // -67c. Zero gets a plus sign.
    EXPECT_EQ (formatVoiceOffset (2.0, true), "+200c");
    EXPECT_EQ (formatVoiceOffset (-2.0 / 3.0, true), "-67c");
    EXPECT_EQ (formatVoiceOffset (0.0, true), "+0c");
    EXPECT_EQ (formatVoiceOffset (2.0, false), "+2.00st");
    EXPECT_EQ (formatVoiceOffset (-2.0 / 3.0, false), "-0.67st");
}
} // namespace
