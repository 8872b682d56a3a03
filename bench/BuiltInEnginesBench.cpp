#include "bench/BenchDocuments.h"
#include "engine/Processor.h"
#include "sound/BuiltInSamplerEngine.h"
#include "sound/BuiltInSynthEngine.h"
#include "hosting/SoundEngines.h"
#include "tests/support/SamplerSamples.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

// The built-in engines at their heaviest: fourteen voices sounding, at 44.1 kHz in 512-sample
// blocks. "load%" is the share of the block's own duration that rendering it takes.
namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double patternBeats = 64.0;

void reportLoad (benchmark::State& state, std::chrono::steady_clock::time_point began)
{
    const double blocks = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    state.counters["load%"] = 100.0 * seconds / (blocks * blockSize / sampleRate);
}

// The whole processor playing fourteen long MPE notes (bends, pressure, slide and pan moving)
// through the built-in synth with seven unison oscillators per voice and the filter on.
void BM_ProcessBlockBuiltInSynth (benchmark::State& state)
{
    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->loopLengthBeats = patternBeats;
    for (auto& note : makeFourteenVoiceDocument (0, false, patternBeats - 0.2, patternBeats))
        processor->noteStore.addNote (std::move (note));

    auto& synth = soundEngines (*processor).builtInSynth;
    synth.setWaveform (sawWave);
    synth.setUnisonVoices (7);
    synth.setFilterEnabled (true);
    synth.setFilterType ((int) state.range (0));
    synth.setFilterCutoff (2500.0);
    synth.setFilterResonance (0.4);
    synth.setFilterDrive (state.range (1) / 100.0);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);
    processor->togglePlayback (0.0);
    processor->processBlock (audio, midi); // takes the notes and starts them

    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        midi.clear();
        processor->processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportLoad (state, began);
    state.counters["voices"] = processor->renderer.getActiveVoiceCount();
    processor->releaseResources();
}
// Arguments: the filter mode (0 LP 12, 1 LP 24) and its drive in percent.
BENCHMARK (BM_ProcessBlockBuiltInSynth)
    ->ArgNames ({ "filter", "drive" })
    ->Args ({ 1, 0 })
    ->Args ({ 0, 0 })
    ->Args ({ 1, 50 })
    ->Unit (benchmark::kMicrosecond);

// Fourteen bent notes and a looping two-second sample through the sampler, Hermite reads and the
// filter on; every block carries a bend and a pressure change on every channel.
void BM_SamplerFourteenVoices (benchmark::State& state)
{
    BuiltInSamplerEngine sampler;
    sampler.setSampleRate (sampleRate);
    sampler.setFilterEnabled (true);
    sampler.setFilterCutoff (3000.0);
    sampler.setFilterResonance (0.3);

    juce::AudioBuffer<float> file (2, 88200);
    for (int i = 0; i < file.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        file.setSample (0, i, (float) (0.4 * std::sin (2.0 * 3.141592653589793 * 220.0 * t)));
        file.setSample (1, i, (float) (0.4 * std::sin (2.0 * 3.141592653589793 * 331.0 * t)));
    }
    sampler.replaceSample (makeSamplerSample (file, 48000.0, "bench"));
    sampler.setLoopMode (SamplerSample::pingPong);
    sampler.setLoopRange (20000, 60000);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    for (int channel = 2; channel <= 15; ++channel)
        midi.addEvent (juce::MidiMessage::noteOn (channel, 40 + 3 * channel, (juce::uint8) 100), 0);
    sampler.renderBlock (audio, midi);

    int step = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        midi.clear();
        for (int channel = 2; channel <= 15; ++channel)
        {
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + (step * 37 + channel * 101) % 2000), 0);
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, (step + channel) % 128), 256);
        }
        ++step;
        sampler.renderBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    reportLoad (state, began);
}
BENCHMARK (BM_SamplerFourteenVoices)->Unit (benchmark::kMicrosecond);
} // namespace
