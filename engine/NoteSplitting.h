#pragma once

#include "engine/NoteData.h"

// Cutting a note in two. Each half plays what the whole played on its side of the cut: every
// curve is divided exactly there, a bent segment into the two bends that trace it (the cut point
// holds what the curve plays at the cut and each side's segment the handles of the division), the
// points the cut drops (those within its reach) standing in for by each half's own cut point; the
// LFO regions and chop settings go to the half they fall in, re-timed to its own note time the
// way a trim re-times them (a region crossing the cut is cut with it). A pure function of its
// arguments, but for the keys it gives the points it makes.

// How near a cut a curve's point may lie and still go to a half, in note time: the points nearer
// than this are dropped, and the halves' own cut points stand in for them.
constexpr double cutReach = 0.001;

// Builds the two halves of `note` cut at `beat` (ids left 0). False, with the halves untouched,
// when the cut lies within 0.01 beat of either end.
//
// Every curve's cut points (the pitch curve's and the lanes'): a step at the cut (points sharing its
// time) gives the left half its first point and the right half its last; a lone point at the cut
// is where both halves meet; a step within the cut's reach on one side gives the half on that side
// the value it meets there (the left half the step's first point, the right half its last), and
// the other half the curve's value at the cut, as everywhere else. So does the curve's last point
// within the reach on the right with none beyond it (the value the whole holds from there on), and
// a lane's first point within the reach on the left with none before it. An expression cut point carries
// the key of the point whose value it took, or a new one.
//
// Every region of a half lies on points of that half that hold its end values, named by their
// keys. An end on a point the cut drops goes to the cut: a region lying all within the cut's reach
// goes whole to the half holding more of it, on that point kept at the half's edge (its cut point
// is that point when it took that point's value); a region reaching on beyond has that end drawn
// to the cut along its wave, as a trim's edge draws it. An expression region that crosses the cut,
// ends at it on no point, or has an end drawn to it, ends at the half's edge on a point of its own
// beside the cut point, holding its end value there (for a crossing region or a drawn end its
// centre line at the cut); the cut point keeps the curve's value. A region the cut goes through leaves each half a part that keeps
// its settings, the share of its wave beyond the part's ends (waveBefore, waveAfter), the curve
// the whole wave rode (waveBase) and what the wave played at the cut (waveAtStart, waveAtEnd), so
// that laid again it plays what it played. Where the reach drops a pitch point, the curve beneath
// changes beside the cut, and the pitch regions the halves hold are laid again on it.
bool splitNoteAtBeat (const NoteData& note, double beat, NoteData& left, NoteData& right);
