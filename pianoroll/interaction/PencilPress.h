#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"

// What a left press of the pencil or point tool on the note area starts, decided from what lies
// under it, in the order the press tries them. The piano roll arms the matching gesture (and
// takes its undo snapshot where the gesture does not take one itself).
struct PencilPress
{
    enum Kind
    {
        ignored,      // a double click: the double-click handler takes it
        handleDrag,   // a bezier handle (`index`, `inHandle`)
        segmentBend,  // Alt on a curve segment (`index` = its first point)
        pointMove,    // a pitch point (`index`)
        startTrim,    // a note's start zone
        curveExtend,  // a selected bent note's curve-end handle
        endTrim,      // a plain note's end zone, or a bent note past its last point
        marquee,      // the "Highlight Select" modifier on empty ground
        newNote,      // empty ground
        shiftOnNote,  // Shift on a note: a copy or a point (NoteMoveDrag::armShiftCopy)
        noteMove,     // a note's body (`holdSegment`: a bent note that can be held to grab)
    };

    Kind kind = ignored;
    int noteId = -1;
    int index = -1;
    bool inHandle = false;
    bool holdSegment = false;
};

PencilPress decidePencilPress (const NoteList& notes, const RollViewValues& view, const EditSelection& selection,
                               const PointerEvent& e, bool pointTool, bool highlightSelectDown);
