#include "sound/BuiltInSamplerEngine.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthEngine.h"
#include "sound/BuiltInSynthPanel.h"
#include "sound/SamplerSample.h"
#include "sound/WaveformOverview.h"
#include "tests/support/SamplerSamples.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// Painting the built-in panels as the editor does while they are shown (the synth panel on
// every mouse move and every 33 ms while a voice sounds, the sampler panel every 50 ms), at a
// typical editor size.
namespace
{
constexpr int panelWidth = 1200;
constexpr int panelHeight = 700;
constexpr int tenMinutes = 10 * 60 * 44100;

void ensureGui()
{
    static juce::ScopedJuceInitialiser_GUI gui;
}

std::unique_ptr<SamplerSample> makeTenMinuteSample()
{
    juce::AudioBuffer<float> audio (1, tenMinutes);
    auto* data = audio.getWritePointer (0);
    for (int i = 0; i < tenMinutes; ++i)
        data[i] = (float) (0.6 * std::sin (i * 0.0313) * (0.5 + 0.5 * std::sin (i * 0.0000071)));
    return makeSamplerSample (audio, 44100.0, "ten minutes");
}

// Paints the panel into an image of its size, once per iteration.
void paintRepeatedly (benchmark::State& state, juce::Component& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image); // the first paint draws the fixed parts (and the sampler's overview)
        panel.paint (g);
    }

    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}

void BM_PaintSynthPanel (benchmark::State& state)
{
    ensureGui();
    BuiltInSynthEngine engine;
    engine.setSampleRate (44100.0);
    engine.setWaveform (1);
    engine.setUnisonVoices (7);

    // A voice sounds, so the envelope marker is drawn too.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0);
    engine.renderBlock (buffer, midi);

    BuiltInSynthPanel panel;
    panel.setEngine (engine);
    panel.showTuning = true;
    panel.setSize (panelWidth, panelHeight);
    paintRepeatedly (state, panel);
}
BENCHMARK (BM_PaintSynthPanel)->Unit (benchmark::kMillisecond);

// The sampler with a ten-minute sample, looping, shown whole in its panel.
struct TenMinuteSampler
{
    TenMinuteSampler()
    {
        ensureGui();
        engine.replaceSample (makeTenMinuteSample());
        engine.setLoopMode (1);
        panel.setEngine (engine);
        panel.setSize (panelWidth, panelHeight);
    }

    BuiltInSamplerEngine engine;
    BuiltInSamplerPanel panel;
};

void BM_PaintSamplerPanelTenMinuteSample (benchmark::State& state)
{
    TenMinuteSampler sampler;
    paintRepeatedly (state, sampler.panel);
}
BENCHMARK (BM_PaintSamplerPanelTenMinuteSample)->Unit (benchmark::kMillisecond);

// The same while the shown range changes at every paint (a pan or zoom drag), so every column
// is computed afresh; the range alternates between two that both hold the whole ten minutes.
void BM_PaintSamplerPanelTenMinuteSampleRangeChanging (benchmark::State& state)
{
    TenMinuteSampler sampler;
    auto& panel = sampler.panel;
    juce::Image image (juce::Image::ARGB, panelWidth, panelHeight, true);
    {
        juce::Graphics g (image);
        panel.paint (g);
    }

    bool shifted = false;
    for (auto _ : state)
    {
        shifted = ! shifted;
        panel.viewStart = shifted ? 1 : 0;
        panel.viewEnd = shifted ? tenMinutes : 0;
        juce::Graphics g (image);
        panel.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
BENCHMARK (BM_PaintSamplerPanelTenMinuteSampleRangeChanging)->Unit (benchmark::kMillisecond);

// Building the overview once per loaded sample.
void BM_WaveformOverviewBuildTenMinutes (benchmark::State& state)
{
    const auto sample = makeTenMinuteSample();
    WaveformOverview overview;
    for (auto _ : state)
    {
        overview.build (sample->channelData (0), sample->numSamples);
        benchmark::DoNotOptimize (overview.rangeIncludingZero (0, sample->numSamples));
    }
}
BENCHMARK (BM_WaveformOverviewBuildTenMinutes)->Unit (benchmark::kMillisecond);
} // namespace
