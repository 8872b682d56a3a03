/*
 * Runs pointsAtTheSamePlaces over a table in which each row gives the curve a preview showed, the
 * indices pressed on it and the curve that holds now. The result must be indices into the present
 * curve, so the same point may come back under another number: 3 on the simplified curve is 11 on
 * the full one. Each row becomes a test of its own, named after its sentence.
 */
#include "engine/CurveSplice.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace
{
// Points pressed on a curve as a preview showed it, found again once the preview closed: a point
// is the same point where the curve the preview leaves has one at the same time and value.
struct SamePlaces
{
    const char* name;
    PointList shown;
    // Indices into shown. They may lie outside it, as -1 and 12 do for a curve of twelve points.
    std::set<int> pressed;
    PointList now;
    // Indices into now, not into shown.
    std::set<int> found;
};

const PointList twelve = [] {
    PointList p;
    for (int i = 0; i < 12; ++i)
        p.push_back (pt (i / 11.0, 0.5 + 0.3 * (i % 3)));
    return p;
}();

const PointList simplified = { twelve[0], pt (0.4, 0.61), pt (0.7, 0.45), twelve[11] };

const SamePlaces samePlaces[] = {
    { "the ends a simplified curve shares are found at their places", simplified, { 0, 3 }, twelve, { 0, 11 } },
    { "a point only the simplified curve has is left out", simplified, { 1, 2 }, twelve, {} },
    { "an unchanged curve keeps every index", twelve, { 2, 5, 9 }, twelve, { 2, 5, 9 } },
    { "a point moved by the preview is left out", { pt (0.0, 0.5), pt (0.5, 0.9), pt (1.0, 0.5) }, { 0, 1, 2 },
      { pt (0.0, 0.5), pt (0.5, 0.6), pt (1.0, 0.5) }, { 0, 2 } },
    { "each point of the curve is taken once, in order", { pt (0.0, 0.5), pt (0.0, 0.5), pt (1.0, 0.5) }, { 0, 1 },
      { pt (0.0, 0.5), pt (1.0, 0.5) }, { 0 } },
    { "indices outside the shown curve name nothing", twelve, { -1, 12 }, twelve, {} },
    { "a place found within rounding", { pt (0.25, 0.5) }, { 0 }, { pt (0.0, 0.1), pt (0.25 + 1.0e-9, 0.5 - 1.0e-9) }, { 1 } },
};

class PointsAtTheSamePlaces : public ::testing::TestWithParam<SamePlaces>
{
};

TEST_P (PointsAtTheSamePlaces, AreFoundWhereTheCurveNowHasThem)
{
    const auto& c = GetParam();
    EXPECT_EQ (pointsAtTheSamePlaces (c.shown, c.pressed, c.now), c.found);
}

INSTANTIATE_TEST_SUITE_P (Curves, PointsAtTheSamePlaces, ::testing::ValuesIn (samePlaces),
                          [] (const ::testing::TestParamInfo<SamePlaces>& info)
                          {
                              // GoogleTest takes only letters, digits and underscores in a
                              // parameter's name, so spaces and commas are dropped. What remains
                              // must still differ from row to row.
                              std::string name;
                              for (const char* c = info.param.name; *c != 0; ++c)
                                  if (std::isalnum ((unsigned char) *c))
                                      name += *c;
                              return name;
                          });
} // namespace
