/*
 * Gives benchmarks one shared instance of the built VST3 plug-in and direct access to its
 * IComponent, together with an in-memory stream to carry state in and out. A benchmark starts at
 * loadedPlugin, which reaches the single LoadedPlugin through plugin(); the first call does the
 * loading, and a failure is kept as text that each later caller reports. State goes in by filling
 * a BareStream, or rewinding one already filled, and passing it to setState. It comes out by
 * clearing a stream and passing it to getState.
 */
#pragma once

#include "bench/CannotMeasure.h"

#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The built plug-in as a host loads it, for the benchmarks that time it through its VST3
// interfaces: the plug-in is the one the build made beside the benchmark program;
// KESTRELUNE_BENCH_VST3 names another bundle (to compare builds).

// A host's memory stream. It says how long it is (ISizeableStream), as a DAW's streams do,
// unless told not to; its storage is reserved up front, so the host's own growth is not timed.
class BareStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    // The stream starts empty whatever the capacity: `bytes` is storage, `length` is content.
    // Writing every byte here brings the memory in before any timing begins.
    BareStream (size_t capacity, bool sizeable) : answersSize (sizeable)
    {
        bytes.resize (capacity, 1); // touched once, here
    }

    void rewind() noexcept { cursor = 0; }
    // Forgets the content but keeps the storage, so a repeated getState writes into memory already
    // in use; rewind keeps the content for another read.
    void clear() noexcept { cursor = length = 0; }
    size_t size() const noexcept { return length; }
    const char* data() const noexcept { return bytes.data(); }

    // Goes through write, which leaves the cursor at the end, hence the closing rewind. The size
    // is narrowed to int32, so it must fit one. The const_cast only satisfies write's signature;
    // the source is not modified.
    void fill (const void* source, size_t size)
    {
        clear();
        Steinberg::int32 written = 0;
        write (const_cast<void*> (source), (Steinberg::int32) size, &written);
        rewind();
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        // FUnknown is reachable through both bases, so the cast to IBStream picks one of them and
        // gives the same identity pointer each time.
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid) || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *object = static_cast<Steinberg::IBStream*> (this);
            addRef();
            return Steinberg::kResultOk;
        }
        // With answersSize false this falls through to kNoInterface, so a reader that asks for the
        // size has to manage without it.
        if (answersSize && Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::ISizeableStream::iid))
        {
            *object = static_cast<Steinberg::ISizeableStream*> (this);
            addRef();
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the benchmark's stack: references are counted but never delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        // Clips the request to what is left: with length 10 and cursor 8, asking for 4 gives 2. At
        // the end, or for a negative request, the count is 0 and the call still succeeds, so a
        // caller sees the end only through numBytesRead.
        const auto count = (size_t) std::max<Steinberg::int64> (0, std::min<Steinberg::int64> (numBytes, (Steinberg::int64) length - (Steinberg::int64) cursor));
        std::memcpy (buffer, bytes.data() + cursor, count);
        cursor += count;
        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) count;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        // Grows only past the reserved storage: with 100 bytes held and the cursor at 90, writing
        // 20 resizes to 110.
        if (cursor + (size_t) numBytes > bytes.size())
            bytes.resize (cursor + (size_t) numBytes);
        std::memcpy (bytes.data() + cursor, buffer, (size_t) numBytes);
        cursor += (size_t) numBytes;
        // Overwriting earlier bytes must not shorten the content, so length only moves up here.
        length = std::max (length, cursor);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        Steinberg::int64 base = 0;
        if (mode == Steinberg::IBStream::kIBSeekCur)
            base = (Steinberg::int64) cursor;
        else if (mode == Steinberg::IBStream::kIBSeekEnd)
            base = (Steinberg::int64) length;
        // Keeps the cursor within the content, so a seek never opens a gap: with length 10, -4
        // from the end lands on 6 and +5 stays at 10. Any mode other than current or end counts
        // from the start.
        cursor = (size_t) std::clamp<Steinberg::int64> (base + pos, 0, (Steinberg::int64) length);
        if (result != nullptr)
            *result = (Steinberg::int64) cursor;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;
        *pos = (Steinberg::int64) cursor;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64) length;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override
    {
        length = (size_t) std::max<Steinberg::int64> (0, size);
        cursor = std::min (cursor, length);
        return Steinberg::kResultTrue;
    }

private:
    std::vector<char> bytes;
    size_t length = 0, cursor = 0;
    bool answersSize;
    // Starts at 1 for the owner's own reference.
    std::atomic<int> references { 1 };
};

inline juce::String bundlePath()
{
    if (const char* other = std::getenv ("KESTRELUNE_BENCH_VST3"))
        return juce::String (other);
    return juce::File (KESTRELUNE_VST3_PATH).getFullPathName();
}

// The plug-in loaded once for every benchmark, and its component; `problem` says why not when
// it did not load.
struct LoadedPlugin
{
    // Declared first so that JUCE is initialised before the instance is made and shut down after
    // it is destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Borrowed from the instance with no reference added here, so it must not be used after the
    // instance is gone.
    Steinberg::Vst::IComponent* component = nullptr;
    std::string problem;

    // Does not report failure by throwing: it leaves `problem` filled and the pointers null, which
    // loadedPlugin checks.
    LoadedPlugin()
    {
        const auto path = bundlePath();
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, path);
        if (found.isEmpty())
        {
            problem = "the built plug-in did not load: no VST3 plug-in at " + path.toStdString();
            return;
        }
        juce::String error;
        // Takes the first plug-in found in the bundle. The rate and block size are only starting
        // values; a benchmark that plays audio calls prepareToPlay with its own.
        instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        // JUCE hands out the raw VST3 component only through this visitor; `found` stays null if
        // the VST3 callback is not made.
        struct FindComponent final : juce::ExtensionsVisitor
        {
            Steinberg::Vst::IComponent* found = nullptr;
            void visitVST3Client (const VST3Client& client) override
            {
                found = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
            }
        };
        if (instance != nullptr)
        {
            FindComponent visitor;
            instance->getExtensions (visitor);
            component = visitor.found;
        }
        // An instance without a component counts as a failure too, since the benchmarks call the
        // component directly.
        if (instance == nullptr || component == nullptr)
            problem = "the built plug-in did not load: " + path.toStdString()
                      + (error.isNotEmpty() ? " (" + error.toStdString() + ")" : std::string());
    }
};

inline LoadedPlugin& plugin()
{
    // Built on the first call and kept until the program exits, so a failed load is not tried
    // again.
    static LoadedPlugin loaded;
    return loaded;
}

// The loaded plug-in, or null with the benchmark failed: a benchmark of the plug-in that has no
// plug-in measures nothing.
inline LoadedPlugin* loadedPlugin (benchmark::State& state)
{
    auto& loaded = plugin();
    if (loaded.instance == nullptr || loaded.component == nullptr)
    {
        cannotMeasure (state, loaded.problem);
        return nullptr;
    }
    return &loaded;
}
