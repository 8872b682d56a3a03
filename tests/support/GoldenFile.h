#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>

// Files that must keep their form byte for byte are compared with a copy kept beside the tests.
// On a difference the bytes written now are left beside the test program, to be looked at (and,
// where a change of format is intended, to replace the kept copy).
inline juce::File goldenFile (const juce::String& relativePath)
{
    return juce::File (juce::String (KESTRELUNE_SOURCE_DIR) + "/tests/" + relativePath);
}

inline void expectSameAsGolden (const juce::File& golden, const void* data, size_t size)
{
    juce::MemoryBlock expected;
    const bool read = golden.loadFileAsData (expected);

    size_t firstDifference = 0;
    while (read && firstDifference < size && firstDifference < expected.getSize()
           && static_cast<const char*> (data)[firstDifference] == static_cast<const char*> (expected.getData())[firstDifference])
        ++firstDifference;

    if (read && expected.getSize() == size && firstDifference == size)
        return;

    const auto actual = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getSiblingFile (golden.getFileName() + ".actual");
    actual.replaceWithData (data, size);
    ADD_FAILURE() << (read ? "differs from " : "cannot read ") << golden.getFullPathName() << " (" << size << " bytes against "
                  << expected.getSize() << ", first difference at byte " << firstDifference << "); written now: "
                  << actual.getFullPathName();
}
