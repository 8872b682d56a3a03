#include "bench/BenchDocuments.h"
#include "bench/BlockTimes.h"
#include "bench/SavedStates.h"
#include "bench/Vst3Plugin.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

// What a host's audio thread sees while the host restores whole documents: the built
// Kestrelune.vst3 loaded through the framework's VST3 host plays blocks on one thread, with the
// built-in synth sounding fourteen voices of a one-beat loop, while another thread hands the
// component a 10,000-note and a 2,000-note document in turn through IComponent::setState, one
// every 20 ms (or as soon as the last one is done). Each restore gives the notes new ids, so the
// sounding voices end and the loop's next turn starts them again.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;
constexpr double patternBeats = 1.0;

// The host's transport: playing, looping over the pattern.
class LoopingPlayHead final : public juce::AudioPlayHead
{
public:
    void advance (int samples) noexcept { sample += samples; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double beats = (double) sample / sampleRate * tempo / 60.0;
        info.setBpm (tempo);
        info.setIsPlaying (true);
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / sampleRate);
        info.setPpqPosition (std::fmod (beats, patternBeats));
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        return info;
    }

private:
    juce::int64 sample = 0;
};

using States = std::vector<std::unique_ptr<BareStream>>;

void restoreUntil (Steinberg::Vst::IComponent& component, States& states, const std::atomic<bool>& stop, int& restores)
{
    auto next = std::chrono::steady_clock::now();
    for (size_t i = 0; ! stop.load(); ++i)
    {
        auto& state = *states[i % states.size()];
        state.rewind();
        component.setState (&state);
        ++restores;
        next += std::chrono::milliseconds (20);
        std::this_thread::sleep_until (next);
    }
}

void BM_Vst3ProcessBlockWhileRestoring (benchmark::State& state)
{
    auto* found = loadedPlugin (state);
    if (found == nullptr)
        return;
    auto& loaded = *found;
    auto& instance = *loaded.instance;

    States states;
    for (const int notes : { 10000, 2000 })
    {
        const auto saved = savedStateOf (makePlayingDocument (notes, patternBeats));
        states.push_back (std::make_unique<BareStream> (saved.getSize(), true));
        states.back()->fill (saved.getData(), saved.getSize());
    }

    LoopingPlayHead playHead;
    instance.setPlayHead (&playHead);
    instance.enableAllBuses();
    instance.prepareToPlay (sampleRate, blockSize);
    states[1]->rewind();
    loaded.component->setState (states[1].get());

    juce::AudioBuffer<float> audio (std::max (2, instance.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1 << 16);
    float peak = 0.0f;
    const auto playBlock = [&]
    {
        midi.clear();
        audio.clear();
        instance.processBlock (audio, midi);
        playHead.advance (blockSize);
    };
    // The voices sound before the timing starts (the peak says they did).
    for (int i = 0; i < 200; ++i)
    {
        playBlock();
        peak = std::max (peak, audio.getMagnitude (0, 0, blockSize));
    }

    BlockTimes times;
    int restores = 0;
    bool realTime = false;

    for (auto _ : state)
    {
        const AudioThreadPriority priority;
        realTime = priority.isRealTime();

        std::atomic<bool> stop { false };
        std::thread host ([&] { restoreUntil (*loaded.component, states, stop, restores); });

        // A block every two milliseconds for eight seconds, each timed on its own.
        times.run (std::chrono::seconds (8), std::chrono::milliseconds (2), playBlock);

        stop = true;
        host.join();
    }

    times.report (state);
    state.counters["restores"] = (double) restores;
    state.counters["peak"] = (double) peak; // above 0: the synth sounded
    state.counters["realtime"] = realTime ? 1.0 : 0.0;
    instance.releaseResources();
    instance.setPlayHead (nullptr);
}
BENCHMARK (BM_Vst3ProcessBlockWhileRestoring)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
