/*
 * Checks where the two floating dialogs are placed and how their callbacks write back into state
 * the caller owns. The keyboard tests share a fixture whose binding points at plain members, so a
 * test calls onToggle, onOctaveChange or onClose directly and then reads those members and two
 * counters. The scale test instead passes a settings object, edits the dialog's fields and fires
 * onChange or onDone to have them copied back. A closed window leaves the roll at once but is
 * destroyed later, so tests that close one pump messages before they end.
 */
#include "pianoroll/view/FloatingDialogs.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
TEST (FloatingDialogs, PlacedNearTheBottomRightCorner)
{
    // The margins are 20 px at the right and 70 px at the bottom: 500 - 370 - 20 = 110 and 600 -
    // 390 - 70 = 140. In a roll too small for that, the position stops at x 10 and y 30 and the
    // size is kept, so the dialog may overhang.
    EXPECT_EQ (FloatingDialogs::keyboardMidiBounds (500, 600), juce::Rectangle<int> (110, 140, 370, 390));
    EXPECT_EQ (FloatingDialogs::keyboardMidiBounds (300, 400), juce::Rectangle<int> (10, 30, 370, 390));
    EXPECT_EQ (FloatingDialogs::scaleHighlightBounds (800, 600), juce::Rectangle<int> (440, 150, 340, 380));
    EXPECT_EQ (FloatingDialogs::scaleHighlightBounds (300, 400), juce::Rectangle<int> (10, 30, 340, 380));
}

class KeyboardDialogTest : public ::testing::Test
{
protected:
    KeyboardDialogTest()
    {
        roll.setSize (500, 600);
        binding.computerKeyboardEnabled = &enabled;
        binding.keyboardOctave = &octave;
        binding.heldKeys = &held;
        // Clearing the map mimics a real release, and the counter shows whether a callback asked
        // for one.
        binding.releaseHeldNotes = [this] { ++releases; held.clear(); };
        binding.changed = [this] { ++repaints; };
    }

    // Members are destroyed in reverse order, so the dialogs go before the roll they sit in and
    // before the values the binding points at.
    juce::Component roll;
    bool enabled = true;
    int octave = 3;
    std::map<int, int> held { { 'Z', 36 }, { 'X', 38 } };
    int releases = 0, repaints = 0;
    KeyboardMidiBinding binding;
    FloatingDialogs dialogs;
};

TEST_F (KeyboardDialogTest, ShownAgainComesToTheFrontUnmoved)
{
    dialogs.showKeyboardMidiDialog (roll, binding);
    auto* first = dialogs.getKeyboardMidiDialog();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (110, 140, 370, 390));
    // Moved away from (110, 140), so a second show that placed the dialog afresh would be noticed.
    first->setTopLeftPosition (20, 20);
    dialogs.showKeyboardMidiDialog (roll, binding);
    EXPECT_EQ (dialogs.getKeyboardMidiDialog(), first);
    EXPECT_EQ (first->getPosition(), juce::Point<int> (20, 20));
    EXPECT_EQ (roll.getNumChildComponents(), 1);
}

TEST_F (KeyboardDialogTest, SwitchingOffReleasesHeldNotesOnlyWhenItWasOn)
{
    dialogs.showKeyboardMidiDialog (roll, binding);
    auto& d = *dialogs.getKeyboardMidiDialog();
    d.onToggle (true); // already on
    EXPECT_EQ (releases, 0);
    d.onToggle (false);
    EXPECT_EQ (releases, 1);
    EXPECT_FALSE (enabled);
    d.onToggle (false); // already off
    EXPECT_EQ (releases, 1);
    // A lower bound: the three toggles must ask for at least three repaints, even though two of
    // them change nothing.
    EXPECT_GE (repaints, 3);
}

TEST_F (KeyboardDialogTest, OctaveChangesReleaseAndClamp)
{
    dialogs.showKeyboardMidiDialog (roll, binding);
    auto& d = *dialogs.getKeyboardMidiDialog();
    // Octaves are held to 0..8. Starting from 3, the stored value goes 4, 8, 0, so each row is a
    // real change and brings one release.
    const std::pair<int, int> rows[] = { { 4, 4 }, { 9, 8 }, { -1, 0 } };
    for (const auto& [asked, stored] : rows)
    {
        d.onOctaveChange (asked);
        EXPECT_EQ (octave, stored) << asked;
    }
    EXPECT_EQ (releases, 3);
}

TEST_F (KeyboardDialogTest, CloseLeavesTheRollAndKeepsTheState)
{
    dialogs.showKeyboardMidiDialog (roll, binding);
    dialogs.getKeyboardMidiDialog()->onClose();
    EXPECT_EQ (dialogs.getKeyboardMidiDialog(), nullptr);
    EXPECT_EQ (roll.getNumChildComponents(), 0);
    EXPECT_TRUE (enabled);
    // Closing only hides the controls; notes still held stay held.
    EXPECT_EQ (held.size(), 2u);
    pumpMessages (20); // the window is destroyed once the press has returned
}

TEST (ScaleDialog, RebuiltFromTheCurrentSettingsAndCopiedBack)
{
    juce::Component roll;
    roll.setSize (800, 600);
    ScaleSettings settings;
    settings.scaleRoot = 5;
    int changes = 0;
    FloatingDialogs dialogs;

    dialogs.showScaleHighlightDialog (roll, settings, [&] { ++changes; });
    auto* first = dialogs.scaleHighlightDialog.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->rootNote, 5);
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (440, 150, 340, 380));

    first->enabled = true;
    first->scaleIndex = 7;
    first->onChange();
    EXPECT_TRUE (settings.scaleHighlight);
    EXPECT_EQ (settings.scaleMode, 7);
    EXPECT_EQ (changes, 1);

    dialogs.showScaleHighlightDialog (roll, settings, [&] { ++changes; });
    // Fetched again because the second show may have replaced the dialog that first points to.
    auto* second = dialogs.scaleHighlightDialog.get();
    EXPECT_EQ (roll.getNumChildComponents(), 1);
    EXPECT_TRUE (second->enabled);
    EXPECT_EQ (second->scaleIndex, 7);

    // No onChange follows this edit, so onDone itself has to copy the fields back before the
    // dialog goes.
    second->lockToScale = true;
    second->onDone();
    EXPECT_TRUE (settings.scaleLock);
    EXPECT_EQ (dialogs.scaleHighlightDialog.get(), nullptr);
    EXPECT_EQ (roll.getNumChildComponents(), 0);
    pumpMessages (20);
}
} // namespace
