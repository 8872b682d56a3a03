/*
 * Checks how the processor's automatable parameter slots are mapped, named and passed on to the
 * built-in synth, and how the undo guard parameter is moved. Each test drives the processor from
 * the harness: it maps slots, sets normalised values as a host would, then reads the slot, the
 * synth's getters or a listener's counters. Values reach the synth only through a mapped slot, so
 * tests that expect movement map first. Listeners live on the test's stack and are removed before
 * the test ends.
 */
#include "ProcessorHarness.h"
#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace processor_test;

namespace
{
// Records what a host hears from the processor and from one parameter.
struct HostListener : juce::AudioProcessorListener, juce::AudioProcessorParameter::Listener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The processor can report other kinds of change through this callback, so only
        // parameter-info changes, such as a new slot name, are counted.
        if (details.parameterInfoChanged)
            ++infoChanges;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    // Stores each notification even when the value equals the last one, so repeated announcements
    // stay visible.
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    // Gestures are counted in the processor-wide callbacks above; counting here too would double
    // them for a listener registered with both.
    void parameterGestureChanged (int, bool) override {}

    int infoChanges = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;
    std::vector<float> values;
};

class ProcessorParametersTest : public ProcessorHarness
{
protected:
    void automate (int slot, float value)
    {
        // The value is normalised, 0 to 1. The slot pointer is not checked, so the index must be a
        // valid one.
        processor->getParameterSlot (slot)->setValueNotifyingHost (value);
    }
};
} // namespace

TEST_F (ProcessorParametersTest, SlotStartsUnmappedAndShowsTheMappedName)
{
    auto* slot = processor->getParameterSlot (5);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getName (100), "Param 6");
    EXPECT_EQ (slot->paramID, "mappedParam5");
    EXPECT_EQ (slot->get(), 0.0f);
    EXPECT_FALSE (slot->isMapped());

    HostListener host;
    processor->addListener (&host);
    slot->addListener (&host);

    // An empty name still maps the slot but leaves the default name, which counts from one: slot 5
    // is "Param 6".
    processor->mapParameterSlot (5, 3, {});
    EXPECT_TRUE (slot->isMapped());
    EXPECT_EQ (slot->getName (100), "Param 6");

    processor->mapParameterSlot (5, 3, "Filter Env");
    EXPECT_EQ (slot->getName (100), "Filter Env");
    EXPECT_EQ (host.infoChanges, 2);
    // Both mapping calls announce the slot's value, although it stayed at 0 throughout.
    EXPECT_EQ (host.values, (std::vector<float> { 0.0f, 0.0f }));

    processor->unmapParameterSlot (5);
    EXPECT_FALSE (slot->isMapped());
    EXPECT_EQ (slot->getName (100), "Param 6");
    EXPECT_EQ (host.infoChanges, 3);

    slot->removeListener (&host);
    processor->removeListener (&host);
}

TEST_F (ProcessorParametersTest, OutOfRangeSlotsChangeNothing)
{
    HostListener host;
    processor->addListener (&host);

    for (const int index : { -1, 128, 1000 })
    {
        EXPECT_EQ (processor->getParameterSlot (index), nullptr);
        processor->mapParameterSlot (index, 2, "X");
        processor->unmapParameterSlot (index);
    }

    EXPECT_EQ (host.infoChanges, 0);
    for (int i = 0; i < KestreluneAudioProcessor::numParameterSlots; ++i)
        EXPECT_FALSE (processor->getParameterSlot (i)->isMapped());

    processor->removeListener (&host);
}

TEST_F (ProcessorParametersTest, BuiltInSynthControlsFollowTheirSlots)
{
    processor->mapBuiltInSynthParameters();
    auto& synth = soundEngines (*processor).builtInSynth;

    // Cutoff is exponential, 20 * 1000^value Hz: 0.5 gives about 632 and 1.0 gives 20000. The
    // envelope times are linear up to 32, so 0.25 gives 8.
    const struct
    {
        const char* name;
        int slot;
        float value;
        std::function<double()> read;
        double expected;
    } cases[] = {
        { "Cutoff", 0, 0.5f, [&] { return synth.getFilterCutoff(); }, 20.0 * std::sqrt (1000.0) },
        { "Cutoff", 0, 1.0f, [&] { return synth.getFilterCutoff(); }, 20000.0 },
        { "Resonance", 1, 0.25f, [&] { return synth.getFilterResonance(); }, 0.25 },
        { "Attack", 2, 0.5f, [&] { return synth.getAttack(); }, 16.0 },
        { "Decay", 3, 0.25f, [&] { return synth.getDecay(); }, 8.0 },
        { "Sustain", 4, 0.75f, [&] { return synth.getSustain(); }, 0.75 },
        { "Release", 5, 1.0f, [&] { return synth.getRelease(); }, 32.0 },
        { "Detune", 6, 0.5f, [&] { return synth.getDetune(); }, 50.0 },
        { "Level", 7, 1.0f, [&] { return (double) synth.getLevelDb(); }, 6.0 },
        { "Level", 7, 0.0f, [&] { return (double) synth.getLevelDb(); }, -60.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (processor->getParameterSlot (c.slot)->getName (100), c.name);
        automate (c.slot, c.value == 0.0f ? 0.5f : 0.0f); // make the next set a real change
        automate (c.slot, c.value);
        // The tolerance grows with the expected value: about 2 at 20000, but barely over 0.01 at
        // 0.25.
        EXPECT_NEAR (c.read(), c.expected, 0.01 + std::abs (c.expected) * 1e-4) << c.name << " at " << c.value;
    }
}

TEST_F (ProcessorParametersTest, UnmappedSlotsAndInactiveBuiltInSynthChangeNothing)
{
    auto& synth = soundEngines (*processor).builtInSynth;
    const double cutoff = synth.getFilterCutoff();

    automate (0, 0.5f); // unmapped
    EXPECT_EQ (synth.getFilterCutoff(), cutoff);

    processor->mapParameterSlot (0, 0, "Cutoff");
    processor->builtInActive = false;
    // Differs from the 0.5 set earlier, so an unchanged cutoff cannot be put down to a repeated
    // value.
    automate (0, 0.3f);
    EXPECT_EQ (synth.getFilterCutoff(), cutoff);

    // A target beyond the eight controls does nothing either.
    processor->builtInActive = true;
    processor->mapParameterSlot (1, 40, "Hosted 41");
    automate (1, 0.7f);
    EXPECT_EQ (synth.getFilterCutoff(), cutoff);

    // The synth follows its slots while the sampler is the chosen sound too.
    processor->samplerSelected = true;
    automate (0, 0.5f);
    EXPECT_NEAR (synth.getFilterCutoff(), 20.0 * std::sqrt (1000.0), 0.01);
}

TEST_F (ProcessorParametersTest, MappingTheBuiltInSynthReplacesEveryOtherMapping)
{
    processor->mapParameterSlot (20, 40, "Hosted Cutoff");
    // Slot 3 lies among the eight the synth takes, so its target 12 must be overwritten with 3,
    // while slot 20 must be cleared.
    processor->mapParameterSlot (3, 12, "Hosted Drive");

    processor->mapBuiltInSynthParameters();

    EXPECT_FALSE (processor->getParameterSlot (20)->isMapped());
    EXPECT_EQ (processor->getParameterSlot (20)->getName (100), "Param 21");

    const char* names[] = { "Cutoff", "Resonance", "Attack", "Decay", "Sustain", "Release", "Detune", "Level" };
    for (int i = 0; i < 8; ++i)
    {
        auto* slot = processor->getParameterSlot (i);
        EXPECT_EQ (slot->hostedParamIndex.load(), i);
        EXPECT_EQ (slot->getName (100), names[i]);
    }
    EXPECT_FALSE (processor->getParameterSlot (8)->isMapped());
}

TEST_F (ProcessorParametersTest, HostUndoPointAlternatesAroundTheMiddleInsideAGesture)
{
    HostListener host;
    processor->addListener (&host);

    // From 0.5 or below the parameter goes to 0.51, from above it to 0.49. The value therefore
    // changes on every call, and repeated calls alternate.
    const struct
    {
        float before;
        float after;
    } cases[] = { { 0.5f, 0.51f }, { 0.51f, 0.49f }, { 0.49f, 0.51f }, { 1.0f, 0.49f }, { 0.0f, 0.51f } };

    for (const auto& c : cases)
    {
        processor->undoGuardParameter->setValueNotifyingHost (c.before);
        // Read after the starting value is set, so only gestures made by the undo point are
        // compared.
        const int begins = host.gestureBegins;

        processor->markHostUndoPoint();

        EXPECT_FLOAT_EQ (processor->undoGuardParameter->get(), c.after) << "from " << c.before;
        EXPECT_EQ (host.gestureBegins, begins + 1);
        // Equal totals mean that the gesture was closed again before the call returned.
        EXPECT_EQ (host.gestureEnds, host.gestureBegins);
    }

    processor->removeListener (&host);
}
