#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Loads the built Kestrelune.vst3 the way a host does.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (juce::PluginDescription& descOut)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    const auto bundle = juce::File (KESTRELUNE_VST3_PATH).getFullPathName();
    format.findAllTypesForFile (found, bundle);
    if (found.isEmpty())
        return nullptr;

    descOut = *found[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription (descOut, 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (PluginLoad, Vst3BundleDescribesItselfAndPlaysABlock)
{
    ASSERT_TRUE (juce::File (KESTRELUNE_VST3_PATH).isDirectory()) << KESTRELUNE_VST3_PATH;

    juce::PluginDescription desc;
    auto instance = loadBuiltPlugin (desc);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (desc.name, "Kestrelune");
    EXPECT_EQ (desc.manufacturerName, "Vantrelbay");
    EXPECT_EQ (desc.version, "0.9.71");
    EXPECT_EQ (desc.category, "Instrument|Synth");
    EXPECT_TRUE (desc.isInstrument);

    instance->setPlayConfigDetails (0, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getNumChannels(), 2);
    instance->releaseResources();
    instance.reset();
}
