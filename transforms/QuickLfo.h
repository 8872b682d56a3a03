#pragma once

#include "engine/NoteData.h"

#include <set>
#include <utility>

// The quick LFO: the last applied pitch LFO laid onto every selected note at once. A note with
// fewer than two pitch points first gets end points of value 0 (both ends when it has none; with
// one, the start when that point lies after 0.01, else the end). The region spans the note's two
// selected points when exactly two are selected, else its first and last point, and is
// generated on the note's curve. A note whose range overlaps a region it has gets nothing.
//
// Returns the selected notes as they become, only those that gain a region (in the given order);
// empty when no note gains one, so the caller takes no undo step. Pure.
NoteList quickLfoEdits (const NoteList& notes, const std::set<int>& selectedIds,
                        const std::set<std::pair<int, int>>& selectedPoints, const PitchLfoRegion& last);
