#include "hosting/ParamMappingStrip.h"

#include "engine/Processor.h"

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

    void TearDown() override { strip.setProcessor (nullptr); }

    KestreluneAudioProcessor processor;
    ParamMappingStrip strip;
};

TEST_F (ParamMappingStripTest, ListsTheSlotsAndShowsMappedNames)
{
    ASSERT_EQ (strip.paramBox.getNumItems(), 128);
    EXPECT_EQ (strip.paramBox.getItemText (0), juce::String ("Param 1"));
    EXPECT_EQ (strip.paramBox.getItemText (127), juce::String ("Param 128"));
    EXPECT_EQ (strip.paramBox.getSelectedId(), 1);

    strip.paramBox.setSelectedId (5, juce::dontSendNotification);
    processor.mapParameterSlot (4, 12, "Filter Cutoff");
    processor.mapParameterSlot (6, 3, {}); // an empty name keeps the slot's own name
    strip.refreshParamNames();

    EXPECT_EQ (strip.paramBox.getItemText (4), juce::String ("Filter Cutoff"));
    EXPECT_EQ (strip.paramBox.getItemText (6), juce::String ("Param 7"));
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
    strip.learnButton.setToggleState (true, juce::dontSendNotification);
    strip.learnButton.onClick();
    EXPECT_TRUE (strip.isLearning());
    EXPECT_TRUE (strip.isLearnTimerRunning());
    EXPECT_EQ (strip.learnButton.getButtonText(), juce::String ("Listening..."));

    strip.learnButton.setToggleState (false, juce::dontSendNotification);
    strip.learnButton.onClick();
    EXPECT_FALSE (strip.isLearning());
    EXPECT_FALSE (strip.isLearnTimerRunning());
    EXPECT_EQ (strip.learnButton.getButtonText(), juce::String ("Learn"));

    for (int i = 0; i < 128; ++i)
        EXPECT_FALSE (processor.getParameterSlot (i)->isMapped());
}

TEST_F (ParamMappingStripTest, ClearingTheProcessorStopsARunningLearn)
{
    strip.startLearning();
    ASSERT_TRUE (strip.isLearning());

    strip.setProcessor (nullptr);

    EXPECT_FALSE (strip.isLearning());
    EXPECT_FALSE (strip.isLearnTimerRunning());
    EXPECT_EQ (strip.getProcessor(), nullptr);

    // Without a processor the controls change nothing.
    strip.learnButton.setToggleState (true, juce::dontSendNotification);
    strip.learnButton.onClick();
    EXPECT_FALSE (strip.isLearning());
}

TEST_F (ParamMappingStripTest, CallbacksAndSynthInfo)
{
    juce::String guideName, guideText;
    int routing = 0, newSynth = 0, help = 0;
    strip.onShowGuide = [&] (const juce::String& n, const juce::String& t) { guideName = n; guideText = t; };
    strip.onOpenRouting = [&] { ++routing; };
    strip.onNewSynth = [&] { ++newSynth; };
    strip.onShowHelp = [&] { ++help; };

    strip.setSynthInfo ("Foo Synth", {}, 2);
    EXPECT_TRUE (strip.guideButton.isVisible());
    EXPECT_TRUE (strip.newSynthButton.isVisible());

    strip.guideButton.onClick();
    strip.routingButton.onClick();
    strip.newSynthButton.onClick();
    strip.helpButton.onClick();

    EXPECT_EQ (guideName, juce::String ("Foo Synth"));
    EXPECT_EQ (guideText, ParamMappingStrip::defaultGuideText());
    EXPECT_EQ (routing, 1);
    EXPECT_EQ (newSynth, 1);
    EXPECT_EQ (help, 1);

    strip.setSynthInfo ({}, {}, 0);
    EXPECT_FALSE (strip.guideButton.isVisible());
    EXPECT_FALSE (strip.paramBox.isVisible());
    EXPECT_FALSE (strip.learnButton.isVisible());
}

TEST_F (ParamMappingStripTest, MidiOutputFlagShowsOnTheRoutingButtonAndPaints)
{
    strip.setMidiOutputEnabled (false);
    EXPECT_FALSE (strip.isMidiOutputEnabled());
    EXPECT_TRUE (strip.routingButton.getButtonText().contains ("Off"));

    strip.setSynthInfo ("Foo Synth", "MPE ready", 0);
    strip.startLearning();
    juce::Image image (juce::Image::ARGB, 600, 40, true);
    juce::Graphics g (image);
    strip.paintEntireComponent (g, false);
    EXPECT_FALSE (strip.routingButton.getBounds().isEmpty());
    EXPECT_FALSE (strip.routingButton.getBounds().intersects (strip.learnButton.getBounds()));
    strip.stopLearning();
}
} // namespace
