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

    // Our own blocks nest five elements deep at most (root, notes, note, region, point); a block
    // nesting deeper than this is refused before it reaches the framework's parser.
    inline constexpr int maxNestingDepth = 32;

    std::unique_ptr<juce::XmlElement> createStateXml (KestreluneAudioProcessor&);

    // Reads a saved-state block (the framework's binary XML wrapper). Returns the tree only
    // when the block is whole, undamaged, plain XML no deeper than maxNestingDepth, and its root is ours ("Kestrelune" or the legacy
    // "Zandrelo"); anything else gives null. Every reader of such blocks, the host's restore and
    // opening a document alike, goes through here.
    std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, size_t sizeInBytes);

    // Replaces the processor's state with what the tree holds. A tree with any other root
    // changes nothing and returns false.
    bool restoreStateXml (KestreluneAudioProcessor&, const juce::XmlElement&);
}
