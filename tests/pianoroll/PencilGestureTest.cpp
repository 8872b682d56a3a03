/*
 * Runs the piano roll's mouse gestures straight against a note store, without an editor component.
 * A gesture object takes a press, then drags, then in some cases a release; the tests check the
 * notes, the selection, the preview MIDI put in a fake link's queue, and the number of undo steps.
 * Positions come from the handy view, where 60 px is a beat and 20 px a semitone. The last test
 * plays gestures against the table of undo steps, each in a world of its own.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/CutTool.h"
#include "pianoroll/interaction/DeferredGestures.h"
#include "pianoroll/interaction/HeaderAndRuler.h"
#include "pianoroll/interaction/NoteActions.h"
#include "pianoroll/interaction/PencilGestures.h"
#include "pianoroll/interaction/PerformTake.h"
#include "pianoroll/interaction/PitchCurveDrags.h"
#include "pianoroll/interaction/StampPlacement.h"
#include "pianoroll/interaction/TrimDrag.h"
#include "pianoroll/interaction/UndoSteps.h"
#include "support/FakeProcessorLink.h"
#include "support/NoteEquality.h"
#include "tests/support/ManualPianoRollClock.h"

#include <gtest/gtest.h>

namespace
{
// Raw bytes let a queued message be compared with a written status byte and data, such as 0x9F,
// 64, 80.
std::vector<uint8_t> bytes (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

TEST (PencilGesture, NewNotePressDragResizeReleaseAndOneUndo)
{
    NoteStore store;
    FakeProcessorLink link;
    Audition audition;
    audition.link = &link;
    EditSelection selection;
    const auto view = handyView();
    // Adding a note directly to the store leaves no undo step, so setting up does not disturb the
    // step counts checked later.
    store.addNote (plainNote (40, 0.0, 1.0));
    const auto before = store.getNotes();

    NewNoteDrag gesture;
    const juce::Point<float> press (xOfBeat (2.1), yOfPitch (64));
    ASSERT_TRUE (gesture.press (store, store.getNotes(), view, pointer (press.x, press.y), 1.5, selection, audition));

    auto note = store.findNote (gesture.noteId);
    ASSERT_NE (note, nullptr);
    EXPECT_EQ (note->noteNumber, 64);
    EXPECT_DOUBLE_EQ (note->startBeat, 2.0); // snapped to the quarter-beat grid
    EXPECT_DOUBLE_EQ (note->lengthBeats, 1.5);
    EXPECT_EQ (selection.selectedNoteId, gesture.noteId);
    EXPECT_EQ (selection.selectedNoteIds, std::set<int> { gesture.noteId });
    ASSERT_EQ (link.queued.size(), 2u);
    // The preview runs on channel 16, the F in the status bytes. The pitch wheel is centred (8192)
    // before the note-on, so the preview starts unbent.
    EXPECT_EQ (bytes (link.queued[0]), bytes (juce::MidiMessage::pitchWheel (16, 8192)));
    EXPECT_EQ (bytes (link.queued[1]), (std::vector<uint8_t> { 0x9F, 64, 80 }));

    gesture.drag (store, view, pointer (xOfBeat (3.05), yOfPitch (66), juce::ModifierKeys::leftButtonModifier, press), audition);
    note = store.findNote (gesture.noteId);
    EXPECT_EQ (note->noteNumber, 66);
    EXPECT_DOUBLE_EQ (note->startBeat, 3.0);
    // The new pitch adds three messages: the note-off for 64 comes first and the note-on for 66
    // last, so the two previews do not overlap.
    ASSERT_EQ (link.queued.size(), 5u);
    EXPECT_EQ (bytes (link.queued[2]), (std::vector<uint8_t> { 0x8F, 64, 0 }));
    EXPECT_EQ (bytes (link.queued[4]), (std::vector<uint8_t> { 0x9F, 66, 80 }));

    // With Alt held the same drag resizes instead of moving. The quarter beat nearest to 5.4 is
    // 5.5, which is 2.5 beats after the start at 3.0.
    gesture.drag (store, view, pointer (xOfBeat (5.4), yOfPitch (66), withLeft (juce::ModifierKeys::altModifier), press), audition);
    EXPECT_DOUBLE_EQ (store.findNote (gesture.noteId)->lengthBeats, 2.5);

    link.queued.clear();
    audition.releaseAll();
    // Other messages may come first, so only the last two are checked: controller 0x78 (all sound
    // off) and then 0x7B (all notes off), on channel 16.
    ASSERT_GE (link.queued.size(), 2u);
    EXPECT_EQ (bytes (link.queued[link.queued.size() - 2]), (std::vector<uint8_t> { 0xBF, 0x78, 0x00 }));
    EXPECT_EQ (bytes (link.queued.back()), (std::vector<uint8_t> { 0xBF, 0x7B, 0x00 }));
    // The release hands back the note's final length, 2.5 after the resize, not the 1.5 passed in.
    EXPECT_DOUBLE_EQ (gesture.release (store, 1.5), 2.5);

    // Press, move and resize share one step, so a single undo removes the new note and leaves the
    // first one with its id unchanged.
    EXPECT_EQ (store.undoDepth(), 1u);
    store.undo();
    EXPECT_EQ (store.getNotes().size(), before.size());
    EXPECT_TRUE (sameNote (store.getNotes()[0], before[0], CompareIds::yes));
}

TEST (PencilGesture, OccupiedRowRefusesTheNote)
{
    NoteStore store;
    Audition audition;
    EditSelection selection;
    store.addNote (plainNote (64, 0.0, 4.0));
    NewNoteDrag gesture;
    // Beat 2 lies inside the note that fills beats 0 to 4 of row 64. The press is refused before
    // anything is written, so there is neither a note nor an undo step.
    EXPECT_FALSE (gesture.press (store, store.getNotes(), handyView(), pointer (xOfBeat (2.0), yOfPitch (64)), 1.0, selection, audition));
    EXPECT_EQ (store.getNotes().size(), 1u);
    EXPECT_EQ (store.undoDepth(), 0u);
}

TEST (PencilGesture, ReleaseWithoutAProcessorStaysSilent)
{
    // No link is set here, so releasing has nowhere to send its messages but must still clear the
    // previewed pitch to -1.
    Audition audition;
    audition.dragPreviewNote = 60;
    audition.dragPreviewPitch = 61;
    audition.releaseAll();
    EXPECT_EQ (audition.dragPreviewPitch, -1);
}

TEST (NoteMove, AClickThatMovesNothingLeavesNoUndoStep)
{
    NoteStore store;
    Audition audition;
    EditSelection selection;
    const int id = store.addNote (plainNote (60, 1.0, 1.0));
    NoteMoveDrag move;
    const juce::Point<float> press (xOfBeat (1.5), yOfPitch (60));
    move.press (store.getNotes(), id, press, selection);
    // 3 px right and 4 px down are 0.05 beat and 0.2 of a row, too little to reach the next grid
    // line or row. The undo step must wait for a real change, or a simple click would leave an
    // empty one.
    move.drag (store, handyView(), pointer (press.x + 3.0f, press.y + 4.0f, juce::ModifierKeys::leftButtonModifier, press), audition, selection);
    EXPECT_EQ (store.undoDepth(), 0u);

    // 60 px right is one beat and 40 px up is two rows: the note goes from 60 at beat 1 to 62 at
    // beat 2. The further drag below must join the same undo step.
    move.drag (store, handyView(), pointer (press.x + 60.0f, press.y - 40.0f, juce::ModifierKeys::leftButtonModifier, press), audition, selection);
    EXPECT_EQ (store.findNote (id)->noteNumber, 62);
    EXPECT_DOUBLE_EQ (store.findNote (id)->startBeat, 2.0);
    move.drag (store, handyView(), pointer (press.x + 120.0f, press.y, juce::ModifierKeys::leftButtonModifier, press), audition, selection);
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST (NoteMove, ShiftDragCopiesTheSelectionAfterFivePixels)
{
    NoteStore store;
    Audition audition;
    EditSelection selection;
    const int a = store.addNote (plainNote (60, 1.0, 1.0));
    const int b = store.addNote (plainNote (64, 3.0, 1.0));
    // Note b is focused, but the set of selected ids is still empty. Arming the copy has to gather
    // both the focused note and the pressed one into the set, or b would not be copied.
    selection.selectedNoteId = b;

    NoteMoveDrag move;
    const juce::Point<float> press (xOfBeat (1.5), yOfPitch (60));
    const auto shift = withLeft (juce::ModifierKeys::shiftModifier);
    move.press (store.getNotes(), a, press, selection);
    // Arming stores the pitch point, at time 0.5 and value 0.0, that the click would add if no
    // copy follows. Whether the gesture is a copy or a click is settled by the distance dragged.
    move.armShiftCopy (store.getNotes(), selection, { true, a, 0.5, 0.0 });
    EXPECT_EQ (selection.selectedNoteIds, (std::set<int> { a, b }));

    // 4 px makes no copy yet. 60 px right and 20 px up does, one beat later and one semitone
    // higher: 60 at beat 1 gives 61 at beat 2, and 64 at beat 3 gives 65 at beat 4.
    move.drag (store, handyView(), pointer (press.x + 4.0f, press.y, shift, press), audition, selection);
    EXPECT_EQ (store.getNotes().size(), 2u);
    move.drag (store, handyView(), pointer (press.x + 60.0f, press.y - 20.0f, shift, press), audition, selection);
    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_DOUBLE_EQ (store.findNote (a)->startBeat, 1.0); // the originals stay
    EXPECT_DOUBLE_EQ (store.findNote (b)->startBeat, 3.0);
    EXPECT_EQ (notes[2].noteNumber, 61);
    EXPECT_DOUBLE_EQ (notes[2].startBeat, 2.0);
    EXPECT_EQ (notes[3].noteNumber, 65);
    EXPECT_DOUBLE_EQ (notes[3].startBeat, 4.0);
    EXPECT_EQ (selection.selectedNoteIds, (std::set<int> { notes[2].id, notes[3].id }));
    // The focus goes to the copy of the pressed note a, not to the copy of b, which was focused
    // before.
    EXPECT_EQ (selection.selectedNoteId, notes[2].id);

    bool inserted = false;
    // Once a copy was made, the release must drop the armed point: it returns false and does not
    // run the callback.
    EXPECT_FALSE (move.release (store, [&inserted] (int, double, double) { inserted = true; }));
    EXPECT_FALSE (inserted);
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST (NoteMove, ShiftClickWithoutACopyAddsItsPoint)
{
    NoteStore store;
    Audition audition;
    EditSelection selection;
    const int a = store.addNote (plainNote (60, 1.0, 1.0));
    NoteMoveDrag move;
    const juce::Point<float> press (xOfBeat (1.5), yOfPitch (60.3));
    // Beat 1.5 is halfway through the one-beat note, and pitch 60.3 is 0.3 above its number. That
    // is the armed point, 0.5 and 0.3. The 3 px drag stays too short for a copy, so the release
    // passes the point to the callback and returns true.
    move.press (store.getNotes(), a, press, selection);
    move.armShiftCopy (store.getNotes(), selection, { true, a, 0.5, 0.3 });
    move.drag (store, handyView(), pointer (press.x + 3.0f, press.y, withLeft (juce::ModifierKeys::shiftModifier), press), audition, selection);

    std::vector<std::pair<double, double>> added;
    EXPECT_TRUE (move.release (store, [&] (int id, double t, double v) { added.push_back ({ t, v }); store.addPitchPoint (id, t, v); }));
    ASSERT_EQ (added.size(), 1u);
    EXPECT_DOUBLE_EQ (added[0].first, 0.5);
    EXPECT_DOUBLE_EQ (added[0].second, 0.3);
    EXPECT_EQ (store.undoDepth(), 1u);
    EXPECT_EQ (store.getNotes().size(), 1u);
}

TEST (NoteMove, CtrlDragBendsByTheFractionAndReleasingCtrlTakesItBack)
{
    NoteStore store;
    Audition audition;
    EditSelection selection;
    const int id = store.addNote (bentNote (60, 1.0, 1.0, { { 0.0, 0.0 }, { 1.0, 1.0 } }));
    NoteMoveDrag move;
    const juce::Point<float> press (xOfBeat (1.5), yOfPitch (60.5));
    move.press (store.getNotes(), id, press, selection);

    // 48 px up is 2.4 semitones. The whole part moves the note from 60 to 62, and the remaining
    // 0.4 raises the curve's last point from 1.0 to 1.4.
    move.drag (store, handyView(), pointer (press.x, press.y - 48.0f, withLeft (juce::ModifierKeys::ctrlModifier), press), audition, selection);
    EXPECT_EQ (store.findNote (id)->noteNumber, 62);
    EXPECT_NEAR (store.findNote (id)->pitchPoints[1].value, 1.4, 1e-6);

    // The pointer stays where it was and only Ctrl is gone. The point returns to 1.0, so the bend
    // has to be worked out from the curve as it was at the press, not added to the last drag's
    // result.
    move.drag (store, handyView(), pointer (press.x, press.y - 48.0f, juce::ModifierKeys::leftButtonModifier, press), audition, selection);
    EXPECT_EQ (store.findNote (id)->noteNumber, 62);
    EXPECT_NEAR (store.findNote (id)->pitchPoints[1].value, 1.0, 1e-6);
}

//==============================================================================
// Each gesture, done once so that it changes something, leaves the number of undo steps the
// table gives, and one step per row takes the notes back to where they were.
struct UndoWorld : EditWorld
{
    RollViewValues view = handyView();
    ManualPianoRollClock clock;
    Audition audition;
    int bent = -1, plain = -1;

    UndoWorld()
    {
        // This note peaks at beat 2, pitch 61: time 0.5 of its two beats from beat 1, one semitone
        // above 60. The curve gestures below press there. Its handles are away from zero so that
        // the handle reset has something to undo.
        auto curved = bentNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
        curved.pitchPoints[1].handleInX = -0.1;
        curved.pitchPoints[1].handleOutX = 0.1;
        bent = store.addNote (curved);
        auto coloured = plainNote (48, 0.0, 4.0);
        // The custom colour gives "Reset Color" something to change; a plain note would fail the
        // check that the notes differ afterwards.
        coloured.customColour = true;
        plain = store.addNote (coloured);
    }

    CurveDragContext curves() { return { store, view, nullptr, nullptr, nullptr, nullptr }; }
};

TEST (UndoSteps, EveryBuiltGestureLeavesTheStepsOfTheTable)
{
    // The keys must match the table's gesture names exactly, as rows are looked up by them.
    std::map<std::string, std::function<void (UndoWorld&)>> gestures {
        { "new note drag", [] (UndoWorld& w)
          {
              NewNoteDrag g;
              const juce::Point<float> p (xOfBeat (8.0), yOfPitch (70));
              g.press (w.store, w.store.getNotes(), w.view, pointer (p.x, p.y), 1.0, w.selection, w.audition);
              g.drag (w.store, w.view, pointer (p.x + 60.0f, p.y, juce::ModifierKeys::leftButtonModifier, p), w.audition);
              g.release (w.store, 1.0);
          } },
        { "note move", [] (UndoWorld& w)
          {
              NoteMoveDrag g;
              const juce::Point<float> p (xOfBeat (2.0), yOfPitch (48));
              g.press (w.store.getNotes(), w.plain, p, w.selection);
              // Several drags in a row show that the number of steps does not grow with the number
              // of mouse moves.
              for (float dx : { 30.0f, 60.0f, 90.0f })
                  g.drag (w.store, w.view, pointer (p.x + dx, p.y - dx, juce::ModifierKeys::leftButtonModifier, p), w.audition, w.selection);
          } },
        { "point move", [] (UndoWorld& w)
          {
              // The press of this gesture gets only the notes, not the store, so the snapshot has
              // to be taken by the caller before it. The handle drag and segment bend below need
              // the same.
              w.store.pushUndoSnapshot(); // the press
              PointMoveDrag g;
              const juce::Point<float> p (xOfBeat (2.0), yOfPitch (61));
              g.press (w.store.getNotes(), w.bent, 1, p, { { w.bent, 1 } }, false);
              g.drag (w.curves(), pointer (p.x, p.y - 40.0f, juce::ModifierKeys::leftButtonModifier, p));
              g.drag (w.curves(), pointer (p.x + 10.0f, p.y - 60.0f, juce::ModifierKeys::leftButtonModifier, p));
          } },
        { "handle drag", [] (UndoWorld& w)
          {
              w.store.pushUndoSnapshot();
              HandleDrag g;
              const juce::Point<float> p (xOfBeat (2.0), yOfPitch (61));
              g.press (w.bent, 1, false, true, p);
              g.drag (w.curves(), pointer (p.x + 20.0f, p.y - 5.0f), {});
          } },
        { "segment bend", [] (UndoWorld& w)
          {
              w.store.pushUndoSnapshot();
              SegmentBendDrag g;
              // Segment 0 runs from the first point, at beat 1 and pitch 60, to the peak at beat
              // 2. It is pulled at beat 1.5, midway between them.
              g.press (w.bent, 0, { xOfBeat (1.0), yOfPitch (60) });
              g.drag (w.curves(), pointer (xOfBeat (1.5), yOfPitch (63)));
          } },
        { "trim", [] (UndoWorld& w)
          {
              TrimDrag g;
              const auto bent = w.store.findNote (w.bent);
              g.press (w.store, w.store.getNotes(), w.bent, false, w.selection, w.view,
                       xOfBeat (bent->startBeat + bent->lengthBeats));
              g.drag (w.store, w.view, pointer (xOfBeat (4.0), 0.0f));
              g.drag (w.store, w.view, pointer (xOfBeat (5.0), 0.0f));
              g.release (w.store, {}, 1.0);
          } },
        { "Shift copy of a note or selection", [] (UndoWorld& w)
          {
              NoteMoveDrag g;
              const juce::Point<float> p (xOfBeat (2.0), yOfPitch (48));
              g.press (w.store.getNotes(), w.plain, p, w.selection);
              g.armShiftCopy (w.store.getNotes(), w.selection, { true, w.plain, 0.5, 0.0 });
              // The first 10 px is already enough to make the copy. The later drags must move that
              // copy and not make more. The release gets an empty callback because none is run
              // after a copy.
              for (float dx : { 10.0f, 60.0f, 120.0f })
                  g.drag (w.store, w.view, pointer (p.x + dx, p.y, withLeft (juce::ModifierKeys::shiftModifier), p), w.audition, w.selection);
              g.release (w.store, {});
          } },
        { "Shift-click point", [] (UndoWorld& w)
          {
              NoteMoveDrag g;
              const juce::Point<float> p (xOfBeat (2.0), yOfPitch (48));
              g.press (w.store.getNotes(), w.plain, p, w.selection);
              g.armShiftCopy (w.store.getNotes(), w.selection, { true, w.plain, 0.5, 0.25 });
              // With no drag between press and release this is a click, so the release runs the
              // callback and the armed point is added.
              g.release (w.store, [&w] (int id, double t, double v) { w.store.addPitchPoint (id, t, v); });
          } },
        { "curve-end click", [] (UndoWorld& w)
          {
              const juce::Point<float> p (xOfBeat (10.0), yOfPitch (66));
              curveEndClickNote (w.store, w.view, pointer (p.x, p.y, juce::ModifierKeys::leftButtonModifier, p), w.selection);
          } },
        { "ghost painting", [] (UndoWorld& w)
          {
              GhostPaint g;
              // The stroke starts on one note and reaches a second, so the row's step count covers
              // a stroke over several notes.
              g.press (w.store, w.plain);
              g.reach (w.store, w.bent);
          } },
        { "stamp chord", [] (UndoWorld& w)
          {
              StampPlacementSettings s;
              s.intervals = { 0, 4, 7 };
              double length = 1.0;
              placeStampChord (w.store, w.view, s, 8.0, 70, xOfBeat (10.0), length, w.selection);
          } },
        { "middle-click handle reset", [] (UndoWorld& w)
          {
              resetHandlesOnMiddleClick (w.store, w.bent, 1, 2.0f, true);
          } },
        { "right-button erase painting", [] (UndoWorld& w)
          {
              EraseStroke s;
              // Two notes are erased by the same stroke object, and undoing the row's steps must
              // bring back both.
              s.eraseAt (w.store, w.selection, w.bent);
              s.eraseAt (w.store, w.selection, w.plain);
          } },
        { "perform take", [] (UndoWorld& w)
          {
              PerformTake t;
              t.start (8.0, 70.2, 0.0);
              t.sample (8.5, 70.6, 0.0);
              t.release (w.store, 9.0, 71.0, 0.0, 0, 16.0, w.selection);
          } },
        { "cut", [] (UndoWorld& w)
          {
              // The line stands at beat 2, inside both notes (beats 1 to 3 and 0 to 4). It runs
              // from y 60, just above the top row, to y 560, the centre of row 48 at 70 + 480 +
              // 10, so it crosses both rows.
              commitCutLine (w.store, w.store.getNotes(), w.view,
                             { true, { 2.0, w.view.yToFractionalPitch (60.0f) }, { 2.0, w.view.yToFractionalPitch (560.0f) } },
                             w.selection);
          } },
        { "quick delete of a note", [] (UndoWorld& w) { quickDeleteNote (w.store, w.selection, w.plain); } },
        { "quick delete of a pitch point", [] (UndoWorld& w) { quickDeletePoint (w.store, w.selection, w.bent, 2); } },
        { "Reset Color", [] (UndoWorld& w)
          {
              auto c = w.context();
              handleNoteMenuResult (c, NoteMenuContext { w.plain, 0, 1, true, -1 }, NoteMenuItem::resetColour);
          } },
    };

    int covered = 0;
    for (const auto& row : UndoSteps::table)
    {
        const auto gesture = gestures.find (row.gesture);
        // Table rows without an entry above are passed over.
        if (gesture == gestures.end())
            continue;
        ++covered;
        // A new world for each row starts with no undo steps, so the depth afterwards is the
        // gesture's own.
        UndoWorld w;
        const auto before = w.store.getNotes();
        gesture->second (w);
        // This guards the checks that follow: a gesture that missed its target would change
        // nothing, and the final comparison with the starting notes would then prove nothing.
        EXPECT_FALSE (sameNotes (w.store.getNotes(), before, CompareIds::yes)) << row.gesture;
        EXPECT_EQ ((int) w.store.undoDepth(), row.steps) << row.gesture;
        // Exactly the number of steps in the table is undone, and the notes must then match the
        // start, ids included.
        for (int i = 0; i < row.steps; ++i)
            w.store.undo();
        EXPECT_TRUE (sameNotes (w.store.getNotes(), before, CompareIds::yes)) << row.gesture;
    }
    // An entry whose name is not in the table would never run. Comparing the counts makes such a
    // misspelt or renamed gesture fail.
    EXPECT_EQ (covered, (int) gestures.size());
}
} // namespace
