#include "hosting/RoutingDialog.h"

#include "engine/Processor.h"

#include <gtest/gtest.h>

namespace
{
class RoutingDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog.setSize (800, 600);
        dialog.onClose = [this] { ++closes; };
        paintOnce();
    }

    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
        juce::Graphics g (image);
        dialog.paintEntireComponent (g, false);
    }

    void clickAt (juce::Point<float> p)
    {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), p,
                                      juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                      0.0f, 0.0f, 0.0f, 0.0f, &dialog, &dialog, juce::Time::getCurrentTime(), p,
                                      juce::Time::getCurrentTime(), 1, false);
        dialog.mouseDown (event);
    }

    KestreluneAudioProcessor processor;
    RoutingDialog dialog { processor };
    int closes = 0;
};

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

    clickAt (dialog.rangeButtonBounds[2].getCentre());
    EXPECT_EQ (processor.mpePitchBendRange.load(), 24);

    clickAt (dialog.toggleBounds[0].getCentre());
    EXPECT_TRUE (processor.midiOutputEnabled.load());
    EXPECT_EQ (closes, 0);
}

TEST_F (RoutingDialogTest, ToggleAreaIsTheBoxWithItsMarginNotTheLabel)
{
    const auto area = dialog.toggleBounds[0];

    clickAt ({ area.getX() + 1.0f, area.getY() + 1.0f }); // 7 px outside the 20 px box
    EXPECT_FALSE (processor.midiOutputEnabled.load());

    clickAt ({ area.getRight() + 40.0f, area.getCentreY() }); // on the label
    EXPECT_FALSE (processor.midiOutputEnabled.load());
    EXPECT_EQ (closes, 0);
}

TEST_F (RoutingDialogTest, CloseCrossAndOutsideClickClose)
{
    clickAt (dialog.closeBounds.getCentre());
    EXPECT_EQ (closes, 1);

    clickAt ({ 5.0f, 5.0f });
    EXPECT_EQ (closes, 2);
    EXPECT_TRUE (processor.midiOutputEnabled.load());
}

TEST_F (RoutingDialogTest, EscapeClosesOnlyWithoutModifiers)
{
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (closes, 1);
}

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
