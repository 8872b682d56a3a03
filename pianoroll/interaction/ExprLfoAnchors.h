#pragma once

#include "engine/NoteData.h"

#include <vector>

// An expression LFO region is anchored to two points of its curve by index. When the curve
// gains, loses or reorders points, the anchors must follow the points they named, or the LFO
// would re-anchor to whichever points now sit at those indices.
namespace ExprLfoAnchors
{
// A point was inserted at `index` of the `kind` curve: anchors at or after it move up one.
void afterInsert (std::vector<ExprLfoRegion>& regions, ExpressionKind kind, int index);

// The point at `index` was deleted: later anchors move down one; an anchor on it is lost (-1).
void afterDelete (std::vector<ExprLfoRegion>& regions, ExpressionKind kind, int index);

// The curve was reordered: `newIndexOf[i]` is where the point that was at i went.
void afterReorder (std::vector<ExprLfoRegion>& regions, ExpressionKind kind, const std::vector<int>& newIndexOf);

// Sorts the curve by time (equal times keep their order) and moves the anchors with the points.
void sortCurve (NoteData& note, ExpressionKind kind);

// Inserts a point at its place in time order (after points of equal time), keeping the anchors
// on their points and marking the curve edited; returns its index.
int insertPoint (NoteData& note, ExpressionKind kind, double time, double value);

// Deletes the point, keeping the anchors on the points that remain.
void deletePoint (NoteData& note, ExpressionKind kind, int index);
} // namespace ExprLfoAnchors
