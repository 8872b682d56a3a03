#include "engine/ChopSliceIds.h"

#include <limits>

namespace
{
constexpr int64_t lowestId = std::numeric_limits<int32_t>::min();
} // namespace

bool ChopSliceIds::beginList (size_t slices)
{
    for (auto& entry : blocks)
        entry.second.inList = false;

    // Blocks are never handed out twice, so the space is used up only by ever more new blocks.
    // Then every note starts again from -1: one list never holds more slices than ids exist.
    if (nextFree - lowestId + 1 >= (int64_t) slices)
        return false;

    blocks.clear();
    nextFree = -1;
    return true;
}

int32_t ChopSliceIds::firstSliceId (int32_t noteId, size_t count)
{
    auto& block = blocks[noteId];
    if (block.count < count)
    {
        block.first = nextFree;
        block.count = count;
        nextFree -= (int64_t) count;
    }
    block.inList = true;
    return (int32_t) block.first;
}

void ChopSliceIds::endList()
{
    for (auto it = blocks.begin(); it != blocks.end();)
        it = it->second.inList ? std::next (it) : blocks.erase (it);
}
