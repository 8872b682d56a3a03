/*
 * Drives the roll with key presses and right presses and checks the result in the note store, the
 * undo depth and the dialogs standing on the roll. The fixture joins a gtest fixture to a
 * simulated roll; its helpers set a selection, press a key or answer a recorded menu, and the
 * tests then call the dialogs' own button callbacks. Preview, apply and dialog closing are partly
 * driven by queued messages, so a test drains the queue before it reads such a result. Notes are
 * added without an undo step, so in these tests the undo depth counts the transforms that were
 * applied.
 */
#include "transforms/RollTransforms.h"

#include "generators/JoinSettingsDialog.h"
#include "generators/RampDialog.h"
#include "generators/SimplifyDialog.h"
#include "generators/StrumDialog.h"
#include "generators/TuneDialog.h"
#include "pianoroll/interaction/NoteMenus.h"
#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <cmath>

// Ramp, strum, join, tune, reverse, flip and simplify as a user reaches them: through the roll's
// keys and menus, with the transforms installed the way the editor installs them, over a real
// store and no window.
namespace
{
// Runs the queued messages until none is pending. The bound of 1000 keeps a message that posts
// itself again from hanging the test.
void drainMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// The roll, the store and the recorded menus come from RollMouseWorld. The transforms belong to
// this class, so they can be destroyed and built again on the same roll, which the last test does
// for each of its rows.
class SelectionTransforms : public ::testing::Test, public RollMouseWorld
{
public:
    void SetUp() override
    {
        // The settings object is shared by the whole process, so the mode is set before each test
        // and does not depend on what ran earlier. The menu helpers rely on it: a right press has
        // to open a menu.
        AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
        roll->helpCard.showHelpOverlay = false;
        transforms = std::make_unique<RollTransforms> (*roll);
    }

    void TearDown() override
    {
        // The transforms go first and the queue is drained after, so messages still pending are
        // delivered here, while the roll exists, and do not run into the next test.
        transforms.reset();
        drainMessages();
    }

    // Returns whether the roll took the key. The character is both the key code and the text of
    // the press, also when modifiers are held.
    bool key (juce::juce_wchar character, int mods = 0)
    {
        return roll->keyPressed (juce::KeyPress ((int) character, juce::ModifierKeys (mods), character));
    }

    // Finds a dialog by its type among the roll's direct children, and a hidden one counts as not
    // shown. The pointer is not owned, and it must be looked up again after a dialog was closed
    // and reopened.
    template <typename Dialog>
    Dialog* shown() const
    {
        for (auto* child : roll->getChildren())
            if (auto* d = dynamic_cast<Dialog*> (child); d != nullptr && d->isVisible())
                return d;
        return nullptr;
    }

    // Sets both forms of the selection together: the full set, and the single id, which becomes
    // the smallest id of the set or -1 when the set is empty. The roll is then synced, so it works
    // from the new selection.
    void select (std::set<int> chosen)
    {
        roll->selection.selectedNoteIds = chosen;
        roll->selection.selectedNoteId = chosen.empty() ? -1 : *chosen.begin();
        roll->syncNotesFromModel();
    }

    // The multi-note menu of a right press on a selected note, answered with `item`.
    void multiNoteMenu (int noteId, int item)
    {
        // The note is read from the store at the time of the press, so the click follows a note
        // that an earlier transform moved. It lands halfway along the note: one on beats 2 to 3 is
        // pressed at 2.5.
        const auto n = store.findNote (noteId);
        ASSERT_NE (n, nullptr);
        menuAt (at (n->startBeat + n->lengthBeats * 0.5, n->noteNumber), item);
    }

    // The menu of a right press at `where`, answered with `item`.
    void menuAt (juce::Point<float> where, int item)
    {
        // Old menus are cleared first, so a count of one proves that this press opened exactly one
        // menu. An ASSERT in a helper leaves only the helper; the calling test goes on after it.
        menus.clear();
        press (where, juce::ModifierKeys::rightButtonModifier);
        release (where, juce::ModifierKeys::rightButtonModifier);
        ASSERT_EQ (menus.size(), 1u);
        ASSERT_TRUE (hasItem (menus[0].model, item)) << item;
        // Calls the menu's result callback directly, as if the user had picked the row.
        menus[0].onResult (item);
    }

    std::unique_ptr<RollTransforms> transforms;
    // Ids of the current row's notes in NoEntryPointIsInert, refilled for each row and read by its
    // menu actions.
    std::vector<int> ids;
};

//==============================================================================
TEST_F (SelectionTransforms, RampDialogPreviewsTheStraightRiseAndApplyIsOneStepThatTheQuickRampRepeats)
{
    // The selected note is four beats long and point times are fractions of the note's length, so
    // the one-beat ramp ends at 1 / 4 = 0.25. The rise starts at half the depth below the note, -7
    // / 2 = -3.5.
    const int id = store.addNote (makeNote (60, 0, 4));
    const int other = store.addNote (makeNote (64, 8, 4));
    select ({ id });

    EXPECT_TRUE (key ('r', juce::ModifierKeys::ctrlModifier));
    auto* d = shown<RampDialog>();
    ASSERT_NE (d, nullptr);
    drainMessages(); // the sliders' starting values: depth 7, one beat
    // This is a reference into the stored note, so it is read only before Apply changes the store.
    const auto& curve = store.findNote (id)->pitchPoints;
    ASSERT_EQ (curve.size(), 3u);
    EXPECT_NEAR (curve[0].value, -3.5, 1e-12);
    EXPECT_NEAR (curve[1].time, 0.25, 1e-12);
    EXPECT_NEAR (curve[2].time, 1.0, 1e-12);
    // A preview writes to the store but leaves no undo step; only Apply adds one.
    EXPECT_EQ (store.undoDepth(), 0u);

    d->applyButton.onClick();
    drainMessages();
    EXPECT_EQ (shown<RampDialog>(), nullptr);
    EXPECT_EQ (store.undoDepth(), 1u);
    EXPECT_DOUBLE_EQ (roll->rampSettings.time, 1.0);

    // The quick ramp repeats the applied settings at once, without a dialog.
    select ({ other });
    EXPECT_TRUE (key ('r'));
    EXPECT_EQ (shown<RampDialog>(), nullptr);
    EXPECT_NEAR (store.findNote (other)->pitchPoints.front().value, -3.5, 1e-12);
    EXPECT_NEAR (store.findNote (other)->pitchPoints[1].time, 0.25, 1e-12);
    EXPECT_EQ (store.undoDepth(), 2u);

    // The first undo takes back the quick ramp on the second note, the next one the applied dialog
    // on the first.
    roll->undo();
    roll->undo();
    EXPECT_TRUE (store.findNote (id)->pitchPoints.empty());
    EXPECT_TRUE (store.findNote (other)->pitchPoints.empty());
}

// With a random depth, Apply has to write the depths the user saw in the preview and not draw new
// ones, so the whole store is compared before and after it.
TEST_F (SelectionTransforms, RampWithExtendAndRandomDepthPreviewsWhatApplyWrites)
{
    // Extending moves a start back by the ramp's one beat. The first note goes from 8 to 7; the
    // second would go from 0.5 to -0.5, so it stops at 0 and grows by only half a beat, still
    // ending at 0.5 + 4 = 4.5.
    const int a = store.addNote (makeNote (60, 8, 4));
    const int b = store.addNote (makeNote (64, 0.5, 4));
    const auto before = store.getNotes();
    select ({ a, b });
    key ('r', juce::ModifierKeys::ctrlModifier);
    auto* d = shown<RampDialog>();
    ASSERT_NE (d, nullptr);
    drainMessages();
    d->extendMidi = true;
    d->randomDepth = true;
    d->generateAndPreview();

    // The note at beat 0.5 has only half a beat of room: it keeps its end.
    EXPECT_DOUBLE_EQ (store.findNote (a)->startBeat, 7.0);
    EXPECT_DOUBLE_EQ (store.findNote (b)->startBeat, 0.0);
    EXPECT_DOUBLE_EQ (store.findNote (b)->startBeat + store.findNote (b)->lengthBeats, 4.5);
    // Taken after the last preview and before Apply, since it is the reference Apply is held to.
    const auto previewed = store.getNotes();

    d->applyButton.onClick();
    drainMessages();
    EXPECT_TRUE (sameNotes (store.getNotes(), previewed, CompareIds::yes));
    roll->undo();
    EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));
}

// Two previews that stretch the note at different ends follow each other before Cancel, so a
// stretch left over from the first one would show up in the final comparison.
TEST_F (SelectionTransforms, RampCancelAfterExtendedPreviewsLeavesTheNotesWhole)
{
    NoteData n = makeNote (60, 8, 4);
    // Point times are relative, so a stretched note needs new times for points that keep their
    // beats. The point at 0.5 stands on beat 8 + 0.5 * 4 = 10; in a note from 7 to 12 that beat is
    // 0.6. Cancel must bring back the old times as well as the old start and length.
    n.pressurePoints = { pt (0, 0.25), pt (0.5, 1), pt (1, 0.25) };
    n.pitchPoints = { pt (0, 0), pt (1, 2) };
    const int id = store.addNote (n);
    const auto before = store.getNotes();
    select ({ id });
    key ('r', juce::ModifierKeys::ctrlModifier);
    auto* d = shown<RampDialog>();
    drainMessages();
    d->extendMidi = true;
    d->generateAndPreview();
    d->atEnd = true;
    d->generateAndPreview();
    d->cancelButton.onClick();
    drainMessages();
    EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));
    EXPECT_EQ (store.undoDepth(), 0u);
}

//==============================================================================
TEST_F (SelectionTransforms, StrumKeyOpensTheDialogUntilAnApplyThenStrumsAtOnce)
{
    // The strum amount is the spread over the whole chord, so with three notes each step is 0.125
    // / 2 = 0.0625. The lowest note stays and the upper two start later; each loses in length what
    // its start moved, so they still end on beat 5.
    const int c = store.addNote (makeNote (60, 4, 1));
    const int e = store.addNote (makeNote (64, 4, 1));
    const int g = store.addNote (makeNote (67, 4, 1));
    select ({ c, e, g });

    EXPECT_TRUE (key ('g'));
    auto* d = shown<StrumDialog>();
    ASSERT_NE (d, nullptr);
    drainMessages(); // the slider's starting value: 1/8 beat, Up, Maintain
    EXPECT_DOUBLE_EQ (store.findNote (c)->startBeat, 4.0);
    EXPECT_DOUBLE_EQ (store.findNote (e)->startBeat, 4.0625);
    EXPECT_DOUBLE_EQ (store.findNote (e)->lengthBeats, 0.9375);
    EXPECT_DOUBLE_EQ (store.findNote (g)->startBeat, 4.125);
    EXPECT_DOUBLE_EQ (store.findNote (g)->lengthBeats, 0.875);

    d->applyButton.onClick();
    drainMessages();
    // This flag is what changes the plain key: once settings were applied, G uses them without
    // asking.
    EXPECT_TRUE (roll->strumSettingsStored);
    EXPECT_EQ (store.undoDepth(), 1u);

    // Now the key strums at once, each note from where it is.
    EXPECT_TRUE (key ('g'));
    EXPECT_EQ (shown<StrumDialog>(), nullptr);
    // The top note moves on from its strummed start: 4.125 + 0.125 = 4.25.
    EXPECT_DOUBLE_EQ (store.findNote (g)->startBeat, 4.25);
    EXPECT_EQ (store.undoDepth(), 2u);

    // With Ctrl it always opens the dialog.
    EXPECT_TRUE (key ('g', juce::ModifierKeys::ctrlModifier));
    EXPECT_NE (shown<StrumDialog>(), nullptr);
}

// The preview runs several times with changing amounts, and each run must start from the original
// notes. If one built on the last, the shifts would add up and points cut off at a start would be
// gone for good.
TEST_F (SelectionTransforms, StrumCancelAfterPreviewsLeavesEveryCurvePointAndRandomRepeatsItsSeed)
{
    NoteList chord { makeNote (60, 4, 1), makeNote (64, 4, 1), makeNote (67, 4, 1) };
    for (auto& n : chord)
    {
        // The points at 0.1 and 0.05 sit close to the start, where a note start moved later passes
        // them first.
        n.pitchPoints = { pt (0, 0), pt (0.1, 1), pt (1, 1) };
        n.slidePoints = { pt (0, 0.5), pt (0.05, 0.9), pt (1, 0.5) };
    }
    std::set<int> chordIds;
    for (auto& n : chord)
        chordIds.insert (store.addNote (n));
    const auto before = store.getNotes();
    select (chordIds);

    key ('g', juce::ModifierKeys::ctrlModifier);
    auto* d = shown<StrumDialog>();
    ASSERT_NE (d, nullptr);
    drainMessages();
    for (double amount : { 0.5, 0.25, 1.0 })
    {
        d->amount = amount;
        d->onPreview();
    }
    // The seed is fixed by hand, so the random order in the preview can be compared with the one
    // Apply writes.
    d->direction = strumRandom;
    d->seed = 1234;
    d->onPreview();
    const auto randomPreview = store.getNotes();

    d->applyButton.onClick();
    drainMessages();
    const auto applied = store.getNotes();
    for (size_t i = 0; i < applied.size(); ++i)
        EXPECT_NEAR (applied[i].startBeat, randomPreview[i].startBeat, 1e-12);

    roll->undo();
    EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));

    // The same previews are run again on a newly opened dialog, this time ended by Cancel, so both
    // ways back to the original notes are covered: undo and cancel.
    key ('g', juce::ModifierKeys::ctrlModifier);
    d = shown<StrumDialog>();
    drainMessages();
    for (double amount : { 0.5, 0.25, 1.0 })
    {
        d->amount = amount;
        d->onPreview();
    }
    d->cancelButton.onClick();
    drainMessages();
    EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));
}

//==============================================================================
TEST_F (SelectionTransforms, JoinKeyGlidesFromCToEAndKeepsTheFirstNotesVelocity)
{
    // The joined note spans beats 0 to 2. Its second point at 0.25 is beat 0.5, halfway through
    // the first note, where the glide begins. The third has the value 64 - 60 = 4, because pitch
    // values are semitones above the note's own number.
    const int c = store.addNote (makeNote (60, 0, 1, 90));
    const int e = store.addNote (makeNote (64, 1, 1, 40));
    select ({ c, e });
    EXPECT_TRUE (key ('j'));

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    const auto& j = notes.front();
    EXPECT_EQ (j.noteNumber, 60);
    EXPECT_EQ (j.velocity, 90);
    EXPECT_DOUBLE_EQ (j.lengthBeats, 2.0);
    ASSERT_EQ (j.pitchPoints.size(), 4u);
    EXPECT_NEAR (j.pitchPoints[1].time, 0.25, 1e-12);
    EXPECT_NEAR (j.pitchPoints[2].value, 4.0, 1e-12);
    // The selection must name the joined note, so that the next key acts on it.
    EXPECT_EQ (roll->selection.selectedNoteIds, (std::set<int> { j.id }));
    EXPECT_EQ (store.undoDepth(), 1u);
}

// A first note as short as the rounding of its beats (a chop's last slice can be) joined to the
// next: its points land on the joined note's start, not a hair after it, so the joined note plays at
// its first instant what it plays right after it.
TEST_F (SelectionTransforms, JoinOfANoteAsShortAsItsRoundingStartsOnWhatPlaysBesideItsStart)
{
    // Joined, the notes are about 0.157 beats long, so the end of the first one falls at 3e-10 /
    // 0.157, roughly 2e-9 of the length. A point left there would make the pressure jump from 0.4
    // to 0.9 just after the start.
    auto sliver = makeNote (60, 0.7, 1.0);
    sliver.lengthBeats = 3.0e-10;
    sliver.pressurePoints = { pt (0.0, 0.4), pt (1.0, 0.4) };
    sliver.pressureEdited = true;
    auto next = makeNote (62, 0.7 + 3.0e-10, 0.157);
    next.pressurePoints = { pt (0.0, 0.9), pt (0.61, 0.3), pt (1.0, 0.55) };
    next.pressureEdited = true;
    const int a = store.addNote (sliver);
    const int b = store.addNote (next);
    select ({ a, b });
    EXPECT_TRUE (key ('j'));

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    const auto& j = notes.front();
    for (const auto& p : j.pressurePoints)
        EXPECT_TRUE (p.time == 0.0 || p.time > 1.0e-6) << "a point a hair after the start, at " << p.time;
    // Reads the curve at the start and a millionth of the length later. The curve's own slope
    // changes it by about 1e-6 over that distance, far below the tolerance, so only a jump at the
    // start can fail this.
    const double start = j.expressionAtBeat (ExpressionKind::pressure, j.startBeat);
    const double beside = j.expressionAtBeat (ExpressionKind::pressure, j.startBeat + 1.0e-6 * j.lengthBeats);
    EXPECT_NEAR (start, beside, 1.0e-4) << "the first instant plays what plays right after it";
}

// The dialog picks a new seed after each join, so a join can be repeated only by entering its seed
// again. The same seed must give the same curve and a different one a different curve.
TEST_F (SelectionTransforms, JoinSettingsSeedIsTheSeedOfTheNextJoin)
{
    // The lambda returns the joined curve, so its checks are EXPECTs; gtest allows a fatal ASSERT
    // only in functions that return void.
    auto joinOnce = [this] (int seedToUse)
    {
        store.clear();
        const int a = store.addNote (makeNote (60, 0, 2));
        const int b = store.addNote (makeNote (64, 2, 2));
        const int c = store.addNote (makeNote (67, 4, 2));
        select ({ a, b, c });
        EXPECT_TRUE (key ('j', juce::ModifierKeys::ctrlModifier));
        auto* d = shown<JoinSettingsDialog>();
        EXPECT_NE (d, nullptr);
        d->randomize = true;
        d->randomMin = 0.01;
        d->randomMax = 1.0;
        d->seed = seedToUse;
        // Join and Done are separate steps: the join is carried out while the dialog stays open,
        // and Done closes it.
        d->joinButton.onClick();
        EXPECT_NE (shown<JoinSettingsDialog>(), nullptr) << "Join keeps the dialog open";
        EXPECT_NE (d->seed, seedToUse) << "the next join gets a new seed";
        d->doneButton.onClick();
        drainMessages();
        return store.getNotes().front().pitchPoints;
    };
    const auto first = joinOnce (77);
    const auto again = joinOnce (77);
    const auto other = joinOnce (78);
    EXPECT_TRUE (samePoints (first, again));
    EXPECT_FALSE (samePoints (first, other));
    EXPECT_TRUE (roll->joinSettings.randomize);
}

// With the point tool, J acts on the selected points and not on the selected notes. The two points
// share beat 2 at pitches 61 and 62, the end of one note and the start of the next, so merging
// them also makes one note of the two.
TEST_F (SelectionTransforms, PointToolJoinKeyMergesTheEndPointsOfTwoNotes)
{
    NoteData a = makeNote (60, 0, 2);
    a.pitchPoints = { pt (0, 0), pt (1, 1) };
    NoteData b = makeNote (62, 2, 2);
    b.pitchPoints = { pt (0, 0), pt (1, 3) };
    const int aId = store.addNote (a);
    const int bId = store.addNote (b);
    roll->currentTool = PianoRollEditor::Tool::point;
    // A point is named by its note's id and its index in the curve: the last point of the first
    // note and the first of the second.
    selectPitchPoints (roll->selection, roll->noteStore, { { aId, 1 }, { bId, 0 } });
    roll->syncNotesFromModel();
    EXPECT_TRUE (key ('j'));
    ASSERT_EQ (store.getNotes().size(), 1u);
    EXPECT_EQ (selectedPitchPoints (roll->noteStore, roll->selection.selectedPointKeys).size(), 1u);
}

//==============================================================================
TEST_F (SelectionTransforms, TunePointsFromThePointMenuSnapsToJustIntonation)
{
    struct Row
    {
        int rootId; // the root box's id: 1 = C
        double want;
    };
    // The point at 4.4 above C lies nearest to E. With root C, E is the pure third 5/4, 3.863
    // semitones up, so it lands at 4 - 0.137. With root E the same pitch is the root itself and
    // lands on 4.
    for (const auto& row : { Row { 1, 4.0 - 0.137 }, Row { 5, 4.0 } })
    {
        store.clear();
        NoteData n = makeNote (60, 1, 2);
        n.pitchPoints = { pt (0, 0), pt (0.5, 4.4), pt (1, 0) };
        const int id = store.addNote (n);
        roll->syncNotesFromModel();
        selectPitchPoints (roll->selection, roll->noteStore, { { id, 1 } });
        const auto before = store.getNotes();
        // The depth is remembered for each row, so the check counts only this row's step, whatever
        // the row before left in the undo history.
        const size_t depth = store.undoDepth();

        // The press has to hit the point itself: time 0.5 of a note on beats 1 to 3 is beat 2, and
        // 60 + 4.4 is pitch 64.4.
        menuAt (at (2.0, 64.4), PointMenuItem::tunePoints);
        auto* d = shown<TuneDialog>();
        ASSERT_NE (d, nullptr);
        // The boxes are set without a notification, so the choice takes effect through Apply.
        d->rootBox.setSelectedId (row.rootId, juce::dontSendNotification);
        d->scaleBox.setSelectedId (1, juce::dontSendNotification);
        // The selection changes before Apply: the points the dialog was opened on are tuned.
        roll->selection.selectedPointKeys.clear();
        d->applyButton.onClick();
        drainMessages();
        EXPECT_NEAR (store.findNote (id)->pitchPoints[1].value, row.want, 1e-9);
        EXPECT_EQ (store.undoDepth(), depth + 1);
        roll->undo();
        EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));
    }
}

// The selection moves to another note while the dialog is open. Apply must still tune the notes
// the dialog was opened on and leave the newly selected one alone.
TEST_F (SelectionTransforms, TuneNotesRetunesTheNotesItWasOpenedOn)
{
    const int c = store.addNote (makeNote (60, 0, 1));
    const int e = store.addNote (makeNote (64, 0, 1));
    const int d5 = store.addNote (makeNote (62, 4, 1));
    select ({ c, e });
    multiNoteMenu (c, MultiNoteMenuItem::tune);
    auto* d = shown<TuneDialog>();
    ASSERT_NE (d, nullptr);
    d->rootBox.setSelectedId (1, juce::dontSendNotification);
    d->scaleBox.setSelectedId (1, juce::dontSendNotification);
    select ({ d5 });
    d->applyButton.onClick();
    drainMessages();
    // The value is relative to the note's own number 64, so the pure third above C is only the
    // small correction of -0.137.
    EXPECT_NEAR (store.findNote (e)->pitchPoints.front().value, -0.137, 1e-9);
    EXPECT_TRUE (store.findNote (d5)->pitchPoints.empty());
}

//==============================================================================
TEST_F (SelectionTransforms, ReverseAndFlipFromTheMultiNoteMenu)
{
    // The selection covers beats 0 to 3. Mirrored in time, a note's new start is 3 minus its old
    // end: the first goes to 3 - 1 = 2, the others to 3 - 3 = 0.
    NoteData first = makeNote (60, 0, 1);
    first.pitchPoints = { pt (0, 0), pt (1, 2) };
    PitchLfoRegion region;
    region.t0 = 0.25;
    region.t1 = 0.5;
    first.pitchLfos = { region };
    const int a = store.addNote (first);
    const int b = store.addNote (makeNote (64, 2, 1));
    const int c = store.addNote (makeNote (67, 2, 1));
    select ({ a, b, c });

    multiNoteMenu (a, MultiNoteMenuItem::flipHorizontal);
    EXPECT_DOUBLE_EQ (store.findNote (a)->startBeat, 2.0);
    EXPECT_DOUBLE_EQ (store.findNote (b)->startBeat, 0.0);
    // The LFO region is mirrored inside its note and its ends trade places, so t0 stays below t1:
    // 1 - 0.5 = 0.5 and 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ (store.findNote (a)->pitchLfos[0].t0, 0.5);
    EXPECT_DOUBLE_EQ (store.findNote (a)->pitchLfos[0].t1, 0.75);

    multiNoteMenu (a, MultiNoteMenuItem::flipVertical);
    // The vertical flip mirrors around the lowest and highest note, so the new number is 60 + 67
    // minus the old one: 60 becomes 67, 64 becomes 63 and 67 becomes 60.
    EXPECT_EQ (store.findNote (a)->noteNumber, 67);
    EXPECT_EQ (store.findNote (b)->noteNumber, 63);
    EXPECT_EQ (store.findNote (c)->noteNumber, 60);
    EXPECT_EQ (store.undoDepth(), 2u);
}

//==============================================================================
TEST_F (SelectionTransforms, SimplifyKeyPreviewsHalfThenTheSliderAndCancelRestoresBoth)
{
    // Twenty points make the first preview's target of half and the slider's 8 two different
    // numbers, so the two stages can be told apart. The small note's four points are under both
    // targets and must stay as they are.
    NoteData big = makeNote (60, 0, 4);
    for (int i = 0; i < 20; ++i)
        big.pitchPoints.push_back (pt (i / 19.0, 3.0 * std::sin (i * 0.7)));
    NoteData small = makeNote (64, 4, 4);
    small.pitchPoints = { pt (0, 0), pt (0.3, 2), pt (0.6, -1), pt (1, 0) };
    const int bigId = store.addNote (big);
    const int smallId = store.addNote (small);
    const auto before = store.getNotes();
    select ({ bigId, smallId });

    EXPECT_TRUE (key ('q', juce::ModifierKeys::ctrlModifier));
    ASSERT_NE (shown<SimplifyDialog>(), nullptr);
    // Read before the queue is drained, because the slider's pending message replaces this first
    // preview with its own.
    EXPECT_LE (store.findNote (bigId)->pitchPoints.size(), 10u);
    EXPECT_GT (store.findNote (bigId)->pitchPoints.size(), 8u) << "the first preview asks for 10";
    EXPECT_TRUE (samePoints (store.findNote (smallId)->pitchPoints, small.pitchPoints));

    drainMessages(); // the slider's own value: min (8, 20)
    EXPECT_LE (store.findNote (bigId)->pitchPoints.size(), 8u);

    shown<SimplifyDialog>()->cancelButton.onClick();
    drainMessages();
    EXPECT_TRUE (sameNotes (store.getNotes(), before, CompareIds::yes));
    EXPECT_EQ (store.undoDepth(), 0u) << "a cancelled simplify leaves no undo step";
}

// Works on chosen points of one note, opened from the point menu. Simplifying changes the indices
// of the points, so the selected point keys must be empty afterwards; an old key could name a
// different point.
TEST_F (SelectionTransforms, SimplifyPointsFromThePointMenu)
{
    NoteData n = makeNote (60, 0, 4);
    for (int i = 0; i < 12; ++i)
        n.pitchPoints.push_back (pt (i / 11.0, 2.0 * std::sin (i * 0.9)));
    const int id = store.addNote (n);
    roll->syncNotesFromModel();
    selectPitchPoints (roll->selection, roll->noteStore, { { id, 2 }, { id, 5 }, { id, 9 } });

    const auto& p2 = n.pitchPoints[2];
    // Point 2 is at time 2 / 11, so the press goes to beat 4 * 2 / 11, about 0.73, and to the
    // note's pitch plus the point's value.
    const auto where = at (4.0 * p2.time, 60 + p2.value);
    menuAt (where, PointMenuItem::simplifyPoints);
    auto* d = shown<SimplifyDialog>();
    ASSERT_NE (d, nullptr);
    drainMessages();
    // The synchronous notification runs the slider's change handler before setValue returns, so
    // Apply sees the new count.
    d->pointsSlider.setValue (2.0, juce::sendNotificationSync);
    d->applyButton.onClick();
    drainMessages();
    EXPECT_LT (store.findNote (id)->pitchPoints.size(), 12u);
    EXPECT_TRUE (roll->selection.selectedPointKeys.empty());
    EXPECT_EQ (store.undoDepth(), 1u);
}

//==============================================================================
// Every entry point of these transforms acts: a dialog opens or the store changes.
TEST_F (SelectionTransforms, NoEntryPointIsInert)
{
    struct Row
    {
        const char* name;
        std::function<void (SelectionTransforms&)> run;
    };
    // Builds the action for a row of the tools menu. Opening the menu and checking that it offers
    // the item happen when the row runs, not when the table is built.
    const auto tools = [] (int item)
    {
        return [item] (SelectionTransforms& t)
        {
            t.menus.clear();
            t.roll->openToolsMenu ({ 20.0f, 20.0f });
            ASSERT_TRUE (hasItem (t.menus.at (0).model, item));
            t.menus.at (0).onResult (item);
        };
    };
    // The note id is read from the fixture when the row runs, since the ids do not exist yet while
    // the table is being built.
    const auto multi = [] (int item) { return [item] (SelectionTransforms& t) { t.multiNoteMenu (t.ids[0], item); }; };
    const Row rows[] = {
        { "R", [] (SelectionTransforms& t) { t.key ('r'); } },
        { "Ctrl+R", [] (SelectionTransforms& t) { t.key ('r', juce::ModifierKeys::ctrlModifier); } },
        { "G", [] (SelectionTransforms& t) { t.key ('g'); } },
        { "Ctrl+G", [] (SelectionTransforms& t) { t.key ('g', juce::ModifierKeys::ctrlModifier); } },
        { "J", [] (SelectionTransforms& t) { t.key ('j'); } },
        { "Ctrl+J", [] (SelectionTransforms& t) { t.key ('j', juce::ModifierKeys::ctrlModifier); } },
        { "Ctrl+Q", [] (SelectionTransforms& t) { t.key ('q', juce::ModifierKeys::ctrlModifier); } },
        { "tools Ramp", tools (ToolsMenuItem::ramp) },
        { "tools Strum", tools (ToolsMenuItem::strum) },
        { "tools Join Settings", tools (ToolsMenuItem::joinSettings) },
        { "multi Join", multi (MultiNoteMenuItem::join) },
        { "multi Tune", multi (MultiNoteMenuItem::tune) },
        { "multi Simplify", multi (MultiNoteMenuItem::simplify) },
        { "multi Flip Vertical", multi (MultiNoteMenuItem::flipVertical) },
        { "multi Reverse", multi (MultiNoteMenuItem::flipHorizontal) },
        { "multi Strum", multi (MultiNoteMenuItem::strum) },
    };
    for (const auto& row : rows)
    {
        // Each row gets fresh transforms and notes on the same roll. A dialog left by the row
        // before would count as this row's effect, so the old transforms are torn down and the
        // queue drained first. The test framework's own SetUp and TearDown pair with the first and
        // last of these calls.
        TearDown();
        store.clear();
        // The notes differ in pitch and place so that flipping, reversing and joining have
        // something to change, and the first has inner points to simplify.
        NoteList notes { makeNote (60, 0, 2), makeNote (64, 1, 2), makeNote (67, 3, 1) };
        notes[0].pitchPoints = { pt (0, 0), pt (0.3, 1), pt (0.6, -1), pt (1, 0) };
        ids.clear();
        for (auto& n : notes)
            ids.push_back (store.addNote (n));
        SetUp();
        select ({ ids.begin(), ids.end() });
        const auto before = store.getNotes();

        row.run (*this);
        // Any child of the roll counts as an open dialog. The store is compared as well, for the
        // entries that act at once.
        const bool dialogOpen = roll->getNumChildComponents() > 0;
        EXPECT_TRUE (dialogOpen || ! sameNotes (store.getNotes(), before, CompareIds::yes)) << row.name;
    }
}
} // namespace
