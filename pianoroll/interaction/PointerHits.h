#pragma once

#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteSequence.h"

#include <utility>

// The pencil's hover: what lies under the pointer, asked of the roll's hit tests
// (RollHitTesting.h) in the order the hover hints rank them.
namespace PointerHits
{
// What the pencil's hover finds on one mouse move, first match in this order: the focused
// note's curve-end handle, a plain note's end zone, a pitch point, a note's start zone, the
// playback start marker's handle, a curve segment (pitch curve, else generated LFO curve), a
// note. `point` is the pitch point under the pointer whatever else was found.
struct Hover
{
    enum Kind { nothing, endZone, pitchPoint, noteStart, segment, note, curveEnd, startMarker };
    Kind kind = nothing;
    int noteId = -1;
    int index = -1;
    std::pair<int, int> point { -1, -1 };
};

Hover pencilHover (NoteSequence notes, const RollViewValues& view, const EditSelection& selection,
                   double playStartMarker, float x, float y);
} // namespace PointerHits
