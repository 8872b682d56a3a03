/*
 * Presses the roll's keys, picks from its menus and works the dialogs' controls, then reads the
 * outcome from the store, the selection and the undo depth. In all three groups the open dialog
 * already previews in the store, so the tests look at the notes while it is open and again after
 * it is applied, saved, baked or cancelled. Undo depth is read before a dialog opens, so that a
 * step left behind by the preview would show.
 */
#include "tests/transforms/TransformsTestSupport.h"

#include <algorithm>
#include <cmath>

// Unison, chop and the rhythm gate reached from the roll's keys and menus, over a real store.
namespace
{
using namespace transformtest;

std::set<int> idsOf (const NoteList& notes)
{
    std::set<int> ids;
    for (const auto& n : notes)
        ids.insert (n.id);
    return ids;
}

//==============================================================================
class UnisonOnTheRoll : public TransformFixture
{
protected:
    void SetUp() override
    {
        id = add (makeNote (60, 1.0, 2.0));
        select ({ id });
    }

    // Asked for anew at each use instead of being kept in the test, as the dialog comes and goes
    // with the gesture.
    UnisonDialog* dialog() const { return transforms->unison.dialog(); }
    int id = -1;
};

TEST_F (UnisonOnTheRoll, ThreeVoicesTwoSemitonesApartStandInForThePlainNote)
{
    ASSERT_TRUE (key ('u'));
    ASSERT_NE (dialog(), nullptr);
    // This has to be checked before drainMessages: the key takes the source out at once, while the
    // three voices are looked for only after the queued messages have run.
    EXPECT_TRUE (store.getNotes().empty()) << "the note leaves while the dialog is open";
    drainMessages();

    const auto voices = store.getNotes();
    ASSERT_EQ (voices.size(), 3u);
    std::vector<double> offsets;
    for (const auto& v : voices)
        offsets.push_back (v.pitchOffsetAt (0.5));
    std::sort (offsets.begin(), offsets.end());
    EXPECT_NEAR (offsets[0], -2.0, 1.0e-9);
    EXPECT_NEAR (offsets[1], 0.0, 1.0e-9);
    EXPECT_NEAR (offsets[2], 2.0, 1.0e-9);
    EXPECT_EQ (roll->selection.selectedNoteIds, idsOf (voices));
    EXPECT_EQ (roll->selection.selectedNoteId, voices.front().id) << "the lowest voice";
}

TEST_F (UnisonOnTheRoll, ApplyThenUndoLeavesOnlyTheSource)
{
    ASSERT_TRUE (key ('u'));
    drainMessages();
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->applyButton);
    EXPECT_EQ (store.getNotes().size(), 3u);
    // One undo must take back the whole exchange: the three voices go and the source returns under
    // its old id, so whatever refers to that id still finds it.
    roll->undo();
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].id, id);
}

TEST_F (UnisonOnTheRoll, ApplyAtNoDetuneKeepsTheSourceAndLeavesNoStep)
{
    const auto depth = store.undoDepth();
    ASSERT_TRUE (key ('u'));
    drainMessages();
    // The synchronous notification runs the slider's handler before the next line. At 0 the voices
    // leave the store with nothing standing in for the note, and Apply then has to bring the
    // source back.
    dialog()->detuneSlider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (store.getNotes().empty());
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->applyButton);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].id, id);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (UnisonOnTheRoll, CancelAfterAnotherEditBringsTheNoteBackAndKeepsTheEdit)
{
    ASSERT_TRUE (key ('u'));
    drainMessages();
    dialog()->voicesSlider.setValue (5.0, juce::sendNotificationSync);
    store.pushUndoSnapshot();
    // This note is made while the preview is open. A cancel that put the whole store back as it
    // was when the dialog opened would lose it, so cancel must remove just the five voices and
    // return the source.
    const int other = store.createNote (48, 8.0, 1.0);
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->cancelButton);
    EXPECT_EQ (idsOf (store.getNotes()), (std::set<int> { id, other }));
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (roll->selection.selectedNoteId, id);
}

//==============================================================================
class ChopOnTheRoll : public TransformFixture
{
protected:
    ChopDialog* dialog() const { return transforms->chop.dialog(); }
};

TEST_F (ChopOnTheRoll, TheKeyOpensTheDialogUntilSavedThenQuickChopsIntoRealNotes)
{
    const int id = add (makeNote (60, 0.0, 4.0, 90));
    select ({ id });
    ASSERT_TRUE (key ('k'));
    ASSERT_NE (dialog(), nullptr);
    EXPECT_TRUE (store.findNote (id)->chopEnabled) << "the preview chops the note at once";
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->saveButton);
    EXPECT_TRUE (roll->chopSettingsSaved);
    // The undo takes the chop off the note but leaves the saved settings standing: the next press
    // of the key opens no dialog and chops at once.
    roll->undo();
    EXPECT_FALSE (store.findNote (id)->chopEnabled) << "one undo takes the saved chop back";

    const auto depth = store.undoDepth();
    ASSERT_TRUE (key ('k'));
    EXPECT_EQ (dialog(), nullptr);
    auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    // Four beats in four slices give one beat each, and a slice sounds for 90 % of it: starts 0,
    // 1, 2, 3 and length 0.9. The notes were sorted by start first, so the store's order does not
    // matter.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (notes[(size_t) k].startBeat, (double) k, 1.0e-9);
        EXPECT_NEAR (notes[(size_t) k].lengthBeats, 0.9, 1.0e-9);
        EXPECT_EQ (notes[(size_t) k].velocity, 90);
        EXPECT_FALSE (notes[(size_t) k].chopEnabled);
    }
    EXPECT_EQ (roll->selection.selectedNoteIds, idsOf (notes));
    // A set of ids is ordered, so its first element is the lowest id: that one leads the
    // selection.
    EXPECT_EQ (roll->selection.selectedNoteId, *idsOf (notes).begin());
    EXPECT_EQ (store.undoDepth(), depth + 1);
}

TEST_F (ChopOnTheRoll, CancelGivesTheNotesTheirSettingsBackAndLeavesNoStep)
{
    // The two notes differ on purpose, one chopped into 7 with positions of its own and one plain.
    // The preview writes 6 slices over the selection, so cancel must give each note its own
    // settings back, not one common state.
    auto chopped = makeNote (60, 0.0, 4.0);
    chopped.chopEnabled = true;
    chopped.chop.slices = 7;
    chopped.chop.slicePositions = { 0.0, 0.5, 1.0 };
    const int a = add (chopped);
    const int b = add (makeNote (64, 0.0, 4.0));
    select ({ a, b });
    const auto depth = store.undoDepth();

    rightClick (spot (2.0, 64));
    ASSERT_TRUE (choose (MultiNoteMenuItem::chop));
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->sliceCount(), 4) << "two notes: the dialog shows its defaults";
    dialog()->slicesSlider.setValue (6.0, juce::sendNotificationSync);
    EXPECT_EQ (store.findNote (b)->chop.slices, 6);

    ASSERT_NE (dialog(), nullptr);

    press (dialog()->cancelButton);
    EXPECT_EQ (store.findNote (a)->chop.slices, 7);
    EXPECT_TRUE (store.findNote (a)->chopEnabled);
    EXPECT_FALSE (store.findNote (b)->chopEnabled);
    EXPECT_EQ (store.findNote (b)->chop.slices, 4);
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (ChopOnTheRoll, BakeWithFollowCurveReducesDenseSlicesAndSelectsThem)
{
    // A wave of eight cycles: every slice's sampled curve bends.
    auto note = makeNote (60, 0.0, 4.0);
    // The sine repeats every 8 of the 64 steps, so a cycle takes half a beat of the four, just as
    // long as one of the eight slices below.
    for (int k = 0; k <= 64; ++k)
        note.pitchPoints.push_back (pt (k / 64.0, 6.0 * std::sin (juce::MathConstants<double>::twoPi * k / 8.0)));
    const int id = add (note);
    select ({ id });
    ASSERT_TRUE (key ('k', juce::ModifierKeys::ctrlModifier));
    ASSERT_NE (dialog(), nullptr);
    // Eight slices sounding 90 %: 16 sampling steps, 17 points a slice.
    dialog()->slicesSlider.setValue (8.0, juce::sendNotificationSync);
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->bakeButton);

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 8u);
    // Each slice sounds for 0.9 of a cycle and so has the same shape. Its 17 sampled points must
    // come down to 5, few enough to edit yet still bending.
    for (const auto& n : notes)
        EXPECT_EQ (n.pitchPoints.size(), 5u);
    EXPECT_EQ (roll->selection.selectedNoteIds, idsOf (notes));
    EXPECT_EQ (roll->selection.selectedNoteId, *idsOf (notes).begin());
    EXPECT_TRUE (roll->chopSettingsSaved);
}

//==============================================================================
class RhythmGateOnTheRoll : public TransformFixture
{
protected:
    RhythmDialog* dialog() const { return transforms->rhythmGate.dialog(); }

    // Returns void because gtest's ASSERT macros can only stand in a function that does.
    void openFromTheTools()
    {
        roll->openToolsMenu ({ 20.0f, 20.0f });
        ASSERT_TRUE (choose (ToolsMenuItem::rhythmGate));
        ASSERT_NE (dialog(), nullptr);
    }
};

TEST_F (RhythmGateOnTheRoll, StraightEighthsGateATwoBeatNoteIntoFourPiecesWhileItIsSilenced)
{
    const int id = add (makeNote (60, 0.0, 2.0, 77));
    select ({ id });
    const auto depth = store.undoDepth();
    openFromTheTools();

    EXPECT_TRUE (store.findNote (id)->ghosted);
    std::vector<NoteData> pieces;
    // The source stays in the store, silenced, beside its pieces, so it is told apart by its id.
    // Straight eighths start every 0.5 beat, which makes four pieces over two beats.
    for (const auto& n : store.getNotes())
        if (n.id != id)
            pieces.push_back (n);
    ASSERT_EQ (pieces.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (pieces[k].startBeat, 0.5 * (double) k, 1.0e-9);
        EXPECT_NEAR (pieces[k].lengthBeats, 0.36, 1.0e-9);
        EXPECT_EQ (pieces[k].velocity, 77);
        EXPECT_FALSE (pieces[k].ghosted);
    }

    ASSERT_NE (dialog(), nullptr);

    press (dialog()->cancelButton);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_FALSE (notes[0].ghosted);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (store.undoDepth(), depth);
}

TEST_F (RhythmGateOnTheRoll, ANoteThatGivesNoPieceSurvivesApplyAndAGhostStaysAGhostAfterCancel)
{
    const int longNote = add (makeNote (60, 0.0, 2.0));
    // At 0.4 beats this note ends before the first Off-Beat hit, 0.5 beats in, so it gets no
    // piece, while the two-beat note does.
    const int shortNote = add (makeNote (64, 4.0, 0.4));
    auto ghost = makeNote (67, 8.0, 2.0);
    ghost.ghosted = true;
    const int ghostNote = add (ghost);
    select ({ longNote, shortNote, ghostNote });

    openFromTheTools();
    dialog()->selectedPreset = 5; // "Off-Beat": the first hit half a beat in
    // Called by hand so that the preview is laid again with the preset just set.
    dialog()->onPreview();
    EXPECT_TRUE (store.findNote (shortNote)->ghosted);
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->cancelButton);
    EXPECT_FALSE (store.findNote (longNote)->ghosted);
    EXPECT_FALSE (store.findNote (shortNote)->ghosted);
    // Cancel puts back the ghost state each note had before, not simply "off": this one was silent
    // before the dialog opened.
    EXPECT_TRUE (store.findNote (ghostNote)->ghosted);

    openFromTheTools();
    dialog()->selectedPreset = 5;
    dialog()->onPreview();
    ASSERT_NE (dialog(), nullptr);
    press (dialog()->applyButton);
    // Apply removes a source that its pieces replace. The short note has none, so removing it too
    // would leave silence in its place; it stays and sounds again.
    EXPECT_EQ (store.findNote (longNote), nullptr);
    ASSERT_NE (store.findNote (shortNote), nullptr) << "nothing came through: the note stays";
    EXPECT_FALSE (store.findNote (shortNote)->ghosted);
    roll->undo();
    EXPECT_EQ (store.getNotes().size(), 3u);
}
} // namespace
