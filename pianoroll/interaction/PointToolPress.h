#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"

#include <optional>

// A pitch point that a press adds to a note: its note time (0..1) and its offset in semitones.
struct AddedPitchPoint
{
    int noteId = -1;
    double time = 0.0;
    double semitones = 0.0;
};

// The point tool's "Add Pitch Points" press (`addModifierDown`) on a selected note: a point at
// the press, on a whole semitone (scale-snapped unless Ctrl). Nothing when an earlier step of the
// point tool takes the press: a bezier handle, a pitch point without Shift, or Alt on a curve or
// LFO segment; nor when the note under the press is not selected.
std::optional<AddedPitchPoint> pointToolAddedPitchPoint (const NoteList& notes, const RollViewValues& view,
                                                         const EditSelection& selection, const PointerEvent& e,
                                                         bool addModifierDown);
