#include "sound/BuiltInSamplerEngine.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthEngine.h"
#include "sound/BuiltInSynthPanel.h"
#include "sound/SamplerSample.h"

#include "support/MessagePump.h"
#include "support/ScreenshotReview.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

// Shows a component in a window of its own on the display and takes what the window shows.
juce::Image shoot (juce::Component& panel, int w, int h)
{
    panel.setBounds (0, 0, w, h);
    panel.setVisible (true);
    panel.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    pumpMessages (120);
    auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    panel.removeFromDesktop();
    return image;
}

// The fraction of pixels in an area whose colour is close to `colour`.
float shareNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int near = 0, all = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x, ++all)
        {
            const auto c = image.getPixelAt (x, y);
            near += std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                            + std::abs (c.getBlue() - colour.getBlue()) < 60 ? 1 : 0;
        }
    return all > 0 ? (float) near / (float) all : 0.0f;
}
} // namespace

TEST (EnginePanelsScreenshot, SynthPanelShowsItsSections)
{
    BuiltInSynthEngine engine;
    engine.setWaveform (1);
    BuiltInSynthPanel panel;
    panel.setEngine (engine);

    const auto image = shoot (panel, 1000, 640);
    saveForReview (image, "synth-panel");

    EXPECT_GE (distinctColours (image), 40);
    EXPECT_EQ (panel.knobCount, SynthKnob::count);
    // The selected "Synth" tab is green-edged; the waveform glows green in the wave view.
    EXPECT_GT (shareNear (image, { 1000 - 134, 12, 60, 18 }, juce::Colour (0xff22c55e)), 0.05f);
    EXPECT_GT (shareNear (image, { 8, 72, 480, 150 }, juce::Colour (0xff44dd66)), 0.002f);
}

TEST (EnginePanelsScreenshot, SamplerPanelShowsALoadedSample)
{
    // A WAV written here: two seconds of a decaying 220 Hz tone.
    juce::TemporaryFile wavFile (".wav");
    {
        juce::AudioBuffer<float> audio (1, 88200);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, (float) (0.8 * std::exp (-i / 40000.0) * std::sin (2.0 * 3.14159265358979 * 220.0 * i / 44100.0)));
        std::unique_ptr<juce::OutputStream> stream (wavFile.getFile().createOutputStream());
        ASSERT_NE (stream, nullptr);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    BuiltInSamplerEngine engine;
    BuiltInSamplerPanel panel;
    panel.setEngine (engine);
    ASSERT_TRUE (panel.loadSampleFile (wavFile.getFile()));
    engine.setLoopMode (1);

    const auto image = shoot (panel, 1000, 640);
    saveForReview (image, "sampler-panel");

    EXPECT_GE (distinctColours (image), 40);
    EXPECT_EQ (panel.knobs.size(), 10u);
    EXPECT_FALSE (panel.loopStartHandleBounds.isEmpty());

    // The waveform box holds the drawn wave: much of its left half is lit, unlike the empty box.
    const auto box = panel.waveformBounds.toNearestInt();
    int lit = 0;
    for (int x = box.getX() + 10; x < box.getCentreX(); ++x)
        for (int y = box.getY() + 4; y < box.getBottom() - 4; ++y)
            lit += image.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;
    EXPECT_GT (lit, (box.getWidth() / 2 - 10) * (box.getHeight() - 8) / 8);
}
