/*
 * Drives handleKeyboardCommand() with synthetic key presses and checks what each one does to the
 * notes, selection, view, tools, panels and clipboards. The Commands struct owns all the objects a
 * command can touch and joins them in a KeyCommandEnv, so a press acts on the same members the
 * test inspects afterwards. Where a key needs more than a state change, the returned result is
 * checked too: whether the key was used, whether notes must be synced, and which action the roll
 * should take. Undo is tested through real Ctrl+Z presses, so a command that skips its snapshot or
 * takes several shows up as a wrong number of notes or points.
 */
#include "pianoroll/interaction/KeyboardCommands.h"

#include "pianoroll/interaction/ComputerKeyboardInput.h"
#include "tests/support/FakeProcessorLink.h"

#include <gtest/gtest.h>

namespace
{
// JUCE maps the command modifier to Ctrl on Linux and Windows, so these presses are the Ctrl
// combinations there.
constexpr int ctrl = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int pointTool = 1;

// Key presses as the X11 key handler delivers them: letters as lower-case characters (upper
// case with Shift), no text while Ctrl is held.
juce::KeyPress key (juce::juce_wchar c, int mods = 0)
{
    const bool withCtrl = (mods & ctrl) != 0;
    juce::juce_wchar text = c;
    // Only the text changes with Shift; the key code stays lower case. With 'z' and Shift the code
    // is 'z' and the text is 'Z'.
    if ((mods & shift) != 0 && c >= 'a' && c <= 'z')
        text = c - ('a' - 'A');
    // With Ctrl the text is 0, so a command has to recognise Ctrl+Z by its key code.
    return juce::KeyPress ((int) c, juce::ModifierKeys (mods), withCtrl ? 0 : text);
}

// For keys without a character, such as Escape, Delete and the arrows.
juce::KeyPress special (int code, int mods = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (mods), 0);
}

// The callbacks in env capture this, so an object must stay where it was built and not be copied
// or moved.
struct Commands
{
    Commands() : env { store, shortcuts, bindingPanel, design, noteClipboard, [this] { ++saves; }, &link, {}, {}, [this] { ++forgotten; } } {}

    int add (int noteNumber, double start, double length)
    {
        return store.createNote (noteNumber, start, length);
    }

    KeyCommandResult press (const juce::KeyPress& k) { return handleKeyboardCommand (k, state, env); }

    // Sorts a copy, so the store's own order is left alone. The sort is stable: notes with equal
    // starts keep their order from the store.
    NoteList notesSortedByStart() const
    {
        auto notes = store.getNotes();
        std::stable_sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
        return notes;
    }

    NoteStore store;
    ShortcutManager shortcuts;
    KeyBindingPanelState bindingPanel;
    NoteDesignEditorState design;
    FakeProcessorLink link;
    KeyboardCommandState state;
    NoteList noteClipboard;
    int saves = 0, forgotten = 0;
    // Declared last, so everything it is bound to has been constructed before it.
    KeyCommandEnv env;
};
} // namespace

TEST (KeyboardCommands, UndoAndRedoKeys)
{
    struct Case
    {
        juce::KeyPress press;
        bool redo;
    };
    const Case cases[] = { { key ('z', ctrl), false }, { key ('z', ctrl | shift), true }, { key ('y', ctrl), true } };

    for (const auto& c : cases)
    {
        Commands k;
        // Creating a note takes no undo step by itself, so the snapshot has to be pushed before
        // the note is added.
        k.store.pushUndoSnapshot();
        k.add (60, 0.0, 1.0);
        if (c.redo)
            k.store.undo();
        // Any value other than -1 will do: it shows that undo and redo drop the focus, which might
        // refer to a note that no longer exists.
        k.state.selection.focusedNoteId = 5;

        const auto result = k.press (c.press);
        EXPECT_TRUE (result.used);
        EXPECT_TRUE (result.syncNotes);
        // Undo removes the added note and leaves 0; redo brings it back and leaves 1.
        EXPECT_EQ (c.redo ? 1u : 0u, k.store.getNotes().size());
        EXPECT_EQ (-1, k.state.selection.focusedNoteId);

        // Nothing left to undo or redo: still used, nothing synced.
        const auto again = k.press (c.press);
        EXPECT_TRUE (again.used);
        EXPECT_FALSE (again.syncNotes);
    }
}

TEST (KeyboardCommands, CopyAndPasteLandAtThePlayStartMarker)
{
    Commands k;
    const int a = k.add (60, 3.0, 1.0);
    const int b = k.add (64, 4.5, 0.5);
    k.add (70, 10.0, 1.0);
    // The note at beat 10 is left out of the selection and must be neither copied nor moved.
    k.state.selection.noteIds = { a, b };
    k.state.view.playStartMarker = 16.0;

    k.press (key ('c', ctrl));
    ASSERT_EQ (2u, k.noteClipboard.size());

    k.press (key ('v', ctrl));
    k.press (key ('v', ctrl)); // twice stacks two copies
    const auto notes = k.notesSortedByStart();
    // Three original notes and two pastes of two. Sorted by start they are 3, 4.5, 10, 16, 16,
    // 17.5 and 17.5, which gives the indices used below.
    ASSERT_EQ (7u, notes.size());
    // The clipboard keeps the notes' distance from the earliest copied start (3.0).
    for (size_t i : { 3u, 4u })
    {
        EXPECT_DOUBLE_EQ (16.0, notes[i].startBeat);
        EXPECT_EQ (60, notes[i].noteNumber);
    }
    for (size_t i : { 5u, 6u })
    {
        // The second note was copied 4.5 - 3.0 = 1.5 beats after the first, so it lands at 16 +
        // 1.5.
        EXPECT_DOUBLE_EQ (17.5, notes[i].startBeat);
        EXPECT_EQ (64, notes[i].noteNumber);
    }
    // Two and not four, so the second paste replaces the selection made by the first.
    EXPECT_EQ (2u, k.state.selection.noteIds.size()) << "the pasted notes are selected";

    k.press (key ('z', ctrl));
    EXPECT_EQ (5u, k.store.getNotes().size()) << "one paste, one undo step";
}

TEST (KeyboardCommands, DuplicateShiftsByTheLoopRangeElseBySpan)
{
    struct Case
    {
        bool loopActive;
        double loopStart, loopEnd;
        double expectedShift;
    };
    // The reversed range has a length of -8, which would move the copies to before beat 0; the
    // span of the selection is used instead.
    const Case cases[] = {
        { true, 4.0, 12.0, 8.0 },   // an 8-beat loop range, though the selection spans 2
        { false, 4.0, 12.0, 2.0 },
        { true, 12.0, 4.0, 2.0 },   // a range that does not end after its start
    };

    for (const auto& c : cases)
    {
        Commands k;
        const int a = k.add (60, 1.0, 1.0);
        const int b = k.add (62, 2.0, 1.0); // the selection spans beats 1 to 3
        k.state.selection.noteIds = { a, b };
        k.state.view.loopRangeActive = c.loopActive;
        k.state.view.loopRangeStart = c.loopStart;
        k.state.view.loopRangeEnd = c.loopEnd;

        k.press (key ('b', ctrl));
        const auto notes = k.notesSortedByStart();
        ASSERT_EQ (4u, notes.size());
        // A shift of 8 puts the copies at 9 and 10, and a shift of 2 puts them at 3 and 4. Both
        // lie after the originals, so they are the last two notes.
        EXPECT_DOUBLE_EQ (1.0 + c.expectedShift, notes[2].startBeat);
        EXPECT_DOUBLE_EQ (2.0 + c.expectedShift, notes[3].startBeat);
        EXPECT_EQ (0u, k.state.selection.noteIds.count (a)) << "the copies are selected instead";
        EXPECT_EQ (2u, k.state.selection.noteIds.size());
    }
}

TEST (KeyboardCommands, DeleteAndBackspaceAreUndoable)
{
    for (const int code : { juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey })
    {
        Commands k;
        const int a = k.add (60, 0.0, 1.0);
        const int b = k.add (62, 1.0, 1.0);
        k.state.selection.noteIds = { a, b };

        EXPECT_TRUE (k.press (special (code)).used);
        EXPECT_TRUE (k.store.getNotes().empty());
        k.press (key ('z', ctrl));
        EXPECT_EQ (2u, k.store.getNotes().size());

        // The focused note alone, with any modifiers.
        k.state.selection.noteIds.clear();
        // Note b is found again by its old id, so undo must restore notes with their ids and not
        // create new ones.
        k.state.selection.focusedNoteId = b;
        k.press (special (code, shift));
        ASSERT_EQ (1u, k.store.getNotes().size());
        k.press (key ('z', ctrl));
        EXPECT_EQ (2u, k.store.getNotes().size());

        // Selected pitch points of several notes go in one undo step.
        k.store.addPitchPoint (a, 0.2, 1.0);
        k.store.addPitchPoint (a, 0.6, 2.0);
        k.store.addPitchPoint (b, 0.5, -1.0);
        // With the point tool active, Delete acts on the selected points and leaves their notes in
        // place.
        k.state.tools.currentTool = pointTool;
        k.state.selection.pointKeys = pitchPointKeys (k.store, { { a, 0 }, { a, 1 }, { b, 0 } });
        k.press (special (code));
        EXPECT_TRUE (k.store.findNote (a)->pitchPoints.empty());
        EXPECT_TRUE (k.store.findNote (b)->pitchPoints.empty());
        // A single undo has to bring back the points of both notes, two on a and one on b.
        k.press (key ('z', ctrl));
        EXPECT_EQ (2u, k.store.findNote (a)->pitchPoints.size());
        EXPECT_EQ (1u, k.store.findNote (b)->pitchPoints.size());
    }
}

TEST (KeyboardCommands, TransposeMovesAllOrNothing)
{
    struct Case
    {
        int code, mods;
        int first, second;    // note numbers before
        int firstAfter, secondAfter;
    };
    // Shift moves by 1 and Ctrl by 12. A single note leaving the range 0 to 127 stops the whole
    // move: with Ctrl+Up, 116 would become 128, so the note at 60 stays as well.
    const Case cases[] = {
        { juce::KeyPress::upKey, shift, 60, 127, 60, 127 }, // Shift+Up at 127 moves nothing
        { juce::KeyPress::upKey, shift, 60, 126, 61, 127 },
        { juce::KeyPress::downKey, shift, 0, 5, 0, 5 },
        { juce::KeyPress::upKey, ctrl, 60, 100, 72, 112 },
        { juce::KeyPress::downKey, ctrl, 60, 100, 48, 88 },
        { juce::KeyPress::upKey, ctrl, 60, 116, 60, 116 },
    };

    for (const auto& c : cases)
    {
        Commands k;
        const int a = k.add (c.first, 0.0, 1.0);
        const int b = k.add (c.second, 1.0, 1.0);
        // Read before the press, so that a refused move can be shown to leave the undo history
        // unchanged.
        const auto depth = k.store.undoDepth();
        EXPECT_TRUE (k.press (special (c.code, c.mods)).used); // no selection: every note
        EXPECT_EQ (c.firstAfter, k.store.findNote (a)->noteNumber);
        EXPECT_EQ (c.secondAfter, k.store.findNote (b)->noteNumber);
        EXPECT_EQ (c.firstAfter != c.first ? depth + 1 : depth, k.store.undoDepth()) << "no empty undo step";
    }

    // Up without a modifier is not a command.
    Commands k;
    k.add (60, 0.0, 1.0);
    EXPECT_FALSE (k.press (special (juce::KeyPress::upKey)).used);
}

TEST (KeyboardCommands, ZoomToFitOneNote)
{
    Commands k;
    k.add (60, 5.0, 1.0);
    k.state.view.totalBeats = 64;
    k.press (key ('z'));

    const auto& v = k.state.view;
    // For a note one beat long this is 64 / (1 + 2), about 21.3.
    EXPECT_FLOAT_EQ (64.0f / 3.0f, v.horizontalZoom); // totalBeats / (length + 2)
    // One note spans one row, which gives 128 / (1 - 1 + 5) = 25.6.
    EXPECT_FLOAT_EQ (128.0f / 5.0f, v.verticalZoom);  // 128 / (rows spanned - 1 + 5)
    // The view starts one beat before the note at beat 5, and the row follows from 125 - 60 = 65.
    EXPECT_FLOAT_EQ (4.0f, v.scrollBeat);
    EXPECT_FLOAT_EQ (65.0f, v.scrollRow);             // 125 - highest

    // A long timeline keeps the zoom inside its bounds.
    Commands wide;
    wide.add (60, 0.0, 1.0);
    wide.state.view.totalBeats = 1000;
    wide.press (key ('z'));
    // The formula would give 1000 / 3, about 333, so the upper limit of 64 applies.
    EXPECT_FLOAT_EQ (64.0f, wide.state.view.horizontalZoom);
}

TEST (KeyboardCommands, EscapeClosesTheDesignPanelThenTheCameraPanelThenPanics)
{
    Commands k;
    k.state.designPanelVisible = true;
    k.state.cameraSettingsPanelVisible = true;
    // Each press handles one thing only, so a user closing a panel does not also cut off sounding
    // notes.
    const auto escape = special (juce::KeyPress::escapeKey);

    k.press (escape);
    EXPECT_FALSE (k.state.designPanelVisible);
    EXPECT_TRUE (k.state.cameraSettingsPanelVisible);
    EXPECT_EQ (0, k.link.panics);

    k.press (escape);
    EXPECT_FALSE (k.state.cameraSettingsPanelVisible);
    EXPECT_EQ (0, k.link.panics);

    EXPECT_TRUE (k.press (escape).used);
    EXPECT_EQ (1, k.link.panics);
    // The panic also runs the last callback of the environment, once.
    EXPECT_EQ (1, k.forgotten);

    // Without a processor an Escape that no panel took is not used.
    k.env.link = nullptr;
    EXPECT_FALSE (k.press (escape).used);
}

TEST (KeyboardCommands, KeyCaptureMovesAKeyAndSaysFromWhere)
{
    Commands k;
    auto& panel = k.bindingPanel;
    panel.keyBindingPanelVisible = panel.keyBindingCustomising = panel.keyBindingCapturing = true;
    panel.keyBindingCaptureCommand = ShortcutCommand::toolPoint;

    // Read from the defaults instead of written out, so the test holds whichever key the cut tool
    // has.
    const int cutKey = k.shortcuts.getBinding (ShortcutCommand::toolCut).key;
    ASSERT_NE (0, cutKey);
    k.press (key ((juce::juce_wchar) cutKey));

    EXPECT_EQ ("Unbound \"" + k.shortcuts.getCommandName (ShortcutCommand::toolCut) + "\" (was "
                   + juce::String::charToString ((juce::juce_wchar) cutKey).toUpperCase() + ")",
               panel.keyBindingStatus);
    // A key belongs to one command at a time: the capturing command takes it and the former holder
    // is left without.
    EXPECT_EQ (cutKey, k.shortcuts.getBinding (ShortcutCommand::toolPoint).key);
    EXPECT_FALSE (k.shortcuts.hasKey (ShortcutCommand::toolCut));
    EXPECT_FALSE (panel.keyBindingCapturing);
    // A finished capture saves exactly once.
    EXPECT_EQ (1, k.saves);

    // A key nobody holds leaves no message; a space leaves the capture waiting.
    panel.keyBindingCapturing = true;
    // The space is rejected without ending the capture, so the panel goes on waiting and nothing
    // is saved.
    k.press (key (' '));
    EXPECT_TRUE (panel.keyBindingCapturing);
    EXPECT_EQ (1, k.saves);
    // The brush gives up its keys first, so that taking 'x' unbinds nothing from it and the status
    // text stays empty.
    k.shortcuts.clearKeys (ShortcutCommand::toolBrush);
    k.press (key ('x'));
    EXPECT_TRUE (panel.keyBindingStatus.isEmpty());
    EXPECT_EQ ('x', k.shortcuts.getBinding (ShortcutCommand::toolPoint).key);

    // The alternative key can be removed.
    panel.keyBindingCapturing = panel.keyBindingCaptureAlt = true;
    panel.keyBindingCaptureCommand = ShortcutCommand::toolSelect;
    ASSERT_TRUE (k.shortcuts.hasAltKey (ShortcutCommand::toolSelect));
    k.press (special (juce::KeyPress::backspaceKey));
    EXPECT_FALSE (k.shortcuts.hasAltKey (ShortcutCommand::toolSelect));
    EXPECT_EQ (juce::String ("Removed alt key"), panel.keyBindingStatus);
}

TEST (KeyboardCommands, KeyBindingOverviewTypesIntoItsSearch)
{
    Commands k;
    auto& panel = k.bindingPanel;
    panel.keyBindingPanelVisible = true;
    // A list scrolled down could show nothing once the search shortens it, so typing has to bring
    // the scroll back to 0.
    panel.keyBindingScroll = 40.0f;

    for (auto c : { 'l', 'f', 'o' })
        k.press (key ((juce::juce_wchar) c));
    EXPECT_EQ (juce::String ("lfo"), panel.keyBindingSearch);
    EXPECT_EQ (0.0f, panel.keyBindingScroll);
    k.press (special (juce::KeyPress::backspaceKey));
    EXPECT_EQ (juce::String ("lf"), panel.keyBindingSearch);
    EXPECT_TRUE (k.store.getNotes().empty());

    // The slash is not typed into the search: it closes the panel and discards the text.
    k.press (key ('/'));
    EXPECT_FALSE (panel.keyBindingPanelVisible);
    EXPECT_TRUE (panel.keyBindingSearch.isEmpty());
}

TEST (KeyboardCommands, WithTheComputerKeyboardOnLettersNeverReachTheCommands)
{
    Commands k;
    ComputerKeyboardState keyboard;
    keyboard.enabled = true;
    // Returns true when the keyboard has dealt with the key, which keeps it from the commands;
    // only passOn lets it through. The changed flag is reported separately, since a swallowed key
    // need not change anything.
    k.env.computerKeyboard = [&] (const juce::KeyPress& p, bool& changed)
    {
        const auto outcome = computerKeyboardKeyDown (keyboard, k.env.link, p, 0.0);
        changed = outcome == ComputerKeyOutcome::changed;
        return outcome != ComputerKeyOutcome::passOn;
    };

    k.press (key ('p')); // the point tool's key, and a note of the layout
    // The tool is still 0, and the press shows up as one held key of the computer keyboard
    // instead.
    EXPECT_EQ (0, k.state.tools.currentTool);
    EXPECT_EQ (1u, keyboard.heldKeys.size());

    k.press (key ('f')); // follow's key, not in the layout: swallowed
    EXPECT_EQ (0, k.state.view.followMode);

    k.store.pushUndoSnapshot();
    k.add (60, 0.0, 1.0);
    // Ctrl+Z must get past the keyboard although z alone is a letter; the emptied store shows that
    // the undo ran.
    k.press (key ('z', ctrl)); // Ctrl combinations still reach the commands
    EXPECT_TRUE (k.store.getNotes().empty());
}

TEST (KeyboardCommands, QuickTransformsOpenTheirDialogUntilSettingsAreSaved)
{
    Commands k;
    EXPECT_EQ (KeyRollAction::none, k.press (key ('g')).action) << "no selection: nothing";

    k.state.selection.noteIds = { k.add (60, 0.0, 1.0) };
    EXPECT_EQ (KeyRollAction::showStrumDialog, k.press (key ('g')).action);
    // Saved settings turn the plain key into an immediate apply. Ctrl still opens the dialog, so
    // the settings can be changed later.
    k.state.tools.strumSettingsSaved = true;
    EXPECT_EQ (KeyRollAction::applyQuickStrum, k.press (key ('g')).action);
    EXPECT_EQ (KeyRollAction::showStrumDialog, k.press (key ('g', ctrl)).action);
}

TEST (KeyboardCommands, ToolKeysAndThePencilsMemory)
{
    Commands k;
    EXPECT_EQ (KeyRollAction::toolChanged, k.press (key ('s')).action);
    EXPECT_EQ (5, k.state.tools.currentTool);
    k.press (key ('v'));
    EXPECT_EQ (0, k.state.tools.currentTool);
    // The tool that was left is remembered, here 5, when v returns to tool 0.
    EXPECT_EQ (5, k.state.tools.previousTool);

    // W cycles the perform wheel with the perform tool and toggles reveal with the others.
    k.press (key ('w'));
    EXPECT_TRUE (k.state.view.revealMode);
    k.press (key ('t'));
    k.press (key ('w'));
    // The wheel target moves on while reveal mode stays as the earlier w left it, so one press
    // never does both.
    EXPECT_EQ (1, k.state.tools.performWheelTarget);
    EXPECT_TRUE (k.state.view.revealMode);
}

TEST (KeyboardCommands, DesignNamesStopAtTwentyCharacters)
{
    Commands k;
    auto& design = k.design;
    design.noteDesignEditorOpen = design.namingDesign = true;
    // With two designs already saved, an empty name becomes the next number, "Design 3".
    design.savedDesigns.resize (2);

    k.press (special (juce::KeyPress::returnKey));
    ASSERT_EQ (3u, design.savedDesigns.size());
    EXPECT_EQ (juce::String ("Design 3"), design.savedDesigns.back().name);

    // Saving ended the naming, so it has to be switched on again before letters are typed.
    design.namingDesign = true;
    for (int i = 0; i < 25; ++i)
        k.press (key ((juce::juce_wchar) ('a' + i % 26)));
    // The 25 typed letters run from a to y; those after the twentieth, t, are ignored and do not
    // push out earlier ones.
    EXPECT_EQ (20, design.designNameInput.length());
    k.press (special (juce::KeyPress::returnKey));
    EXPECT_EQ (juce::String ("abcdefghijklmnopqrst"), design.savedDesigns.back().name);
}

TEST (KeyboardCommands, LaneRangeCopyAndPaste)
{
    Commands k;
    const int source = k.add (60, 0.0, 4.0);
    const int target = k.add (64, 0.0, 4.0);
    PointList curve (3);
    curve[0].time = 0.0, curve[0].value = 0.2;
    curve[1].time = 0.5, curve[1].value = 1.0;
    curve[2].time = 1.0, curve[2].value = 0.4;
    k.store.setExpressionPoints (source, ExpressionKind::pressure, curve);

    auto& lane = k.state.lane;
    lane.expanded = true;
    lane.kind = 1; // pressure
    lane.rangeActive = true;
    lane.rangeNoteId = source;
    // The ends are in reverse order, so copying must sort them before it computes a span.
    lane.rangeT0 = 0.75; // dragged from right to left
    lane.rangeT1 = 0.25;
    k.press (key ('c', ctrl));

    // Straight-line values at the range's ends, the inner point mapped onto 0..1.
    const auto& clip = k.state.clipboards.lane;
    ASSERT_EQ (3u, clip.size());
    EXPECT_DOUBLE_EQ (0.0, clip[0].time);
    // The range starts halfway between the points at 0 and 0.5, so the value is halfway from 0.2
    // to 1.0, which is 0.6.
    EXPECT_DOUBLE_EQ (0.2 + 0.8 * 0.5, clip[0].value);
    // The point at 0.5 maps to (0.5 - 0.25) / 0.5 = 0.5 of the range.
    EXPECT_DOUBLE_EQ (0.5, clip[1].time);
    EXPECT_DOUBLE_EQ (1.0, clip[1].value);
    EXPECT_DOUBLE_EQ (1.0, clip[2].time);
    // Halfway from 1.0 down to 0.4, which is 0.7.
    EXPECT_DOUBLE_EQ (1.0 - 0.6 * 0.5, clip[2].value);
    // The span is kept apart from the 0 to 1 clip times, because the paste needs it to restore the
    // original width.
    EXPECT_DOUBLE_EQ (0.5, k.state.clipboards.laneSpan);
    EXPECT_TRUE (k.noteClipboard.empty()) << "a lane copy is not a note copy";

    // Pasted at the start marker's place in the focused note, over the copied span.
    lane.rangeActive = false;
    k.state.selection.focusedNoteId = target;
    k.state.view.playStartMarker = 1.0; // a quarter into the target
    // A copy and not a reference, because the paste changes the curve these values are compared
    // with.
    const auto before = k.store.findNote (target)->pressurePoints;
    k.press (key ('v', ctrl));

    const auto& pasted = k.store.findNote (target)->pressurePoints;
    // The marker at beat 1 of a 4-beat note is time 0.25, so clip time t lands at 0.25 + t * 0.5:
    // 0.25, 0.5 and 0.75. The target's own end points at 0 and 1 keep their values.
    const std::vector<std::pair<double, double>> expected {
        { 0.0, before.front().value }, { 0.25, 0.6 }, { 0.5, 1.0 }, { 0.75, 0.7 }, { 1.0, before.back().value }
    };
    ASSERT_EQ (expected.size(), pasted.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (expected[i].first, pasted[i].time) << i;
        EXPECT_DOUBLE_EQ (expected[i].second, pasted[i].value) << i;
    }
    EXPECT_EQ (2u, k.store.getNotes().size()) << "no notes pasted";

    k.press (key ('z', ctrl));
    EXPECT_EQ (before.size(), k.store.findNote (target)->pressurePoints.size());
}

TEST (KeyboardCommands, SelectAllCutAndDeselect)
{
    Commands k;
    const int a = k.add (60, 0.0, 1.0);
    const int ghost = k.add (62, 1.0, 1.0);
    const int c = k.add (64, 2.0, 1.0);
    // A ghosted note is skipped by Ctrl+A, so the cut that follows must leave exactly this one
    // behind.
    k.store.setGhosted (ghost, true);

    k.press (key ('a', ctrl));
    EXPECT_EQ ((std::set<int> { a, c }), k.state.selection.noteIds) << "ghosts are not selected";
    EXPECT_EQ (a, k.state.selection.focusedNoteId);
    EXPECT_TRUE (k.state.selection.boxVisible);

    k.press (key ('x', ctrl));
    ASSERT_EQ (1u, k.store.getNotes().size());
    EXPECT_EQ (2u, k.noteClipboard.size());
    EXPECT_TRUE (k.state.selection.noteIds.empty());
    k.press (key ('z', ctrl));
    // The cut of two notes is one undo step: all three are back.
    EXPECT_EQ (3u, k.store.getNotes().size());

    k.state.selection.noteIds = { a };
    k.state.view.loopRangeActive = true;
    // Ctrl+D clears the note selection, the loop range and the selection box together.
    k.press (key ('d', ctrl));
    EXPECT_TRUE (k.state.selection.noteIds.empty());
    EXPECT_FALSE (k.state.view.loopRangeActive);
    EXPECT_FALSE (k.state.selection.boxVisible);
}

TEST (KeyboardCommands, NormaliseMovesTheCurvesOffsetIntoTheNote)
{
    Commands k;
    EXPECT_FALSE (k.press (key ('n')).used) << "nothing to normalise: the key goes on";

    const int id = k.add (60, 0.0, 1.0);
    k.store.addPitchPoint (id, 0.0, 2.2);
    k.store.addPitchPoint (id, 1.0, 3.0);
    k.state.selection.focusedNoteId = id;
    EXPECT_TRUE (k.press (key ('n')).syncNotes);

    const auto note = k.store.findNote (id);
    // The first point's 2.2 is split into 2 whole semitones for the note and 0.2 left in the
    // curve. All points drop by the same 2, so 60 + 2.2 and 62 + 0.2 sound alike.
    EXPECT_EQ (62, note->noteNumber);
    // Compared with a tolerance because 2.2 - 2 is not exactly 0.2 in binary floating point.
    EXPECT_NEAR (0.2, note->pitchPoints[0].value, 1e-12);
    EXPECT_NEAR (1.0, note->pitchPoints[1].value, 1e-12);
}

TEST (KeyboardCommands, TheLfoKeyOpensItsDialogOverAPointRange)
{
    Commands k;
    const int bare = k.add (60, 0.0, 1.0);
    k.state.selection.focusedNoteId = bare;

    // A note without points gets a flat curve to ride on: the dialog adds its two ends with its
    // preview, so the key itself changes nothing and takes no undo step.
    auto result = k.press (key ('l'));
    EXPECT_EQ (KeyRollAction::showPitchLfoDialog, result.action);
    EXPECT_EQ (bare, result.lfoNoteId);
    EXPECT_EQ (0, result.lfoFromPoint);
    EXPECT_EQ (1, result.lfoToPoint);
    EXPECT_TRUE (result.lfoAddsEnds);
    // The range 0 to 1 refers to end points that are not in the store yet; lfoAddsEnds tells the
    // dialog to add them.
    EXPECT_TRUE (k.store.findNote (bare)->pitchPoints.empty());
    EXPECT_EQ (0u, k.store.undoDepth());

    // Exactly two selected points of the note give the range.
    Commands p;
    const int id = p.add (60, 0.0, 1.0);
    for (double t : { 0.0, 0.3, 0.6, 1.0 })
        p.store.addPitchPoint (id, t, 0.0);
    p.state.selection.noteIds = { id };
    // The later point is named first, yet the result runs from 1 to 3, so the order of selection
    // does not matter.
    p.state.selection.pointKeys = pitchPointKeys (p.store, { { id, 3 }, { id, 1 } });
    result = p.press (key ('l'));
    EXPECT_EQ (1, result.lfoFromPoint);
    EXPECT_EQ (3, result.lfoToPoint);

    // Once its settings are saved the key applies them at once.
    p.state.tools.lfoSettingsSaved = true;
    // As with the strum key, saved settings apply at once and Ctrl brings the dialog back.
    EXPECT_EQ (KeyRollAction::applyQuickLfo, p.press (key ('l')).action);
    EXPECT_EQ (KeyRollAction::showPitchLfoDialog, p.press (key ('l', ctrl)).action);
}
