/*
 * Checks the arithmetic that fits a normalised ramp shape into a note, and the helpers around it:
 * the built-in ramp and strum presets, the snapping of ramp times, the grid rows and the time
 * labels. Shapes run over times 0 to 1, and buildRampPoints turns them into times relative to the
 * note's length and values around a base value. Lengths are in beats, so the tempo matters to the
 * labels alone.
 */
#include "generators/RampShapes.h"
#include "generators/StrumShapes.h"
#include "generators/TimeReadout.h"

#include "support/Points.h"

#include <gtest/gtest.h>

namespace
{
TEST (RampPoints, ScaleTheShapeIntoTheStartOfTheNote)
{
    RampScaling settings;
    settings.rampTime = 1.0;
    settings.depth = 6.0;
    const PointList shape { pt (0, -1, 0, 0, 0.3, 0.2), pt (1, 0, -0.3, 0.1) };

    // A ramp of 1 beat in a note of 4 covers 0.25 of it, so times and handle x shrink by 0.25.
    // Values and handle y grow by half the depth, 3.0. The base 0.5 is added to values but not to
    // handles, which are offsets: -1 becomes 0.5 - 3.0 = -2.5.
    const auto points = buildRampPoints (shape, settings, 4.0, 0.5);
    ASSERT_EQ (points.size(), 2u);
    EXPECT_DOUBLE_EQ (points[0].time, 0.0);
    EXPECT_DOUBLE_EQ (points[0].value, 0.5 - 3.0);
    EXPECT_DOUBLE_EQ (points[0].handleOutX, 0.3 * 0.25);
    EXPECT_DOUBLE_EQ (points[0].handleOutY, 0.2 * 3.0);
    EXPECT_DOUBLE_EQ (points[1].time, 0.25);
    EXPECT_DOUBLE_EQ (points[1].value, 0.5);
    EXPECT_DOUBLE_EQ (points[1].handleInX, -0.3 * 0.25);
    EXPECT_DOUBLE_EQ (points[1].handleInY, 0.1 * 3.0);
}

TEST (RampPoints, AtTheEndCoverTheLastPartAndShortNotesWhole)
{
    RampScaling settings;
    settings.rampTime = 1.0;
    settings.depth = 4.0;
    settings.atEnd = true;
    const PointList shape { pt (0, 0), pt (1, -1) };

    // One beat of a two-beat note is its second half, so the shape starts at 0.5 and ends at 1.
    const auto end = buildRampPoints (shape, settings, 2.0, 0.0);
    EXPECT_DOUBLE_EQ (end[0].time, 0.5);
    EXPECT_DOUBLE_EQ (end[1].time, 1.0);
    EXPECT_DOUBLE_EQ (end[1].value, -2.0);

    // The note is shorter than the ramp, so the shape is fitted to the whole note instead of
    // starting before it.
    const auto whole = buildRampPoints (shape, settings, 0.5, 0.0);
    EXPECT_DOUBLE_EQ (whole[0].time, 0.0);
    EXPECT_DOUBLE_EQ (whole[1].time, 1.0);
}

TEST (RampPoints, TinyNotesOrTimesGiveNothing)
{
    RampScaling settings;
    const PointList shape { pt (0, -1), pt (1, 0) };
    EXPECT_TRUE (buildRampPoints (shape, settings, 0.0005, 0.0).empty());
    settings.rampTime = 0.0005;
    EXPECT_TRUE (buildRampPoints (shape, settings, 4.0, 0.0).empty());
}

TEST (RampPresets, FirstRisesAndSecondFalls)
{
    const auto& presets = rampShapePresets();
    ASSERT_EQ (presets.size(), 5u);
    EXPECT_EQ (presets[0].points.front().value, -1.0);
    EXPECT_EQ (presets[0].points.back().value, 0.0);
    EXPECT_EQ (presets[1].points.front().value, 1.0);
    EXPECT_DOUBLE_EQ (presets[2].points.front().handleOutX, 0.3);
    EXPECT_DOUBLE_EQ (presets[2].points.back().handleInX, -0.3);
    // The first and last times must be exactly 0 and 1, or a scaled ramp would not fill its part
    // of the note.
    for (const auto& p : presets)
    {
        EXPECT_EQ (p.points.front().time, 0.0);
        EXPECT_EQ (p.points.back().time, 1.0);
        EXPECT_EQ (p.icon.front().first, 0.0f);
        EXPECT_EQ (p.icon.back().first, 1.0f);
    }
}

TEST (RampTime, SnapPicksTheNearestChipAndTheSmallerOnATie)
{
    // 0.375 lies midway between 0.25 and 0.5 and takes 0.25; 4.0 lies past the largest chip and
    // takes 2.0.
    const std::pair<double, double> cases[] = { { 0.375, 0.25 }, { 1.5, 1.0 }, { 3.0, 2.0 }, { 4.0, 2.0 },
                                                { 0.01, 0.0625 }, { 0.7, 0.5 }, { 0.8, 1.0 } };
    for (const auto& [free, snapped] : cases)
        EXPECT_EQ (snapRampTime (free), snapped) << free;
}

TEST (RampTime, GridRowsFollowTheDepth)
{
    // Two rows for each unit of depth, with 1.5 counted as 2 and 11.5 as 12; a depth of 48 still
    // gets 24 rows.
    const std::pair<double, int> cases[] = { { 1.0, 2 }, { 1.5, 4 }, { 7.0, 14 }, { 11.5, 24 }, { 48.0, 24 } };
    for (const auto& [depth, rows] : cases)
        EXPECT_EQ (rampGridRowsForDepth (depth), rows) << depth;
}

struct TimeCase
{
    double beats;
    double bpm;
    const char* text;
};

class TimeLabels : public ::testing::TestWithParam<TimeCase> {};

TEST_P (TimeLabels, ReadAsMillisecondsOrSeconds)
{
    // At 120 bpm a beat lasts 500 ms, so 0.125 beats are 62.5 ms and read "63ms". From one second
    // on the label changes to seconds with at least one decimal.
    EXPECT_EQ (formatBeatsAsTime (GetParam().beats, GetParam().bpm), GetParam().text);
}

// 60 / bpm x beats seconds.
INSTANTIATE_TEST_SUITE_P (Table, TimeLabels,
                          ::testing::Values (TimeCase { 0.0625, 120, "31ms" }, TimeCase { 1.0, 120, "500ms" },
                                             TimeCase { 2.0, 120, "1.0s" }, TimeCase { 4.0, 20, "12.0s" },
                                             TimeCase { 2.5, 120, "1.25s" }, TimeCase { 3.0, 120, "1.5s" },
                                             TimeCase { 0.125, 120, "63ms" }, TimeCase { 0.03125, 120, "16ms" },
                                             TimeCase { 2.0, 60, "2.0s" }, TimeCase { 2.0, 40, "3.0s" }),
    [] (const auto& param) { return "case" + std::to_string (param.index); });

TEST (StrumPresets, SpreadEvenlyLateAndEarly)
{
    const auto& presets = strumShapePresets();
    ASSERT_EQ (presets.size(), 3u);
    ASSERT_EQ (presets[1].points.size(), 4u);
    EXPECT_DOUBLE_EQ (presets[1].points[1].value, -0.75);
    EXPECT_DOUBLE_EQ (presets[2].points[1].value, -0.35);
    // 1/32 is a power of two and exact in binary, so comparing with EXPECT_EQ is sound.
    EXPECT_EQ (strumAmountChips.front().beats, 1.0 / 32.0);
    EXPECT_EQ (strumAmountChips.back().beats, 1.0);
}
} // namespace
