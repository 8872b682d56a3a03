#pragma once

#include "formats/MpeJsonFile.h"

#include <juce_core/juce_core.h>

#include <string>

// The MPE JSON file's text for notes, as the program writes it to a file.
inline std::string notesToMpeJsonText (const NoteList& notes, const MpeLoopSettings& loop)
{
    juce::MemoryOutputStream out;
    writeMpeJson (out, notes, loop);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

inline juce::String notesToMpeJson (const NoteList& notes, const MpeLoopSettings& loop)
{
    const auto text = notesToMpeJsonText (notes, loop);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

inline MpeJsonReadResult parseMpeJson (const juce::String& text)
{
    return parseMpeJson (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
