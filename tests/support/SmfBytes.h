#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

// A Standard MIDI File's note events read straight from its bytes, in the order the file holds
// them. The framework's reader sorts a track's events (note-offs before note-ons of the same
// time) and pairs them up, so it cannot show what a player that sends the file's events in order
// would send; this small reader of the tests' own can.
namespace smf
{
struct NoteEvent
{
    int track = 0;
    long tick = 0; // from the track's start
    bool on = false; // a note-on with velocity 0 counts as a note-off
    int channel = 1; // 1..16
    int noteNumber = 0;
    int velocity = 0;

    bool operator== (const NoteEvent& o) const
    {
        return track == o.track && tick == o.tick && on == o.on && channel == o.channel
               && noteNumber == o.noteNumber && velocity == o.velocity;
    }
};

inline std::ostream& operator<< (std::ostream& os, const NoteEvent& e)
{
    return os << (e.on ? "on " : "off ") << e.noteNumber << " v" << e.velocity << " ch" << e.channel << " @"
              << e.tick << " (track " << e.track << ")";
}

struct File
{
    int format = 0;
    int division = 0;
    int tracks = 0;
    std::vector<NoteEvent> notes; // track by track, each in file order
};

namespace detail
{
class Cursor
{
public:
    Cursor (const uint8_t* d, size_t n) : data (d), size (n) {}

    bool atEnd() const { return pos >= size; }
    const uint8_t* here() const { return data + pos; }
    size_t left() const { return size - pos; }

    std::optional<uint32_t> big (int bytes)
    {
        if (left() < (size_t) bytes)
            return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | data[pos++];
        return v;
    }

    std::optional<uint32_t> variable()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (atEnd())
                return std::nullopt;
            const auto b = data[pos++];
            v = (v << 7) | (b & 0x7fu);
            if ((b & 0x80) == 0)
                return v;
        }
        return std::nullopt;
    }

    std::optional<uint8_t> byte()
    {
        if (atEnd())
            return std::nullopt;
        return data[pos++];
    }

    std::optional<uint8_t> peek() const
    {
        if (atEnd())
            return std::nullopt;
        return data[pos];
    }

    bool skip (size_t n)
    {
        if (left() < n)
            return false;
        pos += n;
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Number of data bytes after a channel status byte.
inline int dataBytes (uint8_t status)
{
    const int kind = status & 0xf0;
    return (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
}

inline bool readTrack (Cursor& c, int track, std::vector<NoteEvent>& out)
{
    long tick = 0;
    uint8_t running = 0;

    while (! c.atEnd())
    {
        const auto delta = c.variable();
        const auto first = c.peek();
        if (! delta || ! first)
            return false;
        tick += (long) *delta;

        if (*first == 0xff)
        {
            c.byte();
            const auto type = c.byte();
            const auto length = c.variable();
            if (! type || ! length || ! c.skip (*length))
                return false;
            if (*type == 0x2f)
                return true;
            continue;
        }

        if (*first == 0xf0 || *first == 0xf7)
        {
            c.byte();
            const auto length = c.variable();
            if (! length || ! c.skip (*length))
                return false;
            running = 0;
            continue;
        }

        uint8_t status = running;
        if ((*first & 0x80) != 0)
        {
            status = *c.byte();
            running = status;
        }
        if (status == 0)
            return false; // a data byte with no status before it

        uint8_t values[2] = {};
        for (int i = 0; i < dataBytes (status); ++i)
        {
            const auto b = c.byte();
            if (! b)
                return false;
            values[i] = *b;
        }

        const int kind = status & 0xf0;
        if (kind == 0x80 || kind == 0x90)
            out.push_back ({ track, tick, kind == 0x90 && values[1] > 0, (status & 0x0f) + 1, values[0], values[1] });
    }

    return false; // no end-of-track event
}
} // namespace detail

// The file's header and note events; nothing when the bytes are not a complete file.
inline std::optional<File> read (const void* bytes, size_t size)
{
    detail::Cursor c (static_cast<const uint8_t*> (bytes), size);
    File file;

    const auto magic = c.big (4);
    const auto headerLength = c.big (4);
    if (! magic || *magic != 0x4d546864 || ! headerLength || *headerLength < 6)
        return std::nullopt;

    const auto format = c.big (2);
    const auto tracks = c.big (2);
    const auto division = c.big (2);
    if (! format || ! tracks || ! division || ! c.skip (*headerLength - 6))
        return std::nullopt;

    file.format = (int) *format;
    file.tracks = (int) *tracks;
    file.division = (int) *division;

    for (int t = 0; t < file.tracks; ++t)
    {
        const auto chunk = c.big (4);
        const auto length = c.big (4);
        if (! chunk || *chunk != 0x4d54726b || ! length || c.left() < *length)
            return std::nullopt;

        // The track is read from its own bytes only, so a track that runs past its length fails.
        detail::Cursor body (c.here(), *length);
        c.skip (*length);
        if (! detail::readTrack (body, t, file.notes) || ! body.atEnd())
            return std::nullopt;
    }

    if (! c.atEnd())
        return std::nullopt;
    return file;
}

// The sounds a player makes that sends the events in file order, one voice per channel and key:
// a note-on starts a sound (cutting short the key's sound that is still on), a note-off ends the
// key's sound. Each sound as (key, start tick, end tick); sounds still on at the end are left out.
struct Sound
{
    int noteNumber;
    long startTick;
    long endTick;

    bool operator== (const Sound& o) const
    {
        return noteNumber == o.noteNumber && startTick == o.startTick && endTick == o.endTick;
    }
    bool operator< (const Sound& o) const
    {
        if (noteNumber != o.noteNumber)
            return noteNumber < o.noteNumber;
        if (startTick != o.startTick)
            return startTick < o.startTick;
        return endTick < o.endTick;
    }
};

inline std::ostream& operator<< (std::ostream& os, const Sound& s)
{
    return os << "key " << s.noteNumber << " " << s.startTick << ".." << s.endTick;
}

inline std::vector<Sound> soundsInFileOrder (const std::vector<NoteEvent>& events)
{
    std::vector<Sound> sounds;
    std::vector<long> soundingSince (16 * 128, -1);

    for (const auto& e : events)
    {
        auto& since = soundingSince[(size_t) ((e.channel - 1) * 128 + e.noteNumber)];
        if (since >= 0)
            sounds.push_back ({ e.noteNumber, since, e.tick });
        since = e.on ? e.tick : -1;
    }

    return sounds;
}
} // namespace smf
