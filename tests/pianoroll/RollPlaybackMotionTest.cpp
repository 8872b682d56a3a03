// What the roll does while the transport plays, as the program drives it: the editor's timer
// hands it the transport, its own timer ticks, it paints, and the user holds the pointer down
// with the perform tool or follows the playhead by key.

#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "tests/pianoroll/RollMouseFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
class RollPlaybackMotion : public RollMouseFixture
{
protected:
    bool typed (juce::juce_wchar c) { return roll->keyPressed (juce::KeyPress ((int) c, {}, c)); }

    // Wheel steps over the roll; during a take with a wheel target each moves its value 0.15.
    void wheel (float steps)
    {
        WheelInput in;
        in.position = roll->gestures.pointer;
        in.deltaY = steps;
        roll->wheelAt (in);
    }

    // One tick of the perform take at a playhead beat, the pointer at a pitch.
    void performTick (double beat, double pitch)
    {
        roll->setTransport (beat, true);
        roll->pointerMove (pointer (xOfBeat (beat), yOfPitch (pitch), juce::ModifierKeys()));
        roll->timerCallback();
    }

    // What paint does to the view, without the pixels: a paint clipped to nothing.
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, 1, 1, true);
        juce::Graphics g (image);
        roll->paint (g);
    }
};

int countValue (const PointList& curve, double value)
{
    return (int) std::count_if (curve.begin(), curve.end(), [value] (const PitchPoint& p) { return p.value == value; });
}

// Points whose value lies within a rounding of `value` (wheel steps add up in binary).
int countNear (const PointList& curve, double value)
{
    return (int) std::count_if (curve.begin(), curve.end(), [value] (const PitchPoint& p) { return std::abs (p.value - value) < 1.0e-9; });
}

TEST_F (RollPlaybackMotion, APerformTakeStoresTheWheelsCurveInPlaceOfTheDefaultAtALoopAndAtTheRelease)
{
    // The perform tool, its wheel on pressure (starting at 0).
    EXPECT_TRUE (typed ('t'));
    ASSERT_EQ (roll->currentTool, PianoRollEditor::Tool::perform);
    EXPECT_TRUE (typed ('w'));

    roll->setTransport (6.0, true);
    press (at (6.0, 60));
    ASSERT_TRUE (roll->gestures.performRecording);
    for (int i = 1; i <= 20; ++i)
    {
        if (i == 10)
            wheel (2.0f); // 0.3
        performTick (6.0 + 0.05 * i, 60.0 + 0.05 * i);
    }
    // The loop jumps back to the start: the take so far becomes a note.
    for (int i = 0; i <= 20; ++i)
    {
        if (i == 10)
            wheel (-2.0f); // 0 again
        performTick (0.05 * i, 62.0);
    }
    release (at (1.0, 62));

    auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat > b.startBeat; });
    const auto& atTheLoop = notes[0];
    const auto& atTheRelease = notes[1];
    EXPECT_DOUBLE_EQ (atTheLoop.startBeat, 6.0);
    EXPECT_DOUBLE_EQ (atTheRelease.startBeat, 0.0);
    EXPECT_GE (atTheLoop.pitchPoints.size(), 2u);

    // A new note's pressure is flat at 1; each note has the wheel's values only, from its first
    // point on. The loop's: the press and ticks 1..9 at 0; ticks 10..20, the sample carrying the
    // take to the timeline's end and the closing point at 0.3.
    const auto& looped = atTheLoop.pressurePoints;
    ASSERT_EQ (looped.size(), 23u);
    EXPECT_EQ (countValue (looped, 0.0), 10);
    EXPECT_EQ (countNear (looped, 0.3), 13);
    EXPECT_DOUBLE_EQ (looped.front().time, 0.0);
    EXPECT_DOUBLE_EQ (looped.front().value, 0.0);
    EXPECT_DOUBLE_EQ (looped.back().time, 1.0);

    // The release's: the seed sample and ticks 1..9 at 0.3; ticks 10..20, the release's sample
    // and the closing point at 0.
    const auto& released = atTheRelease.pressurePoints;
    ASSERT_EQ (released.size(), 23u);
    EXPECT_EQ (countNear (released, 0.3), 10);
    EXPECT_EQ (countValue (released, 0.0), 13);
    EXPECT_NEAR (released.front().value, 0.3, 1.0e-9);
    EXPECT_DOUBLE_EQ (released.front().time, 0.0);
    EXPECT_DOUBLE_EQ (released.back().time, 1.0);
}

TEST_F (RollPlaybackMotion, EscapeDropsAPerformTakeButKeepsWhatItsLoopsStored)
{
    EXPECT_TRUE (typed ('t'));
    roll->setTransport (1.0, true);
    press (at (1.0, 60));
    performTick (1.5, 60.0);
    performTick (2.0, 60.0);
    performTick (0.0, 60.0); // the loop came round: the first pass is stored
    ASSERT_EQ (store.getNotes().size(), 1u);
    const auto depth = store.undoDepth();
    performTick (0.5, 62.0);
    performTick (1.0, 62.0);
    const int panics = link.panics;

    EXPECT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (roll->gestures.performRecording);
    EXPECT_EQ (link.panics, panics + 1) << "the take's note stops sounding";

    // The pointer comes up later: nothing more is stored.
    performTick (1.5, 62.0);
    release (at (1.5, 62));
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 1.0);
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (RollPlaybackMotion, CameraShakeWhileFollowingThePlayheadSwaysAboutTheRowAndNeverDrifts)
{
    auto& settings = AppSettings::getInstance();
    const auto savedShake = settings.cameraShakeAmount;
    settings.cameraShakeAmount = 1.0f; // "Heavy"

    EXPECT_TRUE (typed ('f')); // follow the playhead
    ASSERT_EQ (roll->view.followMode, 1);
    const float row = roll->view.scrollRow;

    // Eight seconds of playback painted 30 times a second. One shake moves the view by at most
    // 1.5 rows at full amount.
    float furthest = 0.0f;
    for (int i = 1; i <= 240; ++i)
    {
        clock.advance (33.0);
        roll->setTransport (0.066 * i, true);
        paintOnce();
        furthest = std::max (furthest, std::abs (roll->view.scrollRow - row));
    }
    settings.cameraShakeAmount = savedShake;

    EXPECT_GT (furthest, 0.1f) << "the view does shake";
    EXPECT_LE (furthest, 1.5f + 1.0e-3f) << "the shake adds up from paint to paint";
}
} // namespace
