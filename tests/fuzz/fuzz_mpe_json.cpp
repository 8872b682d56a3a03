// Feeds arbitrary bytes to the .mpe note file reader, as if they were the file's contents.
#include "formats/MpeJsonFile.h"
#include "tests/support/MpeJsonText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto read = parseMpeJson (data, size);

    // What was read must be writable again, and read back as the same notes: every value read is
    // kept in range and every number is written exactly.
    if (read.error.isEmpty())
    {
        const auto written = notesToMpeJson (read.notes, read.loop);
        const auto again = parseMpeJson (written.toRawUTF8(), written.getNumBytesAsUTF8());
        if (! again.error.isEmpty() || notesToMpeJson (again.notes, again.loop) != written)
            __builtin_trap();
    }
    return 0;
}
