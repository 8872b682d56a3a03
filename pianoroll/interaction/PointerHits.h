#pragma once

#include "pianoroll/interaction/RollViewValues.h"

#include <utility>

// What lies under the pointer, for the mouse gestures and the hover: notes, pitch points and
// curve segments, scanned in list order with the selected notes tried first where it matters.
// Nothing found is -1 or (-1, -1).
namespace PointerHits
{
int noteAt (const NoteList& notes, const RollViewValues& view, int focusedNoteId, float x, float y,
            bool bodyOnly, bool includeGhosts);
std::pair<int, int> pitchPointAt (const NoteList& notes, const RollViewValues& view, const EditSelection& selection,
                                  float x, float y);
std::pair<int, int> curveSegmentAt (const NoteList& notes, const RollViewValues& view, float x, float y);
int noteStartAt (const NoteList& notes, const RollViewValues& view, const EditSelection& selection, float x, float y);
bool inPlainNoteEndZone (const NoteData& note, const RollViewValues& view, float x, float y);

// A bezier handle of one note's points within 8 px: the point's index, and which handle.
int pitchHandleAt (const NoteList& notes, const RollViewValues& view, int noteId, float x, float y, bool& isInHandle);

// The square beside a selected bent note's end that extends its curve; empty for other notes.
juce::Rectangle<float> curveEndHandleBounds (const NoteData& note, const RollViewValues& view);

// A note on that row still sounds there (a bent note only while its curve is within a semitone).
bool rowOccupiedAt (const NoteList& notes, int noteNumber, double beat);

// What the pencil's hover looks at on one mouse move, cheapest answer first.
struct Hover
{
    enum Kind { nothing, endZone, pitchPoint, noteStart, segment, note };
    Kind kind = nothing;
    int noteId = -1;
    int index = -1;
};

Hover pencilHover (const NoteList& notes, const RollViewValues& view, const EditSelection& selection, float x, float y);
} // namespace PointerHits
