/*
 * Drives the parameter mapping strip without putting it on screen, by setting its controls and
 * calling their handlers directly, with a real processor behind it. Mapped names travel from the
 * processor's slots into the combo box when the strip refreshes, and the Clear button acts on the
 * slot selected there. Learning ties together the button's toggle state, its text and a timer that
 * also advances the pulse. The later tests cover what depends on the synth shown: visibility,
 * layout, the guide button's colours and painting.
 */
#include "hosting/ParamMappingStrip.h"

#include "engine/Processor.h"
#include "ui/Fonts.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
class ParamMappingStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        strip.setSize (600, 40);
        strip.setProcessor (&processor);
    }

    // Detaching the processor also ends a learn that a test left running, so the timer is stopped
    // before the members are destroyed.
    void TearDown() override { strip.setProcessor (nullptr); }

    // Declared before the strip, so it is destroyed after it and outlives the strip's use of it.
    KestreluneAudioProcessor processor;
    ParamMappingStrip strip;
};

TEST_F (ParamMappingStripTest, ListsTheSlotsAndShowsMappedNames)
{
    ASSERT_EQ (strip.paramBox.getNumItems(), 128);
    EXPECT_EQ (strip.paramBox.getItemText (0), juce::String ("Param 1"));
    EXPECT_EQ (strip.paramBox.getItemText (127), juce::String ("Param 128"));
    EXPECT_EQ (strip.paramBox.getSelectedId(), 1);

    // Item ids are one above the slot index, because a combo box reserves id 0 for no selection.
    // Id 5 is therefore slot 4, whose own name is "Param 5".
    strip.paramBox.setSelectedId (5, juce::dontSendNotification);
    processor.mapParameterSlot (4, 12, "Filter Cutoff");
    processor.mapParameterSlot (6, 3, {}); // an empty name keeps the slot's own name
    strip.refreshParamNames();

    EXPECT_EQ (strip.paramBox.getItemText (4), juce::String ("Filter Cutoff"));
    EXPECT_EQ (strip.paramBox.getItemText (6), juce::String ("Param 7"));
    // Renaming items must not move the selection, and the text shown in the closed box has to
    // follow the new name as well.
    EXPECT_EQ (strip.paramBox.getSelectedId(), 5);
    EXPECT_EQ (strip.paramBox.getText(), juce::String ("Filter Cutoff"));
}

TEST_F (ParamMappingStripTest, ClearUnmapsTheSelectedSlot)
{
    processor.mapParameterSlot (4, 12, "Filter Cutoff");
    strip.paramBox.setSelectedId (5, juce::dontSendNotification);

    strip.clearButton.onClick();

    EXPECT_FALSE (processor.getParameterSlot (4)->isMapped());
    EXPECT_EQ (strip.paramBox.getItemText (4), juce::String ("Param 5"));
}

TEST_F (ParamMappingStripTest, LearnWithoutAHostedSynthMapsNothing)
{
    // A real click flips the toggle before onClick runs, and the handler goes by that state.
    // Setting it silently first imitates the click without calling the handler twice.
    strip.learnButton.setToggleState (true, juce::dontSendNotification);
    strip.learnButton.onClick();
    EXPECT_TRUE (strip.isLearning());
    EXPECT_TRUE (strip.isTimerRunning());
    EXPECT_EQ (strip.learnButton.getButtonText(), juce::String ("Listening..."));

    strip.learnButton.setToggleState (false, juce::dontSendNotification);
    strip.learnButton.onClick();
    EXPECT_FALSE (strip.isLearning());
    EXPECT_FALSE (strip.isTimerRunning());
    EXPECT_EQ (strip.learnButton.getButtonText(), juce::String ("Learn"));

    for (int i = 0; i < 128; ++i)
        EXPECT_FALSE (processor.getParameterSlot (i)->isMapped());
}

TEST_F (ParamMappingStripTest, ClearingTheProcessorStopsARunningLearn)
{
    strip.startLearning();
    ASSERT_TRUE (strip.isLearning());

    // Detaching alone has to stop both the learn and its timer; the button is not touched here.
    strip.setProcessor (nullptr);

    EXPECT_FALSE (strip.isLearning());
    EXPECT_FALSE (strip.isTimerRunning());

    // Without a processor the controls change nothing.
    strip.learnButton.setToggleState (true, juce::dontSendNotification);
    strip.learnButton.onClick();
    EXPECT_FALSE (strip.isLearning());
}

TEST_F (ParamMappingStripTest, CallbacksAndSynthInfo)
{
    juce::String guideName, guideText;
    int newSynth = 0, help = 0;
    strip.onShowGuide = [&] (const juce::String& n, const juce::String& t) { guideName = n; guideText = t; };
    strip.onNewSynth = [&] { ++newSynth; };
    strip.onShowHelp = [&] { ++help; };

    // The empty guide text makes the guide button hand over the default text, while the name is
    // passed on as given.
    strip.setSynthInfo ("Foo Synth", {}, 2);
    EXPECT_TRUE (strip.guideButton.isVisible());
    EXPECT_TRUE (strip.newSynthButton.isVisible());

    strip.guideButton.onClick();
    strip.newSynthButton.onClick();
    strip.helpButton.onClick();

    EXPECT_EQ (guideName, juce::String ("Foo Synth"));
    EXPECT_EQ (guideText, ParamMappingStrip::defaultGuideText());
    EXPECT_EQ (newSynth, 1);
    EXPECT_EQ (help, 1);

    // An empty name means no synth is shown, which hides the mapping controls as well as the guide
    // button.
    strip.setSynthInfo ({}, {}, 0);
    EXPECT_FALSE (strip.guideButton.isVisible());
    EXPECT_FALSE (strip.paramBox.isVisible());
    EXPECT_FALSE (strip.learnButton.isVisible());
}

// Where the controls sit for a width, with a synth shown, as the strip's layout rules put them:
// "New Synth" takes 72 px at the right, the rest centres the 140 + combo px group, 30 px right.
TEST_F (ParamMappingStripTest, LayoutForWidths)
{
    const struct
    {
        int width;
        // The x positions follow from o and c. For 300 px, help starts at 6 + 1 + 30 = 37, the
        // combo at 37 + 24 + 4 = 65, Learn at 65 + 70 + 4 = 139 and Clear at 139 + 80 + 4 = 223.
        int newSynthX, helpX, comboX, comboWidth, learnX, clearX;
    } cases[] = {
        // A = 288, New Synth at 6 + 288 - 72; A = 212, c = 70, o = (212 - 70 - 140) / 2 = 1.
        { 300, 222, 37, 65, 70, 139, 223 },
        // A = 888 - 72 - 4 = 812, c = min(270, 180) = 180, o = (812 - 320) / 2 = 246.
        { 900, 822, 282, 310, 180, 494, 578 },
    };

    for (const auto& c : cases)
    {
        strip.setSize (c.width, 40);
        strip.setSynthInfo ("Foo", {}, 0);
        EXPECT_EQ (strip.newSynthButton.getBounds(), juce::Rectangle<int> (c.newSynthX, 4, 72, 32)) << c.width;
        EXPECT_EQ (strip.helpButton.getBounds(), juce::Rectangle<int> (c.helpX, 4, 24, 32)) << c.width;
        EXPECT_EQ (strip.paramBox.getBounds(), juce::Rectangle<int> (c.comboX, 4, c.comboWidth, 32)) << c.width;
        EXPECT_EQ (strip.learnButton.getBounds(), juce::Rectangle<int> (c.learnX, 4, 80, 32)) << c.width;
        EXPECT_EQ (strip.clearButton.getBounds(), juce::Rectangle<int> (c.clearX, 4, 24, 32)) << c.width;
    }

    // The guide "?" starts 4 px after the name's box (x 6, the name's width + 10 wide).
    const auto nameWidth = (int) getBoldFont (15.0f).getStringWidthFloat ("Foo");
    // The cast above drops the fraction of the measured width, so the expected position is exact
    // only if the strip truncates in the same way.
    EXPECT_EQ (strip.guideButton.getX(), 6 + nameWidth + 10 + 4);

    // Without a synth these two buttons lose their bounds too, not just their visibility.
    strip.setSynthInfo ({}, {}, 0);
    EXPECT_TRUE (strip.newSynthButton.getBounds().isEmpty());
    EXPECT_TRUE (strip.guideButton.getBounds().isEmpty());
}

TEST_F (ParamMappingStripTest, GuideButtonTakesTheTierPalette)
{
    // Tiers 0 to 2 have a palette each. Tier 3 and the out-of-range 7 share the slate one, so an
    // unknown tier still gets valid colours.
    const struct
    {
        int tier;
        ButtonPalette palette;
    } cases[] = {
        { 0, makeGreenButtonPalette() }, { 1, makeAmberButtonPalette() }, { 2, makeRedButtonPalette() },
        { 3, makeSlateButtonPalette() }, { 7, makeSlateButtonPalette() },
    };

    for (const auto& c : cases)
    {
        strip.setSynthInfo ("Foo", {}, c.tier);
        const auto* look = dynamic_cast<const ParamMappingStrip::BevelLF*> (&strip.guideButton.getLookAndFeel());
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (look->palette.border, c.palette.border) << c.tier;
        EXPECT_EQ (look->palette.glow, c.palette.glow) << c.tier;
    }
}

TEST_F (ParamMappingStripTest, PulseWrapsOnThe53rdTickAndPaints)
{
    strip.setSynthInfo ("Foo Synth", "MPE ready", 0);
    strip.startLearning();

    int wrappedAt = 0;
    // The limit of 60 ends the loop if the phase never wraps; wrappedAt then stays 0 and the check
    // below fails.
    for (int tick = 1; tick <= 60 && wrappedAt == 0; ++tick)
    {
        const auto before = strip.pulsePhase;
        // Called by hand, so the test depends on no real time: the timer itself cannot fire while
        // no messages are pumped.
        strip.timerCallback();
        if (strip.pulsePhase < before)
            wrappedAt = tick;
    }
    // The phase grows by 0.12 a tick and wraps at a full turn. After 52 ticks it is 6.24, still
    // below 6.2831855; the 53rd would make it 6.36.
    EXPECT_EQ (wrappedAt, (int) std::ceil (6.2831855 / 0.12));

    juce::Image image (juce::Image::ARGB, 600, 40, true);
    {
        // The inner block ends the drawing context before any pixel is read from the image.
        juce::Graphics g (image);
        strip.paintEntireComponent (g, false);
    }
    // The glow ring around Learn is green.
    const auto ring = strip.learnButton.getBounds().expanded (3).getTopLeft() + juce::Point<int> (8, 0);
    // The sample lies 3 px outside the button and 8 px along from the corner. Comparing two
    // channels instead of an exact colour allows for blending with the background.
    EXPECT_GT (image.getPixelAt (ring.x, ring.y).getGreen(), image.getPixelAt (ring.x, ring.y).getRed());
    strip.stopLearning();
}
} // namespace
