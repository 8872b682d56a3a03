#include "bench/BenchDocuments.h"
#include "bench/PageFaults.h"
#include "bench/Vst3Plugin.h"
#include "engine/Processor.h"

#include <benchmark/benchmark.h>

#include <memory>

// The built plug-in's own state calls as a host makes them: IComponent::setState and getState
// of the loaded Kestrelune.vst3 with a bare stream, no framework host wrapping it in XML and
// base64. The document is the large 10,000-note one (about 20 MB of state).
namespace
{
using namespace Steinberg;

// The document's state as the plug-in itself hands it to a host: loaded once through setState,
// then taken back with getState (so it carries whatever the wrapper adds).
const BareStream& documentState()
{
    static const auto stream = []
    {
        juce::MemoryBlock saved;
        {
            KestreluneAudioProcessor source;
            source.noteStore.replaceAll (makeLargeDocument (10000));
            source.getStateInformation (saved);
        }
        auto result = std::make_unique<BareStream> (saved.getSize() + (1 << 20), true);
        if (auto* component = plugin().component)
        {
            BareStream in (saved.getSize(), true);
            in.fill (saved.getData(), saved.getSize());
            component->setState (&in);
            result->clear();
            component->getState (result.get());
            result->rewind();
        }
        return result;
    }();
    return *stream;
}

// The component, or null with the benchmark failed.
Vst::IComponent* loadedComponent (benchmark::State& state)
{
    auto* loaded = loadedPlugin (state);
    return loaded != nullptr ? loaded->component : nullptr;
}

void BM_Vst3SetState (benchmark::State& state)
{
    auto* component = loadedComponent (state);
    if (component == nullptr)
        return;

    const auto& document = documentState();
    BareStream in (document.size(), state.range (0) != 0);
    in.fill (document.data(), document.size());

    const PageFaults faults;
    for (auto _ : state)
    {
        in.rewind();
        if (component->setState (&in) != kResultTrue)
        {
            cannotMeasure (state, "setState failed");
            break;
        }
    }
    faults.report (state);
    state.counters["bytes"] = (double) document.size();
}
// Argument: whether the stream tells its size (most hosts' do; without it the plug-in reads it
// in small pieces).
BENCHMARK (BM_Vst3SetState)->ArgName ("sized")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_Vst3GetState (benchmark::State& state)
{
    auto* component = loadedComponent (state);
    if (component == nullptr)
        return;

    const auto& document = documentState();
    BareStream in (document.size(), true);
    in.fill (document.data(), document.size());
    component->setState (&in);

    BareStream out (document.size() + (1 << 20), true);
    const PageFaults faults;
    for (auto _ : state)
    {
        out.clear();
        if (component->getState (&out) != kResultTrue)
        {
            cannotMeasure (state, "getState failed");
            break;
        }
        benchmark::DoNotOptimize (out.data());
    }
    faults.report (state);
    state.counters["bytes"] = (double) out.size();
}
BENCHMARK (BM_Vst3GetState)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
