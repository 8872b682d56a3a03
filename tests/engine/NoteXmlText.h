#pragma once

#include "engine/NoteXml.h"
#include "engine/XmlBlockReader.h"
#include "engine/XmlStreamWriter.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

// A saved-state block around any text: magic, the text's length, the text, a zero byte.
inline juce::MemoryBlock blockOfText (const std::string& text)
{
    juce::MemoryBlock block;
    const uint32_t magic = 0x21324356, length = (uint32_t) text.size();
    block.append (&magic, 4);
    block.append (&length, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

// The text of a block the stream writer wrote (declaration included), without its header and
// terminating zero.
inline std::string textOfBlock (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

// One note's element as the saved state writes it.
inline std::string noteText (const NoteData& note)
{
    juce::MemoryBlock block;
    XmlStreamWriter writer (block);
    NoteXml::writeNoteElement (writer, note);
    writer.finish();
    return textOfBlock (block);
}

// A note read from the text of one element, as the saved state reads it.
inline NoteData noteFromText (const std::string& text)
{
    const auto block = blockOfText (text);
    const auto parsed = ParsedXmlBlock::parse (block.getData(), block.getSize(), 32);
    return parsed != nullptr ? NoteXml::readNoteElement (parsed->root()) : NoteData {};
}
