#pragma once

#include "engine/NoteData.h"
#include "engine/XmlBlockReader.h"

#include <juce_core/juce_core.h>
#include <memory>

class KestreluneAudioProcessor;

// The processor's whole document and working context as one XML element (root "Kestrelune"),
// in the framework's binary XML block, for the host and for .kq files alike.
namespace SavedState
{
    inline constexpr const char* rootTag = "Kestrelune";
    inline constexpr const char* legacyRootTag = "Zandrelo";
    inline constexpr const char* versionText = "0.9.7.1";

    // Our own blocks nest five elements deep at most (root, notes, note, region, point); a block
    // nesting deeper than this is refused before it is parsed.
    inline constexpr int maxNestingDepth = 32;

    // Writes the state straight into `destination` (its old content replaced), with the element
    // and attribute names and order the format has always had; numbers are the shortest text
    // that reads back to the same value.
    void writeStateBlock (KestreluneAudioProcessor&, juce::MemoryBlock& destination);

    // A saved-state block read and checked, ready to restore.
    struct ParsedState
    {
        std::unique_ptr<ParsedXmlBlock> xml; // the "Notes" element stands empty in it
        // The document's notes, read one element at a time while the block was parsed; restoring
        // moves them into the note store.
        NoteList notes;
        // The parts that go to readers of the framework's trees, as its parser reads them.
        std::unique_ptr<juce::XmlElement> hostedPlugin;
        std::unique_ptr<juce::XmlElement> theme;

        pugi::xml_node root() const { return xml->root(); }
    };

    // Reads a saved-state block. Returns the state only when the block is whole, undamaged,
    // plain XML no deeper than maxNestingDepth, and its root is ours ("Kestrelune" or the legacy
    // "Zandrelo"); anything else gives null. Every reader of such blocks, the host's restore and
    // opening a document alike, goes through here.
    std::unique_ptr<ParsedState> parseStateBlock (const void* data, size_t sizeInBytes);

    // Replaces the processor's state with what the block holds (its notes are moved out).
    bool restoreState (KestreluneAudioProcessor&, ParsedState&);
}
