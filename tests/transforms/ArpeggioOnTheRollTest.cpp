/*
 * Checks that an arpeggio stays a preview until its dialog closes: opening takes the chord out of
 * the store, knob turns replace the preview, Apply keeps it and Cancel restores the chord. The
 * fixture puts a selected three-note chord in the store, and most tests then open the dialog
 * through the menu and compare note ids, selection and undo depth. The preview is read after the
 * message queue has been drained. The last test destroys the transforms with a dialog still open.
 */
#include "tests/transforms/TransformsTestSupport.h"

// The arpeggio reached from the roll's multi-note menu, over a real store.
namespace
{
using namespace transformtest;

class ArpeggioOnTheRoll : public TransformFixture
{
protected:
    void SetUp() override
    {
        for (const int pitch : { 60, 64, 67 })
            chord.push_back (add (makeNote (pitch, 1.0, 2.0)));
        select ({ chord.begin(), chord.end() });
    }

    // Right-clicks a chord note and picks "Arpeggiate" in the menu of the selection.
    void arpeggiateFromTheMenu()
    {
        // Beat 2 is the middle of the chord's notes, which run from beat 1 to 3, so the click
        // lands on the note of pitch 64.
        rightClick (spot (2.0, 64));
        ASSERT_TRUE (choose (MultiNoteMenuItem::arpeggiate));
    }

    // A set, so comparisons don't depend on the order in which the store holds its notes.
    std::set<int> storeIds() const
    {
        std::set<int> ids;
        for (const auto& n : store.getNotes())
            ids.insert (n.id);
        return ids;
    }

    // Asked anew each time, since it gives null once the dialog has closed.
    ArpDialog* dialog() const { return transforms->arpeggio.dialog(); }

    // Ids in the order added, lowest pitch first.
    std::vector<int> chord;
};

TEST_F (ArpeggioOnTheRoll, TheChordLeavesAndTheDefaultArpeggioTakesItsPlaceSelectedInOneUndoStep)
{
    // Read before the dialog opens, so the later comparisons cover the opening as well as the
    // previews.
    const auto depth = store.undoDepth();
    arpeggiateFromTheMenu();
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getParentComponent(), roll.get());
    EXPECT_TRUE (store.getNotes().empty()) << "the chord leaves at once";

    // The store is still empty here; the first preview comes with the queued messages.
    drainMessages();
    const auto notes = store.getNotes();
    // The default arpeggio: 1/8 steps over the two beats, 80 % gate, upwards through the chord.
    ASSERT_EQ (notes.size(), 4u);
    // Four steps over three pitches, so the fourth starts again at 60. Each lasts 80 % of half a
    // beat, 0.4.
    const int pitches[] = { 60, 64, 67, 60 };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (notes[i].startBeat, 1.0 + 0.5 * (double) i);
        EXPECT_DOUBLE_EQ (notes[i].lengthBeats, 0.4);
        EXPECT_EQ (notes[i].noteNumber, pitches[i]);
        EXPECT_TRUE (roll->selection.isNoteSelected (notes[i].id));
    }
    EXPECT_EQ (roll->selection.selectedNoteIds.size(), 4u);
    EXPECT_EQ (store.undoDepth(), depth) << "the previews take no step";
    press (dialog()->applyButton);
    EXPECT_EQ (store.undoDepth(), depth + 1) << "Apply takes the one step";
}

TEST_F (ArpeggioOnTheRoll, KnobTurnsLeaveOnlyTheLatestPreview)
{
    arpeggiateFromTheMenu();
    drainMessages();
    const auto depth = store.undoDepth();
    // Sent synchronously, so each turn is handled before the next. A preview left behind by an
    // earlier rate would add to the eight notes counted below.
    for (const double rate : { 4.0, 2.0, 5.0, 1.0, 4.0 })
        dialog()->rateKnob.setValue (rate, juce::sendNotificationSync);

    // Rate 4 is 1/16: eight steps over two beats.
    const auto notes = store.getNotes();
    EXPECT_EQ (notes.size(), 8u);
    EXPECT_EQ (roll->selection.selectedNoteIds, storeIds()) << "only the latest preview, all of it selected";
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (ArpeggioOnTheRoll, CancelAfterAnotherEditBringsTheChordBackWithItsIdsAndKeepsTheOtherEdit)
{
    // The highest note is made the primary one, so finding chord[0] there after Cancel shows that
    // Cancel set it.
    roll->selection.selectedNoteId = chord[2];
    arpeggiateFromTheMenu();
    drainMessages();
    // At 50 % gate the preview's notes last 0.25 beats, so the length of 2 checked below can only
    // be the chord's own.
    dialog()->gateKnob.setValue (50.0, juce::sendNotificationSync);

    // Another edit while the dialog is open.
    store.pushUndoSnapshot();
    const int other = store.createNote (48, 8.0, 1.0);

    ASSERT_NE (dialog(), nullptr);

    press (dialog()->cancelButton);
    drainMessages();
    auto expected = std::set<int> (chord.begin(), chord.end());
    expected.insert (other);
    EXPECT_EQ (storeIds(), expected);
    for (const auto& n : store.getNotes())
    {
        if (n.id != other)
        {
            EXPECT_DOUBLE_EQ (n.lengthBeats, 2.0);
        }
    }
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> (chord.begin(), chord.end()));
    EXPECT_EQ (roll->selection.selectedNoteId, chord[0]) << "the smallest id";
    EXPECT_EQ (transforms->arpeggio.dialog(), nullptr);
}

TEST_F (ArpeggioOnTheRoll, CancelWithNothingElseDoneLeavesNoUndoStep)
{
    const auto depth = store.undoDepth();
    arpeggiateFromTheMenu();
    drainMessages();
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->cancelButton);
    // Checked without draining messages first: Cancel restores the chord before it returns.
    EXPECT_EQ (storeIds(), std::set<int> (chord.begin(), chord.end()));
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (ArpeggioOnTheRoll, ApplyKeepsTheArpeggioAndOneUndoBringsTheChordBack)
{
    arpeggiateFromTheMenu();
    drainMessages();
    // Kept because dialog() gives null after Apply, while the component itself stays a hidden
    // child of the roll until messages are drained.
    auto* shown = dialog();
    const auto arpeggio = storeIds();
    press (shown->applyButton);
    EXPECT_EQ (storeIds(), arpeggio);
    EXPECT_EQ (roll->selection.selectedNoteIds, arpeggio);
    EXPECT_EQ (transforms->arpeggio.dialog(), nullptr);
    EXPECT_FALSE (shown->isVisible());

    drainMessages();
    // Only the pointer's value is compared here; the dialog must not be dereferenced any more.
    EXPECT_EQ (roll->getIndexOfChildComponent (shown), -1);
    EXPECT_EQ (roll->getNumChildComponents(), 0) << "the closed dialog is gone";

    roll->undo();
    EXPECT_EQ (storeIds(), std::set<int> (chord.begin(), chord.end()));
}

TEST_F (ArpeggioOnTheRoll, OpeningAgainCancelsTheOpenArpeggioFirst)
{
    arpeggiateFromTheMenu();
    drainMessages();
    const auto depth = store.undoDepth();
    // The preview is the selection now; the menu of one of its notes opens the arpeggio again.
    rightClick (spot (1.2, 60));
    ASSERT_TRUE (choose (MultiNoteMenuItem::arpeggiate));
    drainMessages();
    EXPECT_EQ (store.undoDepth(), depth) << "the first dialog's step was taken back, the second took one";
    EXPECT_EQ (store.getNotes().size(), 4u) << "the chord was arpeggiated once, not the arpeggio";
}

// The bounds start 150 left of and 120 above the given point, then are kept 10 pixels inside the
// roll. For (900, 600) that gives (750, 480), pulled back to 1000 - 420 - 10 = 570 and 640 - 340 -
// 10 = 290.
TEST_F (ArpeggioOnTheRoll, TheDialogStandsOverTheNotesInsideTheRoll)
{
    EXPECT_EQ (ArpeggioTransform::dialogBounds (5.0f, 5.0f, 1000, 640), juce::Rectangle<int> (10, 10, 420, 340));
    EXPECT_EQ (ArpeggioTransform::dialogBounds (900.0f, 600.0f, 1000, 640), juce::Rectangle<int> (570, 290, 420, 340));
    EXPECT_EQ (ArpeggioTransform::dialogBounds (400.0f, 300.0f, 1000, 640), juce::Rectangle<int> (250, 180, 420, 340));
}
} // namespace

namespace
{
using namespace transformtest;

TEST (RollTransformsLifetime, ClosingTheWindowWithADialogOpenCancelsIt)
{
    // A world of the test's own, whose roll and store outlive the transforms and can be checked
    // afterwards.
    TransformWorld w;
    std::set<int> chord;
    for (const int pitch : { 60, 64, 67 })
        chord.insert (w.add (makeNote (pitch, 1.0, 2.0)));
    w.select (chord);
    w.roll->dialogSeams.showArpDialog();
    drainMessages();
    ASSERT_NE (w.transforms->arpeggio.dialog(), nullptr);

    // Destroying the transforms must cancel by itself: the store is read before any message runs.
    w.transforms.reset();
    std::set<int> ids;
    for (const auto& n : w.store.getNotes())
        ids.insert (n.id);
    EXPECT_EQ (ids, chord) << "the chord is back, nothing of the preview stays";
    EXPECT_FALSE (w.roll->dialogSeams.showArpDialog) << "the seams are empty again";
    drainMessages();
    EXPECT_EQ (w.roll->getNumChildComponents(), 0);
}
} // namespace
