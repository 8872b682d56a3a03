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

using CutLine = RollGestures::CutLine;

// Where the line shows in the view as it is now.
juce::Line<float> cutLineOnScreen (const RollGeometry& view, const CutLine& line);

// Where the line, as it shows now, crosses each note, at most one cut per note, in list order.
// Cuts within 0.05 beat of a note's ends are left out. Worked out in double precision, each cut's
// beat from the line's own beats, so a line on a grid line cuts at the grid's beat.
std::vector<CutRequest> findCutsAlongLine (const NoteList& notes, const RollViewValues& view, const CutLine& line);

// Splits the notes the line crosses (no undo snapshot: the release takes one for the stroke).
// Notes split away leave the selection; returns the number of notes split.
int cutNotesAlongLine (NoteStore& store, const NoteList& notes, const RollViewValues& view, const CutLine& line,
                       EditSelection& selection);

// Where the cut line's end (or start) lies for a pointer at `p`: on the grid line nearest to it
// unless Alt frees it, and with Shift at the centre of the row under it.
CutLine::End cutLineEnd (const RollViewValues& view, juce::Point<float> p, bool free, bool rowCentre);

// The release of a cut line: lines of 5 px or less on screen cut nothing and leave no undo step.
// A line that cuts first hands the notes it crosses to `beforeCut`, and then cuts them as it
// leaves them.
bool commitCutLine (NoteStore& store, const NoteList& notes, const RollViewValues& view, const CutLine& line,
                    EditSelection& selection, const BeforeCopy& beforeCut = {});
