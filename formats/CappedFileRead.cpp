/*
 * Both overloads leave the reading to readRegularFile and differ in how they report its result:
 * one picks a message, the other compares with the single success value.
 */
#include "formats/CappedFileRead.h"

#include "platform/RegularFileRead.h"

juce::String readCappedFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data,
                             const CappedFileMessages& messages)
{
    switch (readRegularFile (file, maxBytes, data))
    {
        case RegularFileRead::read:       return {};
        case RegularFileRead::missing:    return messages.missing;
        case RegularFileRead::tooLarge:   return messages.tooLarge;
        case RegularFileRead::notRegular:
        case RegularFileRead::unreadable: break;
    }

    // Stands outside the switch so that every path returns a value.
    return messages.unreadable;
}

bool readCappedFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data)
{
    return readRegularFile (file, maxBytes, data) == RegularFileRead::read;
}
