#include "sound/ChannelBendRanges.h"

#include <gtest/gtest.h>

namespace
{
// A channel's range as a full bend down shows it (a 14-bit 0 is exactly the range down), read
// from a copy so the channel's own last bend stays as it was.
double rangeOf (ChannelBendRanges ranges, int channel)
{
    ranges.setBend (channel, 0);
    return -ranges.semitonesOf (channel);
}

// The pitch-bend sensitivity message as a renderer sends it on a channel.
void announce (ChannelBendRanges& ranges, int channel, int semitones, int cents = 0)
{
    ranges.handleController (channel, 101, 0);
    ranges.handleController (channel, 100, 0);
    ranges.handleController (channel, 6, semitones);
    ranges.handleController (channel, 38, cents);
}

TEST (ChannelBendRanges, EveryChannelStartsAtTheMemberChannelRange)
{
    ChannelBendRanges ranges;
    for (int channel = 1; channel <= 16; ++channel)
    {
        EXPECT_EQ (rangeOf (ranges, channel), 48.0) << channel;
        EXPECT_EQ (ranges.semitonesOf (channel), 0.0) << channel;
    }
}

TEST (ChannelBendRanges, SensitivityMessageSetsOnlyItsChannel)
{
    ChannelBendRanges ranges;
    announce (ranges, 3, 12);
    EXPECT_EQ (rangeOf (ranges, 3), 12.0);
    EXPECT_EQ (rangeOf (ranges, 2), 48.0);
    EXPECT_EQ (rangeOf (ranges, 4), 48.0);

    announce (ranges, 5, 2, 50);
    EXPECT_DOUBLE_EQ (rangeOf (ranges, 5), 2.5);
}

TEST (ChannelBendRanges, DataEntryForOtherParametersIsIgnored)
{
    struct Case
    {
        const char* what;
        int msb, lsb;
    };
    const Case cases[] = {
        { "the MPE configuration (parameter 6)", 0, 6 },
        { "no parameter selected", 127, 127 },
        { "fine tuning (parameter 1)", 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChannelBendRanges ranges;
        ranges.handleController (1, 101, c.msb);
        ranges.handleController (1, 100, c.lsb);
        EXPECT_FALSE (ranges.handleController (1, 6, 14));
        EXPECT_EQ (rangeOf (ranges, 1), 48.0);
    }

    // Data entry with nothing ever selected changes nothing either.
    ChannelBendRanges fresh;
    EXPECT_FALSE (fresh.handleController (2, 6, 3));
    EXPECT_EQ (rangeOf (fresh, 2), 48.0);
}

TEST (ChannelBendRanges, BendsReadAtTheirChannelsRange)
{
    ChannelBendRanges ranges;
    announce (ranges, 2, 12);

    EXPECT_DOUBLE_EQ (ranges.setBend (2, 16383), 12.0 * 8191.0 / 8192.0);
    EXPECT_DOUBLE_EQ (ranges.setBend (3, 16383), 48.0 * 8191.0 / 8192.0);
    EXPECT_DOUBLE_EQ (ranges.setBend (4, 0), -48.0);
    EXPECT_DOUBLE_EQ (ranges.setBend (2, 8192 + 683), 683.0 / 8192.0 * 12.0); // about one semitone

    // A new range rescales the bend the channel already holds.
    announce (ranges, 2, 24);
    EXPECT_DOUBLE_EQ (ranges.semitonesOf (2), 683.0 / 8192.0 * 24.0);
}

TEST (ChannelBendRanges, SettingAllReplacesEveryChannelsRange)
{
    ChannelBendRanges ranges;
    announce (ranges, 7, 2);
    ranges.setBend (7, 0);
    ranges.setAll (96.0);
    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_EQ (rangeOf (ranges, channel), 96.0) << channel;
    EXPECT_DOUBLE_EQ (ranges.semitonesOf (7), -96.0);

    // A later announcement on a channel still counts.
    announce (ranges, 7, 12);
    EXPECT_EQ (rangeOf (ranges, 7), 12.0);
}

TEST (ChannelBendRanges, ChannelsOutsideTheSixteenAreClampedNotOverrun)
{
    ChannelBendRanges ranges;
    announce (ranges, 0, 5);   // read as channel 1
    announce (ranges, 40, 7);  // read as channel 16
    EXPECT_EQ (rangeOf (ranges, 1), 5.0);
    EXPECT_EQ (rangeOf (ranges, 16), 7.0);
    EXPECT_DOUBLE_EQ (ranges.setBend (16, 99999), 7.0 * 8191.0 / 8192.0);
}
} // namespace
