#include "formats/MidiFileImport.h"
#include "formats/CappedFileRead.h"

#include "formats/MpeJsonFile.h"

#include <algorithm>
#include <array>
#include <memory>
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
    int track;
    size_t struck; // how many notes were struck before it in the file
    // Struck at the tick of a note-off that found no note of its key open. The framework's
    // reader puts a track's note-offs before its note-ons of the same tick, so this may be a
    // note of no length whose own note-off was moved in front of it.
    bool maybeWithoutLength;
};

// The notes of one channel and key that are open, the most recent last, and the note-offs of
// the tick being read that found none of them open.
struct KeyState
{
    std::vector<OpenNote> open;
    double unmatchedOffTick = -1.0;
    int unmatchedOffs = 0;
};

using KeyTable = std::array<KeyState, 16 * 128>; // by (channel - 1) * 128 + key

class NoteCollector
{
public:
    NoteCollector (MidiImportResult& r, double beatsPerTick) : result (r), perTick (beatsPerTick) {}

    // Each returns false once the result is full.
    bool noteOn (KeyState& key, int track, int noteNumber, int velocity, double tick)
    {
        const double beat = tick * perTick;

        // A note struck again in its own track before its note-off ends there, as a player
        // retriggers the key; one that may have had no length had none, as nothing ended it.
        if (! key.open.empty() && key.open.back().track == track)
        {
            const auto& last = key.open.back();
            if (! close (key, noteNumber, last.maybeWithoutLength ? last.startBeat : beat))
                return false;
        }

        const bool afterUnmatchedOff = key.unmatchedOffs > 0 && key.unmatchedOffTick == tick;
        if (afterUnmatchedOff)
            --key.unmatchedOffs;

        key.open.push_back ({ beat, velocity, track, struckSoFar++, afterUnmatchedOff });
        return true;
    }

    bool noteOff (KeyState& key, int noteNumber, double tick)
    {
        if (! key.open.empty())
            return close (key, noteNumber, tick * perTick);

        if (key.unmatchedOffTick != tick)
            key.unmatchedOffs = 0;
        key.unmatchedOffTick = tick;
        ++key.unmatchedOffs;
        return true;
    }

    // After the last track: the notes that may have had no length and that nothing ended had
    // none; they join the result in the order in which they were struck, which is the order of
    // their note-offs. Every other note still open is dropped.
    void closeNotesWithoutLength (const KeyTable& keys)
    {
        struct Left
        {
            int noteNumber;
            OpenNote note;
        };
        std::vector<Left> left;
        for (size_t i = 0; i < keys.size(); ++i)
            for (const auto& note : keys[i].open)
                if (note.maybeWithoutLength)
                    left.push_back ({ (int) (i % 128), note });

        std::sort (left.begin(), left.end(), [] (const Left& a, const Left& b) { return a.note.struck < b.note.struck; });

        for (const auto& l : left)
            if (! add (l.noteNumber, l.note, l.note.startBeat))
                return;
    }

private:
    MidiImportResult& result;
    double perTick;
    size_t struckSoFar = 0;

    // Ends the key's most recent note at `beat`.
    bool close (KeyState& key, int noteNumber, double beat)
    {
        const auto started = key.open.back();
        key.open.pop_back();
        return add (noteNumber, started, beat);
    }

    bool add (int noteNumber, const OpenNote& started, double endBeat)
    {
        if (result.notes.size() == MidiImportLimits::maxNotes)
        {
            result.truncated = true;
            return false;
        }

        NoteData note;
        note.noteNumber = noteNumber;
        note.startBeat = started.startBeat;
        note.lengthBeats = endBeat - started.startBeat;
        if (! (note.lengthBeats >= shortestLength))
            note.lengthBeats = replacementLength;
        note.velocity = started.velocity;
        result.notes.push_back (std::move (note));
        return true;
    }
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
    auto keys = std::make_unique<KeyTable>();
    NoteCollector collector (result, *perTick);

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

            auto& state = (*keys)[(size_t) ((raw[0] & 0x0f) * 128 + key)];
            const bool more = kind == 0x90 && velocity > 0 ? collector.noteOn (state, t, key, velocity, m.getTimeStamp())
                                                           : collector.noteOff (state, key, m.getTimeStamp());
            if (! more)
                return result;
        }
    }

    collector.closeNotesWithoutLength (*keys);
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
    // Notes struck again before their note-off are paired here, not by the framework's reader,
    // which would end a note of no length at the next note-on of its key.
    if (data == nullptr || ! file.readFrom (stream, false))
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
