#pragma once

#include "engine/NoteData.h"

#include <functional>
#include <vector>

// The slice boundaries of a note cut into `slices` pieces, as slices + 1 rising positions in
// 0..1 of the note's length. The speed curve (evaluated with its handles, floored at 0.05 and
// capped at 4) is a density: where it is higher the slices are shorter. A flat curve gives
// equal slices. Fewer than two slices give an empty list.
std::vector<double> computeSlicePositions (const PointList& speedCurve, int slices);

// The same cut for any density over 0..1 (sampled at 256 cell centres, floored at 0.05 and
// capped at 4); empty for fewer than two slices or a density with no area.
std::vector<double> slicePositionsForDensity (const std::function<double (double)>& density, int slices);
