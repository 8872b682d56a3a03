#include "engine/AuditionDecoding.h"
#include "engine/JsonNesting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>

namespace
{
constexpr double frameBasedTicksPerQuarter = 960.0;
constexpr double shortestLengthBeats = 0.01;
constexpr double replacementLengthBeats = 0.25;

// The framework's JSON parser recurses once per nesting level, so a few megabytes of brackets
// would overflow the server thread's stack. An audition message is two levels deep.
constexpr int maxJsonNesting = 64;


bool isObject (const juce::var& v)
{
    return v.getDynamicObject() != nullptr;
}

struct TimedEvent
{
    double tick;
    const juce::MidiMessage* message;
};

struct PendingNote
{
    int noteNumber;
    double onTick;
    double offTick;
    bool matched;
};
} // namespace

NoteList notesFromMidiFile (const juce::MidiFile& file)
{
    const auto timeFormat = file.getTimeFormat();
    const double ticksPerQuarter = timeFormat < 1 ? frameBasedTicksPerQuarter : (double) timeFormat;

    // All tracks merged into one time-ordered sequence; at equal times events keep their
    // track order, and within a track the reader already puts note-offs before note-ons.
    std::vector<TimedEvent> events;

    for (int t = 0; t < file.getNumTracks(); ++t)
        if (const auto* track = file.getTrack (t))
            for (const auto* holder : *track)
                events.push_back ({ holder->message.getTimeStamp(), &holder->message });

    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });

    // One pass pairs each note-on with the next note-off of the same channel and note number;
    // a repeated note-on ends the sounding one at its own time. A note-on that is never ended
    // yields no note.
    constexpr int noKey = -1;
    std::array<int, 16 * 128> sounding;
    sounding.fill (noKey);
    std::vector<PendingNote> pending;

    for (const auto& e : events)
    {
        const auto& m = *e.message;

        if (! m.isNoteOnOrOff())
            continue;

        const auto key = (m.getChannel() - 1) * 128 + m.getNoteNumber();

        if (key < 0 || key >= (int) sounding.size())
            continue;

        if (sounding[(size_t) key] != noKey)
        {
            auto& open = pending[(size_t) sounding[(size_t) key]];
            open.offTick = e.tick;
            open.matched = true;
            sounding[(size_t) key] = noKey;
        }

        if (m.isNoteOn())
        {
            sounding[(size_t) key] = (int) pending.size();
            pending.push_back ({ m.getNoteNumber(), e.tick, 0.0, false });
        }
    }

    NoteList notes;

    for (const auto& p : pending)
    {
        if (! p.matched)
            continue;

        NoteData note;
        note.noteNumber = p.noteNumber;
        note.startBeat = p.onTick / ticksPerQuarter;
        note.lengthBeats = p.offTick / ticksPerQuarter - note.startBeat;

        if (note.lengthBeats < shortestLengthBeats)
            note.lengthBeats = replacementLengthBeats;

        notes.push_back (std::move (note));
    }

    return notes;
}

NoteList notesFromMidiFileBytes (const void* data, std::size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    juce::MemoryInputStream in (data, numBytes, false);
    juce::MidiFile file;

    // Pairs are matched across the merged tracks, not per track, so the reader adds no
    // note-offs of its own. Tracks read before a damaged tail are still used.
    file.readFrom (in, false);

    if (file.getNumTracks() == 0)
        return {};

    return notesFromMidiFile (file);
}

std::optional<AuditionUpdate> decodeAuditionMessage (const juce::String& messageText)
{
    if (jsonNestsDeeperThan (messageText, maxJsonNesting))
        return std::nullopt;

    juce::var root;

    if (juce::JSON::parse (messageText, root).failed() || ! isObject (root))
        return std::nullopt;

    const auto& type = root["type"];

    if (! type.isString() || type.toString() != "AUDITION_UPDATE")
        return std::nullopt;

    const auto& payload = root["payload"];

    if (! isObject (payload))
        return std::nullopt;

    const auto data = payload["data"].toString();
    auto name = payload["name"].toString();

    if (data.isEmpty())
        return std::nullopt;

    juce::MemoryOutputStream midiBytes;

    if (! juce::Base64::convertFromBase64 (midiBytes, data))
        return std::nullopt;

    auto notes = notesFromMidiFileBytes (midiBytes.getData(), midiBytes.getDataSize());

    if (notes.empty())
        return std::nullopt;

    return AuditionUpdate { std::move (notes), std::move (name) };
}
