#include "engine/CurveDivision.h"
#include "engine/Curves.h"
#include "engine/NoteSplitting.h"
#include "tests/support/ExactReading.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// A curve divided at a cut plays on each side what the whole played there, as the evaluators read
// both (with their clamping of a handle's time into its segment): whatever the handles, those
// reaching past each other and those longer than their segment included, on the pitch reading
// (its rise from 0 included) and the held one. Read to the last digit on both sides.
namespace
{
// What a curve plays at x, read to the last digit as the evaluators read it.
double exactlyReads (CurveReading reading, const PointList& curve, double x)
{
    return reading == CurveReading::pitch ? exactreading::pitch (curve, x) : exactreading::expression (curve, x);
}

// Where to compare two readings over [from, to]: 400 steps, and right beside `at`.
std::vector<double> timesAround (double from, double to, double at)
{
    std::vector<double> times;
    for (int k = 0; k <= 400; ++k)
        times.push_back (from + (to - from) * k / 400.0);
    for (const double d : { 0.0, 1.0e-7, 1.0e-5, 3.0e-4, 0.002, 0.01 })
        for (const double t : { at - d, at + d })
            if (t >= from && t <= to)
                times.push_back (t);
    return times;
}

// The curve's values reach a few units at most; the exact readings agree to rounding.
constexpr double tolerance = 1.0e-9;

// Each side plays what the whole played there, the left one at the cut's very instant too.
void expectSidesPlayTheWhole (const PointList& whole, const PointList& before, const PointList& after, double cut, CurveReading reading,
                              const std::string& what)
{
    for (const double x : timesAround (0.0, 1.0, cut))
    {
        const auto& side = x < cut ? before : after;
        EXPECT_NEAR (exactlyReads (reading, side, x), exactlyReads (reading, whole, x), tolerance) << what << ", at " << x;
    }
    EXPECT_NEAR (exactlyReads (reading, before, cut), exactlyReads (reading, whole, cut), tolerance) << what << ", the left side at the cut";
}

//==============================================================================
// A bend from .2 (1) to .7 (-2) whose handles reach past each other in time (out .47/.3, in
// -.46/-.8), as the roll lets a user draw it.
const PointList crossingBend { pt (0.2, 1.0, 0.0, 0.0, 0.47, 0.3), pt (0.7, -2.0, -0.46, -0.8, 0.0, 0.0) };

// The same between points before and after it, with an out-handle longer than its segment.
const PointList longHandleBend { pt (0.0, 0.0, 0.0, 0.0, 0.1, 0.4), pt (0.2, 1.4, -0.05, 0.1, 0.83, 1.1),
                                 pt (0.7, -0.6, -0.21, 0.7, 0.1, 0.2), pt (0.9, 0.3, -0.05, -0.1, 0.0, 0.0) };

// Handles each reaching the whole segment and beyond the other way: the segment's time stands still
// at its middle (.45185, off the times compared at, where the bend stands upright).
const PointList standingBend { pt (0.1037, 0.5, 0.0, 0.0, 0.93, -0.4), pt (0.8, 2.5, -1.2, 1.3, 0.0, 0.0) };

// A lane's bend, handles reaching past each other, its values within 0..1.
const PointList crossingLane { pt (0.05, 0.5), pt (0.15, 0.3, -0.04, 0.05, 0.52, 0.25), pt (0.65, 0.75, -0.44, -0.2, 0.07, 0.0),
                               pt (0.95, 0.4) };

// A pitch curve that starts late, its rise from 0 shaped by an in-handle longer than the rise.
const PointList lateStart { pt (0.6, 1.7, -0.9, -1.3, 0.25, 0.4), pt (0.93, -0.4, -0.3, 0.6, 0.0, 0.0) };

struct Division
{
    const char* name;
    const PointList* curve;
    CurveReading reading;
    double cut;
};

const Division divisions[] = {
    { "CrossingBendWhereTheRollCutIt", &crossingBend, CurveReading::pitch, 5.23 / 12.0 },
    { "CrossingBendEarly", &crossingBend, CurveReading::pitch, 0.2731 },
    { "CrossingBendLate", &crossingBend, CurveReading::pitch, 0.6127 },
    { "CrossingBendHeld", &crossingBend, CurveReading::held, 0.5388 },
    { "LongHandleEarly", &longHandleBend, CurveReading::pitch, 0.3173 },
    { "LongHandleLate", &longHandleBend, CurveReading::pitch, 0.6544 },
    { "StandingBendBeforeItsMiddle", &standingBend, CurveReading::pitch, 0.3817 },
    { "StandingBendJustAfterItsMiddle", &standingBend, CurveReading::pitch, 0.4523 },
    { "StandingBendLate", &standingBend, CurveReading::held, 0.7129 },
    { "CrossingLaneEarly", &crossingLane, CurveReading::held, 0.3391 },
    { "CrossingLaneLate", &crossingLane, CurveReading::held, 0.5817 },
    { "LateStartInItsRise", &lateStart, CurveReading::pitch, 0.2437 },
    { "LateStartAfterItsRise", &lateStart, CurveReading::pitch, 0.7318 },
};

std::string nameOf (const ::testing::TestParamInfo<const Division*>& info) { return info.param->name; }

class ACurveDivided : public ::testing::TestWithParam<const Division*>
{
};

TEST_P (ACurveDivided, PlaysTheWholeOnEachSide)
{
    const auto& c = *GetParam();
    PointList before, after;
    divideCurveExactly (*c.curve, c.cut, c.reading, before, after);
    ASSERT_FALSE (before.empty());
    ASSERT_FALSE (after.empty());
    EXPECT_EQ (before.back().time, c.cut);
    EXPECT_EQ (after.front().time, c.cut);
    expectSidesPlayTheWhole (*c.curve, before, after, c.cut, c.reading, "divided");
}

// The cut's two halves of a note's curve (the points each keeps and its edge at the cut, in the
// whole's time) play the whole on their sides: no point of the whole lies within the reach here,
// so nothing is dropped, and the points the division adds stay however near the cut (the standing
// bend's middle lies within the reach of a cut just after it).
TEST_P (ACurveDivided, CutsIntoHalvesThatPlayTheWhole)
{
    const auto& c = *GetParam();
    CurveCutSide left, right;
    cutNoteCurve (*c.curve, c.cut, cutReach, 1.0e-12, c.reading, left, right);
    EXPECT_EQ (left.from, -1);
    EXPECT_EQ (right.from, -1);
    auto before = left.kept;
    before.push_back (left.edge);
    auto after = right.kept;
    after.insert (after.begin(), right.edge);
    expectSidesPlayTheWhole (*c.curve, before, after, c.cut, c.reading, "cut");
    for (const auto* side : { &before, &after })
        for (size_t i = 0; i + 1 < side->size(); ++i)
            EXPECT_LT ((*side)[i].time, (*side)[i + 1].time) << "in time order, point " << i;
}

INSTANTIATE_TEST_SUITE_P (Table, ACurveDivided, ::testing::ValuesIn ([]
{
    std::vector<const Division*> all;
    for (const auto& d : divisions)
        all.push_back (&d);
    return all;
}()), nameOf);

//==============================================================================
// A segment whose sides each play as themselves is divided as the cut always divided it, bit for
// bit and with no point added: by de Casteljau at the exact parameter of the cut's time, the
// handles' times clamped into the segment. Written out here as the textbook has it.
double lerp (double a, double b, double s) { return a + (b - a) * s; }

void textbookDivision (const PointList& curve, double cut, PointList& before, PointList& after)
{
    PitchPoint origin;
    const bool leadIn = cut < curve.front().time;
    size_t i = 0;
    while (! leadIn && ! (curve[i].time <= cut && cut <= curve[i + 1].time))
        ++i;
    before.assign (curve.begin(), leadIn ? curve.begin() : curve.begin() + (std::ptrdiff_t) i + 1);
    after.assign (leadIn ? curve.begin() : curve.begin() + (std::ptrdiff_t) i + 1, curve.end());
    PitchPoint& a = leadIn ? origin : before.back();
    PitchPoint& b = after.front();

    const double span = b.time - a.time;
    const double c1 = exactreading::clampUnit (a.handleOutX / span), c2 = exactreading::clampUnit (b.handleInX / span + 1.0);
    const double y0 = a.value, y1 = a.value + a.handleOutY, y2 = b.value + b.handleInY, y3 = b.value;
    const double s = exactreading::parameterForTime ((cut - a.time) / span, c1, c2);
    const double x01 = lerp (0.0, c1, s), x12 = lerp (c1, c2, s), x23 = lerp (c2, 1.0, s);
    const double y01 = lerp (y0, y1, s), y12 = lerp (y1, y2, s), y23 = lerp (y2, y3, s);
    const double x012 = lerp (x01, x12, s), x123 = lerp (x12, x23, s), y012 = lerp (y01, y12, s), y123 = lerp (y12, y23, s);
    const double xm = lerp (x012, x123, s), ym = lerp (y012, y123, s);

    PitchPoint cutBefore, cutAfter;
    cutBefore.time = cutAfter.time = cut;
    cutBefore.value = cutAfter.value = ym;
    cutBefore.handleInX = (x012 - xm) * span;
    cutBefore.handleInY = y012 - ym;
    cutAfter.handleOutX = (x123 - xm) * span;
    cutAfter.handleOutY = y123 - ym;
    a.handleOutX = x01 * span;
    a.handleOutY = y01 - y0;
    b.handleInX = (x23 - 1.0) * span;
    b.handleInY = y23 - y3;
    before.push_back (cutBefore);
    after.insert (after.begin(), cutAfter);
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

void expectSameBits (const PointList& actual, const PointList& expected, const char* side)
{
    ASSERT_EQ (actual.size(), expected.size()) << side << ": no point added";
    for (size_t i = 0; i < actual.size(); ++i)
    {
        const auto &p = actual[i], &q = expected[i];
        EXPECT_TRUE (sameBits (p.time, q.time) && sameBits (p.value, q.value) && sameBits (p.handleInX, q.handleInX)
                     && sameBits (p.handleInY, q.handleInY) && sameBits (p.handleOutX, q.handleOutX)
                     && sameBits (p.handleOutY, q.handleOutY) && p.key == q.key && p.handlesBroken == q.handlesBroken)
            << side << " point " << i << ": " << p.time << " " << p.value << " (" << p.handleInX << ", " << p.handleInY << ") ("
            << p.handleOutX << ", " << p.handleOutY << "), not " << q.time << " " << q.value << " (" << q.handleInX << ", "
            << q.handleInY << ") (" << q.handleOutX << ", " << q.handleOutY << ")";
    }
}

// A glide drawn with short handles, keyed as the store keys a note's points.
const PointList glide { [] {
    PointList g { pt (0.0, 0.0, 0.0, 0.0, 0.15, 1.5), pt (0.5, 2.0, -0.15, 0.0, 0.15, 0.0), pt (1.0, 0.0, -0.15, 1.5, 0.0, 0.0) };
    for (size_t i = 0; i < g.size(); ++i)
        g[i].key = 11u + (uint32_t) i;
    return g;
}() };

// A bend whose out-handle's time is not a number: damaged, it divides as ever and adds nothing.
const PointList damagedBend { pt (0.2, 1.0, 0.0, 0.0, std::nan (""), 0.3), pt (0.7, -2.0, -0.46, -0.8, 0.0, 0.0) };

const Division fittingDivisions[] = {
    { "ShortHandles", &glide, CurveReading::pitch, 0.3719 },
    { "ShortHandlesHeld", &glide, CurveReading::held, 0.6283 },
    { "CrossingBendEarly", &crossingBend, CurveReading::pitch, 0.2437 },
    { "CrossingBendWhereItsTimeIsSlowest", &crossingBend, CurveReading::pitch, 0.4536 },
    { "CrossingBendLate", &crossingBend, CurveReading::pitch, 0.6691 },
    { "CrossingLaneEarly", &crossingLane, CurveReading::held, 0.2069 },
    { "LongHandleEarly", &longHandleBend, CurveReading::pitch, 0.3173 },
    { "LateStartInItsRise", &lateStart, CurveReading::pitch, 0.2437 },
    { "Damaged", &damagedBend, CurveReading::pitch, 0.4419 },
};

class ACurveWhoseSidesFit : public ::testing::TestWithParam<const Division*>
{
};

TEST_P (ACurveWhoseSidesFit, IsDividedAsItAlwaysWas)
{
    const auto& c = *GetParam();
    PointList before, after, textbookBefore, textbookAfter;
    divideCurveExactly (*c.curve, c.cut, c.reading, before, after);
    textbookDivision (*c.curve, c.cut, textbookBefore, textbookAfter);
    expectSameBits (before, textbookBefore, "before");
    expectSameBits (after, textbookAfter, "after");
}

INSTANTIATE_TEST_SUITE_P (Table, ACurveWhoseSidesFit, ::testing::ValuesIn ([]
{
    std::vector<const Division*> all;
    for (const auto& d : fittingDivisions)
        all.push_back (&d);
    return all;
}()), nameOf);

//==============================================================================
// One side of a division made of the curve in place is that side of the division, bit for bit and
// keys too: every division above on each side, and the shapes a division treats apart (a cut before
// the first point, in a pitch curve's rise and on a lane; on a point, on a step and on the last
// point; past the last; straight segments; a list out of time order; points with keys).
PointList keyed (PointList points)
{
    uint32_t key = 41;
    for (auto& p : points)
        p.key = key += 3;
    return points;
}

const PointList stepAndTail = keyed ({ pt (0.0, 0.2, 0.0, 0.0, 0.1, 0.3), pt (0.31, 0.6, -0.05, 0.1, 0.0, 0.0), pt (0.31, -0.4, 0.0, 0.0, 0.2, 0.5),
                                       pt (0.74, 0.9, -0.1, 0.2, 0.0, 0.0), pt (0.93, 0.1, -0.04, 0.05, 0.06, -0.2) });
const PointList outOfOrder = keyed ({ pt (0.2, 0.3), pt (0.8, 0.9), pt (0.5, 0.1), pt (0.65, 0.7) });
const PointList keyedLateStart = keyed (lateStart);

const Division sideDivisions[] = {
    { "BeforeTheFirstPointInThePitchRise", &keyedLateStart, CurveReading::pitch, 0.2437 },
    { "BeforeTheFirstPointOnALane", &keyedLateStart, CurveReading::held, 0.3173 },
    { "BeforeTheFirstPointStraight", &keyedLateStart, CurveReading::straight, 0.4111 },
    { "OnAPoint", &stepAndTail, CurveReading::held, 0.74 },
    { "OnAStep", &stepAndTail, CurveReading::pitch, 0.31 },
    { "OnTheLastPoint", &stepAndTail, CurveReading::held, 0.93 },
    { "PastTheLastPoint", &stepAndTail, CurveReading::pitch, 0.9619 },
    { "PastTheLastPointStraight", &stepAndTail, CurveReading::straight, 0.9619 },
    { "InsideStraight", &stepAndTail, CurveReading::straight, 0.1733 },
    { "InsideKeyed", &stepAndTail, CurveReading::pitch, 0.5281 },
    { "OutOfTimeOrder", &outOfOrder, CurveReading::held, 0.5719 },
    { "OutOfTimeOrderPitch", &outOfOrder, CurveReading::pitch, 0.6613 },
};

class ASideKeptInPlace : public ::testing::TestWithParam<const Division*>
{
};

TEST_P (ASideKeptInPlace, IsThatSideOfTheDivision)
{
    const auto& c = *GetParam();
    PointList before, after;
    divideCurveExactly (*c.curve, c.cut, c.reading, before, after);
    auto keptBefore = *c.curve, keptAfter = *c.curve;
    keepSideOfDivision (keptBefore, c.cut, c.reading, true);
    keepSideOfDivision (keptAfter, c.cut, c.reading, false);
    expectSameBits (keptBefore, before, "before");
    expectSameBits (keptAfter, after, "after");
}

INSTANTIATE_TEST_SUITE_P (Table, ASideKeptInPlace, ::testing::ValuesIn ([]
{
    std::vector<const Division*> all;
    for (const auto* table : { std::begin (divisions), std::begin (sideDivisions) })
        for (const auto* d = table; d != (table == std::begin (divisions) ? std::end (divisions) : std::end (sideDivisions)); ++d)
            all.push_back (d);
    return all;
}()), nameOf);

} // namespace
