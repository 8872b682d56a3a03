#include "formats/CappedFileRead.h"

juce::String readCappedFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data,
                             const CappedFileMessages& messages)
{
    if (! file.existsAsFile())
        return messages.missing;

    if (file.getSize() > (juce::int64) maxBytes)
        return messages.tooLarge;

    if (! file.loadFileAsData (data))
        return messages.unreadable;

    return {};
}
