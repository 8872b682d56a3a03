#pragma once

#include "engine/NoteData.h"

#include <initializer_list>
#include <utility>

// Ready-made one-cycle shapes for the curve editors: time 0..1, value -1..1. They serve as
// defaults and presets of the generator dialogs.
PointList makeSineShape();     // smooth bezier sine through 0, 1, 0, -1, 0
PointList makeTriangleShape(); // 0, 1 at 0.25, -1 at 0.75, 0
PointList makeSawShape();      // rise to 1 at 0.48, drop to -1 at 0.52, back to 0
PointList makeSquareShape();   // 1, steep edges at 0.25 and 0.75, 1
PointList makeFlatShape();     // (0, 1) and (1, 1): the neutral envelope

// One shape point, and a shape of corners (points without handles) from (time, value) pairs.
PitchPoint shapePoint (double time, double value, double inX = 0, double inY = 0, double outX = 0, double outY = 0);
PointList cornerShape (std::initializer_list<std::pair<double, double>> points);
