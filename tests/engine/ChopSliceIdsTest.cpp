#include "engine/ChopSliceIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
constexpr int64_t lowestId = std::numeric_limits<int32_t>::min();

// A note's slices take the ids first, first - 1, ..., first - count + 1.
struct Block
{
    int64_t first;
    size_t count;

    int64_t last() const { return first - (int64_t) count + 1; }
    bool overlaps (const Block& other) const { return ! (last() > other.first || other.last() > first); }
};

// A note cut ever finer asks for a new block in every list, until the ids run out. Every list
// still gets blocks inside the id range that overlap nowhere; a note that keeps its slices keeps
// its block until the ids start again from -1, which the caller is told.
TEST (ChopSliceIds, BlocksStayApartUntilAndAfterTheIdsRunOut)
{
    ChopSliceIds ids;
    constexpr size_t quarterOfAllIds = size_t (1) << 29;

    bool startedOver = false;
    int64_t steadyFirst = 0;
    for (size_t list = 0; list < 8 && ! startedOver; ++list)
    {
        SCOPED_TRACE (list);
        const size_t finer = quarterOfAllIds + list;
        startedOver = ids.beginList (2 + finer);

        const Block steady { ids.firstSliceId (1, 2), 2 };
        const Block growing { ids.firstSliceId (2, finer), finer };
        ids.endList();

        for (const auto& block : { steady, growing })
        {
            EXPECT_LE (block.first, -1);
            EXPECT_GE (block.last(), lowestId);
        }
        EXPECT_FALSE (steady.overlaps (growing));

        if (list == 0)
            steadyFirst = steady.first;
        else if (! startedOver)
            EXPECT_EQ (steadyFirst, steady.first) << "an unchanged note keeps its ids";
    }
    EXPECT_TRUE (startedOver);
}
} // namespace
