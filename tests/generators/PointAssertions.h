#pragma once

#include "engine/NoteData.h"

#include <gtest/gtest.h>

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
