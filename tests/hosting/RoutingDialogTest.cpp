/*
 * Drives the routing dialog with made-up clicks and key presses and checks what reaches the
 * processor. The dialog holds its own copies of the values: syncFromProcessor fills them, and a
 * click changes them. The change is then written to the processor directly, or, if onChange is
 * set, left to the owner, who calls applyToProcessor. Closing is only counted here, through
 * onClose.
 */
#include "hosting/RoutingDialog.h"

#include "engine/Processor.h"

#include <gtest/gtest.h>

namespace
{
class RoutingDialogTest : public ::testing::Test
{
protected:
    // Sizes the dialog before painting it, so that the tests start from a dialog laid out and
    // drawn once at 800 x 600.
    void SetUp() override
    {
        dialog.setSize (800, 600);
        dialog.onClose = [this] { ++closes; };
        paintOnce();
    }

    // Draws into an image in memory, so no window is needed.
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
        juce::Graphics g (image);
        dialog.paintEntireComponent (g, false);
    }

    // Calls mouseDown directly with a position in the dialog's own coordinates; no mouseUp
    // follows, so the dialog must act on the press.
    void clickAt (juce::Point<float> p)
    {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), p,
                                      juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                      0.0f, 0.0f, 0.0f, 0.0f, &dialog, &dialog, juce::Time::getCurrentTime(), p,
                                      juce::Time::getCurrentTime(), 1, false);
        dialog.mouseDown (event);
    }

    // Declared before the dialog, which is built from it, and therefore destroyed after it.
    KestreluneAudioProcessor processor;
    RoutingDialog dialog { processor };
    int closes = 0;
};

// The dialog was built before these stores, so its copies are brought up to date by the sync. The
// audio flag is not touched and shows the default, true.
TEST_F (RoutingDialogTest, StartsFromTheProcessorsValues)
{
    processor.midiOutputEnabled.store (false);
    processor.mpePitchBendRange.store (96);
    dialog.syncFromProcessor();

    EXPECT_FALSE (dialog.midiOutput);
    EXPECT_TRUE (dialog.internalAudio);
    EXPECT_EQ (dialog.bendRange, 96);
}

TEST_F (RoutingDialogTest, ClicksWriteTheProcessorAtOnce)
{
    clickAt (dialog.toggleBounds[0].getCentre());
    EXPECT_FALSE (processor.midiOutputEnabled.load());

    clickAt (dialog.toggleBounds[1].getCentre());
    EXPECT_FALSE (processor.internalAudioEnabled.load());

    // The third button stands for 24; the buttons run 2, 12, 24 from the left.
    clickAt (dialog.rangeButtonBounds[2].getCentre());
    EXPECT_EQ (processor.mpePitchBendRange.load(), 24);

    clickAt (dialog.toggleBounds[0].getCentre());
    EXPECT_TRUE (processor.midiOutputEnabled.load());
    EXPECT_EQ (closes, 0);
}

TEST_F (RoutingDialogTest, ToggleAreaIsTheBoxWithItsMarginNotTheLabel)
{
    // The area is the 20 px box grown by 8 px on each side, so 1 px in from its corner is still 7
    // px away from the box.
    const auto area = dialog.toggleBounds[0];

    clickAt ({ area.getX() + 1.0f, area.getY() + 1.0f }); // 7 px outside the 20 px box
    EXPECT_FALSE (processor.midiOutputEnabled.load());

    // Were the label part of the area, this second click would switch the output back on.
    clickAt ({ area.getRight() + 40.0f, area.getCentreY() }); // on the label
    EXPECT_FALSE (processor.midiOutputEnabled.load());
    EXPECT_EQ (closes, 0);
}

TEST_F (RoutingDialogTest, CloseCrossAndOutsideClickClose)
{
    clickAt (dialog.closeBounds.getCentre());
    EXPECT_EQ (closes, 1);

    // The card starts at (210, 150), so this point is outside it. onClose only counts, which
    // leaves the dialog usable for a second close.
    clickAt ({ 5.0f, 5.0f });
    EXPECT_EQ (closes, 2);
    EXPECT_TRUE (processor.midiOutputEnabled.load());
}

// Escape with Ctrl held is reported as not handled, so that the key can go on to others.
TEST_F (RoutingDialogTest, EscapeClosesOnlyWithoutModifiers)
{
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (closes, 1);
}

// With onChange set, a click alters only the dialog's copy and calls back once. The processor
// keeps 48 until applyToProcessor runs.
TEST_F (RoutingDialogTest, OnChangeReplacesTheDirectWrite)
{
    int changes = 0;
    dialog.onChange = [&changes] { ++changes; };

    clickAt (dialog.rangeButtonBounds[0].getCentre());

    EXPECT_EQ (changes, 1);
    EXPECT_EQ (dialog.bendRange, 2);
    EXPECT_EQ (processor.mpePitchBendRange.load(), 48); // the owner applies it

    dialog.applyToProcessor();
    EXPECT_EQ (processor.mpePitchBendRange.load(), 2);
}
} // namespace

namespace
{
// Where a click lands, from the card's place in an 800 x 600 dialog: the card is 380 x 300 and
// centred; toggles are 20-px boxes at (24, 80) and (24, 124) in it with an 8-px margin; the range
// buttons 42 x 24 at (174 + 46 i, 198); the close cross 24 x 24 at (344, 12).
TEST_F (RoutingDialogTest, HitTestTable)
{
    // The card's top left corner, (210, 150).
    const float cx = (800 - 380) / 2, cy = (600 - 300) / 2;

    struct Case
    {
        const char* what;
        float x, y;
        bool midiAfter, audioAfter;
        int rangeAfter, closesAfter;
    };
    // The edges are probed closely. The MIDI area starts at 24 - 8 = 16, so x = 17 hits and 15
    // misses. The third range button spans 266 to 308, so 307.5 hits. The first one ends at 216
    // and the second starts at 220, so 217 falls in the gap. A miss on the card changes nothing; y
    // = 300 is already below it and closes.
    const Case cases[] = {
        { "MIDI box", cx + 34, cy + 90, false, true, 48, 0 },
        { "MIDI box margin", cx + 17, cy + 73, false, true, 48, 0 },
        { "just past the margin", cx + 15, cy + 90, true, true, 48, 0 },
        { "MIDI label", cx + 70, cy + 90, true, true, 48, 0 },
        { "audio box", cx + 34, cy + 134, true, false, 48, 0 },
        { "range 2", cx + 195, cy + 210, true, true, 2, 0 },
        { "range 12", cx + 241, cy + 210, true, true, 12, 0 },
        { "range 24 right edge", cx + 174 + 92 + 41.5f, cy + 210, true, true, 24, 0 },
        { "gap between ranges", cx + 174 + 43, cy + 210, true, true, 48, 0 },
        { "card corner", cx + 1, cy + 1, true, true, 48, 0 },
        { "close cross", cx + 356, cy + 24, true, true, 48, 1 },
        { "left of the card", cx - 1, cy + 150, true, true, 48, 1 },
        { "below the card", cx + 190, cy + 300, true, true, 48, 1 },
    };

    for (const auto& c : cases)
    {
        // All rows share one dialog, so each starts by resetting the processor, then the dialog's
        // copies, then the count. Without the sync a toggle would flip the value left by the row
        // before.
        processor.midiOutputEnabled.store (true);
        processor.internalAudioEnabled.store (true);
        processor.mpePitchBendRange.store (48);
        dialog.syncFromProcessor();
        closes = 0;

        clickAt ({ c.x, c.y });
        EXPECT_EQ (processor.midiOutputEnabled.load(), c.midiAfter) << c.what;
        EXPECT_EQ (processor.internalAudioEnabled.load(), c.audioAfter) << c.what;
        EXPECT_EQ (processor.mpePitchBendRange.load(), c.rangeAfter) << c.what;
        EXPECT_EQ (closes, c.closesAfter) << c.what;
    }
}
} // namespace
