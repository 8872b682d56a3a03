#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace app_test
{
// Loads the built Kestrelune.vst3 the way a host does.
inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (juce::PluginDescription& descOut)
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

// Gives the plug-in a document the way a host restores a project: the processor's own state
// (getStateInformation) wrapped as the framework's VST3 host wraps the component's stream.
inline void restoreDocument (juce::AudioPluginInstance& instance, const juce::MemoryBlock& document)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (document.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (hostState, block);
    instance.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace app_test
