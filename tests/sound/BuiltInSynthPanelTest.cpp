#include "sound/BuiltInSynthPanel.h"

#include "sound/BuiltInSamplerEngine.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthEngine.h"

#include <gtest/gtest.h>

namespace
{
class BuiltInSynthPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.setSize (900, 500);
        panel.setEngine (engine);
    }

    BuiltInSynthEngine engine;
    BuiltInSynthPanel panel;
};

TEST_F (BuiltInSynthPanelTest, ShowsTheEnginesSettingsAndRunsItsTimer)
{
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 33);

    engine.setFilterCutoff (632.5);
    engine.setWaveform (3);
    engine.setFilterEnabled (false);
    panel.refreshFromEngine();

    EXPECT_NEAR (panel.findKnob ("Cutoff")->getValue(), 633.0, 1.0);
    EXPECT_EQ (panel.waveformBox.getSelectedId(), 4);
    EXPECT_FALSE (panel.filterToggle.getToggleState());
    EXPECT_EQ (panel.findKnob ("Nope"), nullptr);
}

TEST_F (BuiltInSynthPanelTest, ControlsWriteThroughTheSetters)
{
    struct Case { const char* knob; double value; std::function<double()> read; double expected; };
    const Case cases[] = {
        { "Octave", 2, [&] { return (double) engine.getOctave(); }, 2 },
        { "Semitones", -7, [&] { return (double) engine.getSemitones(); }, -7 },
        { "Unison", 5, [&] { return (double) engine.getUnisonVoices(); }, 5 },
        { "Detune", 40, [&] { return engine.getDetune(); }, 40 },
        { "Level", -12, [&] { return (double) engine.getLevelDb(); }, -12 },
        { "Attack", 0.5, [&] { return engine.getAttack(); }, 0.5 },
        { "Sustain", 0.25, [&] { return engine.getSustain(); }, 0.25 },
        { "Resonance", 0.6, [&] { return engine.getFilterResonance(); }, 0.6 },
        { "Drive", 0.3, [&] { return engine.getFilterDrive(); }, 0.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        panel.findKnob (c.knob)->setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (c.read(), c.expected, 1.0e-6);
    }

    panel.waveformBox.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (engine.getWaveform(), 4);
    panel.filterTypeBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (engine.getFilterType(), 2);
    panel.filterToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (engine.getFilterEnabled());
}

TEST_F (BuiltInSynthPanelTest, CallbacksAndRoutingFlag)
{
    int closes = 0, sampler = 0, routing = 0;
    panel.onClose = [&] { ++closes; };
    panel.onSwitchToSampler = [&] { ++sampler; };
    panel.onOpenRouting = [&] { ++routing; };

    panel.closeButton.onClick();
    panel.samplerTabButton.onClick();
    panel.routingButton.onClick();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (sampler, 1);
    EXPECT_EQ (routing, 1);

    panel.setMidiOutputEnabled (false);
    EXPECT_FALSE (panel.isMidiOutputEnabled());
    EXPECT_TRUE (panel.routingButton.getButtonText().contains ("Off"));
}

TEST_F (BuiltInSynthPanelTest, WithoutAnEngineControlsChangeNothing)
{
    BuiltInSynthPanel bare;
    bare.setSize (900, 500);
    bare.findKnob ("Octave")->setValue (3, juce::sendNotificationSync);

    juce::Image image (juce::Image::ARGB, 900, 500, true);
    juce::Graphics g (image);
    bare.paintEntireComponent (g, false);
    panel.paintEntireComponent (g, false);
    EXPECT_EQ (engine.getOctave(), 0);
}

TEST (BuiltInSamplerPanel, TimerCallbacksAndPaint)
{
    BuiltInSamplerEngine engine;
    BuiltInSamplerPanel panel;
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 50);

    panel.setSize (800, 400);
    panel.setEngine (engine);
    EXPECT_EQ (panel.engine, &engine);

    int closes = 0, synth = 0;
    panel.onClose = [&] { ++closes; };
    panel.onSwitchToSynth = [&] { ++synth; };
    panel.closeButton.onClick();
    panel.synthTabButton.onClick();
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (synth, 1);

    juce::Image image (juce::Image::ARGB, 800, 400, true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    EXPECT_GT (image.getPixelAt (400, 200).getAlpha(), 0);
}
} // namespace
