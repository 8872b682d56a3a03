/*
 * Checks how a slot value of 0..1 becomes an engine setting, picked by target index. A case
 * applies one value to a new engine and reads the matching getter, so no setting carries over to
 * the next case. Indices outside 0..7 must give an empty name and leave the engine alone.
 */
#include "sound/BuiltInSynthControls.h"
#include "sound/BuiltInSynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
TEST (BuiltInSynthControls, NamesFollowTheTargetIndex)
{
    const char* expected[] = { "Cutoff", "Resonance", "Attack", "Decay", "Sustain", "Release", "Detune", "Level" };

    // The order of the expected names is the order of the target indices, so both must change
    // together.
    for (int i = 0; i < numBuiltInSynthControls; ++i)
        EXPECT_EQ (getBuiltInSynthControlName (i), juce::String (expected[i]));

    EXPECT_TRUE (getBuiltInSynthControlName (-1).isEmpty());
    EXPECT_TRUE (getBuiltInSynthControlName (8).isEmpty());
}

struct ControlCase
{
    const char* what;
    int target;
    float value;
    std::function<double (const BuiltInSynthEngine&)> read;
    double expected;
};

TEST (BuiltInSynthControls, SlotValuesReachTheSettersThroughEachControlsScale)
{
    using E = BuiltInSynthEngine;
    const auto cutoff  = [] (const E& e) { return e.getFilterCutoff(); };
    const auto level   = [] (const E& e) { return (double) e.getLevelDb(); };

    // Cutoff is exponential, 20 * 1000^v, and level runs in a line from -60 to 6 dB. Times are 32
    // * v seconds, so 0.25 gives 8, and detune is 100 * v.
    const ControlCase cases[] = {
        { "cutoff bottom", 0, 0.0f, cutoff, 20.0 },
        { "cutoff middle", 0, 0.5f, cutoff, 20.0 * std::sqrt (1000.0) }, // about 632.5 Hz
        { "cutoff top", 0, 1.0f, cutoff, 20000.0 },
        { "resonance", 1, 0.3f, [] (const E& e) { return e.getFilterResonance(); }, 0.3 },
        { "attack", 2, 0.5f, [] (const E& e) { return e.getAttack(); }, 16.0 },
        { "decay", 3, 0.25f, [] (const E& e) { return e.getDecay(); }, 8.0 },
        { "sustain", 4, 0.4f, [] (const E& e) { return e.getSustain(); }, 0.4 },
        { "release", 5, 1.0f, [] (const E& e) { return e.getRelease(); }, 32.0 },
        { "detune", 6, 0.5f, [] (const E& e) { return e.getDetune(); }, 50.0 },
        { "level top", 7, 1.0f, level, 6.0 },
        { "level bottom", 7, 0.0f, level, -60.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BuiltInSynthEngine engine;
        EXPECT_TRUE (applyBuiltInSynthControl (engine, c.target, c.value));
        // The tolerance is relative above 1 and absolute below: 2 Hz at 20000, but 0.0001 for a
        // sustain of 0.4.
        EXPECT_NEAR (c.read (engine), c.expected, 1e-4 * std::max (1.0, std::abs (c.expected)));
    }
}

TEST (BuiltInSynthControls, LevelAtTheBottomIsSilent)
{
    BuiltInSynthEngine engine;
    applyBuiltInSynthControl (engine, 7, 0.0f);
    // A plain conversion of -60 dB would leave a gain of 0.001.
    EXPECT_EQ (engine.shared.getTargetGain(), 0.0f);
}

TEST (BuiltInSynthControls, UnknownTargetsTouchNothing)
{
    for (int target : { -1, 8, 40 })
    {
        BuiltInSynthEngine engine;
        EXPECT_FALSE (applyBuiltInSynthControl (engine, target, 0.9f));

        // Comparing with a new engine keeps this test valid when a default changes.
        const BuiltInSynthEngine untouched;
        EXPECT_EQ (engine.getFilterCutoff(), untouched.getFilterCutoff());
        EXPECT_EQ (engine.getFilterResonance(), untouched.getFilterResonance());
        EXPECT_EQ (engine.getAttack(), untouched.getAttack());
        EXPECT_EQ (engine.getDecay(), untouched.getDecay());
        EXPECT_EQ (engine.getSustain(), untouched.getSustain());
        EXPECT_EQ (engine.getRelease(), untouched.getRelease());
        EXPECT_EQ (engine.getDetune(), untouched.getDetune());
        EXPECT_EQ (engine.getLevelDb(), untouched.getLevelDb());
    }
}
} // namespace
