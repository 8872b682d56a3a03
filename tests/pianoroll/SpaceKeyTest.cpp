/*
 * Feeds space key presses and timer ticks to the functions that handle them, on a clock that moves
 * when a test moves it. Depending on the view, the link and the stamp state, a press plays, hands
 * the key to the host, starts or cancels a count-in, sounds the stamp chord or gives a hint. A
 * running count-in is carried on by ticks that are given the current time. Playback and forwarding
 * go out through hooks that record the calls, while clicks and MIDI end up in the fake link.
 */
#include "pianoroll/interaction/SpaceKey.h"

#include "pianoroll/interaction/PianoRollClock.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/ManualPianoRollClock.h"
#include "tests/support/MidiLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The view holds the current tool as a plain number, so these have to match the numbers the key
// handler goes by.
constexpr int stampTool = 5, performTool = 6, pencilTool = 0;

// Holds everything a press needs. The hooks capture this, so an instance has to stay where it was
// built and must not be copied or moved.
struct Space
{
    Space()
    {
        hooks.playFromBeat = [this] (double beat) { plays.push_back (beat); };
        hooks.forwardToHost = [this] { ++forwarded; };
        // With the cursor at 140 this gives note 200 - 140 = 60, the root expected in the
        // Shift+Space test.
        stampView.yToNote = [] (float y) { return 200 - (int) y; };
        stampView.height = 400.0f;
        stampSettings.cursorY = 140.0f;
    }

    // withLink is read at the time of the call, so a test can take the processor away between a
    // press and a tick.
    SpaceKeyResult press (int mods = 0)
    {
        return handleSpaceKey (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys (mods), ' '), view, countIn,
                               stamp, stampSettings, stampView, withLink ? &link : nullptr, hooks, clock.nowMs(), random);
    }

    bool tick() { return countInTick (countIn, withLink ? &link : nullptr, clock.nowMs(), hooks); }

    SpaceKeyView view;
    CountInState countIn;
    StampPreviewState stamp;
    StampPreviewSettings stampSettings;
    StampPreviewView stampView;
    FakeProcessorLink link;
    bool withLink = true;
    SpaceKeyHooks hooks;
    ManualPianoRollClock clock;
    // A fixed seed keeps the runs alike.
    juce::Random random { 3 };
    // Starting and stopping go through the same hook, so a press that stops playback adds an entry
    // too.
    std::vector<double> plays;
    int forwarded = 0;
};
} // namespace

// A count-in: the bar click at once, then three beat clicks 60000 / bpm ms apart (whole
// milliseconds), then playback from the start marker one interval after the last click.
TEST (SpaceKey, CountInClicksABarThenThreeBeatsThenPlays)
{
    for (const double bpm : { 120.0, 90.0, 0.0 })
    {
        Space s;
        s.view.currentTool = performTool;
        s.view.playStartMarker = 6.0;
        s.link.bpm = bpm;
        // 90 bpm gives 666.67 ms, cut to 666; a tempo of 0 falls back to 120 bpm, which is 500 ms.
        const double interval = std::floor (60000.0 / (bpm > 0.0 ? bpm : 120.0));

        const auto result = s.press();
        EXPECT_EQ (33, result.startTimerMs);
        EXPECT_EQ (1, s.link.barClicks);
        EXPECT_TRUE (s.countIn.active);

        for (int beat = 1; beat <= 3; ++beat)
        {
            // One millisecond short nothing may sound, and the last millisecond brings the click,
            // which pins the interval exactly.
            s.clock.advance (interval - 1.0);
            s.tick();
            EXPECT_EQ (beat - 1, s.link.beatClicks) << bpm << " bpm, beat " << beat << ": too early";
            s.clock.advance (1.0);
            EXPECT_TRUE (s.tick());
            EXPECT_EQ (beat, s.link.beatClicks) << bpm << " bpm";
            EXPECT_TRUE (s.plays.empty());
        }

        // The third beat click is followed by a whole interval as well, so playback starts where a
        // fifth click would fall.
        s.clock.advance (interval - 1.0);
        s.tick();
        EXPECT_TRUE (s.plays.empty());
        s.clock.advance (1.0);
        s.tick();
        EXPECT_EQ (std::vector<double> { 6.0 }, s.plays);
        EXPECT_FALSE (s.countIn.active);
        EXPECT_EQ (1, s.link.barClicks);
        EXPECT_EQ (3, s.link.beatClicks);
    }
}

TEST (SpaceKey, ASecondPressCancelsTheCountIn)
{
    Space s;
    s.link.recordArmed = true; // recording counts in with any tool
    s.press();
    // Long enough for a single beat click, so the second press lands in the middle of the
    // count-in.
    s.clock.advance (600.0);
    s.tick();
    s.press();
    EXPECT_FALSE (s.countIn.active);

    // Ten seconds of ticks, far past the end of a full count-in: one that was still running would
    // click or play.
    for (int i = 0; i < 20; ++i)
    {
        s.clock.advance (500.0);
        s.tick();
    }
    EXPECT_EQ (1, s.link.beatClicks);
    EXPECT_TRUE (s.plays.empty()) << "nothing plays";
}

TEST (SpaceKey, SpaceToHostCallsTheForwarderInsteadOfPlaying)
{
    Space s;
    s.view.spaceBarDAW = true;
    s.press();
    EXPECT_EQ (1, s.forwarded);
    EXPECT_TRUE (s.plays.empty());

    // A count-in with the space key given to the host ends by handing it over.
    Space c;
    c.view.spaceBarDAW = true;
    c.view.currentTool = performTool;
    c.link.hostPlaying = true; // the host's own transport may run: the key goes to it anyway
    c.press();
    // Three ticks give the beat clicks and the fourth ends the count-in, which forwards the key
    // once.
    for (int i = 0; i < 4; ++i)
    {
        c.clock.advance (500.0);
        c.tick();
    }
    EXPECT_EQ (1, c.forwarded);
    EXPECT_TRUE (c.plays.empty());
}

TEST (SpaceKey, ACountInWithoutAProcessorNeverWaits)
{
    Space s;
    s.withLink = false;
    s.view.currentTool = performTool;
    s.press();
    EXPECT_FALSE (s.countIn.active) << "no clicks to give: no count-in";
    EXPECT_EQ (std::vector<double> { 0.0 }, s.plays) << "the key still toggles playback";

    // A count-in whose processor went away ends at the next tick instead of running for ever.
    Space t;
    t.view.currentTool = performTool;
    t.press();
    t.withLink = false;
    // True although nothing sounds, because this tick ended the count-in; playback is not started
    // in its place.
    EXPECT_TRUE (t.tick());
    EXPECT_FALSE (t.countIn.active);
    EXPECT_TRUE (t.plays.empty());
}

TEST (SpaceKey, StartBeat)
{
    struct Case
    {
        bool loopActive;
        double loopStart, loopEnd, marker;
        int follow;
        double offset, expected;
    };
    // A valid loop range wins over the marker. When following, the offset is taken off the marker
    // and the result is held at 0 or above: 1 - 2 gives 0, while 5 - 2 gives 3.
    const Case cases[] = {
        { true, 8.0, 12.0, 2.0, 0, 0.0, 8.0 },
        { true, 8.0, 8.0, 2.0, 0, 0.0, 2.0 },   // a range that does not end after its start is ignored
        { true, 8.0, 4.0, 2.0, 0, 0.0, 2.0 },
        { false, 8.0, 12.0, 2.0, 0, 0.0, 2.0 },
        { false, 0.0, 0.0, 1.0, 1, 2.0, 0.0 },  // following with an offset of 2 from beat 1
        { false, 0.0, 0.0, 5.0, 1, 2.0, 3.0 },
        { false, 0.0, 0.0, 5.0, 0, 2.0, 5.0 },  // not following: no offset
    };
    for (const auto& c : cases)
    {
        SpaceKeyView view;
        view.loopRangeActive = c.loopActive;
        view.loopRangeStart = c.loopStart;
        view.loopRangeEnd = c.loopEnd;
        view.playStartMarker = c.marker;
        view.followMode = c.follow;
        view.followOffsetBeats = c.offset;
        EXPECT_DOUBLE_EQ (c.expected, spaceKeyStartBeat (view));
    }
}

TEST (SpaceKey, HintsInsteadOfPlaying)
{
    struct Case
    {
        bool outputEnabled, hostPlaying;
        int tool;
        SpaceKeyResult::Hint hint;
    };
    // The perform tool would otherwise begin a count-in, so its rows show that the hint is decided
    // first.
    const Case cases[] = {
        { false, false, pencilTool, SpaceKeyResult::Hint::outputDisabled },
        { false, false, performTool, SpaceKeyResult::Hint::outputDisabled },
        { true, true, pencilTool, SpaceKeyResult::Hint::pauseDaw },
        { true, true, performTool, SpaceKeyResult::Hint::pauseDaw },
    };
    for (const auto& c : cases)
    {
        Space s;
        s.link.outputEnabled = c.outputEnabled;
        s.link.hostPlaying = c.hostPlaying;
        s.view.currentTool = c.tool;
        EXPECT_EQ (c.hint, s.press().hint);
        EXPECT_TRUE (s.plays.empty());
        EXPECT_FALSE (s.countIn.active);
        EXPECT_EQ (0, s.link.barClicks);
        EXPECT_TRUE (s.link.queued.empty());
    }
}

TEST (SpaceKey, StampTapsArmThePlayAlongAndStopIt)
{
    Space s;
    s.view.currentTool = stampTool;

    // The press cannot yet tell a tap from a hold, so it starts the play-along and leaves the hold
    // pending.
    s.press();
    EXPECT_TRUE (s.stamp.playAlong);
    EXPECT_TRUE (s.stamp.spaceHoldPending);
    EXPECT_EQ (1u, s.plays.size()) << "the tap also starts playback";

    // Within 200 ms the press is a key repeat: nothing changes, not even the transport.
    s.stamp.spaceHoldPending = false; // the timer decided it was a tap
    s.clock.advance (199.0);
    s.press();
    EXPECT_EQ (1u, s.plays.size());
    EXPECT_TRUE (s.stamp.playAlong);

    // Now 200 ms after the first press. The ignored press at 199 ms must not restart the wait, or
    // this one would be swallowed as well.
    s.clock.advance (1.0);
    s.press();
    EXPECT_FALSE (s.stamp.playAlong);
    EXPECT_EQ (memberChannelsSilence(), midiEvents (s.link.queued));
    EXPECT_EQ (2u, s.plays.size()) << "and stops playback";
}

TEST (SpaceKey, ShiftSpaceSoundsTheStampChordAtOnce)
{
    Space s;
    s.view.currentTool = stampTool;
    const auto result = s.press (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (33, result.startTimerMs);
    EXPECT_TRUE (s.stamp.chordPreviewActive);
    // The three notes get channels of their own, counted down from 15. The bend is centred before
    // the note starts, so no bend left on the channel can put it out of tune.
    EXPECT_EQ ((std::vector<MidiEvent> { MidiEvent::centredBend (15), MidiEvent::noteOn (15, 60), MidiEvent::centredBend (14),
                                         MidiEvent::noteOn (14, 64), MidiEvent::centredBend (13), MidiEvent::noteOn (13, 67) }),
               midiEvents (s.link.queued));
    EXPECT_TRUE (s.plays.empty()) << "the preview leaves the transport alone";

    // Emptied so that whatever the second press queues shows on its own.
    s.link.queued.clear();
    s.press (juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (s.link.queued.empty()) << "while it sounds, Shift+Space does nothing";

    // With any other tool Shift+Space is a plain space press.
    Space other;
    other.press (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (std::vector<double> { 0.0 }, other.plays);
    EXPECT_TRUE (other.link.queued.empty());
}
