#pragma once

// LFO regions placed on a note as a user places them (the lane's "Add LFO..." over two selected
// pressure points, Ctrl+L over the pitch curve or two selected pitch points), and the plain left
// drags the tables move notes and points with.

#include "tests/transforms/EntryPointScene.h"

namespace entrypoints
{
// The store's note of this id (it must be there).
inline NoteData stored (const EntryWorld& w, int id) { return *w.store.findNote (id); }

inline void focus (EntryWorld& w, int id, ExpressionLaneState::Kind lane)
{
    w.select ({ id });
    w.roll->lane.laneExpanded = true;
    w.roll->lane.laneKind = lane;
    w.roll->currentTool = PianoRollEditor::Tool::pencil;
    w.roll->syncNotesFromModel();
}

// "Add LFO..." of the lane's point popup over two selected points of the lane's curve (pressure
// unless another lane is named), its depth turned, Apply.
inline void addLaneLfo (EntryWorld& w, int id, int from, int to, ExpressionLaneState::Kind lane = ExpressionLaneState::pressure)
{
    focus (w, id, lane);
    const auto note = *w.store.findNote (id);
    w.roll->lane.selectedLanePoints = { from, to };
    w.roll->lane.selectedLanePointsNoteId = id;
    w.rightClick (lanePointPlace (w, note, note.expressionPoints ((ExpressionKind) (lane - 1))[(size_t) from]));
    ASSERT_TRUE (w.choose (4)) << "the point popup offers Add LFO...";
    drainMessages();
    expressionLfo().turn (w);
    expressionLfo().apply (w);
    drainMessages();
}

// The pitch LFO (Ctrl+L) over the whole note, or over two selected pitch points; its depth
// turned, Apply.
inline void addPitchLfo (EntryWorld& w, int id, int from = -1, int to = -1)
{
    focus (w, id, ExpressionLaneState::pressure);
    w.roll->selection.selectedPoints.clear();
    if (from >= 0 && to >= 0)
        w.roll->selection.selectedPoints = { { id, from }, { id, to } };
    ASSERT_TRUE (w.key ('l', ctrl));
    drainMessages();
    pitchLfo().turn (w);
    pitchLfo().apply (w);
    drainMessages();
}

// A left press at `from`, the pointer moved to `to` in `steps` even steps with `dragMods` held,
// and the release there.
inline void leftDrag (EntryWorld& w, juce::Point<float> from, juce::Point<float> to, int dragMods, int steps = 1)
{
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | dragMods);
    w.roll->pointerDown (pointer (from.x, from.y, press, from));
    for (int step = 1; step <= steps; ++step)
    {
        const auto at = from + (to - from) * ((float) step / (float) steps);
        w.roll->pointerDrag (pointer (at.x, at.y, held, from));
    }
    w.roll->pointerUp (pointer (to.x, to.y, held, from));
    drainMessages();
}

// A 4-beat note from `start` whose five pressure points, a beat apart, have one value, with a
// lane LFO over points 1 and 2.
inline int flatFivePoints (EntryWorld& w, double start)
{
    auto n = makeNote (60, start, 4.0);
    n.pressurePoints.clear();
    for (int i = 0; i < 5; ++i)
        n.pressurePoints.push_back (pt (i / 4.0, 0.7));
    n.pressureEdited = true;
    const int id = w.add (n);
    addLaneLfo (w, id, 1, 2);
    return id;
}

inline float pixelsFor (const EntryWorld& w, double beats) { return (float) (beats * w.roll->getPixelsPerBeat()); }
} // namespace entrypoints
