/*
 * Checks the wavetable builder and the lookup by waveform number by reading samples at known
 * phases. The index checks take a cycle as 2048 samples, so 512 is a quarter and 1024 the middle.
 * Most tests read one shared set, while the pulse test builds a fresh set for each width it tries.
 */
#include "sound/Wavetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

float largestMagnitude (const Wavetable& table)
{
    float largest = 0.0f;
    for (float s : table)
        largest = std::max (largest, std::abs (s));
    return largest;
}

const WavetableSet& tables()
{
    // Built at the first call and kept, so references into it stay good and the lookup test can
    // compare addresses.
    static const WavetableSet built = makeWavetables (0.25);
    return built;
}

TEST (Wavetables, SineIsOneCycleOfTheSine)
{
    const auto& sine = tables()[sineWave];
    for (int i = 0; i < wavetableSize; i += 37)
        EXPECT_FLOAT_EQ (sine[(size_t) i], (float) std::sin (2.0 * pi * i / wavetableSize)) << i;
    EXPECT_FLOAT_EQ (sine[512], 1.0f);
}

TEST (Wavetables, EveryTablePeaksAtExactlyOne)
{
    for (int w = 0; w < numWavetables; ++w)
        EXPECT_EQ (largestMagnitude (tables()[(size_t) w]), 1.0f) << "table " << w;
}

TEST (Wavetables, SampleZeroIsSilentExceptForThePulse)
{
    for (int w : { sineWave, sawWave, triangleWave, squareWave })
        EXPECT_NEAR (tables()[(size_t) w][0], 0.0f, 1e-7f) << "table " << w;
    EXPECT_GT (std::abs (tables()[pulseWave][0]), 0.1f);
}

TEST (Wavetables, SawRisesToTheTopBeforeTheMiddleAndJumpsToTheBottomAfterIt)
{
    const auto& saw = tables()[sawWave];
    // The peaks stand 25 samples either side of the middle (1024 - 25 and 1024 + 25), and the jump
    // between them passes through zero at 1024.
    EXPECT_FLOAT_EQ (saw[999], 1.0f);
    EXPECT_NEAR (saw[1024], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ (saw[1049], -1.0f);

    // Between the jumps it ramps upward through the whole cycle.
    for (int i = 100; i < 900; i += 50)
        EXPECT_LT (saw[(size_t) i], saw[(size_t) i + 50]) << i;
}

TEST (Wavetables, TriangleAndSquareKeepTheirShapes)
{
    const auto& triangle = tables()[triangleWave];
    EXPECT_FLOAT_EQ (triangle[512], 1.0f);
    EXPECT_FLOAT_EQ (triangle[1536], -1.0f);
    // Straight sides: a quarter of the way up at an eighth of the cycle is half the peak.
    EXPECT_NEAR (triangle[256], 0.5f, 0.01f);

    const auto& square = tables()[squareWave];
    // Keeps 64 samples away from each jump, where the level is still settling; i + 1024 is the
    // same place in the low half.
    for (int i = 64; i < 1024 - 64; i += 32)
    {
        EXPECT_GT (square[(size_t) i], 0.8f) << i;
        EXPECT_LT (square[(size_t) i + 1024], -0.8f) << i;
    }
}

TEST (Wavetables, PulseIsHighForItsWidthFromTheCycleStart)
{
    // High from phase 0 to the width, low for the rest; the band limit rounds off the edges.
    for (double width : { 0.25, 0.1 })
    {
        SCOPED_TRACE (width);
        // Copied by value, because the set it is picked from is a temporary.
        const auto table = makeWavetables (width)[pulseWave];
        // Width 0.1 gives 204 (204.8 cut down), so 40 to 163 must be high and 244 to 2007 low.
        const int high = (int) (width * wavetableSize);
        const int margin = 40;
        for (int i = margin; i < high - margin; ++i)
            ASSERT_GT (table[(size_t) i], 0.5f) << i;
        for (int i = high + margin; i < wavetableSize - margin; ++i)
            ASSERT_LT (table[(size_t) i], 0.0f) << i;
    }
}

TEST (Wavetables, WaveformNumbersOutsideTheTablesPlayTheSine)
{
    // 5 is the first number past the five waveforms.
    for (int w : { -1, 5, 99 })
        EXPECT_EQ (&wavetableFor (tables(), w), &tables()[sineWave]) << w;
    for (int w = 0; w < numWavetables; ++w)
        EXPECT_EQ (&wavetableFor (tables(), w), &tables()[(size_t) w]) << w;
}
} // namespace
