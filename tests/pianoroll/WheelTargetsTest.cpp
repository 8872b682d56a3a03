/*
 * Tests the choice of wheel target first as a function of input and scene, then the stamp's step
 * counting on a bare StampChoice, and last both through a whole roll. The roll tests pick a tool
 * and hover or press before they turn the wheel, because the target depends on that state. They
 * read the outcome from the roll's panels and view, from the note store and from the MIDI messages
 * queued on the link. That queue keeps growing, so a test clears it before a step whose messages
 * it counts.
 */
#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/ManualKeyState.h"

#include "generators/StampChords.h"
#include "pianoroll/interaction/HeaderAndRuler.h"
#include "pianoroll/interaction/WheelTargets.h"
#include "platform/KeyState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// What the wheel acts on before it scrolls or zooms: the key-binding list, the perform take's
// wheel value and the stamp's chord; and the stamp's own length.
namespace
{
//==============================================================================
// The decision
struct WheelTargetCase
{
    // Becomes the suffix of the generated test's name, so it must be unique in its table and made
    // of letters and digits only.
    const char* name;
    WheelScene scene;
    // A positive dy is a movement up and a negative one down.
    float dx, dy;
    bool ctrl, alt, shift;
    WheelTarget expected;
};

WheelScene panelOpen() { WheelScene s; s.keyBindingPanelVisible = true; return s; }
// The defaults meet all the conditions for the wheel to move the perform value, given a target
// other than 0. The cases then take away one condition at a time and expect the view to get the
// wheel.
WheelScene performTake (int target, bool recording = true, bool performTool = true)
{
    WheelScene s;
    s.performRecording = recording;
    s.performTool = performTool;
    s.performWheelTarget = target;
    return s;
}
WheelScene stampTool() { WheelScene s; s.stampTool = true; return s; }

// The rows pin down the order of the choice: too small a movement comes first, then an open panel,
// then the take or the stamp, and the view gets the rest. The panel and the take hold on to a
// vertical wheel even with ctrl, while alt takes it away from the stamp. A sideways movement
// passes all three by and reaches the view.
const WheelTargetCase wheelTargetCases[] = {
    { "TinyMovementsAreNothing", panelOpen(), 0.0009f, -0.0009f, false, false, false, WheelTarget::nothing },
    { "TinyMovementsWithTheStampAreNothing", stampTool(), 0.0f, 0.0009f, true, false, true, WheelTarget::nothing },
    { "AnOpenPanelTakesTheVerticalWheel", panelOpen(), 0.0f, -0.5f, false, false, false, WheelTarget::keyBindingList },
    { "AnOpenPanelTakesItBeforeZooming", panelOpen(), 0.0f, 0.5f, true, true, false, WheelTarget::keyBindingList },
    { "AnOpenPanelTakesItBeforeAPerformTake",
      [] { auto s = performTake (1); s.keyBindingPanelVisible = true; return s; }(), 0.0f, 0.5f, false, false, false,
      WheelTarget::keyBindingList },
    { "ASidewaysSwipeOverThePanelScrollsTheView", panelOpen(), 0.5f, 0.0f, false, false, false, WheelTarget::view },
    { "PerformTakeOnPressure", performTake (1), 0.0f, 0.3f, false, false, false, WheelTarget::performValue },
    { "PerformTakeOnSlide", performTake (2), 0.0f, -0.3f, false, false, false, WheelTarget::performValue },
    { "PerformTakeOnPanEvenWithCtrl", performTake (3), 0.0f, 0.3f, true, false, false, WheelTarget::performValue },
    { "PerformTakeWithoutATargetScrolls", performTake (0), 0.0f, 0.3f, false, false, false, WheelTarget::view },
    { "PerformToolWithoutATakeScrolls", performTake (1, false), 0.0f, 0.3f, false, false, false, WheelTarget::view },
    { "ATakeUnderAnotherToolScrolls", performTake (1, true, false), 0.0f, 0.3f, false, false, false, WheelTarget::view },
    { "ASidewaysSwipeDuringATakeScrolls", performTake (1), 0.3f, 0.0f, false, false, false, WheelTarget::view },
    { "StampPlainWheelCyclesTheChord", stampTool(), 0.0f, 0.2f, false, false, false, WheelTarget::stampChord },
    { "StampCtrlWheelCyclesTheFamily", stampTool(), 0.0f, 0.2f, true, false, false, WheelTarget::stampChord },
    { "StampShiftWheelCyclesTheInversion", stampTool(), 0.0f, -0.2f, false, false, true, WheelTarget::stampChord },
    { "StampAltWheelZooms", stampTool(), 0.0f, 0.2f, false, true, false, WheelTarget::view },
    { "StampSidewaysSwipeScrolls", stampTool(), 0.4f, 0.0f, false, false, false, WheelTarget::view },
    { "NothingSpecialScrolls", WheelScene {}, 0.0f, 0.2f, false, false, false, WheelTarget::view },
    { "NothingSpecialCtrlZooms", WheelScene {}, 0.0f, 0.2f, true, false, false, WheelTarget::view },
};

class WheelTargetTable : public ::testing::TestWithParam<WheelTargetCase> {};

TEST_P (WheelTargetTable, ChoosesInOrder)
{
    const auto& c = GetParam();
    WheelInput in;
    in.deltaX = c.dx;
    in.deltaY = c.dy;
    in.ctrl = c.ctrl;
    in.alt = c.alt;
    in.shift = c.shift;
    EXPECT_EQ (chooseWheelTarget (in, c.scene), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Wheel, WheelTargetTable, ::testing::ValuesIn (wheelTargetCases),
                          [] (const ::testing::TestParamInfo<WheelTargetCase>& p) { return std::string (p.param.name); });

TEST (WheelTargets, TheKeyListMoves80PxAUnitWithinItsBoundsAndThePerformValueStaysWithin0To1)
{
    // Wheeling down is negative and raises the offset: 0 - (-1 x 80) = 80. The third argument is
    // the largest offset allowed, so 480 + 80 stops at 500 and 30 - 80 stops at 0.
    EXPECT_FLOAT_EQ (scrollKeyBindingList (0.0f, -1.0f, 500.0f), 80.0f);
    EXPECT_FLOAT_EQ (scrollKeyBindingList (100.0f, 0.5f, 500.0f), 60.0f);
    EXPECT_FLOAT_EQ (scrollKeyBindingList (30.0f, 1.0f, 500.0f), 0.0f);
    EXPECT_FLOAT_EQ (scrollKeyBindingList (480.0f, -1.0f, 500.0f), 500.0f);
    EXPECT_FLOAT_EQ (scrollKeyBindingList (0.0f, -1.0f, 0.0f), 0.0f) << "a list that fits does not move";

    // A unit is worth 0.15, so 0.5 + 0.15 = 0.65 and 0.5 - 2 x 0.15 = 0.2. The last two would
    // reach 1.05 and -0.05 and are held at the ends.
    EXPECT_NEAR (stepPerformWheelValue (0.5, 1.0f), 0.65, 1e-6);
    EXPECT_NEAR (stepPerformWheelValue (0.5, -2.0f), 0.2, 1e-6);
    EXPECT_DOUBLE_EQ (stepPerformWheelValue (0.9, 1.0f), 1.0);
    EXPECT_DOUBLE_EQ (stepPerformWheelValue (0.1, -1.0f), 0.0);
}

//==============================================================================
// The stamp's accumulator: movement adds up until it reaches 0.15, then one step is taken and
// the rest is dropped.
int chordCount (int family) { return (int) stampChordsForFamily (family).size(); }
// The expected wraps and clamps are worked out from the stamp's own chord table, so they follow it
// when chords are added or removed.
int intervalCount (int family, int chord) { return (int) stampChordAt (family, chord).intervals.size(); }

// A starting choice, the wheel events fed to it one after the other with fixed modifiers, and the
// choice they should end on.
struct AccumulatorCase
{
    const char* name;
    int family, chord, inversion;
    std::vector<float> deltas;
    bool ctrl, shift;
    int steps; // how many of the events stepped
    int expectedFamily, expectedChord, expectedInversion;
    // What is left in the accumulator afterwards: 0 after a step however far the movement
    // overshot, or the sum still waiting for one.
    float expectedRest;
};

std::vector<AccumulatorCase> accumulatorCases()
{
    // Positions in the family list, which starts at 0. Special is the last, so a ctrl step up from
    // it comes round to 0.
    const int triads = 2, sevenths = 3, extended = 4, special = 5;
    // In the first row the sum runs 0.06, 0.12, 0.18 and steps on the third event. With four
    // movements of 0.1 it reaches 0.2, steps, starts again from 0 and steps once more, which takes
    // the family from 2 to 4. Chords and families wrap round at their ends, but inversions stop
    // there. A shift step that cannot move the inversion still counts as a step.
    return {
        { "ThreeSmallMovementsMakeOneStep", triads, 0, 0, { 0.06f, 0.06f, 0.06f }, false, false, 1, triads, 1, 0, 0.0f },
        { "OppositeMovementsCancel", triads, 0, 0, { 0.1f, -0.1f, 0.1f }, false, false, 0, triads, 0, 0, 0.1f },
        { "OneLargeMovementIsOneStep", triads, 0, 0, { 5.0f }, false, false, 1, triads, 1, 0, 0.0f },
        { "DownFromTheFirstChordWrapsToTheLast", triads, 0, 0, { -0.15f }, false, false, 1, triads, chordCount (triads) - 1, 0, 0.0f },
        { "UpFromTheLastChordWrapsToTheFirst", triads, chordCount (triads) - 1, 0, { 0.2f }, false, false, 1, triads, 0, 0, 0.0f },
        { "APlainStepKeepsTheInversionWithinTheNewChord", extended, 1, 4, { -0.2f }, false, false, 1, extended, 0,
          std::min (4, intervalCount (extended, 0) - 1), 0.0f },
        { "CtrlPastTheLastFamilyWrapsToTheFirst", special, 0, 2, { 0.2f }, true, false, 1, 0, 0, 0, 0.0f },
        { "CtrlDownClampsChordAndInversion", sevenths, chordCount (sevenths) - 1, 3, { -0.2f }, true, false, 1, triads,
          chordCount (triads) - 1, intervalCount (triads, chordCount (triads) - 1) - 1, 0.0f },
        { "CtrlStepsOncePerAccumulatedStep", triads, 0, 0, { 0.1f, 0.1f, 0.1f, 0.1f }, true, false, 2, extended, 0, 0, 0.0f },
        { "ShiftBelowTheRootStaysThere", triads, 0, 0, { -0.2f }, false, true, 1, triads, 0, 0, 0.0f },
        { "ShiftClimbsTheInversions", sevenths, 0, 0, { 0.2f, 0.2f }, false, true, 2, sevenths, 0, 2, 0.0f },
        { "ShiftStopsAtTheLastInversion", triads, 0, 1, { 0.2f, 0.2f, 0.2f }, false, true, 3, triads, 0,
          intervalCount (triads, 0) - 1, 0.0f },
    };
}

class StampAccumulatorTable : public ::testing::TestWithParam<AccumulatorCase> {};

TEST_P (StampAccumulatorTable, Steps)
{
    const auto& c = GetParam();
    // One choice takes all of the row's events, because the accumulator has to carry over from one
    // to the next.
    StampChoice choice { c.family, c.chord, c.inversion, 0.0f };
    int steps = 0;
    for (float d : c.deltas)
        steps += choice.wheel (d, c.ctrl, c.shift) ? 1 : 0;
    EXPECT_EQ (steps, c.steps);
    EXPECT_EQ (choice.family, c.expectedFamily);
    EXPECT_EQ (choice.chordIndex, c.expectedChord);
    EXPECT_EQ (choice.inversion, c.expectedInversion);
    EXPECT_NEAR (choice.wheelAccumulator, c.expectedRest, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Wheel, StampAccumulatorTable, ::testing::ValuesIn (accumulatorCases()),
                          [] (const ::testing::TestParamInfo<AccumulatorCase>& p) { return std::string (p.param.name); });

//==============================================================================
// Through the roll
class RollWheelTargets : public RollMouseFixture
{
protected:
    // The base set-up goes first, so that the roll is ready when its help overlay is hidden.
    void SetUp() override
    {
        RollMouseFixture::SetUp();
        roll->helpCard.showHelpOverlay = false;
        keyState = keysHeldByHand();
    }

    // Skips the framework's event and calls the roll's own entry point, with the pointer always at
    // beat 30 on pitch 60. Tests that hover the stamp use the same spot.
    void wheel (float dy, juce::ModifierKeys mods = {}, float dx = 0.0f)
    {
        WheelInput in;
        in.position = at (30.0, 60);
        in.deltaX = dx;
        in.deltaY = dy;
        // JUCE's command modifier is the ctrl key everywhere but on Apple systems, where it is the
        // command key.
        in.ctrl = mods.isCommandDown();
        in.alt = mods.isAltDown();
        in.shift = mods.isShiftDown();
        roll->wheelAt (in);
    }

    // The framework's wheel callback, as a mouse would send it.
    void wheelEvent (float dy, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto pos = at (30.0, 60);
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  roll.get(), roll.get(), now, pos, now, 0, false);
        // JUCE's struct has no defaults of its own; the braces zero it, which leaves the sideways
        // delta at 0 and the smooth, reversed and inertial flags off.
        juce::MouseWheelDetails details {};
        details.deltaY = dy;
        roll->mouseWheelMove (e, details);
    }

    // A move with no button held puts the stamp over a row without placing anything.
    void hoverStamp (double beat, double pitch)
    {
        const auto p = at (beat, pitch);
        roll->pointerMove (pointer (p.x, p.y, juce::ModifierKeys()));
    }

    // Reads the panel's choice at the moment of the call, so a test must call it after the wheel
    // to get the new chord.
    std::vector<int> chordOn (int root) const
    {
        StampPreviewSettings s;
        s.family = roll->stampPanel.stampFamily;
        s.chordIndex = roll->stampPanel.stampChordIndex;
        s.inversion = roll->stampPanel.stampInversion;
        std::vector<int> notes;
        for (int i : currentStampIntervals (s))
            notes.push_back (root + i);
        return notes;
    }

    ManualKeyState* keyState = nullptr;
};

// The chord's choice follows the wheel; a sounding Shift+Space preview drops its notes (note-offs
// alone) and sounds the new chord on the stamp's row, channels 2, 3, 4 ..., each after a
// centred bend.
TEST_F (RollWheelTargets, TheStampWheelChangesTheChordAndRevoicesTheSoundingPreview)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    // The preview sounds on the row under the pointer, so the hover has to come before the key
    // press.
    hoverStamp (30.0, 60);
    ASSERT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ')));
    // Copied, because the first wheel step replaces both lists and the old ones are needed to
    // predict the note-offs.
    const auto sounding = roll->stampPreview.previewNotes;
    const auto soundingChannels = roll->stampPreview.previewChannels;
    ASSERT_EQ (sounding, chordOn (60));

    struct Step
    {
        const char* what;
        float dy;
        juce::ModifierKeys mods;
        int family, chord, inversion;
    };
    const int triads = 2;
    // Each row starts from where the one before it ended, so the order matters. The ctrl step
    // keeps chord 1, and the last step goes back to chord 0 while it keeps inversion 1.
    const Step steps[] = {
        { "plain wheel: next chord", 0.2f, {}, triads, 1, 0 },
        { "ctrl wheel: next family", 0.2f, juce::ModifierKeys::ctrlModifier, triads + 1, 1, 0 },
        { "shift wheel: next inversion", 0.2f, juce::ModifierKeys::shiftModifier, triads + 1, 1, 1 },
        { "plain wheel down: back a chord", -0.2f, {}, triads + 1, 0, 1 },
    };
    auto previous = sounding;
    auto previousChannels = soundingChannels;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Leaves only this step's messages in the queue for the exact comparison below.
        link.queued.clear();
        wheelEvent (step.dy, step.mods);
        EXPECT_EQ (roll->stampPanel.stampFamily, step.family);
        EXPECT_EQ (roll->stampPanel.stampChordIndex, step.chord);
        EXPECT_EQ (roll->stampPanel.stampInversion, step.inversion);

        const auto expected = chordOn (60);
        // The whole expected sequence: first an off for each old note on the channel it was
        // started on, then a bend and an on for each new note. An off on another channel would
        // leave the old note sounding.
        std::vector<juce::MidiMessage> wanted;
        for (size_t i = 0; i < previous.size(); ++i)
            wanted.push_back (juce::MidiMessage::noteOff (previousChannels[i], previous[i], (juce::uint8) 0));
        std::vector<int> channels;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // The first note goes to channel 2 and the fourth to 5. From the fourteenth on they
            // would share 15, so that channel 16 stays free.
            const int channel = std::min (15, 2 + (int) i);
            channels.push_back (channel);
            // The bend comes before its note-on so that the note does not start at a pitch left
            // over on the channel; 8192 is the middle of the 14-bit range.
            wanted.push_back (juce::MidiMessage::pitchWheel (channel, 8192));
            wanted.push_back (juce::MidiMessage::noteOn (channel, expected[i], (juce::uint8) 100));
        }
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same
        // number.
        ASSERT_EQ (link.queued.size(), wanted.size());
        for (size_t i = 0; i < wanted.size(); ++i)
            EXPECT_EQ (link.queued[i].getDescription(), wanted[i].getDescription()) << i;
        EXPECT_EQ (roll->stampPreview.previewNotes, expected);
        EXPECT_EQ (roll->stampPreview.previewChannels, channels);
        EXPECT_EQ (roll->gestures.stampPreviewNotes, expected) << "the keyboard column lights the new chord";
        previous = expected;
        previousChannels = channels;
    }

    // Small movements wait for a whole step; nothing is sent meanwhile.
    link.queued.clear();
    // The last step left the accumulator at 0, so this makes 0.1, short of 0.15. The next 0.1
    // makes 0.2 and moves the chord from 0 to 1.
    wheel (0.1f);
    EXPECT_EQ (roll->stampPanel.stampChordIndex, 0);
    EXPECT_TRUE (link.queued.empty());
    wheel (0.1f);
    EXPECT_EQ (roll->stampPanel.stampChordIndex, 1);
    EXPECT_FALSE (link.queued.empty());

    // Alt zooms instead and the chord stays.
    link.queued.clear();
    const auto zoom = roll->view.verticalZoom;
    wheel (0.5f, juce::ModifierKeys::altModifier);
    EXPECT_EQ (roll->stampPanel.stampChordIndex, 1);
    EXPECT_NE (roll->view.verticalZoom, zoom);
    EXPECT_TRUE (link.queued.empty());
}

TEST_F (RollWheelTargets, TheStampWheelWithNothingSoundingOnlyChangesTheChoice)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    hoverStamp (30.0, 60);
    const auto scroll = roll->view.scrollRow;
    // A fresh roll stands on the first chord of family 2, so one step down wraps to that family's
    // last chord.
    wheel (-0.2f);
    EXPECT_EQ (roll->stampPanel.stampChordIndex, chordCount (2) - 1);
    EXPECT_TRUE (link.queued.empty());
    EXPECT_EQ (roll->view.scrollRow, scroll) << "the stamp's wheel does not scroll";

    // A placed chord is the chosen one.
    click (at (30.0, 60));
    // Multisets leave the order of the notes out of it but would still show a note placed twice.
    std::multiset<int> placed, expected;
    for (const auto& n : store.getNotes())
        placed.insert (n.noteNumber);
    for (int n : chordOn (60))
        expected.insert (n);
    EXPECT_EQ (placed, expected);
}

// During a take with a wheel target the wheel moves the value the take records into the note's
// curve of that kind (and sends while sampling); it scrolls nothing.
TEST_F (RollWheelTargets, ThePerformWheelValueIsRecordedIntoTheTakesExpression)
{
    roll->currentTool = PianoRollEditor::Tool::perform;
    roll->gestures.performWheelTarget = 2; // slide
    // The transport must be running at beat 1 before the press, so that the press starts a take
    // there.
    roll->setTransport (1.0, true);
    press (at (1.0, 60));
    ASSERT_TRUE (roll->gestures.performRecording);
    const auto scrollRow = roll->view.scrollRow;
    const auto scrollBeat = roll->view.scrollBeat;

    for (int i = 1; i <= 30; ++i)
    {
        // The wheel moves before this tick is sampled, so ticks 10 and 20 already carry the new
        // value. The second movement would give 0.3 + 1.5 = 1.8.
        if (i == 10)
            wheel (2.0f); // 0 + 2 x 0.15
        if (i == 20)
            wheel (10.0f); // clamped to 1
        // Each tick is 0.05 beat, so thirty of them run from 1.05 to 2.5, where the button is
        // released.
        roll->setTransport (1.0 + 0.05 * i, true);
        roll->pointerMove (pointer (xOfBeat (1.0 + 0.05 * i), yOfPitch (60), juce::ModifierKeys()));
        roll->timerCallback();
    }
    EXPECT_DOUBLE_EQ (roll->gestures.performWheelValue, 1.0);
    EXPECT_EQ (roll->view.scrollRow, scrollRow);
    EXPECT_EQ (roll->view.scrollBeat, scrollBeat);

    // While sampling, the value went out as CC74 on channel 16: trunc(0.3 x 127) = 38, then 127.
    std::vector<int> sent;
    // The link also carries the take's notes and other messages, so only this controller on this
    // channel is picked out.
    for (const auto& m : link.queued)
        if (m.isController() && m.getControllerNumber() == 74 && m.getChannel() == 16)
            sent.push_back (m.getControllerValue());
    EXPECT_NE (std::find (sent.begin(), sent.end(), 38), sent.end());
    EXPECT_NE (std::find (sent.begin(), sent.end(), 127), sent.end());

    release (at (2.5, 60));
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    // 32 samples (the press, 30 ticks, the release) and the closing point: 10 at 0 (the press
    // and ticks 1..9), 10 at 0.3 (ticks 10..19), 13 at 1 (ticks 20..30, the release, the close),
    // in place of the centred curve a new note's slide starts with.
    int zeros = 0, thirds = 0, ones = 0, centred = 0;
    for (const auto& p : notes[0].slidePoints)
    {
        zeros += std::abs (p.value) < 1e-6 ? 1 : 0;
        thirds += std::abs (p.value - 0.3) < 1e-6 ? 1 : 0;
        ones += std::abs (p.value - 1.0) < 1e-6 ? 1 : 0;
        centred += std::abs (p.value - 0.5) < 1e-6 ? 1 : 0;
    }
    // 10 + 10 + 13 = 33, so together with the counts below this leaves no point with another
    // value.
    EXPECT_EQ (notes[0].slidePoints.size(), 33u);
    EXPECT_EQ (zeros, 10);
    EXPECT_EQ (thirds, 10);
    EXPECT_EQ (ones, 13);
    EXPECT_EQ (centred, 0);
    EXPECT_DOUBLE_EQ (notes[0].slidePoints.front().value, 0.0);
    // Point times run from 0 to 1 across the note, so the curve reaches exactly to its end.
    EXPECT_DOUBLE_EQ (notes[0].slidePoints.back().time, 1.0);
}

TEST_F (RollWheelTargets, ThePerformWheelDownStopsAtZeroAndWithoutATargetTheWheelScrolls)
{
    roll->currentTool = PianoRollEditor::Tool::perform;
    roll->gestures.performWheelTarget = 1;
    // Set before the press, and the take goes on from it: 0.2 - 0.15 = 0.05, and the next step
    // down would give -0.1.
    roll->gestures.performWheelValue = 0.2;
    roll->setTransport (1.0, true);
    press (at (1.0, 60));
    wheel (-1.0f);
    EXPECT_NEAR (roll->gestures.performWheelValue, 0.05, 1e-9);
    wheel (-1.0f);
    EXPECT_DOUBLE_EQ (roll->gestures.performWheelValue, 0.0);

    // The target is read on each wheel event, so clearing it in the middle of a take hands the
    // next one to the view. An upward wheel lowers scrollRow.
    roll->gestures.performWheelTarget = 0;
    const auto scrollRow = roll->view.scrollRow;
    wheel (1.0f);
    EXPECT_DOUBLE_EQ (roll->gestures.performWheelValue, 0.0);
    EXPECT_LT (roll->view.scrollRow, scrollRow);
    release (at (1.0, 60));
}

// The panel's list scrolls 80 px a unit from its first row to where its last row reaches the
// bottom of the list area, in both views; the modifiers tab never scrolls. The roll under the
// panel stays put.
TEST_F (RollWheelTargets, AnOpenKeyBindingListScrollsAndStopsAtItsEnds)
{
    auto& panel = roll->keyBindingPanel;
    panel.keyBindingPanelVisible = true;
    const auto scrollRow = roll->view.scrollRow;

    // A 1960 x 570 roll: the card is 530 high, the overview's list area 530 - 176, its keys list
    // 530 - 160; the overview holds 86 rows of 32 px, the keys list one row of 38 per command.
    const float cardHeight = 570.0f - 40.0f;
    // 86 x 32 = 2752 px of rows less an area of 354 px leaves an end of 2398.
    const float overviewEnd = 86.0f * 32.0f - (cardHeight - 176.0f);
    const float keysEnd = 38.0f * (float) getShortcutCommandOrder().size() - (cardHeight - 160.0f);
    // Makes sure that the keys list is longer than its area by more than one wheel unit, so that
    // the scroll to its end really moves.
    ASSERT_GT (keysEnd, 80.0f);

    wheel (-1.0f);
    EXPECT_FLOAT_EQ (panel.keyBindingScroll, 80.0f);
    wheel (0.5f);
    EXPECT_FLOAT_EQ (panel.keyBindingScroll, 40.0f);
    // Forty units ask for 3200 px, more than the 2398 there are. One jump of 100 units then
    // overshoots the top in the same way.
    for (int i = 0; i < 40; ++i)
        wheel (-1.0f);
    EXPECT_FLOAT_EQ (panel.keyBindingScroll, overviewEnd);
    wheel (100.0f);
    EXPECT_FLOAT_EQ (panel.keyBindingScroll, 0.0f);
    EXPECT_EQ (roll->view.scrollRow, scrollRow);

    // The two fields switch the panel to its other view, where tab 0 is the keys list and tab 1
    // the modifiers.
    panel.keyBindingCustomising = true;
    panel.keyBindingTab = 0;
    for (int i = 0; i < 40; ++i)
        wheel (-1.0f);
    EXPECT_FLOAT_EQ (panel.keyBindingScroll, keysEnd);

    panel.keyBindingTab = 1;
    // Put back to 0 by hand, so that any movement on the modifiers tab would show.
    panel.keyBindingScroll = 0.0f;
    wheel (-1.0f);
    EXPECT_FLOAT_EQ (panel.keyBindingScroll, 0.0f);

    // A search that keeps a few rows leaves nothing to scroll.
    panel.keyBindingCustomising = false;
    panel.keyBindingSearch = "undo";
    wheel (-1.0f);
    EXPECT_FLOAT_EQ (panel.keyBindingScroll, 0.0f);
    EXPECT_EQ (roll->view.scrollRow, scrollRow);
}

//==============================================================================
// The stamp's own length
TEST_F (RollWheelTargets, AStampClickOnAFreshRollPlacesFourBeats)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    // The pencil's default of 1 beat stands beside the stamp's own 4 until a stamp is placed;
    // after that the default takes the stamp's length as well.
    EXPECT_DOUBLE_EQ (roll->defaultNoteLength, 1.0);
    click (at (30.0, 60));
    const auto notes = store.getNotes();
    ASSERT_FALSE (notes.empty());
    for (const auto& n : notes)
    {
        EXPECT_DOUBLE_EQ (n.startBeat, 30.0);
        EXPECT_DOUBLE_EQ (n.lengthBeats, 4.0);
    }
    EXPECT_DOUBLE_EQ (roll->stampLengthBeats, 4.0);
    EXPECT_DOUBLE_EQ (roll->defaultNoteLength, 4.0);
}

TEST_F (RollWheelTargets, AStampClickAfterPressingANotePlacesThatNotesLength)
{
    store.replaceAll ({ plainNote (64, 20.0, 2.5) });
    // The roll works on its own copy of the notes, so it must be synced after the store is changed
    // directly, or the click would not find the note.
    roll->syncNotesFromModel();

    // The pencil presses the note (it becomes the focused one); the stamp's next press reads it.
    click (at (20.5, 64));
    ASSERT_EQ (roll->selection.selectedNoteId, store.getNotes()[0].id);
    roll->currentTool = PianoRollEditor::Tool::stamp;

    // A drag shorter than 0.2 beat counts as a click: 30 to 30.1 snaps back to 30.
    press (at (30.0, 60));
    drag (at (30.1, 60));
    release (at (30.1, 60));
    const auto notes = store.getNotes();
    // Without this check the loop would pass even if the stamp had placed nothing, as it looks
    // only at notes that start on beat 30.
    ASSERT_GT (notes.size(), 1u);
    for (const auto& n : notes)
    {
        if (n.startBeat == 30.0)
            EXPECT_DOUBLE_EQ (n.lengthBeats, 2.5);
    }
    EXPECT_DOUBLE_EQ (roll->stampLengthBeats, 2.5);

    // A drag of 1.5 beats places 1.5 and the next click keeps it.
    store.replaceAll ({});
    roll->syncNotesFromModel();
    // With no focused note left, the stamp cannot take its length from one, so 1.5 can come only
    // from the drag.
    roll->selection.clear();
    press (at (24.0, 60));
    drag (at (25.5, 60));
    release (at (25.5, 60));
    EXPECT_DOUBLE_EQ (roll->stampLengthBeats, 1.5);
    EXPECT_DOUBLE_EQ (roll->defaultNoteLength, 1.5);
    store.replaceAll ({});
    roll->syncNotesFromModel();
    // Cleared once more, so the last click has nothing but the kept stamp length to go by.
    roll->selection.clear();
    click (at (28.0, 60));
    for (const auto& n : store.getNotes())
        EXPECT_DOUBLE_EQ (n.lengthBeats, 1.5);
}

// The play-along sounds the chord while the playhead lies inside the stamp's span, which is the
// stamp's own length (4 beats on a fresh roll), not the pencil's note length.
TEST_F (RollWheelTargets, ThePlayAlongSpanIsTheStampsLength)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    ASSERT_DOUBLE_EQ (roll->defaultNoteLength, 1.0);
    hoverStamp (30.0, 60);
    // Space without shift: a tap starts playback rather than holding a preview.
    ASSERT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, 0, ' ')));
    ASSERT_TRUE (link.playing) << "the tap starts playback";

    const auto noteOns = [this]
    {
        int count = 0;
        // JUCE does not count a note-on with velocity 0 here, since that stands for a note-off.
        for (const auto& m : link.queued)
            count += m.isNoteOn() ? 1 : 0;
        return count;
    };

    link.positionBeats = 33.5; // inside 30 .. 34, past 30 + 1
    clock.advance (33.0);
    roll->timerCallback();
    // The queue has not been cleared since the tap, so this also shows that the chord sounded only
    // once.
    EXPECT_EQ (noteOns(), (int) chordOn (60).size());

    link.queued.clear();
    // The end is exclusive: at 30 + 4 = 34 the playhead is already outside.
    link.positionBeats = 34.0;
    clock.advance (33.0);
    roll->timerCallback();
    EXPECT_EQ (noteOns(), 0);
    EXPECT_TRUE (roll->stampPreview.previewNotes.empty()) << "the end of the span releases the chord";
}
} // namespace
