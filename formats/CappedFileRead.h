#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// What a reader of outside files says when a file cannot be had whole.
struct CappedFileMessages
{
    juce::String missing, tooLarge, unreadable;
};

// Loads the whole file into `data` unless it is missing, larger than `maxBytes` (checked before
// anything is read) or unreadable. Only regular files are read: a named pipe or a device in the
// file's place is unreadable, and is never waited on. Empty when it was read; otherwise the
// message for what stopped it.
juce::String readCappedFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data,
                             const CappedFileMessages& messages);

// The same for readers that report nothing: true when `data` holds the whole file.
bool readCappedFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data);
