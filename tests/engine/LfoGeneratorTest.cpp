#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "generators/WaveformShapes.h"

#include "support/Points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const double pi = std::acos (-1.0);

PitchLfoRegion sineRegion (double cycles, double t0 = 0.2, double t1 = 0.7, double p0 = 1.0, double p1 = 3.0,
                           double depth = 2.0)
{
    PitchLfoRegion r;
    r.t0 = t0;
    r.t1 = t1;
    r.p0 = p0;
    r.p1 = p1;
    r.cycles = cycles;
    r.depth = depth;
    r.shapePoints = makeSineShape();
    return r;
}

struct ExitCase
{
    const char* name;
    std::function<void (PitchLfoRegion&)> change;
};

void PrintTo (const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

class LfoEarlyExit : public ::testing::TestWithParam<ExitCase>
{
};

TEST_P (LfoEarlyExit, GivesAnEmptyList)
{
    auto r = sineRegion (4);
    GetParam().change (r);
    EXPECT_TRUE (generateLfoPoints (r, {}).empty()) << GetParam().name;
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P (
    Cases, LfoEarlyExit,
    ::testing::Values (ExitCase { "cycles 0.04", [] (auto& r) { r.cycles = 0.04; } },
                       ExitCase { "depth 0", [] (auto& r) { r.depth = 0.0; } },
                       ExitCase { "depth under 0.001", [] (auto& r) { r.depth = 0.0009; } },
                       ExitCase { "t1 equal to t0", [] (auto& r) { r.t1 = r.t0; } },
                       ExitCase { "t1 before t0", [] (auto& r) { r.t1 = r.t0 - 0.1; } },
                       ExitCase { "empty shape", [] (auto& r) { r.shapePoints.clear(); } },
                       ExitCase { "cycles not a number", [] (auto& r) { r.cycles = nan; } },
                       ExitCase { "infinite cycles", [] (auto& r) { r.cycles = inf; } },
                       ExitCase { "infinite depth", [] (auto& r) { r.depth = inf; } },
                       ExitCase { "p1 not a number", [] (auto& r) { r.p1 = nan; } }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

// Shape-point phases of `cycles` sine cycles copied per cycle, cut in the last partial cycle.
TEST (GenerateLfoPoints, SineOverTwoAndAHalfCyclesCopiesTheShapePoints)
{
    const auto r = sineRegion (2.5);
    const auto out = generateLfoPoints (r, {});
    const double phases[] = { 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5 };
    const double shapeValues[] = { 0, 1, 0, -1 };
    ASSERT_EQ (out.size(), 11u);
    const auto shape = makeSineShape();
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double u = phases[i] / 2.5;
        const double sv = shapeValues[i % 4];
        EXPECT_NEAR (out[i].time, 0.2 + 0.5 * u, 1e-9) << i;
        EXPECT_NEAR (out[i].value, 1.0 + 2.0 * u + 2.0 * sv, 1e-9) << i;
        // Handles keep the shape's, scaled to the cycle length in note time and to the depth.
        // A cycle's first point is the previous cycle's last.
        const auto& source = shape[i % 4 == 0 && i > 0 ? 4 : i % 4];
        EXPECT_NEAR (out[i].handleOutX, source.handleOutX * 0.5 / 2.5, 1e-12) << i;
        EXPECT_NEAR (out[i].handleInY, source.handleInY * 2.0, 1e-12) << i;
    }
}

TEST (GenerateLfoPoints, ShortLfoDropsItsReturnToTheLine)
{
    // 0.6 cycle: the points at phase 0, 0.25 and 0.5; the last lies on the line while the peak
    // before it does not, so it goes.
    const auto out = generateLfoPoints (sineRegion (0.6, 0.0, 1.0, 0.0, 0.0), {});
    ASSERT_EQ (out.size(), 2u);
    EXPECT_NEAR (out[0].time, 0.0, 1e-12);
    EXPECT_NEAR (out[1].time, 0.25 / 0.6, 1e-9);
    EXPECT_NEAR (out[1].value, 2.0, 1e-9);
}

TEST (GenerateLfoPoints, FlatDefaultSpeedCurveCopiesTheShapeLikeNoCurve)
{
    auto r = sineRegion (3);
    const auto plain = generateLfoPoints (r, {});
    for (double level : { 1.0, 1.004 })
    {
        r.speedPoints = { pt (0, level), pt (1, level + 0.005) };
        const auto out = generateLfoPoints (r, {});
        ASSERT_EQ (out.size(), plain.size()) << level;
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_NEAR (out[i].time, plain[i].time, 0.01 * 0.5) << level << " " << i;
            EXPECT_EQ (out[i].handleOutY, plain[i].handleOutY) << "shape handles copied";
        }
    }
}

TEST (GenerateLfoPoints, SlowSpeedCurveSamplesEightPointsPerCycleWithHandles)
{
    auto r = sineRegion (4, 0.1, 0.9, 0.0, 0.0, 1.5);
    r.speedPoints = { pt (0, 0.5), pt (1, 0.5) };
    const auto out = generateLfoPoints (r, {});
    // Half speed: two cycles drawn over the whole region, 8 samples per cycle plus one.
    ASSERT_EQ (out.size(), 17u);
    EXPECT_NEAR (out.front().time, 0.1, 1e-9);
    EXPECT_NEAR (out.back().time, 0.9, 1e-9);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double x = 2.0 * (double) i / 16.0;
        EXPECT_NEAR (out[i].time, 0.1 + 0.8 * x / 2.0, 1e-6) << i;
        EXPECT_NEAR (out[i].value, 1.5 * std::sin (2.0 * pi * x), 1.5 * 0.02) << i;
        EXPECT_TRUE (out[i].hasHandles()) << i;
        EXPECT_FALSE (out[i].handlesBroken);
    }
    // Inner handles follow the slope through the neighbours, 0.38 of the gaps long.
    for (size_t i = 1; i + 1 < out.size(); ++i)
    {
        const double slope = (out[i + 1].value - out[i - 1].value) / (out[i + 1].time - out[i - 1].time);
        EXPECT_NEAR (out[i].handleOutX, 0.38 * (out[i + 1].time - out[i].time), 1e-12);
        EXPECT_NEAR (out[i].handleInX, -0.38 * (out[i].time - out[i - 1].time), 1e-12);
        EXPECT_NEAR (out[i].handleOutY, out[i].handleOutX * slope, 1e-12);
    }
    EXPECT_EQ (out.front().handleInX, 0.0);
    EXPECT_EQ (out.back().handleOutX, 0.0);
}

TEST (GenerateLfoPoints, SampleCountStaysWithinBounds)
{
    auto r = sineRegion (0.1, 0, 1, 0, 0);
    r.speedPoints = { pt (0, 0.3), pt (1, 0.3) };
    EXPECT_EQ (generateLfoPoints (r, {}).size(), 3u) << "at least three samples";

    r.cycles = 1.0e6;
    r.speedPoints = { pt (0, 0.9), pt (1, 0.3) };
    EXPECT_EQ (generateLfoPoints (r, {}).size(), 4096u);
}

TEST (GenerateLfoPoints, HugeCycleCountStopsAtTheBound)
{
    auto r = sineRegion (1.0e5, 0.0, 1.0);
    EXPECT_EQ (generateLfoPoints (r, {}).size(), maxGeneratedLfoPoints);
    r.cycles = 1.0e12;
    r.shapePoints = { pt (0.5, 1) };
    EXPECT_EQ (generateLfoPoints (r, {}).size(), 1u);
}

TEST (GenerateLfoPoints, OnePointShapeGivesOnePoint)
{
    auto r = sineRegion (3, 0, 1, 0, 0, 1);
    r.shapePoints = { pt (0.3, 0.5) };
    const auto out = generateLfoPoints (r, {});
    ASSERT_EQ (out.size(), 1u);
    EXPECT_NEAR (out[0].time, 0.1, 1e-9);
    EXPECT_NEAR (out[0].value, 0.5, 1e-9);
}

TEST (GenerateLfoPoints, DepthEnvelopeIsClampedToUnitRange)
{
    auto r = sineRegion (2);
    const auto plain = generateLfoPoints (r, {});
    r.depthPoints = { pt (0, 1.7), pt (1, 3) };
    const auto above = generateLfoPoints (r, {});
    ASSERT_EQ (above.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR (above[i].value, plain[i].value, 1e-12);

    r.depthPoints = { pt (0, -0.5), pt (1, -2) };
    const auto below = generateLfoPoints (r, {});
    for (const auto& p : below)
    {
        const double u = (p.time - 0.2) / 0.5;
        EXPECT_NEAR (p.value, 1.0 + 2.0 * u, 1e-9) << "flat on the line";
        EXPECT_EQ (p.handleOutY, 0.0);
    }

    // A half envelope halves the swing.
    r.depthPoints = { pt (0, 0.5), pt (1, 0.5) };
    const auto half = generateLfoPoints (r, {});
    EXPECT_NEAR (half[1].value - (1.0 + 2.0 * 0.125), 0.5 * 2.0, 1e-9);
}

TEST (GenerateLfoPoints, BaseCurveReplacesTheStraightLine)
{
    auto r = sineRegion (2);
    const auto onCurve = generateLfoPoints (r, [] (double t) { return 10.0 * t * t; });
    const auto onLine = generateLfoPoints (r, {});
    ASSERT_EQ (onCurve.size(), onLine.size());
    for (size_t i = 0; i < onCurve.size(); ++i)
    {
        const double u = (onLine[i].time - 0.2) / 0.5;
        const double swing = onLine[i].value - (1.0 + 2.0 * u);
        EXPECT_NEAR (onCurve[i].value, 10.0 * onCurve[i].time * onCurve[i].time + swing, 1e-9);
    }
}

TEST (GenerateLfoPoints, PerpendicularModeRotatesTowardsTheEnd)
{
    auto r = sineRegion (1, 0.0, 1.0, 0.0, 2.0, 0.5);
    r.perp = true;
    const auto out = generateLfoPoints (r, {});
    ASSERT_EQ (out.size(), 5u);
    // Generated flat at p0 and turned by atan2 (2 / 4, 1) in the plane where values count a
    // quarter: the end (1, 0) lands at (cos a, 4 sin a).
    const double a = std::atan2 (0.5, 1.0);
    EXPECT_NEAR (out.back().time, std::cos (a), 1e-9);
    EXPECT_NEAR (out.back().value, 4.0 * std::sin (a), 1e-9);
    EXPECT_NEAR (out.front().time, 0.0, 1e-12);
    EXPECT_NEAR (out.front().value, 0.0, 1e-12);
    // The peak (0.25, 0.5) turns as the vector (0.25, 0.125).
    EXPECT_NEAR (out[1].time, 0.25 * std::cos (a) - 0.125 * std::sin (a), 1e-9);
    EXPECT_NEAR (out[1].value, 4.0 * (0.125 * std::cos (a) + 0.25 * std::sin (a)), 1e-9);
}

TEST (GenerateLfoPoints, PerpendicularModeWithoutSlantOrRoomChangesNothing)
{
    auto level = sineRegion (2, 0.2, 0.7, 1.0, 1.0);
    const auto flat = generateLfoPoints (level, {});
    level.perp = true;
    const auto rotated = generateLfoPoints (level, {});
    ASSERT_EQ (rotated.size(), flat.size());
    for (size_t i = 0; i < flat.size(); ++i)
    {
        EXPECT_NEAR (rotated[i].time, flat[i].time, 1e-12);
        EXPECT_NEAR (rotated[i].value, flat[i].value, 1e-12);
    }

    // Over no more than 0.001 of the note the perpendicular LFO rides p0 without turning.
    auto tiny = sineRegion (2, 0.5, 0.5008, 1.0, 5.0);
    tiny.perp = true;
    const auto out = generateLfoPoints (tiny, {});
    ASSERT_FALSE (out.empty());
    EXPECT_NEAR (out.back().value, 1.0, 1e-9);
    EXPECT_NEAR (out.back().time, 0.5008, 1e-9);
}

TEST (GenerateLfoPoints, PointsAtTheSameTimeAreMerged)
{
    auto r = sineRegion (1, 0, 1, 0, 0, 1);
    r.shapePoints = { pt (0, 0), pt (0.5, 1), pt (0.5, -1), pt (1, 0) };
    const auto out = generateLfoPoints (r, {});
    ASSERT_EQ (out.size(), 3u);
    EXPECT_NEAR (out[1].value, 1.0, 1e-12) << "the first of the two is kept";
}

// A pitch wave's base reads the curve, but at an end on a step (two points at its time), where it
// is that end's own value, whichever of the two points it lies on. Ends off a step, and every time
// inside, read exactly as the curve reads.
TEST (PitchWaveBase, TakesAnEndsOwnValueOnlyAtAStep)
{
    const PointList stepped { pt (0.0, 0.0), pt (0.25, 0.0), pt (0.25, 3.0), pt (0.75, 3.0), pt (0.75, -1.0), pt (1.0, 2.0) };
    const PointList plain { pt (0.0, 0.0), pt (0.2, 1.0), pt (0.6, 2.5), pt (1.0, 0.5) };

    struct Row
    {
        const char* name;
        const PointList* curve;
        double t0, p0, t1, p1;
        double atStart, atEnd; // what the base gives at t0 and t1
    };
    const Row rows[] = {
        { "StartOnTheStepsLaterPoint", &stepped, 0.25, 3.0, 0.5, 3.0, 3.0, evaluatePitchCurve (stepped, 0.5) },
        { "EndOnTheStepsEarlierPoint", &stepped, 0.5, 3.0, 0.75, 3.0, evaluatePitchCurve (stepped, 0.5), 3.0 },
        { "EndOnTheStepsLaterPoint", &stepped, 0.5, 3.0, 0.75, -1.0, evaluatePitchCurve (stepped, 0.5), -1.0 },
        { "OffAnyStep", &plain, 0.2, 1.0, 0.6, 2.5, evaluatePitchCurve (plain, 0.2), evaluatePitchCurve (plain, 0.6) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto base = pitchWaveBase (*row.curve, row.t0, row.p0, row.t1, row.p1);
        EXPECT_EQ (base (row.t0), row.atStart);
        EXPECT_EQ (base (row.t1), row.atEnd);
        for (int k = 1; k < 100; ++k)
        {
            const double t = row.t0 + (row.t1 - row.t0) * k / 100.0;
            EXPECT_EQ (base (t), evaluatePitchCurve (*row.curve, t)) << "inside, at " << t;
        }
    }

    // Off any step, the wave generated on it is the wave generated on the curve, bit for bit.
    const auto region = sineRegion (2.5, 0.2, 0.6, 1.0, 2.5);
    const auto onBase = generateLfoPoints (region, pitchWaveBase (plain, 0.2, 1.0, 0.6, 2.5));
    const auto onCurve = generateLfoPoints (region, [&plain] (double t) { return evaluatePitchCurve (plain, t); });
    ASSERT_EQ (onBase.size(), onCurve.size());
    for (size_t i = 0; i < onBase.size(); ++i)
        EXPECT_EQ (onBase[i].value, onCurve[i].value) << i;
}

//==============================================================================
// A part of a wave, laid on its own over a piece's note time with the share of the wave beyond
// its ends (in lengths of the part), plays what the whole wave played over that stretch: the
// whole over note time .2...8 cut between `from` and `to` of its span, off the points of its
// cycles (a quarter, a third, .57 in), a piece of a piece, the whole's last partial cycle and
// its flat end, and a rising speed.
struct WavePiece
{
    const char* name;
    double cycles;
    double from, to; // the piece of the whole's span
    bool speedRising = false;
};

const WavePiece wavePieces[] = {
    { "AQuarterInToTheEnd", 4.0, 1.25 / 4.0, 1.0 },
    { "FromTheStartToAThirdIn", 4.0, 0.0, (1.0 + 1.0 / 3.0) / 4.0 },
    { "Between057And257", 4.0, 0.57 / 4.0, 2.57 / 4.0 },
    { "AShortPieceMidCycle", 3.0, 0.41, 0.47 },
    { "TheLastPartialCycleAndItsFlatEnd", 2.3, 0.6, 1.0 },
    { "BeforeTheLastPartialCycle", 2.3, 0.0, 0.7 },
    { "ARisingSpeedFromAThirdIn", 4.0, 0.35, 1.0, true },
    { "ARisingSpeedToThreeQuarters", 4.0, 0.0, 0.75, true },
};

class WavePieceTest : public ::testing::TestWithParam<WavePiece>
{
};

TEST_P (WavePieceTest, APartPlaysItsPieceOfTheWholeWave)
{
    const auto& c = GetParam();
    auto whole = sineRegion (c.cycles, 0.2, 0.8, 1.0, 3.0, 1.5);
    if (c.speedRising)
        whole.speedPoints = { pt (0.0, 1.0), pt (1.0, 2.0) };
    const auto wholeWave = generateLfoPoints (whole, {});
    ASSERT_FALSE (wholeWave.empty());

    // The piece of the note the part lies on, and the part there: over the whole's stretch
    // between `from` and `to`, the part's own note time running 0..1 over [.1, .9] of the note.
    const double a = whole.t0 + c.from * (whole.t1 - whole.t0), b = whole.t0 + c.to * (whole.t1 - whole.t0);
    const auto inPiece = [a, b] (double t) { return 0.1 + 0.8 * (t - a) / (b - a); };
    auto part = whole;
    part.t0 = inPiece (a);
    part.t1 = inPiece (b);
    part.p0 = whole.p0 + (whole.p1 - whole.p0) * c.from;
    part.p1 = whole.p0 + (whole.p1 - whole.p0) * c.to;
    part.waveBefore = c.from / (c.to - c.from);
    part.waveAfter = (1.0 - c.to) / (c.to - c.from);
    const auto partWave = generateLfoPoints (part, {});
    ASSERT_FALSE (partWave.empty());

    // Both are read through the evaluators' solver for a bezier segment's parameter, which
    // settles within 1e-4 of a segment: each reading within that share of the wave's depth.
    const double readingTolerance = 2.0e-4 * whole.depth;

    for (int k = 0; k <= 400; ++k)
    {
        const double t = a + (b - a) * k / 400.0;
        EXPECT_NEAR (evaluatePitchCurve (partWave, inPiece (t)), evaluatePitchCurve (wholeWave, t), readingTolerance)
            << "at " << k / 400.0;
    }

    // The same on an expression curve's scale: the part lays its piece of the whole's wave.
    ExprLfoRegion exprWhole;
    exprWhole.t0 = whole.t0;
    exprWhole.t1 = whole.t1;
    exprWhole.v0 = 0.35;
    exprWhole.v1 = 0.6;
    exprWhole.cycles = whole.cycles;
    exprWhole.depth = whole.depth;
    exprWhole.shapePoints = whole.shapePoints;
    exprWhole.speedPoints = whole.speedPoints;
    auto exprPart = exprWhole;
    exprPart.t0 = part.t0;
    exprPart.t1 = part.t1;
    exprPart.v0 = exprWhole.v0 + (exprWhole.v1 - exprWhole.v0) * c.from;
    exprPart.v1 = exprWhole.v0 + (exprWhole.v1 - exprWhole.v0) * c.to;
    exprPart.waveBefore = part.waveBefore;
    exprPart.waveAfter = part.waveAfter;
    const auto exprWholeWave = ExpressionLfo::generateExpressionLfoPoints (exprWhole);
    const auto exprPartWave = ExpressionLfo::generateExpressionLfoPoints (exprPart);
    for (int k = 0; k <= 400; ++k)
    {
        const double t = a + (b - a) * k / 400.0;
        EXPECT_NEAR (evaluateExpressionCurve (exprPartWave, inPiece (t)), evaluateExpressionCurve (exprWholeWave, t),
                     readingTolerance / 12.0)
            << "on the expression scale, at " << k / 400.0;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, WavePieceTest, ::testing::ValuesIn (wavePieces),
                          [] (const ::testing::TestParamInfo<WavePiece>& info) { return std::string (info.param.name); });
} // namespace
