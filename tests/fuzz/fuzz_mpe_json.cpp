// Feeds arbitrary bytes to the .mpe note file reader, as if they were the file's contents.
#include "formats/MpeJsonFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto read = parseMpeJson (data, size);

    // What was read must be writable again.
    if (read.wasOk())
    {
        const auto written = notesToMpeJson (read.notes, read.loop);
        juce::ignoreUnused (written);
    }
    return 0;
}
