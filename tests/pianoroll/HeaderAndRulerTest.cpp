/*
 * Exercises the roll's header icons, ruler, keyboard column and a few mouse gestures, using
 * made-up pointer events on a ready-made view. Hit tests are plain functions that return what was
 * pressed. Gestures such as panning and ghost painting are small objects that need a press before
 * the drag or reach calls, because they keep state between events. Edits go through a note store,
 * whose undo depth shows that a whole gesture counts as one step.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/HeaderAndRuler.h"
#include "support/FakeProcessorLink.h"

#include "generators/StampChords.h"

#include <gtest/gtest.h>

namespace
{
TEST (ToolIcons, SevenIconsFromTheRightEdge)
{
    // Icon n starts at 736 + 37 n, so the last is at 958. Its right edge is inclusive (772 still
    // hits icon 0), 772.5 falls in the gap, and y 40 is already below the icons.
    const int width = 1000; // icons start at x 736, 37 px apart, 36 wide
    struct Row { float x, y; int tool; };
    for (const Row& r : { Row { 736.0f, 20.0f, 0 }, Row { 772.0f, 20.0f, 0 }, Row { 772.5f, 20.0f, -1 },
                          Row { 773.0f, 5.0f, 1 }, Row { 958.0f, 39.0f, 6 }, Row { 958.0f, 40.0f, -1 }, Row { 700.0f, 20.0f, -1 } })
        EXPECT_EQ (toolIconAt (width, r.x, r.y), r.tool) << r.x << "," << r.y;
}

TEST (Ruler, PressPicksTheRangeTheLoopEndOrTheMarker)
{
    const auto view = handyView();
    const double end = 16.0;
    struct Row { float x; int tool; bool right; RulerPress::Kind kind; double beat; };
    // Beats land on quarters: 3.1 becomes 3.0. The loop end is grabbed from less than 12 px away;
    // at exactly 12 px, with 60 px a beat, the press is at 15.8 and places the marker at 15.75.
    const Row rows[] = {
        { xOfBeat (3.1), 2, false, RulerPress::loopRange, 3.0 },
        { xOfBeat (3.1), 0, true, RulerPress::loopRange, 3.0 },
        { xOfBeat (3.1), 4, true, RulerPress::startMarker, 3.0 }, // the brush's right press places the marker
        { xOfBeat (end) - 11.0f, 0, false, RulerPress::loopEnd, end },
        { xOfBeat (end) - 12.0f, 0, false, RulerPress::startMarker, 15.75 },
    };
    for (const auto& r : rows)
    {
        const auto mods = r.right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        const auto press = rulerPressAt (view, pointer (r.x, 50.0f, mods), r.tool, end);
        EXPECT_EQ (press.kind, r.kind) << r.x << " tool " << r.tool;
        EXPECT_DOUBLE_EQ (press.beat, r.beat) << r.x << " tool " << r.tool;
    }
}

TEST (Ruler, LoopRangeReleaseSelectsWhatItOverlaps)
{
    NoteList notes { plainNote (60, 0.0, 1.0), plainNote (62, 1.5, 1.0), plainNote (64, 4.0, 1.0) };
    for (int i = 0; i < 3; ++i)
        notes[(size_t) i].id = i + 1;
    // Ghosted notes are still picked up by the range.
    notes[1].ghosted = true;
    double marker = 0.0;
    EditSelection selection;
    EXPECT_TRUE (selectNotesInLoopRange (notes, 0.5, 4.0, marker, selection));
    EXPECT_DOUBLE_EQ (marker, 0.5);
    // Note 1 is only partly inside 0.5..4.0 and counts. Note 3 starts exactly at 4.0 and does not,
    // as the end is exclusive.
    EXPECT_EQ (selection.selectedNoteIds, (std::set<int> { 1, 2 }));
    EXPECT_EQ (selection.selectedNoteId, 1);
    // A range of no length is refused, so the caller can tell a click from a drag.
    EXPECT_FALSE (selectNotesInLoopRange (notes, 2.0, 2.0, marker, selection));
}

TEST (KeyboardColumn, SameKeyAgainSendsNoNoteOff)
{
    FakeProcessorLink link;
    // -1 means no key is sounding, so the first press has nothing to switch off and queues two
    // messages.
    int sounding = -1;
    auditionKeyboardRow (link, sounding, 60);
    EXPECT_EQ (link.queued.size(), 2u);
    auditionKeyboardRow (link, sounding, 60);
    EXPECT_EQ (link.queued.size(), 4u);
    auditionKeyboardRow (link, sounding, 62);
    // Changing key queues three messages, not two: the note-off for 60 comes first and the new
    // note-on last.
    ASSERT_EQ (link.queued.size(), 7u);
    EXPECT_TRUE (link.queued[4].isNoteOff());
    EXPECT_EQ (link.queued[4].getNoteNumber(), 60);
    EXPECT_TRUE (link.queued[6].isNoteOn());
    EXPECT_EQ (link.queued[6].getVelocity(), 100);
    EXPECT_EQ (link.queued[6].getChannel(), 16);
    EXPECT_EQ (sounding, 62);
}

TEST (CurveEndClick, NewNoteLengthFollowsTheZoom)
{
    // The new note grows as the view zooms out, so it stays wide enough to grab: 0.25 beats at 60
    // px is 15 px, 1 beat at 30 px is 30 px, and 4 beats at 10 px is 40 px.
    struct Row { int width; double length; };
    // 60 px a beat, then 30, then 10.
    for (const Row& r : { Row { 1960, 0.25 }, Row { 1000, 1.0 }, Row { 360, 4.0 } })
    {
        NoteStore store;
        EditSelection selection;
        auto view = handyView();
        view.width = r.width;
        const juce::Point<float> p (view.beatToX (2.0), yOfPitch (65));
        // The last argument is where the button went down, so this release has moved 1 px and
        // still counts as a click.
        const int id = curveEndClickNote (store, view, pointer (p.x + 1.0f, p.y, juce::ModifierKeys::leftButtonModifier, p), selection);
        ASSERT_GE (id, 0);
        EXPECT_DOUBLE_EQ (store.findNote (id)->lengthBeats, r.length) << r.width;
        EXPECT_EQ (store.findNote (id)->noteNumber, 65);
        EXPECT_EQ (selection.selectedNoteIds, std::set<int> { id });
        EXPECT_EQ (store.undoDepth(), 1u);

        // Moved 4 px or more: it was a drag, not a click.
        EXPECT_EQ (curveEndClickNote (store, view, pointer (p.x + 4.0f, p.y, juce::ModifierKeys::leftButtonModifier, p), selection), -1);
    }
}

TEST (PanDrag, CtrlZoomKeepsThePressedRowAndScalesByTheMovement)
{
    auto view = handyView();
    PanDrag pan;
    const juce::Point<float> press (500.0f, yOfPitch (64));
    pan.press (view, press);
    pan.drag (view, pointer (press.x, press.y - 100.0f, withLeft (juce::ModifierKeys::ctrlModifier)), {});
    EXPECT_FLOAT_EQ (view.verticalZoom, 5.12f * 1.4f);
    // Zooming alone would slide the rows, so scrollRow has to be adjusted to keep pitch 64 under
    // the pressed point.
    EXPECT_EQ (view.yToNote (press.y), 64);
    pan.drag (view, pointer (press.x, press.y - 100.0f, withLeft (juce::ModifierKeys::ctrlModifier)), {});
    EXPECT_FLOAT_EQ (view.verticalZoom, 5.12f * 1.4f); // measured from the previous event

    auto plain = handyView();
    plain.scrollBeat = 10.0f;
    plain.scrollRow = 40.0f;
    // A new press restarts the gesture, so nothing carries over from the zoom above. Then 120 px
    // left at 60 px a beat scrolls 2 beats on, and 40 px down at 20 px a row scrolls 2 rows back.
    pan.press (plain, press);
    pan.drag (plain, pointer (press.x - 120.0f, press.y + 40.0f), {});
    EXPECT_FLOAT_EQ (plain.scrollBeat, 12.0f);
    EXPECT_FLOAT_EQ (plain.scrollRow, 38.0f);
}

TEST (GhostPaint, TheFirstNoteDecidesAndItIsOneStep)
{
    NoteStore store;
    auto ghost = plainNote (60, 0.0, 1.0);
    ghost.ghosted = true;
    const int a = store.addNote (ghost);
    const int b = store.addNote (plainNote (62, 0.0, 1.0));
    GhostPaint paint;
    // Pressed on no note (-1), so the first note reached settles the direction of the stroke.
    paint.press (store, -1);
    EXPECT_TRUE (paint.reach (store, a)); // a ghost: the stroke unghosts
    // A note already reached is skipped; otherwise moving within it would keep changing it.
    EXPECT_FALSE (paint.reach (store, a));
    // Reaching b reports true although it was not ghosted: the stroke applies its one direction
    // and does not toggle each note.
    EXPECT_TRUE (paint.reach (store, b));
    EXPECT_FALSE (store.findNote (a)->ghosted);
    EXPECT_FALSE (store.findNote (b)->ghosted);
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST (StampWheel, SmallMovementsAddUpAndTheListsWrap)
{
    StampChoice s;
    // Movements are summed until they make a step: 0.06 and 0.12 are too little, 0.18 is enough.
    EXPECT_FALSE (s.wheel (0.06f, false, false));
    EXPECT_FALSE (s.wheel (0.06f, false, false));
    EXPECT_TRUE (s.wheel (0.06f, false, false));
    EXPECT_EQ (s.chordIndex, 1);

    s.chordIndex = 0;
    EXPECT_TRUE (s.wheel (-0.2f, false, false));
    EXPECT_EQ (s.chordIndex, (int) stampChordsForFamily (2).size() - 1);

    s.family = numStampFamilies - 1;
    // The second argument steps the family in place of the chord, and stepping past the last wraps
    // to 0.
    EXPECT_TRUE (s.wheel (0.2f, true, false));
    EXPECT_EQ (s.family, 0);

    s.family = 2;
    s.chordIndex = 0;
    s.inversion = 0;
    // The third argument steps the inversion, which stops at its ends instead of wrapping. The
    // wheel is still reported as used when nothing moves.
    EXPECT_TRUE (s.wheel (-0.2f, false, true));
    EXPECT_EQ (s.inversion, 0);
    for (int i = 0; i < 10; ++i)
        s.wheel (0.2f, false, true);
    // Ten steps are meant to overshoot. The highest inversion is one less than the number of
    // intervals, so three intervals would stop at 2.
    EXPECT_EQ (s.inversion, (int) stampChordAt (2, 0).intervals.size() - 1);
}
} // namespace
