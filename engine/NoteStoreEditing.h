#pragma once

#include "engine/NoteData.h"

#include <cstddef>
#include <vector>

// Pure edits of single notes and point lists. The note store runs them under its lock; they
// touch nothing but their arguments.

// A point without handles.
PitchPoint plainPoint (double time, double value) noexcept;

// Orders points by ascending time (stable). Points whose time is not a number go last, so a
// damaged list cannot break the sort.
void sortPointsByTime (PointList& points);
// The ordering sortPointsByTime uses, for code that must follow its points through the sort.
bool pointTimeBefore (const PitchPoint& a, const PitchPoint& b) noexcept;

// The time a move operation may give point `index`: at least 0.001 of note time away from its
// neighbours, within 0..1 at the ends; when the neighbours are too close the lower limit wins.
double limitTimeToNeighbours (const PointList& points, size_t index, double time) noexcept;

// A pitch curve of fewer than two points with the end points an LFO needs, of value 0: both ends
// for an empty curve; for a curve of one point only the end it lacks (the start when its point
// lies after 0.01, else the end), so the note keeps its bend. Longer curves come back unchanged.
PointList withLfoEndPoints (const PointList& curve);

// The default expression curves, and their filling into a note's empty curves.
PointList defaultPressureCurve();
PointList defaultCentredCurve(); // slide and pan
void applyDefaultExpressionCurves (NoteData& note);

// Moves the note's end; every curve point keeps its beat (never-edited expression curves go
// back to their defaults).
void resizeKeepingBeats (NoteData& note, double lengthBeats);

// Moves either edge; every curve point keeps its beat.
void trimKeepingBeats (NoteData& note, double startBeat, double lengthBeats);

// Points of a note that started at `oldStart` and lasted `oldLength` beats, brought to the note's
// new start and length so that each keeps its beat (clamped to the note), as a trim moves them;
// `scaleHandleX` scales the handles' time components with them (pitch curves and regions).
void keepBeatsThroughRetiming (PointList& points, double oldStart, double oldLength, double newStart, double newLength,
                               bool scaleHandleX);

// Replaces the indexed points by one point at their mean time and value; returns its index, or
// -1 (nothing changed) for fewer than two indices or an index outside the list.
int mergePointsAtMean (PointList& points, const std::vector<int>& indices);

// Moves a whole-semitone offset at the note's start into noteNumber. True when it changed the note.
bool normalizePitchOffsetOf (NoteData& note);

// Writes pitch region `index`'s generated curve into the pitch curve and removes the region.
void bakePitchLfoRegion (NoteData& note, size_t index);

// Appends a region after removing the ones it overlaps (touching regions stay).
void addPitchLfoReplacingOverlaps (NoteData& note, const PitchLfoRegion& region);
void addExprLfoReplacingOverlaps (NoteData& note, const ExprLfoRegion& region);

// Removes expression region `index`, and with it each point at the note's edge that only held an
// end of it where a cut went through its wave (beside the curve's own point there, outside it):
// the note is then what the cut would have left had the region gone first.
void removeExprLfoRegion (NoteData& note, size_t index);
