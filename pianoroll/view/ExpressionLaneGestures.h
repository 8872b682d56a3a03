#pragma once

#include "engine/NoteStore.h"
#include "pianoroll/interaction/MenuModel.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

class NoteStore;
class PianoRollClock;

// A popup menu of the lane: the expression-point popup over the selected points, or the
// "Add LFO..." popup of a curve segment. The piano roll shows the rows and hands the chosen id
// back to ExpressionLaneGestures::menuChosen.
struct LaneMenu
{
    MenuModel rows;
    juce::Point<float> position; // where the press was, in the piano roll's pixels
};

// What a lane gesture asks of the piano roll afterwards.
struct LaneGestureResult
{
    bool handled = false;      // the event belonged to the lane: dispatch ends here
    bool repaint = false;
    bool notesChanged = false; // the store was edited: re-copy the notes
    bool resizeCursor = false; // show the up-down resize cursor
    std::optional<LaneMenu> menu;
};

// What a press on the lane strip is about to do, told before it does it: the piano roll settles
// the previews under the press by it.
struct LanePressIntent
{
    enum class Action
    {
        nothing,
        paintVelocity, // a velocity stroke from the stem of `noteId` (-1: none yet)
        dragHandle,    // a handle of `point` (the in-handle when `inHandle`)
        clearHandles,  // Alt on a point with handles: they go at once
        pullHandles,   // Alt or the middle button on a point: a drag pulls handles out of it
        dragPoint,     // the point, or the selected group it belongs to
        newPoint,      // a point put in at note time `time`, then dragged
        marquee,       // a box selecting points
        pointMenu,     // the right button on a point: the expression-point popup
        regionMenu,    // the right button in the LFO region `region`
        segmentMenu,   // the right button between `point` and the point after it
        deselect       // the right button elsewhere: the point selection goes
    };

    Action action = Action::nothing;
    int noteId = -1;
    int point = -1;
    bool inHandle = false;
    int region = -1;
    double time = 0.0;

    // The press edits the note (a marquee only selects, a menu waits for a row).
    bool edits() const noexcept
    {
        return action == Action::paintVelocity || action == Action::dragHandle || action == Action::clearHandles
            || action == Action::pullHandles || action == Action::dragPoint || action == Action::newPoint;
    }
};

// The piano roll's services the lane's gestures use.
struct ExpressionLaneServices
{
    NoteStore& store;
    const PianoRollClock& clock;
    // The popup of one expression LFO region ("Edit LFO", "Bake LFO to Points", "Delete LFO").
    std::function<void (int noteId, int regionIndex, juce::Point<float> position)> showExprLfoMenu;
    // The LFO dialog over the segment between two points of one of the note's curves.
    std::function<void (int noteId, ExpressionKind kind, int fromPoint, int toPoint)> showExpressionLfoDialog;
    // Before the point popup's rows read or write points of a curve the lane showed: the
    // previews over the note close (settlePreviewsOfLanePoints); gives back the points (named by
    // their keys) still to edit, by their indices. Empty: the points as they are.
    std::function<std::set<int> (int noteId, ExpressionKind kind, const std::set<uint32_t>& keys)> settleCurvePoints;
};

// The presses, drags and releases of the expression lane strip: resizing, the tab bar, the
// header row's range and paste cursor, velocity painting, and point, handle, group and marquee
// edits of the curve lanes. Every edit goes through the note store, after the undo snapshot the
// gesture calls for.
class ExpressionLaneGestures
{
public:
    explicit ExpressionLaneGestures (ExpressionLaneState& laneState) : state (laneState) {}

    // A press anywhere; handled is false when it lies above the lane strip.
    LaneGestureResult mouseDown (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    // Continues the gesture the press started; handled is false when none is active.
    LaneGestureResult mouseDrag (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    // Ends every lane gesture.
    LaneGestureResult mouseUp (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    // Carries out the choice of the last menu returned (0 or an unknown id: nothing): the
    // expression-point popup's actions on the points it was opened over, or the segment's LFO.
    LaneGestureResult menuChosen (int itemId, ExpressionLaneServices&);

    bool isGestureActive() const noexcept;

    // What a press below the tab bar would do on the focused note (or the velocity stems) as the
    // view shows it; nothing above it and in the header row.
    LanePressIntent pressIntent (const PointerEvent&, const ExpressionLaneView&) const;

private:
    struct PendingMenu
    {
        bool segment = false; // the "Add LFO..." menu of a curve segment
        int noteId = -1;
        int kind = ExpressionLaneState::pressure;
        int fromPoint = -1, toPoint = -1;
        std::set<uint32_t> points; // the point popup's selection when it opened
    };

    LaneGestureResult pressTabBar (juce::Point<float>, const ExpressionLaneView&);
    LaneGestureResult pressHeader (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    LaneGestureResult pressVelocity (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    // Sets the stem's velocity (or release velocity, by the lane's mode), taking the stroke's one
    // undo step before its first change; false when the stem already stands at the value.
    bool setStemVelocity (ExpressionLaneServices&, int noteId, const NoteData& note, int value);
    LanePressIntent intentOn (const PointerEvent&, const ExpressionLaneView&, const NoteData* focused) const;
    LaneGestureResult pressCurve (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    void startMarquee (const PointerEvent&);
    LaneGestureResult dragCurve (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    // The dragged note's curve after this drag event, or nothing when the note or the point is
    // gone.
    std::optional<PointList> movedGroup (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    std::optional<PointList> movedPoint (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&);
    std::optional<PointList> movedHandles (const PointerEvent&, const ExpressionLaneView&, ExpressionLaneServices&) const;
    void startHandleDrag (int noteId, int index, bool isIn, bool createHandles, juce::Point<float> press);
    void writeCurve (ExpressionLaneServices&, int noteId, const PointList&) const;
    double snappedValue (double value, float contentHeight) const noexcept;

    ExpressionLaneState& state;
    PendingMenu pendingMenu;
    // A point, group or handle drag takes its undo step at its first change, so a click on a
    // point or a handle that moves nothing leaves none.
    bool undoAtFirstChange = false;
    // The note a point, group or handle drag pressed on, where, and the undo step it took: back at
    // its press the drag gives the note as pressed, and a release that leaves it so drops the step.
    std::optional<NoteData> noteAtPress;
    juce::Point<float> pressPosition;
    int pressedIndex = -1;
    SnapshotPointer undoStep;
    bool backAtThePress (const PointerEvent& e, ExpressionLaneServices& services);
};
