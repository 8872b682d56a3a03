/*
 * Runs VoiceFilter one sample at a time and checks its gain in each mode, its drive curve, the
 * separation of its channels and when its coefficients are recomputed. makeFilter prepares a
 * filter, processSample feeds one channel of it, and gainDb builds on both to measure a steady
 * sine. Changed settings reach the coefficients with the next processed sample, so tests that read
 * g or k process one first.
 */
#include "sound/VoiceFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
// Filters one sample of channel 0 (left) or 1 (right), only the channel's lowest bit counting:
// the filter's stereo step, with the other channel's state put back as it was.
float processSample (VoiceFilter& filter, float input, int channel)
{
    const int c = channel & 1, other = 1 - c;
    double ic1[2], ic2[2];
    // The stereo step advances both channels. Without this save and the restore below, feeding the
    // left channel alone would also charge the right one's state.
    std::copy (std::begin (filter.ic1eq[other]), std::end (filter.ic1eq[other]), ic1);
    std::copy (std::begin (filter.ic2eq[other]), std::end (filter.ic2eq[other]), ic2);
    float left = input, right = input;
    filter.processStereo (left, right);
    std::copy (std::begin (ic1), std::end (ic1), filter.ic1eq[other]);
    std::copy (std::begin (ic2), std::end (ic2), filter.ic2eq[other]);
    return c == 0 ? left : right;
}

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 44100.0;

// Sets the fields directly instead of through the setters, which is enough for a new filter: its
// coefficients are computed at the first sample.
VoiceFilter makeFilter (int mode, double cutoff, double resonance = 0.0, double drive = 0.0)
{
    VoiceFilter f;
    f.sampleRate = rate;
    f.mode = mode;
    f.cutoff = cutoff;
    f.resonance = resonance;
    f.drive = drive;
    f.enabled = true;
    return f;
}

// Steady-state gain in dB of a sine through the filter, both channels alike.
double gainDb (VoiceFilter filter, double hz)
{
    // The first half second lets the start-up transient die away and is left out of the sums.
    const int settle = (int) rate / 2, measure = (int) rate / 2;
    double in = 0.0, out = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const float x = 0.25f * (float) std::sin (2.0 * pi * hz * i / rate);
        const float y = processSample (filter, x, 0);
        processSample (filter, x, 1);
        if (i >= settle)
        {
            in += (double) x * x;
            out += (double) y * y;
        }
    }
    // The sums hold squares, hence 10 and not 20: half the amplitude gives a ratio of 0.25, or
    // -6.02 dB.
    return 10.0 * std::log10 (out / in);
}

struct GainCase
{
    const char* what;
    int mode;
    double cutoff;
    double hz;
    // Both bounds are inclusive. Where only the upper one matters, the cases use -200, which still
    // rejects a silent output, as its gain is minus infinity.
    double lowestDb;
    double highestDb;
};

TEST (VoiceFilter, GainsOfEachMode)
{
    const double halfPower = 20.0 * std::log10 (0.5); // -6.02 dB: the damping at resonance 0 is 2

    // LP 24 sends the signal through two stages, so its figures in dB are about twice those of LP
    // 12: -12.04 at the cutoff, and below -70 instead of -35 three octaves up.
    const GainCase cases[] = {
        { "LP 12 at its cutoff", VoiceFilter::lowPass12, 1000.0, 1000.0, halfPower - 0.05, halfPower + 0.05 },
        { "LP 12 passes the bass", VoiceFilter::lowPass12, 1000.0, 50.0, -0.1, 0.1 },
        { "LP 12 three octaves up", VoiceFilter::lowPass12, 1000.0, 8000.0, -200.0, -35.0 },
        { "LP 24 three octaves up", VoiceFilter::lowPass24, 1000.0, 8000.0, -200.0, -70.0 },
        { "LP 24 at its cutoff", VoiceFilter::lowPass24, 1000.0, 1000.0, 2 * halfPower - 0.1, 2 * halfPower + 0.1 },
        { "HP 12 cuts the bass", VoiceFilter::highPass12, 1000.0, 100.0, -200.0, -35.0 },
        { "HP 12 passes the treble", VoiceFilter::highPass12, 1000.0, 10000.0, -0.5, 0.1 },
        { "BP 12 far below", VoiceFilter::bandPass12, 1000.0, 60.0, -200.0, -20.0 },
        { "BP 12 far above", VoiceFilter::bandPass12, 1000.0, 16000.0, -200.0, -20.0 },
        { "Notch at its cutoff", VoiceFilter::notch, 1000.0, 1000.0, -200.0, -40.0 },
        { "Notch far away", VoiceFilter::notch, 1000.0, 60.0, -0.1, 0.1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const double db = gainDb (makeFilter (c.mode, c.cutoff), c.hz);
        EXPECT_GE (db, c.lowestDb);
        EXPECT_LE (db, c.highestDb);
    }
}

TEST (VoiceFilter, BandPassPeaksAtItsCutoff)
{
    const double atCutoff = gainDb (makeFilter (VoiceFilter::bandPass12, 2000.0), 2000.0);
    EXPECT_NEAR (atCutoff, 20.0 * std::log10 (0.5), 0.05); // 1 / damping at resonance 0
    // With damping 2 the gain at x times the cutoff is about x / (1 + x * x): 0.4 one octave away,
    // 1.9 dB below the peak of 0.5, and 4 / 17 two octaves away, 6.5 dB below it.
    for (double hz : { 1000.0, 4000.0 })
        EXPECT_LT (gainDb (makeFilter (VoiceFilter::bandPass12, 2000.0), hz), atCutoff - 1.0) << hz;
    for (double hz : { 500.0, 8000.0 })
        EXPECT_LT (gainDb (makeFilter (VoiceFilter::bandPass12, 2000.0), hz), atCutoff - 6.0) << hz;
}

TEST (VoiceFilter, CutoffAboveTheUsableTopActsAsTheTop)
{
    VoiceFilter high = makeFilter (VoiceFilter::lowPass12, 20000.0);
    VoiceFilter top = makeFilter (VoiceFilter::lowPass12, 0.49 * 22050.0);
    // Half of this rate is 11025 Hz, where the tangent behind g has its pole, so 20000 must be
    // held to 0.49 * 22050 = 10804.5. Both filters then share the same coefficients and their
    // outputs match exactly.
    high.sampleRate = top.sampleRate = 22050.0;

    for (int i = 0; i < 2000; ++i)
    {
        const float x = (float) std::sin (i * 0.37) * 0.8f;
        ASSERT_EQ (processSample (high, x, 0), processSample (top, x, 0)) << i;
    }
}

TEST (VoiceFilter, FullResonanceStaysStable)
{
    VoiceFilter f = makeFilter (VoiceFilter::lowPass24, 1000.0, 1.0);
    float largest = 0.0f;
    for (int i = 0; i < (int) rate * 2; ++i)
    {
        const float x = (i % 441 == 0) ? 1.0f : 0.0f; // a train of clicks
        // Samples alternate between the channels, and as 441 is odd the clicks do too, so both are
        // excited.
        const float y = processSample (f, x, i & 1);
        ASSERT_TRUE (std::isfinite (y)) << i;
        largest = std::max (largest, std::abs (y));
    }
    // Full resonance lowers the damping from 2 to 0.04 but not to zero, so the ringing still
    // decays.
    EXPECT_NEAR (f.k, 0.04, 1e-12);
    EXPECT_LT (largest, 100.0f);
}

TEST (VoiceFilter, DriveShapesTheInputBeforeTheFilter)
{
    // A mode outside 0..4 returns the driven input, which shows the drive alone.
    const auto driven = [] (double drive, float x)
    {
        VoiceFilter f = makeFilter (99, 1000.0, 0.0, drive);
        return processSample (f, x, 0);
    };

    // Exact equality shows that so small a drive is bypassed: even a factor near 1 would turn 0.3
    // into about 0.38, because the curve is scaled to keep 1 at 1.
    EXPECT_EQ (driven (0.001, 0.3f), 0.3f);
    EXPECT_EQ (driven (0.0, -0.7f), -0.7f);
    EXPECT_FLOAT_EQ (driven (1.0, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (driven (1.0, -1.0f), -1.0f);
    EXPECT_NEAR (driven (1.0, 0.01f), 0.05f / std::tanh (5.0f), 1e-4f); // about five times
    // Half drive multiplies by 3 and full drive by 5 before the tanh, so 0.2 becomes tanh (0.6) /
    // tanh (3), about 0.54.
    EXPECT_FLOAT_EQ (driven (0.5, 0.2f), (float) (std::tanh (0.2 * 3.0) / std::tanh (3.0)));
}

TEST (VoiceFilter, DriveTanhAgreesWithTheLibrary)
{
    // From the smallest inputs, where tanh (y) is y, through the bend of the curve to where it
    // is 1 in double precision, on both sides.
    for (double magnitude = 1e-9; magnitude < 40.0; magnitude *= 1.001)
    {
        for (const double y : { magnitude, -magnitude })
        {
            const double expected = std::tanh (y);
            // The tolerance is relative, since a fixed one would accept almost any result for
            // inputs near 1e-9.
            ASSERT_NEAR (driveTanh (y), expected, 1e-13 * std::abs (expected)) << y;
        }
    }
    EXPECT_EQ (driveTanh (0.0), 0.0);
    EXPECT_EQ (driveTanh (25.0), 1.0);
    // A quotient of plain exponentials would overflow here and give NaN.
    EXPECT_EQ (driveTanh (-1e300), -1.0);
}

TEST (VoiceFilter, DisabledFilterPassesSamplesAndKeepsItsState)
{
    // Strong drive and resonance make any processing visible, and the input of 2.0 shows that
    // nothing is clipped.
    VoiceFilter f = makeFilter (VoiceFilter::lowPass24, 500.0, 0.5, 1.0);
    f.enabled = false;
    for (float x : { 0.5f, -1.0f, 0.25f, 2.0f })
    {
        EXPECT_EQ (processSample (f, x, 0), x);
        EXPECT_EQ (processSample (f, x, 1), x);
    }
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ (f.ic1eq[c][s], 0.0);
            EXPECT_EQ (f.ic2eq[c][s], 0.0);
        }
}

TEST (VoiceFilter, UnknownModePassesTheInputWhileTheFirstStageRuns)
{
    VoiceFilter f = makeFilter (7, 1000.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (processSample (f, 0.5f, 0), 0.5f);
    // The state is indexed by channel, then by stage.
    EXPECT_NE (f.ic2eq[0][0], 0.0);
    EXPECT_EQ (f.ic2eq[0][1], 0.0); // the second stage belongs to LP 24 alone
    EXPECT_EQ (f.ic2eq[1][0], 0.0); // and the right channel was never fed
}

TEST (VoiceFilter, ChannelsKeepSeparateStates)
{
    VoiceFilter stereo = makeFilter (VoiceFilter::lowPass12, 800.0);
    VoiceFilter mono = makeFilter (VoiceFilter::lowPass12, 800.0);

    for (int i = 0; i < 500; ++i)
    {
        const float x = (float) std::sin (i * 0.2);
        const float left = processSample (stereo, x, 0);
        // The right channel gets a different signal, so any leak between the states would make the
        // left differ from the filter fed on the left alone.
        processSample (stereo, -x * 0.3f, 3); // channel 3 is channel 1
        EXPECT_EQ (left, processSample (mono, x, 0)) << i;
    }
}

TEST (VoiceFilter, CoefficientsFollowChangesOnlyWhenMarked)
{
    VoiceFilter f = makeFilter (VoiceFilter::lowPass12, 1000.0);
    processSample (f, 0.0f, 0);
    const double g = f.g;
    EXPECT_NEAR (g, std::tan (pi * 1000.0 / rate), 1e-12);

    // Setting the values already in force does not mark the coefficients for recomputing.
    f.setCutoffAndResonance (1000.0, 0.0);
    EXPECT_FALSE (f.coefficientsDirty);

    f.setCutoffAndResonance (2000.0, 0.0);
    EXPECT_TRUE (f.coefficientsDirty);
    processSample (f, 0.0f, 0);
    EXPECT_NEAR (f.g, std::tan (pi * 2000.0 / rate), 1e-12);

    // A new rate marks them as well and keeps the cutoff: g falls from about 0.143 to 0.066.
    f.setSampleRate (96000.0);
    processSample (f, 0.0f, 0);
    EXPECT_NEAR (f.g, std::tan (pi * 2000.0 / 96000.0), 1e-12);
}
} // namespace
