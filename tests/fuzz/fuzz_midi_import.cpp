// Feeds arbitrary bytes to the MIDI file import reader, as if they were the file's contents.
#include "formats/MidiFileImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto read = readMidiNotes (data, size);

    if (read.notes.size() > MidiImportLimits::maxNotes)
        __builtin_trap();
    return 0;
}
