#include "engine/HostLoopPlacement.h"

#include "ProcessorHarness.h"

#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <ostream>

// Where a looping host's block stands against where the last one ended, told by the host's
// rounding on both sides of the loop rather than by the jump threshold.

namespace
{
constexpr double grid = 1.0 / 1920.0;
constexpr double loopStart = 1.0, loopEnd = 1.12; // shorter than the jump threshold
constexpr double tolerance = 4.0 * grid;

struct Placement
{
    const char* name;
    double lastEnd, reported;
    double position;
    bool wraps, meets;
};

void PrintTo (const Placement& p, std::ostream* os) { *os << p.name; }

class HostLoopPlacementTest : public ::testing::TestWithParam<Placement>
{
};

TEST_P (HostLoopPlacementTest, PlacesTheBlockWhereTheHostReallyIs)
{
    const auto& p = GetParam();
    const auto placed = placeHostLoopBlock (p.reported, p.lastEnd, loopStart, loopEnd, tolerance);
    EXPECT_NEAR (placed.position, p.position, 1.0e-12);
    EXPECT_EQ (placed.beginsWithWrap, p.wraps);
    EXPECT_EQ (placed.meetsLastBlock, p.meets);
}

INSTANTIATE_TEST_SUITE_P (
    Blocks, HostLoopPlacementTest,
    ::testing::Values (
        // A hair back or on from where the last block ended, near the loop start too: it goes on.
        Placement { "a hair back inside the loop", 1.01, 1.01 - grid, 1.01 - grid, false, true },
        Placement { "a hair back near the loop start", 1.0 + grid, 1.0, 1.0, false, true },
        Placement { "a hair on before the loop end", 1.12 - 2 * grid, 1.12 - grid, 1.12 - grid, false, true },
        // Reported at or a hair past the loop end right after a block that ended a hair before it.
        Placement { "at the loop end", 1.12 - grid, 1.12, 1.0, true, true },
        Placement { "a hair past the loop end", 1.12 - grid, 1.12 + grid, 1.0 + grid, true, true },
        // At the loop start after a block that ended at (or a hair before) the loop end.
        Placement { "the host cut its block at the loop end", 1.12, 1.0, 1.0, true, true },
        Placement { "the host went back just before the block ended", 1.12 - grid, 1.0 + grid, 1.0 + grid, true, true },
        Placement { "a hair before the loop start", 1.12 - grid, 1.0 - grid, 1.0 - grid, true, true },
        // At the loop end after a block that already went back a hair early.
        Placement { "the host is still at the loop end", 1.0 + grid, 1.12 - grid, 1.0 - grid, false, true },
        Placement { "the host is at the loop end", 1.0 + 2 * grid, 1.12 + grid, 1.0 + grid, false, true },
        // The play head moved: the block stands where the host says.
        Placement { "a jump back inside the loop", 1.1, 1.05, 1.05, false, false },
        Placement { "a jump past the loop", 1.05, 3.0, 3.0, false, false },
        Placement { "the last block played past the loop end", 1.2, 1.2, 1.2, false, false }));

// A play head put past the loop end of a looping host plays on there, block after block, as the
// host does; the same host wraps a block that starts a hair before its loop end.
using ProcessorPlaceTest = processor_test::ProcessorHarness;

TEST_F (ProcessorPlaceTest, APlayHeadPutPastTheLoopEndPlaysOn)
{
    playHead.looping = true;
    playHead.loopStart = 0.0;
    playHead.loopEnd = 4.0;
    processor->noteStore.addNote (makeNote (48, 0.0, 0.5));
    processor->noteStore.addNote (makeNote (67, 4.0 + 10 * blockBeats(), 0.5));

    playHead.ppq = 4.0 + grid;
    int atTheLoopStart = 0, pastTheLoop = 0;
    for (int i = 0; i < 20; ++i)
    {
        const auto out = runHostBlock();
        atTheLoopStart += processor_test::countNoteOns (out, 48);
        pastTheLoop += processor_test::countNoteOns (out, 67);
    }
    EXPECT_EQ (atTheLoopStart, 0);
    EXPECT_EQ (pastTheLoop, 1);
}
} // namespace
