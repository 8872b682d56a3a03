/*
 * Plays note lists through MpeRenderer block by block and compares the MIDI that comes out,
 * message for message, with streams built by hand. A Session keeps one renderer alive over several
 * blocks, so the order of render, stop and setter calls in a test is the scenario itself: voices,
 * sent configuration and play position carry over from call to call. Helpers such as
 * zoneConfiguration and noteStart spell out the messages the renderer is expected to open with and
 * to start a note with. The last tests hold PlaybackIndex against a plain walk of the note list,
 * and a replaced operator new lets one test count allocations.
 */
#include "engine/MpeRenderer.h"
#include "engine/PlaybackIndex.h"

#include "MidiTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>

//==============================================================================
// Allocation probe: counts operator new calls made on the test thread while switched on.
// Weak, so that a stronger replacement elsewhere in the binary wins; the test that uses it
// checks first that the probe really counts and skips itself otherwise.
namespace
{
// Per thread, so allocations made by other threads while the switch is on are not counted.
thread_local bool countAllocations = false;
thread_local long allocationCount = 0;
} // namespace

// The library's default operator new[] forwards here, so array allocations are counted as well.
__attribute__ ((weak)) void* operator new (std::size_t size)
{
    if (countAllocations)
        ++allocationCount;
    // Asks for at least one byte: malloc (0) may return null, which would be taken for a failed
    // allocation, while operator new has to return a valid pointer even for size 0.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

namespace
{
using namespace midi_test;

// Fields not set here keep NoteData's defaults, and the tests lean on them: a note made this way
// is expected to be struck with velocity 100 and released with 0.
NoteData makeNote (int id, int noteNumber, double start, double length)
{
    NoteData note;
    note.id = id;
    note.noteNumber = noteNumber;
    note.startBeat = start;
    note.lengthBeats = length;
    return note;
}

// A single point holds its value for the whole note, so such a curve sends nothing after the note
// has started.
PointList flat (double value) { return { PitchPoint { 0.0, value } }; }
// Point times are fractions of the note's length, not beats. On a two-beat note, ramp (0, 12)
// gives 3 half a beat in: 0.5 / 2 = 0.25, times 12.
PointList ramp (double from, double to) { return { PitchPoint { 0.0, from }, PitchPoint { 1.0, to } }; }

// One renderer and its output buffer, rendering block after block.
struct Session
{
    MpeRenderer renderer;
    juce::MidiBuffer out;

    // Reserves 256 KiB up front, so that adding events does not grow the buffer while
    // RenderingAllocatesNothing is counting.
    Session() { out.ensureSize (1 << 18); }

    std::vector<Event> render (const NoteList& notes, double start, double end, int samples = 512, bool playing = true)
    {
        // renderBlock adds to what the buffer holds, so without this the result would include the
        // previous block's events. The loop wrap test uses that on purpose and calls the renderer
        // directly.
        out.clear();
        renderer.renderBlock (out, notes, start, end, samples, playing);
        return readEvents (out);
    }

    // A block with playing off. The empty list and the zero positions do not matter to the tests
    // that use it, which look at how the held voices end.
    std::vector<Event> stop (int samples = 512) { return render ({}, 0.0, 0.0, samples, false); }
};

// Bend range for the member channels 2 to 15: controllers 0x65 and 0x64 select registered
// parameter 0, then 0x06 carries the semitones and 0x26 the zero fraction. That makes 14 * 4 = 56
// messages, ordered by channel, all at sample 0.
std::vector<Event> bendSensitivity (int range)
{
    std::vector<Event> events;
    for (int channel = 2; channel <= 15; ++channel)
    {
        events.push_back (controller (0, channel, 0x65, 0));
        events.push_back (controller (0, channel, 0x64, 0));
        events.push_back (controller (0, channel, 0x06, range));
        events.push_back (controller (0, channel, 0x26, 0));
    }
    return events;
}

// What the first playing block opens with: the lower-zone configuration on channel 1, every
// member channel's bend range, and a centred bend on channel 1.
std::vector<Event> zoneConfiguration (int range)
{
    // Registered parameter 6 with the value 0x0E assigns 14 member channels, which is also the
    // largest number of voices. With the 56 range messages and the bend on channel 1, the whole
    // opening is 4 + 56 + 1 = 61 messages.
    std::vector<Event> events { controller (0, 1, 0x65, 0x00), controller (0, 1, 0x64, 0x06),
                                controller (0, 1, 0x06, 0x0E), controller (0, 1, 0x26, 0x00) };
    for (const auto& e : bendSensitivity (range))
        events.push_back (e);
    events.push_back (pitchBend (0, 1, 8192));
    return events;
}

std::vector<Event> atSample (const std::vector<Event>& events, int sample)
{
    std::vector<Event> result;
    for (const auto& e : events)
        if (e.sample == sample)
            result.push_back (e);
    return result;
}

std::vector<Event> head (const std::vector<Event>& events, size_t count)
{
    // Never reaches past the end, so a stream that is too short fails the comparison instead of
    // reading out of bounds.
    return { events.begin(), events.begin() + (std::ptrdiff_t) std::min (count, events.size()) };
}

// Takes one of Event's own checks, for example &Event::isNoteOn.
int countIf (const std::vector<Event>& events, bool (Event::*predicate)() const)
{
    int n = 0;
    for (const auto& e : events)
        n += (e.*predicate)() ? 1 : 0;
    return n;
}

// The controllers and note-on a note starts with, on one channel at one sample.
std::vector<Event> noteStart (int sample, int channel, int bend, int press, int slide, int pan, int note, int velocity,
                              int noteOnSample = -1)
{
    // The order is part of what is tested: the controllers come first, so the note sounds with the
    // right values from its first sample. A negative noteOnSample puts the note-on at the same
    // sample; for a note picked up in the middle the tests pass 1, one sample after its
    // controllers.
    return { pitchBend (sample, channel, bend), pressure (sample, channel, press), controller (sample, channel, 74, slide),
             controller (sample, channel, 10, pan), noteOn (noteOnSample < 0 ? sample : noteOnSample, channel, note, velocity) };
}

// Walks a stream of MIDI channel by channel: a note-on while the channel already holds a note,
// or a note-off for a note the channel does not hold, is a fault; so is a note left hanging.
void expectBalancedNotes (const std::vector<Event>& events)
{
    // Maps a channel to the note it holds. One entry per channel is enough because a member
    // channel carries one note at a time.
    std::map<int, int> held;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& e = events[i];
        if (e.isNoteOn())
        {
            EXPECT_EQ (held.count (e.channel()), 0u) << "note-on over a held note, event " << i << " channel " << e.channel();
            held[e.channel()] = e.bytes[1];
        }
        else if (e.isNoteOff())
        {
            const auto it = held.find (e.channel());
            // An ASSERT, since the iterator is dereferenced next. It leaves only this helper, not
            // the calling test, and needs the helper to return void.
            ASSERT_NE (it, held.end()) << "note-off with nothing held, event " << i << " channel " << e.channel();
            EXPECT_EQ (it->second, e.bytes[1]) << "note-off for another note, event " << i;
            held.erase (it);
        }
    }
    EXPECT_TRUE (held.empty()) << held.size() << " notes left hanging";
}

//==============================================================================
TEST (MpeRendererConfiguration, FirstPlayingBlockOpensWithZoneAndBendRange)
{
    // The range is held within 1 to 96 semitones: 0 becomes 1 and 200 becomes 96. The setter
    // returns the value that took effect.
    struct Row { int requested; int sent; };
    const Row rows[] { { 48, 48 }, { 24, 24 }, { 0, 1 }, { 200, 96 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.requested);
        Session session;
        EXPECT_EQ (session.renderer.setPitchBendRange (row.requested), (double) row.sent);

        // A stopped block must neither send the configuration nor use it up, as the next line
        // still expects it in full.
        EXPECT_TRUE (session.render ({}, 0.0, 1.0, 512, false).empty()) << "nothing before playback";
        EXPECT_EQ (session.render ({}, 0.0, 1.0), zoneConfiguration (row.sent));
        EXPECT_TRUE (session.render ({}, 1.0, 2.0).empty()) << "the configuration goes out once";
    }
}

TEST (MpeRendererConfiguration, DefaultRangeIs48)
{
    Session session;
    EXPECT_EQ (session.render ({}, 0.0, 1.0), zoneConfiguration (48));
}

//==============================================================================
TEST (MpeRendererValues, PitchOffsetBecomesBendOnTheNotesMemberChannel)
{
    // Bend is 8192 + offset / range * 8192, held within 0 to 16383. With range 48, 12 semitones
    // give 8192 + 0.25 * 8192 = 10240; 48 semitones would give 16384 and are cut to 16383; 0.001
    // moves it by only 0.17 and leaves 8192.
    struct Row { int range; double offset; int bend; };
    const Row rows[] {
        { 48, 12.0, 10240 }, { 48, -48.0, 0 },   { 48, 48.0, 16383 }, { 48, 0.001, 8192 },
        { 48, -12.0, 6144 }, { 24, 12.0, 12288 }, { 96, 200.0, 16383 }, { 2, -1.0, 4096 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "range " << row.range << " offset " << row.offset);
        Session session;
        session.renderer.setPitchBendRange (row.range);

        auto note = makeNote (1, 60, 0.5, 1.0);
        note.pitchPoints = flat (row.offset);

        const auto channel2 = onChannel (session.render ({ note }, 0.0, 1.0), 2);
        // The opening configuration also puts range messages on channel 2, at sample 0. The note
        // starts half way through a 512-sample block, so looking at sample 256 leaves just the
        // note.
        const auto started = atSample (channel2, 256);
        ASSERT_FALSE (started.empty());
        EXPECT_EQ (started.front(), pitchBend (256, 2, row.bend));
    }
}

TEST (MpeRendererValues, NoteEnteredMidBlockSendsItsControllersThenItsNoteOn)
{
    struct Row
    {
        const char* name;
        PointList pressure, slide, pan;
        int velocity;
        int sentPressure, sentSlide, sentPan, sentVelocity;
    };
    // Curve values are held within 0 to 1, multiplied by 127 and truncated: 0.999 gives 126.87,
    // sent as 126, and 0.25 gives 31.75, sent as 31. Without a curve, pressure is full and slide
    // and pan sit at 0.5, sent as 63. Velocity is held within 1 to 127, because a note-on with
    // velocity 0 would read as a note-off.
    const Row rows[] {
        { "no curves", {}, {}, {}, 100, 127, 63, 63, 100 },
        { "just under full", flat (0.999), flat (0.5), flat (1.0), 0, 126, 63, 127, 1 },
        { "out of range", flat (0.0), flat (1.4), flat (0.25), 300, 0, 127, 31, 127 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Session session;

        auto note = makeNote (1, 64, 0.5, 1.0);
        note.pressurePoints = row.pressure;
        note.slidePoints = row.slide;
        note.panPoints = row.pan;
        note.velocity = row.velocity;

        const auto block = session.render ({ note }, 0.0, 1.0);
        // Drops sample 0, where the configuration's messages for this channel lie.
        std::vector<Event> channel2;
        for (const auto& e : onChannel (block, 2))
            if (e.sample > 0)
                channel2.push_back (e);

        // Flat curves: nothing more after the note-on.
        EXPECT_EQ (channel2, noteStart (256, 2, 8192, row.sentPressure, row.sentSlide, row.sentPan, 64, row.sentVelocity));
        // The note runs to beat 1.5, past the end of this block, so its voice is still held.
        EXPECT_EQ (session.renderer.getActiveVoiceCount(), 1);
    }
}

//==============================================================================
TEST (MpeRendererChase, PlaybackStartingInsideANoteSendsItsValuesAtThePlayPosition)
{
    Session session;
    auto note = makeNote (1, 60, 3.0, 2.0);
    note.pitchPoints = ramp (0.0, 12.0);    // 3 semitones at beat 3.5
    note.pressurePoints = ramp (0.0, 1.0);  // 0.25 there

    // Beat 3.5 is a quarter of the way through the note. Its 3 semitones give 8192 + 3 / 48 * 8192
    // = 8704, and pressure 0.25 * 127 is truncated to 31.
    const auto block = session.render ({ note }, 3.5, 4.0);
    const auto config = zoneConfiguration (48);
    ASSERT_GE (block.size(), config.size());
    EXPECT_EQ (head (block, config.size()), config);

    // Cuts the configuration off before filtering, since it has four messages of its own on
    // channel 2.
    const auto channel2 = onChannel ({ block.begin() + (std::ptrdiff_t) config.size(), block.end() }, 2);
    // Compares just the first five messages: both ramps keep moving, so updates follow later in
    // the block.
    EXPECT_EQ (head (channel2, 5), noteStart (0, 2, 8704, 31, 63, 63, 60, 100, 1));
    EXPECT_EQ (session.renderer.getActiveVoiceCount(), 1);
}

TEST (MpeRendererChase, TransportJumpOfMoreThanATenthOfABeatRestartsSoundingNotes)
{
    // The jump is the distance between the end of the last block, beat 1, and the start of the
    // next. Distances of 0.05 either way count as continuous; 0.2 and more, forward or back, count
    // as a jump.
    struct Row { double jump; bool chases; };
    const Row rows[] { { 0.05, false }, { -0.05, false }, { 0.2, true }, { -0.2, true }, { 3.0, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.jump);
        Session session;
        const NoteList notes { makeNote (1, 60, 0.0, 10.0) };
        session.render (notes, 0.0, 1.0);

        const double start = 1.0 + row.jump;
        const auto channel2 = onChannel (session.render (notes, start, start + 1.0), 2);

        if (row.chases)
        {
            // A jump silences the voice completely, putting slide and pan at 0 as well. A note
            // that simply reaches its end gets no such slide and pan messages. The restart shares
            // sample 0, with its note-on at sample 1, after the note-off.
            std::vector<Event> expected { pitchBend (0, 2, 8192), pressure (0, 2, 0), controller (0, 2, 74, 0),
                                          controller (0, 2, 10, 0), noteOff (0, 2, 60, 0) };
            for (const auto& e : noteStart (0, 2, 8192, 127, 63, 63, 60, 100, 1))
                expected.push_back (e);
            EXPECT_EQ (channel2, expected);
        }
        else
        {
            // The curves are flat, so an empty channel shows that the voice was neither restarted
            // nor had its values sent again.
            EXPECT_TRUE (channel2.empty());
        }
    }
}

TEST (MpeRendererChase, GhostedNoteNeverGetsAVoice)
{
    struct Row { const char* name; double noteStart; };
    // The two ways a note can get a voice: picked up when playback starts inside it, or reached by
    // the play position within a block.
    const Row rows[] { { "sounding when playback starts", 0.0 }, { "starting inside the block", 1.5 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Session session;
        auto note = makeNote (1, 60, row.noteStart, 2.0);
        note.ghosted = true;

        // The second block follows on from the first, so a ghosted note that was merely put off
        // would show up there.
        auto events = session.render ({ note }, 1.0, 2.0);
        for (const auto& e : session.render ({ note }, 2.0, 3.0))
            events.push_back (e);

        EXPECT_EQ (countIf (events, &Event::isNoteOn), 0);
        EXPECT_EQ (session.renderer.getActiveVoiceCount(), 0);
    }
}

//==============================================================================
TEST (MpeRendererNoteEnd, NoteEndsAtTheFirstBlockStartingAtOrAfterItsEnd)
{
    // The note always starts as a one-beat note with release velocity 30; atEnd is the list handed
    // over for the block starting at beat 1. The renderer has to go by that list and not by what
    // it saw when the note began.
    struct Row { const char* name; NoteList atEnd; int velocity; }; // velocity -1: still sounding
    auto withRelease = [] (double length, int release)
    {
        auto note = makeNote (1, 60, 0.0, length);
        note.releaseVelocity = release;
        return NoteList { note };
    };
    // Release velocity is held within 0 to 127. A deleted note has no data left to read one from,
    // so it ends with 0.
    const Row rows[] {
        { "release velocity", withRelease (1.0, 30), 30 },
        { "release above range", withRelease (1.0, 200), 127 },
        { "negative release", withRelease (1.0, -5), 0 },
        { "deleted while sounding", {}, 0 },
        { "shortened to before the block", withRelease (0.75, 40), 40 },
        { "lengthened", withRelease (2.0, 30), -1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Session session;
        const auto notes = withRelease (1.0, 30);

        session.render (notes, 0.0, 0.5);
        // This block ends exactly where the note does and still sends no note-off: the end belongs
        // to the block that starts there.
        EXPECT_TRUE (onChannel (session.render (notes, 0.5, 1.0), 2).empty()) << "flat curves send nothing";

        const auto channel2 = onChannel (session.render (row.atEnd, 1.0, 1.5), 2);
        if (row.velocity < 0)
        {
            EXPECT_TRUE (channel2.empty());
            EXPECT_EQ (session.renderer.getActiveVoiceCount(), 1);
        }
        else
        {
            // Bend back to centre and pressure to 0 come before the note-off, all at the block's
            // first sample.
            EXPECT_EQ (channel2, (std::vector<Event> { pitchBend (0, 2, 8192), pressure (0, 2, 0), noteOff (0, 2, 60, row.velocity) }));
            EXPECT_EQ (session.renderer.getActiveVoiceCount(), 0);
        }
    }
}

TEST (MpeRendererNoteEnd, NoteStartedOnceIsNotStartedAgainUntilTheNextChase)
{
    Session session;
    auto note = makeNote (1, 60, 0.5, 1.0);

    EXPECT_EQ (countIf (session.render ({ note }, 0.0, 1.0), &Event::isNoteOn), 1);

    // The new start lies inside the next block, so a renderer that looked at start beats alone
    // would strike the note again while it sounds.
    note.startBeat = 1.2; // moved later while sounding: keeps sounding, no second start
    const auto moved = session.render ({ note }, 1.0, 2.0);
    EXPECT_EQ (countIf (moved, &Event::isNoteOn), 0);
    EXPECT_EQ (countIf (moved, &Event::isNoteOff), 0);

    EXPECT_EQ (countIf (session.render ({}, 2.0, 3.0), &Event::isNoteOff), 1); // deleted

    // The voice is gone by now, but the id is still remembered as started, so the note stays
    // silent although its start lies inside the block. The last block begins at 3.6 where 4.0 was
    // due, a jump of 0.4 beats, and picks the note up as sounding.
    note.startBeat = 3.5; // brought back ahead of the play position
    EXPECT_EQ (countIf (session.render ({ note }, 3.0, 4.0), &Event::isNoteOn), 0);

    // A chase forgets what was started.
    EXPECT_EQ (countIf (session.render ({ note }, 3.6, 4.6), &Event::isNoteOn), 1);
}

//==============================================================================
// A host's rounded position can start a block a hair after the last one ended, or a hair before.
// The blocks still meet: a note starting in between is struck once, at the later block's first
// sample, and a note in the overlap is not struck again.
TEST (MpeRendererBlocksMeet, ANoteWhereTwoBlocksMeetIsStruckOnce)
{
    // offset is how far the second block's start lies from the first block's end; the last two
    // fields say where note 62, half way between the two, must be struck.
    struct Row { const char* name; double offset; int betweenSample; int betweenBlock; };
    // In a gap the note lies before the second block and moves to its sample 0. In an overlap it
    // belongs to the first block: with -0.09 it starts at beat 0.955, and 0.955 * 512 = 488.96
    // gives sample 488.
    const Row rows[] {
        { "gap of a fraction of a sample", 1.0e-5, 0, 1 },
        { "gap just under a jump", 0.09, 0, 1 },
        { "overlap of a fraction of a sample", -1.0e-5, 511, 0 },
        { "overlap just under a jump", -0.09, 488, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Session session;
        // One note in each block and one that starts where the second block's start and the first
        // one's end differ.
        const NoteList notes { makeNote (1, 60, 0.5, 0.2), makeNote (2, 62, 1.0 + row.offset / 2.0, 0.2),
                               makeNote (3, 64, 1.5 + row.offset, 0.2) };

        std::vector<std::vector<Event>> blocks;
        blocks.push_back (session.render (notes, 0.0, 1.0));
        // Runs on to beat 4, well past the last note's end, so that the later blocks send the
        // outstanding note-offs.
        for (double start = 1.0 + row.offset; start < 4.0; start += 1.0)
            blocks.push_back (session.render (notes, start, start + 1.0));

        std::vector<Event> all;
        for (const auto& block : blocks)
            all.insert (all.end(), block.begin(), block.end());
        EXPECT_EQ (countIf (all, &Event::isNoteOn), 3);
        EXPECT_EQ (countIf (all, &Event::isNoteOff), 3);

        // The note in between, on the channel its voice took.
        int found = 0;
        // Looks the note up by its number, since the channel depends on which voices are free at
        // that moment.
        for (size_t block = 0; block < blocks.size(); ++block)
            for (const auto& e : blocks[block])
                if (e.isNoteOn() && e.bytes[1] == 62)
                {
                    ++found;
                    EXPECT_EQ ((int) block, row.betweenBlock);
                    EXPECT_EQ (e.sample, row.betweenSample);
                }
        EXPECT_EQ (found, 1);
    }
}

// The host goes back to its loop start inside a block: the notes sounding end at that sample, a
// note that began before the loop start and sounds on is started again, and the notes from the
// loop start on are struck from that sample by the stretch after it. The host's next block, at the
// loop start plus the overshoot or at the loop start itself, strikes nothing again, however long
// the stretch after the wrap was.
TEST (MpeRendererLoopWrap, TheLoopStartSoundsFromTheWrapsSampleAndOnlyOnce)
{
    struct Row { const char* name; double nextStart; };
    const Row rows[] { { "next block past the overshoot", 0.25 }, { "next block at the loop start", 0.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Session session;
        const NoteList notes {
            makeNote (1, 48, 0.0, 1.0),   // at the loop start
            makeNote (2, 55, 3.0, 2.0),   // held across the loop end
            makeNote (3, 52, -1.0, 2.0),  // began before the loop start, sounds on at it
            makeNote (4, 67, 4.0, 0.5),   // at the loop end: never heard
        };

        // Strikes note 55 at beat 3, so that it is held on channel 2 when the loop wraps.
        session.render (notes, 3.0, 3.5);
        session.out.clear();
        // One host block of 512 samples in three calls on the same buffer: the last 256 samples
        // before the loop end, the wrap at sample 256, and the 256 samples after it. The final
        // argument of the third call shifts its events to begin at sample 256. The order matters,
        // as the wrap has to end the old voices before the loop start strikes new ones.
        session.renderer.renderBlock (session.out, notes, 3.5, 4.0, 256, true);
        session.renderer.wrapTo (session.out, notes, 0.0, 256, 256);
        session.renderer.renderBlock (session.out, notes, 0.0, 0.25, 256, true, 256);
        const auto crossing = readEvents (session.out);

        // Leaves the choice of voice to the renderer: the test fixes when the two notes are
        // struck, not on which channels.
        const auto onChannelOf = [&] (int note)
        {
            for (const auto& e : crossing)
                if (e.isNoteOn() && e.bytes[1] == note)
                    return e.channel();
            return 0;
        };

        // The held note ends at the wrap, and the note at the loop start takes a voice there.
        std::vector<Event> endsAndStarts;
        for (const auto& e : crossing)
            if (e.isNoteOn() || e.isNoteOff())
                endsAndStarts.push_back (e);
        // Note 48 starts exactly at the loop start and is struck at the wrap's sample. Note 52
        // began before it, so it is picked up in the middle and its note-on comes one sample
        // later.
        EXPECT_EQ (endsAndStarts, (std::vector<Event> { noteOff (256, 2, 55, 0), noteOn (256, onChannelOf (48), 48, 100),
                                                        noteOn (257, onChannelOf (52), 52, 100) }));
        EXPECT_EQ (session.renderer.getActiveVoiceCount(), 2);

        // The stretch after the wrap ended at beat 0.25, so a next block at 0.0 steps back by more
        // than a tenth of a beat. It must still not count as a jump, or both notes would be struck
        // twice.
        const auto next = session.render (notes, row.nextStart, row.nextStart + 0.25);
        EXPECT_EQ (countIf (next, &Event::isNoteOn), 0);
        EXPECT_EQ (countIf (next, &Event::isNoteOff), 0);
        EXPECT_EQ (session.renderer.getActiveVoiceCount(), 2);
    }
}

// Before playback runs there is nothing to wrap: the first playing block starts what sounds.
TEST (MpeRendererLoopWrap, AWrapBeforeAnythingPlayedSendsNothing)
{
    Session session;
    const NoteList notes { makeNote (1, 48, 0.0, 1.0) };
    session.renderer.wrapTo (session.out, notes, 0.0, 0, 512);
    EXPECT_TRUE (readEvents (session.out).empty());
    EXPECT_EQ (countIf (session.render (notes, 0.0, 0.5), &Event::isNoteOn), 1);
}

//==============================================================================
TEST (MpeRendererSteal, FifteenthNoteStealsTheLowestSlotAmongEqualStarts)
{
    Session session;
    NoteList notes;
    // One note more than the 14 voices, all at the same beat, so start time cannot decide which
    // one gives way.
    for (int i = 0; i < 15; ++i)
        notes.push_back (makeNote (i + 1, 60 + i, 0.5, 1.0));

    const auto block = session.render (notes, 0.0, 1.0);
    EXPECT_EQ (session.renderer.getActiveVoiceCount(), 14);

    // Channel 2 belongs to the lowest slot. At sample 256 it carries three stages in order: the
    // first note's start, its end as it is stolen, and the start of note 60 + 14 = 74.
    std::vector<Event> expected = noteStart (256, 2, 8192, 127, 63, 63, 60, 100);
    for (const auto& e : { pitchBend (256, 2, 8192), pressure (256, 2, 0), noteOff (256, 2, 60, 0) })
        expected.push_back (e);
    for (const auto& e : noteStart (256, 2, 8192, 127, 63, 63, 74, 100))
        expected.push_back (e);

    EXPECT_EQ (atSample (onChannel (block, 2), 256), expected);
}

TEST (MpeRendererSteal, StealTakesTheVoiceOfTheEarliestStartingNote)
{
    Session session;
    NoteList notes { makeNote (1, 60, 1.5, 10.0), makeNote (2, 61, 0.5, 10.0) }; // slot 0 starts later than slot 1
    for (int i = 0; i < 12; ++i)
        notes.push_back (makeNote (3 + i, 62 + i, 1.0, 10.0));
    notes.push_back (makeNote (15, 80, 2.5, 1.0));

    const auto block = session.render (notes, 2.0, 3.0); // chases 14, then starts the 15th at sample 256

    std::vector<Event> expected { pitchBend (256, 3, 8192), pressure (256, 3, 0), noteOff (256, 3, 61, 0) };
    for (const auto& e : noteStart (256, 3, 8192, 127, 63, 63, 80, 100))
        expected.push_back (e);
    EXPECT_EQ (atSample (onChannel (block, 3), 256), expected);
    // The lowest slot is left alone here: slot order only breaks ties between equal starts.
    EXPECT_TRUE (atSample (onChannel (block, 2), 256).empty());
}

TEST (MpeRendererSteal, MoreNotesThanVoicesLeaveNoNoteHanging)
{
    // firstBlock is the beat where playback begins; blockBeats and samples give each block's
    // length in beats and in samples.
    struct Row
    {
        const char* name;
        NoteList notes;
        double firstBlock;
        double blockBeats;
        int blocks;
        int samples;
    };

    NoteList sixteenSounding;
    for (int i = 0; i < 16; ++i)
        sixteenSounding.push_back (makeNote (i + 1, 40 + i, 0.0, 4.0));

    // Fourteen notes start late in the block; the fifteenth, listed last, starts early and must
    // steal a voice whose note-on is still ahead of it in the block.
    NoteList lateThenEarly;
    for (int i = 0; i < 14; ++i)
        lateThenEarly.push_back (makeNote (i + 1, 50 + i, 0.5 + i * 0.01, 1.0));
    lateThenEarly.push_back (makeNote (15, 90, 0.1, 1.0));

    // The one-sample row plays 320 * 0.01 = 3.2 beats, past the notes' end at beat 4. With a
    // single sample to place them at, the ends and starts of a steal are kept apart by message
    // order alone.
    const Row rows[] {
        { "chase of sixteen sounding notes", sixteenSounding, 1.0, 0.5, 8, 512 },
        { "chase of sixteen in one-sample blocks", sixteenSounding, 1.0, 0.01, 320, 1 },
        { "early note listed after fourteen late ones", lateThenEarly, 0.0, 1.0, 3, 512 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Session session;
        std::vector<Event> all;

        for (int b = 0; b < row.blocks; ++b)
        {
            const double start = row.firstBlock + b * row.blockBeats;
            for (const auto& e : session.render (row.notes, start, start + row.blockBeats, row.samples))
            {
                // A steal that is put off until after another note-on must still land inside the
                // block.
                EXPECT_GE (e.sample, 0);
                EXPECT_LT (e.sample, row.samples);
                all.push_back (e);
            }
        }
        // The stop block has to be part of the stream, because voices still held after the last
        // block get their note-offs there.
        for (const auto& e : session.stop (row.samples))
            all.push_back (e);

        expectBalancedNotes (all);
        EXPECT_EQ (session.renderer.getActiveVoiceCount(), 0);
    }
}

TEST (MpeRendererSteal, LateStolenVoiceMovesTheStealToAfterItsNoteOn)
{
    Session session;
    NoteList notes;
    for (int i = 0; i < 14; ++i)
        notes.push_back (makeNote (i + 1, 50 + i, 0.5 + i * 0.01, 1.0));
    // At 0.1 beats this note would start at sample 51, but it comes last in the list, when all 14
    // voices are taken by notes starting at sample 256 or later.
    notes.push_back (makeNote (15, 90, 0.1, 1.0));

    const auto channel2 = atSample (onChannel (session.render (notes, 0.0, 1.0), 2), 256);

    // Note 50 is still struck and ended before the steal, so the early note is heard late, at
    // sample 256. Sending it at sample 51 would put a note-on and its note-off out of order on
    // this channel.
    std::vector<Event> expected = noteStart (256, 2, 8192, 127, 63, 63, 50, 100);
    for (const auto& e : { pitchBend (256, 2, 8192), pressure (256, 2, 0), noteOff (256, 2, 50, 0) })
        expected.push_back (e);
    for (const auto& e : noteStart (256, 2, 8192, 127, 63, 63, 90, 100))
        expected.push_back (e);
    EXPECT_EQ (channel2, expected);
}

//==============================================================================
TEST (MpeRendererUpdates, UpdatesFallOnSixteenPointsOfTheBlock)
{
    // Both ends are included: every (0, 480, 32) gives sixteen samples.
    auto every = [] (int from, int to, int step)
    {
        std::vector<int> samples;
        for (int s = from; s <= to; s += step)
            samples.push_back (s);
        return samples;
    };

    struct Row { const char* name; int samples; double noteStart; std::vector<int> bendSamples; };
    // The step is the block length divided by 16, rounded down and at least 1: 1000 / 16 gives 62,
    // with the last update at 15 * 62 = 930, and a 7-sample block has just seven updates. A voice
    // started at sample 100 joins the same grid at its next point, 128, instead of counting from
    // its own start.
    const Row rows[] {
        { "512 samples", 512, 0.0, every (0, 480, 32) },
        { "10 samples", 10, 0.0, every (0, 9, 1) },
        { "7 samples", 7, 0.0, every (0, 6, 1) },
        { "1000 samples", 1000, 0.0, every (0, 930, 62) },
        { "voice started at sample 100", 512, 1.0 + 100.0 / 512.0, every (128, 480, 32) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Session session;
        auto note = makeNote (1, 60, row.noteStart, 4.0);
        // 47 semitones over four beats are about 0.73 per sixteenth of a beat, some 125 bend steps
        // at range 48, so no update goes missing because its value stayed the same.
        note.pitchPoints = ramp (0.0, 47.0); // the bend moves at every update

        session.render ({ note }, 0.0, 1.0, row.samples);
        const auto channel2 = onChannel (session.render ({ note }, 1.0, 2.0, row.samples), 2);

        std::vector<int> bendSamples;
        // For a voice started inside the block, the bend sent ahead of its note-on is part of the
        // start and not an update, so counting waits for the note-on.
        bool afterNoteOn = row.noteStart < 1.0;
        for (const auto& e : channel2)
        {
            if (e.isNoteOn())
                afterNoteOn = true;
            else if (afterNoteOn && e.isPitchBend())
                bendSamples.push_back (e.sample);
        }
        EXPECT_EQ (bendSamples, row.bendSamples);
    }
}

TEST (MpeRendererUpdates, OnlyChangedValuesAreSent)
{
    Session session;
    auto note = makeNote (1, 60, 0.0, 100.0);
    note.pitchPoints = flat (2.0);
    note.slidePoints = ramp (0.0, 1.0); // 1/127 per 0.79 beat: changes only now and then

    session.render ({ note }, 0.0, 1.0);
    int slides = 0;
    // Begins at 1 because block 0 holds the configuration and the note's starting values.
    for (int b = 1; b < 40; ++b)
    {
        for (const auto& e : onChannel (session.render ({ note }, b * 1.0, b + 1.0), 2))
        {
            // A repeated bend or pressure has a different status and fails here, although both
            // curves hold values the renderer keeps evaluating.
            EXPECT_EQ (e.status(), 0xB0) << "only the slide moves";
            slides += (e.status() == 0xB0 && e.bytes[1] == 74) ? 1 : 0;
        }
    }
    // The level climbs one step at a time: 1 by the end of the first block, trunc (0.399375 * 127)
    // = 50 at the last update before beat 40, each level sent once.
    EXPECT_EQ (slides, 49);
}

//==============================================================================
TEST (MpeRendererBendRange, ChangedRangeIsAnnouncedBeforeTheNextBend)
{
    struct Row { int from; int to; double offset; int bendBefore; int bendAfter; };
    // The offset stays the same while the range changes, so the bend has to be worked out anew: 12
    // semitones are a quarter of 48 but half of 24, giving 10240 and 12288.
    const Row rows[] {
        { 48, 24, 12.0, 10240, 12288 },
        { 24, 48, 12.0, 12288, 10240 },
        { 48, 96, 96.0, 16383, 16383 }, // same number, new meaning: sent again all the same
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.from << " -> " << row.to);
        Session session;
        session.renderer.setPitchBendRange (row.from);
        auto note = makeNote (1, 60, 0.0, 8.0);
        note.pitchPoints = flat (row.offset);
        const NoteList notes { note };

        const auto first = onChannel (session.render (notes, 0.0, 1.0), 2);
        // Guards the index below. The first four messages on channel 2 are its range setting, so
        // the bend is at position 4.
        ASSERT_GT (first.size(), 4u);
        EXPECT_EQ (first[4], pitchBend (0, 2, row.bendBefore)); // after its 4 range messages

        session.renderer.setPitchBendRange (row.to);
        const auto changed = session.render (notes, 1.0, 2.0);
        // Only the member channels' ranges are announced; the zone itself has not changed and is
        // not sent again.
        const auto announcement = bendSensitivity (row.to);
        EXPECT_EQ (head (changed, announcement.size()), announcement);

        std::vector<Event> bends;
        for (const auto& e : changed)
            if (e.isPitchBend())
                bends.push_back (e);
        // Exactly one bend in the whole block, so neither channel 1 nor the idle channels get one.
        EXPECT_EQ (bends, (std::vector<Event> { pitchBend (0, 2, row.bendAfter) }));

        session.renderer.setPitchBendRange (row.to);
        EXPECT_TRUE (session.render (notes, 2.0, 3.0).empty()) << "an unchanged range is not sent again";
    }
}

TEST (MpeRendererBendRange, RangeChangedWhileStoppedIsKnownBeforePlaybackResumes)
{
    Session session;
    auto note = makeNote (1, 60, 0.0, 100.0);
    note.pitchPoints = flat (12.0);
    const NoteList notes { note };

    session.render (notes, 0.0, 1.0);
    session.stop();
    session.renderer.setPitchBendRange (24);

    // Joins the stopped block and the resumed one. The test accepts the new range in either, as
    // long as it arrives before the first bend on a member channel.
    auto events = session.stop();
    for (const auto& e : session.render (notes, 10.0, 11.0))
        events.push_back (e);

    // Bends on channel 1 are passed over because they carry no note's pitch. Staying at -1 means
    // none was found, which the ASSERT catches before the value is used as an index.
    int firstBend = -1;
    for (size_t i = 0; i < events.size() && firstBend < 0; ++i)
        if (events[i].isPitchBend() && events[i].channel() >= 2)
            firstBend = (int) i;
    ASSERT_GE (firstBend, 0);
    EXPECT_EQ (events[(size_t) firstBend], pitchBend (0, 2, 12288));

    for (int channel = 2; channel <= 15; ++channel)
    {
        SCOPED_TRACE (channel);
        // Keeps the last range value before that bend, as a later data entry replaces an earlier
        // one; -1 means the channel was never told.
        int told = -1;
        for (int i = 0; i < firstBend; ++i)
        {
            const auto& e = events[(size_t) i];
            if (e.channel() == channel && e.status() == 0xB0 && e.bytes[1] == 0x06)
                told = e.bytes[2];
        }
        EXPECT_EQ (told, 24);
    }
}

//==============================================================================
TEST (MpeRendererLifecycle, StoppingSendsAllNotesOffOnce)
{
    Session session;
    const NoteList notes { makeNote (1, 60, 0.0, 10.0), makeNote (2, 67, 0.0, 10.0) };
    session.render (notes, 0.0, 1.0);
    EXPECT_EQ (session.renderer.getActiveVoiceCount(), 2);

    const auto stopped = session.stop();
    std::vector<Event> expected;
    // Voices are silenced one after another in channel order, each with its whole set of messages
    // before the next one begins.
    for (const auto& [channel, note] : { std::pair { 2, 60 }, std::pair { 3, 67 } })
        for (const auto& e : { pitchBend (0, channel, 8192), pressure (0, channel, 0), controller (0, channel, 74, 0),
                               controller (0, channel, 10, 0), noteOff (0, channel, note, 0) })
            expected.push_back (e);
    EXPECT_EQ (stopped, expected);
    EXPECT_EQ (session.renderer.getActiveVoiceCount(), 0);

    // With no voices left, a further stopped block must stay silent and not repeat the note-offs.
    EXPECT_TRUE (session.stop().empty());

    // Playing again chases, without sending the configuration again.
    const auto resumed = session.render (notes, 4.0, 5.0);
    EXPECT_EQ (countIf (resumed, &Event::isNoteOn), 2);
    EXPECT_TRUE (onChannel (resumed, 1).empty());
}

TEST (MpeRendererLifecycle, ResetSilencesAndForgetsTheConfiguration)
{
    Session session;
    const NoteList notes { makeNote (1, 60, 0.0, 10.0) };
    session.render (notes, 0.0, 1.0);

    // reset writes into the buffer it is given, so the previous block's events are cleared out
    // first.
    session.out.clear();
    session.renderer.reset (session.out);
    EXPECT_EQ (readEvents (session.out), (std::vector<Event> { pitchBend (0, 2, 8192), pressure (0, 2, 0), controller (0, 2, 74, 0),
                                                                controller (0, 2, 10, 0), noteOff (0, 2, 60, 0) }));

    // This block joins on exactly where the last one ended, so it is reset, and not a jump, that
    // makes the renderer pick the note up again.
    const auto next = session.render (notes, 1.0, 2.0);
    const auto config = zoneConfiguration (48);
    EXPECT_EQ (head (next, config.size()), config);
    EXPECT_EQ (countIf (next, &Event::isNoteOn), 1) << "the sounding note is chased";
}

TEST (MpeRendererLifecycle, PrepareForgetsVoicesSilentlyAndDoesNotChase)
{
    Session session;
    const NoteList notes { makeNote (1, 60, 0.0, 10.0), makeNote (2, 64, 1.5, 1.0) };
    session.render (notes, 0.0, 1.0);

    // Unlike reset, prepare takes no buffer and so cannot send note-offs; the voices are simply
    // dropped. The configuration is due again, but note 60, which is in the middle of sounding, is
    // not picked up.
    session.renderer.prepare (48000.0);
    EXPECT_EQ (session.renderer.getActiveVoiceCount(), 0);

    const auto next = session.render (notes, 1.0, 2.0);
    const auto config = zoneConfiguration (48);
    EXPECT_EQ (head (next, config.size()), config);
    EXPECT_EQ (countIf (next, &Event::isNoteOff), 0);

    std::vector<Event> noteOns;
    for (const auto& e : next)
        if (e.isNoteOn())
            noteOns.push_back (e);
    // Beat 1.5 is sample 256 of this block, and channel 2 is free again because the voices were
    // forgotten.
    EXPECT_EQ (noteOns, (std::vector<Event> { noteOn (256, 2, 64, 100) })) << "only notes starting from now on";
}

TEST (MpeRendererLifecycle, ClearVoicesForgetsWithoutSendingAndWithoutRestarting)
{
    Session session;
    const NoteList notes { makeNote (1, 60, 0.5, 10.0) };
    session.render (notes, 0.0, 1.0);

    session.renderer.clearVoices();
    EXPECT_EQ (session.renderer.getActiveVoiceCount(), 0);
    // Completely empty: no note-off, no second configuration, and the note still under the play
    // position is not started anew.
    EXPECT_TRUE (session.render (notes, 1.0, 2.0).empty());
}

TEST (MpeRendererLifecycle, BlocksOfOneSampleAndOfNoneStayInsideTheBlock)
{
    // A block of no samples is treated like one of a single sample, with everything at sample 0.
    for (const int samples : { 1, 0 })
    {
        SCOPED_TRACE (samples);
        Session session;
        const NoteList notes { makeNote (1, 60, 0.0, 4.0), makeNote (2, 62, 1.0, 1.0) };

        const auto first = session.render (notes, 0.5, 1.0, samples);
        const auto configSize = (std::ptrdiff_t) zoneConfiguration (48).size();
        // Must hold before the configuration is cut off below, as the iterator would otherwise run
        // past the end.
        ASSERT_GT ((std::ptrdiff_t) first.size(), configSize);
        const auto chased = onChannel ({ first.begin() + configSize, first.end() }, 2);
        // A note picked up in the middle normally gets its note-on at sample 1. There is no such
        // sample here, so it shares sample 0 and only the order keeps the controllers first.
        EXPECT_EQ (chased, noteStart (0, 2, 8192, 127, 63, 63, 60, 100, 0)) << "controllers, then the note-on";
        for (const auto& e : first)
            EXPECT_EQ (e.sample, 0);

        for (const auto& e : session.render (notes, 1.0, 1.5, samples))
            EXPECT_EQ (e.sample, 0);
        EXPECT_EQ (session.renderer.getActiveVoiceCount(), 2);
    }
}

//==============================================================================
TEST (MpeRendererCapacity, ThousandsOfNotesWithoutAChaseAllStartOnceAndEnd)
{
    Session session;
    NoteList notes;
    // Well above the capacity of the set of started ids, so the set has to make room while
    // playback runs on without a jump that would empty it.
    const int count = MpeRenderer::StartedNoteIds::capacity + 1500;
    // Notes last half of the 0.1 beats between starts, so they never overlap. Ends wait for a
    // block start, but a quarter-beat block holds at most three starts, so no voice is stolen and
    // each note gives one note-on and one note-off.
    for (int i = 0; i < count; ++i)
        notes.push_back (makeNote (i + 1, 36 + i % 48, i * 0.1, 0.05));

    std::vector<Event> all;
    // Declared outside the loop because the check after it goes on from the block where the loop
    // stopped.
    int b = 0;
    for (; b * 0.25 < count * 0.1 + 1.0; ++b)
        for (const auto& e : session.render (notes, b * 0.25, (b + 1) * 0.25, 64))
            all.push_back (e);

    EXPECT_EQ (countIf (all, &Event::isNoteOn), count);
    EXPECT_EQ (countIf (all, &Event::isNoteOff), count);
    expectBalancedNotes (all);

    // Started long after the set first filled up, and still remembered: moved ahead of the play
    // position, the last note does not start a second time.
    notes.back().startBeat = b * 0.25 + 0.1;
    EXPECT_EQ (countIf (session.render (notes, b * 0.25, (b + 1) * 0.25, 64), &Event::isNoteOn), 0);
}

TEST (MpeRendererCapacity, RenderingAllocatesNothing)
{
    // Probe first: skip when another replacement of operator new took precedence.
    static int* volatile sink = nullptr;
    countAllocations = true;
    allocationCount = 0;
    // Storing through a volatile pointer keeps the compiler from dropping the allocation, which it
    // is otherwise allowed to do for an unused new.
    sink = new int (1);
    countAllocations = false;
    delete sink;
    if (allocationCount == 0)
        GTEST_SKIP() << "allocation probe not active in this binary";

    Session session;
    // Sixteen notes sounding at beat 0 exceed the 14 voices, and their four moving curves bring
    // updates at many points; the twenty short notes after them bring starts and steals during
    // playback.
    NoteList crowd;
    for (int i = 0; i < 16; ++i)
    {
        auto note = makeNote (i + 1, 40 + i, 0.0, 3.0 + i * 0.1);
        note.pitchPoints = ramp (0.0, 5.0);
        note.pressurePoints = ramp (1.0, 0.0);
        note.slidePoints = ramp (0.0, 1.0);
        note.panPoints = ramp (0.2, 0.8);
        crowd.push_back (note);
    }
    for (int i = 0; i < 20; ++i)
        crowd.push_back (makeNote (100 + i, 70 + i, 1.0 + i * 0.05, 0.5));

    // More ids than the set of started notes can hold, so the counted part also covers what
    // happens when it is full.
    NoteList flood;
    for (int i = 0; i < MpeRenderer::StartedNoteIds::capacity + 50; ++i)
        flood.push_back (makeNote (i + 1, 60, i * 0.1, 0.05));

    // Lists, curves and the output buffer exist by now; from here on, just the renderer's own work
    // is counted.
    countAllocations = true;
    allocationCount = 0;

    for (int b = 0; b < 24; ++b)
    {
        // Changes the range half way through, so that announcing it is covered as well.
        if (b == 10)
            session.renderer.setPitchBendRange (24);
        session.out.clear();
        // Calls the renderer directly: Session::render would copy the events into vectors, and
        // those allocations would be counted.
        session.renderer.renderBlock (session.out, crowd, b * 0.25, (b + 1) * 0.25, 512, true);
    }
    session.out.clear();
    session.renderer.renderBlock (session.out, crowd, 0.0, 0.0, 512, false);
    session.renderer.reset (session.out);
    session.renderer.prepare (44100.0);

    for (int b = 0; b * 0.25 < (double) flood.size() * 0.1; ++b)
    {
        session.out.clear();
        session.renderer.renderBlock (session.out, flood, b * 0.25, (b + 1) * 0.25, 64, true);
    }

    // Switched off before the check, so that nothing the test framework allocates can be counted.
    countAllocations = false;
    EXPECT_EQ (allocationCount, 0);
}
} // namespace

//==============================================================================
// The index changes how notes are found, never what is sent: random documents (duplicate ids,
// ghosted, overlapping, zero-length and very long notes, large chords) played through random
// block sequences (steps forward, jumps back and forth, carried jumps, stops) give the same
// messages with and without it, even when the candidates overflow its scratch.
TEST (MpeRendererIndex, IndexedAndWalkedListsSendTheSameMessages)
{
    // A fixed seed gives the same documents and block sequences on each run, so a failing round
    // can be repeated.
    juce::Random random (2718);

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        NoteList notes;
        // Every fourth round may have up to 1500 notes, the others up to 200.
        const int count = 1 + random.nextInt (round % 4 == 3 ? 1500 : 200);
        for (int i = 0; i < count; ++i)
        {
            // A chord of many notes on one start now and then, more than the scratch holds.
            const double start = round % 5 == 4 && i % 2 == 0 ? 8.0 : random.nextInt (64) * 0.125 + (random.nextBool() ? 0.0 : random.nextDouble());
            // About one note in ten lasts up to 40 beats, so it sounds long after its start and
            // must be found by blocks far from it. Some of the rest have no length at all.
            const double length = random.nextInt (10) == 0 ? 40.0 * random.nextDouble() : (random.nextInt (20) == 0 ? 0.0 : random.nextDouble() * 2.0);
            // Id 5 turns up again and again, and the random ids collide too, so the two ways of
            // looking up a note must agree on which one an id means.
            auto note = makeNote (random.nextInt (40) == 0 ? 5 : 100 + random.nextInt (count), 30 + random.nextInt (60), start, length);
            note.ghosted = random.nextInt (8) == 0;
            note.velocity = 1 + random.nextInt (127);
            note.releaseVelocity = random.nextInt (128);
            note.pitchPoints = ramp (random.nextDouble() * 4.0 - 2.0, random.nextDouble() * 4.0 - 2.0);
            notes.push_back (note);
        }
        // Built once per round, which is enough because the list does not change while it is
        // played.
        const PlaybackIndex index { NoteSequence (notes) };

        // Two renderers, because each keeps its own voices and position. They get identical calls,
        // and the index is the only difference between them.
        MpeRenderer walked, indexed;
        juce::MidiBuffer walkedOut, indexedOut;
        walkedOut.ensureSize (1 << 20);
        indexedOut.ensureSize (1 << 20);

        double beat = random.nextDouble() * 4.0;
        for (int block = 0; block < 300; ++block)
        {
            const int jump = random.nextInt (30);
            if (jump == 0)
                beat = random.nextDouble() * 20.0;
            else if (jump == 1)
            {
                // Goes back by one to five beats, held at 0. Both renderers have to be told to
                // carry their notes, or they would differ for a reason that has nothing to do with
                // the index.
                beat = std::max (0.0, beat - 1.0 - random.nextDouble() * 4.0);
                walked.carrySoundingNotesOverNextJump();
                indexed.carrySoundingNotesOverNextJump();
            }
            // One block in ten covers no beats at all, so its start and end coincide.
            const double length = random.nextInt (10) == 0 ? 0.0 : 0.02 + random.nextDouble() * 0.3;
            const bool playing = random.nextInt (50) != 0;
            const int samples = random.nextInt (20) == 0 ? 1 : 256;

            walkedOut.clear();
            indexedOut.clear();
            walked.renderBlock (walkedOut, NoteSequence (notes), beat, beat + length, samples, playing);
            indexed.renderBlock (indexedOut, NoteSequence (notes, &index), beat, beat + length, samples, playing);
            // An ASSERT, because once the two have drifted apart the later blocks would differ as
            // well and hide the first cause.
            ASSERT_EQ (readEvents (indexedOut), readEvents (walkedOut)) << "block " << block << " at beat " << beat;
            beat += length;
        }
    }
}

// What the index answers, against the list itself.
TEST (MpeRendererIndex, IndexAnswersAsAWalkOfTheListDoes)
{
    // The answers below are positions in this list, not ids. Id 3 appears twice, position 3 has no
    // length, and positions 4 and 5 have a start and a length that are not numbers.
    NoteList notes { makeNote (3, 60, 1.0, 1.0), makeNote (1, 61, 0.5, 0.25), makeNote (3, 62, 0.0, 4.0),
                     makeNote (2, 63, 1.0, 0.0), makeNote (4, 64, std::nan (""), 1.0), makeNote (5, 65, 2.0, std::nan ("")) };
    const PlaybackIndex index { NoteSequence (notes) };

    EXPECT_EQ (index.firstWithId (3), 0); // the first of two
    EXPECT_EQ (index.firstWithId (2), 3);
    EXPECT_EQ (index.firstWithId (9), -1);

    int found[8] {};
    int count = 0;
    // The end is excluded: the note at position 5 starts at beat 2.0 and is not among the results.
    ASSERT_TRUE (index.startingIn (1.0, 2.0, found, 8, count));
    EXPECT_EQ (std::vector<int> (found, found + count), (std::vector<int> { 0, 3 })); // list order
    // Position 1 ended at beat 0.75. Position 0 starts exactly at 1.0 and counts as sounding.
    ASSERT_TRUE (index.soundingAt (1.0, found, 8, count));
    EXPECT_EQ (std::vector<int> (found, found + count), (std::vector<int> { 0, 2 })); // not the empty note
    ASSERT_TRUE (index.soundingAt (2.5, found, 8, count));
    EXPECT_EQ (std::vector<int> (found, found + count), (std::vector<int> { 2 })); // no end is not sounding
    // Two notes sound here but there is room for one. The answer is then false with a count of 0,
    // so a caller cannot mistake part of the result for the whole.
    EXPECT_FALSE (index.soundingAt (1.0, found, 1, count)); // more than the room given
    EXPECT_EQ (count, 0);
}

// An index patched from the one before an edit answers as one built afresh: edits of one or a
// few notes (moved, lengthened, renumbered, their starts made not a number), and changes too
// large to patch, in turn.
TEST (MpeRendererIndex, PatchedIndexAnswersAsAFreshOne)
{
    juce::Random random (31);
    SharedNoteList notes;
    for (int i = 0; i < 300; ++i)
        notes.push_back (std::make_shared<const NoteData> (makeNote (i + 1, 60, random.nextInt (100) * 0.25, random.nextDouble() * 3.0)));
    // Copies pointers, not notes, so notes that no edit touches remain the same objects in both
    // lists.
    auto before = notes;
    PlaybackIndex patched { NoteSequence (notes) };

    for (int edit = 0; edit < 200; ++edit)
    {
        SCOPED_TRACE ("edit " + std::to_string (edit));
        // Every 25th edit changes 100 of the 300 notes, the case too large to patch; the others
        // change one to three.
        const int changes = edit % 25 == 24 ? 100 : 1 + random.nextInt (3);
        for (int c = 0; c < changes; ++c)
        {
            auto& slot = notes[(size_t) random.nextInt ((int) notes.size())];
            // The shared notes are const, so an edit copies the note, alters the copy and puts a
            // new pointer in the slot. The old list keeps the old note.
            auto note = *slot;
            note.startBeat = random.nextInt (30) == 0 ? std::nan ("") : random.nextInt (100) * 0.25;
            note.lengthBeats = random.nextDouble() * 3.0;
            // Ids from 0 to 49 are mostly in use already, so this creates duplicates and moves
            // which note comes first for an id.
            if (random.nextInt (10) == 0)
                note.id = random.nextInt (50);
            slot = std::make_shared<const NoteData> (note);
        }

        // Each index is patched from the previous patched one, never from a fresh one, so a
        // mistake made in one edit would carry on into later rounds and be caught there.
        patched = PlaybackIndex (NoteSequence (notes), NoteSequence (before), patched);
        const PlaybackIndex fresh { NoteSequence (notes) };
        // Only after the patch: before has to be the list that the old index was built from, and
        // now becomes the one belonging to the new index.
        before = notes;

        // Goes beyond both ends of the ids in use, 0 to 300, so that ids nobody has are asked for
        // too.
        for (int id = -1; id < 320; ++id)
            ASSERT_EQ (patched.firstWithId (id), fresh.firstWithId (id)) << "id " << id;
        // Starts lie on quarter beats, so steps of an eighth fall both on the starts and between
        // them.
        for (double beat = -0.5; beat < 27.0; beat += 0.125)
        {
            // Room for 512 is more than the 300 notes in the list, so neither call can fail for
            // lack of space.
            int a[512], b[512], countA = 0, countB = 0;
            ASSERT_EQ (patched.soundingAt (beat, a, 512, countA), fresh.soundingAt (beat, b, 512, countB));
            ASSERT_EQ (std::vector<int> (a, a + countA), std::vector<int> (b, b + countB)) << "sounding at " << beat;
            ASSERT_EQ (patched.startingIn (beat, beat + 0.3, a, 512, countA), fresh.startingIn (beat, beat + 0.3, b, 512, countB));
            ASSERT_EQ (std::vector<int> (a, a + countA), std::vector<int> (b, b + countB)) << "starting at " << beat;
        }
    }
}
