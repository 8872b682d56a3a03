#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

// One audio block of the whole processor while it plays by itself (no host play head, its own
// clock), fourteen long MPE notes sounding through the built-in synth.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double patternBeats = 64.0;

PointList makeCurve (int count, double centre, double swing, double phase, bool withHandles)
{
    PointList points;
    const double spacing = 1.0 / (count - 1);
    for (int i = 0; i < count; ++i)
    {
        PitchPoint p;
        p.time = i * spacing;
        p.value = centre + swing * std::sin (phase + i * 1.7);
        if (withHandles)
        {
            p.handleInX = -spacing * 0.3;
            p.handleInY = swing * 0.2;
            p.handleOutX = spacing * 0.3;
            p.handleOutY = -swing * 0.2;
        }
        points.push_back (p);
    }
    return points;
}

// Fourteen notes across the whole pattern, each with an 8-point bezier pitch curve and bezier
// pressure, slide and pan curves; `others` short notes after them lengthen the list.
void fillDocument (KestreluneAudioProcessor& processor, int others)
{
    processor.noteStore.clear();
    for (int i = 0; i < 14; ++i)
    {
        NoteData note;
        note.noteNumber = 48 + i * 2;
        note.startBeat = i * 0.01;
        note.lengthBeats = patternBeats - 0.2; // all end just before the loop restarts them
        note.pitchPoints = makeCurve (8, 0.0, 4.0, i, true);
        note.pressurePoints = makeCurve (5, 0.5, 0.4, i * 0.5, true);
        note.slidePoints = makeCurve (6, 0.5, 0.45, i * 0.7, true);
        note.panPoints = makeCurve (4, 0.5, 0.3, i * 0.9, true);
        processor.noteStore.addNote (std::move (note));
    }
    for (int i = 0; i < others; ++i)
    {
        NoteData note;
        note.noteNumber = 60 + i % 12;
        note.startBeat = patternBeats + i * 0.25; // outside the pattern: listed, never played
        note.lengthBeats = 0.2;
        note.pitchPoints = makeCurve (4, 0.0, 1.0, i, true);
        processor.noteStore.addNote (std::move (note));
    }
}

void BM_ProcessBlockLocalPlayback (benchmark::State& state)
{
    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->loopLengthBeats = patternBeats;
    fillDocument (*processor, (int) state.range (0));

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);

    // The first block takes the notes and starts them; the loop measures the blocks after it.
    processor->togglePlayback (0.0);
    processor->processBlock (audio, midi);

    int64_t messages = 0, voices = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        midi.clear();
        processor->processBlock (audio, midi);
        messages += midi.getNumEvents();
        voices += processor->renderer.getActiveVoiceCount();
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const double blockSeconds = blockSize / sampleRate;
    const double blocks = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["voices"] = (double) voices / blocks;
    state.counters["msgs/block"] = (double) messages / blocks;
    // Share of the block's duration that processing it takes, in percent.
    const double measuredSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    state.counters["load%"] = 100.0 * measuredSeconds / (blocks * blockSeconds);
    processor->releaseResources();
}
// Argument: other notes in the document, outside the playing pattern.
BENCHMARK (BM_ProcessBlockLocalPlayback)
    ->ArgName ("others")
    ->Arg (0)
    ->Arg (1000)
    ->Unit (benchmark::kMicrosecond);
} // namespace
