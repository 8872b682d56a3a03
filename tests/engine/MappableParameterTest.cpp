/*
 * Checks a parameter slot that can be tied to a parameter of a hosted plug-in. A slot starts
 * unmapped with a numbered name, mapTo gives it a target index and the target's name, and unmap
 * takes both away again. Each test builds its own slot, so no state passes between tests. The last
 * two follow a value set through the host-facing call to the optional onValueChanged callback.
 */
#include "engine/MappableParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct SlotIdentity
{
    int slot;
    const char* name;
    const char* identifier;
};

// Runs once per row of the Slots suite below. Names count from 1 and identifiers from 0, so slot 5
// is "Param 6" but "mappedParam5".
class SlotIdentityTest : public ::testing::TestWithParam<SlotIdentity> {};

TEST_P (SlotIdentityTest, NewSlotIsUnmappedWithNumberedNameAndIdentifier)
{
    const auto& row = GetParam();
    MappableParameter slot (row.slot);

    EXPECT_EQ (slot.getName (100), juce::String (row.name));
    EXPECT_EQ (slot.getParameterID(), juce::String (row.identifier));
    EXPECT_EQ (slot.getVersionHint(), 1);
    EXPECT_FLOAT_EQ (slot.get(), 0.0f);
    // Asked through the base class, where getDefaultValue is public; the call is virtual, so the
    // slot's own answer is still the one tested.
    EXPECT_FLOAT_EQ (static_cast<const juce::AudioProcessorParameter&> (slot).getDefaultValue(), 0.0f);
    EXPECT_FALSE (slot.isMapped());
    EXPECT_EQ (slot.hostedParamIndex.load(), -1);
    EXPECT_TRUE (slot.getHostedParameterName().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Slots, SlotIdentityTest,
                          ::testing::Values (SlotIdentity { 0, "Param 1", "mappedParam0" },
                                             SlotIdentity { 5, "Param 6", "mappedParam5" },
                                             SlotIdentity { 127, "Param 128", "mappedParam127" }),
                          // Named by identifier: an unprintable row would be named by its raw
                          // bytes, which change between runs and hold '-', which test filters
                          // read as "all but".
                          [] (const ::testing::TestParamInfo<SlotIdentity>& info) { return std::string (info.param.identifier); });

TEST (MappableParameter, RangeIsZeroToOneInTenThousandths)
{
    MappableParameter slot (3);
    const auto& range = slot.getNormalisableRange();

    // Start, end and step together give 10,000 steps of 0.0001, and a skew of 1 keeps them evenly
    // spaced.
    EXPECT_FLOAT_EQ (range.start, 0.0f);
    EXPECT_FLOAT_EQ (range.end, 1.0f);
    EXPECT_FLOAT_EQ (range.interval, 0.0001f);
    EXPECT_FLOAT_EQ (range.skew, 1.0f);
}

TEST (MappableParameter, MapToNamesTheSlotAfterItsTarget)
{
    struct Case
    {
        int target;
        const char* targetName;
        const char* shownName;
    };

    const Case cases[] = {
        { 12, "Filter Cutoff", "Filter Cutoff" },
        { 0, "", "Param 6" },   // an unnamed target keeps the numbered name
        { 40, "Osc 2 Level", "Osc 2 Level" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.targetName);
        MappableParameter slot (5);
        // An empty name still maps the slot: isMapped and the index follow the target, and only
        // the shown name falls back to slot 5's "Param 6".
        slot.mapTo (c.target, c.targetName);

        EXPECT_TRUE (slot.isMapped());
        EXPECT_EQ (slot.hostedParamIndex.load(), c.target);
        EXPECT_EQ (slot.getHostedParameterName(), juce::String (c.targetName));
        EXPECT_EQ (slot.getName (100), juce::String (c.shownName));
    }
}

TEST (MappableParameter, UnmapRestoresTheNumberedName)
{
    MappableParameter slot (40);
    // Slot and target are both 40, yet the index must go back to -1 and the name to 40 + 1 =
    // "Param 41".
    slot.mapTo (40, "Warmth");
    slot.unmap();

    EXPECT_FALSE (slot.isMapped());
    EXPECT_EQ (slot.hostedParamIndex.load(), -1);
    EXPECT_TRUE (slot.getHostedParameterName().isEmpty());
    EXPECT_EQ (slot.getName (100), juce::String ("Param 41"));
}

TEST (MappableParameter, NameIsCutToTheHostsMaximumLength)
{
    MappableParameter slot (9);
    slot.mapTo (2, "Resonance");

    EXPECT_EQ (slot.getName (3), juce::String ("Res"));
    // A maximum of 0 gives an empty name, not the uncut one.
    EXPECT_EQ (slot.getName (0), juce::String());
    EXPECT_EQ (slot.getName (9), juce::String ("Resonance"));
}

TEST (MappableParameter, EveryValueChangeReachesTheCallbackWithTheSlotIndex)
{
    MappableParameter slot (17);
    std::vector<std::pair<int, float>> calls;
    // Captures calls by reference, so the vector has to outlive each value change made below.
    slot.onValueChanged = [&calls] (int index, float value) { calls.emplace_back (index, value); };

    slot.setValueNotifyingHost (0.25f);
    slot.setValueNotifyingHost (1.0f);

    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].first, 17);
    EXPECT_FLOAT_EQ (calls[0].second, 0.25f);
    EXPECT_EQ (calls[1].first, 17);
    EXPECT_FLOAT_EQ (calls[1].second, 1.0f);
}

TEST (MappableParameter, ValueChangesWithoutCallbackStillTakeEffect)
{
    MappableParameter slot (1);
    // onValueChanged is left unset here, so the slot must check it first: calling an empty
    // std::function throws.
    slot.setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (slot.get(), 0.5f);
}
} // namespace
