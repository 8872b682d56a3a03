#pragma once

#include "engine/NoteData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Every field of two point lists is the same, point by point.
inline void expectSamePoints (const PointList& a, const PointList& b)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].time, b[i].time) << i;
        EXPECT_EQ (a[i].value, b[i].value) << i;
        EXPECT_EQ (a[i].handleInX, b[i].handleInX) << i;
        EXPECT_EQ (a[i].handleInY, b[i].handleInY) << i;
        EXPECT_EQ (a[i].handleOutX, b[i].handleOutX) << i;
        EXPECT_EQ (a[i].handleOutY, b[i].handleOutY) << i;
        EXPECT_EQ (a[i].handlesBroken, b[i].handlesBroken) << i;
    }
}

// The times and values of a curve, point by point, within 1e-12; handles not compared.
inline void expectCurve (const PointList& actual, const std::vector<std::pair<double, double>>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (actual[i].time, expected[i].first, 1e-12) << i;
        EXPECT_NEAR (actual[i].value, expected[i].second, 1e-12) << i;
    }
}
