#pragma once

#include "hosting/PluginHost.h"
#include "tests/support/MessagePump.h"
#include "tests/support/test_instrument/TestInstrumentParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <vector>

#include <dlfcn.h>

namespace hosted_test
{
// The test instrument's bundle as the build left it.
inline juce::File testInstrumentBundle()
{
    return juce::File (juce::String (KESTRELUNE_TEST_INSTRUMENT_PATH));
}

// Runs the message loop until the condition holds or the time is up; returns the condition.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);
    return condition();
}

// How many instances of the test instrument this process holds now (0 while its module is not
// loaded), as the module itself counts them.
inline int liveTestInstruments()
{
    const auto bundle = testInstrumentBundle();
    const auto library = bundle.getChildFile ("Contents").getChildFile ("x86_64-linux")
                             .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    auto* module = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return 0;

    auto* count = reinterpret_cast<int (*)()> (dlsym (module, TestInstrument::liveInstancesSymbol));
    const int live = count != nullptr ? count() : -1;
    dlclose (module);
    return live;
}

struct LoadResult
{
    int calls = 0;
    bool success = false;
    juce::String message;
};

// Loads a plug-in file as the user's choice does and waits for the completion.
inline LoadResult loadAndWait (PluginHost& host, const juce::File& bundle)
{
    auto result = std::make_shared<LoadResult>();
    host.loadHostedPlugin (bundle.getFullPathName(), [result] (bool ok, const juce::String& message)
    {
        ++result->calls;
        result->success = ok;
        result->message = message;
    });
    pumpUntil ([result] { return result->calls > 0; });
    return *result;
}

inline juce::AudioProcessorParameter* hostedParameter (PluginHost& host, int index)
{
    auto* processor = host.getHostedProcessor();
    return processor != nullptr ? processor->getParameters()[index] : nullptr;
}

// The hosted plug-in's parameter count, 0 when nothing is loaded (message thread).
inline int hostedParameterCount (PluginHost& host)
{
    auto* processor = host.getHostedProcessor();
    return processor != nullptr ? processor->getParameters().size() : 0;
}

// A copy of the test instrument in a folder of its own, which no VST3 folder or scan path names.
struct InstrumentCopy
{
    InstrumentCopy()
    {
        folder.createDirectory();
        testInstrumentBundle().copyDirectoryTo (bundle);
    }

    ~InstrumentCopy() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("instrument-copy", {}, false);
    juce::File bundle = folder.getChildFile (testInstrumentBundle().getFileName());
};

// Frequency of a steady tone from its rising zero crossings (linearly interpolated), 0 when
// fewer than two crossings are found.
inline double toneFrequency (const std::vector<float>& samples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int periods = -1;

    for (size_t i = 1; i < samples.size(); ++i)
    {
        const float a = samples[i - 1], b = samples[i];
        if (a < 0.0f && b >= 0.0f)
        {
            const double crossing = (double) (i - 1) + a / (a - b);
            if (first < 0.0)
                first = crossing;
            last = crossing;
            ++periods;
        }
    }

    return periods > 0 ? periods * sampleRate / (last - first) : 0.0;
}

inline float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (auto s : samples)
        peak = juce::jmax (peak, std::abs (s));
    return peak;
}

// Frequency of a MIDI note number (A4 = 69 = 440 Hz) shifted by some semitones.
inline double noteFrequency (double noteNumber) { return 440.0 * std::pow (2.0, (noteNumber - 69.0) / 12.0); }
} // namespace hosted_test
