// The undo steps of the mouse gestures as the piano roll runs them. Each row builds a small
// document in a fresh roll, does its gesture through the roll's own pointer, key and menu entry
// points, and checks the steps the gesture left against the table in UndoSteps.h; one undo per
// step must bring back exactly the notes before the gesture. A second table holds the presses
// that change nothing and so must leave no step at all.

#include "engine/InstanceRegistry.h"
#include "pianoroll/interaction/UndoSteps.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "pianoroll/view/RollPainting.h"
#include "settings/AppSettings.h"
#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"
#include "support/SharedNotes.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace
{
const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto middleButton = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);
const auto shiftLeft = withLeft (juce::ModifierKeys::shiftModifier);
const auto altLeft = withLeft (juce::ModifierKeys::altModifier);

// Registry keys for instances that exist only here: the registry compares them, never follows them.
KestreluneAudioProcessor* fakeKey (int& slot) { return reinterpret_cast<KestreluneAudioProcessor*> (&slot); }

// One piano roll over its own store (RollMouseWorld), built afresh for every row, with the
// instances a row registers taken out again.
struct RollWorld : RollMouseWorld
{
    // The registry is shared by the whole process, so a key left in it would show up as an extra
    // row in a later world's link panel, where the rows expect exactly one. The roll is destroyed
    // first, while its own key is still registered.
    ~RollWorld()
    {
        roll.reset();
        for (auto* key : registered)
            InstanceRegistry::getInstance().unregisterProcessor (key);
    }

    // The document of a row: the notes in order, the view re-read. Adding them takes no undo
    // step, so the gesture's steps are the whole history.
    std::vector<int> document (const NoteList& notes)
    {
        // Meant to be called once per world: a second call would add to the notes already stored
        // and take the snapshot again. The ids come back in the order of the notes, which the rows
        // rely on when they use ids[0] and ids[1].
        std::vector<int> ids;
        for (const auto& n : notes)
            ids.push_back (store.addNote (n));
        roll->syncNotesFromModel();
        // Taken after the adds, so the snapshot carries the ids the store gave out. The tests
        // compare ids as well, so an undo that brought a note back under another id would fail.
        before = store.getNotes();
        return ids;
    }

    // Writes the selection straight into the roll instead of clicking, so no gesture runs before
    // the one under test. Both the single id and the set are replaced.
    void select (int id)
    {
        roll->selection.selectedNoteId = id;
        roll->selection.selectedNoteIds = { id };
    }

    // Every drag event comes 20 ms after the one before.
    void drag (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The clock moves before the event is sent, so the roll sees the later time while handling
        // it. The call below names the base class because this method hides the one it forwards
        // to.
        clock.advance (20.0);
        RollMouseWorld::drag (p, mods);
    }
    // Pressed, dragged through the given points and released at the last one.
    void stroke (std::initializer_list<juce::Point<float>> path, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                 int clicks = 1)
    {
        // The path must hold at least one point, as the first is read unchecked. A path of one
        // point becomes a press and a release with no drag between them, which is how the rows
        // make a click.
        const auto first = *path.begin();
        juce::Point<float> last = first;
        press (first, mods, clicks);
        // Each point equal to the press point is skipped, wherever it stands in the path, so a
        // stroke cannot be led back to its start. The point is stored in last as it is sent, which
        // makes the release land where the final drag did.
        for (auto p : path)
            if (p != first)
                drag (last = p, mods);
        release (last, mods);
    }

    // The note menu of a right click in Context Menu mode, answered with one item.
    void chooseFromNoteMenu (juce::Point<float> on, int item)
    {
        // The mode lives in the shared settings, not in the roll, so it is set here and not
        // assumed from whatever ran before.
        AppSettings::getInstance().rightClickMode = RightClickMode::contextMenu;
        // Emptied first so that the count below covers this click alone.
        menus.clear();
        press (on, rightButton);
        release (on, rightButton);
        // A failed assertion returns from this helper only, which keeps menus[0] from being read
        // when no menu was opened; the row that called it carries on.
        ASSERT_EQ (menus.size(), 1u);
        menus[0].onResult (item);
    }

    // The open lane of a kind: where a point of the focused note's curve lies, where a velocity
    // stem is pressed.
    void openLane (int kind)
    {
        roll->lane.laneExpanded = true;
        roll->lane.laneKind = kind;
    }
    juce::Rectangle<float> laneContent() const
    {
        return ExpressionLane::contentBounds (roll->lane, roll->getWidth(), roll->getHeight());
    }
    // The time t is a fraction of the note's length, so 0.5 on a note from beat 1 with length 4 is
    // beat 1 + 0.5 * 4 = 3. The note must exist, since the lookup is used unchecked.
    juce::Point<float> lanePoint (int id, double t, double value) const
    {
        const auto n = store.findNote (id);
        return { roll->beatToX (n->startBeat + t * n->lengthBeats), ExpressionLane::valueToY (value, laneContent()) };
    }
    // The note as the document's only note, selected and so focused in the open pressure lane.
    int pressureLaneNote (const NoteData& note)
    {
        const int id = document ({ note })[0];
        select (id);
        openLane (ExpressionLaneState::pressure);
        return id;
    }
    // The pressed note below as the focused note of the open pressure lane, its middle point
    // with a level out-handle a tenth of the note long; answers where that handle ends.
    juce::Point<float> laneHandleOfPressedNote();

    // A stem stands at its note's start beat, so a note from beat 3 is reached with beat 3.
    // Velocities have their own scale in the lane, separate from the curve values of lanePoint.
    juce::Point<float> velocityAt (double beat, int velocity) const
    {
        return { roll->beatToX (beat), ExpressionLane::velocityToY (velocity, laneContent()) };
    }

    // The address of the slot is the instance's identity and its value is never read. Each key is
    // also remembered, because the destructor unregisters only what is in that list.
    KestreluneAudioProcessor* registerInstance (int& slot)
    {
        InstanceRegistry::getInstance().registerProcessor (fakeKey (slot));
        registered.push_back (fakeKey (slot));
        return fakeKey (slot);
    }

    std::vector<KestreluneAudioProcessor*> registered;
    // Two slots give two different addresses, enough for the roll's own instance and one other to
    // be registered side by side.
    int selfSlot = 0, otherSlot = 0;
    NoteList before; // the document as built, before the gesture
};

// A note from beat 1 to 3 whose curve rises two semitones to its middle point (beat 2, drawn on
// row 62) and falls back; the middle point's handles reach a quarter of the note either side.
NoteData peakNote (bool withHandles)
{
    auto n = bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } });
    if (withHandles)
    {
        // Handle reach is a fraction of the note's length: 0.25 of 2 beats is half a beat, so the
        // out-handle of the point at beat 2 ends at beat 2.5. The handle rows press exactly there.
        n.pitchPoints[1].handleInX = -0.25;
        n.pitchPoints[1].handleOutX = 0.25;
    }
    return n;
}

// A note from beat 1 to 3 whose curve rises straight from 0 to 2: its middle (beat 2) is drawn
// on row 61, away from both points.
NoteData rampNote() { return bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }); }

// A note from beat 1 to 5 with a pressure curve 0.2, 0.5 (at its middle), 0.2.
NoteData pressedNote()
{
    // With a length of 4 beats the middle point lies at beat 3, and time 0.75 is beat 4.
    auto n = plainNote (60, 1.0, 4.0);
    n.pressurePoints = { pt (0.0, 0.2), pt (0.5, 0.5), pt (1.0, 0.2) };
    return n;
}

// Defined outside the struct because it calls pressedNote, which is declared only after RollWorld.
juce::Point<float> RollWorld::laneHandleOfPressedNote()
{
    auto n = pressedNote();
    // Set before the note enters the store, so the handle belongs to the snapshot and costs no
    // undo step.
    n.pressurePoints[1].handleOutX = 0.1;
    const int id = pressureLaneNote (n);
    // The handle's 0.1 of the length is 0.1 * 4 = 0.4 beat, turned into pixels to the right of the
    // point. It has no vertical part, so the y stays that of level 0.5.
    return lanePoint (id, 0.5, 0.5).translated (0.1f * roll->getPixelsPerBeat() * (float) n.lengthBeats, 0.0f);
}

// One gesture to try. The run function builds its own document and performs the gesture in the
// world it is given, while the undo checks stay with the test that loops over the rows. Several
// rows may share one gesture name when it can be started in different ways.
struct Row
{
    const char* gesture; // as UndoSteps::table names it
    // Goes only into the failure trace, to tell apart rows of the same gesture.
    const char* how;
    std::function<void (RollWorld&)> run;
};

// Finds a table entry by the text of its name and answers nullptr for an unknown one. The callers
// check for that, so a gesture renamed in the table fails loudly instead of being skipped.
const UndoSteps::Row* tableRow (const std::string& gesture)
{
    for (const auto& row : UndoSteps::table)
        if (gesture == row.gesture)
            return &row;
    return nullptr;
}

// Every gesture of the table not already driven through the roll by another test, done once so
// that it changes the notes.
const std::vector<Row>& changingGestures()
{
    // Built once and shared by the test that runs the rows and the one that only reads their
    // names. The lambdas capture nothing, so a row's state lives in the world passed to it.
    static const std::vector<Row> rows {
        { "point move", "the pencil drags the middle point of a curve two rows up", [] (RollWorld& w)
          {
              w.document ({ peakNote (false) });
              w.stroke ({ at (2.0, 62), at (2.0, 63), at (2.25, 64) });
              // The point starts at value 2 and is dragged from row 62 to row 64, so more than 3
              // means it rose by over one semitone.
              EXPECT_GT (w.store.getNotes()[0].pitchPoints[1].value, 3.0);
          } },
        { "handle drag", "the pencil drags a point's out-handle up", [] (RollWorld& w)
          {
              w.document ({ peakNote (true) });
              const juce::Point<float> handle (xOfBeat (2.5), yOfPitch (62));
              // Screen y grows downward, so the negative offsets pull the handle up.
              w.stroke ({ handle, handle.translated (10.0f, -20.0f), handle.translated (20.0f, -40.0f) });
              const auto middle = w.store.getNotes()[0].pitchPoints[1];
              // The point itself must stay at 2; otherwise the stroke would have caught the point
              // and not its handle.
              EXPECT_DOUBLE_EQ (middle.value, 2.0);
              EXPECT_GT (middle.handleOutY, 1.5);
          } },
        { "segment bend", "Alt and the pencil bend the middle of a straight segment", [] (RollWorld& w)
          {
              w.document ({ rampNote() });
              w.stroke ({ at (2.0, 61), at (2.0, 62), at (2.0, 64) }, altLeft);
              // The ramp starts without handles, and a bend shows as handles on the point where
              // the segment begins. A move of the whole note would leave none there.
              EXPECT_TRUE (w.store.getNotes()[0].pitchPoints[0].hasHandles()) << "bent, not moved";
          } },
        { "segment bend", "the middle button bends the middle of a straight segment", [] (RollWorld& w)
          {
              w.document ({ rampNote() });
              w.stroke ({ at (2.0, 61), at (2.0, 62), at (2.0, 64) }, middleButton);
              EXPECT_TRUE (w.store.getNotes()[0].pitchPoints[0].hasHandles()) << "bent, not panned";
          } },
        { "trim", "the pencil drags a plain note's end two beats on", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 2.0) });
              // Two pixels inside the end, so the press still falls on the note. The drag to beat
              // 5 then gives a length of 5 - 1 = 4.
              const juce::Point<float> end (xOfBeat (3.0) - 2.0f, yOfPitch (60));
              w.stroke ({ end, at (4.0, 60), at (5.0, 60) });
              EXPECT_DOUBLE_EQ (w.store.getNotes()[0].lengthBeats, 4.0);
          } },
        { "selection move and scale", "the pencil's selection box stretched by its right handle", [] (RollWorld& w)
          {
              const auto ids = w.document ({ plainNote (60, 1.0, 1.0), plainNote (62, 3.0, 1.0) });
              // Selection and box are set by hand, so the only gesture the roll sees is the
              // stretch.
              w.roll->selection.selectedNoteId = ids[0];
              w.roll->selection.selectedNoteIds = { ids[0], ids[1] };
              w.roll->gestures.selectionBoxVisible = true;
              // The box spans beats 1..4 and rows 60..62; its right handle sits at beat 4, row 61.
              w.stroke ({ at (4.0, 61), at (5.5, 61), at (7.0, 61) });
              const auto notes = w.store.getNotes();
              // The right handle goes from beat 4 to 7 while the left edge stays at beat 1, so 3
              // beats become 6 and everything doubles. The second note starts at 1 + (3 - 1) * 2 =
              // 5 and its length of 1 becomes 2.
              EXPECT_DOUBLE_EQ (notes[1].startBeat, 5.0);
              EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 2.0);
          } },
        { "cut", "the cut tool's line across two notes at once", [] (RollWorld& w)
          {
              const auto ids = w.document ({ plainNote (60, 1.0, 2.0), plainNote (62, 1.0, 2.0) });
              // Only the upper note is selected, yet the line must split both, which makes four
              // pieces in the end.
              w.select (ids[1]);
              w.roll->currentTool = PianoRollEditor::Tool::cut;
              w.stroke ({ at (2.0, 63), at (2.0, 61), at (2.0, 59) });
              EXPECT_EQ (w.store.getNotes().size(), 4u);
          } },
        { "ghost painting", "a right double click paints the first note's new state over the next", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 1.0), plainNote (60, 3.0, 1.0) });
              // The notes cover beats 1 to 2 and 3 to 4, so the middle point of the path crosses
              // the gap and the painting must carry on over it. The 2 makes the press count as a
              // double click.
              w.stroke ({ at (1.5, 60), at (2.5, 60), at (3.5, 60) }, rightButton, 2);
              for (const auto& n : w.store.getNotes())
                  EXPECT_TRUE (n.ghosted);
          } },
        { "lane point, group and handle drags", "a pressure point dragged in the open lane", [] (RollWorld& w)
          {
              const int id = w.pressureLaneNote (pressedNote());
              w.stroke ({ w.lanePoint (id, 0.5, 0.5), w.lanePoint (id, 0.6, 0.7), w.lanePoint (id, 0.75, 0.75) });
              // Still three points, so the press moved one and did not add one. It ends between
              // its neighbours at 0.5 and 1.0 of the old curve, which keeps it at index 1.
              ASSERT_EQ (w.store.findNote (id)->pressurePoints.size(), 3u);
              EXPECT_DOUBLE_EQ (w.store.findNote (id)->pressurePoints[1].time, 0.75);
          } },
        { "lane point, group and handle drags", "a press on the lane's empty content adds a point and drags it", [] (RollWorld& w)
          {
              const int id = w.pressureLaneNote (pressedNote());
              // At time 0.25 the curve lies between 0.2 and 0.5, so a press at level 0.75 is clear
              // of the curve and its points. The added point and its drag must be undone together.
              w.stroke ({ w.lanePoint (id, 0.25, 0.75), w.lanePoint (id, 0.3, 1.0) });
              EXPECT_EQ (w.store.findNote (id)->pressurePoints.size(), 4u);
          } },
        { "lane point, group and handle drags", "two selected pressure points dragged together", [] (RollWorld& w)
          {
              const int id = w.pressureLaneNote (pressedNote());
              selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 0, 1 });
              w.stroke ({ w.lanePoint (id, 0.5, 0.5), w.lanePoint (id, 0.5, 0.6), w.lanePoint (id, 0.5, 0.75) });
              const auto& pressure = w.store.findNote (id)->pressurePoints;
              // The grabbed point rises from 0.5 to 0.75, and the other selected one gains the
              // same 0.25, from 0.2 to 0.45. Both levels come from pixel positions, hence the
              // tolerance; the unselected third point is compared exactly because it must not be
              // touched.
              EXPECT_NEAR (pressure[0].value, 0.45, 0.01);
              EXPECT_NEAR (pressure[1].value, 0.75, 0.01);
              EXPECT_DOUBLE_EQ (pressure[2].value, 0.2);
          } },
        { "lane point, group and handle drags", "Alt pulls new handles out of a pressure point", [] (RollWorld& w)
          {
              const int id = w.pressureLaneNote (pressedNote());
              const auto point = w.lanePoint (id, 0.5, 0.5);
              // Well beyond the 5 pixel drag that the other table expects to pull out nothing.
              w.stroke ({ point, point.translated (-4.0f, 0.0f), point.translated (-32.0f, -24.0f) }, altLeft);
              EXPECT_TRUE (w.store.findNote (id)->pressurePoints[1].hasHandles());
          } },
        { "lane point, group and handle drags", "a pressure point's out-handle dragged up", [] (RollWorld& w)
          {
              const auto handle = w.laneHandleOfPressedNote();
              w.stroke ({ handle, handle.translated (4.0f, -12.0f), handle.translated (8.0f, -24.0f) });
              // The handle starts level, so an upward reach can only come from this drag.
              EXPECT_GT (w.store.getNotes()[0].pressurePoints[1].handleOutY, 0.1);
          } },
        { "lane point, group and handle drags", "a velocity stroke from one stem across the next", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 1.0), plainNote (62, 3.0, 1.0) });
              w.openLane (ExpressionLaneState::velocity);
              // Beat 2 has no stem, and the stroke passes it on the way to beat 3. Each stem takes
              // the velocity drawn at its own beat, 30 and 70, within one step for pixel rounding.
              w.stroke ({ w.velocityAt (1.0, 30), w.velocityAt (2.0, 50), w.velocityAt (3.0, 70) });
              const auto notes = w.store.getNotes();
              EXPECT_NEAR (notes[0].velocity, 30, 1);
              EXPECT_NEAR (notes[1].velocity, 70, 1);
          } },
        { "Shift copy of a note or selection", "Shift and the pencil drag a copy of a note two beats on", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 2.0) });
              w.stroke ({ at (2.0, 60), at (2.5, 60), at (4.0, 60) }, shiftLeft);
              const auto notes = w.store.getNotes();
              ASSERT_EQ (notes.size(), 2u);
              // Adding the two starts avoids relying on the order in which the store lists the
              // original and its copy.
              EXPECT_DOUBLE_EQ (notes[0].startBeat + notes[1].startBeat, 1.0 + 3.0) << "the original stays";
              // The same press without a drag adds a pitch point, as the Shift-click row shows, so
              // the drag must not leave one behind.
              EXPECT_TRUE (notes[0].pitchPoints.empty() && notes[1].pitchPoints.empty()) << "a copy adds no point";
          } },
        { "right-button erase painting", "a right drag from empty ground across a bent and a plain note", [] (RollWorld& w)
          {
              const auto ids = w.document ({ peakNote (false), plainNote (64, 4.0, 1.0) });
              w.select (ids[0]);
              // The bent note is met at beat 2 on row 62, where its curve is drawn, and not on its
              // own row 60. The press is before both notes, so erasing starts from empty ground.
              w.stroke ({ at (0.5, 60), at (2.0, 62), at (4.5, 64) }, rightButton);
              EXPECT_TRUE (w.store.getNotes().empty());
          } },
        { "link merge drop", "another instance's notes carried from the link panel onto the notes", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 1.0) });
              auto* self = w.registerInstance (w.selfSlot);
              auto* other = w.registerInstance (w.otherSlot);
              // Tells the roll which key is its own, so that the panel can offer the other
              // instance.
              w.roll->attachProcessor (w.link, self, nullptr);
              InstanceRegistry::getInstance().publishNotes (other, sharedNotesOf ({ rampNote(), plainNote (67, 6.0, 2.0) }));
              w.roll->openPanel (PianoRollEditor::Panel::link);
              const auto layout = layoutLinkPanel (w.roll->getWidth(), InstanceRegistry::getInstance().getInstanceSummaries (self));
              // Two instances are registered but the roll's own is left out, so one row remains.
              // The assertion also guards the access to rows[0].
              ASSERT_EQ (layout.rows.size(), 1u);
              // The row's mini preview, 68 x 32 px, 92 px from the panel's right edge.
              const auto& row = layout.rows[0].second;
              const juce::Point<float> preview (layout.panel.getRight() - 92.0f + 34.0f, row.getY() + 22.0f);
              w.stroke ({ preview, at (10.0, 55), at (12.0, 50) });
              // One note of its own plus the two published by the other instance.
              EXPECT_EQ (w.store.getNotes().size(), 3u);
          } },
        { "quick delete of a pitch point", "a short right click on the middle point in Quick Delete mode", [] (RollWorld& w)
          {
              w.document ({ peakNote (false) });
              AppSettings::getInstance().rightClickMode = RightClickMode::quickDelete;
              w.press (at (2.0, 62), rightButton);
              w.clock.advance (100.0);
              // The long-press check is run by hand at 100 ms, too early for the hold to count, so
              // the release that follows is still a short click.
              w.roll->processPendingLongPress();
              w.release (at (2.0, 62), rightButton);
              EXPECT_EQ (w.store.getNotes()[0].pitchPoints.size(), 2u);
          } },
        { "Shift-click point", "Shift and the pencil click a plain note's middle", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 2.0) });
              w.stroke ({ at (2.0, 60.25) }, shiftLeft);
              // A path of one point is a click, so no copy is made and the note count stays at
              // one.
              ASSERT_EQ (w.store.getNotes().size(), 1u);
              EXPECT_FALSE (w.store.getNotes()[0].pitchPoints.empty());
          } },
        { "curve-end click", "a click on a selected bent note's curve-end handle", [] (RollWorld& w)
          {
              const int id = w.document ({ rampNote() })[0];
              w.select (id);
              // The ramp ends at beat 3 on row 60 + 2 = 62, and its handle is pressed 12 pixels to
              // the right of that. Without a drag the note is not trimmed.
              w.stroke ({ { xOfBeat (3.0) + 12.0f, yOfPitch (62) } });
              EXPECT_EQ (w.store.getNotes().size(), 2u) << "a new note where the click landed";
          } },
        { "middle-click handle reset", "a middle click on a point with handles", [] (RollWorld& w)
          {
              w.document ({ peakNote (true) });
              w.stroke ({ at (2.0, 62) }, middleButton);
              EXPECT_FALSE (w.store.getNotes()[0].pitchPoints[1].hasHandles());
          } },
        { "Delete or Backspace on notes or points", "Delete with two pitch points selected by the point tool", [] (RollWorld& w)
          {
              const auto ids = w.document ({ peakNote (false), rampNote() });
              w.roll->currentTool = PianoRollEditor::Tool::point;
              // One point in each of two notes, so a single key press has to edit both. The curves
              // shrink from 3 points to 2 and from 2 to 1, and the notes themselves stay.
              selectPitchPoints (w.roll->selection, w.roll->noteStore, { { ids[0], 1 }, { ids[1], 1 } });
              EXPECT_TRUE (w.roll->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
              EXPECT_EQ (w.store.findNote (ids[0])->pitchPoints.size(), 2u);
              EXPECT_EQ (w.store.findNote (ids[1])->pitchPoints.size(), 1u);
          } },
        { "Reset Color", "the note menu of a coloured note", [] (RollWorld& w)
          {
              auto coloured = plainNote (60, 1.0, 2.0);
              coloured.customColour = true;
              coloured.colourA = coloured.colourB = 0xffff0000u;
              w.document ({ coloured });
              w.chooseFromNoteMenu (at (2.0, 60), NoteMenuItem::resetColour);
              EXPECT_FALSE (w.store.getNotes()[0].customColour);
          } },
    };
    return rows;
}

// The rows whose roll-driven test lives elsewhere, with the test that drives it.
const std::map<std::string, const char*>& coveredElsewhere()
{
    // Keyed by the gesture's name in the table; the test name is only printed when a gesture turns
    // up in both lists. One test may stand for two gestures, as the stamp test does here.
    static const std::map<std::string, const char*> tests {
        { "new note drag", "RollMouseWiring.PencilOnAnEmptyRowDrawsMovesAndReleasesAsOneUndoStep" },
        { "note move", "RollMouseWiring.TheStampToolPlacesTheCurrentChordAtTheReleaseInOneUndoStep" },
        { "brush stroke", "RollMouseWiring.ABrushStrokeBecomesOneSelectedBentNoteInOneUndoStep" },
        { "curve-end handle drag", "RollMouseWiring.DraggingASelectedBentNotesCurveEndHandleTrimsItsEndInOneStep" },
        { "stamp chord", "RollMouseWiring.TheStampToolPlacesTheCurrentChordAtTheReleaseInOneUndoStep" },
        { "perform take", "RollMouseWiring.APerformTakeWhilePlayingStoresOneNoteInOneStep" },
        { "quick delete of a note", "RollMouseWiring.QuickDeleteBefore250MsDeletesAndAtTheHoldOpensOneNoteMenu" },
    };
    return tests;
}

TEST (UndoStepsTable, EveryGestureThatChangesTheNotesLeavesItsStepsAndOneUndoEach)
{
    for (const auto& row : changingGestures())
    {
        SCOPED_TRACE (std::string (row.gesture) + ": " + row.how);
        const auto* expected = tableRow (row.gesture);
        // Stops the whole test, not just this row, because the entry is read further down.
        ASSERT_NE (expected, nullptr) << "not a gesture of the table";

        // Built inside the loop, so its history starts empty and its registry keys are gone before
        // the next row begins.
        RollWorld w;
        row.run (w);
        // Without a real change the comparison after the undos would hold and prove nothing.
        EXPECT_FALSE (sameNotes (w.store.getNotes(), w.before, CompareIds::yes)) << "the gesture changed nothing";
        EXPECT_EQ ((int) w.store.undoDepth(), expected->steps);
        // Undone through the roll and not the store, exactly as often as the table says: a gesture
        // with too few or too many steps would already have failed the depth check above.
        for (int i = 0; i < expected->steps; ++i)
            w.roll->undo();
        EXPECT_TRUE (sameNotes (w.store.getNotes(), w.before, CompareIds::yes));
    }
}

// Presses that arm a gesture of the table and are released without changing anything.
TEST (UndoStepsTable, APressThatChangesNothingLeavesNoStep)
{
    // Kept out of changingGestures on purpose: a press that does nothing must not count as driving
    // its gesture in the last test.
    const std::vector<Row> rows {
        { "handle drag", "the pencil clicks a point's out-handle", [] (RollWorld& w)
          {
              w.document ({ peakNote (true) });
              w.stroke ({ { xOfBeat (2.5), yOfPitch (62) } });
          } },
        { "segment bend", "Alt and the pencil click a straight segment", [] (RollWorld& w)
          {
              w.document ({ rampNote() });
              w.stroke ({ at (2.0, 61) }, altLeft);
          } },
        { "segment bend", "the middle button clicks a straight segment", [] (RollWorld& w)
          {
              w.document ({ rampNote() });
              w.stroke ({ at (2.0, 61) }, middleButton);
          } },
        { "selection move and scale", "the pencil clicks its selection box's handle", [] (RollWorld& w)
          {
              const auto ids = w.document ({ plainNote (60, 1.0, 1.0), plainNote (62, 3.0, 1.0) });
              w.roll->selection.selectedNoteIds = { ids[0], ids[1] };
              w.roll->gestures.selectionBoxVisible = true;
              w.stroke ({ at (4.0, 61) });
          } },
        { "ghost painting", "a right double click on empty ground dragged across no note", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 1.0) });
              // The only note covers beats 1 to 2, and the whole path lies beyond beat 4, so there
              // is nothing to paint.
              w.stroke ({ at (4.5, 60), at (5.5, 60), at (6.5, 62) }, rightButton, 2);
          } },
        { "cut", "the cut tool's click, a line of no length", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 2.0) });
              w.roll->currentTool = PianoRollEditor::Tool::cut;
              // The click lands on the note itself, but with press and release at one spot the
              // line crosses nothing.
              w.stroke ({ at (2.0, 60) });
          } },
        { "Delete or Backspace on notes or points", "Delete and Backspace with nothing selected", [] (RollWorld& w)
          {
              w.document ({ peakNote (false) });
              w.roll->selection.clear();
              // Delete is sent under the roll's starting tool and Backspace under the point tool,
              // so with an empty selection neither a note nor a point may go.
              w.roll->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
              w.roll->currentTool = PianoRollEditor::Tool::point;
              w.roll->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
          } },
        { "trim", "the pencil clicks a plain note's end", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 2.0) });
              // The same spot as in the trim row of the other table, released without a drag.
              w.stroke ({ { xOfBeat (3.0) - 2.0f, yOfPitch (60) } });
          } },
        { "middle-click handle reset", "a middle click on a point without handles", [] (RollWorld& w)
          {
              w.document ({ peakNote (false) });
              w.stroke ({ at (2.0, 62) }, middleButton);
          } },
        { "lane point, group and handle drags", "a click on a pressure point", [] (RollWorld& w)
          {
              const int id = w.pressureLaneNote (pressedNote());
              w.stroke ({ w.lanePoint (id, 0.5, 0.5) });
          } },
        { "lane point, group and handle drags", "a click on one of two selected pressure points", [] (RollWorld& w)
          {
              const int id = w.pressureLaneNote (pressedNote());
              selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 0, 1 });
              w.stroke ({ w.lanePoint (id, 0.5, 0.5) });
          } },
        { "lane point, group and handle drags", "a click on a pressure point's handle", [] (RollWorld& w)
          {
              // The handle is already part of the built document, so a click on it has nothing to
              // add.
              w.stroke ({ w.laneHandleOfPressedNote() });
          } },
        { "lane point, group and handle drags", "Alt and a drag shorter than new handles need", [] (RollWorld& w)
          {
              const int id = w.pressureLaneNote (pressedNote());
              const auto point = w.lanePoint (id, 0.5, 0.5);
              w.stroke ({ point, point.translated (-5.0f, 0.0f) }, altLeft);
          } },
        { "lane point, group and handle drags", "a click on a velocity stem at its own velocity", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 1.0) });
              w.openLane (ExpressionLaneState::velocity);
              // A press on a stem sets the velocity under the pointer, and here that is the 100
              // the note already has. Setting an equal value must not count as an edit.
              w.stroke ({ w.velocityAt (1.0, 100) });
          } },
        { "link merge drop", "the carried notes dropped back outside the note area", [] (RollWorld& w)
          {
              w.document ({ plainNote (60, 1.0, 1.0) });
              auto* self = w.registerInstance (w.selfSlot);
              auto* other = w.registerInstance (w.otherSlot);
              w.roll->attachProcessor (w.link, self, nullptr);
              InstanceRegistry::getInstance().publishNotes (other, sharedNotesOf ({ plainNote (67, 6.0, 2.0) }));
              w.roll->openPanel (PianoRollEditor::Panel::link);
              const auto layout = layoutLinkPanel (w.roll->getWidth(), InstanceRegistry::getInstance().getInstanceSummaries (self));
              ASSERT_EQ (layout.rows.size(), 1u);
              const auto& row = layout.rows[0].second;
              const juce::Point<float> preview (layout.panel.getRight() - 92.0f + 34.0f, row.getY() + 22.0f);
              // The notes are first carried over the note area and then dropped at a raw pixel
              // position outside it, so passing over the area alone must not merge them.
              w.stroke ({ preview, at (10.0, 55), { 20.0f, 300.0f } });
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.gesture) + ": " + row.how);
        ASSERT_NE (tableRow (row.gesture), nullptr) << "not a gesture of the table";
        RollWorld w;
        row.run (w);
        // Both checks are needed: an edit made without a step would pass the depth check, and a
        // step that changed nothing would pass the comparison.
        EXPECT_TRUE (sameNotes (w.store.getNotes(), w.before, CompareIds::yes));
        EXPECT_EQ (w.store.undoDepth(), 0u);
    }
}

// Keeps the table and the two lists in agreement without running a gesture. A gesture added to the
// table fails here until a row drives it or coveredElsewhere names its test.
TEST (UndoStepsTable, EveryRowOfTheTableIsDrivenThroughTheRoll)
{
    std::set<std::string> driven;
    for (const auto& row : changingGestures())
        driven.insert (row.gesture);
    for (const auto& [gesture, test] : coveredElsewhere())
    {
        // Catches an entry whose gesture has been renamed or removed in the table. Names in
        // changingGestures are checked in the same way by the test that runs them.
        EXPECT_NE (tableRow (gesture), nullptr) << gesture;
        // A gesture belongs to one list only, so once it gets a row here its entry in
        // coveredElsewhere has to go.
        EXPECT_EQ (driven.count (gesture), 0u) << gesture << " is also driven by " << test;
    }
    // The reverse direction: starting from the table, each gesture must be found in at least one
    // of the lists.
    for (const auto& row : UndoSteps::table)
        EXPECT_TRUE (driven.count (row.gesture) != 0 || coveredElsewhere().count (row.gesture) != 0) << row.gesture;
}
} // namespace
