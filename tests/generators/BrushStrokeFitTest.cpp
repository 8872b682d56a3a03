/*
 * Checks how a drawn stroke of (beat, pitch) samples turns into a single note with a pitch curve.
 * The fit picks one rounded note number and a start and length in beats. It then stores the shape
 * as points whose time runs from 0 to 1 across the note and whose value is an offset from the note
 * number. The snap function passed in acts on the frame, so most tests pass an identity function
 * to see the unsnapped result. The last test checks the Bezier helpers on their own.
 */
#include "generators/BrushStrokeFit.h"

#include "engine/Curves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const auto noSnap = [] (double beat) { return beat; };

// Dividing by count - 1 puts the first sample on `from` and the last on `to`, so count must be at
// least 2.
std::vector<StrokeSample> levelStroke (double from, double to, double pitch, int count = 50)
{
    std::vector<StrokeSample> s;
    for (int i = 0; i < count; ++i)
        s.emplace_back (from + (to - from) * i / (count - 1), pitch);
    return s;
}

TEST (BrushStroke, LevelStrokeBecomesTwoFlatPoints)
{
    const auto note = fitBrushStroke (levelStroke (1.0, 3.0, 60.2), noSnap);
    ASSERT_TRUE (note.has_value());
    // Pitch 60.2 splits into note 60 and a curve value of 0.2, so the two add up to the drawn
    // pitch.
    EXPECT_EQ (note->noteNumber, 60);
    EXPECT_DOUBLE_EQ (note->startBeat, 1.0);
    EXPECT_DOUBLE_EQ (note->lengthBeats, 2.0);
    ASSERT_EQ (note->points.size(), 2u);
    EXPECT_EQ (note->points[0].time, 0.0);
    EXPECT_EQ (note->points[1].time, 1.0);
    for (const auto& p : note->points)
    {
        EXPECT_NEAR (p.value, 0.2, 1e-9);
        EXPECT_NEAR (p.handleInY, 0.0, 1e-12);
        EXPECT_NEAR (p.handleOutY, 0.0, 1e-12);
    }
}

TEST (BrushStroke, MeanPitchRoundsHalvesAwayFromZeroAndClamps)
{
    auto stroke = levelStroke (0, 1, 60.0, 2);
    stroke[1].second = 61.0; // mean 60.5
    EXPECT_EQ (fitBrushStroke (stroke, noSnap)->noteNumber, 61);
    // Only the note number is limited to 0..127; the drawn pitches 140 and -3 lie outside that
    // range.
    EXPECT_EQ (fitBrushStroke (levelStroke (0, 1, 140.0), noSnap)->noteNumber, 127);
    EXPECT_EQ (fitBrushStroke (levelStroke (0, 1, -3.0), noSnap)->noteNumber, 0);
}

TEST (BrushStroke, FewerThanTwoSamplesMakeNothing)
{
    EXPECT_FALSE (fitBrushStroke ({}, noSnap).has_value());
    EXPECT_FALSE (fitBrushStroke ({ { 1.0, 60.0 } }, noSnap).has_value());
}

TEST (BrushStroke, FrameSnapsTheStartKeepsTheLengthAndNeverStartsBeforeZero)
{
    const auto snapToQuarter = [] (double beat) { return std::round (beat * 4.0) / 4.0; };
    const auto snapped = fitBrushStroke (levelStroke (1.1, 2.1, 64.0), snapToQuarter);
    // 1.1 * 4 = 4.4 rounds to 4, giving beat 1.0. The end moves along with the start, since the
    // length stays 2.1 - 1.1.
    EXPECT_DOUBLE_EQ (snapped->startBeat, 1.0);
    EXPECT_NEAR (snapped->lengthBeats, 1.0, 1e-12);

    EXPECT_DOUBLE_EQ (fitBrushStroke (levelStroke (-0.5, 0.5, 64.0), noSnap)->startBeat, 0.0);

    // A vertical stroke: a quarter beat long, ends still pinned to 0 and 1.
    std::vector<StrokeSample> vertical { { 2.0, 60.0 }, { 2.0, 61.0 }, { 2.0, 62.0 } };
    const auto v = fitBrushStroke (vertical, noSnap);
    EXPECT_DOUBLE_EQ (v->lengthBeats, 0.25);
    EXPECT_EQ (v->points.front().time, 0.0);
    EXPECT_EQ (v->points.back().time, 1.0);
}

TEST (BrushStroke, DrawingDirectionDoesNotMatter)
{
    std::vector<StrokeSample> forward;
    for (int i = 0; i < 200; ++i)
        forward.emplace_back (i * 0.01, 60.0 + 2.0 * std::sin (i * 0.05));
    const std::vector<StrokeSample> backward (forward.rbegin(), forward.rend());

    const auto a = fitBrushStroke (forward, noSnap);
    const auto b = fitBrushStroke (backward, noSnap);
    ASSERT_EQ (a->points.size(), b->points.size());
    for (size_t i = 0; i < a->points.size(); ++i)
    {
        // The comparison is exact, so not even a rounding difference may depend on the drawing
        // direction.
        EXPECT_EQ (a->points[i].time, b->points[i].time);
        EXPECT_EQ (a->points[i].value, b->points[i].value);
    }
}

TEST (BrushStroke, FittedCurveFollowsACurvedStroke)
{
    std::vector<StrokeSample> stroke;
    // 401 samples over beats 0 to 4 cover two full sine periods between pitches 59 and 65.
    for (int i = 0; i <= 400; ++i)
        stroke.emplace_back (i * 0.01, 62.0 + 3.0 * std::sin (i * 0.0314159));
    const auto note = fitBrushStroke (stroke, noSnap);
    ASSERT_TRUE (note.has_value());
    EXPECT_GE (note->points.size(), 3u);
    EXPECT_LE (note->points.size(), 40u);

    for (size_t i = 1; i < note->points.size(); ++i)
        EXPECT_GE (note->points[i].time, note->points[i - 1].time);

    double worst = 0.0;
    for (const auto& [beat, pitch] : stroke)
    {
        // Undoes the note's frame: the beat becomes a 0..1 fraction, and adding the note number
        // turns the curve value back into a pitch.
        const double t = (beat - note->startBeat) / note->lengthBeats;
        worst = std::max (worst, std::abs (evaluatePitchCurve (note->points, t) + note->noteNumber - pitch));
    }
    EXPECT_LT (worst, 0.3);
}

TEST (BrushStroke, SmallWobbleDisappears)
{
    std::vector<StrokeSample> stroke;
    for (int i = 0; i <= 100; ++i)
        stroke.emplace_back (i * 0.02, 60.0 + 0.05 * std::sin (i * 0.6));
    const auto note = fitBrushStroke (stroke, noSnap);
    EXPECT_EQ (note->points.size(), 2u);
}

TEST (BezierSegment, ValueAndFitError)
{
    EXPECT_DOUBLE_EQ (cubicBezierValue (0.0, 1, 2, 3, 4), 1.0);
    EXPECT_DOUBLE_EQ (cubicBezierValue (1.0, 1, 2, 3, 4), 4.0);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so the two middle ones give 0.75.
    EXPECT_DOUBLE_EQ (cubicBezierValue (0.5, 0, 1, 1, 0), 0.75);

    PitchPoint a, b;
    a.time = 0.0;
    a.value = 0.0;
    b.time = 1.0;
    b.value = 1.0;
    const std::vector<CurveSample> onLine { { 0.0, 0.0 }, { 0.5, 0.5 }, { 1.0, 1.0 } };
    EXPECT_NEAR (fitBezierSegmentError (onLine, 0, 2, a, b), 0.0, 1e-12);

    const std::vector<CurveSample> off { { 0.0, 0.0 }, { 0.5, 0.8 }, { 1.0, 1.0 } };
    // The line reads 0.5 at time 0.5 and the sample 0.8: the error is the plain value distance,
    // not its square.
    EXPECT_NEAR (fitBezierSegmentError (off, 0, 2, a, b), 0.3, 1e-9);

    b.time = 0.0; // a zero-width segment fits anything
    EXPECT_EQ (fitBezierSegmentError (off, 0, 2, a, b), 0.0);
}
} // namespace
