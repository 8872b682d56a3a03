/*
 * Builds small Standard MIDI Files in memory, imports them and compares the notes with beats
 * worked out by hand. TrackBytes collects events, midiFile puts the header in front of the
 * finished track chunks, and read passes the bytes to readMidiNotes. expectNotes checks a good
 * result note by note, while the tests for refused and random input look at the error or the value
 * ranges themselves. Some tests patch or cut the finished bytes at fixed offsets, so they depend
 * on the layout midiFile writes. The fixture at the end goes through real files and readNoteFile
 * instead.
 */
#include "formats/MidiFileImport.h"

#include "formats/MpeJsonFile.h"
#include "tests/support/MpeJsonText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Track data written by hand, so each test states the exact events of its file.
class TrackBytes
{
public:
    // The delta counts ticks from the previous event of the same track, not from the start. The
    // message goes in unchecked and needs its own status byte, which lets tests write data bytes
    // no valid file has.
    TrackBytes& event (uint32_t delta, std::initializer_list<uint8_t> message)
    {
        writeVariableLength (delta);
        data.insert (data.end(), message);
        return *this;
    }

    TrackBytes& noteOn (uint32_t delta, int channel, int key, int velocity)
    {
        // Channels are given as 1 to 16 and stored as 0 to 15 in the low half of the status byte,
        // so channel 3 gives 0x92.
        return event (delta, { (uint8_t) (0x90 | (channel - 1)), (uint8_t) key, (uint8_t) velocity });
    }

    TrackBytes& noteOff (uint32_t delta, int channel, int key)
    {
        return event (delta, { (uint8_t) (0x80 | (channel - 1)), (uint8_t) key, 0 });
    }

    TrackBytes& tempo (uint32_t delta, double bpm)
    {
        // Tempo is stored as microseconds per quarter note in three bytes, rounded to the nearest:
        // 90 bpm gives 666667. Below about 3.6 bpm the value would no longer fit in 24 bits.
        const auto us = (uint32_t) (60.0e6 / bpm + 0.5);
        return event (delta, { 0xff, 0x51, 0x03, (uint8_t) (us >> 16), (uint8_t) (us >> 8), (uint8_t) us });
    }

    Bytes chunk() const
    {
        Bytes out { 'M', 'T', 'r', 'k' };
        // Works on a copy, so the end-of-track event is not added to the track itself and chunk
        // can be called again.
        auto body = data;
        // End of track, at delta 0. It is appended before the size is taken because the chunk
        // length has to count these four bytes.
        body.insert (body.end(), { 0x00, 0xff, 0x2f, 0x00 });
        appendBigEndian (out, (uint32_t) body.size(), 4);
        out.insert (out.end(), body.begin(), body.end());
        return out;
    }

    static void appendBigEndian (Bytes& out, uint32_t value, int bytes)
    {
        // Most significant byte first: 480 in two bytes becomes 0x01, 0xe0. Bits above the
        // requested width are dropped.
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back ((uint8_t) (value >> (8 * i)));
    }

private:
    Bytes data;

    void writeVariableLength (uint32_t value)
    {
        // The last group has no continuation bit and is made before the loop, so a delta of 0
        // still yields one byte. For 480 it is 0x60; the remaining 3 is then put in front as 0x83,
        // giving 0x83 0x60.
        Bytes groups { (uint8_t) (value & 0x7f) };
        while ((value >>= 7) != 0)
            groups.insert (groups.begin(), (uint8_t) (0x80 | (value & 0x7f)));
        data.insert (data.end(), groups.begin(), groups.end());
    }
};

Bytes midiFile (uint16_t division, std::initializer_list<TrackBytes> tracks)
{
    // Fixed layout that tests rely on: the length 6 ends at byte 7, format 1 is at 8 and 9, the
    // track count at 10 and 11, the division at 12 and 13, and the first track chunk starts at
    // byte 14.
    Bytes out { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 };
    TrackBytes::appendBigEndian (out, (uint32_t) tracks.size(), 2);
    TrackBytes::appendBigEndian (out, division, 2);
    for (const auto& t : tracks)
    {
        const auto c = t.chunk();
        out.insert (out.end(), c.begin(), c.end());
    }
    return out;
}

MidiImportResult read (const Bytes& bytes)
{
    return readMidiNotes (bytes.data(), bytes.size());
}

struct ExpectedNote
{
    int noteNumber;
    double startBeat;
    double lengthBeats;
    int velocity;
};

// A failed ASSERT leaves only this helper, not the calling test, so a loop over cases goes on with
// the next one. The size check must stay fatal because the loop indexes result.notes by the
// expected count.
void expectNotes (const std::vector<ExpectedNote>& expected, const MidiImportResult& result)
{
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    ASSERT_EQ (expected.size(), result.notes.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("note " + std::to_string (i));
        EXPECT_EQ (expected[i].noteNumber, result.notes[i].noteNumber);
        EXPECT_NEAR (expected[i].startBeat, result.notes[i].startBeat, 1e-9);
        EXPECT_NEAR (expected[i].lengthBeats, result.notes[i].lengthBeats, 1e-9);
        EXPECT_EQ (expected[i].velocity, result.notes[i].velocity);
        // noteOff writes a release velocity of 0, yet 64 is expected for every note, so the
        // importer must not pass the file's byte on.
        EXPECT_EQ (64, result.notes[i].releaseVelocity);
        EXPECT_TRUE (result.notes[i].pitchPoints.empty());
        EXPECT_TRUE (result.notes[i].pressurePoints.empty());
    }
}
} // namespace

TEST (MidiFileImport, NinetyBpmNoteOnTheSecondQuarterStartsAtBeatOne)
{
    // 480 ticks at 480 per quarter is beat 1 whatever the tempo. Going through seconds would take
    // 0.667 s at 90 bpm, which is beat 1.33 if counted at 120 bpm.
    const auto bytes = midiFile (480, { TrackBytes().tempo (0, 90.0).noteOn (480, 1, 60, 100).noteOff (480, 1, 60) });
    expectNotes ({ { 60, 1.0, 1.0, 100 } }, read (bytes));
}

TEST (MidiFileImport, NotesAfterATempoChangeStayOnTheQuarterNoteGrid)
{
    // The deltas add up to a tempo change at tick 192 and a second note from 288 to 336. Divided
    // by 96 that is beat 3.0 with length 0.5, with no trace of the tempo change.
    const auto bytes = midiFile (96, { TrackBytes()
                                           .tempo (0, 120.0)
                                           .noteOn (0, 1, 60, 90)
                                           .noteOff (96, 1, 60)
                                           .tempo (96, 60.0)
                                           .noteOn (96, 1, 62, 80)
                                           .noteOff (48, 1, 62) });
    expectNotes ({ { 60, 0.0, 1.0, 90 }, { 62, 3.0, 0.5, 80 } }, read (bytes));
}

TEST (MidiFileImport, TempoInALaterTrackDoesNotMovePositions)
{
    const auto bytes = midiFile (480, { TrackBytes().noteOn (960, 2, 40, 127).noteOff (240, 2, 40),
                                        TrackBytes().tempo (0, 200.0) });
    expectNotes ({ { 40, 2.0, 0.5, 127 } }, read (bytes));
}

// Restriking a sounding key ends the first note. In the first case the strikes are at ticks 0 and
// 480 and the note-offs at 960 and 1440: the first note ends at 480, the second at 960, and the
// last note-off has nothing left to end.
TEST (MidiFileImport, PairingFollowsChannelsKeysAndStrikeOrder)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        // Order counts, since expectNotes compares by index. Notes are listed by when they end
        // within a track, and a later track's notes follow even if they ended earlier.
        std::vector<ExpectedNote> expected;
    };

    // The minimum length is checked from both sides: 9 ticks of 1000 are 0.009 beat and become
    // 0.25, while 1 tick of 100 is exactly 0.01 and stays. A note-off in a later track can also
    // lie before the note's start; on at tick 960 and off at 0 would give -2 beats, so 0.25 is
    // used there too.
    const Case cases[] = {
        { "same key struck again before its note-off",
          midiFile (480, { TrackBytes().noteOn (0, 1, 60, 100).noteOn (480, 1, 60, 50).noteOff (480, 1, 60).noteOff (480, 1, 60) }),
          { { 60, 0.0, 1.0, 100 }, { 60, 1.0, 1.0, 50 } } },
        { "same key on two channels overlaps freely",
          midiFile (480, { TrackBytes().noteOn (0, 1, 60, 100).noteOn (240, 3, 60, 70).noteOff (240, 1, 60).noteOff (480, 3, 60) }),
          { { 60, 0.0, 1.0, 100 }, { 60, 0.5, 1.5, 70 } } },
        { "note-on with velocity 0 ends a note",
          midiFile (480, { TrackBytes().noteOn (0, 1, 64, 33).noteOn (960, 1, 64, 0) }),
          { { 64, 0.0, 2.0, 33 } } },
        { "note-off without a note-on adds nothing",
          midiFile (480, { TrackBytes().noteOff (0, 1, 60).noteOn (0, 1, 61, 100).noteOff (480, 1, 61) }),
          { { 61, 0.0, 1.0, 100 } } },
        { "note-on without a note-off adds nothing",
          midiFile (480, { TrackBytes().noteOn (0, 1, 60, 100).noteOn (0, 1, 61, 100).noteOff (480, 1, 61) }),
          { { 61, 0.0, 1.0, 100 } } },
        { "notes shorter than 0.01 beat get 0.25",
          midiFile (1000, { TrackBytes().noteOn (0, 1, 60, 100).noteOff (9, 1, 60) }),
          { { 60, 0.0, 0.25, 100 } } },
        { "a note of exactly 0.01 beat keeps its length",
          midiFile (100, { TrackBytes().noteOn (0, 1, 60, 100).noteOff (1, 1, 60) }),
          { { 60, 0.0, 0.01, 100 } } },
        { "a note-off in a later track ends a note of an earlier one",
          midiFile (480, { TrackBytes().noteOn (480, 1, 50, 100), TrackBytes().noteOff (1440, 1, 50) }),
          { { 50, 1.0, 2.0, 100 } } },
        { "a later track ending a note before its start gives 0.25",
          midiFile (480, { TrackBytes().noteOn (960, 1, 50, 100), TrackBytes().noteOff (0, 1, 50) }),
          { { 50, 2.0, 0.25, 100 } } },
        { "notes come in the order they ended, track by track",
          midiFile (480, { TrackBytes().noteOn (0, 1, 70, 100).noteOn (0, 1, 71, 100).noteOff (480, 1, 71).noteOff (480, 1, 70),
                           TrackBytes().noteOn (0, 1, 20, 100).noteOff (240, 1, 20) }),
          { { 71, 0.0, 1.0, 100 }, { 70, 0.0, 2.0, 100 }, { 20, 0.0, 0.5, 100 } } },
        // The framework's reader moves a tick's note-offs in front of its note-ons, so a note of
        // no length arrives with its note-off first.
        { "a note of no length gets 0.25",
          midiFile (480, { TrackBytes().noteOn (480, 1, 60, 100).noteOff (0, 1, 60) }),
          { { 60, 1.0, 0.25, 100 } } },
        { "a note of no length ended by a note-on with velocity 0 gets 0.25",
          midiFile (480, { TrackBytes().noteOn (480, 1, 60, 90).noteOn (0, 1, 60, 0) }),
          { { 60, 1.0, 0.25, 90 } } },
        { "a note of no length where a note of its key ends",
          midiFile (480, { TrackBytes().noteOn (0, 1, 60, 100).noteOff (480, 1, 60).noteOn (0, 1, 60, 80).noteOff (0, 1, 60) }),
          { { 60, 0.0, 1.0, 100 }, { 60, 1.0, 0.25, 80 } } },
        { "a note of no length before a later note of its key",
          midiFile (480, { TrackBytes().noteOn (480, 1, 60, 80).noteOff (0, 1, 60).noteOn (480, 1, 60, 100).noteOff (480, 1, 60) }),
          { { 60, 1.0, 0.25, 80 }, { 60, 2.0, 1.0, 100 } } },
        { "notes of no length on several keys and channels come in file order",
          midiFile (480, { TrackBytes().noteOn (480, 2, 64, 70).noteOff (0, 2, 64).noteOn (0, 1, 62, 60).noteOff (0, 1, 62)
                               .noteOn (480, 1, 40, 50).noteOff (0, 1, 40) }),
          { { 64, 1.0, 0.25, 70 }, { 62, 1.0, 0.25, 60 }, { 40, 2.0, 0.25, 50 } } },
        { "a note-off that ends nothing leaves a note struck at its tick its length",
          midiFile (480, { TrackBytes().noteOff (480, 1, 60).noteOn (0, 1, 60, 100).noteOff (480, 1, 60) }),
          { { 60, 1.0, 1.0, 100 } } },
        { "events with a data byte above 127 are no notes",
          midiFile (480, { TrackBytes().event (0, { 0x90, 0xc8, 100 }).event (480, { 0x80, 0xc8, 0 })
                                .event (0, { 0x90, 60, 0xff }).noteOff (480, 1, 60) }),
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectNotes (c.expected, read (c.bytes));
    }
}

TEST (MidiFileImport, SmpteFilesAreReadThroughSecondsAtTheFirstTempo)
{
    // 25 frames per second, 40 ticks per frame: 1000 ticks a second.
    auto bytes = midiFile (0, { TrackBytes().tempo (0, 80.0).noteOn (3000, 1, 60, 100).noteOff (1500, 1, 60) });
    // A negative high byte marks the division as SMPTE, with the frame rate negated, and the low
    // byte holds the ticks per frame. Tick 3000 is then 3 s, and at 80 bpm (0.75 s per beat) that
    // is beat 4; 1500 ticks make 2 beats.
    bytes[12] = (uint8_t) -25;
    bytes[13] = 40;
    expectNotes ({ { 60, 4.0, 2.0, 100 } }, read (bytes));
}

TEST (MidiFileImport, FilesWithoutUsableTimingAreRefused)
{
    struct Case
    {
        const char* name;
        uint8_t divisionHigh, divisionLow;
    };
    // Either division leaves a tick without a duration, so no position can be worked out and the
    // whole file has to be refused, although its track is well formed.
    const Case cases[] = {
        { "zero ticks per quarter note", 0, 0 },
        { "SMPTE with zero ticks per frame", (uint8_t) -25, 0 },
    };

    for (const auto& c : cases)
    {
        auto bytes = midiFile (0, { TrackBytes().noteOn (0, 1, 60, 100).noteOff (480, 1, 60) });
        bytes[12] = c.divisionHigh;
        bytes[13] = c.divisionLow;
        const auto result = read (bytes);
        EXPECT_FALSE (result.error.isEmpty()) << c.name;
        EXPECT_TRUE (result.notes.empty()) << c.name;
    }
}

TEST (MidiFileImport, DamagedFilesGiveAnErrorAndNoNotes)
{
    const auto valid = midiFile (480, { TrackBytes().noteOn (0, 1, 60, 100).noteOff (480, 1, 60) });

    // The track body is 13 bytes long. Cutting 5 leaves 8 under a length field that still says 13.
    // Byte 21 is the low byte of that field, so 0x7f claims 127 bytes. The lambda patches a copy
    // and leaves the valid file for the other cases.
    const std::pair<const char*, Bytes> cases[] = {
        { "empty", {} },
        { "text", Bytes { 'h', 'e', 'l', 'l', 'o' } },
        { "header only", Bytes (valid.begin(), valid.begin() + 14) },
        { "cut inside the track", Bytes (valid.begin(), valid.end() - 5) },
        { "track longer than the file", [&] { auto b = valid; b[21] = 0x7f; return b; }() },
    };

    for (const auto& c : cases)
    {
        const auto result = read (c.second);
        EXPECT_FALSE (result.error.isEmpty()) << c.first;
        EXPECT_TRUE (result.notes.empty()) << c.first;
    }
}

TEST (MidiFileImport, RandomBytesNeverCrashTheReader)
{
    const auto valid = midiFile (480, { TrackBytes().tempo (0, 100.0).noteOn (0, 1, 60, 100).noteOn (10, 2, 61, 90)
                                            .noteOff (470, 1, 60).noteOff (5, 2, 61),
                                        TrackBytes().noteOn (0, 3, 70, 1).noteOff (1, 3, 70) });
    // The fixed seed makes every run damage the same bytes, so a failing round can be repeated.
    juce::Random random (99);

    for (int round = 0; round < 3000; ++round)
    {
        auto bytes = valid;
        const int changes = 1 + random.nextInt (6);
        for (int i = 0; i < changes; ++i)
            bytes[(size_t) random.nextInt ((int) bytes.size())] = (uint8_t) random.nextInt (256);

        // The range refers to a member of the temporary result, which keeps the whole result alive
        // for the loop. The error is not checked, since a changed file may be refused or still
        // readable; only notes that do come out must be in range. Velocity starts at 1 because a
        // note-on with 0 is a note-off.
        for (const auto& n : read (bytes).notes)
        {
            ASSERT_GE (n.noteNumber, 0);
            ASSERT_LE (n.noteNumber, 127);
            ASSERT_GE (n.velocity, 1);
            ASSERT_LE (n.velocity, 127);
        }
    }
}

TEST (MidiFileImport, NotesBeyondTheLimitAreCut)
{
    TrackBytes track;
    // The <= writes one note more than the limit, the smallest file that must be cut. Being cut is
    // reported by the truncated flag and not as an error.
    for (size_t i = 0; i <= MidiImportLimits::maxNotes; ++i)
        track.noteOn (0, 1, 60, 100).noteOff (1, 1, 60);

    const auto result = read (midiFile (480, { track }));
    ASSERT_TRUE (result.error.isEmpty());
    EXPECT_EQ (MidiImportLimits::maxNotes, result.notes.size());
    EXPECT_TRUE (result.truncated);
}

class NoteFileReading : public ::testing::Test
{
protected:
    juce::File folder;

    void SetUp() override
    {
        // createTempFile only picks an unused name; the directory exists once createDirectory has
        // run. Each test gets its own folder, so file names can repeat between tests.
        folder = juce::File::createTempFile ("notes");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const char* name, const Bytes& bytes)
    {
        const auto f = folder.getChildFile (name);
        f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }
};

TEST_F (NoteFileReading, ExtensionChoosesTheReader)
{
    const auto json = notesToMpeJson ({ NoteData() }, {}).toStdString();
    const Bytes jsonBytes (json.begin(), json.end());
    const auto midi = midiFile (480, { TrackBytes().noteOn (0, 1, 48, 100).noteOff (480, 1, 48) });

    // Contents are paired freely with names, which shows that the name decides: the same JSON text
    // is read as .mpe in either case but refused as .json, and of "take.mpe.mid" only the last
    // extension counts.
    struct Case
    {
        const char* name;
        const Bytes* bytes;
        size_t expectedNotes;
        int expectedNoteNumber;
    };
    const Case cases[] = {
        { "take.mpe", &jsonBytes, 1, 60 },
        { "take.MPE", &jsonBytes, 1, 60 },
        { "take.json", &jsonBytes, 0, 0 },
        { "take.mid", &midi, 1, 48 },
        { "take.midi", &midi, 1, 48 },
        { "take.mpe.mid", &midi, 1, 48 },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto notes = readNoteFile (write (c.name, *c.bytes), &error);
        // Fatal, because notes[0] is read below. A row with no expected notes must come with an
        // error message, and its note number is not looked at.
        ASSERT_EQ (c.expectedNotes, notes.size()) << c.name;
        if (c.expectedNotes > 0)
            EXPECT_EQ (c.expectedNoteNumber, notes[0].noteNumber) << c.name;
        else
            EXPECT_TRUE (error.isNotEmpty()) << c.name;
    }
}

TEST_F (NoteFileReading, MissingFileGivesAnError)
{
    juce::String error;
    // The folder exists but the file was never written. An empty list could also mean a file
    // without notes, so the message has to tell the two apart.
    EXPECT_TRUE (readNoteFile (folder.getChildFile ("gone.mid"), &error).empty());
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_TRUE (readNoteFile (folder.getChildFile ("gone.mpe"), &error).empty());
    EXPECT_TRUE (error.isNotEmpty());
}
