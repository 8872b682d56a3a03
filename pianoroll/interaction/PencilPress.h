#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollHitTesting.h"
#include "pianoroll/interaction/RollViewValues.h"

// What a left press of the pencil or point tool on the note area starts, decided from what lies
// under it, in the order the press tries them. The piano roll arms the matching gesture (and
// takes its undo snapshot where the gesture does not take one itself).
struct PencilPress
{
    enum Kind
    {
        ignored,      // a double click: the double-click handler takes it
        handleDrag,   // a bezier handle (`index`, `inHandle`; `breakHandles`: the pair stops mirroring)
        resetHandles, // Alt on a point with handles: it becomes straight again
        pullHandles,  // Alt on a point without handles: the drag pulls a new pair out of it
        segmentBend,  // Alt on a curve or LFO segment (`index` = its first point)
        pointMove,    // a pitch point (`index`)
        startTrim,    // a note's start zone
        curveExtend,  // a selected bent note's curve-end handle
        endTrim,      // a plain note's end zone, or a bent note past its last point
        marquee,      // the "Highlight Select" modifier on empty ground: a box of notes
        pointMarquee, // the point tool on empty ground: a box of pitch points
        newNote,      // empty ground
        shiftOnNote,  // Shift on a note: a copy, or a point (`shiftPoint`) when nothing is copied
        noteMove,     // a note's body (`holdSegment`: a bent note that can be held to grab)
    };

    Kind kind = ignored;
    int noteId = -1;
    int index = -1; // the point, the handle's point, or the first point of the bent or held segment
    bool inHandle = false;
    bool breakHandles = false;
    bool holdSegment = false;
    bool shiftPoint = false;
    // The note the press lands on first: it gets the focus and sizes the next new note (-1 none).
    int focusNoteId = -1;
    // A note move sounds the note (fewer than two notes end up selected) with this pitch wheel.
    bool audition = false;
    int auditionWheel = 8192;
};

struct PencilPressFlags
{
    bool pointTool = false;
    bool highlightSelectDown = false;  // the "Highlight Select" modifier
    bool selectionBoxVisible = false;  // the pencil's selection box is shown
    PointPassOver previewPoint;        // points only an open LFO preview put there: never pressed
};

PencilPress decidePencilPress (const NoteList& notes, const RollViewValues& view, const EditSelection& selection,
                               const PointerEvent& e, const PencilPressFlags& flags);

// The pitch wheel a note pressed at `fraction` (0..1) of its length sounds with: its curve there,
// read straight from point to point (the handles are not followed), 8192 / 48 steps a semitone.
int pressAuditionWheel (const NoteData& note, double fraction);
