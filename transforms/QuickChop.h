#pragma once

#include "engine/NoteData.h"

#include <vector>

// The quick chop: the settings last kept by the chop dialog cut a note into real notes at once.

// The slice boundaries of the remembered settings: the Speed points read as straight lines between
// the points (handles ignored; a flat density 1 with fewer than two points), cut as the dialog cuts.
std::vector<double> quickChopSlicePositions (const PointList& speedPoints, int slices);

// The notes a note is cut into: one per slice, each sounding (1 - gap) of its slice (the gap shaped
// by the Gap Curve, at least 1 % of the note), its velocity shaped by the Velocity curve, its pitch
// curve the source's points inside the slice between the pitch at both ends; default expression
// curves, no LFO regions, not chopped. Ids are left for the store. Pure.
NoteList quickChopSlices (const NoteData& source, const ChopSettings& remembered);
