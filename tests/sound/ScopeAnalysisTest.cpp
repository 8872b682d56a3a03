#include "sound/ScopeAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// A ring filled with a sine whose sample at absolute time t sits at ring position t, so the
// phase at any (unwrapped) position is known.
struct SineRing
{
    std::array<float, ScopeAnalysis::ringSize> samples {};
    double hz = 440.0, rate = 44100.0;
    float amplitude = 1.0f;

    // The newest sample is written at absolute time `now`; the ring holds the ringSize before it.
    ScopeAnalysis::Snapshot fill (long now)
    {
        for (long t = now - ScopeAnalysis::ringSize + 1; t <= now; ++t)
            samples[(size_t) (((t % ScopeAnalysis::ringSize) + ScopeAnalysis::ringSize) % ScopeAnalysis::ringSize)]
                = amplitude * (float) std::sin (2.0 * pi * hz * (double) t / rate);

        return { samples.data(), (int) ((now + 1) % ScopeAnalysis::ringSize) };
    }

    // The sine's phase (0..2 pi) at an absolute time.
    double phaseAt (double t) const
    {
        const double cycles = hz * t / rate;
        return 2.0 * pi * (cycles - std::floor (cycles));
    }
};

TEST (ScopeAnalysis, PitchOfSines)
{
    struct Case { double hz; double rate; double tolerance; };
    const Case cases[] = {
        { 440.0, 44100.0, 2.0 },
        { 220.0, 44100.0, 2.0 },
        { 110.0, 48000.0, 1.0 },
        { 1000.0, 44100.0, 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        SineRing ring;
        ring.hz = c.hz;
        ring.rate = c.rate;
        ring.amplitude = 0.8f;
        ScopeAnalysis::WorkBuffers work;
        float found = -1.0f;

        // Also across the ring's wrap.
        for (long now : { 20000L, 16390L })
        {
            ASSERT_TRUE (ScopeAnalysis::detectPitch (ring.fill (now), c.rate, work, found));
            EXPECT_NEAR (found, c.hz, c.tolerance);
        }
    }
}

TEST (ScopeAnalysis, NoPitchCases)
{
    ScopeAnalysis::WorkBuffers work;
    std::array<float, ScopeAnalysis::ringSize> silence {};
    float found = 123.0f;

    ASSERT_TRUE (ScopeAnalysis::detectPitch ({ silence.data(), 100 }, 44100.0, work, found));
    EXPECT_EQ (found, 0.0f);

    // Above 5000 Hz counts as none (a rate high enough to resolve it).
    SineRing high;
    high.hz = 6000.0;
    high.rate = 200000.0;
    found = 123.0f;
    ASSERT_TRUE (ScopeAnalysis::detectPitch (high.fill (30000), high.rate, work, found));
    EXPECT_EQ (found, 0.0f);

    // A rate that leaves fewer than four lags analyses nothing and keeps the old value.
    found = 123.0f;
    EXPECT_FALSE (ScopeAnalysis::detectPitch ({ silence.data(), 0 }, 400.0, work, found));
    EXPECT_FALSE (ScopeAnalysis::detectPitch ({ silence.data(), 0 }, 0.0, work, found));
    EXPECT_EQ (found, 123.0f);
}

TEST (ScopeAnalysis, SmoothingTable)
{
    struct Case { const char* what; float smoothed, detected, expected; };
    const Case cases[] = {
        { "first pitch is taken as it is", 0.0f, 440.0f, 440.0f },
        { "from below 20 Hz too", 12.0f, 300.0f, 300.0f },
        { "then followed slowly", 440.0f, 450.0f, 0.92f * 440.0f + 0.08f * 450.0f },
        { "no pitch decays", 100.0f, 0.0f, 96.0f },
        { "20 Hz is no pitch", 100.0f, 20.0f, 96.0f },
        { "decay ends below 15 Hz", 15.5f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ScopeAnalysis::smoothFrequency (c.smoothed, c.detected), c.expected) << c.what;
}

TEST (ScopeAnalysis, SnapAndFreeWindows)
{
    std::array<float, ScopeAnalysis::ringSize> ring {};
    const ScopeAnalysis::Snapshot snapshot { ring.data(), 10000 };

    struct Case { const char* what; int index; double bpm, rate, length; };
    const Case cases[] = {
        { "1/16 at 120", 0, 120.0, 44100.0, 5512.5 },
        { "1/8 is limited", 1, 120.0, 44100.0, 8192.0 },
        { "1 bar is limited", 4, 120.0, 44100.0, 8192.0 },
        { "a slow tempo counts as 30", 0, 10.0, 8000.0, 60.0 / 30.0 * 0.25 * 8000.0 },
        { "never below 64", 0, 300.0, 1000.0, 64.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto w = ScopeAnalysis::snapWindow (snapshot, c.index, c.bpm, c.rate);
        EXPECT_DOUBLE_EQ (w.length, c.length);
        EXPECT_DOUBLE_EQ (w.start, 10000.0 - std::floor (c.length));
    }

    const auto free = ScopeAnalysis::freeWindow (snapshot);
    EXPECT_DOUBLE_EQ (free.length, 4096.0);
    EXPECT_DOUBLE_EQ (free.start, 10000.0 - 4096.0);
}

TEST (ScopeAnalysis, TriggerHoldsTheWaveStill)
{
    SineRing ring;
    ScopeAnalysis::WorkBuffers work;

    // Wherever the newest sample lies, the window starts at the same phase of the wave.
    double firstPhase = -1.0;
    for (long now : { 30000L, 30037L, 30123L, 41111L })
    {
        SCOPED_TRACE (now);
        const auto snapshot = ring.fill (now);
        const auto w = ScopeAnalysis::triggeredWindow (snapshot, 440.0f, ring.rate, work);
        EXPECT_DOUBLE_EQ (w.length, 3.0 * (int) (44100.0 / 440.0));

        // Back to absolute time: the window lies in the ring's last period and a window before now.
        const double start = (double) now - (double) (snapshot.newest() - w.start);
        EXPECT_LE (start + w.length, (double) now);

        const double phase = ring.phaseAt (start);
        if (firstPhase < 0.0)
            firstPhase = phase;
        EXPECT_NEAR (phase, firstPhase, 0.05);
    }

    // Without a reference frequency: the newest 8192 samples, untriggered.
    const auto snapshot = ring.fill (30000);
    const auto untriggered = ScopeAnalysis::triggeredWindow (snapshot, 0.0f, ring.rate, work);
    EXPECT_DOUBLE_EQ (untriggered.length, 8192.0);
    EXPECT_DOUBLE_EQ (untriggered.start, snapshot.newest() - 8192.0);

    // Where three periods exceed 8192 samples, two are shown (at 192 kHz a 60 Hz period is 3200).
    SineRing fast;
    fast.hz = 60.0;
    fast.rate = 192000.0;
    const auto low = ScopeAnalysis::triggeredWindow (fast.fill (30000), 60.0f, fast.rate, work);
    EXPECT_DOUBLE_EQ (low.length, 2.0 * 3200.0);
}

TEST (ScopeAnalysis, LevelAndColour)
{
    SineRing ring;
    const auto snapshot = ring.fill (20000);
    EXPECT_NEAR (ScopeAnalysis::levelRms (snapshot, snapshot.writePos - 4410.0, 4410.0), 1.0 / std::sqrt (2.0), 1.0e-3);

    std::array<float, ScopeAnalysis::ringSize> constant {};
    constant.fill (-0.5f);
    EXPECT_FLOAT_EQ (ScopeAnalysis::levelRms ({ constant.data(), 5 }, -3.0, 0.5), 0.5f); // one sample

    const juce::Colour accent (0xff22c55e), amber (0xfffbbf24), red (0xffef4444);
    EXPECT_EQ (ScopeAnalysis::levelColour (accent, 0.0f), accent);
    EXPECT_EQ (ScopeAnalysis::levelColour (accent, 0.25f), amber);
    EXPECT_EQ (ScopeAnalysis::levelColour (accent, 0.5f), red);
    EXPECT_EQ (ScopeAnalysis::levelColour (accent, 0.9f), red);
}

TEST (ScopeAnalysis, NoteNames)
{
    struct Case { int note; const char* name; };
    const Case cases[] = { { 60, "C3" }, { 0, "C-2" }, { 69, "A3" }, { 61, "C#3" }, { 127, "G8" }, { -1, "" } };
    for (const auto& c : cases)
        EXPECT_EQ (ScopeAnalysis::noteName (c.note), juce::String (c.name)) << c.note;

    // A followed note without a learned number never indexes the names with -1.
    EXPECT_EQ (ScopeAnalysis::learnButtonText (-1, 440.0f), juce::String ("A3"));
    EXPECT_EQ (ScopeAnalysis::learnButtonText (-1, 0.0f), juce::String ("LEARN"));
    EXPECT_EQ (ScopeAnalysis::learnButtonText (-1, 0.001f), juce::String ("LEARN"));
    EXPECT_EQ (ScopeAnalysis::learnButtonText (62, 440.0f), juce::String ("D3"));
}
} // namespace
