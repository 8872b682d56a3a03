#include "transforms/Ramp.h"

#include "support/Points.h"
#include "tests/generators/PointAssertions.h"

#include <gtest/gtest.h>

namespace
{
const PointList straightRise { pt (0, -1), pt (1, 0) };

struct RampRow
{
    const char* name;
    PointList curve;
    double start, length, rampTime;
    bool extend, atEnd;
    double wantStart, wantLength;
    std::vector<std::pair<double, double>> wantCurve;
};

class ComposeRampTable : public ::testing::TestWithParam<RampRow> {};

TEST_P (ComposeRampTable, GivesTheSpanAndCurve)
{
    const auto& row = GetParam();
    const auto ramp = composeRamp (row.curve, row.start, row.length, row.rampTime, straightRise, 7.0, row.extend, row.atEnd);
    ASSERT_TRUE (ramp.has_value());
    EXPECT_DOUBLE_EQ (ramp->startBeat, row.wantStart);
    EXPECT_DOUBLE_EQ (ramp->lengthBeats, row.wantLength);
    expectCurve (ramp->points, row.wantCurve);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ComposeRampTable,
    ::testing::Values (
        RampRow { "InPlaceAtStart", {}, 0, 4, 1, false, false, 0, 4, { { 0, -3.5 }, { 0.25, 0 }, { 1, 0 } } },
        RampRow { "ExtendAtStart", {}, 8, 4, 1, true, false, 7, 5, { { 0, -3.5 }, { 0.2, 0 } } },
        // The joint: the curve squeezed into the first 0.8, a joint at its end value, then the
        // ramp around that value over the added beat.
        RampRow { "ExtendAtEnd", { pt (0, 0), pt (1, 2) }, 0, 4, 1, true, true, 0, 5,
                  { { 0, 0 }, { 0.8, 2 }, { 0.8, 2 }, { 0.8, 2 - 3.5 }, { 1, 2 } } },
        // Only half a beat of room before beat 0: the ramp takes that room and the end stays.
        RampRow { "ExtendAtStartKeepsTheEnd", {}, 0.5, 4, 1, true, false, 0, 4.5, { { 0, -3.5 }, { 0.5 / 4.5, 0 } } },
        // No room at all: the ramp goes in place.
        RampRow { "ExtendAtBeatZeroGoesInPlace", {}, 0, 4, 1, true, false, 0, 4, { { 0, -3.5 }, { 0.25, 0 }, { 1, 0 } } },
        RampRow { "LongerThanTheNoteCoversIt", {}, 2, 0.5, 1, false, false, 2, 0.5, { { 0, -3.5 }, { 1, 0 } } },
        RampRow { "InPlaceAtEnd", { pt (0, 1), pt (1, 1) }, 0, 4, 1, false, true, 0, 4,
                  { { 0, 1 }, { 0.75, 1 - 3.5 }, { 1, 1 } } }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (ComposeRamp, ExtendingAtTheStartKeepsThePitchContentOnItsBeats)
{
    // A bend at beat 1.5 of a note at 0.5..4.5 stays at beat 1.5 after a ramp that cannot take
    // its whole length before beat 0.
    const PointList curve { pt (0, 0), pt (0.25, 3), pt (1, 3) };
    const auto ramp = composeRamp (curve, 0.5, 4, 1, straightRise, 7, true, false);
    ASSERT_TRUE (ramp.has_value());
    EXPECT_DOUBLE_EQ (ramp->startBeat + ramp->lengthBeats, 4.5);
    bool found = false;
    for (const auto& p : ramp->points)
        if (std::abs (p.value - 3) < 1e-12 && std::abs (ramp->startBeat + p.time * ramp->lengthBeats - 1.5) < 1e-12)
            found = true;
    EXPECT_TRUE (found);
}

TEST (ComposeRamp, NothingForTinyNotesOrRamps)
{
    EXPECT_FALSE (composeRamp ({}, 0, 0.0005, 1, straightRise, 7, false, false).has_value());
    EXPECT_FALSE (composeRamp ({}, 0, 4, 0.0005, straightRise, 7, false, false).has_value());
}

TEST (RampNote, DepthFactorScalesValuesAndHandleHeightsAlike)
{
    NoteData note = makeNote (60, 0, 4);
    RampSettings request;
    request.shape = { pt (0, -1, 0, 0, 0.3, 0.4), pt (1, 0, -0.3, -0.2) };
    request.time = 1;

    const auto full = rampNote (note, request, 1.0);
    const auto half = rampNote (note, request, 0.5);
    ASSERT_TRUE (full && half);
    ASSERT_EQ (full->pitchPoints.size(), half->pitchPoints.size());
    for (size_t i = 0; i < full->pitchPoints.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (half->pitchPoints[i].value, full->pitchPoints[i].value * 0.5) << i;
        EXPECT_DOUBLE_EQ (half->pitchPoints[i].handleOutY, full->pitchPoints[i].handleOutY * 0.5) << i;
        EXPECT_DOUBLE_EQ (half->pitchPoints[i].handleInY, full->pitchPoints[i].handleInY * 0.5) << i;
    }
}

TEST (RampNote, RetimedNoteKeepsItsExpressionOnItsBeats)
{
    NoteData note = makeNote (60, 8, 4);
    note.pressurePoints = { pt (0, 0.2), pt (0.5, 0.9), pt (1, 0.2) };
    RampSettings request;
    request.time = 1;
    request.extendMidi = true;

    const auto ramped = rampNote (note, request, 1.0);
    ASSERT_TRUE (ramped.has_value());
    EXPECT_DOUBLE_EQ (ramped->startBeat, 7);
    // The peak at beat 10 stays at beat 10.
    EXPECT_DOUBLE_EQ (ramped->startBeat + ramped->pressurePoints[1].time * ramped->lengthBeats, 10);
    // The default shape is the straight rise.
    EXPECT_DOUBLE_EQ (ramped->pitchPoints.front().value, -3.5);
}
} // namespace
