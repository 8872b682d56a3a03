#pragma once

// LFO regions on any of a note's four curves, laid, edited and cut as a user does it, and what a
// note plays on each curve: the tables of cut pieces and the gesture sequences share them.

#include "tests/transforms/RegionGestures.h"

#include "engine/ExpressionLfo.h"
#include "generators/LFODialog.h"
#include "tests/support/ExactReading.h"
#include "tests/support/SelectedPoints.h"

#include <optional>

namespace entrypoints
{
enum class Curve
{
    pressure,
    slide,
    pan,
    pitch
};

inline ExpressionKind kindOf (Curve c) { return (ExpressionKind) (int) c; }

inline const PointList& pointsOf (const NoteData& n, Curve c) { return c == Curve::pitch ? n.pitchPoints : n.expressionPoints (kindOf (c)); }

inline double plays (const NoteData& n, Curve c, double beat)
{
    return c == Curve::pitch ? n.pitchOffsetAtBeat (beat) : n.expressionAtBeat (kindOf (c), beat);
}

// What the note plays on the curve, read to the last digit (see ExactReading.h).
inline double exactlyPlays (const NoteData& n, Curve c, double beat)
{
    return c == Curve::pitch ? exactreading::pitchAtBeat (n, beat) : exactreading::expressionAtBeat (n, kindOf (c), beat);
}

// Drags on the roll: Alt frees a point from the grid, Ctrl a pitch point's value.
constexpr int altHeld = juce::ModifierKeys::altModifier;
constexpr int ctrlHeld = juce::ModifierKeys::ctrlModifier;

inline ExpressionLaneState::Kind laneFor (Curve c) { return c == Curve::pitch ? ExpressionLaneState::pressure : laneOf (kindOf (c)); }

// A note of `length` beats from `start` whose curve has these points (handles included).
inline int noteWithPoints (EntryWorld& w, Curve c, double start, double length, const PointList& curve, int noteNumber = 60)
{
    auto n = makeNote (noteNumber, start, length);
    if (c == Curve::pitch)
    {
        n.pitchPoints = curve;
    }
    else
    {
        n.expressionPoints (kindOf (c)) = curve;
        n.expressionEdited (kindOf (c)) = true;
    }
    return w.add (n);
}

// What the LFO dialog is set to before Apply: its depth, its cycles where given, its speed drawn
// rising from 1 to 2 across the region and its depth falling to a fifth where asked, and the
// shape of one of its icons where given.
struct LfoSettings
{
    double depth = 2.0;
    double cycles = 0.0; // 0: the dialog's own
    bool speedRising = false;
    bool depthFalling = false;
    int shapeIcon = -1; // -1: the dialog's own
};

// The LFO dialog over points `from` and `to` of the curve as a user opens it ("Add LFO..." of the
// lane's point popup, Ctrl+L over two selected pitch points), set as asked; Apply.
inline void layLfo (EntryWorld& w, int id, Curve c, int from, int to, const LfoSettings& settings)
{
    focus (w, id, laneFor (c));
    const auto note = stored (w, id);
    if (c == Curve::pitch)
    {
        selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, from }, { id, to } });
        ASSERT_TRUE (w.key ('l', ctrl));
    }
    else
    {
        selectLanePoints (w.roll->lane, w.roll->noteStore, id, { from, to });
        w.rightClick (lanePointPlace (w, note, pointsOf (note, c)[(size_t) from]));
        ASSERT_TRUE (w.choose (4)) << "the point popup offers Add LFO...";
    }
    drainMessages();
    auto* dialog = shown<LFODialog> (w);
    ASSERT_NE (dialog, nullptr);
    dialog->depthSlider.setValue (settings.depth, juce::sendNotificationSync);
    if (settings.cycles > 0.0)
        dialog->cyclesSlider.setValue (settings.cycles, juce::sendNotificationSync);
    if (settings.speedRising)
        dialog->speedCanvas.setPoints ({ pt (0.0, 1.0), pt (1.0, 2.0) });
    if (settings.depthFalling)
        dialog->depthEnvCanvas.setPoints ({ pt (0.0, 1.0), pt (0.37, 0.8), pt (1.0, 0.2) });
    if (settings.shapeIcon >= 0)
        dialog->shapeIconButtons[(size_t) settings.shapeIcon].onClick();
    press (dialog->applyButton);
    drainMessages();
}

// The region of a piece on the curve (its only one), with the share of its wave beyond its ends.
struct PartOf
{
    double t0, t1;
    uint32_t key0, key1;
    double waveBefore, waveAfter;
};

inline std::optional<PartOf> partOf (const NoteData& piece, Curve c)
{
    if (c == Curve::pitch)
    {
        if (piece.pitchLfos.size() != 1)
            return std::nullopt;
        const auto& r = piece.pitchLfos.front();
        return PartOf { r.t0, r.t1, r.pointKey0, r.pointKey1, r.waveBefore, r.waveAfter };
    }
    for (const auto& r : piece.exprLfos)
        if (r.type == kindOf (c))
            return PartOf { r.t0, r.t1, r.pointKey0, r.pointKey1, r.waveBefore, r.waveAfter };
    return std::nullopt;
}

inline int indexOfKey (const PointList& curve, uint32_t key)
{
    for (int i = 0; i < (int) curve.size(); ++i)
        if (curve[(size_t) i].key == key)
            return i;
    return -1;
}

// Where a point of the curve shows: on the note for the pitch curve, on the lane for the others.
inline juce::Point<float> placeOf (const EntryWorld& w, const NoteData& piece, Curve c, int index)
{
    const auto& p = pointsOf (piece, c)[(size_t) index];
    return c == Curve::pitch ? pitchPointPlace (w, piece, p) : lanePointPlace (w, piece, p);
}

// A point of the piece dragged `pixels` up (Ctrl on the roll: free in value; `mods` added). Fails
// unless it moved.
inline ::testing::AssertionResult raise (EntryWorld& w, int id, Curve c, int index, float pixels = 8.0f, int mods = 0)
{
    focus (w, id, laneFor (c));
    const auto piece = stored (w, id);
    const double before = pointsOf (piece, c)[(size_t) index].value;
    const auto at = placeOf (w, piece, c, index);
    leftDrag (w, at, at + juce::Point<float> (0.0f, -pixels), (c == Curve::pitch ? juce::ModifierKeys::ctrlModifier : 0) | mods);
    const auto& after = pointsOf (stored (w, id), c);
    if (after.size() != pointsOf (piece, c).size() || after[(size_t) index].value == before)
        return ::testing::AssertionFailure() << "point " << index << " did not move";
    return ::testing::AssertionSuccess();
}

// A place on the lane inside [t0, t1] of the note, clear of every point of its curve and of their
// handles' ends (where a right press would take a point or a handle): the region's ground.
inline juce::Point<float> laneGroundPlace (const EntryWorld& w, const NoteData& note, Curve c, double t0, double t1)
{
    const auto& curve = pointsOf (note, c);
    const auto view = w.roll->makeLaneView();
    const auto content = ExpressionLane::contentBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight());
    const auto span = ExpressionLane::noteSpan (view, note);
    const auto clear = [&] (juce::Point<float> at)
    {
        for (const auto& p : curve)
        {
            const auto centre = lanePointPlace (w, note, p);
            const juce::Point<float> in (centre.x + (float) p.handleInX * span.width(), centre.y - (float) p.handleInY * content.getHeight());
            const juce::Point<float> out (centre.x + (float) p.handleOutX * span.width(), centre.y - (float) p.handleOutY * content.getHeight());
            if (centre.getDistanceFrom (at) < 14.0f || in.getDistanceFrom (at) < 14.0f || out.getDistanceFrom (at) < 14.0f)
                return false;
        }
        return true;
    };
    for (int step = 0; step <= 20; ++step)
        for (const double value : { 0.05, 0.95, 0.2, 0.8 })
        {
            const double t = 0.5 * (t0 + t1) + (step % 2 == 0 ? 1.0 : -1.0) * (step / 2) * (t1 - t0) / 22.0;
            const auto at = lanePointPlace (w, note, pt (t, value));
            if (clear (at))
                return at;
        }
    return laneRegionPlace (w, note, 0.5 * (t0 + t1));
}

// A press at `at`, the pointer moved `pixels` up and back in `moves` moves each way, the release
// where it was pressed.
inline void outAndBackVertically (EntryWorld& w, juce::Point<float> at, float pixels, int mods, int moves)
{
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods);
    w.roll->pointerDown (pointer (at.x, at.y, press, at));
    for (int step = 1; step <= moves; ++step)
        w.roll->pointerDrag (pointer (at.x, at.y - pixels * (float) step / (float) moves, held, at));
    for (int step = moves - 1; step >= 0; --step)
        w.roll->pointerDrag (pointer (at.x, at.y - pixels * (float) step / (float) moves, held, at));
    w.roll->pointerUp (pointer (at.x, at.y, held, at));
    drainMessages();
}

// "Edit LFO..." of the piece's region on the curve opened as the roll offers it (the lane's region
// popup, the note menu inside a pitch region): its preview shows in the note.
inline ::testing::AssertionResult openEditLfo (EntryWorld& w, int id, Curve c)
{
    focus (w, id, laneFor (c));
    const auto piece = stored (w, id);
    const auto part = partOf (piece, c);
    if (! part.has_value())
        return ::testing::AssertionFailure() << "no region on the curve";
    const double middle = 0.5 * (part->t0 + part->t1);
    if (c == Curve::pitch)
    {
        const auto body = bodyPlace (w, id, middle);
        if (! body.has_value())
            return ::testing::AssertionFailure() << "no body to press inside the region";
        w.rightClick (*body);
        if (! w.choose (NoteMenuItem::editLfo))
            return ::testing::AssertionFailure() << "the note menu offers no Edit LFO...";
    }
    else
    {
        w.roll->lane.laneKind = laneFor (c);
        w.rightClick (laneGroundPlace (w, piece, c, part->t0, part->t1));
        if (! w.choose (1))
            return ::testing::AssertionFailure() << "the region popup offers no Edit LFO";
    }
    drainMessages();
    if (shown<LFODialog> (w) == nullptr)
        return ::testing::AssertionFailure() << "no LFO dialog opened";
    return ::testing::AssertionSuccess();
}

// "Edit LFO..." opened and applied as it opens.
inline ::testing::AssertionResult editLfoUnchanged (EntryWorld& w, int id, Curve c)
{
    if (auto opened = openEditLfo (w, id, c); ! opened)
        return opened;
    press (shown<LFODialog> (w)->applyButton);
    drainMessages();
    return ::testing::AssertionSuccess();
}

// The host's save and load of the whole document.
inline void saveAndLoad (EntryWorld& w)
{
    juce::MemoryBlock block;
    w.processor.getStateInformation (block);
    w.processor.setStateInformation (block.getData(), (int) block.getSize());
    drainMessages();
    w.roll->syncNotesFromModel();
}

// "Flip Horizontal (Reverse)" of the multi-note menu over these notes.
inline ::testing::AssertionResult reverseNotesOnTheRoll (EntryWorld& w, int id, int other)
{
    w.roll->currentTool = PianoRollEditor::Tool::pencil;
    w.select ({ id, other });
    const auto body = bodyPlace (w, id, 0.5);
    if (! body.has_value())
        return ::testing::AssertionFailure() << "no body to press";
    w.rightClick (*body);
    if (! w.choose (MultiNoteMenuItem::flipHorizontal))
        return ::testing::AssertionFailure() << "the multi-note menu offers no Reverse";
    drainMessages();
    return ::testing::AssertionSuccess();
}

// The region `r` of `note` laid again from what it keeps: the pitch curve and its settings, or
// its end values and settings.
inline PointList laidAgain (const NoteData& note, const PitchLfoRegion& r)
{
    return generateLfoPoints (r, pitchWaveBase (note.pitchPoints, r.t0, r.p0, r.t1, r.p1));
}

inline PointList laidAgain (const NoteData&, const ExprLfoRegion& r) { return ExpressionLfo::generateExpressionLfoPoints (r); }
// What a drag found at its press: the note as the store held it and the depth of the undo history
// (the point tool's press on a handle breaks its pair, behind a step of its own).
struct AtThePress
{
    NoteData note;
    size_t undoDepth;
};

// A drag on the note `id` pressed at `from` (with `atThePress` held) through `moves` evenly spaced
// moves to `to` (with `held`), and back to the press in as many when asked; released where it ends.
inline AtThePress dragThrough (EntryWorld& w, int id, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys atThePress,
                               juce::ModifierKeys held, int moves, bool back)
{
    auto& roll = *w.roll;
    roll.pointerDown (pointer (from.x, from.y, atThePress, from));
    const AtThePress pressed { stored (w, id), w.store.undoDepth() };
    for (int k = 1; k <= moves; ++k)
    {
        const auto at = from + (to - from) * ((float) k / (float) moves);
        roll.pointerDrag (pointer (at.x, at.y, held, from));
    }
    auto end = to;
    if (back)
    {
        for (int k = moves - 1; k >= 0; --k)
        {
            const auto at = from + (to - from) * ((float) k / (float) moves);
            roll.pointerDrag (pointer (at.x, at.y, held, from));
        }
        end = from;
    }
    roll.pointerUp (pointer (end.x, end.y, held, from));
    drainMessages();
    return pressed;
}
} // namespace entrypoints
