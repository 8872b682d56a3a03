#pragma once

#include "engine/NoteData.h"

#include <cstddef>

// How a curve is read, which decides how it is divided.
enum class CurveReading
{
    pitch,    // bezier segments; a rise from 0 at time 0 to the first point, the last value held
    held,     // bezier segments; both end values held
    straight  // straight segments whatever the handles; both end values held
};

// Cuts a curve at `cut` (its own time) so that `before` and `after`, each read over its own side
// of the cut, give the values the whole gave there: the segment holding the cut is divided exactly
// (a bezier one by de Casteljau), and a point at the cut ends `before` and starts `after`. A side
// of it whose handles would reach past its own span (which the evaluators would clamp) is divided
// once more, through a point of no key where its time grows slowest, into two segments that each
// play as themselves. Times stay the whole's. An empty curve gives two empty lists. For the curves
// a region plays and shapes.
void divideCurveExactly (const PointList& curve, double cut, CurveReading reading, PointList& before, PointList& after);

// One side of that division (`before` when `keepBefore`, else `after`), made of the curve in place,
// without a copy of the other side or of the whole: the division itself, which divideCurveExactly
// makes each side of. Returns how many points the division of the segment holding the cut put in
// besides the cut's own (before the cut point on the side before it, after it on the side after).
size_t keepSideOfDivision (PointList& curve, double cut, CurveReading reading, bool keepBefore);

// One piece's side of a note's curve cut in two.
struct CurveCutSide
{
    // The points clearly on this side (farther than the reach from the cut), in the whole's time,
    // with the points the division added to the segment it divided where that segment's far end is
    // one of them; the one beside the cut carries the handle the division gives its segment.
    PointList kept;
    // The point the piece meets the cut on, at the cut's time: the curve's own value there with the
    // handle of its side of the divided segment, or a point of the whole's (see `from`).
    PitchPoint edge;
    // The whole's point the edge is (a point at the cut within `rounding`: its first for the left
    // piece, its last for the right; else a step within the reach on this side: its first on the
    // left, its last on the right; else the curve's last point within the reach on the right, or
    // its first on the left where the curve holds its first value, with none beyond it), -1 for
    // the curve's own value at the cut.
    int from = -1;
};

// A note's curve cut at `at` for the two pieces of a cut: each piece, read over its side, plays
// what the whole played there, but for the points within `reach` of the cut, which go to neither
// piece: the edge stands in for them, taking the handle that shaped the segment into the first of
// them. An empty curve gives two empty sides.
void cutNoteCurve (const PointList& curve, double at, double reach, double rounding, CurveReading reading, CurveCutSide& left,
                   CurveCutSide& right);
