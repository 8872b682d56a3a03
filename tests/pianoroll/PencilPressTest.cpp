#include "MouseTestSupport.h"

#include "pianoroll/interaction/PencilPress.h"

#include <gtest/gtest.h>

namespace
{
// A plain note from beat 1 to 3 on 60; a bent note from 4 to 8 on 64 with points at 0, 0.25
// (value 2, with handles) and 0.5; nothing elsewhere.
struct PressScene
{
    NoteStore store;
    int plain = -1, bent = -1;
    NoteList notes;

    PressScene()
    {
        plain = store.addNote (plainNote (60, 1.0, 2.0));
        auto b = bentNote (64, 4.0, 4.0, { { 0.0, 0.0 }, { 0.25, 2.0 }, { 0.5, 0.0 } });
        b.pitchPoints[1].handleInX = -0.1;
        b.pitchPoints[1].handleOutX = 0.1;
        bent = store.addNote (b);
        notes = store.getNotes();
    }
};

TEST (PencilPress, TriesWhatLiesUnderThePressInOrder)
{
    PressScene s;
    const auto view = handyView();
    const int plainId = s.plain, bentId = s.bent;
    const auto shift = withLeft (juce::ModifierKeys::shiftModifier);
    const auto alt = withLeft (juce::ModifierKeys::altModifier);

    struct Row
    {
        const char* what;
        float x, y;
        juce::ModifierKeys mods;
        int selected; // the focused and selected note, -1 none
        PencilPress::Kind kind;
        int noteId;
    };
    const Row rows[] = {
        { "empty ground", xOfBeat (20.0), yOfPitch (50), juce::ModifierKeys::leftButtonModifier, -1, PencilPress::newNote, -1 },
        { "plain body", xOfBeat (2.0), yOfPitch (60), juce::ModifierKeys::leftButtonModifier, -1, PencilPress::noteMove, plainId },
        { "plain start", xOfBeat (1.0) + 2.0f, yOfPitch (60), juce::ModifierKeys::leftButtonModifier, -1, PencilPress::startTrim, plainId },
        { "plain end", xOfBeat (3.0) - 2.0f, yOfPitch (60), juce::ModifierKeys::leftButtonModifier, -1, PencilPress::endTrim, plainId },
        { "shift on a note", xOfBeat (2.0), yOfPitch (60), shift, -1, PencilPress::shiftOnNote, plainId },
        { "pitch point", xOfBeat (5.0), yOfPitch (66), juce::ModifierKeys::leftButtonModifier, -1, PencilPress::pointMove, bentId },
        { "out-handle", xOfBeat (5.0) + 24.0f, yOfPitch (66), juce::ModifierKeys::leftButtonModifier, -1, PencilPress::handleDrag, bentId },
        { "past the last point", xOfBeat (7.5), yOfPitch (64), juce::ModifierKeys::leftButtonModifier, -1, PencilPress::endTrim, bentId },
        { "alt on a segment", xOfBeat (4.5), yOfPitch (65), alt, -1, PencilPress::segmentBend, bentId },
        { "curve-end handle", xOfBeat (8.0) + 12.0f, yOfPitch (64), juce::ModifierKeys::leftButtonModifier, bentId, PencilPress::curveExtend, bentId },
        { "start of an unselected note", xOfBeat (1.0) + 2.0f, yOfPitch (60), juce::ModifierKeys::leftButtonModifier, bentId, PencilPress::noteMove, plainId },
    };
    for (const auto& r : rows)
    {
        EditSelection selection;
        if (r.selected >= 0)
        {
            selection.selectedNoteId = r.selected;
            selection.selectedNoteIds = { r.selected };
        }
        const auto press = decidePencilPress (s.notes, view, selection, pointer (r.x, r.y, r.mods), false, false);
        EXPECT_EQ (press.kind, r.kind) << r.what;
        EXPECT_EQ (press.noteId, r.noteId) << r.what;
    }

    EditSelection none;
    const auto body = decidePencilPress (s.notes, view, none, pointer (xOfBeat (4.5), yOfPitch (65)), false, false);
    EXPECT_EQ (body.kind, PencilPress::noteMove);
    EXPECT_TRUE (body.holdSegment);
    auto twice = pointer (xOfBeat (20.0), yOfPitch (50));
    twice.clicks = 2;
    EXPECT_EQ (decidePencilPress (s.notes, view, none, twice, false, false).kind, PencilPress::ignored);
    EXPECT_EQ (decidePencilPress (s.notes, view, none, pointer (xOfBeat (20.0), yOfPitch (50)), false, true).kind,
               PencilPress::marquee);
}
} // namespace
