/*
 * Checks which edit a mouse press in the piano roll starts, by handing made-up presses to
 * decidePencilPress and comparing the decision it returns. A scene of four notes in a NoteStore
 * gives the presses something to hit, and tables of rows vary the tool, the modifiers, the
 * selection and the spot pressed. The last two tests cover what a press on a note body sounds: the
 * pitch wheel value comes from the note's curve at the pressed beat, and the expected value is
 * worked out separately by wheelFor.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/PencilPress.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A plain note from beat 1 to 3 on 60; a bent note from 4 to 8 on 64 with points at 0, 0.25
// (value 2, with handles) and 0.5; a bent note from 10 to 14 on 50 whose first point's
// out-handle lies on its second point (beat 11); a bent note from 16 to 24 on 67 whose last
// point lies at 0.95; nothing elsewhere.
struct PressScene
{
    NoteStore store;
    // addNote hands back the ids. Until then -1 stands for no note, the same value the rows below
    // use for it.
    int plain = -1, bent = -1, overlap = -1, late = -1;
    NoteList notes;

    PressScene()
    {
        plain = store.addNote (plainNote (60, 1.0, 2.0));
        // Point times are fractions of the note's length, and values are semitones above its row.
        // The middle point therefore lies at beat 4 + 0.25 * 4 = 5 and pitch 64 + 2 = 66, which is
        // where the rows press to hit it.
        auto b = bentNote (64, 4.0, 4.0, { { 0.0, 0.0 }, { 0.25, 2.0 }, { 0.5, 0.0 } });
        b.pitchPoints[1].handleInX = -0.1;
        // Handles are offsets from their point in the same fractions, so this one ends 0.1 * 4 =
        // 0.4 beat right of beat 5. The handle rows reach for it 24 px right of the point.
        b.pitchPoints[1].handleOutX = 0.1;
        bent = store.addNote (b);
        auto o = bentNote (50, 10.0, 4.0, { { 0.0, 0.0 }, { 0.25, 0.0 }, { 1.0, 0.0 } });
        // From the first point at time 0 this reaches 0.25, exactly the second point's time and
        // value. A press there hits both, so the rows can tell which of the two each tool prefers.
        o.pitchPoints[0].handleOutX = 0.25;
        overlap = store.addNote (o);
        // 0.95 of 8 beats puts the last point at beat 23.6, leaving 0.4 beat of body behind it for
        // the press at 0.99.
        late = store.addNote (bentNote (67, 16.0, 8.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 0.95, 0.0 } }));
        // Taken after the last addNote so that the list given to decidePencilPress holds all four
        // notes with their ids.
        notes = store.getNotes();
    }
};

// The wheel a bend of `semitones` asks for: 8192 / 48 steps a semitone around the centre.
int wheelFor (double semitones)
{
    // Two semitones give 341.33 steps, rounded to 341, so the wheel stands at 8533. The clamp
    // matters from 48 semitones up: 8192 + 8192 = 16384 is one more than the 14-bit wheel can
    // hold.
    return std::clamp (8192 + (int) std::lround (semitones * 8192.0 / 48.0), 0, 16383);
}

TEST (PencilPress, TriesWhatLiesUnderThePressInOrder)
{
    PressScene s;
    const auto view = handyView();
    const int plainId = s.plain, bentId = s.bent, overlapId = s.overlap;
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto shift = withLeft (juce::ModifierKeys::shiftModifier);
    const auto shiftCtrl = withLeft (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    const auto alt = withLeft (juce::ModifierKeys::altModifier);
    const std::set<int> none, both { plainId, bentId };
    using P = PencilPress;

    struct Row
    {
        const char* what;
        // Goes in as the first of the three flags in braces that end the decidePencilPress call.
        bool pointTool;
        float x, y;
        juce::ModifierKeys mods;
        int focused;             // selectedNoteId, -1 none
        std::set<int> selected;  // selectedNoteIds
        std::set<std::pair<int, int>> points; // the selected points (note id, index)
        P::Kind kind;
        int noteId;
        int index; // -1: not checked
        // Compared in handleDrag rows alone; in the others the value is a filler.
        bool breakHandles;
    };
    // Rows that share a spot differ in tool, modifier or selection, so each pair shows what that
    // one input decides. At beat 5 and pitch 66 the pencil moves the point, but moves the whole
    // note once it belongs to a selected group; the point tool moves the point either way. Beat
    // 4.5 and pitch 65 lie on the first segment: 0.125 is half way from 0 to 0.25, so the curve is
    // at 1 semitone. Beat 1 plus 2 px trims the plain note with nothing selected, but moves it
    // when another note is selected.
    const Row rows[] = {
        { "empty ground", false, xOfBeat (20.0), yOfPitch (50), left, -1, none, {}, P::newNote, -1, -1, false },
        { "point tool: empty ground boxes points", true, xOfBeat (20.0), yOfPitch (50), left, -1, none, {}, P::pointMarquee, -1, -1, false },
        { "plain body", false, xOfBeat (2.0), yOfPitch (60), left, -1, none, {}, P::noteMove, plainId, -1, false },
        { "plain start", false, xOfBeat (1.0) + 2.0f, yOfPitch (60), left, -1, none, {}, P::startTrim, plainId, -1, false },
        { "plain end", false, xOfBeat (3.0) - 2.0f, yOfPitch (60), left, -1, none, {}, P::endTrim, plainId, -1, false },
        { "shift on a note", false, xOfBeat (2.0), yOfPitch (60), shift, -1, none, {}, P::shiftOnNote, plainId, -1, false },
        { "pitch point", false, xOfBeat (5.0), yOfPitch (66), left, -1, none, {}, P::pointMove, bentId, 1, false },
        { "pencil: a point of a group moves the note", false, xOfBeat (5.0), yOfPitch (66), left, bentId, both, {}, P::noteMove, bentId, -1, false },
        { "point tool: a point moves even in a group", true, xOfBeat (5.0), yOfPitch (66), left, bentId, both, {}, P::pointMove, bentId, 1, false },
        { "pencil: out-handle", false, xOfBeat (5.0) + 24.0f, yOfPitch (66), left, -1, none, {}, P::handleDrag, bentId, 1, false },
        { "pencil: alt on an out-handle breaks it", false, xOfBeat (5.0) + 24.0f, yOfPitch (66), alt, -1, none, {}, P::handleDrag, bentId, 1, true },
        { "point tool: a handle breaks without alt", true, xOfBeat (5.0) + 24.0f, yOfPitch (66), left, -1, none, {}, P::handleDrag, bentId, 1, true },
        { "pencil: a handle over a point drags the point", false, xOfBeat (11.0), yOfPitch (50), left, -1, none, {}, P::pointMove, overlapId, 1, false },
        { "point tool: a handle over a point is dragged whole", true, xOfBeat (11.0), yOfPitch (50), left, -1, none, {}, P::handleDrag, overlapId, 0, false },
        { "point tool: alt breaks a handle over a point", true, xOfBeat (11.0), yOfPitch (50), alt, -1, none, {}, P::handleDrag, overlapId, 0, true },
        { "pencil: alt on a point with handles", false, xOfBeat (5.0), yOfPitch (66), alt, -1, none, {}, P::resetHandles, bentId, 1, false },
        { "pencil: alt on a plain point", false, xOfBeat (6.0), yOfPitch (64), alt, -1, none, {}, P::pullHandles, bentId, 2, false },
        { "point tool: alt on a point with handles", true, xOfBeat (5.0), yOfPitch (66), alt, -1, none, {}, P::resetHandles, bentId, 1, false },
        { "point tool: alt on a plain point", true, xOfBeat (6.0), yOfPitch (64), alt, -1, none, {}, P::pullHandles, bentId, 2, false },
        { "past the last point", false, xOfBeat (7.5), yOfPitch (64), left, -1, none, {}, P::endTrim, bentId, -1, false },
        { "alt on a segment", false, xOfBeat (4.5), yOfPitch (65), alt, -1, none, {}, P::segmentBend, bentId, 0, false },
        { "point tool: alt on a segment", true, xOfBeat (4.5), yOfPitch (65), alt, -1, none, {}, P::segmentBend, bentId, 0, false },
        { "curve-end handle", false, xOfBeat (8.0) + 12.0f, yOfPitch (64), left, bentId, { bentId }, {}, P::curveExtend, bentId, -1, false },
        { "start of an unselected note", false, xOfBeat (1.0) + 2.0f, yOfPitch (60), left, bentId, { bentId }, {}, P::noteMove, plainId, -1, false },
        { "point tool: a body with selected points moves the lowest", true, xOfBeat (4.5), yOfPitch (65), left, -1, none,
          { { bentId, 2 }, { bentId, 1 } }, P::pointMove, bentId, 1, false },
        { "point tool: selected points of another note", true, xOfBeat (2.0), yOfPitch (60), left, -1, none,
          { { bentId, 1 } }, P::noteMove, plainId, -1, false },
    };
    for (const auto& r : rows)
    {
        // A fresh selection for each row keeps focus, notes and points of one row from changing
        // the decision of the next.
        EditSelection selection;
        selection.selectedNoteId = r.focused;
        selection.selectedNoteIds = r.selected;
        // The pairs name points by note id and index, so the store is passed along with them. It
        // must hold the notes before this call.
        selectPitchPoints (selection, s.store, r.points);
        const auto press = decidePencilPress (s.notes, view, selection, pointer (r.x, r.y, r.mods), { r.pointTool, false, false });
        EXPECT_EQ (press.kind, r.kind) << r.what;
        EXPECT_EQ (press.noteId, r.noteId) << r.what;
        if (r.index >= 0)
        {
            EXPECT_EQ (press.index, r.index) << r.what;
        }
        if (r.kind == P::handleDrag)
        {
            EXPECT_EQ (press.breakHandles, r.breakHandles) << r.what;
        }
    }

    EditSelection nothing;
    // The same empty spot gives newNote in the first row, so the ignored result below comes from
    // the second click alone.
    auto twice = pointer (xOfBeat (20.0), yOfPitch (50));
    twice.clicks = 2;
    EXPECT_EQ (decidePencilPress (s.notes, view, nothing, twice, {}).kind, P::ignored);
    // With the second flag set, empty ground starts a selection box where the pencil would
    // otherwise add a note.
    EXPECT_EQ (decidePencilPress (s.notes, view, nothing, pointer (xOfBeat (20.0), yOfPitch (50)), { false, true, false }).kind,
               P::marquee);

    // Shift places a point at the release only while Ctrl is up.
    EXPECT_TRUE (decidePencilPress (s.notes, view, nothing, pointer (xOfBeat (2.0), yOfPitch (60), shift), {}).shiftPoint);
    EXPECT_FALSE (decidePencilPress (s.notes, view, nothing, pointer (xOfBeat (2.0), yOfPitch (60), shiftCtrl), {}).shiftPoint);
}

// The press lies on the base curve at pitch 60, while the curve as drawn passes 3 semitones higher
// at that beat. Searching along the drawn curve would miss it, so segmentBend with index 0 shows
// that the note's own two points are used.
TEST (PencilPress, AltFindsASegmentUnderAnLfoByItsBaseCurve)
{
    // From beat 1 to 5 on 60, straight; an LFO over its middle half drawn 3 semitones up at beat 3.
    auto note = bentNote (60, 1.0, 4.0, { { 0.0, 0.0 }, { 1.0, 0.0 } });
    PitchLfoRegion lfo;
    lfo.t0 = 0.25;
    lfo.t1 = 0.75;
    // bentNote serves here as a builder of points; the note around them is dropped. Their times
    // run from t0 to t1, with the peak at 0.5, which is beat 1 + 0.5 * 4 = 3.
    lfo.generatedPoints = bentNote (60, 0.0, 1.0, { { 0.25, 0.0 }, { 0.5, 3.0 }, { 0.75, 0.0 } }).pitchPoints;
    note.pitchLfos = { lfo };
    NoteStore store;
    const int id = store.addNote (note);
    const auto notes = store.getNotes();
    // Makes sure the LFO really lifts the curve under the press. Without the lift the test would
    // pass on a flat note too and show nothing.
    ASSERT_DOUBLE_EQ (notes[0].pitchOffsetAt (0.5), 3.0);

    const auto alt = withLeft (juce::ModifierKeys::altModifier);
    for (const bool pointTool : { false, true })
    {
        const auto press = decidePencilPress (notes, handyView(), EditSelection(), pointer (xOfBeat (3.0), yOfPitch (60), alt),
                                              { pointTool, false, false });
        EXPECT_EQ (press.kind, PencilPress::segmentBend) << pointTool;
        EXPECT_EQ (press.noteId, id);
        EXPECT_EQ (press.index, 0);
    }
}

// A noteMove press carries two more decisions: whether the note is auditioned, and whether the
// segment under the press is held. The rows show that they are separate, since a visible selection
// box drops the hold but keeps the sound, and a group of two drops both.
TEST (PencilPress, ABodyPressSoundsAloneAndHoldsTheSegmentUnderIt)
{
    PressScene s;
    const auto view = handyView();
    struct Row
    {
        const char* what;
        double beat, pitch;
        int focused;
        std::set<int> selected;
        // Goes in as the third flag of the call.
        bool boxVisible;
        bool audition, hold;
        // Checked only where hold is true; -1 fills the other rows.
        int segment;     // the held segment's first point
        // Checked only where audition is true. The bend is written in semitones and turned into a
        // wheel value by wheelFor, so 1.0 means 8192 + 171 = 8363.
        double bend;     // semitones the audition is bent by
    };
    const Row rows[] = {
        // On the chord from (0, 0) to (0.25, 2), an eighth of the way along: bend 1.
        { "bent, nothing selected", 4.5, 65, -1, {}, false, true, true, 0, 1.0 },
        // Between (0.25, 2) and (0.5, 0), 0.375 along: bend 1 again, second segment.
        { "bent, later segment", 5.5, 65, -1, {}, false, true, true, 1, 1.0 },
        // Past a last point at 0.95 the body goes on; the curve holds its last value there and,
        // no segment holding the press, the first one is held.
        { "bent, past a late last point", 16.0 + 8.0 * 0.99, 67, -1, {}, false, true, true, 0, 0.0 },
        { "bent, another note was selected", 4.5, 65, s.plain, { s.plain }, false, true, true, 0, 1.0 },
        { "bent in a group of two", 4.5, 65, s.bent, { s.plain, s.bent }, false, false, false, -1, 0.0 },
        { "bent under the selection box", 4.5, 65, -1, {}, true, true, false, -1, 1.0 },
        { "plain", 2.0, 60, -1, {}, false, true, false, -1, 0.0 },
    };
    for (const auto& r : rows)
    {
        EditSelection selection;
        selection.selectedNoteId = r.focused;
        selection.selectedNoteIds = r.selected;
        const auto press = decidePencilPress (s.notes, view, selection, pointer (xOfBeat (r.beat), yOfPitch (r.pitch)),
                                              { false, false, r.boxVisible });
        // ASSERT ends the whole test here, because the fields below are only meant to be compared
        // for a noteMove.
        ASSERT_EQ (press.kind, PencilPress::noteMove) << r.what;
        // The focus goes to the pressed note in every row, also in the one where the plain note
        // was selected before.
        EXPECT_EQ (press.focusNoteId, press.noteId) << r.what;
        EXPECT_EQ (press.audition, r.audition) << r.what;
        EXPECT_EQ (press.holdSegment, r.hold) << r.what;
        if (r.hold)
        {
            EXPECT_EQ (press.index, r.segment) << r.what;
        }
        if (r.audition)
        {
            EXPECT_EQ (press.auditionWheel, wheelFor (r.bend)) << r.what;
        }
    }
}

// pressAuditionWheel takes a time as a fraction of the note, and the rows step through the cases
// of the lookup: before the first point, on a point, between two, inside a very narrow pair and
// after the last.
TEST (PencilPress, TheAuditionReadsTheCurveStraightFromPointToPoint)
{
    // The points at 0.6 and 0.6003 are the narrow pair. Plain interpolation at 0.6002 would give
    // about 4.33 semitones, or 8932, where the first point's 3 semitones give 8704, so the row can
    // tell the two apart.
    const auto note = bentNote (60, 0.0, 1.0, { { 0.2, -1.0 }, { 0.6, 3.0 }, { 0.6003, 5.0 }, { 0.8, 1.0 }, { 0.9, 60.0 } });
    auto handled = note;
    // This handle belongs to the segment from 0.2 to 0.6, so the row at 0.4 is the one that would
    // change if handles were read.
    handled.pitchPoints[0].handleOutY = 10.0; // the handles do not bend the reading
    struct Row { double t; double semitones; };
    const Row rows[] = {
        { 0.0, -1.0 },    // before the first point: its value
        { 0.2, -1.0 },
        { 0.4, 1.0 },     // half way from -1 to 3
        { 0.6, 3.0 },
        { 0.6002, 3.0 },  // a pair closer than 0.001 gives the first one's value
        { 0.7, 5.0 + (1.0 - 5.0) * (0.7 - 0.6003) / (0.8 - 0.6003) },
        { 1.0, 60.0 },    // after the last point: its value (the wheel tops out)
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (pressAuditionWheel (note, r.t), wheelFor (r.semitones)) << r.t;
        EXPECT_EQ (pressAuditionWheel (handled, r.t), wheelFor (r.semitones)) << r.t;
    }
    // Pins the helper itself at its upper end: 8192 + 10240 is 18432, cut to 16383. The rows
    // compare against wheelFor, so an error in it would otherwise look like one in the tested
    // code.
    EXPECT_EQ (wheelFor (60.0), 16383);
    // A plain note has no bend, so the wheel rests at its centre.
    EXPECT_EQ (pressAuditionWheel (plainNote (60, 0.0, 1.0), 0.5), 8192);
}
} // namespace
