#include "sound/Envelope.h"

#include <gtest/gtest.h>

namespace
{
// A power-of-two rate and times keep every step exact in binary, so counts are exact too.
constexpr double rate = 1024.0;

// Steps until the envelope leaves `state` (or stops); -1 when it has not after `limit` steps.
int stepsInState (Envelope& envelope, const EnvelopeSettings& settings, int limit = 100000)
{
    const int state = envelope.state;
    for (int n = 1; n <= limit; ++n)
        if (! envelope.step (settings, rate) || envelope.state != state)
            return n;
    return -1;
}

struct StageCase
{
    const char* what;
    EnvelopeSettings settings;
    int state;       // stage the envelope is put in
    double level;    // level it starts from
    int steps;       // samples the stage takes: the stage time x rate, at least 1
    int nextState;
    double nextLevel;
};

TEST (Envelope, EachStageTakesItsTimeInSamples)
{
    const StageCase cases[] = {
        { "attack of 0.25 s", { 0.25, 0.0, 0.1, 0.7, 0.05 }, envelopeAttack, 0.0, 256, envelopeHold, 1.0 },
        { "attack of 0 takes one sample", { 0.0, 0.0, 0.1, 0.7, 0.05 }, envelopeAttack, 0.0, 1, envelopeHold, 1.0 },
        { "hold of 0.125 s", { 0.0, 0.125, 0.1, 0.7, 0.05 }, envelopeHold, 1.0, 128, envelopeDecay, 1.0 },
        { "hold of 0 passes at once", { 0.0, 0.0, 0.1, 0.7, 0.05 }, envelopeHold, 1.0, 1, envelopeDecay, 1.0 },
        { "decay to half in 0.25 s", { 0.0, 0.0, 0.25, 0.5, 0.05 }, envelopeDecay, 1.0, 256, envelopeSustain, 0.5 },
        { "decay to full sustain ends at once", { 0.0, 0.0, 0.25, 1.0, 0.05 }, envelopeDecay, 1.0, 1, envelopeSustain, 1.0 },
        { "release from full in 0.125 s", { 0.0, 0.0, 0.1, 0.5, 0.125 }, envelopeRelease, 1.0, 128, envelopeIdle, 0.0 },
        { "release from half takes half the time", { 0.0, 0.0, 0.1, 0.5, 0.125 }, envelopeRelease, 0.5, 64, envelopeIdle, 0.0 },
        { "release of 0 takes one sample", { 0.0, 0.0, 0.1, 0.5, 0.0 }, envelopeRelease, 0.8, 1, envelopeIdle, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Envelope envelope;
        envelope.state = c.state;
        envelope.level = c.level;
        EXPECT_EQ (stepsInState (envelope, c.settings), c.steps);
        EXPECT_EQ (envelope.state, c.nextState);
        EXPECT_EQ (envelope.level, c.nextLevel);
    }
}

TEST (Envelope, AttackRisesLinearly)
{
    const EnvelopeSettings settings { 0.25, 0.0, 0.1, 0.7, 0.05 };
    Envelope envelope;
    envelope.start();
    for (int n = 1; n < 256; ++n)
    {
        envelope.step (settings, rate);
        ASSERT_EQ (envelope.level, n / 256.0) << n;
    }
}

TEST (Envelope, SustainFollowsItsSettingAtOnce)
{
    Envelope envelope;
    envelope.state = envelopeSustain;
    envelope.level = 0.7;
    EXPECT_TRUE (envelope.step ({ 0.0, 0.0, 0.1, 0.3, 0.05 }, rate));
    EXPECT_EQ (envelope.level, 0.3);
    EXPECT_EQ (envelope.state, envelopeSustain);
}

TEST (Envelope, ReleaseEndsTheEnvelopeAndReportsIt)
{
    Envelope envelope;
    envelope.state = envelopeRelease;
    envelope.level = 1.0 / 128.0;
    EXPECT_FALSE (envelope.step ({ 0.0, 0.0, 0.1, 0.5, 0.125 }, rate));
    EXPECT_EQ (envelope.state, envelopeIdle);
    EXPECT_FALSE (envelope.step ({}, rate)); // an idle envelope has nothing to play
}

TEST (Envelope, FullCycleTakesTheSumOfItsStages)
{
    const EnvelopeSettings settings { 0.25, 0.125, 0.25, 0.5, 0.125 };
    Envelope envelope;
    envelope.start();

    int samples = 0;
    while (envelope.state != envelopeSustain)
    {
        envelope.step (settings, rate);
        ++samples;
    }
    EXPECT_EQ (samples, 256 + 128 + 256);

    envelope.release();
    samples = 0;
    while (envelope.step (settings, rate))
        ++samples;
    EXPECT_EQ (samples + 1, 64); // from the sustain level 0.5, half the release time
}
} // namespace
