#include "pianoroll/interaction/StampPreview.h"

#include "engine/UiMidiQueue.h"
#include "generators/StampChords.h"
#include "pianoroll/interaction/ComputerKeyboardInput.h"
#include "generators/ComputerKeyboardMap.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/ForwardingProcessorLink.h"
#include "tests/support/ManualKeyState.h"
#include "tests/support/MidiLog.h"

#include <gtest/gtest.h>

namespace
{
// A view whose rows are easy to name: y 140 is note 60, every pixel lower one note lower.
StampPreviewView testView()
{
    StampPreviewView view;
    view.yToNote = [] (float y) { return 200 - (int) y; };
    view.snappedBeatAt = [] (float x) { return (double) x / 10.0; };
    view.height = 400.0f;
    return view;
}

StampPreviewSettings triadAt60()
{
    StampPreviewSettings settings;
    settings.family = 2; // Triads: Major 0 4 7
    settings.chordIndex = 0;
    settings.cursorX = 40.0f; // span from beat 4 ...
    settings.cursorY = 140.0f;
    settings.lengthBeats = 4.0; // ... to beat 8
    return settings;
}

struct Preview
{
    StampPreviewState state;
    StampPreviewSettings settings = triadAt60();
    StampPreviewView view = testView();
    FakeProcessorLink link;
    ManualKeyState keys;
    juce::Random random { 7 };
    double now = 1000.0;

    bool tick (bool stampTool = true)
    {
        return stampPreviewTick (state, settings, view, &link, keys, now, stampTool, random);
    }

    std::vector<MidiEvent> takeEvents()
    {
        auto e = midiEvents (link.queued);
        link.queued.clear();
        return e;
    }
};

std::vector<MidiEvent> sound (int channel, int note)
{
    return { MidiEvent::centredBend (channel), MidiEvent::noteOn (channel, note) };
}

std::vector<MidiEvent> release (int channel, int note)
{
    return { MidiEvent::noteOff (channel, note), MidiEvent::centredBend (channel) };
}

std::vector<MidiEvent> join (std::initializer_list<std::vector<MidiEvent>> parts)
{
    std::vector<MidiEvent> out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}
} // namespace

TEST (StampPreview, PlainChordChannelsCountDownFromFifteenWithTheBassTwoBelow)
{
    struct Case
    {
        bool bass;
        std::vector<MidiEvent> expected;
    };
    const Case cases[] = {
        { false, join ({ sound (15, 60), sound (14, 64), sound (13, 67) }) },
        // The bass is the row itself, the chord an octave up, the bass two channels below.
        { true, join ({ sound (15, 72), sound (14, 76), sound (13, 79), sound (11, 60) }) },
    };

    for (const auto& c : cases)
    {
        Preview p;
        p.settings.bass = c.bass;
        EXPECT_EQ (33, startStampPreview (p.state, p.settings, p.view, p.link, p.now, p.random, true));
        EXPECT_EQ (c.expected, p.takeEvents());
        EXPECT_TRUE (p.state.chordPreviewActive);
        EXPECT_EQ (60, p.state.previewRoot);
    }

    // The layout never goes below channel 2.
    EXPECT_EQ (2, plainStampChordChannels (20).back());
    EXPECT_EQ (2, plainStampBassChannel (14));
    EXPECT_EQ (11, plainStampBassChannel (3));
}

TEST (StampPreview, AHoldOfMoreThan300MsSoundsTheChordAndStopsOwnPlayback)
{
    Preview p;
    p.state.playAlong = true;
    p.state.spaceHoldPending = true;
    p.state.spaceDownMs = p.now;
    p.link.playing = true; // the tap started playback
    p.view.playStartMarker = 3.0;
    p.keys.press (' ');

    p.now += 300.0;
    p.tick();
    EXPECT_TRUE (p.link.queued.empty()) << "300 ms is still a tap";
    EXPECT_TRUE (p.link.playing);

    p.now += 1.0;
    p.tick();
    EXPECT_EQ (join ({ sound (15, 60), sound (14, 64), sound (13, 67) }), p.takeEvents());
    EXPECT_FALSE (p.link.playing);
    EXPECT_EQ (std::vector<double> { 3.0 }, p.link.toggles);
    EXPECT_TRUE (p.state.chordPreviewActive);
    EXPECT_FALSE (p.state.playAlong) << "the hold disarms the play-along";
}

TEST (StampPreview, ATapLeavesThePlayAlongArmed)
{
    Preview p;
    p.state.playAlong = true;
    p.state.spaceHoldPending = true;
    p.state.spaceDownMs = p.now;
    p.now += 100.0;
    p.tick(); // key already up
    EXPECT_FALSE (p.state.spaceHoldPending);
    EXPECT_TRUE (p.state.playAlong);
    EXPECT_TRUE (p.link.queued.empty());
}

TEST (StampPreview, ReleasingSpaceEndsEverythingAndSilencesOnlyMemberChannels)
{
    for (const bool bass : { false, true })
    {
        Preview p;
        p.settings.bass = bass;
        p.keys.press (' ');
        startStampPreview (p.state, p.settings, p.view, p.link, p.now, p.random, true);
        p.takeEvents();

        p.tick();
        EXPECT_TRUE (p.link.queued.empty()) << "the key is still down";

        p.keys.release (' ');
        p.tick();

        const auto expected = bass ? join ({ release (15, 72), release (14, 76), release (13, 79), release (11, 60),
                                             release (11, 60), memberChannelsSilence() })
                                   : join ({ release (15, 60), release (14, 64), release (13, 67), memberChannelsSilence() });
        const auto events = p.takeEvents();
        EXPECT_EQ (expected, events);
        for (const auto& e : events)
            EXPECT_TRUE (e.channel >= 2 && e.channel <= 15) << e;
        EXPECT_FALSE (p.state.chordPreviewActive);
        EXPECT_TRUE (p.state.previewNotes.empty());
        EXPECT_EQ (-1, p.state.previewRoot);
    }
}

TEST (StampPreview, ArpeggioStepLengths)
{
    struct Case
    {
        int rate, timing;
        double bpm, expectedMs;
    };
    // Division table 4, 2, 1, 0.5, 0.25, 0.125, 0.0625 beats; 60000 / bpm ms a beat.
    const Case cases[] = {
        { 3, 0, 120.0, 0.5 * 500.0 },
        { 3, 2, 120.0, 0.5 * 500.0 * 2.0 / 3.0 },
        { 3, 1, 120.0, 0.5 * 500.0 * 1.5 },
        { 3, 0, 10.0, 0.5 * 500.0 },       // below 20 bpm: 120
        { 0, 0, 60.0, 4.0 * 1000.0 },
        { 9, 0, 60.0, 0.0625 * 1000.0 },   // above the table: its last entry
        { -2, 0, 60.0, 4.0 * 1000.0 },     // negative: 4 beats
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (c.expectedMs, stampArpStepMs (c.rate, c.timing, c.bpm)) << c.rate << " " << c.timing << " " << c.bpm;
}

TEST (StampPreview, UpDownArpeggioGoesBackWithoutRepeatingTheEnds)
{
    EXPECT_EQ ((std::vector<int> { 60, 64, 67, 72, 67, 64 }), stampArpOrder ({ 60, 64, 67, 72 }, 2));
    EXPECT_EQ ((std::vector<int> { 67, 64, 60 }), stampArpOrder ({ 60, 64, 67 }, 1));
    EXPECT_EQ ((std::vector<int> { 60, 64 }), stampArpOrder ({ 60, 64 }, 2));

    // Held: a b c b a b c b, one step every 250 ms at rate 3 and 120 bpm (166 ms with timing 2).
    for (const int timing : { 0, 2 })
    {
        Preview p;
        p.settings.arpEnabled = true;
        p.settings.arpPattern = 2;
        p.settings.arpRateIndex = 3;
        p.settings.arpTiming = timing;
        p.keys.press (' ');
        EXPECT_EQ (16, startStampPreview (p.state, p.settings, p.view, p.link, p.now, p.random, true));

        const double stepMs = timing == 0 ? 250.0 : 166.0;
        std::vector<int> played { p.state.arpNote };
        for (int i = 0; i < 7; ++i)
        {
            p.now += stepMs - 1.0;
            p.tick();
            EXPECT_EQ (played.back(), p.state.arpNote) << "not yet";
            p.now += 1.0;
            p.tick();
            played.push_back (p.state.arpNote);
        }
        EXPECT_EQ ((std::vector<int> { 60, 64, 67, 64, 60, 64, 67, 64 }), played);

        // Every step ends the note before on channel 15 and sounds the next there.
        const auto events = p.takeEvents();
        EXPECT_EQ (MidiEvent::noteOff (15, 67), events[events.size() - 3]);
        EXPECT_EQ (MidiEvent::centredBend (15), events[events.size() - 2]);
        EXPECT_EQ (MidiEvent::noteOn (15, 64), events.back());
    }
}

TEST (StampPreview, PlayAlongSoundsWhileThePlayheadIsInsideTheSpan)
{
    Preview p;
    p.state.playAlong = true;

    p.view.rollPlaying = false;
    p.view.rollPlayPosition = 5.0;
    p.tick();
    EXPECT_TRUE (p.link.queued.empty()) << "transport stopped: nothing sounds";

    p.view.rollPlaying = true;
    p.view.rollPlayPosition = 3.9;
    p.tick();
    EXPECT_TRUE (p.link.queued.empty()) << "before the span";

    p.view.rollPlayPosition = 4.0;
    p.tick();
    EXPECT_EQ (join ({ sound (15, 60), sound (14, 64), sound (13, 67) }), p.takeEvents());

    p.view.rollPlayPosition = 7.0;
    p.tick();
    EXPECT_TRUE (p.link.queued.empty()) << "still inside: nothing new";

    p.view.rollPlayPosition = 8.0;
    p.tick();
    EXPECT_EQ (join ({ release (15, 60), release (14, 64), release (13, 67) }), p.takeEvents());
    EXPECT_FALSE (p.state.playAlongSounding);
    EXPECT_TRUE (p.state.playAlong);
}

TEST (StampPreview, ChangingToolReleasesTheChordOnTheNextTick)
{
    Preview p;
    p.state.playAlong = true;
    p.view.rollPlaying = true;
    p.view.rollPlayPosition = 5.0;
    p.tick();
    p.takeEvents();

    p.tick (false);
    EXPECT_EQ (join ({ release (15, 60), release (14, 64), release (13, 67) }), p.takeEvents());
    EXPECT_FALSE (p.state.playAlong);
    EXPECT_FALSE (stampPreviewKeepsTimerRunning (p.state));

    // Without a processor only the state goes.
    Preview q;
    q.state.previewNotes = { 60 };
    q.state.previewChannels = { 15 };
    q.state.playAlong = true;
    stampPreviewTick (q.state, q.settings, q.view, nullptr, q.keys, q.now, false, q.random);
    EXPECT_TRUE (q.state.previewNotes.empty());
    EXPECT_FALSE (q.state.playAlong);
    EXPECT_TRUE (q.link.queued.empty());
}

TEST (StampPreview, FollowingThePointerRevoicesOnMemberChannelsFromTwo)
{
    Preview p;
    p.settings.bass = true;
    startStampPreview (p.state, p.settings, p.view, p.link, p.now, p.random, true);
    p.takeEvents();

    EXPECT_FALSE (revoiceStampPreview (p.state, p.settings, p.view, &p.link, 140.0f)) << "same row";
    EXPECT_TRUE (revoiceStampPreview (p.state, p.settings, p.view, &p.link, 138.0f)); // row 62

    EXPECT_EQ (join ({ release (15, 72), release (14, 76), release (13, 79), release (11, 60),
                       sound (2, 74), sound (3, 78), sound (4, 81), sound (5, 62) }),
               p.takeEvents());
    EXPECT_EQ (62, p.state.previewRoot);
    EXPECT_EQ (62, p.state.bassNote);
    EXPECT_EQ (5, p.state.bassChannel);
}

namespace
{
// The most notes one chord preview can sound at once: the largest chord of the tables plus its
// bass. With the per-note and per-channel messages of a release this bounds the largest burst
// the preview queues within one call.
size_t largestStampChordNotes()
{
    size_t largest = 0;
    for (int family = 0; family < numStampFamilies; ++family)
        for (const auto& chord : stampChordsForFamily (family))
            largest = std::max (largest, chord.intervals.size());
    return largest + 1; // and its bass
}

size_t largestStampReleaseBurst()
{
    const size_t memberChannels = 14; // channels 2 to 15
    // Each listed note: note-off and bend. Then the arpeggio note, the play-along entry and the
    // bass once more, then controller 123 and a bend on every member channel.
    return 2 * largestStampChordNotes() + 2 * 3 + 2 * memberChannels;
}

// The most messages one focus loss can queue at once: the stamp preview's release, the audition
// note and a note-off for every key of the layout.
size_t largestFocusLostBurst()
{
    return largestStampReleaseBurst() + 1 + computerKeyboardNoteMap.size();
}
} // namespace

// The interface MIDI queue never drops a note-off of the largest bursts these previews make:
// the largest chord of the tables with its bass sounded, re-voiced and released, and a focus
// loss with every key of the computer keyboard held, all before the audio thread drains once.
TEST (StampPreview, TheInterfaceQueueHoldsTheLargestChordBursts)
{
    // The chord with the most notes, found in the tables themselves.
    int family = 0, index = 0;
    size_t most = 0;
    for (int f = 0; f < numStampFamilies; ++f)
    {
        const auto& chords = stampChordsForFamily (f);
        for (size_t i = 0; i < chords.size(); ++i)
            if (chords[i].intervals.size() > most)
            {
                most = chords[i].intervals.size();
                family = f;
                index = (int) i;
            }
    }
    ASSERT_EQ (most + 1, largestStampChordNotes());

    UiMidiQueue queue;
    FakeProcessorLink answers;
    ForwardingProcessorLink link (answers);
    int refused = 0, accepted = 0;
    link.queueMidi = [&] (const juce::MidiMessage& m)
    {
        const bool ok = queue.push (m);
        (ok ? accepted : refused) += 1;
        return ok;
    };

    StampPreviewState state;
    auto settings = triadAt60();
    settings.family = family;
    settings.chordIndex = index;
    settings.bass = true;
    const auto view = testView();
    juce::Random random (1);
    ManualKeyState keys;

    startStampPreview (state, settings, view, link, 0.0, random, true);
    EXPECT_EQ (2 * (int) largestStampChordNotes(), accepted);
    revoiceStampPreview (state, settings, view, &link, 150.0f);
    stampPreviewTick (state, settings, view, &link, keys, 0.0, true, random); // space is up: release

    // Then the focus goes with every key of the computer keyboard held.
    ComputerKeyboardState keyboard;
    keyboard.enabled = true;
    startStampPreview (state, settings, view, link, 0.0, random, true);
    for (const auto& key : computerKeyboardNoteMap)
        computerKeyboardKeyDown (keyboard, &link, juce::KeyPress (key.keyCode), 0.0);
    int audition = 60;
    silenceOnFocusLost (keyboard, state, audition, &link);

    EXPECT_EQ (0, refused);
    EXPECT_LT ((size_t) accepted, (size_t) UiMidiQueue::capacity);
    EXPECT_GE ((size_t) UiMidiQueue::capacity - 1,
               2 * largestStampChordNotes() + 4 * largestStampChordNotes() + largestStampReleaseBurst()
                   + 2 * largestStampChordNotes() + 2 * computerKeyboardNoteMap.size() + largestFocusLostBurst())
        << "room for the whole sequence above, however the audio thread is timed";

    // Every queued message comes out, in order, with its note-offs.
    int drained = 0, noteOffs = 0;
    queue.drain ([&] (const juce::MidiMessage& m)
    {
        ++drained;
        noteOffs += m.isNoteOff() ? 1 : 0;
    });
    EXPECT_EQ (accepted, drained);
    // Note-offs: the re-voicing ends the first voicing; the space release ends the second voicing
    // and its bass once more; the focus loss ends the third voicing and its bass, the audition
    // note and every held key.
    const size_t chord = largestStampChordNotes();
    EXPECT_EQ (chord + (chord + 1) + (chord + 1) + 1 + computerKeyboardNoteMap.size(), (size_t) noteOffs);
}
