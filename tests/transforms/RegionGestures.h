#pragma once

// LFO regions placed on a note as a user places them (the lane's "Add LFO..." over two selected
// pressure points, Ctrl+L over the pitch curve or two selected pitch points), and the plain left
// drags the tables move notes and points with.

#include "tests/transforms/EntryPointScene.h"

#include "pianoroll/interaction/WheelAndClicks.h"
#include "tests/support/SelectedPoints.h"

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
    selectLanePoints (w.roll->lane, w.roll->noteStore, id, { from, to });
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
    w.roll->selection.selectedPointKeys.clear();
    if (from >= 0 && to >= 0)
        selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, from }, { id, to } });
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

inline ExpressionLaneState::Kind laneOf (ExpressionKind kind) { return (ExpressionLaneState::Kind) ((int) kind + 1); }

// The cut tool drawn straight down through `beat` from `top` to `bottom`, on the grid unless
// `mods` holds Alt from the press on.
inline void cutDownThrough (EntryWorld& w, double beat, float top, float bottom, int mods = 0)
{
    w.roll->currentTool = PianoRollEditor::Tool::cut;
    const float x = w.roll->beatToX (beat);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods);
    const juce::Point<float> from (x, top);
    w.roll->pointerDown (pointer (x, top, held, from));
    w.roll->pointerDrag (pointer (x, bottom, held, from));
    w.roll->pointerUp (pointer (x, bottom, held, from));
    drainMessages();
}

// The same across the note's row.
inline void cutDownThrough (EntryWorld& w, const NoteData& note, double beat, int mods = 0)
{
    const float row = w.roll->noteToY (note.noteNumber);
    cutDownThrough (w, beat, row - 15.0f, row + w.roll->getRowHeight() + 15.0f, mods);
}

// The note of the store starting at `beat`, if any.
inline std::optional<NoteData> noteStartingAt (const EntryWorld& w, double beat)
{
    for (const auto& n : w.store.getNotes())
        if (std::abs (n.startBeat - beat) < 1.0e-9)
            return n;
    return std::nullopt;
}

// Every expression region of the curve lies on points of it: its span is theirs, its end values
// their values, and its anchors name them.
inline ::testing::AssertionResult regionsOnTheirPoints (const NoteData& n, ExpressionKind kind)
{
    const auto& curve = n.expressionPoints (kind);
    for (const auto& r : n.exprLfos)
    {
        if (r.type != kind)
            continue;
        const auto valid = [&curve] (int i) { return i >= 0 && i < (int) curve.size(); };
        if (! valid (r.anchorIndex0) || ! valid (r.anchorIndex1))
            return ::testing::AssertionFailure() << "a region names points " << r.anchorIndex0 << ".." << r.anchorIndex1
                                                 << " of " << curve.size();
        const auto& a = curve[(size_t) r.anchorIndex0];
        const auto& b = curve[(size_t) r.anchorIndex1];
        if (r.t0 != a.time || r.t1 != b.time)
            return ::testing::AssertionFailure() << "a region spans " << r.t0 << ".." << r.t1 << ", its points lie at " << a.time
                                                 << ".." << b.time;
        if (r.v0 != a.value || r.v1 != b.value)
            return ::testing::AssertionFailure() << "a region ends on " << r.v0 << ", " << r.v1 << ", its points on " << a.value
                                                 << ", " << b.value;
    }
    return ::testing::AssertionSuccess();
}

// What the pieces of a cut must play: each what the whole played away from `from`..`to` (the
// stretch between the cut and a step it dropped, which neither piece can hold).
inline void expectPiecesPlayTheWhole (const NoteData& whole, const NoteData& left, const NoteData& right, ExpressionKind kind,
                                      double cutBeat, double from, double to)
{
    for (int k = 0; k <= 1600; ++k)
    {
        const double beat = whole.startBeat + k * whole.lengthBeats / 1600.0;
        if (beat >= from - 0.005 && beat <= to + 0.005)
            continue;
        const auto& piece = beat < cutBeat ? left : right;
        EXPECT_NEAR (piece.expressionAtBeat (kind, beat), whole.expressionAtBeat (kind, beat), 0.02) << "at beat " << beat;
    }
}

// No region of a piece is a sliver of one the cut went through.
inline void expectNoSlivers (const NoteData& piece)
{
    for (const auto& r : piece.exprLfos)
        EXPECT_GE ((r.t1 - r.t0) * piece.lengthBeats, 1.0e-6) << "an expression region " << r.t0 << ".." << r.t1;
    for (const auto& r : piece.pitchLfos)
        EXPECT_GE ((r.t1 - r.t0) * piece.lengthBeats, 1.0e-6) << "a pitch region " << r.t0 << ".." << r.t1;
}

// A right drag along the lane's header picks a range of the focused note, on the lane's own
// grid, so a test reads back where it landed.
inline void pickRange (EntryWorld& w, const NoteData& note, double from, double to)
{
    const float y = ExpressionLane::headerBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight()).getCentreY();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const juce::Point<float> a (w.roll->beatToX (note.startBeat + from * note.lengthBeats), y);
    const juce::Point<float> b (w.roll->beatToX (note.startBeat + to * note.lengthBeats), y);
    w.roll->pointerDown (pointer (a.x, a.y, right, a));
    w.roll->pointerDrag (pointer (b.x, b.y, right, a));
    w.roll->pointerUp (pointer (b.x, b.y, right, a));
    drainMessages();
}

// A press on an edge of the note, the pointer moved to `far` and back to `back` in `moves` moves
// each way, and the release there.
inline void outAndBack (EntryWorld& w, juce::Point<float> from, float far, float back, int mods, int moves)
{
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods);
    w.roll->pointerDown (pointer (from.x, from.y, press, from));
    for (int step = 1; step <= moves; ++step)
        w.roll->pointerDrag (pointer (from.x + (far - from.x) * (float) step / (float) moves, from.y, held, from));
    for (int step = 1; step <= moves; ++step)
        w.roll->pointerDrag (pointer (far + (back - far) * (float) step / (float) moves, from.y, held, from));
    w.roll->pointerUp (pointer (back, from.y, held, from));
    drainMessages();
}

// A wheel turned at `at` with the button held: a Ctrl+wheel zoom about the pointer, else a
// sideways scroll. Fails unless the view moved.
inline ::testing::AssertionResult viewMovedByTheWheel (EntryWorld& w, juce::Point<float> at, bool zoom)
{
    WheelInput wheel;
    wheel.position = at;
    if (zoom)
    {
        wheel.ctrl = true;
        wheel.deltaY = 1.0f;
    }
    else
    {
        wheel.deltaX = -1.0f;
    }
    const float scrollBefore = w.roll->view.scrollBeat, zoomBefore = w.roll->view.horizontalZoom;
    w.roll->wheelAt (wheel);
    if (w.roll->view.scrollBeat == scrollBefore && w.roll->view.horizontalZoom == zoomBefore)
        return ::testing::AssertionFailure() << "the view did not move";
    return ::testing::AssertionSuccess();
}

// The triplet grid chosen from the tools popup, as a user chooses it.
inline ::testing::AssertionResult tripletGridChosen (EntryWorld& w)
{
    w.roll->openToolsMenu ({ 20.0f, 20.0f });
    if (! w.choose (ToolsMenuItem::tripletGrid))
        return ::testing::AssertionFailure() << "the tools popup offers no triplet grid";
    drainMessages();
    if (! w.roll->appearance.tripletGrid)
        return ::testing::AssertionFailure() << "the triplet grid is not on";
    return ::testing::AssertionSuccess();
}

// Where the pencil takes an edge of the note: just inside its start, or at its end.
inline juce::Point<float> edgeOf (const EntryWorld& w, const NoteData& note, bool fromStart)
{
    const auto edge = placeOnNote (w, note, fromStart ? 0.0 : 0.995, 0.0);
    return { fromStart ? edge.x + 1.0f : edge.x, edge.y };
}
} // namespace entrypoints
