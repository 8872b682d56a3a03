#include "engine/CurveBounds.h"
#include "engine/CurveDivision.h"
#include "engine/Curves.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// What the program keeps of a wave is held within the band a document reads: a straight line runs
// along the bound where it would leave it and stays as it was within it, a bend stays within the
// band wherever it is divided, and a curve already within the band stays bit for bit as it was.
namespace
{
constexpr double bound = maxCurveValue;

struct Held
{
    const char* name;
    PointList points;
};

const Held heldCurves[] = {
    // A part's base carried on along its slope over millions of its lengths.
    { "ALineCarriedFarBelow", { pt (0.0, -8.3e7), pt (0.9999, 1.0), pt (1.0, 3.0) } },
    { "ALineCrossingBothBounds", { pt (0.0, -4200.0), pt (0.37, 2.5), pt (0.61, 5300.0), pt (1.0, -0.5) } },
    { "ALineReachingJustPastTheBound", { pt (0.1, 997.5), pt (0.4, 1001.75), pt (0.9, 998.0) } },
    // A wave's trough past the bound between neighbours whose handles point towards it.
    { "ABendPastTheBound", { pt (0.2, -997.875, 0.0, 0.0, 0.0114, -2.096), pt (0.25, -1001.8125, -0.0114, 0.0, 0.0114, 0.0),
                             pt (0.3, -997.75, -0.0114, -2.096, 0.0, 0.0) } },
    { "AHandleReachingPastTheBound", { pt (0.0, 990.0, 0.0, 0.0, 0.1, 25.0), pt (0.5, 992.0, -0.1, 30.0), pt (1.0, 0.0) } },
};

class HeldWithinTheBand : public ::testing::TestWithParam<const Held*>
{
};

double clampedToTheBand (double v) { return std::clamp (v, -bound, bound); }
} // namespace

TEST_P (HeldWithinTheBand, StaysWithinItAndPlaysAsBeforeWhereItWasWithinIt)
{
    const auto& original = GetParam()->points;
    auto held = original;
    holdWithinCurveBounds (held);

    for (const auto& p : held)
    {
        EXPECT_LE (std::abs (p.value), bound);
        EXPECT_LE (std::abs (p.value + p.handleInY), bound) << "the in-handle's end at " << p.time;
        EXPECT_LE (std::abs (p.value + p.handleOutY), bound) << "the out-handle's end at " << p.time;
    }
    ASSERT_TRUE (std::any_of (original.begin(), original.end(), [] (const PitchPoint& p) {
        return std::abs (p.value) > bound || std::abs (p.value + p.handleInY) > bound || std::abs (p.value + p.handleOutY) > bound;
    })) << "the case leaves the band";

    // Straight lines play the original clamped into the band; anything divided anywhere stays in it.
    const bool straight = std::none_of (original.begin(), original.end(), [] (const PitchPoint& p) { return p.hasHandles(); });
    for (int k = 0; k <= 1000; ++k)
    {
        const double t = original.front().time + (original.back().time - original.front().time) * k / 1000.0 + 1.0e-7;
        const double now = evaluateCurve (held, t);
        EXPECT_LE (std::abs (now), bound) << "at " << t;
        if (straight)
            EXPECT_NEAR (now, clampedToTheBand (evaluateCurve (original, t)), 1.0e-9 * std::max (1.0, std::abs (original[0].value)))
                << "at " << t;

        PointList before, after;
        divideCurveExactly (held, t, CurveReading::pitch, before, after);
        for (const auto* side : { &before, &after })
            for (const auto& p : *side)
                EXPECT_LE (std::abs (p.value), bound * (1.0 + 1.0e-12)) << "divided at " << t;
    }
}

INSTANTIATE_TEST_SUITE_P (CurveBounds, HeldWithinTheBand, ::testing::ValuesIn ([] {
                              std::vector<const Held*> cases;
                              for (const auto& c : heldCurves)
                                  cases.push_back (&c);
                              return cases;
                          }()),
                          [] (const auto& info) { return std::string (info.param->name); });

// A wave within the band, handles and all, is left exactly as it was.
TEST (CurveBounds, ACurveWithinTheBandStaysAsItWas)
{
    const PointList within { pt (0.0, -999.5, 0.0, 0.0, 0.1, -0.5), pt (0.5, 999.0, -0.1, 1.0, 0.1, -1000.0), pt (1.0, -1000.0) };
    auto held = within;
    holdWithinCurveBounds (held);
    EXPECT_TRUE (samePoints (held, within));
}
