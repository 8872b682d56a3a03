/*
 * Checks the way from a note list to MIDI bytes, and the folder and save steps around it. The
 * tests of note events go through events, which exports to memory, parses the bytes with smf::read
 * and returns the events in file order, to be compared with lists written by hand or built by
 * noteEvents. Tests that need files of their own use a fixture that creates a scratch folder and
 * deletes it afterwards. A derived fixture also redirects TMPDIR and puts it back before the
 * folder goes. The tick numbers rest on 480 ticks a beat.
 */
#include "formats/MidiExport.h"

#include "formats/MidiFileImport.h"
#include "platform/PrivateTempFolder.h"
#include "tests/support/Points.h"
#include "tests/support/SmfBytes.h"
#include "editor/FileCommands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;


// The bytes are copied because the stream's buffer goes away with the stream. The 1 is the MIDI
// file type, which appears in the header as 00 01.
Bytes fileBytes (const NoteList& notes)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (buildExportMidiFile (notes).writeTo (out, 1));
    const auto* data = static_cast<const uint8_t*> (out.getData());
    return Bytes (data, data + out.getDataSize());
}

// One note event of the export: tick, true for note-on, note number, velocity.
struct Event
{
    int tick;
    bool on;
    int noteNumber;
    int velocity;

    // Lets gtest compare whole event lists; the stream operator below makes a failure readable,
    // for example as "on 60 v100 @0".
    bool operator== (const Event& other) const
    {
        return tick == other.tick && on == other.on && noteNumber == other.noteNumber && velocity == other.velocity;
    }
};

std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << (e.on ? "on " : "off ") << e.noteNumber << " v" << e.velocity << " @" << e.tick;
}

// The note events of the written file, as a player sending them in file order meets them.
std::vector<Event> events (const NoteList& notes)
{
    const auto bytes = fileBytes (notes);
    const auto file = smf::read (bytes.data(), bytes.size());
    EXPECT_TRUE (file.has_value()) << "the export is no complete MIDI file";
    // A failed EXPECT does not stop the function, so this keeps the code below from reading an
    // empty optional.
    if (! file)
        return {};

    EXPECT_EQ (1, file->tracks);
    std::vector<Event> result;
    for (const auto& e : file->notes)
    {
        EXPECT_EQ (1, e.channel);
        result.push_back ({ (int) e.tick, e.on, e.noteNumber, e.velocity });
    }
    return result;
}

// Puts each note-off straight after its note-on, which suits notes that do not overlap; cases with
// interleaved notes list their events by hand. Note-offs carry velocity 0.
std::vector<Event> noteEvents (std::initializer_list<std::tuple<int, int, int, int>> notes)
{
    // (note number, velocity, on tick, off tick) in the order the events are expected.
    std::vector<Event> result;
    for (const auto& [n, v, onTick, offTick] : notes)
    {
        result.push_back ({ onTick, true, n, v });
        result.push_back ({ offTick, false, n, 0 });
    }
    return result;
}

// Gives each test a folder of its own. createTempFile only picks an unused name, so SetUp still
// has to create the directory.
class ScratchFolder : public ::testing::Test
{
protected:
    juce::File folder;

    void SetUp() override
    {
        folder = juce::File::createTempFile ("export");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }
};

mode_t permissionsOf (const juce::File& f)
{
    // lstat looks at the entry itself, not at what a link points to, so a link cannot pass with
    // the mode of its target.
    struct stat info {};
    EXPECT_EQ (0, ::lstat (f.getFullPathName().toRawUTF8(), &info));
    // Drops the file type and special bits, leaving a value such as 0700 that compares directly.
    return info.st_mode & 0777;
}

uid_t ownerOf (const juce::File& f)
{
    struct stat info {};
    EXPECT_EQ (0, ::lstat (f.getFullPathName().toRawUTF8(), &info));
    return info.st_uid;
}
} // namespace

TEST (MidiExport, SingleNoteGivesTheThirtyFiveByteFile)
{
    // The size is 14 bytes of header, 8 of track header and 0x0d = 13 of events, 35 in all. 0x01e0
    // is 480 ticks a beat. The note-off waits 0x83 0x60, which is 3 x 128 + 96 = 480 ticks, and
    // 0x64 is makeNote's default velocity of 100.
    const Bytes expected { 0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x01, 0xe0,
                           0x4d, 0x54, 0x72, 0x6b, 0x00, 0x00, 0x00, 0x0d,
                           0x00, 0x90, 0x3c, 0x64,
                           0x83, 0x60, 0x80, 0x3c, 0x00,
                           0x00, 0xff, 0x2f, 0x00 };
    EXPECT_EQ (expected, fileBytes ({ makeNote (60, 0.0, 1.0) }));
}

TEST (MidiExport, AllNotesGhostedGiveAnEmptyTrack)
{
    auto ghost = makeNote (60, 0.0, 1.0);
    ghost.ghosted = true;

    // Only the end-of-track event is left, so the track length is 4. The result is still a
    // complete MIDI file, of 26 bytes.
    const Bytes expected { 0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x01, 0xe0,
                           0x4d, 0x54, 0x72, 0x6b, 0x00, 0x00, 0x00, 0x04, 0x00, 0xff, 0x2f, 0x00 };
    EXPECT_EQ (expected, fileBytes ({ ghost, ghost }));
}

// A bent note is sampled along its curve, and each stretch that rounds to one semitone is exported
// as a note of its own. The cases cover this, the value limits and the order of events that share
// a tick.
TEST (MidiExport, NotesBecomeChannelOneEvents)
{
    auto ghost = makeNote (70, 0.0, 1.0);
    ghost.ghosted = true;

    auto rising = makeNote (60, 0.0, 1.0);
    rising.pitchPoints = { pt (0.0, 0.0), pt (1.0, 2.0) };

    // Two points at 0.5 make a vertical jump. The sample at 0.5 still reads the lower value, so
    // the new pitch starts one sample later.
    auto stepHalfWay = makeNote (60, 0.0, 1.0);
    stepHalfWay.pitchPoints = { pt (0.0, 0.0), pt (0.5, 0.0), pt (0.5, 2.0), pt (1.0, 2.0) };

    // Changes between the eighth sample (0.35) and the ninth (0.4).
    auto ninthSample = makeNote (60, 0.0, 1.0);
    // The pitch moves between two samples, so the new run starts at the next one, 8 x 24 = tick
    // 192, and not at 0.38 where the curve moves.
    ninthSample.pitchPoints = { pt (0.0, 0.0), pt (0.38, 0.0), pt (0.3801, 1.0), pt (1.0, 1.0) };

    // The curve stays between -0.4 and 0.4, which rounds to 0 all along, so one unbroken note is
    // expected.
    auto nearlyFlat = makeNote (60, 2.0, 1.0);
    nearlyFlat.pitchPoints = { pt (0.0, -0.4), pt (1.0, 0.4) };

    // A bent note without length gives no events at all, unlike an unbent one, which still gets a
    // note-on and a note-off at its tick.
    auto zeroLengthBent = makeNote (60, 1.0, 0.0);
    zeroLengthBent.pitchPoints = { pt (0.0, 3.0) };

    struct Case
    {
        const char* name;
        NoteList notes;
        std::vector<Event> expected;
    };

    // Values out of range are limited, not dropped. Velocity stays at 1 or more because a note-on
    // with velocity 0 means note-off in MIDI. At a shared tick a key's pending note-off goes
    // before its next note-on, but a note that starts and ends on one tick keeps its own note-on
    // first. A length of 0.001 beat is 0.48 tick, so from beat 1 both ends are cut to tick 480 and
    // the note falls under that second rule.
    const Case cases[] = {
        { "plain note", { makeNote (64, 1.0, 0.5, 90) }, noteEvents ({ { 64, 90, 480, 720 } }) },
        { "ghosted notes are left out", { ghost, makeNote (62, 0.0, 1.0) }, noteEvents ({ { 62, 100, 0, 480 } }) },
        // 61 from 0.25 (offset 0.5 rounds up), 62 from 0.75 (offset 1.5).
        { "rising curve", { rising }, noteEvents ({ { 60, 100, 0, 120 }, { 61, 100, 120, 360 }, { 62, 100, 360, 480 } }) },
        // The first sample past the step lies at 0.55: eleven steps of 24 ticks.
        { "curve stepping to +2 half way", { stepHalfWay }, noteEvents ({ { 60, 100, 0, 264 }, { 62, 100, 264, 480 } }) },
        { "run starting at the ninth sample", { ninthSample }, noteEvents ({ { 60, 100, 0, 192 }, { 61, 100, 192, 480 } }) },
        { "curve rounding to one semitone throughout", { nearlyFlat }, noteEvents ({ { 60, 100, 960, 1440 } }) },
        { "bent note of length 0", { zeroLengthBent }, {} },
        { "velocity 0 becomes 1", { makeNote (60, 0.0, 1.0, 0) }, noteEvents ({ { 60, 1, 0, 480 } }) },
        { "velocity 200 becomes 127", { makeNote (60, 0.0, 1.0, 200) }, noteEvents ({ { 60, 127, 0, 480 } }) },
        { "note 130 becomes 127", { makeNote (130, 0.0, 1.0) }, noteEvents ({ { 127, 100, 0, 480 } }) },
        { "note -3 becomes 0", { makeNote (-3, 0.0, 1.0) }, noteEvents ({ { 0, 100, 0, 480 } }) },
        { "ticks are truncated", { makeNote (60, 0.0005, 1.0) }, noteEvents ({ { 60, 100, 0, 480 } }) },
        { "length 0 keeps on before off", { makeNote (60, 1.0, 0.0) }, noteEvents ({ { 60, 100, 480, 480 } }) },
        { "negative length acts as zero", { makeNote (60, 1.0, -0.5) }, noteEvents ({ { 60, 100, 480, 480 } }) },
        { "touching notes keep their order",
          { makeNote (60, 0.0, 1.0), makeNote (60, 1.0, 1.0) },
          noteEvents ({ { 60, 100, 0, 480 }, { 60, 100, 480, 960 } }) },
        { "events are ordered by time across notes",
          { makeNote (72, 2.0, 1.0), makeNote (48, 0.0, 3.0) },
          { { 0, true, 48, 100 }, { 960, true, 72, 100 }, { 1440, false, 72, 0 }, { 1440, false, 48, 0 } } },
        // At one tick a key is let go before it is struck again, whatever order the notes are in.
        { "touching notes of one key, the later one made first",
          { makeNote (64, 6.0, 2.0), makeNote (64, 4.0, 2.0) },
          { { 1920, true, 64, 100 }, { 2880, false, 64, 0 }, { 2880, true, 64, 100 }, { 3840, false, 64, 0 } } },
        { "a note ending where a bent note's run of its pitch starts",
          { stepHalfWay, makeNote (62, 0.0, 0.55) },
          { { 0, true, 60, 100 }, { 0, true, 62, 100 }, { 264, false, 60, 0 }, { 264, false, 62, 0 },
            { 264, true, 62, 100 }, { 480, false, 62, 0 } } },
        { "a note starting where a bent note's run of its pitch ends",
          { makeNote (62, 1.0, 1.0), stepHalfWay },
          { { 0, true, 60, 100 }, { 264, false, 60, 0 }, { 264, true, 62, 100 }, { 480, false, 62, 0 },
            { 480, true, 62, 100 }, { 960, false, 62, 0 } } },
        { "a note of length 0 between touching notes of its key",
          { makeNote (60, 1.0, 1.0), makeNote (60, 1.0, 0.0), makeNote (60, 0.0, 1.0) },
          { { 0, true, 60, 100 }, { 480, false, 60, 0 }, { 480, true, 60, 100 }, { 480, false, 60, 0 },
            { 480, true, 60, 100 }, { 960, false, 60, 0 } } },
        { "notes of length 0 at one tick each keep their note-on before their note-off",
          { makeNote (60, 1.0, 0.0), makeNote (62, 1.0, 0.0) },
          noteEvents ({ { 60, 100, 480, 480 }, { 62, 100, 480, 480 } }) },
        { "a note shorter than one tick",
          { makeNote (60, 1.0, 0.001), makeNote (60, 0.0, 1.0) },
          noteEvents ({ { 60, 100, 0, 480 }, { 60, 100, 480, 480 } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.expected, events (c.notes));
    }
}

// A bent note exports the same runs wherever it lies: moved over many starts (each, and each end, a
// whole number of ticks, so nothing rounds at its edges), its events are those at the first start,
// shifted.
// Runs of one tick that nobody drew came from samples summed onto the start, which drifted with
// it and could fall a rounding short of the note's end.
TEST (MidiExport, ABentNoteExportsTheSameRunsWhereverItLies)
{
    // The curve drops 6.1 semitones within the last 0.4 of half a beat. That is 96 ticks, room for
    // just a few samples of 24 ticks, so the runs are short and sensitive to rounding.
    auto fallingEnd = makeNote (70, 0.0, 0.5);
    fallingEnd.pitchPoints = { pt (0.0, 0.0), pt (0.6, -0.2), pt (1.0, -6.3) };
    auto wavy = makeNote (62, 0.0, 3.375);
    // Thirteen points alternate in sign and grow in height, from 0.3 through -0.5 up to 2.7, so
    // the pitch crosses semitone borders in both directions.
    for (int i = 0; i <= 12; ++i)
        wavy.pitchPoints.push_back (pt (i / 12.0, (i % 2 == 0 ? 1.0 : -1.0) * (0.3 + 0.2 * i)));
    auto steps = makeNote (60, 0.0, 1.0);
    steps.pitchPoints = { pt (0.0, 0.0), pt (0.5, 0.0), pt (0.5, 2.0), pt (1.0, 2.0) };

    const std::pair<const char*, NoteData> shapes[] = { { "falling to -6 at its end", fallingEnd },
                                                        { "wavy over 3.375 beats", wavy },
                                                        { "stepping half way", steps } };
    for (const auto& [name, shape] : shapes)
    {
        // Holds note-on and note-off in turn, since the runs of a single note follow one another.
        // The length check after the loop relies on this when it steps in pairs.
        std::vector<Event> first;
        int firstTick = 0;
        // Every 1/32 beat (15 ticks) over 40 beats.
        for (int k = 0; k <= 32 * 40; ++k)
        {
            auto note = shape;
            // Multiples of 1/32 are exact in a double and 480 / 32 is 15, so subtracting the start
            // tick brings each export back to tick 0 without rounding.
            note.startBeat = k / 32.0;
            const int startTick = 15 * k;
            auto got = events ({ note });
            ASSERT_FALSE (got.empty()) << name;
            for (auto& e : got)
                e.tick -= startTick;
            if (k == 0)
            {
                // The export at beat 0 is the pattern for the 1280 later starts.
                first = got;
                firstTick = startTick;
                continue;
            }
            ASSERT_EQ (first, got) << name << ": at beat " << note.startBeat << " against beat " << firstTick / 480.0;
        }
        // No run is shorter than a sample step unless the note's own end cuts it.
        for (size_t i = 0; i + 1 < first.size(); i += 2)
            if (first[i + 1].tick != beatToExportTick (shape.lengthBeats))
                EXPECT_GE (first[i + 1].tick - first[i].tick, 24) << name << ": a run of " << first[i].noteNumber;
    }
}

TEST (MidiExport, BeatsBecomeTicksInsideTheFilesRange)
{
    // Fractions are cut, not rounded: the double just below 0.4 gives 191, not 192. Negative beats
    // and NaN become 0, and huge or infinite ones stop at 0x0fffffff, the largest number a
    // four-byte MIDI variable-length quantity holds. Converting NaN or such large values straight
    // to int would be undefined behaviour.
    const std::pair<double, int> cases[] = {
        { 0.0, 0 },
        { 1.0, 480 },
        { 0.0005, 0 },
        { 0.39999999999999997, 191 },
        { -2.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), 0x0fffffff },
        { 1.0e12, 0x0fffffff },
    };

    for (const auto& [beat, tick] : cases)
        EXPECT_EQ (tick, beatToExportTick (beat)) << beat;
}

TEST (MidiExport, ExportedNotesReadBackAsTheSameNotes)
{
    // Starts and lengths are whole ticks, for example 10.125 x 480 = 4860, so the round trip loses
    // nothing and the beats can be compared as doubles.
    const NoteList notes { makeNote (60, 0.0, 1.0, 100), makeNote (64, 0.5, 0.25, 30),
                           makeNote (67, 3.0, 2.5, 127), makeNote (12, 10.125, 0.125, 1) };

    const auto bytes = fileBytes (notes);
    const auto read = readMidiNotes (bytes.data(), bytes.size());
    ASSERT_TRUE (read.error.isEmpty()) << read.error;
    ASSERT_EQ (notes.size(), read.notes.size());

    // The reader lists notes in the order they end.
    const size_t order[] = { 1, 0, 2, 3 };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        // The notes end at beats 1.0, 0.75, 5.5 and 10.25, so the second one is read back first.
        const auto& expected = notes[order[i]];
        SCOPED_TRACE ("note " + std::to_string (expected.noteNumber));
        EXPECT_EQ (expected.noteNumber, read.notes[i].noteNumber);
        EXPECT_DOUBLE_EQ (expected.startBeat, read.notes[i].startBeat);
        EXPECT_DOUBLE_EQ (expected.lengthBeats, read.notes[i].lengthBeats);
        EXPECT_EQ (expected.velocity, read.notes[i].velocity);
    }
}

TEST (MidiExport, EmptyDocumentWritesNothing)
{
    // An empty path does not have to mean failure: with no notes the error text stays empty too,
    // and that is how a caller tells the two apart.
    juce::String error;
    EXPECT_TRUE (exportNotesToTempMidiFile ({}, &error).isEmpty());
    EXPECT_TRUE (error.isEmpty());
}

TEST (MidiExport, TemporaryFileLandsInThePrivateFolder)
{
    juce::String error;
    const auto path = exportNotesToTempMidiFile ({ makeNote (60, 0.0, 1.0) }, &error);
    ASSERT_TRUE (path.isNotEmpty()) << error;

    const juce::File file (path);
    const auto folder = file.getParentDirectory();
    EXPECT_EQ (juce::String ("Kestrelune_export.mid"), file.getFileName());
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::tempDirectory), folder.getParentDirectory());
    // The effective user id is part of the name, so users who share a temporary directory get
    // separate folders.
    EXPECT_EQ ("Kestrelune-" + juce::String ((juce::int64) ::geteuid()), folder.getFileName());
    EXPECT_EQ ((mode_t) 0700, permissionsOf (folder));
    EXPECT_EQ (::geteuid(), ownerOf (folder));
    EXPECT_FALSE (folder.isSymbolicLink());

    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    const auto expected = fileBytes ({ makeNote (60, 0.0, 1.0) });
    EXPECT_EQ (expected, Bytes (static_cast<const uint8_t*> (data.getData()),
                                static_cast<const uint8_t*> (data.getData()) + data.getSize()));

    // A second export replaces the file in place.
    EXPECT_EQ (path, exportNotesToTempMidiFile ({ makeNote (61, 0.0, 2.0) }));
    // One note is read back, not two, so the second export replaced the earlier content and added
    // nothing to it.
    const auto reread = readMidiNotesFromFile (file);
    ASSERT_EQ (1u, reread.notes.size());
    EXPECT_EQ (61, reread.notes[0].noteNumber);
}

TEST_F (ScratchFolder, PrivateFolderIsCreatedOwnerOnly)
{
    const auto privateFolder = folder.getChildFile ("private");
    ASSERT_TRUE (preparePrivateFolder (privateFolder).wasOk());
    EXPECT_TRUE (privateFolder.isDirectory());
    EXPECT_EQ ((mode_t) 0700, permissionsOf (privateFolder));

    // The user's own folder left open to others is closed again.
    ASSERT_EQ (0, ::chmod (privateFolder.getFullPathName().toRawUTF8(), 0777));
    // An existing folder is accepted and its mode tightened from 0777 to 0700, so the call can be
    // repeated on the same folder.
    ASSERT_TRUE (preparePrivateFolder (privateFolder).wasOk());
    EXPECT_EQ ((mode_t) 0700, permissionsOf (privateFolder));
}

TEST_F (ScratchFolder, PrivateFolderRefusesLinksFilesAndOtherUsersFolders)
{
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());

    const auto link = folder.getChildFile ("link");
    // The link leads to a real folder of the same user, so the refusal has to come from its being
    // a link.
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));
    EXPECT_TRUE (preparePrivateFolder (link).failed());

    const auto plainFile = folder.getChildFile ("file");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    EXPECT_TRUE (preparePrivateFolder (plainFile).failed());

    const auto foreign = folder.getChildFile ("foreign");
    ASSERT_TRUE (foreign.createDirectory().wasOk());
    // A group of -1 leaves the group as it is, and the offset only has to give an id other than
    // the current one. Without root the call fails and the test is reported as skipped, though the
    // link and file checks above have run by then.
    if (::chown (foreign.getFullPathName().toRawUTF8(), ::geteuid() + 4242, (gid_t) -1) != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    EXPECT_TRUE (preparePrivateFolder (foreign).failed());
}

// The system's temporary folder is taken from TMPDIR here; the fixture points it at a scratch
// folder in which another "user" has planted a link under the private folder's name.
class PlantedTempFolder : public ScratchFolder
{
protected:
    // A copy, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    std::string savedTmpDir;
    // Tells an unset variable from one set to an empty text, so that TearDown can bring back
    // either state.
    bool hadTmpDir = false;

    void SetUp() override
    {
        // Has to come first: the scratch folder is created in the usual temporary folder, and only
        // then can TMPDIR point to it.
        ScratchFolder::SetUp();
        if (const char* old = std::getenv ("TMPDIR"))
        {
            hadTmpDir = true;
            savedTmpDir = old;
        }
        ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        // The environment belongs to the whole process. Without this, later tests would look for
        // temporary files in a folder that has been deleted.
        if (hadTmpDir)
            ::setenv ("TMPDIR", savedTmpDir.c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
        ScratchFolder::TearDown();
    }
};

TEST_F (PlantedTempFolder, ExportRefusesAPlantedLinkAndSaysWhy)
{
    const auto target = folder.getChildFile ("attacker");
    ASSERT_TRUE (target.createDirectory().wasOk());
    // This is the name the export itself works out for its folder, so it meets the link instead of
    // creating a directory.
    const auto planted = folder.getChildFile ("Kestrelune-" + juce::String ((juce::int64) ::geteuid()));
    ASSERT_TRUE (target.createSymbolicLink (planted, true));

    juce::String error;
    EXPECT_TRUE (exportNotesToTempMidiFile ({ makeNote (60, 0.0, 1.0) }, &error).isEmpty());
    EXPECT_TRUE (error.isNotEmpty());
    // The refusal has to come before any writing, so nothing may have arrived in the folder behind
    // the link.
    EXPECT_EQ (0, target.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
}

TEST_F (ScratchFolder, WritingReplacesTheTargetAndReportsFailure)
{
    const auto target = folder.getChildFile ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_TRUE (writeExportMidiFile ({ makeNote (60, 0.0, 1.0) }, target).wasOk());
    // 35 bytes is the size of the single-note file. The folder must then hold one entry, so no
    // helper file may be left beside the target.
    EXPECT_EQ (35, target.getSize());
    EXPECT_EQ (1, folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));

    // The parent folder does not exist, which must come back as a failed result.
    const auto unreachable = folder.getChildFile ("missing").getChildFile ("song.mid");
    EXPECT_TRUE (writeExportMidiFile ({ makeNote (60, 0.0, 1.0) }, unreachable).failed());
}

TEST_F (ScratchFolder, SavingTheExportCopiesItOverTheChosenFile)
{
    const auto exported = folder.getChildFile ("Kestrelune_export.mid");
    ASSERT_TRUE (writeExportMidiFile ({ makeNote (60, 0.0, 1.0) }, exported).wasOk());

    const auto chosen = folder.getChildFile ("song.mid");
    ASSERT_TRUE (chosen.replaceWithText ("an older song"));
    ASSERT_TRUE (saveMidiExportAs (exported, chosen).wasOk());
    EXPECT_TRUE (chosen.hasIdenticalContentTo (exported));

    // Source and target are the same file here. The call has to succeed and leave the 35 bytes in
    // place, where deleting the target before copying would lose them.
    EXPECT_TRUE (saveMidiExportAs (exported, exported).wasOk());
    EXPECT_EQ (35, exported.getSize());

    // A missing source must fail without changing the chosen file, which still holds the export
    // saved above.
    const auto missing = folder.getChildFile ("never-written.mid");
    EXPECT_TRUE (saveMidiExportAs (missing, chosen).failed());
    EXPECT_TRUE (chosen.hasIdenticalContentTo (exported));
}

TEST (MidiExport, SaveNamesGetTheMidExtension)
{
    // The extension is compared without regard to case, so .MID stays as written. Other extensions
    // are replaced, not added to: song.midi becomes song.mid, not song.midi.mid.
    const std::pair<const char*, const char*> cases[] = {
        { "/music/song", "/music/song.mid" },
        { "/music/song.midi", "/music/song.mid" },
        { "/music/song.MID", "/music/song.MID" },
        { "/music/song.mpe", "/music/song.mid" },
    };

    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ (juce::String (expected), withSaveExtension (juce::File (chosen), ".mid").getFullPathName()) << chosen;
}
