#pragma once

#include "pianoroll/interaction/BrushAndBoxes.h"
#include "pianoroll/interaction/CameraHandles.h"
#include "pianoroll/interaction/CutTool.h"
#include "pianoroll/interaction/DeferredGestures.h"
#include "pianoroll/interaction/HeaderAndRuler.h"
#include "pianoroll/interaction/NoteActions.h"
#include "pianoroll/interaction/NoteMenus.h"
#include "pianoroll/interaction/PencilGestures.h"
#include "pianoroll/interaction/PerformTake.h"
#include "pianoroll/interaction/PianoRollClock.h"
#include "pianoroll/interaction/PitchCurveDrags.h"
#include "pianoroll/interaction/PitchText.h"
#include "pianoroll/interaction/PromptWindows.h"
#include "pianoroll/interaction/SelectionDrags.h"
#include "pianoroll/interaction/StampPlacement.h"
#include "pianoroll/interaction/TrimDrag.h"
#include "pianoroll/interaction/WheelAndClicks.h"

#include <functional>

// Reads whichever clock the piano roll uses at the moment (tests hand it another one after the
// roll was built, and the deferred gestures keep a reference to this one).
class RollClockView final : public PianoRollClock
{
public:
    explicit RollClockView (const PianoRollClock* const& clockPointer) : target (clockPointer) {}
    double nowMs() const override { return target->nowMs(); }

private:
    const PianoRollClock* const& target;
};

// The mouse gestures of the note area in progress, one object per gesture kind; the press arms
// one, the drags feed it and the release ends it.
struct RollMouseGestures
{
    explicit RollMouseGestures (const PianoRollClock* const& clockPointer)
        : clock (clockPointer), rightPress (clock), holdToGrab (clock) {}

    RollClockView clock;
    Audition audition;
    NewNoteDrag newNote;
    NoteMoveDrag noteMove;
    TrimDrag trim;
    PointMoveDrag pointMove;
    SegmentBendDrag segmentBend;
    HandleDrag handleDrag;
    SegmentDrag segmentDrag;
    SelectionMoveDrag selectionMove;
    BoxScaleDrag boxScale;
    RightButtonPress rightPress;
    HoldToGrab holdToGrab;
    bool heldNoteGrabbed = false; // the hold completed: the same drag carries the whole note
    EraseStroke erase;
    SegmentClickTracker segmentClicks;       // Alt presses on a segment
    SegmentClickTracker middleSegmentClicks; // middle presses on a segment: twice straightens it
    PanDrag pan;
    bool panning = false;
    GhostPaint ghostPaint;
    bool ghostPainting = false; // a right double click paints ghost states
    LfoDialogLink lfoDialog;
    // The point and handle drags take their undo step at their first drag event, so a click on
    // a point that changes nothing leaves no step.
    UndoOnce<NoteStore> firstDragUndo;

    PerformTake performTake;

    // The ruler's drags: the playback start marker, the loop end and the loop range.
    bool draggingLoopEnd = false;

    bool erasing = false;        // a right-button drag erases the notes it passes
    bool cutting = false;        // the cut tool's line is being drawn
    BrushStroke brush;           // the brush's stroke, turned into a note at the release
    bool brushing = false;
    bool cameraDragging = false; // a camera-path point follows the pointer
    bool stampPlacing = false;   // a stamp press on empty ground places a chord at the release
    double stampBeat = 0.0;
    int stampNote = 60;
    bool stampEditingNote = false; // a stamp press that landed on a note is held (no ghost chord)
    int handleNoteId = -1, handlePointIndex = -1;
    int curveExtendNoteId = -1; // a selected bent note's curve-end handle was pressed
    bool middlePress = false;

    // The point tool on the camera path's points and handles, and the stamp's anchor, which
    // follows the pointer while the stamp tool hovers or drags out a placement (-1: not yet).
    CameraHandleDrag cameraHandle;
    float stampCursorX = -1.0f, stampCursorY = -1.0f;

    // Whether any gesture of the note area is in progress.
    bool anyActive() const noexcept
    {
        return newNote.isActive() || noteMove.isActive() || trim.isActive() || pointMove.isActive()
            || segmentBend.isActive() || handleDrag.isActive() || segmentDrag.isActive()
            || selectionMove.isActive() || boxScale.isActive() || erasing || cutting || brushing || stampPlacing || cameraDragging || rightPress.isPending() || draggingLoopEnd || panning || ghostPainting;
    }
};

// Shows a menu at a position and calls back with the chosen item id (0: dismissed).
using RollMenuPresenter = std::function<void (const MenuModel&, juce::Point<float>, std::function<void (int)>)>;
