#include "engine/OrderedMidiWriter.h"
#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

// One 512-sample block of the whole processor carrying a dense burst of MIDI from the host (a
// controller dump, a sequencer's flam of notes), with the built-in synth on as it is by default.
// The host's events reach the synth, the recorder and the host's MIDI output; the time per block
// should grow in step with the number of events, not faster.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Note-ons and their note-offs over the member channels, spread evenly across the block. Each
// note-off comes at its note-on's sample, so the synth's voices cost the same whatever the number
// of events and the time measured is that of handling them.
juce::MidiBuffer makeHostBurst (int events)
{
    juce::MidiBuffer burst;
    burst.ensureSize ((size_t) events * 12);
    // Appended at the end without addEvent's walk: building the burst is not what is measured.
    OrderedMidiWriter writer (burst);
    for (int i = 0; i < events; ++i)
    {
        const int channel = 2 + (i / 2) % 14;
        const int note = 36 + (i / 2) % 60;
        const uint8_t status = (uint8_t) ((i % 2 == 0 ? 0x90 : 0x80) | (channel - 1));
        const uint8_t bytes[3] { status, (uint8_t) note, (uint8_t) (i % 2 == 0 ? 100 : 0) };

        writer.add (bytes, 3, (int) ((int64_t) (i / 2) * 2 * blockSize / events));
    }
    return burst;
}

void BM_ProcessBlockHostMidiBurst (benchmark::State& state)
{
    const int events = (int) state.range (0);

    auto processor = std::make_unique<KestreluneAudioProcessor>();
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    const auto burst = makeHostBurst (events);
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) burst.data.size() * 4);

    const auto hostHandsOver = [&]
    {
        // What a host's buffer holds when the block starts: a plain copy of its bytes.
        midi.data.clearQuick();
        midi.data.addArray (burst.data.begin(), burst.data.size());
    };

    hostHandsOver();
    processor->processBlock (audio, midi); // the first block sizes whatever it grows

    for (auto _ : state)
    {
        hostHandsOver();
        processor->processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        benchmark::DoNotOptimize (midi.data.begin());
        benchmark::ClobberMemory();
    }

    state.counters["events"] = events;
    state.counters["ns/event"] = benchmark::Counter ((double) events, benchmark::Counter::kIsIterationInvariantRate
                                                                          | benchmark::Counter::kInvert);
    processor->releaseResources();
}
// Argument: the host's events in the block.
BENCHMARK (BM_ProcessBlockHostMidiBurst)
    ->ArgName ("events")
    ->Arg (512)
    ->Arg (2048)
    ->Arg (8192)
    ->Unit (benchmark::kMicrosecond);
} // namespace
