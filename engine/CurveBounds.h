#pragma once

#include "engine/NoteData.h"

// How far from 0 a document keeps a curve's values and each of its points' handle components: its
// reader clamps them into this band, so that no later arithmetic (bend scaling, drawing) overflows.
inline constexpr double maxCurveValue = 1000.0;

// Points the program makes and keeps (a laid wave, the curve a part keeps of its whole) held within
// that band in value, so that what plays is what a document keeps and reads back. Where a straight
// segment crosses a bound it gets a point there and runs along the bound beyond it; every value is
// clamped into the band, and every handle's value component so that the handle's end lies within
// the band too: a curve of such points never leaves the band, nor does any point a division of it
// gives. Points within the band whose handles' ends are too change in nothing. Times and the
// handles' time components are left as they are: a part's whole wave, laid in the part's own time,
// reaches far beyond its note.
void holdWithinCurveBounds (PointList& points);
