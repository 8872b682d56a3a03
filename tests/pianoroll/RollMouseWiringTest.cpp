// The mouse gestures as the piano roll runs them: events go in through its pointer functions,
// time through a clock moved by hand, MIDI out through a fake processor link, and the tests read
// the note store, the queued MIDI and the menus the roll asked to show.

#include "pianoroll/view/PianoRollEditor.h"

#include "pianoroll/interaction/CutTool.h"
#include "pianoroll/interaction/PointerHits.h"
#include "pianoroll/interaction/StatusTexts.h"
#include "pianoroll/view/SettingsPanels.h"
#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/MenuRows.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The pointer helpers default to the left button, so the tests name this one on the press, the
// drags and the release alike. A gesture that left it out halfway would carry on with the left
// button's flags.
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

// Adds nothing of its own beyond the suite's name. Google Test builds a fresh object per test, so
// each starts with its own store, clock, processor link and roll and with an undo depth of 0; the
// base class's destructor puts back the shared settings that a test changes.
class RollMouseWiring : public RollMouseFixture
{
};

// True for a controller message on channel 16 with the value 0, the form of the two messages that
// a release ends with: 120 is all sound off, 123 all notes off.
bool isChannel16Controller (const juce::MidiMessage& m, int controller)
{
    return m.isController() && m.getChannel() == 16 && m.getControllerNumber() == controller && m.getControllerValue() == 0;
}

//==============================================================================
TEST_F (RollMouseWiring, PencilOnAnEmptyRowDrawsMovesAndReleasesAsOneUndoStep)
{
    // The coordinates from at() hold just for this zoom. Checking the two scales first makes a
    // changed default fail here, and not as a puzzling wrong beat or pitch further down.
    ASSERT_FLOAT_EQ (roll->getPixelsPerBeat(), 60.0f);
    ASSERT_FLOAT_EQ (roll->getRowHeight(), 20.0f);

    // 2.05 lies on no grid line: the quarter-beat grid puts the note on beat 2.
    press (at (2.05, 60));
    // Read before any drag, so the checks below show that the press by itself made the note. The
    // id is kept to prove later that the drag moves this note and does not replace it.
    auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    const int id = notes[0].id;
    EXPECT_EQ (notes[0].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 2.0);
    // Compared with the roll's own default and not with a number: a click on an existing note or a
    // resize can change that default, as later tests show.
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, roll->defaultNoteLength);
    EXPECT_EQ (roll->selection.selectedNoteId, id);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { id });

    // Stops the test when nothing was queued, because back() on an empty vector is undefined.
    ASSERT_FALSE (link.queued.empty());
    // A reference into the queue, so it has to be read before the drag below: a further message
    // could make the vector move its storage.
    const auto& noteOn = link.queued.back();
    EXPECT_TRUE (noteOn.isNoteOn());
    EXPECT_EQ (noteOn.getChannel(), 16);
    EXPECT_EQ (noteOn.getNoteNumber(), 60);
    EXPECT_EQ (noteOn.getVelocity(), 80);

    // The drag moves it by whole grid steps and rows, by id.
    drag (at (3.05, 62));
    // The move is measured from the press: 2.05 to 3.05 is one beat, which takes the note from 2.0
    // to 3.0, and 60 to 62 is two rows.
    notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].id, id);
    EXPECT_EQ (notes[0].noteNumber, 62);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 3.0);

    // Emptied so that what follows comes from the release alone. Its last two messages are checked
    // by position from the end, which leaves room for a note-off before them.
    link.queued.clear();
    release (at (3.05, 62));
    ASSERT_GE (link.queued.size(), 2u);
    const auto& soundOff = link.queued[link.queued.size() - 2];
    const auto& notesOff = link.queued.back();
    // The raw bytes are 0xBF, a controller on channel 16, then 0x78 (120, all sound off) or 0x7B
    // (123, all notes off), then the value 0. The order is part of the check.
    EXPECT_EQ (soundOff.getRawDataSize(), 3);
    EXPECT_EQ (soundOff.getRawData()[0], 0xbf);
    EXPECT_EQ (soundOff.getRawData()[1], 0x78);
    EXPECT_EQ (soundOff.getRawData()[2], 0x00);
    EXPECT_EQ (notesOff.getRawData()[0], 0xbf);
    EXPECT_EQ (notesOff.getRawData()[1], 0x7b);
    EXPECT_EQ (notesOff.getRawData()[2], 0x00);

    // The note made by the press and its move by the drag share one undo step, which was opened
    // before the note existed; the undo therefore leaves an empty store and not a note back on
    // beat 2.
    EXPECT_EQ (store.undoDepth(), 1u);
    roll->undo();
    EXPECT_TRUE (store.getNotes().empty()) << "one undo takes the whole gesture back";
}

// Alt is held during the drag alone. The press draws an ordinary note, the Alt drag then sets its
// end where a plain drag would move it, and the release without Alt keeps the length reached.
TEST_F (RollMouseWiring, AltDragSetsTheLengthThatTheNextNoteTakes)
{
    press (at (2.05, 60));
    // Beat 4.55 snaps to 4.5: the note from 2 is 2.5 beats long.
    drag (at (4.55, 60), withLeft (juce::ModifierKeys::altModifier));
    release (at (4.55, 60));
    ASSERT_EQ (store.getNotes().size(), 1u);
    EXPECT_DOUBLE_EQ (store.getNotes()[0].lengthBeats, 2.5);
    // The stretched length becomes the default. The click on beat 8 that follows takes its 2.5
    // beats from here and, being a gesture of its own, brings the undo depth to 2.
    EXPECT_DOUBLE_EQ (roll->defaultNoteLength, 2.5);

    press (at (8.0, 64));
    release (at (8.0, 64));
    ASSERT_EQ (store.getNotes().size(), 2u);
    EXPECT_DOUBLE_EQ (store.getNotes()[1].lengthBeats, 2.5);
    EXPECT_EQ (store.undoDepth(), 2u);
}

// Notes written straight to the store, here and in the tests below, are followed by
// syncNotesFromModel before the roll is pressed. The depth of 0 after the click also shows that
// createNote records no undo step by itself.
TEST_F (RollMouseWiring, AClickOnANoteThatMovesNothingLeavesNoUndoStep)
{
    store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();

    // Beat 2 is the middle of a note that runs from 1 to 3, well clear of its ends, where a press
    // would take hold of an edge.
    click (at (2.0, 60));
    EXPECT_EQ (store.undoDepth(), 0u);
    EXPECT_EQ (store.getNotes()[0].startBeat, 1.0);

    // The same press dragged a beat to the right moves it, in one step.
    press (at (2.0, 60));
    // One beat to the right of the press, so the start goes from 1.0 to 2.0; the note does not
    // jump to put its start under the pointer.
    drag (at (3.0, 60));
    release (at (3.0, 60));
    EXPECT_DOUBLE_EQ (store.getNotes()[0].startBeat, 2.0);
    EXPECT_EQ (store.undoDepth(), 1u);
}

//==============================================================================
TEST_F (RollMouseWiring, QuickDeleteBefore250MsDeletesAndAtTheHoldOpensOneNoteMenu)
{
    // This writes to the settings shared by the whole process. The fixture saved the old mode when
    // it was built and restores it when it is destroyed.
    AppSettings::getInstance().rightClickMode = RightClickMode::quickDelete;
    struct Case { const char* name; double heldMs; bool deletes; };
    const Case cases[] = {
        { "released at 249 ms", 249.0, true },
        { "held to 250 ms", 250.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both cases use the same roll, so the notes and the recorded menus of the first are
        // dropped. The undo depth is compared with a value taken here, because earlier passes may
        // have left steps behind.
        store.replaceAll ({});
        menus.clear();
        const int id = store.createNote (60, 1.0, 2.0);
        const auto depthBefore = store.undoDepth();
        roll->syncNotesFromModel();

        press (at (2.0, 60), rightButton);
        // The clock moves nothing by itself; the two calls below stand in for the editor's own
        // ticks. They must come after the time has been advanced and before the release, or the
        // hold would go unseen.
        clock.advance (c.heldMs);
        roll->processPendingLongPress();
        roll->updateHoldToGrab();
        release (at (2.0, 60), rightButton);
        // Run once more after the release: a long press still armed at this point would open a
        // second menu, or open one after a quick delete.
        roll->processPendingLongPress();

        if (c.deletes)
        {
            EXPECT_TRUE (store.getNotes().empty());
            EXPECT_EQ (store.undoDepth(), depthBefore + 1);
            EXPECT_TRUE (menus.empty());
            // The deletion is undone both to show that it is a whole step and to see the note come
            // back.
            roll->undo();
            EXPECT_EQ (store.getNotes().size(), 1u);
        }
        else
        {
            // The menu came from the hold, not from the release. The release that followed neither
            // deleted the note nor opened another menu.
            ASSERT_EQ (menus.size(), 1u) << "exactly one note menu";
            EXPECT_TRUE (hasItem (menus[0].model, NoteMenuItem::deleteNotes));
            EXPECT_EQ (store.getNotes().size(), 1u);
            EXPECT_EQ (store.undoDepth(), depthBefore);

            // The menu's answer acts on the note it was opened for.
            menus[0].onResult (NoteMenuItem::deleteNotes);
            // The answer is given after the button came up, so the menu has to remember its note
            // by itself; no gesture is left to ask.
            EXPECT_EQ (store.findNote (id), nullptr);
        }
    }
}

// Two right presses on the same note, moved by 3 px and by 5 px, lie on either side of the
// four-pixel limit.
TEST_F (RollMouseWiring, ContextMenuModeOpensOnReleaseAndADragPastFourPixelsDisarmsIt)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();

    press (at (2.0, 60), rightButton);
    // In this mode the long-press check finds nothing to do while the button is down. That sets it
    // apart from quick delete, where the hold itself opens the menu.
    roll->processPendingLongPress();
    EXPECT_TRUE (menus.empty()) << "nothing opens before the release";
    drag (at (2.0, 60) + juce::Point<float> (3.0f, 0.0f), rightButton);
    release (at (2.0, 60) + juce::Point<float> (3.0f, 0.0f), rightButton);
    // A shift of 3 px is within the limit and still counts as a click, so a slightly unsteady hand
    // gets its menu.
    ASSERT_EQ (menus.size(), 1u);
    EXPECT_EQ (store.getNotes().size(), 1u);

    menus.clear();
    const auto depth = store.undoDepth();
    press (at (2.0, 60), rightButton);
    // At 5 px the press is no longer a click. It does not turn into an erase either, because it
    // began on a note: note and undo depth stay as they were.
    drag (at (2.0, 60) + juce::Point<float> (5.0f, 0.0f), rightButton);
    release (at (2.0, 60) + juce::Point<float> (5.0f, 0.0f), rightButton);
    EXPECT_TRUE (menus.empty());
    EXPECT_EQ (store.getNotes().size(), 1u);
    EXPECT_EQ (store.undoDepth(), depth);
}

// The press at 0.5 lies before the first note, which is what makes the drag an eraser. The points
// 1.5 and 3.5 fall into the two notes of row 60; the note on row 64 starts at the same beat as the
// second but is four rows away.
TEST_F (RollMouseWiring, ARightDragFromEmptyGroundErasesTheNotesItCrossesInOneStep)
{
    store.createNote (60, 1.0, 1.0);
    store.createNote (60, 3.0, 1.0);
    store.createNote (64, 3.0, 1.0);
    roll->syncNotesFromModel();

    press (at (0.5, 60), rightButton);
    drag (at (1.5, 60), rightButton);
    drag (at (3.5, 60), rightButton);
    release (at (3.5, 60), rightButton);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    // Two notes were erased by two separate drag events, yet the gesture as a whole counts as one
    // step.
    EXPECT_EQ (store.undoDepth(), 1u);
    EXPECT_TRUE (menus.empty());
}

//==============================================================================
TEST_F (RollMouseWiring, ADoubleClickOnAPitchPointDeletesItInOneStep)
{
    // A bent note's points are given as time along the note, 0 to 1, and semitones above its
    // pitch. The middle one, 0.5 and 2.0 in a note from beat 1 to 3, is therefore drawn at beat 2
    // on row 62.
    store.addNote (bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    roll->syncNotesFromModel();
    const auto point = at (2.0, 62); // the middle point: half way along, two rows up

    // A double click arrives as two presses, the second with a click count of 2. The first lands
    // on the point as well and would start moving it, so it must leave no undo step.
    click (point);
    click (point, 2);
    ASSERT_EQ (store.getNotes().size(), 1u);
    const auto left = store.getNotes()[0].pitchPoints;
    // The points left have the times 0 and 1, which shows that the middle one went and that the
    // others were not respaced.
    ASSERT_EQ (left.size(), 2u);
    EXPECT_DOUBLE_EQ (left[0].time, 0.0);
    EXPECT_DOUBLE_EQ (left[1].time, 1.0);
    EXPECT_EQ (store.undoDepth(), 1u) << "the first click changed nothing";

    roll->undo();
    EXPECT_EQ (store.getNotes()[0].pitchPoints.size(), 3u);
}

// The same press is held for 399 ms and for 400 ms, and the selection box appears in the second
// case alone. The test reads the box; the curve is flat here, so no bend shows.
TEST_F (RollMouseWiring, HoldingABentNotesBodyFor400MsUndoesTheBendAndShowsTheSelectionBox)
{
    struct Case { double heldMs; bool grabbed; };
    for (const auto c : { Case { 399.0, false }, Case { 400.0, true } })
    {
        SCOPED_TRACE (c.heldMs);
        store.replaceAll ({ bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) });
        // State that the first case could leave behind. Without these resets a box or a selection
        // from one pass could decide the next.
        roll->gestures.selectionBoxVisible = false;
        roll->selection.clear();
        roll->syncNotesFromModel();

        press (at (2.0, 60));
        clock.advance (c.heldMs);
        roll->updateHoldToGrab();
        EXPECT_EQ (roll->gestures.selectionBoxVisible, c.grabbed);
        // Releases within the loop, so that the next pass starts with no gesture running.
        release (at (2.0, 60));
    }
}

//==============================================================================
TEST_F (RollMouseWiring, WheelZoomKeepsTheBeatAndRowUnderThePointer)
{
    const juce::Point<float> pointerAt (xOfBeat (10.3), yOfPitch (57));
    const double beatBefore = roll->xToBeat (pointerAt.x);
    const int rowBefore = roll->yToNote (pointerAt.y);
    const float zoomBefore = roll->view.horizontalZoom;

    WheelInput tiny;
    tiny.position = pointerAt;
    tiny.deltaY = 0.0009f;
    tiny.ctrl = true;
    roll->wheelAt (tiny);
    // An exact comparison: a wheel movement of 0.0009 must not change the zoom at all, not even by
    // rounding.
    EXPECT_EQ (roll->view.horizontalZoom, zoomBefore) << "movements under 0.001 are noise";

    // Copied from the tiny event to keep its position and Ctrl; just the amount differs, now far
    // above the noise limit.
    WheelInput ctrl = tiny;
    ctrl.deltaY = 0.5f;
    roll->wheelAt (ctrl);
    EXPECT_FLOAT_EQ (roll->view.horizontalZoom, zoomBefore * 1.15f);
    // The zoom and the scroll position are floats, so the beat is compared with a tolerance. The
    // row further down is a whole number and has to match exactly.
    EXPECT_NEAR (roll->xToBeat (pointerAt.x), beatBefore, 1e-3);

    // Built afresh and not copied, since Ctrl must be off for Alt to act alone.
    WheelInput alt;
    alt.position = pointerAt;
    alt.deltaY = 0.5f;
    alt.alt = true;
    const float rowsBefore = roll->view.verticalZoom;
    roll->wheelAt (alt);
    EXPECT_FLOAT_EQ (roll->view.verticalZoom, rowsBefore * 1.15f);
    EXPECT_EQ (roll->yToNote (pointerAt.y), rowBefore);
}

// The line runs straight down at beat 2 from row 62 to row 58 and so crosses row 60 in the middle
// of the note, which is cut into 1 to 2 and 2 to 3.
TEST_F (RollMouseWiring, ACutLineAcrossANoteSplitsItOnRelease)
{
    store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::cut;

    press (at (2.0, 62));
    drag (at (2.0, 58));
    release (at (2.0, 58));
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat + notes[0].lengthBeats, 2.0);
    EXPECT_EQ (store.undoDepth(), 1u);
    // The stroke is drawn while it is active; a line still active after the release would stay on
    // the screen.
    EXPECT_FALSE (roll->gestures.cutLine.active);
}
} // namespace

namespace
{
// Goes through three uses of the header in turn on one roll: the ruler with the pencil, the ruler
// with the Select tool, and a tool icon.
TEST_F (RollMouseWiring, TheRulerSetsTheStartMarkerOnTheGridAndAToolIconPicksItsTool)
{
    const float rulerY = 60.0f;
    press ({ xOfBeat (3.05), rulerY });
    // Snapped to the nearest quarter beat, not down: 3.05 becomes 3.0 here, and 5.2 becomes 5.25
    // at the end of the drag, since it is 0.05 from that line and 0.2 from 5.0.
    EXPECT_DOUBLE_EQ (roll->getPlayStartMarker(), 3.0);
    drag ({ xOfBeat (5.2), rulerY });
    release ({ xOfBeat (5.2), rulerY });
    EXPECT_DOUBLE_EQ (roll->getPlayStartMarker(), 5.25);
    EXPECT_FALSE (roll->transport.draggingStartMarker);

    // The Select tool drags a loop range; its release selects the notes it overlaps.
    const int inside = store.createNote (60, 8.0, 1.0);
    store.createNote (60, 12.0, 1.0);
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::select;
    // With Select the same ruler gives a range from 7 to 10. The note from 8 to 9 lies inside it
    // and is selected; the one that starts at 12 is not.
    press ({ xOfBeat (7.0), rulerY });
    drag ({ xOfBeat (10.0), rulerY });
    release ({ xOfBeat (10.0), rulerY });
    EXPECT_TRUE (roll->transport.loopRangeActive);
    EXPECT_DOUBLE_EQ (roll->transport.loopRangeStart, 7.0);
    EXPECT_DOUBLE_EQ (roll->transport.loopRangeEnd, 10.0);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { inside });
    // The start marker has left 5.25 and stands at the start of the new range.
    EXPECT_DOUBLE_EQ (roll->getPlayStartMarker(), 7.0);

    // Tool icon k sits at width - 264 + 37 k.
    press ({ (float) (1960 - 264 + 37 * PianoRollEditor::Tool::cut + 18), 20.0f });
    // The press alone picks the tool. The 18 px added to the icon's left edge put the pointer well
    // inside it.
    EXPECT_EQ (roll->currentTool, PianoRollEditor::Tool::cut);
}

// A take is fed as the editor would live it: the transport's beat, the pointer and the timer
// advance together in small steps. The same press with the transport stopped is tried first and
// records nothing.
TEST_F (RollMouseWiring, APerformTakeWhilePlayingStoresOneNoteInOneStep)
{
    roll->currentTool = PianoRollEditor::Tool::perform;

    // Stopped: the press does nothing.
    press (at (1.0, 60));
    EXPECT_FALSE (roll->gestures.performRecording);
    release (at (1.0, 60));
    EXPECT_TRUE (store.getNotes().empty());

    // The second argument says that the transport is playing. This has to come before the press,
    // which looks at the transport to decide whether a take begins.
    roll->setTransport (1.0, true);
    press (at (1.0, 60));
    ASSERT_TRUE (roll->gestures.performRecording);
    ASSERT_FALSE (link.queued.empty());
    EXPECT_TRUE (link.queued.back().isNoteOn());
    EXPECT_EQ (link.queued.back().getNoteNumber(), 60);

    // Forty steps of 0.05 beat take the transport from 1 to 3 while the pointer climbs from 60 to
    // 62, since 40 / 20 is 2. The tick comes last in a step, once time and pointer both stand at
    // their new place.
    for (int i = 1; i <= 40; ++i)
    {
        roll->setTransport (1.0 + 0.05 * i, true);
        roll->pointerMove (pointer (xOfBeat (1.0 + 0.05 * i), yOfPitch (60.0 + i / 20.0), juce::ModifierKeys()));
        roll->timerCallback();
    }
    release (at (3.0, 62));
    EXPECT_FALSE (roll->gestures.performRecording);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_NEAR (notes[0].startBeat, 1.0, 1e-9);
    // The end may be off by one step of the loop, 0.05 beat, because the take sees the transport
    // at those steps. The start has no such slack: it is the beat at the press.
    EXPECT_NEAR (notes[0].startBeat + notes[0].lengthBeats, 3.0, 0.05);
    // The climb of two semitones has to survive as a curve, which needs two points at least; how
    // many the take keeps is left open.
    EXPECT_GE (notes[0].pitchPoints.size(), 2u);
    EXPECT_EQ (store.undoDepth(), 1u);
    // Controller 123, all notes off, is the last message, so the note sounded during the take does
    // not ring on.
    EXPECT_TRUE (isChannel16Controller (link.queued.back(), 123));
}

// The note menu under the camera settings' "Right-Click Follow", with settings of the test's own.
class FollowNoteSetting : public RollMouseFixture
{
protected:
    // The roll was already built by the base class, so it is pointed at this test's settings and
    // shortcuts here, before any press. The click mode is set on those settings too; the shared
    // ones stay as they are.
    void SetUp() override
    {
        roll->settingsStore = &home.settings;
        roll->shortcutStore = &home.shortcuts;
        home.settings.rightClickMode = RightClickMode::contextMenu;
    }
    void TearDown() override { roll.reset(); } // before the settings it uses go

    // The checkbox row clicked in the camera settings panel, which Escape then closes.
    void clickRightClickFollow()
    {
        // Opens the panel, clicks the row where the layout function puts it for the roll's size,
        // and closes the panel again. The click toggles, so a second call restores the setting.
        // With the panel left open, the next right click might not reach the note.
        roll->openPanel (PianoRollEditor::Panel::cameraSettings);
        const auto layout = SettingsPanels::cameraSettingsLayout ((float) roll->getWidth(), (float) roll->getHeight());
        click (layout.followRow.getCentre());
        EXPECT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (roll->getOpenPanels().cameraSettings);
    }

    // The rows of the menu a right click on the note opens.
    std::vector<juce::String> noteMenuRows (juce::Point<float> onNote)
    {
        // Makes a full right click and answers the rows' texts, top level only. When the click
        // opened no menu the list is empty, which callers check before they conclude that a row is
        // missing.
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        const auto before = menus.size();
        press (onNote, right);
        release (onNote, right);
        std::vector<juce::String> rows;
        // Protects back(), and keeps an older menu from being read as the answer to this click.
        if (menus.size() == before + 1)
            for (const auto& row : menus.back().model)
                rows.push_back (row.text);
        return rows;
    }

    static bool offers (const std::vector<juce::String>& rows, const juce::String& text)
    {
        // The whole text has to match, so "Follow Note" is not found inside "Stop Following Note".
        return std::find (rows.begin(), rows.end(), text) != rows.end();
    }

    // As a member of this derived class it is destroyed before the base class's roll, which holds
    // pointers into it. That is why TearDown has to delete the roll first.
    PanelTest::SettingsHome home;
};

// Walks through the four states in order: setting on, setting off, on again with the note
// followed, and off while it is still followed. Each step relies on the one before it.
TEST_F (FollowNoteSetting, TheNoteMenuOffersFollowNoteOnlyWhileRightClickFollowIsOn)
{
    const int id = store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();
    const auto onNote = at (1.5, 60);
    // The setting is on to begin with. The helper toggles it, so with another starting value the
    // checks below would test the reverse.
    ASSERT_TRUE (home.settings.cameraRightClickFollow);
    EXPECT_TRUE (offers (noteMenuRows (onNote), "Follow Note"));

    clickRightClickFollow();
    ASSERT_FALSE (home.settings.cameraRightClickFollow);
    auto rows = noteMenuRows (onNote);
    // An empty list would make both refusals below pass without a menu ever having opened.
    ASSERT_FALSE (rows.empty());
    EXPECT_FALSE (offers (rows, "Follow Note"));
    EXPECT_FALSE (offers (rows, "Stop Following Note"));

    clickRightClickFollow();
    ASSERT_TRUE (home.settings.cameraRightClickFollow);
    ASSERT_TRUE (offers (noteMenuRows (onNote), "Follow Note"));
    // Picks the row by its text in the menu just opened and answers with its id, as a user's
    // choice would. The ASSERT above makes sure that this menu is the last one and has the row.
    for (const auto& row : menus.back().model)
        if (row.text == "Follow Note")
            menus.back().onResult (row.id);
    // Both fields matter: the mode says that a note is followed, the id says which one.
    EXPECT_EQ (roll->view.followMode, 3);
    EXPECT_EQ (roll->view.followedNoteId, id);

    // Switched off while the note is followed, the menu still lets it go.
    clickRightClickFollow();
    // The row for letting go depends on the note being followed and not on the setting; otherwise
    // switching the setting off would leave the camera tied to the note with no row to free it.
    rows = noteMenuRows (onNote);
    EXPECT_TRUE (offers (rows, "Stop Following Note"));
    EXPECT_FALSE (offers (rows, "Follow Note"));
}
} // namespace

namespace
{
// Runs the eight texts through both prompts. The prompt is not shown: the replaced showPrompt
// keeps its description and its accept function, and the test calls that function with the text a
// user would type.
TEST_F (RollMouseWiring, TheHeaderPromptsTakeFiniteValuesFromOneTo9999AndSayWhyTheyRefuseOthers)
{
    std::vector<std::pair<TextPrompt, std::function<juce::String (const juce::String&)>>> prompts;
    roll->showPrompt = [&prompts] (const TextPrompt& p, std::function<juce::String (const juce::String&)> accept)
    {
        prompts.push_back ({ p, std::move (accept) });
    };

    struct Case { const char* text; bool taken; double value; };
    // Both limits are themselves accepted, 1 and 9999, while 0.5 and 10000 lie just beyond them.
    // "inf" and "nan" stand for texts that a number parser can read although the value is not
    // finite, and "bar" for one without a number.
    const Case cases[] = {
        { "2.25", true, 2.25 }, { "1", true, 1.0 }, { "9999", true, 9999.0 },
        { "0.5", false, 0 }, { "10000", false, 0 }, { "inf", false, 0 }, { "nan", false, 0 }, { "bar", false, 0 },
    };
    for (const bool startBar : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (startBar ? "Start At Bar " : "Loop Count ") + c.text);
            // Both values start at 3.0 in each pass. A refused text has to leave the 3.0 in place,
            // and an accepted one from an earlier pass cannot be mistaken for this one's result.
            roll->playback.loopStartBar = 3.0;
            roll->playback.loopCount = 3.0;
            prompts.clear();
            if (startBar)
                roll->promptStartBar();
            else
                roll->promptLoopCount();
            ASSERT_EQ (prompts.size(), 1u);
            EXPECT_EQ (prompts[0].first.title, startBar ? "Start At Bar" : "Loop Count");
            // The prompt opens with the present value, written with two decimals.
            EXPECT_EQ (prompts[0].first.initialText, "3.00");

            // The accept function answers with the reason for refusing, or with an empty string
            // once it has taken the value. The two checks below hold the answer and the stored
            // value against each other, so a text can't be refused and stored at once.
            const auto refusal = prompts[0].second (c.text);
            const double value = startBar ? roll->playback.loopStartBar : roll->playback.loopCount;
            EXPECT_EQ (refusal.isEmpty(), c.taken);
            EXPECT_DOUBLE_EQ (value, c.taken ? c.value : 3.0);
        }
}

// Choosing the menu row changes nothing yet; it hands over an accept function, which the test
// calls twice. After the refusal of "inf" the same function still takes "Bb4", as a prompt left
// open for another try would need.
TEST_F (RollMouseWiring, SetPitchFromTheNoteMenuReadsFlatsAndMovesThePlainNote)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    std::vector<std::function<juce::String (const juce::String&)>> accepts;
    roll->showPrompt = [&accepts] (const TextPrompt&, std::function<juce::String (const juce::String&)> accept)
    {
        accepts.push_back (std::move (accept));
    };
    const int id = store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();

    press (at (2.0, 60), rightButton);
    release (at (2.0, 60), rightButton);
    ASSERT_EQ (menus.size(), 1u);
    ASSERT_TRUE (hasItem (menus[0].model, NoteMenuItem::setPitch));
    menus[0].onResult (NoteMenuItem::setPitch);
    ASSERT_EQ (accepts.size(), 1u);

    EXPECT_FALSE (accepts[0] ("inf").isEmpty());
    EXPECT_EQ (store.findNote (id)->noteNumber, 60);
    // The numbers follow from 60 being C5 here: B4 is 59 and its flat 58. An empty answer means
    // that the text was taken.
    EXPECT_TRUE (accepts[0] ("Bb4").isEmpty());
    EXPECT_EQ (store.findNote (id)->noteNumber, 58) << "B-flat below C5 (60)";
    // One undo is enough to get back to 60, so the refused text left no step of its own.
    roll->undo();
    EXPECT_EQ (store.findNote (id)->noteNumber, 60);
}

// The second half keeps a menu's answer until its roll is gone. There is no value to compare at
// the end; what counts is that the call returns without touching the deleted object.
TEST_F (RollMouseWiring, TheToolsMenuTogglesTheTripletGridAndAClosedRollIgnoresLateAnswers)
{
    roll->openToolsMenu ({ 20.0f, 20.0f });
    ASSERT_EQ (menus.size(), 1u);
    ASSERT_TRUE (hasItem (menus[0].model, ToolsMenuItem::tripletGrid));
    menus[0].onResult (ToolsMenuItem::tripletGrid);
    EXPECT_TRUE (roll->appearance.tripletGrid);

    roll->openToolsMenu ({ 20.0f, 20.0f });
    ASSERT_EQ (menus.size(), 2u);
    auto late = menus[1].onResult;
    // The menus live in the fixture and outlast the roll, and with them the answer. The fixture's
    // destructor resets the pointer again, which does nothing on an empty unique_ptr.
    roll.reset();
    late (ToolsMenuItem::quadGrid); // must not touch the deleted roll
}
} // namespace

namespace
{
// The expected texts come from pencilHoverHint itself, fed with the shortcuts currently set, so
// the test checks which kind of target the roll recognises and not how the hint is worded.
TEST_F (RollMouseWiring, ThePencilsHoverNamesWhatLiesUnderThePointerInTheStatusLine)
{
    store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();
    const auto keyText = [] (int command) { return ShortcutManager::getInstance().getKeyText (command); };

    struct Row { juce::Point<float> at; int kind; };
    // The three places are the middle of the note, ground far from it, and 2 px to the left of its
    // end at beat 3, where the end zone wins over the body.
    const Row rows[] = {
        { at (2.0, 60), PointerHits::Hover::note },
        { at (20.0, 50), PointerHits::Hover::nothing },
        { { xOfBeat (3.0) - 2.0f, yOfPitch (60) }, PointerHits::Hover::endZone },
    };
    for (const auto& r : rows)
    {
        // A move carries no button, so nothing is pressed and the status text is the one thing
        // expected to change.
        roll->pointerMove (pointer (r.at.x, r.at.y, juce::ModifierKeys()));
        EXPECT_EQ (roll->getToolStatusText().text, pencilHoverHint (r.kind, keyText));
    }

    // Outside the note area the tool's own line comes back.
    roll->pointerMove (pointer (20.0f, 300.0f, juce::ModifierKeys()));
    // The point at x 20 lies in the keyboard column. The hint from the last row must be gone
    // there, or it would go on describing a note that the pointer has left.
    EXPECT_TRUE (roll->hoverStatusText.isEmpty());
}
} // namespace

namespace
{
// Declared here for the tests from this point on and used like the right button above: the drag
// and the release have to name it too.
const auto middleButton = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);

// First pans empty ground, then clicks a bent point with the same button. The target of the press
// decides between the two.
TEST_F (RollMouseWiring, TheMiddleButtonPansEmptyGroundAndStraightensABentPoint)
{
    // Starts at beat 4 so that the view has room on both sides. From here until the scroll is put
    // back, at() gives plain screen positions and no longer the beats it names.
    roll->view.scrollBeat = 4.0f;
    const float rowBefore = roll->view.scrollRow;
    press (at (10.0, 50), middleButton);
    // 120 px left and 40 px down: two beats later and two rows higher.
    drag (at (10.0, 50) + juce::Point<float> (-120.0f, 40.0f), middleButton);
    release (at (10.0, 50) + juce::Point<float> (-120.0f, 40.0f), middleButton);
    // A drag to the left pulls later beats in: 120 px at 60 px a beat add 2 to the 4. The 40 px
    // downwards are two rows of 20 px and take 2 from the row position.
    EXPECT_FLOAT_EQ (roll->view.scrollBeat, 6.0f);
    EXPECT_FLOAT_EQ (roll->view.scrollRow, rowBefore - 2.0f);
    EXPECT_EQ (store.undoDepth(), 0u);

    // Back to the unscrolled view, without which at() would miss the note's point below.
    roll->view.scrollBeat = 0.0f;
    roll->view.scrollRow = rowBefore;
    auto bent = bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } });
    bent.pitchPoints[1].handleInX = -0.1;
    bent.pitchPoints[1].handleOutX = 0.1;
    bent.pitchPoints[1].handleOutY = 1.0;
    const int id = store.addNote (bent);
    roll->syncNotesFromModel();
    // Makes sure that there are handles to lose; otherwise the check after the click would pass
    // without it.
    ASSERT_TRUE (store.findNote (id)->pitchPoints[1].hasHandles());

    press (at (2.0, 62), middleButton);
    release (at (2.0, 62), middleButton);
    // The button went down and up on one spot, so this was a click and no pan: the point keeps its
    // place and loses both handles, in one step.
    EXPECT_FALSE (store.findNote (id)->pitchPoints[1].hasHandles());
    EXPECT_EQ (store.undoDepth(), 1u);
}
} // namespace

namespace
{
// Follows one note through the whole life of a hold: pressed, grabbed after 400 ms, dragged,
// released, dragged again by its box, and let go by a press elsewhere. Each part uses the state
// left by the one before.
TEST_F (RollMouseWiring, AHeldBentNoteIsGrabbedAndMovedWholeByTheSameDragInOneStep)
{
    // Points at (beat 1, 60), (beat 3, 62) and (beat 5, 60).
    store.replaceAll ({ bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }) });
    roll->syncNotesFromModel();
    const int id = store.getNotes()[0].id;
    // A copy from before the gesture. The values are semitones relative to the note's pitch, so a
    // move of the whole note must leave them equal.
    const auto pointsBefore = store.getNotes()[0].pitchPoints;

    // A quarter of the way along, on the first segment; held still, the segment's two points are
    // marked and the crosshair shows.
    press (at (2.0, 61));
    // The two flags are separate things. While `active` is set the hold can still become a grab;
    // `pending` keeps the segment marked. The next test has a stage with the first cleared and the
    // second still set.
    EXPECT_TRUE (roll->gestures.segmentHold.active);
    EXPECT_TRUE (roll->gestures.segmentHold.pending);
    // A point is named by its note's id and its index, so these are points 0 and 1, the two ends
    // of the pressed segment.
    EXPECT_EQ (selectedPitchPoints (roll->noteStore, roll->selection.selectedPointKeys), (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 } }));
    EXPECT_EQ (roll->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));

    // Exactly 400 ms is already enough. The grab happens in the update call below, with the button
    // still down and no drag event in between.
    clock.advance (400.0);
    roll->updateHoldToGrab();
    EXPECT_TRUE (roll->gestures.selectionBoxVisible);
    EXPECT_FALSE (roll->gestures.segmentHold.active);
    EXPECT_FALSE (roll->gestures.segmentHold.pending);
    EXPECT_EQ (roll->getMouseCursor(), roll->cursors.grabCursor);
    EXPECT_EQ (store.undoDepth(), 0u) << "holding still changed nothing";

    // Two beats right and two rows up: the whole note follows, its curve unchanged.
    drag (at (4.0, 63));
    release (at (4.0, 63));
    auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    // The distance counts from the press at (2, 61), not from where the grab happened: two beats
    // take the start from 1 to 3, two rows the pitch from 60 to 62.
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 3.0);
    EXPECT_EQ (notes[0].noteNumber, 62);
    ASSERT_EQ (notes[0].pitchPoints.size(), pointsBefore.size());
    for (size_t i = 0; i < pointsBefore.size(); ++i)
        EXPECT_DOUBLE_EQ (notes[0].pitchPoints[i].value, pointsBefore[i].value);
    EXPECT_EQ (store.undoDepth(), 1u);
    // The box outlives the release. That is what makes the following press move the selection at
    // once, with no new hold of 400 ms.
    EXPECT_TRUE (roll->gestures.selectionBoxVisible);

    // The next press on it moves the selection by its box.
    press (at (4.0, 63));
    EXPECT_EQ (roll->getMouseCursor(), roll->cursors.moveCursor);
    drag (at (5.0, 63));
    release (at (5.0, 63));
    // One beat further, from 3 to 4, as a second step of its own.
    EXPECT_DOUBLE_EQ (store.getNotes()[0].startBeat, 4.0);
    EXPECT_EQ (store.undoDepth(), 2u);

    // A press off every note hides the box and draws again.
    press (at (20.0, 50));
    release (at (20.0, 50));
    EXPECT_FALSE (roll->gestures.selectionBoxVisible);
    // The press on empty ground both hides the box and draws a note, since the pencil is still the
    // tool; this is the third undo step.
    EXPECT_EQ (store.getNotes().size(), 2u);

    // Three steps are taken back in reverse: the drawn note, the move by the box, and the grabbed
    // move. The note is then where it began.
    roll->undo();
    roll->undo();
    roll->undo();
    EXPECT_DOUBLE_EQ (store.getNotes()[0].startBeat, 1.0);
    EXPECT_EQ (store.getNotes()[0].noteNumber, 60);
}

// The same press as above, but the pointer leaves its place at 399 ms, one short of the grab. From
// then on the gesture bends the segment, and no amount of further waiting may turn it into a move.
TEST_F (RollMouseWiring, ADragBeforeTheHoldCompletesBendsTheSegmentAndTheHoldNeverGrabs)
{
    store.replaceAll ({ bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }) });
    roll->syncNotesFromModel();

    press (at (2.0, 61));
    clock.advance (399.0);
    roll->updateHoldToGrab();
    EXPECT_FALSE (roll->gestures.selectionBoxVisible);

    // A wobble within the grid step and the row moves nothing and keeps the hold.
    drag (at (2.0, 61) + juce::Point<float> (2.0f, -3.0f));
    // The wobble is 2 px across and 3 px up. A grid step is 15 px (a quarter of 60) and a row 20
    // px, so neither is reached and the hold keeps running.
    EXPECT_TRUE (roll->gestures.segmentHold.active);
    EXPECT_EQ (store.undoDepth(), 0u);

    // One row up: both points of the held segment rise; the hold is over.
    drag (at (2.0, 62));
    // A move of a full row settles what the gesture is. The hold ends here, while the marks stay
    // for as long as the button is down.
    EXPECT_FALSE (roll->gestures.segmentHold.active);
    EXPECT_TRUE (roll->gestures.segmentHold.pending) << "the segment's markers stay until the release";
    // Far beyond the 400 ms, to show that the hold was ended for good and not just postponed.
    clock.advance (1000.0);
    roll->updateHoldToGrab();
    EXPECT_FALSE (roll->gestures.selectionBoxVisible);
    release (at (2.0, 62));

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 1.0);
    EXPECT_EQ (notes[0].noteNumber, 60);
    // The ends of the held segment rise from 0 to 1 and from 2 to 3. The third point does not
    // belong to it and stays at 0, and the note's own start and pitch do not move.
    EXPECT_DOUBLE_EQ (notes[0].pitchPoints[0].value, 1.0);
    EXPECT_DOUBLE_EQ (notes[0].pitchPoints[1].value, 3.0);
    EXPECT_DOUBLE_EQ (notes[0].pitchPoints[2].value, 0.0);
    EXPECT_EQ (store.undoDepth(), 1u);
    EXPECT_FALSE (roll->gestures.segmentHold.pending);
}
} // namespace

namespace
{
// The note pressed first turns from plain to ghost, and that new state is painted on, not toggled,
// along the drag. The second note is a ghost already, so toggling would have made it plain.
TEST_F (RollMouseWiring, ARightDoubleClickDragPaintsTheFirstNotesNewGhostStateOnEveryNoteItCrosses)
{
    const int a = store.createNote (60, 1.0, 1.0);
    const int b = store.createNote (60, 3.0, 1.0);
    store.setGhosted (b, true);
    roll->syncNotesFromModel();
    // Taken after the set-up, because setGhosted may have recorded a step of its own.
    const auto depth = store.undoDepth();

    // The click count of 2 is given on a single press, without the first click of the pair, which
    // would open or arm something else.
    press (at (1.5, 60), rightButton, 2);
    drag (at (3.5, 60), rightButton);
    release (at (3.5, 60), rightButton);
    EXPECT_TRUE (store.findNote (a)->ghosted);
    EXPECT_TRUE (store.findNote (b)->ghosted) << "the first note decided: ghost";
    // Both notes were crossed in one gesture, so the paint adds one step, however many notes it
    // changes.
    EXPECT_EQ (store.undoDepth(), depth + 1);
    EXPECT_TRUE (menus.empty());
}
} // namespace

namespace
{
// Calls the fade directly instead of waiting for ticks. 1 / 0.0055 is about 181.8, so after 181
// ticks an alpha of 0.0045 is left and the hint still counts as visible; the next tick would go
// below zero.
TEST_F (RollMouseWiring, AHintFadesOverTheEditorsTicksAndThenHides)
{
    roll->showMaxPolyphonyHint();
    ASSERT_TRUE (roll->hint.visible);
    // From full alpha, 0.0055 a tick: visible after 181 ticks, gone at the 182nd.
    const int ticksToFade = (int) std::ceil (1.0 / 0.0055);
    for (int i = 1; i < ticksToFade; ++i)
        roll->fadeHint();
    EXPECT_TRUE (roll->hint.visible);
    // The phase advances by 0.4 a tick, which makes 72.4 after 181 ticks. The tolerance is for the
    // float sum.
    EXPECT_NEAR (roll->hint.phase, 0.4 * (ticksToFade - 1), 1e-3);
    roll->fadeHint();
    EXPECT_FALSE (roll->hint.visible);
    // Exactly 0: the last tick must stop at zero and not leave the small negative rest.
    EXPECT_EQ (roll->hint.alpha, 0.0f);
}
} // namespace

namespace
{
// Two notes inside a box, one outside it.
NoteList selectToolNotes()
{
    // The pitches 60, 62 and 70 are all different, so the tests can tell the notes apart by pitch
    // and use 70 as the mark of the one outside.
    return { plainNote (60, 1.0, 1.0), plainNote (62, 3.0, 1.0), plainNote (70, 10.0, 1.0) };
}

// Answers the ids of the notes with one of these pitches. The tests pass in notes read back from
// the store, and the result is a set because it is compared with, or assigned to, selectedNoteIds.
std::set<int> idsOfPitches (const NoteList& notes, std::initializer_list<int> pitches)
{
    std::set<int> ids;
    for (const auto& n : notes)
        for (int p : pitches)
            if (n.noteNumber == p)
                ids.insert (n.id);
    return ids;
}

// Goes through the Select tool's states in order: a box, a click on a selected note, a move of the
// selection, and a click on empty ground. The copy `before` is what the later positions are
// measured against.
TEST_F (RollMouseWiring, TheSelectToolBoxSelectsThenMovesTheSelectionInOneUndoStep)
{
    store.replaceAll (selectToolNotes());
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::select;
    const auto before = store.getNotes();

    // The box from above-left of the first note to below-right of the second takes both.
    press (at (0.5, 63));
    // The box covers beats 0.5 to 4.5 and rows 59 to 63, which holds the notes at beats 1 and 3;
    // the one on row 70 starts at beat 10.
    drag (at (4.5, 59));
    release (at (4.5, 59));
    EXPECT_EQ (roll->selection.selectedNoteIds, idsOfPitches (before, { 60, 62 }));
    // Selecting is not an edit, so neither the box nor the click after it may leave an undo step.
    EXPECT_EQ (store.undoDepth(), 0u);

    // A click on a selected note changes nothing and leaves no step.
    click (at (1.5, 60));
    EXPECT_EQ (store.undoDepth(), 0u);
    EXPECT_EQ (roll->selection.selectedNoteIds, idsOfPitches (before, { 60, 62 }));

    // Dragging one of them moves both by two beats and one row.
    press (at (1.5, 60));
    // The move is measured from the press and not added up event by event: the stop at (2.5, 60.5)
    // leaves no trace, and the end at (3.5, 61) gives two beats and one row.
    drag (at (2.5, 60.5));
    drag (at (3.5, 61));
    release (at (3.5, 61));
    const auto moved = store.getNotes();
    for (const auto& n : before)
    {
        // Matched by id, because a move may change the order of the list. The pointer leads into
        // `moved`, which therefore has to stay alive through the loop.
        const auto* m = findNoteIn (moved, n.id);
        ASSERT_NE (m, nullptr);
        const bool selected = n.noteNumber != 70;
        EXPECT_DOUBLE_EQ (m->startBeat, n.startBeat + (selected ? 2.0 : 0.0)) << n.noteNumber;
        EXPECT_EQ (m->noteNumber, n.noteNumber + (selected ? 1 : 0));
    }
    EXPECT_EQ (store.undoDepth(), 1u);
    // Undone on the store itself, and once: a single step has to bring both notes back.
    store.undo();
    const auto undone = store.getNotes();
    for (const auto& n : before)
        EXPECT_DOUBLE_EQ (findNoteIn (undone, n.id)->startBeat, n.startBeat);

    // A press on empty ground without Shift clears the selection.
    click (at (20.0, 55));
    EXPECT_TRUE (roll->selection.selectedNoteIds.empty());
}

// Four beats of Shift drag copy the notes at beats 1 and 3 to 5 and 7. The originals are looked up
// by id and the copies are whatever has an id that was not there before.
TEST_F (RollMouseWiring, TheSelectToolShiftDragCopiesTheSelectionAndKeepsTheOriginals)
{
    store.replaceAll (selectToolNotes());
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::select;
    const auto before = store.getNotes();
    // Set directly, without drawing a box first; the gesture that matters here is the drag.
    roll->selection.selectedNoteIds = idsOfPitches (before, { 60, 62 });

    const auto shiftLeft = withLeft (juce::ModifierKeys::shiftModifier);
    press (at (1.5, 60), shiftLeft);
    drag (at (5.5, 60), shiftLeft);
    release (at (5.5, 60), shiftLeft);

    const auto after = store.getNotes();
    ASSERT_EQ (after.size(), before.size() + 2);
    for (const auto& n : before)
        EXPECT_DOUBLE_EQ (findNoteIn (after, n.id)->startBeat, n.startBeat);
    // A multiset, so that two copies landing on the same beat would still count as two and not
    // pass for one.
    std::multiset<double> copies;
    for (const auto& n : after)
        if (findNoteIn (before, n.id) == nullptr)
            copies.insert (n.startBeat);
    EXPECT_EQ (copies, (std::multiset<double> { 5.0, 7.0 }));
    EXPECT_EQ (store.undoDepth(), 1u);
}

// The handle goes from beat 4 to beat 7 while the left edge at 1 stays. The width grows from 3 to
// 6 beats, a factor of 2: the note at beat 3 moves to 1 + 2 * 2 = 5 and becomes two beats long.
TEST_F (RollMouseWiring, TheSelectToolsRightHandleStretchesTheSelectionInTime)
{
    store.replaceAll (selectToolNotes());
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::select;
    const auto before = store.getNotes();
    roll->selection.selectedNoteIds = idsOfPitches (before, { 60, 62 });

    // The box spans beats 1..4 and rows 60..62; its right handle sits at beat 4, row 61's centre.
    press (at (4.0, 61));
    // Taking hold of the handle must not open a step yet; the drag does, and the release leaves it
    // as the one step checked at the end.
    EXPECT_EQ (store.undoDepth(), 0u);
    drag (at (7.0, 61));
    release (at (7.0, 61));

    // From 1..4 to 1..7: times and lengths double from the box's left edge; pitches stay.
    const auto after = store.getNotes();
    for (const auto& n : before)
    {
        const auto* m = findNoteIn (after, n.id);
        ASSERT_NE (m, nullptr);
        const bool selected = n.noteNumber != 70;
        EXPECT_DOUBLE_EQ (m->startBeat, selected ? 1.0 + 2.0 * (n.startBeat - 1.0) : n.startBeat) << n.noteNumber;
        EXPECT_DOUBLE_EQ (m->lengthBeats, selected ? 2.0 * n.lengthBeats : n.lengthBeats);
        // The drag stays on row 61, and this handle scales time alone.
        EXPECT_EQ (m->noteNumber, n.noteNumber);
    }
    EXPECT_EQ (store.undoDepth(), 1u);
}
} // namespace

namespace
{
// The press only starts to collect samples, the drags add to them and bend the sounding note, and
// the release fits one note to the whole stroke. The store is therefore empty until the very end.
TEST_F (RollMouseWiring, ABrushStrokeBecomesOneSelectedBentNoteInOneUndoStep)
{
    roll->currentTool = PianoRollEditor::Tool::brush;

    // The press sounds the row under it on channel 16 at velocity 80 and makes nothing yet.
    press (at (2.05, 60));
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_EQ (store.undoDepth(), 0u);
    ASSERT_FALSE (link.queued.empty());
    // A copy and not a reference, because the queue is emptied a few lines down.
    const auto noteOn = link.queued.back();
    EXPECT_TRUE (noteOn.isNoteOn());
    EXPECT_EQ (noteOn.getChannel(), 16);
    EXPECT_EQ (noteOn.getNoteNumber(), 60);
    EXPECT_EQ (noteOn.getVelocity(), 80);

    // A straight rise of two semitones over two beats, sampled every eighth of a beat.
    link.queued.clear();
    for (int i = 1; i <= 16; ++i)
        drag (at (2.05 + i / 8.0, 60.0 + i / 8.0));
    EXPECT_TRUE (roll->gestures.brushStroke.active);
    // The press gives the first sample and the sixteen drags one each.
    EXPECT_EQ (roll->gestures.brushStroke.points.size(), 17u);
    ASSERT_FALSE (link.queued.empty());
    EXPECT_TRUE (link.queued.back().isPitchWheel()) << "the sounding note bends with the stroke";
    // 8192 is the wheel's centre. The stroke has risen, so the value must lie above it; the exact
    // amount is left to other checks.
    EXPECT_GT (link.queued.back().getPitchWheelValue(), 8192);
    release (at (4.05, 62));

    // The start snaps to the grid, the length is the stroke's width, the pitch the stroke's mean
    // (61) and the curve runs from one semitone below it to one above.
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    const auto& n = notes[0];
    // The start and the width are treated differently: 2.05 snaps to 2.0, but the length remains
    // the unsnapped 4.05 - 2.05 = 2.
    EXPECT_DOUBLE_EQ (n.startBeat, 2.0);
    EXPECT_NEAR (n.lengthBeats, 2.0, 1e-4);
    EXPECT_EQ (n.noteNumber, 61);
    ASSERT_GE (n.pitchPoints.size(), 2u);
    EXPECT_NEAR (n.pitchPoints.front().time, 0.0, 1e-6);
    // The curve is relative to the note's pitch of 61, the mean of 60 and 62, so it runs from -1
    // to 1. The tolerance allows for the fit, which need not go through each sample.
    EXPECT_NEAR (n.pitchPoints.front().value, -1.0, 0.05);
    EXPECT_NEAR (n.pitchPoints.back().time, 1.0, 1e-6);
    EXPECT_NEAR (n.pitchPoints.back().value, 1.0, 0.05);
    // The new note is left selected, ready for the next edit.
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { n.id });
    EXPECT_FALSE (roll->gestures.brushStroke.active);

    EXPECT_EQ (store.undoDepth(), 1u);
    roll->undo();
    EXPECT_TRUE (store.getNotes().empty());
}

// Two strokes at the limits of what makes a note: a click with a single sample, and a rising
// stroke that Shift keeps level.
TEST_F (RollMouseWiring, ABrushClickOrAShiftLevelledStrokeKeepsToItsNote)
{
    roll->currentTool = PianoRollEditor::Tool::brush;

    // One sample fits nothing: no note and no undo step.
    click (at (2.0, 60));
    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_EQ (store.undoDepth(), 0u);

    // With Shift the stroke stays on the nearest whole note of its first point.
    const auto shiftLeft = withLeft (juce::ModifierKeys::shiftModifier);
    // The press has no Shift, so its sample stays at 60.3, while the drags with Shift are held on
    // 60. That is why the loop below expects 0.3 at time 0 and 0 after it, although the pointer
    // climbs to 64.3.
    press (at (2.0, 60.3));
    for (int i = 1; i <= 8; ++i)
        drag (at (2.0 + i / 4.0, 60.3 + i / 2.0), shiftLeft);
    release (at (4.0, 64.3), shiftLeft);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 60);
    // Checks each point that the fit kept. None may show the climb of four semitones that the
    // pointer really made.
    for (const auto& p : notes[0].pitchPoints)
        EXPECT_NEAR (p.value, p.time == 0.0 ? 0.3 : 0.0, 0.05) << p.time;
    EXPECT_EQ (store.undoDepth(), 1u);
}
} // namespace

namespace
{
// Works out the expected notes from the panel's own chord: the intervals are added to the pressed
// row, 60, and compared with what the release placed.
TEST_F (RollMouseWiring, TheStampToolPlacesTheCurrentChordAtTheReleaseInOneUndoStep)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    // Bass and arpeggio are switched off, since either would add notes or times beyond the plain
    // chord.
    roll->stampPanel.stampBass = false;
    roll->stampPanel.stampArpEnabled = false;
    StampPreviewSettings chord;
    chord.family = roll->stampPanel.stampFamily;
    chord.chordIndex = roll->stampPanel.stampChordIndex;
    chord.inversion = roll->stampPanel.stampInversion;
    const auto intervals = currentStampIntervals (chord);
    // A chord of a single note would make the checks on several pitches and on the moved group
    // meaningless.
    ASSERT_GT (intervals.size(), 1u);

    // Pressed on beat 2 (snapped from 2.05), released on beat 5: three beats long.
    press (at (2.05, 60));
    drag (at (4.0, 60));
    EXPECT_TRUE (store.getNotes().empty()) << "the chord waits for the release";
    release (at (5.05, 60));

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), intervals.size());
    // Multisets compare the pitches without regard to the order in which the chord was stored, and
    // still notice a pitch that is there twice.
    std::multiset<int> pitches, expected;
    for (int i : intervals)
        expected.insert (60 + i);
    for (const auto& n : notes)
    {
        pitches.insert (n.noteNumber);
        EXPECT_DOUBLE_EQ (n.startBeat, 2.0);
        EXPECT_DOUBLE_EQ (n.lengthBeats, 3.0);
        EXPECT_EQ (roll->selection.selectedNoteIds.count (n.id), 1u);
    }
    EXPECT_EQ (pitches, expected);
    EXPECT_DOUBLE_EQ (roll->defaultNoteLength, 3.0) << "the placed length is remembered";
    EXPECT_EQ (store.undoDepth(), 1u);

    // A click on one of the chord's notes moves the whole chord with it, in one more step.
    const auto before = store.getNotes();
    // The placed chord is still selected, so a drag of its note on row 60 takes the others along:
    // one beat, from 2 to 3.
    press (at (2.5, 60));
    drag (at (3.5, 60));
    release (at (3.5, 60));
    for (const auto& n : store.getNotes())
        EXPECT_DOUBLE_EQ (n.startBeat, 3.0);
    EXPECT_EQ (store.undoDepth(), 2u);
    // Just the move is undone. The chord stays, back on beat 2, because placing it was a separate
    // step.
    roll->undo();
    EXPECT_EQ (store.getNotes().size(), before.size());
    for (const auto& n : store.getNotes())
        EXPECT_DOUBLE_EQ (n.startBeat, 2.0);
}

// The same Shift click is made twice on the upper note: the first adds it, the second takes it
// out. The tool stays the stamp throughout, so the unchanged note count shows that no chord was
// placed.
TEST_F (RollMouseWiring, AShiftPressWithTheStampTakesANoteOutOfTheSelectionOrAddsIt)
{
    // Clear of the stamp panel, which sits at the note area's top left.
    store.replaceAll ({ plainNote (60, 20.0, 1.0), plainNote (64, 20.0, 1.0) });
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::stamp;
    const auto notes = store.getNotes();
    // The ids are found by pitch, so the test does not depend on the order of the stored notes.
    const int low = notes[0].noteNumber == 60 ? notes[0].id : notes[1].id;
    const int high = notes[0].id == low ? notes[1].id : notes[0].id;
    // A note can have the focus without being in the selected set. The first Shift click has to
    // take such a note along, which is why both ids are expected after it.
    roll->selection.selectedNoteId = low;
    roll->selection.selectedNoteIds = {};

    const auto shiftLeft = withLeft (juce::ModifierKeys::shiftModifier);
    press (at (20.5, 64), shiftLeft);
    release (at (20.5, 64), shiftLeft);
    EXPECT_EQ (roll->selection.selectedNoteIds, (std::set<int> { low, high }));
    EXPECT_EQ (roll->selection.selectedNoteId, high);

    press (at (20.5, 64), shiftLeft);
    release (at (20.5, 64), shiftLeft);
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { low });
    // The note that was taken out had the focus, and the focus goes back to the one still
    // selected.
    EXPECT_EQ (roll->selection.selectedNoteId, low);
    EXPECT_EQ (store.getNotes().size(), 2u);
    EXPECT_EQ (store.undoDepth(), 0u);
}
} // namespace

namespace
{
// The camera path belongs to the view and not to the notes, so its points come and go without undo
// steps. The test goes through adding, dragging, adding off the grid and removing, on one and the
// same path.
TEST_F (RollMouseWiring, TheCameraToolAddsDragsInTimeOrderAndRemovesPathPointsWithoutUndoSteps)
{
    roll->currentTool = PianoRollEditor::Tool::camera;
    const float centreY = roll->getNoteAreaBounds().getCentreY();
    const float rowH = roll->getRowHeight();
    // A reference to the live path, so each check below reads it as the last gesture left it.
    const auto& path = roll->view.cameraPath;
    // A path point's value is its height in rows above the centre of the note area, so it is
    // worked out from the pixel position and not from a pitch.
    const auto valueAt = [&] (float y) { return (double) ((centreY - y) / rowH); };

    // Two new points: on the grid, rows above the note area's centre.
    click (at (3.05, 60));
    click (at (6.0, 64));
    ASSERT_EQ (path.size(), 2u);
    EXPECT_DOUBLE_EQ (path[0].time, 3.0);
    EXPECT_NEAR (path[0].value, valueAt (yOfPitch (60)), 1e-4);
    EXPECT_DOUBLE_EQ (path[1].time, 6.0);

    // A press 10 px from the first point grabs it; dragged past the second it stays tracked.
    press ({ xOfBeat (3.0) + 10.0f, yOfPitch (60) });
    // The press is 10 px from the point at beat 3, near enough to take it; a new point would have
    // made the path three long.
    EXPECT_EQ (roll->gestures.cameraDragIndex, 0);
    drag (at (8.0, 62));
    ASSERT_EQ (path.size(), 2u);
    // The points stay sorted by time. Dragged from 3 to 8 past the one at 6, the point changes
    // places with it, and the index has to follow from 0 to 1, or the rest of the drag would move
    // the wrong point.
    EXPECT_DOUBLE_EQ (path[0].time, 6.0);
    EXPECT_DOUBLE_EQ (path[1].time, 8.0);
    EXPECT_NEAR (path[1].value, valueAt (yOfPitch (62)), 1e-4);
    EXPECT_EQ (roll->gestures.cameraDragIndex, 1);
    release (at (8.0, 62));
    // -1 means that no point is held.
    EXPECT_EQ (roll->gestures.cameraDragIndex, -1);

    // Alt places a point off the grid, between the others.
    const auto altLeft = withLeft (juce::ModifierKeys::altModifier);
    press (at (7.05, 60), altLeft);
    release (at (7.05, 60), altLeft);
    ASSERT_EQ (path.size(), 3u);
    // 7.05 would have snapped to 7.0 without Alt. It comes between 6 and 8 and so takes index 1,
    // again in order of time.
    EXPECT_NEAR (path[1].time, 7.05, 1e-4);

    // The right button removes the nearest point closer than 14 px; far from all it deselects.
    roll->selection.selectedNoteIds = { 5 };
    // 13 px from the point at beat 8 is just inside the reach of 14. The selected id 5 belongs to
    // no note; it is there to show that removing a point leaves the selection alone and the press
    // far away clears it.
    press ({ xOfBeat (8.0) + 13.0f, yOfPitch (62) }, rightButton);
    release ({ xOfBeat (8.0) + 13.0f, yOfPitch (62) }, rightButton);
    ASSERT_EQ (path.size(), 2u);
    EXPECT_NEAR (path[1].time, 7.05, 1e-4);
    EXPECT_FALSE (roll->selection.selectedNoteIds.empty());
    press (at (20.0, 50), rightButton);
    release (at (20.0, 50), rightButton);
    EXPECT_EQ (path.size(), 2u);
    EXPECT_TRUE (roll->selection.selectedNoteIds.empty());

    EXPECT_TRUE (store.getNotes().empty());
    EXPECT_EQ (store.undoDepth(), 0u);
}
} // namespace

namespace
{
// Three boxes with the point tool, each judged by the points it leaves selected; the note itself
// is never edited.
TEST_F (RollMouseWiring, ThePointToolsBoxSelectsThePitchPointsInsideItAndShiftAddsMore)
{
    // Points at (beat 1, 60), (beat 3, 62) and (beat 5, 60).
    store.replaceAll ({ bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }) });
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::point;
    const int id = store.getNotes()[0].id;
    // The middle point's name: the note's id and index 1.
    const std::set<std::pair<int, int>> middle { { id, 1 } };

    // "Highlight Select" (Ctrl by default) on empty ground starts the box; from above the curve
    // to below its peak it takes only the middle point, live.
    const auto ctrlLeft = withLeft (juce::ModifierKeys::commandModifier);
    press (at (2.5, 66), ctrlLeft);
    // Ctrl is needed for the press alone. The drag and the release come without it and the box
    // carries on.
    drag (at (3.5, 61));
    // Already right before the release, so the selection follows the box while it is drawn. The
    // box spans beats 2.5 to 3.5 above row 61, which holds the point on row 62 and neither end on
    // row 60.
    EXPECT_EQ (selectedPitchPoints (roll->noteStore, roll->selection.selectedPointKeys), middle);
    release (at (3.5, 61));
    EXPECT_EQ (selectedPitchPoints (roll->noteStore, roll->selection.selectedPointKeys), middle);
    EXPECT_FALSE (roll->gestures.marquee.active);

    // With Shift a box around the end point adds it; without, a box around nothing clears all.
    const auto shiftLeft = withLeft (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier);
    press (at (5.5, 57), shiftLeft);
    // Drawn from the lower right to the upper left, so a box has to work in each direction. It
    // covers beats 4.75 to 5.5 and takes the end point at beat 5.
    drag (at (4.75, 61), shiftLeft);
    release (at (4.75, 61), shiftLeft);
    EXPECT_EQ (selectedPitchPoints (roll->noteStore, roll->selection.selectedPointKeys), (std::set<std::pair<int, int>> { { id, 1 }, { id, 2 } }));

    press (at (10.0, 66), ctrlLeft);
    drag (at (11.0, 64));
    release (at (11.0, 64));
    // Nothing lies between beats 10 and 11, and without Shift the earlier choice is not kept.
    EXPECT_TRUE (roll->selection.selectedPointKeys.empty());

    EXPECT_EQ (store.getNotes().size(), 1u);
    EXPECT_EQ (store.undoDepth(), 0u);
}
} // namespace

namespace
{
// The scroll happens during the drag event, and the sample has to be converted with the view as it
// is after that. With the old scroll position the stroke would lag behind the pointer.
TEST_F (RollMouseWiring, ABrushStrokeAtTheRightEdgeScrollsTheViewAndSamplesInTheScrolledView)
{
    roll->currentTool = PianoRollEditor::Tool::brush;
    ASSERT_FLOAT_EQ (roll->view.scrollBeat, 0.0f);

    press (at (2.0, 60));
    const float edgeX = (float) roll->getWidth() - 10.0f;
    // 10 px from the right edge, inside the zone that scrolls. The first event there is enough to
    // start it.
    drag ({ edgeX, yOfPitch (60) });
    const float scrolled = roll->view.scrollBeat;
    EXPECT_GT (scrolled, 0.0f);
    ASSERT_FALSE (roll->gestures.brushStroke.points.empty());
    // The pointer's beat worked out by hand: the keyboard column takes 40 px, a beat 60 px, and
    // the scroll position is added. At x 1950 that is about 31.83 beats plus the scroll.
    EXPECT_NEAR (roll->gestures.brushStroke.points.back().first, (edgeX - 40.0f) / 60.0f + scrolled, 1e-4);

    // Held there, every further event scrolls on.
    drag ({ edgeX, yOfPitch (60) });
    // The pointer has not moved between the two events, so the further scroll comes from its place
    // at the edge and not from its motion.
    EXPECT_GT (roll->view.scrollBeat, scrolled);
    release ({ edgeX, yOfPitch (60) });

    // Away from the edges nothing scrolls.
    const float settled = roll->view.scrollBeat;
    // The view is still scrolled, so these are screen positions, x 1240 and 1360, both far from
    // the edges; the beats they name no longer apply.
    press (at (20.0, 60));
    drag (at (22.0, 60));
    release (at (22.0, 60));
    EXPECT_FLOAT_EQ (roll->view.scrollBeat, settled);
}
} // namespace

namespace
{
// The move must be right even though the view slides under the pointer: the notes have to land
// exactly as far along as the pointer went, and not further by the amount scrolled.
TEST_F (RollMouseWiring, MovingTheSelectionToTheRightEdgeScrollsTheView)
{
    store.replaceAll (selectToolNotes());
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::select;
    const auto before = store.getNotes();
    roll->selection.selectedNoteIds = idsOfPitches (before, { 60, 62 });

    // 29.75 beats to the right of the press: on the grid, and inside the right edge's zone.
    const float edgeX = xOfBeat (1.5) + 60.0f * 29.75f;
    // The pointer ends at x 40 + 90 + 1785 = 1915, and this confirms that it is within 60 px of
    // the right edge. With another width the drag might never scroll, and the test would show
    // nothing.
    ASSERT_GT (edgeX, (float) roll->getWidth() - 60.0f);
    press (at (1.5, 60));
    drag ({ edgeX, yOfPitch (60) });
    release ({ edgeX, yOfPitch (60) });

    EXPECT_GT (roll->view.scrollBeat, 0.0f);
    const auto after = store.getNotes();
    // 29.75 beats for the two selected notes, a multiple of the quarter-beat grid, so snapping
    // changes nothing. The third note stays where it was.
    for (const auto& n : before)
        EXPECT_DOUBLE_EQ (findNoteIn (after, n.id)->startBeat, n.startBeat + (n.noteNumber != 70 ? 29.75 : 0.0));
    EXPECT_EQ (store.undoDepth(), 1u);
}
} // namespace

namespace
{
// The first press finds no focused note and starts one; it takes the focus, and so the second
// press extends that note instead of starting another.
TEST_F (RollMouseWiring, AddPitchPointsOnEmptyGroundStretchesTheFocusedNotesCurveOrStartsANote)
{
    // "Add Pitch Points" is Shift by default.
    const auto shiftLeft = withLeft (juce::ModifierKeys::shiftModifier);

    // Nothing focused: a one-beat note with one point at the unsnapped press.
    press (at (2.1, 60), shiftLeft);
    release (at (2.1, 60), shiftLeft);
    auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    // 2.1 is kept as it is; the grid would have made it 2.0. It comes back from a pixel position,
    // hence the tolerance.
    EXPECT_NEAR (notes[0].startBeat, 2.1, 1e-4);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 1.0);
    EXPECT_EQ (notes[0].noteNumber, 60);
    ASSERT_EQ (notes[0].pitchPoints.size(), 1u);
    EXPECT_EQ (roll->selection.selectedNoteId, notes[0].id);
    EXPECT_EQ (store.undoDepth(), 1u);

    // Focused: a press two rows up, three beats past the note's end, lengthens the note to reach
    // it and adds a point there, two semitones up, in one more step.
    press (at (6.1, 62), shiftLeft);
    release (at (6.1, 62), shiftLeft);
    notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    // The note starts at 2.1, so a point at 6.1 needs a length of 4.0. On the new length the point
    // lies at time 1.0, and its value is 62 - 60 = 2 semitones.
    EXPECT_NEAR (notes[0].lengthBeats, 4.0, 1e-4);
    ASSERT_EQ (notes[0].pitchPoints.size(), 2u);
    EXPECT_NEAR (notes[0].pitchPoints.back().time, 1.0, 1e-6);
    EXPECT_NEAR (notes[0].pitchPoints.back().value, 2.0, 1e-4);
    EXPECT_EQ (store.undoDepth(), 2u);
    roll->undo();
    // The longer note and its new point went in as one step; one undo brings back the length of 1.
    EXPECT_DOUBLE_EQ (store.getNotes()[0].lengthBeats, 1.0);
}
} // namespace

namespace
{
// Two drags with the same press: the first stays within the 4 px that guard against a slip, the
// second goes far enough to move the end.
TEST_F (RollMouseWiring, DraggingASelectedBentNotesCurveEndHandleTrimsItsEndInOneStep)
{
    store.replaceAll ({ bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }) });
    roll->syncNotesFromModel();
    const int id = store.getNotes()[0].id;
    // The note is selected by hand first, as the handle is offered for a selected note.
    roll->selection.selectedNoteId = id;
    roll->selection.selectedNoteIds = { id };

    // The handle sits just past the note's end (beat 3), on its curve's last value.
    const juce::Point<float> handle { xOfBeat (3.0) + 12.0f, yOfPitch (60) };
    press (handle);
    drag (handle + juce::Point<float> (3.0f, 0.0f));
    EXPECT_DOUBLE_EQ (store.getNotes()[0].lengthBeats, 2.0) << "within 4 px nothing happens yet";
    EXPECT_EQ (store.undoDepth(), 0u);

    // The end goes to the pointer's own beat, 5, which makes the length 4. Counted from the press
    // on the handle, 12 px past the end, the way would be 1.8 beats and the end would stop short.
    drag ({ xOfBeat (5.0), yOfPitch (60) });
    release ({ xOfBeat (5.0), yOfPitch (60) });
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 1.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 4.0);
    EXPECT_EQ (store.undoDepth(), 1u);
    roll->undo();
    EXPECT_DOUBLE_EQ (store.getNotes()[0].lengthBeats, 2.0);
}
} // namespace

namespace
{
// Runs the same gestures with the brush and the stamp. Both tools would otherwise draw or place
// notes, so the note count at the end shows that the modifier kept them from it.
TEST_F (RollMouseWiring, HighlightSelectWithTheBrushOrStampTogglesNotesAndBoxSelectsOnEmptyGround)
{
    for (const int tool : { (int) PianoRollEditor::Tool::brush, (int) PianoRollEditor::Tool::stamp })
    {
        SCOPED_TRACE (tool);
        // Clear of the stamp panel at the note area's top left.
        store.replaceAll ({ plainNote (60, 21.0, 1.0), plainNote (62, 23.0, 1.0), plainNote (70, 30.0, 1.0) });
        roll->syncNotesFromModel();
        // The second tool must not begin with the selection that the first one left.
        roll->selection.clear();
        roll->currentTool = tool;
        const auto notes = store.getNotes();
        const auto ids = idsOfPitches (notes, { 60, 62 });
        const auto ctrlLeft = withLeft (juce::ModifierKeys::commandModifier);

        // A box from empty ground takes the two notes inside it and draws nothing.
        press (at (20.5, 63), ctrlLeft);
        drag (at (24.5, 59), ctrlLeft);
        release (at (24.5, 59), ctrlLeft);
        // The box covers beats 20.5 to 24.5 and rows 59 to 63, which leaves out the note on row
        // 70.
        EXPECT_EQ (roll->selection.selectedNoteIds, ids);

        // On a selected note it leaves; pressed again it joins and takes the focus.
        const int low = *idsOfPitches (notes, { 60 }).begin();
        // The same click is made twice on the lower note. It was selected by the box, so the first
        // takes it out and the second puts it back, this time with the focus.
        press (at (21.5, 60), ctrlLeft);
        release (at (21.5, 60), ctrlLeft);
        EXPECT_EQ (roll->selection.selectedNoteIds.count (low), 0u);
        press (at (21.5, 60), ctrlLeft);
        release (at (21.5, 60), ctrlLeft);
        EXPECT_EQ (roll->selection.selectedNoteIds.count (low), 1u);
        EXPECT_EQ (roll->selection.selectedNoteId, low);
        EXPECT_EQ (store.getNotes().size(), notes.size());
    }
}
} // namespace

//==============================================================================
// Press dispatch, the keyboard column, the release's auditions, the cut line's snapping, erase
// hits, the tools popup and the prompts' forms.
namespace
{
// Copies a message's raw bytes, so that comparisons catch the channel and the data bytes together
// and a failure prints them as numbers.
std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

// The MIDI a keyboard-column audition should queue, written from the channel-16 byte values.
std::vector<std::vector<juce::uint8>> bytesOfAll (const std::vector<juce::MidiMessage>& messages)
{
    // Keeps the order of the queue, which the comparisons below rely on: a note-off after the next
    // note-on would not pass.
    std::vector<std::vector<juce::uint8>> all;
    for (const auto& m : messages)
        all.push_back (bytesOf (m));
    return all;
}

// 0xEF is the pitch wheel on channel 16. Its value comes low seven bits first, so 0x00 and 0x40
// give 64 * 128 = 8192, the centre.
const std::vector<juce::uint8> wheelCentre { 0xEF, 0x00, 0x40 };
const std::vector<juce::uint8> allSoundOff { 0xBF, 0x78, 0x00 };
const std::vector<juce::uint8> allNotesOff { 0xBF, 0x7B, 0x00 };
// Status 0x9F, note on for channel 16, with velocity 100. That is louder than the 80 which presses
// among the notes use, so the two kinds of audition can be told apart.
std::vector<juce::uint8> noteOn100 (int n) { return { 0x9F, (juce::uint8) n, 100 }; }
// Status 0x8F, a real note-off on channel 16 with velocity 0, and not a note-on with velocity 0.
std::vector<juce::uint8> noteOff (int n) { return { 0x8F, (juce::uint8) n, 0 }; }

// Compares the complete queue after each stage, so an extra or missing message fails as much as a
// wrong one. The keyboard column covers the leftmost 40 px, and x 20 is its middle.
TEST_F (RollMouseWiring, TheKeyboardColumnPlaysTheRowsItIsDraggedAlongAndTheReleaseEndsTheLast)
{
    using Bytes = std::vector<std::vector<juce::uint8>>;
    const float keyX = 20.0f;

    press ({ keyX, yOfPitch (60) });
    // The wheel is centred before the note starts; otherwise a bend left from an earlier audition
    // would put the key out of tune.
    EXPECT_EQ (bytesOfAll (link.queued), (Bytes { wheelCentre, noteOn100 (60) }));

    link.queued.clear();
    drag ({ keyX, yOfPitch (59) });
    drag ({ keyX, yOfPitch (59) + 5.0f }); // the same row: nothing new
    drag ({ keyX, yOfPitch (57) });        // a jump plays the row reached
    // Three drags give two changes of note. Each ends the old note before it centres the wheel and
    // starts the new one, and the jump from 59 to 57 does not play 58.
    EXPECT_EQ (bytesOfAll (link.queued), (Bytes { noteOff (60), wheelCentre, noteOn100 (59),
                                                  noteOff (59), wheelCentre, noteOn100 (57) }));

    // Out over the notes the last row keeps sounding until the release.
    link.queued.clear();
    // Although the pointer is over the notes now, the gesture still belongs to the keyboard
    // column: it sounds nothing new, and no note is drawn.
    drag (at (2.0, 50));
    EXPECT_TRUE (link.queued.empty());
    release (at (2.0, 50));
    // The note that still sounds gets its own note-off first, followed by the two messages that
    // silence the channel.
    EXPECT_EQ (bytesOfAll (link.queued), (Bytes { noteOff (57), allSoundOff, allNotesOff }));
    EXPECT_EQ (roll->mouse.audition.keyboardPreviewNote, -1);
    EXPECT_TRUE (store.getNotes().empty());
}

// When the focus goes, the release may never arrive, so the note has to end here. The test looks
// for the note-off anywhere in the queue and leaves open what else is sent with it.
TEST_F (RollMouseWiring, LosingTheFocusEndsTheKeyboardColumnsNote)
{
    press ({ 20.0f, yOfPitch (64) });
    link.queued.clear();
    roll->focusLost (juce::Component::focusChangedDirectly);
    const auto sent = bytesOfAll (link.queued);
    EXPECT_NE (std::find (sent.begin(), sent.end(), noteOff (64)), sent.end());
    // With the note forgotten, a release that does come later has none left to end.
    EXPECT_EQ (roll->mouse.audition.keyboardPreviewNote, -1);
}

// The queue is emptied before the press and compared after the release, so the exact match also
// shows that none of these presses sounded a note.
TEST_F (RollMouseWiring, EveryReleaseSendsAllSoundOffAndAllNotesOffEvenWhenThePressArmedNothing)
{
    struct Row { const char* what; juce::Point<float> at; juce::ModifierKeys mods; };
    // Four places that take a press without an audition: a tool icon, bare header, the corner
    // beside the ruler, and empty ground with the right button.
    const Row rows[] = {
        { "tool icon", { (float) (1960 - 264 + 37 * 2 + 18), 20.0f }, juce::ModifierKeys::leftButtonModifier },
        { "header row between its controls", { 900.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier },
        { "corner above the keyboard", { 20.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier },
        { "right press on empty ground", at (3.0, 60), rightButton },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        link.queued.clear();
        press (r.at, r.mods);
        release (r.at, r.mods);
        EXPECT_EQ (bytesOfAll (link.queued), (std::vector<std::vector<juce::uint8>> { allSoundOff, allNotesOff }));
    }
}

// Both places have an action for the left button, setting the start marker and playing a key. The
// middle button has to pan from there and trigger neither.
TEST_F (RollMouseWiring, TheMiddleButtonPansFromTheRulerAndTheKeyboardColumnWithoutTheirOwnActions)
{
    struct Row { const char* what; juce::Point<float> at; };
    const Row rows[] = { { "ruler", { xOfBeat (10.0), 60.0f } }, { "keyboard column", { 20.0f, yOfPitch (50) } } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        // Both values are set afresh for each row, since the pan of the first one has already
        // moved the view to beat 6.
        roll->view.scrollBeat = 4.0f;
        roll->transport.playStartMarker = 0.0;
        link.queued.clear();

        press (r.at, middleButton);
        drag (r.at + juce::Point<float> (-120.0f, 0.0f), middleButton); // 120 px left: two beats on
        release (r.at + juce::Point<float> (-120.0f, 0.0f), middleButton);
        EXPECT_FLOAT_EQ (roll->view.scrollBeat, 6.0f);
        // A press on the ruler that acted like a left click would have moved the marker away from
        // 0.
        EXPECT_DOUBLE_EQ (roll->getPlayStartMarker(), 0.0);
        EXPECT_EQ (bytesOfAll (link.queued), (std::vector<std::vector<juce::uint8>> { allSoundOff, allNotesOff }))
            << "no key sounded";
    }

    // The header's top row beside the tool icons keeps the middle button for itself.
    roll->view.scrollBeat = 4.0f;
    press ({ 900.0f, 20.0f }, middleButton);
    drag ({ 780.0f, 20.0f }, middleButton);
    release ({ 780.0f, 20.0f }, middleButton);
    // The same 120 px to the left as in the rows above, yet the view stays at beat 4, so it is the
    // place of the press that decides.
    EXPECT_FLOAT_EQ (roll->view.scrollBeat, 4.0f);
}

// Two uses of the double click that do not depend on the tool: on the ruler, and on a pitch point
// with three tools that are not meant for editing points.
TEST_F (RollMouseWiring, ADoubleClickOnTheRulerClearsTheLoopRangeAndAnyToolsDoubleClickDeletesAPoint)
{
    const float rulerY = 60.0f;
    roll->transport.loopRangeActive = true;
    roll->transport.loopRangeStart = 2.0;
    roll->transport.loopRangeEnd = 6.0;

    // The first click of the pair places the start marker; the second clears the range.
    click ({ xOfBeat (3.0), rulerY });
    EXPECT_DOUBLE_EQ (roll->getPlayStartMarker(), 3.0);
    // After the first click the range is still there; a single click may move the marker but not
    // throw a range away.
    EXPECT_TRUE (roll->transport.loopRangeActive);
    click ({ xOfBeat (3.0), rulerY }, 2);
    EXPECT_FALSE (roll->transport.loopRangeActive);
    // The range's ends are reset as well as its flag, so no old limits are left to come back.
    EXPECT_DOUBLE_EQ (roll->transport.loopRangeStart, 0.0);
    EXPECT_DOUBLE_EQ (roll->transport.loopRangeEnd, 0.0);

    for (const int tool : { (int) PianoRollEditor::Tool::perform, (int) PianoRollEditor::Tool::camera,
                            (int) PianoRollEditor::Tool::cut })
    {
        SCOPED_TRACE (tool);
        store.replaceAll ({ bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }) });
        roll->syncNotesFromModel();
        roll->currentTool = tool;
        const auto depth = store.undoDepth();
        // The double click is recognised before the tool gets the press. With the camera tool the
        // press would otherwise have added a path point, which the last check in the loop looks
        // for.
        click (at (2.0, 62), 2);
        ASSERT_EQ (store.getNotes().size(), 1u);
        EXPECT_EQ (store.getNotes()[0].pitchPoints.size(), 2u);
        EXPECT_EQ (store.undoDepth(), depth + 1);
        EXPECT_TRUE (roll->view.cameraPath.empty()) << "the camera tool's press did not run";
    }
}

// First compares the line as it is drawn for the four combinations of Alt and Shift, with no note
// in the store to cut. Then two real cuts show that the notes are split along the line as shown.
TEST_F (RollMouseWiring, TheCutLineSnapsToTheGridUnlessAltAndToTheRowCentreWithShift)
{
    // Beat 2.05 lies between grid lines (a quarter beat apart); pitch 61.3 lies in row 61 off
    // its centre.
    const auto raw = at (2.05, 61.3);
    // The two places that a coordinate can snap to. Alt switches off the first and Shift switches
    // on the second, independently of each other.
    const float gridX = xOfBeat (2.0), centreY = yOfPitch (61);
    struct Row { int mods; juce::Point<float> expected; };
    const Row rows[] = {
        { 0, { gridX, raw.y } },
        { juce::ModifierKeys::altModifier, raw },
        { juce::ModifierKeys::shiftModifier, { gridX, centreY } },
        { juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, { raw.x, centreY } },
    };
    roll->currentTool = PianoRollEditor::Tool::cut;
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.mods);
        // Works out the line's screen position anew on each call, since the press and the drag
        // both change it.
        const auto shown = [this] { return cutLineOnScreen (roll->viewValues(), roll->gestures.cutLine); };
        press (raw, withLeft (r.mods));
        EXPECT_NEAR (shown().getStartX(), r.expected.x, 1.0e-3);
        EXPECT_NEAR (shown().getStartY(), r.expected.y, 1.0e-3);
        // 61.3 lies 6 px above the centre of row 61, so 3 px further down is still the same row.
        // With Shift the end therefore stays on that centre, and without Shift it follows the
        // pointer.
        drag (raw + juce::Point<float> (0.0f, 3.0f), withLeft (r.mods));
        EXPECT_NEAR (shown().getEndX(), r.expected.x, 1.0e-3);
        EXPECT_NEAR (shown().getEndY(), (r.mods & juce::ModifierKeys::shiftModifier) != 0 ? centreY : raw.y + 3.0f, 1.0e-3);
        release (raw + juce::Point<float> (0.0f, 3.0f), withLeft (r.mods));
    }

    // A slanted stroke between grid lines cuts on the grid line both its ends snap to.
    store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();
    // 2.05 and 2.1 both snap to 2.0. The slanted stroke becomes an upright line, and the cut is
    // exactly on the beat.
    press (at (2.05, 62));
    drag (at (2.1, 58));
    release (at (2.1, 58));
    auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat + notes[0].lengthBeats, 2.0);

    // With Alt it cuts where the stroke crosses the row: half way, at beat 2.075.
    store.replaceAll ({ plainNote (60, 1.0, 2.0) });
    roll->syncNotesFromModel();
    const auto alt = withLeft (juce::ModifierKeys::altModifier);
    // With Alt the slant is kept. Row 60 is half way from 62 to 58, so the line crosses it half
    // way from 2.05 to 2.1.
    press (at (2.05, 62), alt);
    drag (at (2.1, 58), alt);
    release (at (2.1, 58), alt);
    notes = store.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_NEAR (notes[0].startBeat + notes[0].lengthBeats, 2.075, 0.005);
}

// Erasing is tried on a ghost, on a plain note behind it, and with a very short drag. The short
// one has its own press, so the first part's undo depth is read before it.
TEST_F (RollMouseWiring, ErasePaintingPassesOverGhostsAndStartsWithTheFirstPixel)
{
    auto ghost = plainNote (60, 1.0, 1.0);
    ghost.ghosted = true;
    const int ghostId = store.addNote (ghost);
    store.createNote (60, 3.0, 1.0);
    const int near = store.createNote (64, 6.0, 1.0);
    roll->syncNotesFromModel();

    press (at (0.5, 60), rightButton);
    drag (at (1.5, 60), rightButton);
    drag (at (3.5, 60), rightButton);
    release (at (3.5, 60), rightButton);
    auto notes = store.getNotes();
    // Of three notes just the plain one on row 60 has gone: the ghost that was crossed first
    // stays, and so does the note on row 64.
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_NE (findNoteIn (notes, ghostId), nullptr) << "the ghost stays";
    EXPECT_EQ (store.undoDepth(), 1u);

    // One pixel before the note, then three pixels on: the note under the pointer goes.
    const juce::Point<float> before { xOfBeat (6.0) - 1.0f, yOfPitch (64) };
    press (before, rightButton);
    // The drag ends 2 px inside the note and is 3 px long. The four-pixel limit for a click on a
    // note does not hold for an eraser that starts on empty ground.
    drag (before + juce::Point<float> (3.0f, 0.0f), rightButton);
    release (before + juce::Point<float> (3.0f, 0.0f), rightButton);
    EXPECT_EQ (store.findNote (near), nullptr);
}

// Pressed with the right button, which on the notes would erase or open a menu; on an icon it
// picks the tool just as the left one does.
TEST_F (RollMouseWiring, AToolIconTakesEitherButton)
{
    const juce::Point<float> brushIcon { (float) (1960 - 264 + 37 * PianoRollEditor::Tool::brush + 18), 20.0f };
    press (brushIcon, rightButton);
    release (brushIcon, rightButton);
    EXPECT_EQ (roll->currentTool, PianoRollEditor::Tool::brush);
}

TEST_F (RollMouseWiring, TheToolsPopupDropsFromItsButtonAndItsGeneratorsNeedSelectedNotes)
{
    // The header lays out its button when it is painted.
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        // The Graphics object lives in its own block, so painting into the image is over before
        // the bounds are read. The picture itself is not looked at.
        juce::Graphics g (image);
        roll->paintEntireComponent (g, false);
    }
    const auto button = roll->playback.gridMenuButtonBounds;
    // Empty bounds would mean that the header was not laid out, and the clicks below would go to
    // the wrong place.
    ASSERT_FALSE (button.isEmpty());

    const int id = store.createNote (60, 1.0, 1.0);
    roll->syncNotesFromModel();
    // The rows that work on selected notes. The loop below looks each of them up by id, so their
    // order in the menu does not matter.
    const int generators[] = { ToolsMenuItem::ramp, ToolsMenuItem::strum, ToolsMenuItem::lfo, ToolsMenuItem::chop,
                               ToolsMenuItem::unison, ToolsMenuItem::rhythmGate };
    struct Row { const char* what; int focused; std::set<int> selected; bool enabled; };
    // The middle row is the telling one: a note that has the focus but is not in the selected set
    // does not enable the generators.
    const Row rows[] = {
        { "nothing selected", -1, {}, false },
        { "a focused note alone", id, {}, false },
        { "a selected note", id, { id }, true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        roll->selection.selectedNoteId = r.focused;
        roll->selection.selectedNoteIds = r.selected;
        menus.clear();
        press (button.getCentre());
        release (button.getCentre());
        ASSERT_EQ (menus.size(), 1u);
        // The position handed to the menu is the button's lower left corner, not the point that
        // was pressed.
        EXPECT_EQ (menus[0].position, button.getBottomLeft());
        for (const int item : generators)
        {
            const auto* row = findMenuRow (menus[0].model, item);
            ASSERT_NE (row, nullptr) << item;
            EXPECT_EQ (row->enabled, r.enabled) << item;
        }
        // A row that needs no notes, as a contrast: it stays enabled in the three cases.
        EXPECT_TRUE (findMenuRow (menus[0].model, ToolsMenuItem::joinSettings)->enabled);
    }
}

// Opens three prompts, keeps their descriptions and ignores their accept functions. Set Pitch
// comes first, so it is entry 0, and the two header prompts are 1 and 2.
TEST_F (RollMouseWiring, SetPitchHasItsLabelAndKeysWhileTheHeaderPromptsArePlain)
{
    AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
    std::vector<TextPrompt> prompts;
    roll->showPrompt = [&prompts] (const TextPrompt& p, std::function<juce::String (const juce::String&)>)
    {
        prompts.push_back (p);
    };
    store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();
    press (at (2.0, 60), rightButton);
    release (at (2.0, 60), rightButton);
    ASSERT_EQ (menus.size(), 1u);
    menus[0].onResult (NoteMenuItem::setPitch);
    roll->promptStartBar();
    roll->promptLoopCount();

    ASSERT_EQ (prompts.size(), 3u);
    EXPECT_EQ (prompts[0].editorName, "pitch");
    EXPECT_EQ (prompts[0].editorLabel, "Note + Cents");
    EXPECT_TRUE (prompts[0].associateWithOwner);
    EXPECT_TRUE (prompts[0].returnAndEscapeKeys);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_TRUE (prompts[i].editorLabel.isEmpty());
        EXPECT_FALSE (prompts[i].associateWithOwner);
        EXPECT_FALSE (prompts[i].returnAndEscapeKeys);
    }
}
} // namespace

//=======================================================================
// Press auditions, Alt on points, the point tool's handles and boxes, trims and hold to grab.
namespace
{
// The wheel a bend of `semitones` asks for: 8192 / 48 steps a semitone around the centre.
int wheelForBend (double semitones)
{
    // Two semitones give 341.3 steps, rounded to 341, so the wheel stands at 8533; one semitone
    // gives 8363. A bend of 48 would reach 16384, one more than 14 bits hold, and is clamped to
    // 16383.
    return std::clamp (8192 + (int) std::lround (semitones * 8192.0 / 48.0), 0, 16383);
}

// The note-on and the pitch wheel queued before it since the queue was last emptied.
struct PressAudition
{
    // -1 stands for a message that was not seen; none of the three can have that value in MIDI.
    int note = -1, velocity = -1, wheel = -1;
};

// Goes through the whole queue and keeps the last value of each kind, so it does not check that
// the wheel came before the note. Messages on other channels are passed over.
PressAudition pressAuditionIn (const std::vector<juce::MidiMessage>& queued)
{
    PressAudition a;
    for (const auto& m : queued)
    {
        if (m.getChannel() != 16)
            continue;
        if (m.isPitchWheel())
            a.wheel = m.getPitchWheelValue();
        if (m.isNoteOn())
        {
            a.note = m.getNoteNumber();
            a.velocity = m.getVelocity();
        }
    }
    return a;
}

// One table runs through what a press can hit, and for each place checks the sound, the cursor and
// that nothing was edited. The note played is the pressed note's own pitch; the height of its
// curve at that place is in the wheel.
TEST_F (RollMouseWiring, PressesSoundThePressedPointOrNoteAtItsBendAndAGroupNotAtAll)
{
    // Points at (beat 1, 60), (beat 3, 62) and (beat 5, 60); a plain note on 50 elsewhere.
    store.replaceAll ({ bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }), plainNote (50, 10.0, 2.0) });
    roll->syncNotesFromModel();
    const auto notes = store.getNotes();
    const int bent = notes[0].id, plain = notes[1].id;

    struct Case
    {
        const char* what;
        int tool;
        juce::Point<float> where;
        std::set<int> selected;
        int note;       // -1: nothing sounds
        double bend;
        juce::MouseCursor cursor; // what the press shows it grabbed
    };
    const auto& c = roll->cursors;
    const juce::MouseCursor held (juce::MouseCursor::CrosshairCursor);
    // The curve runs straight from 0 to 2 and back, so a quarter and three quarters of the way
    // along it stands at 1.0. In the last case the note is one of two selected, and the press
    // prepares a move of the group without a sound.
    const Case cases[] = {
        { "pencil on the middle point", PianoRollEditor::Tool::pencil, at (3.0, 62), {}, 60, 2.0, c.grabCursor },
        { "point tool on the middle point", PianoRollEditor::Tool::point, at (3.0, 62), {}, 60, 2.0, c.grabCursor },
        { "a quarter along the bent body", PianoRollEditor::Tool::pencil, at (2.0, 61), {}, 60, 1.0, held },
        { "three quarters along it", PianoRollEditor::Tool::pencil, at (4.0, 61), {}, 60, 1.0, held },
        { "the plain note", PianoRollEditor::Tool::pencil, at (11.0, 50), {}, 50, 0.0, c.moveCursor },
        { "the bent body of a group", PianoRollEditor::Tool::pencil, at (2.0, 61), { bent, plain }, -1, 0.0, c.moveCursor },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        roll->currentTool = k.tool;
        roll->selection.clear();
        // Set after the clear, so the group case starts with both notes selected but none in
        // focus.
        roll->selection.selectedNoteIds = k.selected;
        link.queued.clear();
        press (k.where);
        const auto sounded = pressAuditionIn (link.queued);
        if (k.note < 0)
        {
            EXPECT_EQ (sounded.note, -1);
        }
        else
        {
            EXPECT_EQ (sounded.note, k.note);
            EXPECT_EQ (sounded.velocity, 80);
            EXPECT_EQ (sounded.wheel, wheelForBend (k.bend));
        }
        EXPECT_EQ (roll->getMouseCursor(), k.cursor);
        // Released where it was pressed, which also ends the hold that the two body presses had
        // started.
        release (k.where);
        EXPECT_EQ (store.undoDepth(), 0u) << "a press that moves nothing changes nothing";
    }

    // The point move shows the pitch it sounds.
    roll->currentTool = PianoRollEditor::Tool::pencil;
    roll->selection.clear();
    press (at (3.0, 62));
    // The note is 60 and its point lies two semitones up; the preview shows the sum and not the
    // note's own pitch.
    EXPECT_EQ (roll->mouse.audition.dragPreviewPitch, 62);
    release (at (3.0, 62));
}

// Tried with the pencil and the point tool, which have to behave alike here. What Alt does depends
// on the point and the movement: a click on one with handles removes them, a drag from one without
// pulls a pair out.
TEST_F (RollMouseWiring, AltOnAPointResetsItsHandlesOrPullsOutNewOnesEachInOneStep)
{
    // Points at (beat 1, 60), (beat 3, 62, with handles) and (beat 5, 60); the note is 240 px long.
    auto bent = bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } });
    bent.pitchPoints[1].handleInX = -0.1;
    bent.pitchPoints[1].handleOutX = 0.1;
    bent.pitchPoints[1].handleOutY = 1.0;
    const auto alt = withLeft (juce::ModifierKeys::altModifier);

    for (const int tool : { (int) PianoRollEditor::Tool::pencil, (int) PianoRollEditor::Tool::point })
    {
        SCOPED_TRACE (tool);
        // Restores the curved middle point for each tool; the two undos at the end of the pass
        // check the same state once more.
        store.replaceAll ({ bent });
        roll->syncNotesFromModel();
        roll->selection.clear();
        roll->currentTool = tool;
        const int id = store.getNotes()[0].id;

        // A click on the point with handles straightens it.
        press (at (3.0, 62), alt);
        release (at (3.0, 62), alt);
        EXPECT_FALSE (store.findNote (id)->pitchPoints[1].hasHandles());
        EXPECT_EQ (store.undoDepth(), 1u);

        // A drag from the last point, 30 px to the right, pulls out a mirrored pair.
        press (at (5.0, 60), alt);
        drag (at (5.0, 60) + juce::Point<float> (30.0f, 0.0f), alt);
        release (at (5.0, 60) + juce::Point<float> (30.0f, 0.0f), alt);
        const auto& last = store.findNote (id)->pitchPoints[2];
        // Handles are stored as a share of the note's length: 30 px of 240 is 0.125, and the
        // in-handle gets the same amount with the opposite sign.
        EXPECT_NEAR (last.handleOutX, 30.0 / 240.0, 1e-6);
        EXPECT_NEAR (last.handleInX, -30.0 / 240.0, 1e-6);
        EXPECT_EQ (store.undoDepth(), 2u);
        EXPECT_EQ (store.getNotes().size(), 1u) << "nothing drawn";

        // Two steps go back one after the other, first the pulled handles and then the
        // straightening, so the middle point has its handles again and the last one has none.
        roll->undo();
        roll->undo();
        EXPECT_TRUE (store.findNote (id)->pitchPoints[1].hasHandles());
        EXPECT_FALSE (store.findNote (id)->pitchPoints[2].hasHandles());
    }
}

// The first part compares the two tools on one and the same handle, the second shows that the
// point tool edits a point even when its note is one of several selected.
TEST_F (RollMouseWiring, ThePointToolBreaksAPressedHandleAndMovesPointsOfAGroup)
{
    auto bent = bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } });
    bent.pitchPoints[1].handleInX = -0.1;
    bent.pitchPoints[1].handleOutX = 0.1;
    bent.pitchPoints[1].handleOutY = 1.0;

    // The out-handle lies 0.4 beat and one semitone beyond the middle point. The pencil drags it
    // with its pair; the point tool breaks the pair first.
    struct Case { int tool; bool broken; };
    for (const auto c : { Case { PianoRollEditor::Tool::pencil, false }, Case { PianoRollEditor::Tool::point, true } })
    {
        SCOPED_TRACE (c.tool);
        store.replaceAll ({ bent, plainNote (50, 10.0, 2.0) });
        roll->syncNotesFromModel();
        roll->currentTool = c.tool;
        roll->selection.clear();
        const int bentId = store.getNotes()[0].id;
        // The middle point is at time 0.5 and its out-handle 0.1 further, so the handle is drawn
        // at beat 1 + 0.6 * 4 = 3.4 and on row 62 + 1 = 63.
        press (at (3.4, 63));
        release (at (3.4, 63));
        // Pressing is enough: the pointer did not move between press and release, and still the
        // pair is broken with the point tool and whole with the pencil.
        EXPECT_EQ (store.findNote (bentId)->pitchPoints[1].handlesBroken, c.broken);
        EXPECT_EQ (roll->selection.selectedNoteId, bentId);
    }

    // With both notes selected the point tool still moves the pressed point (a row up).
    store.replaceAll ({ bent, plainNote (50, 10.0, 2.0) });
    roll->syncNotesFromModel();
    const auto notes = store.getNotes();
    const int id = notes[0].id;
    roll->currentTool = PianoRollEditor::Tool::point;
    roll->selection.selectedNoteIds = { id, notes[1].id };
    // The focus is put on the other note on purpose, so that the check at the end can see it
    // change to the pressed one.
    roll->selection.selectedNoteId = notes[1].id;
    press (at (5.0, 60));
    drag (at (5.0, 61));
    release (at (5.0, 61));
    // One row up raises the last point from 0 to 1. Had the group been moved instead, the point's
    // value, which is relative to its note, would have stayed 0.
    EXPECT_DOUBLE_EQ (store.findNote (id)->pitchPoints[2].value, 1.0);
    EXPECT_EQ (roll->selection.selectedNoteId, id);
}

// Covers a Shift box and a plain press on empty ground. Points and notes are separate selections
// here: the plain press clears the first and keeps the second.
TEST_F (RollMouseWiring, ThePointToolOnEmptyGroundBoxesPointsAndDrawsNothing)
{
    // Points at (beat 1, 60), (beat 3, 62) and (beat 5, 60).
    store.replaceAll ({ bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }) });
    roll->syncNotesFromModel();
    roll->currentTool = PianoRollEditor::Tool::point;
    const int id = store.getNotes()[0].id;
    roll->selection.selectedNoteIds = { id };
    roll->selection.selectedNoteId = id;
    // The first point is chosen in advance, so that the box has something to add to.
    selectPitchPoints (roll->selection, roll->noteStore, { { id, 0 } });

    // With Shift the points already selected stay; the box adds the middle one.
    const auto shift = withLeft (juce::ModifierKeys::shiftModifier);
    press (at (2.5, 66), shift);
    EXPECT_TRUE (roll->gestures.marquee.active);
    drag (at (3.5, 61), shift);
    release (at (3.5, 61), shift);
    EXPECT_EQ (selectedPitchPoints (roll->noteStore, roll->selection.selectedPointKeys), (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 } }));

    // A plain press clears the points at once and leaves the notes selected.
    press (at (12.0, 66));
    // Checked before the release, since the points are cleared by the press itself.
    EXPECT_TRUE (roll->selection.selectedPointKeys.empty());
    release (at (12.0, 66));
    EXPECT_EQ (roll->selection.selectedNoteIds, std::set<int> { id });

    EXPECT_EQ (store.getNotes().size(), 1u);
    EXPECT_EQ (store.undoDepth(), 0u);
}

// Two boxes of the same size, one over empty ground and one over both notes. The selection box is
// shown because notes were taken, and not merely because a box was drawn.
TEST_F (RollMouseWiring, ThePencilsBoxSelectionShowsTheSelectionBoxWhenItTakesNotes)
{
    store.replaceAll ({ plainNote (60, 21.0, 1.0), plainNote (62, 23.0, 1.0) });
    roll->syncNotesFromModel();
    const auto ctrlLeft = withLeft (juce::ModifierKeys::commandModifier); // "Highlight Select"

    // Around nothing: no box.
    press (at (30.5, 63), ctrlLeft);
    drag (at (34.5, 59), ctrlLeft);
    release (at (34.5, 59), ctrlLeft);
    EXPECT_TRUE (roll->selection.selectedNoteIds.empty());
    EXPECT_FALSE (roll->gestures.selectionBoxVisible);

    press (at (20.5, 63), ctrlLeft);
    drag (at (24.5, 59), ctrlLeft);
    release (at (24.5, 59), ctrlLeft);
    EXPECT_EQ (roll->selection.selectedNoteIds.size(), 2u);
    EXPECT_TRUE (roll->gestures.selectionBoxVisible);
    EXPECT_EQ (store.getNotes().size(), 2u);
}

// The three notes have the same beats on different rows, so a press can hit just one of them. What
// changes from case to case is the selection before the press.
TEST_F (RollMouseWiring, AnEdgePressMakesItsNoteTheSelectionUnlessItBelongsToAGroup)
{
    store.replaceAll ({ plainNote (60, 1.0, 2.0), plainNote (62, 1.0, 2.0), plainNote (64, 1.0, 2.0) });
    roll->syncNotesFromModel();
    const auto notes = store.getNotes();
    const int a = notes[0].id, b = notes[1].id, c = notes[2].id;

    struct Case
    {
        const char* what;
        juce::Point<float> where;
        std::set<int> selectedBefore;
        std::set<int> selectedAfter;
    };
    // Each press lands 2 px inside an edge, where the edge is taken and not the body. A note
    // outside the selection replaces it, while a note in a selected group leaves the group as it
    // is.
    const Case cases[] = {
        { "start edge, nothing selected", at (1.0, 60) + juce::Point<float> (2.0f, 0.0f), {}, { a } },
        { "end edge of a note outside the selection", at (3.0, 60) - juce::Point<float> (2.0f, 0.0f), { b }, { a } },
        { "end edge of a lone selected note", at (3.0, 62) - juce::Point<float> (2.0f, 0.0f), { b }, { b } },
        { "start edge inside a group", at (1.0, 62) + juce::Point<float> (2.0f, 0.0f), { b, c }, { b, c } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        roll->selection.clear();
        roll->selection.selectedNoteIds = k.selectedBefore;
        // Gives the first selected note the focus, as a selection made by hand would have one. The
        // clear above already covers the case without notes.
        if (! k.selectedBefore.empty())
            roll->selection.selectedNoteId = *k.selectedBefore.begin();
        press (k.where);
        release (k.where);
        EXPECT_EQ (roll->selection.selectedNoteIds, k.selectedAfter);
        EXPECT_EQ (store.getNotes().size(), 3u);
    }
}
} // namespace

namespace
{
// Pixels of the hold's cyan (its ring and its segment markers) in a box around a point.
int holdCyanPixelsAround (PianoRollEditor& roll, juce::Point<float> centre, int halfSide)
{
    // Paints the whole roll into an image and counts the pixels with little red and much green and
    // blue. The box is 2 * halfSide + 1 pixels wide, so 13 for a point and 25 for the ring.
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
    {
        // The Graphics object is gone before the pixels are read, so the painting is finished by
        // then.
        juce::Graphics g (image);
        roll.paintEntireComponent (g, false);
    }
    int count = 0;
    for (int y = (int) centre.y - halfSide; y <= (int) centre.y + halfSide; ++y)
        for (int x = (int) centre.x - halfSide; x <= (int) centre.x + halfSide; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            count += (c.getRed() < 90 && c.getGreen() > 170 && c.getBlue() > 190) ? 1 : 0;
        }
    return count;
}

// Reads the hold from the painted picture at four moments: before the press, at 100 ms, at 350 ms
// and at 400 ms. The marks show from the press on, the ring from half of the 400 ms.
TEST_F (RollMouseWiring, AHeldPressShowsItsSegmentsPointsAndARingFillingUpUntilTheGrab)
{
    // Points at (beat 1, 60), (beat 3, 62) and (beat 5, 60).
    store.replaceAll ({ bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }) });
    roll->syncNotesFromModel();
    const auto pressAt = at (2.0, 61);
    const auto ring = pressAt + juce::Point<float> (16.0f, -16.0f); // beside the pointer
    const auto firstPoint = at (1.0, 60);

    // Nothing cyan may be there beforehand, or the count after the press would prove nothing.
    EXPECT_EQ (holdCyanPixelsAround (*roll, firstPoint, 6), 0);
    press (pressAt);
    EXPECT_GT (holdCyanPixelsAround (*roll, firstPoint, 6), 0) << "the held segment's points are marked";

    clock.advance (100.0);
    roll->updateHoldToGrab();
    EXPECT_EQ (holdCyanPixelsAround (*roll, ring, 12), 0) << "the ring shows from half way";
    // The total is now 350 ms, past the half at 200 and short of the grab at 400.
    clock.advance (250.0);
    roll->updateHoldToGrab();
    EXPECT_GT (holdCyanPixelsAround (*roll, ring, 12), 0);

    clock.advance (50.0);
    roll->updateHoldToGrab();
    EXPECT_EQ (holdCyanPixelsAround (*roll, ring, 12), 0) << "grabbed: the ring is gone";
    // The marks go together with the ring, since the grab takes the whole note and no longer a
    // segment.
    EXPECT_EQ (holdCyanPixelsAround (*roll, firstPoint, 6), 0);
    release (pressAt);
}
} // namespace

namespace
{
// Two Alt clicks 150 ms apart on the first segment, with both tools. They are sent as two single
// clicks, so the pair is recognised by the time between them and not by a click count.
TEST_F (RollMouseWiring, AltPressingASegmentTwiceQuicklyStraightensItWithThePointToolOnly)
{
    // Points at (beat 1, 60), (beat 3, 62) and (beat 5, 60); the first segment is curved.
    auto bent = bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } });
    // Both ends of the first segment get a handle towards each other, one semitone up.
    // Straightening has to clear the pair of them.
    bent.pitchPoints[0].handleOutX = 0.1;
    bent.pitchPoints[0].handleOutY = 1.0;
    bent.pitchPoints[1].handleInX = -0.1;
    bent.pitchPoints[1].handleInY = 1.0;
    const auto alt = withLeft (juce::ModifierKeys::altModifier);

    struct Case { int tool; bool straightened; };
    for (const auto c : { Case { PianoRollEditor::Tool::pencil, false }, Case { PianoRollEditor::Tool::point, true } })
    {
        SCOPED_TRACE (c.tool);
        store.replaceAll ({ bent });
        roll->syncNotesFromModel();
        roll->currentTool = c.tool;
        roll->selection.clear();
        const int id = store.getNotes()[0].id;
        const auto depth = store.undoDepth();

        // On the drawn curve at beat 2, clear of the points and handles.
        const juce::Point<float> onCurve (xOfBeat (2.0), yOfPitch (60.0 + store.findNote (id)->pitchOffsetAt (0.25)));
        press (onCurve, alt);
        release (onCurve, alt);
        clock.advance (150.0);
        press (onCurve, alt);
        release (onCurve, alt);

        const auto& points = store.findNote (id)->pitchPoints;
        // Holds when both heights are zero. One handle left would still bend the segment, so it
        // does not count as straightened.
        EXPECT_EQ (points[0].handleOutY == 0.0 && points[1].handleInY == 0.0, c.straightened);
        // A click that bends nothing leaves no step; the straightening is one.
        EXPECT_EQ (store.undoDepth(), depth + (c.straightened ? 1 : 0));
        EXPECT_EQ (store.getNotes().size(), 1u);
        // A long pause between the tools, so that the first press of the next pass is not taken
        // for the second of a quick pair.
        clock.advance (1000.0);
    }
}

// A plain click on a note's body is enough to copy its length to the default, without an edit or
// an undo step.
TEST_F (RollMouseWiring, APressedNotesLengthSizesTheNextNewNote)
{
    // Bodies clear of the edge zones: a 7 px note (7 / 60 beat) has 1 px of body between its
    // 3 px start zone and its end zone; a bent note's body, with the pencil and the point tool.
    struct Case { int tool; NoteData note; juce::Point<float> body; double next; };
    // The 7 px note is about 0.117 beat long and is remembered as 0.125. The press 3.5 px from its
    // start hits the one pixel of body, where the end zones would take hold of an edge.
    const Case cases[] = {
        { PianoRollEditor::Tool::pencil, plainNote (60, 10.0, 1.5), at (10.5, 60), 1.5 },
        { PianoRollEditor::Tool::pencil, plainNote (60, 10.0, 7.0 / 60.0), at (10.0, 60) + juce::Point<float> (3.5f, 0.0f), 0.125 },
        { PianoRollEditor::Tool::pencil, bentNote (60, 10.0, 2.5, { { 0.0, 0.0 }, { 1.0, 0.0 } }), at (11.0, 60), 2.5 },
        { PianoRollEditor::Tool::point, bentNote (60, 10.0, 2.5, { { 0.0, 0.0 }, { 1.0, 0.0 } }), at (11.0, 60), 2.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.next);
        store.replaceAll ({ c.note });
        roll->syncNotesFromModel();
        roll->selection.clear();
        roll->currentTool = c.tool;
        // Set back to 1.0, a length that none of the cases expects, so a press that changed
        // nothing would be noticed.
        roll->defaultNoteLength = 1.0;
        press (c.body);
        release (c.body);
        EXPECT_DOUBLE_EQ (roll->defaultNoteLength, c.next);
        EXPECT_EQ (store.undoDepth(), 0u);
    }
}
} // namespace

//=======================================================================
// What the painter lights while a drag lasts.
namespace
{
// Compares the same pixel before, during and after a drag that goes nowhere. The pointer stays on
// the point, so the difference can come from the light alone and not from a moved point.
TEST_F (RollMouseWiring, TheDraggedPitchPointIsLitOnlyWhileItsDragLasts)
{
    // Points at beats 1, 3 and 5; the middle one two semitones up.
    store.replaceAll ({ bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }) });
    roll->syncNotesFromModel();
    const auto point = at (3.0, 62.0);

    // A first click focuses the note, which draws it as focused from then on.
    click (point);
    // Taken after the first click, because the focus changes how the note is drawn; a picture from
    // before it would differ for that reason.
    const auto before = paintedPixel (*roll, point);
    press (point);
    drag (point);
    const auto during = paintedPixel (*roll, point);
    release (point);
    const auto after = paintedPixel (*roll, point);

    EXPECT_GT (during.getBrightness(), before.getBrightness());
    // Exactly the same colour again, so no trace of the drag remains in the picture.
    EXPECT_EQ (after, before);
}

// The card is closed by hand first, so that the test starts from a known state. The button's place
// is known only after a paint, which is what the two paints are for; their colour is not used.
TEST_F (RollMouseWiring, TheHelpButtonOpensTheHelpCardAndPressedAgainClosesIt)
{
    roll->helpCard.showHelpOverlay = false;
    paintedPixel (*roll, { 0.0f, 0.0f }); // lays the buttons out
    const auto button = roll->hitBoxes.helpButton.getCentre();
    ASSERT_FALSE (roll->hitBoxes.helpButton.isEmpty());

    click (button);
    EXPECT_TRUE (roll->helpCard.showHelpOverlay);
    // Paints again with the card open, as the screen would have done before a second click on the
    // same spot.
    paintedPixel (*roll, { 0.0f, 0.0f });
    click (button);
    EXPECT_FALSE (roll->helpCard.showHelpOverlay);
    EXPECT_TRUE (store.getNotes().empty()) << "the press never reaches the notes under the button";
}
} // namespace

namespace
{
// Runs the same sequence for two kinds of audition: press, Escape, release. After Escape the
// release still sends its two closing messages, but no note-off of its own before them.
TEST_F (RollMouseWiring, EscapeForgetsThePressesAuditionSoItsReleaseSendsNoNoteOff)
{
    // The processor silences everything on Escape; the release must not end a note afresh.
    store.createNote (64, 1.0, 2.0);
    roll->syncNotesFromModel();
    struct Row { const char* what; juce::Point<float> at; int note; };
    const Row rows[] = {
        { "the keyboard column", { 20.0f, yOfPitch (60) }, 60 },
        { "a note pressed with the pencil", at (2.0, 64), 64 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        link.queued.clear();
        press (r.at);
        // Searches the queue for the note-on, because the press queues other messages too, such as
        // the pitch wheel.
        const bool sounded = std::any_of (link.queued.begin(), link.queued.end(), [&r] (const juce::MidiMessage& m)
                                          { return m.isNoteOn() && m.getNoteNumber() == r.note; });
        // Without a sounding note there would be nothing to forget, and the check at the end would
        // pass for the wrong reason.
        ASSERT_TRUE (sounded);

        const int panics = link.panics;
        EXPECT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        // Exactly one call more than before. The count is compared with an earlier value because
        // the loop uses one link for both rows.
        EXPECT_EQ (link.panics, panics + 1);
        link.queued.clear();
        release (r.at);
        EXPECT_EQ (bytesOfAll (link.queued), (std::vector<std::vector<juce::uint8>> { allSoundOff, allNotesOff }));
    }
}

// Looks at single pixels of the ring. The clock is moved and the roll painted with no hold update
// in between, so the arc has to come from the time at the paint: 300 of 400 ms is three quarters.
TEST_F (RollMouseWiring, TheHoldRingGrowsClockwiseFromNineOClock)
{
    store.replaceAll ({ bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }) });
    roll->syncNotesFromModel();
    const auto p = at (2.0, 61);
    press (p);
    ASSERT_TRUE (roll->gestures.segmentHold.active);

    // Three quarters of the hold: the arc covers nine to six o'clock, clockwise over the top,
    // so the upper left and upper right of the ring are drawn in its cyan; the ring's centre
    // sits 16 px right of and above the press, radius 10.
    clock.advance (300.0);
    const juce::Point<float> centre { p.x + 16.0f, p.y - 16.0f };
    // 0.7071 is the cosine of 45 degrees, so going this far across and up from the centre leads to
    // the middle of a quarter of the ring, 10 px out.
    const float d = 10.0f * 0.7071f;
    // Blue minus red: high for cyan and near zero for grey. It is compared with the ground beside
    // the ring, so the test does not depend on the exact colours.
    const auto cyanness = [this] (juce::Point<float> q)
    {
        const auto c = paintedPixel (*roll, q);
        return (int) c.getBlue() - (int) c.getRed();
    };
    const int ground = cyanness (centre + juce::Point<float> (-16.0f, -16.0f)); // outside the ring
    EXPECT_GT (cyanness (centre + juce::Point<float> (-d, -d)), ground + 40) << "half past ten: the arc's first quarter";
    EXPECT_GT (cyanness (centre + juce::Point<float> (d, -d)), ground + 40) << "half past one";
    release (p);
}

// Chooses the design through the note menu and the editor's own buttons, and then undoes it with
// the keyboard.
TEST_F (RollMouseWiring, TheNoteDesignEditorsApplyIsOneUndoStep)
{
    const int id = store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();

    // An ASSERT inside the helper leaves just the helper. This wrapper ends the test as well, so
    // it does not go on without the editor open.
    ASSERT_NO_FATAL_FAILURE (chooseFromNoteMenu (at (2.0, 60), "Change Design..."));
    ASSERT_TRUE (roll->noteDesign.noteDesignEditorOpen);

    const auto notes = store.getNotes();
    NoteDesignContext ctx;
    // The context points to the local copy of the notes, which must therefore live until the
    // layout has been worked out.
    ctx.notes = &notes;
    ctx.width = roll->getWidth();
    ctx.height = roll->getHeight();
    const auto layout = NoteDesignEditor::layout (roll->noteDesign, ctx);
    click (layout.presets[4].getCentre());
    // Read after the preset was picked, so the one step counted below belongs to Apply and not to
    // the choice.
    const auto depth = store.undoDepth();
    click (layout.applyButton.getCentre());
    EXPECT_FALSE (roll->noteDesign.noteDesignEditorOpen);
    EXPECT_TRUE (store.findNote (id)->customColour);
    // Preset 4 was clicked and its first colour is expected in the note, so the layout's order and
    // the table's order have to agree.
    EXPECT_EQ (store.findNote (id)->colourA, NoteDesignEditor::designPresets[4].colourA);
    EXPECT_EQ (store.undoDepth(), depth + 1);

    // Sent as a key press and not by calling undo, so the shortcut's way through the editor is
    // tested too.
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0)));
    EXPECT_FALSE (store.findNote (id)->customColour) << "Ctrl+Z takes the applied colours back";
}
} // namespace
