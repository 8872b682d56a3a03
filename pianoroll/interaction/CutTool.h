#pragma once

#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"

#include <vector>

// The cut tool: a line dragged across the notes splits every note it crosses. A plain note is
// cut where the line passes through its row; a bent note where the line meets its drawn curve.
struct CutRequest
{
    int noteId = -1;
    double beat = 0.0;
};

// Where the line from (x1, y1) to (x2, y2) crosses each note, at most one cut per note, in list
// order. Cuts within 0.05 beat of a note's ends are left out.
std::vector<CutRequest> findCutsAlongLine (const NoteList& notes, const RollViewValues& view,
                                           float x1, float y1, float x2, float y2);

// Splits the notes the line crosses (no undo snapshot: the release takes one for the stroke).
// Notes split away leave the selection; returns the number of notes split.
int cutNotesAlongLine (NoteStore& store, const NoteList& notes, const RollViewValues& view,
                       float x1, float y1, float x2, float y2, EditSelection& selection);

// Where the cut line's end (or start) lies for a pointer at `p`: on the grid line nearest to it
// unless Alt frees it, and with Shift at the centre of the row under it.
juce::Point<float> cutLinePoint (const RollViewValues& view, juce::Point<float> p, bool free, bool rowCentre);

// The release of a cut line: lines of 5 px or less cut nothing and leave no undo step. A line
// that cuts first hands the notes it crosses to `beforeCut`, and then cuts them as it leaves them.
bool commitCutLine (NoteStore& store, const NoteList& notes, const RollViewValues& view,
                    juce::Point<float> start, juce::Point<float> end, EditSelection& selection,
                    const BeforeCopy& beforeCut = {});
