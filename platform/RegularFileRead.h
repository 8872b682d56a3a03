#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Reads a whole file only when it is a regular file of at most maxBytes. Anything else in its
// place (a named pipe, a device, a socket) is refused without being opened for reading, so a
// read never waits for a writer that does not come and never runs on without end; the size
// is checked on the opened file before anything is read, and a file that grows past the cap
// while it is read is refused too.
enum class RegularFileRead
{
    read,        // `data` holds the file
    missing,     // nothing there, or a folder
    notRegular,  // a pipe, device or socket
    tooLarge,    // more than maxBytes
    unreadable   // there, but it could not be opened or read
};

RegularFileRead readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data);
