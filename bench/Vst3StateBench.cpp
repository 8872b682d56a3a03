#include "bench/BenchDocuments.h"
#include "bench/PageFaults.h"
#include "engine/Processor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The built plug-in's own state calls as a host makes them: IComponent::setState and getState
// of the loaded Kestrelune.vst3 with a bare stream, no framework host wrapping it in XML and
// base64. The document is the large 10,000-note one (about 20 MB of state).
//
// The plug-in is the one the build made beside this program; KESTRELUNE_BENCH_VST3 names
// another bundle (to compare builds).
namespace
{
using namespace Steinberg;

// A host's memory stream. It says how long it is (ISizeableStream), as a DAW's streams do,
// unless told not to; its storage is reserved up front, so the host's own growth is not timed.
class BareStream final : public IBStream, public ISizeableStream
{
public:
    BareStream (size_t capacity, bool sizeable) : answersSize (sizeable)
    {
        bytes.resize (capacity, 1); // touched once, here
    }

    void rewind() noexcept { cursor = 0; }
    void clear() noexcept { cursor = length = 0; }
    size_t size() const noexcept { return length; }
    const char* data() const noexcept { return bytes.data(); }

    void fill (const void* source, size_t size)
    {
        clear();
        int32 written = 0;
        write (const_cast<void*> (source), (int32) size, &written);
        rewind();
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<IBStream*> (this);
            addRef();
            return kResultOk;
        }
        if (answersSize && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
        {
            *object = static_cast<ISizeableStream*> (this);
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    // Lives on the benchmark's stack: references are counted but never delete it.
    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = (size_t) std::max<int64> (0, std::min<int64> (numBytes, (int64) length - (int64) cursor));
        std::memcpy (buffer, bytes.data() + cursor, count);
        cursor += count;
        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;
        return kResultTrue;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        if (cursor + (size_t) numBytes > bytes.size())
            bytes.resize (cursor + (size_t) numBytes);
        std::memcpy (bytes.data() + cursor, buffer, (size_t) numBytes);
        cursor += (size_t) numBytes;
        length = std::max (length, cursor);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultTrue;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        int64 base = 0;
        if (mode == kIBSeekCur)
            base = (int64) cursor;
        else if (mode == kIBSeekEnd)
            base = (int64) length;
        cursor = (size_t) std::clamp<int64> (base + pos, 0, (int64) length);
        if (result != nullptr)
            *result = (int64) cursor;
        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = (int64) cursor;
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) length;
        return kResultTrue;
    }

    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        length = (size_t) std::max<int64> (0, size);
        cursor = std::min (cursor, length);
        return kResultTrue;
    }

private:
    std::vector<char> bytes;
    size_t length = 0, cursor = 0;
    bool answersSize;
    std::atomic<int> references { 1 };
};

juce::String bundlePath()
{
    if (const char* other = std::getenv ("KESTRELUNE_BENCH_VST3"))
        return juce::String (other);
    return juce::File (KESTRELUNE_VST3_PATH).getFullPathName();
}

// The plug-in loaded once for every benchmark, and its component.
struct LoadedPlugin
{
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Vst::IComponent* component = nullptr;

    LoadedPlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath());
        if (found.isEmpty())
            return;
        juce::String error;
        instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        struct FindComponent final : juce::ExtensionsVisitor
        {
            Vst::IComponent* found = nullptr;
            void visitVST3Client (const VST3Client& client) override
            {
                found = static_cast<Vst::IComponent*> (client.getIComponentPtr());
            }
        };
        if (instance != nullptr)
        {
            FindComponent visitor;
            instance->getExtensions (visitor);
            component = visitor.found;
        }
    }
};

LoadedPlugin& plugin()
{
    static LoadedPlugin loaded;
    return loaded;
}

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

// The component, or null with the benchmark marked as failed.
Vst::IComponent* loadedComponent (benchmark::State& state)
{
    auto* component = plugin().component;
    if (component == nullptr)
        state.SkipWithError ("the built plug-in did not load");
    return component;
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
            state.SkipWithError ("setState failed");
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
            state.SkipWithError ("getState failed");
        benchmark::DoNotOptimize (out.data());
    }
    faults.report (state);
    state.counters["bytes"] = (double) out.size();
}
BENCHMARK (BM_Vst3GetState)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
