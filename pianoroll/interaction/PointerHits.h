#pragma once

#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteSequence.h"

#include <utility>

// The pencil's hover: what lies under the pointer, asked of the roll's hit tests
// (RollHitTesting.h) in the order the hover hints rank them.
namespace PointerHits
{
// What the pencil's hover looks at on one mouse move, cheapest answer first.
struct Hover
{
    enum Kind { nothing, endZone, pitchPoint, noteStart, segment, note };
    Kind kind = nothing;
    int noteId = -1;
    int index = -1;
};

Hover pencilHover (NoteSequence notes, const RollViewValues& view, const EditSelection& selection, float x, float y);
} // namespace PointerHits
