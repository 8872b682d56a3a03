#pragma once

#include "engine/NoteData.h"

// How a curve is read, which decides how it is divided.
enum class CurveReading
{
    pitch,    // bezier segments; a rise from 0 at time 0 to the first point, the last value held
    held,     // bezier segments; both end values held
    straight  // straight segments whatever the handles; both end values held
};

// Cuts a curve at `cut` (its own time) so that each piece, read over its own side of the cut,
// gives the values the whole gave there: the segment holding the cut is divided exactly (a bezier
// one by de Casteljau), and a point at the cut ends `before` and starts `after`. Times stay the
// whole's. An empty curve gives two empty pieces. For the curves a region plays and shapes.
void divideCurveExactly (const PointList& curve, double cut, CurveReading reading, PointList& before, PointList& after);
