#pragma once

#include "engine/NoteSequence.h"

#include <cstdint>
#include <set>
#include <utility>

class NoteStore;

// The roll's point selections hold each point by its key (PitchPoint::key), never by its place
// in the curve: an edit that puts points in, takes them out or sorts them past each other (a
// trim, a drag, a preview laid in and taken back) renumbers a curve but leaves every key on its
// point. Whatever acts on a selection finds its points through the functions below, in the note
// as it is at that moment; a point that an edit dropped is no longer there to find, and so is
// no longer selected.

// The selected pitch points: (note id, point key).
using PitchPointKeys = std::set<std::pair<int, uint32_t>>;

// The selected lane points of one curve, by their indices in it now, lowest first.
std::set<int> selectedCurvePoints (const PointList& curve, const std::set<uint32_t>& keys);
// The keys of the points of `curve` at these indices (those past its end name nothing).
std::set<uint32_t> curvePointKeys (const PointList& curve, const std::set<int>& indices);

// The selected pitch points, as (note id, index in its pitch curve now).
std::set<std::pair<int, int>> selectedPitchPoints (NoteSequence notes, const PitchPointKeys& keys);
std::set<std::pair<int, int>> selectedPitchPoints (const NoteStore& store, const PitchPointKeys& keys);
// The keys of the pitch points (note id, index in its pitch curve in the store now).
PitchPointKeys pitchPointKeys (const NoteStore& store, const std::set<std::pair<int, int>>& points);
