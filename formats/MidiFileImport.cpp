#include "formats/MidiFileImport.h"
#include "formats/CappedFileRead.h"

#include "formats/MpeJsonFile.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
constexpr double defaultBpm = 120.0;
constexpr double shortestLength = 0.01; // beats; shorter notes get a usable length
constexpr double replacementLength = 0.25;

// The first usable tempo event (FF 51 03 tt tt tt) of a track as beats per minute; the meta
// bytes are checked here because a damaged file can hold a shorter event than it claims.
double firstTempoBpm (const juce::MidiMessageSequence& track)
{
    for (const auto* holder : track)
    {
        const auto& m = holder->message;
        const auto* raw = m.getRawData();
        const int size = m.getRawDataSize();

        if (size < 3 || raw[0] != 0xff || raw[1] != 0x51)
            continue;

        const auto length = juce::MidiMessage::readVariableLengthValue (raw + 2, size - 2);
        if (! length.isValid() || length.value < 3)
            continue;

        const int dataStart = 2 + length.bytesUsed;
        if (dataStart + 3 > size)
            continue;

        const auto microsecondsPerQuarter = ((unsigned) raw[dataStart] << 16)
                                          | ((unsigned) raw[dataStart + 1] << 8)
                                          | (unsigned) raw[dataStart + 2];
        if (microsecondsPerQuarter > 0)
            return 60.0e6 / (double) microsecondsPerQuarter;
    }

    return defaultBpm;
}

struct OpenNote
{
    double startBeat;
    int velocity;
};
} // namespace

std::optional<double> midiBeatsPerTick (const juce::MidiFile& file)
{
    const int timeFormat = file.getTimeFormat();

    if (timeFormat > 0)
        return 1.0 / (double) timeFormat;

    if (timeFormat < 0)
    {
        // SMPTE: the high byte is minus the frames per second, the low byte ticks per frame.
        const int framesPerSecond = -(timeFormat >> 8);
        const int ticksPerFrame = timeFormat & 0xff;

        if (framesPerSecond > 0 && ticksPerFrame > 0)
        {
            const double bpm = file.getNumTracks() > 0 ? firstTempoBpm (*file.getTrack (0)) : defaultBpm;
            const double secondsPerTick = 1.0 / ((double) framesPerSecond * (double) ticksPerFrame);
            return secondsPerTick * bpm / 60.0;
        }
    }

    return std::nullopt;
}

MidiImportResult readMidiNotes (const juce::MidiFile& file)
{
    MidiImportResult result;

    const auto perTick = midiBeatsPerTick (file);
    if (! perTick)
    {
        result.error = "The MIDI file has no usable time division";
        return result;
    }

    // Open notes per (channel, key), shared by all tracks: a note-off of a later track can
    // end a note of an earlier one. The most recent note-on is ended first.
    std::array<std::vector<OpenNote>, 16 * 128> open;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;
            if (m.getRawDataSize() < 3)
                continue;

            const auto* raw = m.getRawData();
            const int kind = raw[0] & 0xf0;
            if (kind != 0x80 && kind != 0x90)
                continue;

            // Data bytes of a damaged file can have their top bit set; such an event is no note.
            const int key = raw[1];
            const int velocity = raw[2];
            if (key > 127 || velocity > 127)
                continue;

            auto& stack = open[(size_t) ((raw[0] & 0x0f) * 128 + key)];
            const double beat = m.getTimeStamp() * *perTick;

            if (kind == 0x90 && velocity > 0)
            {
                stack.push_back ({ beat, velocity });
                continue;
            }

            if (stack.empty())
                continue;

            const auto started = stack.back();
            stack.pop_back();

            if (result.notes.size() == MidiImportLimits::maxNotes)
            {
                result.truncated = true;
                return result;
            }

            NoteData note;
            note.noteNumber = key;
            note.startBeat = started.startBeat;
            note.lengthBeats = beat - started.startBeat;
            if (! (note.lengthBeats >= shortestLength))
                note.lengthBeats = replacementLength;
            note.velocity = started.velocity;
            result.notes.push_back (std::move (note));
        }
    }

    return result;
}

MidiImportResult readMidiNotes (const void* data, size_t numBytes)
{
    MidiImportResult result;

    if (numBytes > MidiImportLimits::maxFileBytes)
    {
        result.error = "The file is too large to be a MIDI file";
        return result;
    }

    juce::MemoryInputStream stream (data, numBytes, false);
    juce::MidiFile file;
    if (data == nullptr || ! file.readFrom (stream, true))
    {
        result.error = "The file is not a readable MIDI file";
        return result;
    }

    return readMidiNotes (file);
}

MidiImportResult readMidiNotesFromFile (const juce::File& file)
{
    MidiImportResult result;
    juce::MemoryBlock data;
    result.error = readCappedFile (file, MidiImportLimits::maxFileBytes, data,
                                   { "Couldn't open " + file.getFullPathName(), "The file is too large to be a MIDI file",
                                     "Couldn't read " + file.getFullPathName() });
    if (result.error.isNotEmpty())
        return result;

    return readMidiNotes (data.getData(), data.getSize());
}

NoteList readNoteFile (const juce::File& file, juce::String* error, bool* truncated)
{
    juce::String message;
    NoteList notes;
    bool cut = false;

    if (hasMpeExtension (file))
    {
        auto read = readMpeJsonFile (file);
        message = read.error;
        cut = read.truncated;
        notes = std::move (read.notes);
    }
    else
    {
        auto read = readMidiNotesFromFile (file);
        message = read.error;
        cut = read.truncated;
        notes = std::move (read.notes);
    }

    if (error != nullptr)
        *error = message;
    if (truncated != nullptr)
        *truncated = cut;
    return notes;
}

namespace
{
// 100000 as "100,000".
juce::String withThousands (size_t value)
{
    auto digits = juce::String ((juce::uint64) value);
    for (int i = digits.length() - 3; i > 0; i -= 3)
        digits = digits.substring (0, i) + "," + digits.substring (i);
    return digits;
}
} // namespace

juce::String noteFileTruncatedMessage (const juce::File& file)
{
    const auto start = "Part of " + file.getFileName() + " was left out: only the first ";
    if (hasMpeExtension (file))
        return start + withThousands (MpeJsonLimits::maxNotes) + " notes and the first "
               + withThousands (MpeJsonLimits::maxPointsPerCurve) + " points of each curve are read.";
    return start + withThousands (MidiImportLimits::maxNotes) + " notes are read.";
}
