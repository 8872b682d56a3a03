#pragma once

#include <juce_core/juce_core.h>
#include <memory>

class KestreluneAudioProcessor;

// The processor's whole document and working context as one XML tree (root "Kestrelune"),
// which the processor wraps in the framework's binary XML block for the host and for .kq files.
namespace SavedState
{
    inline constexpr const char* rootTag = "Kestrelune";
    inline constexpr const char* legacyRootTag = "Zandrelo";
    inline constexpr const char* versionText = "0.9.7.1";

    std::unique_ptr<juce::XmlElement> createStateXml (KestreluneAudioProcessor&);

    // Replaces the processor's state with what the tree holds. A tree with any other root
    // changes nothing and returns false.
    bool restoreStateXml (KestreluneAudioProcessor&, const juce::XmlElement&);
}
