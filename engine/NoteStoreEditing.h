#pragma once

#include "engine/CurveDivision.h"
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

// What a moved edge takes with it besides the note's span: nothing (an edge dragged), or the pitch
// curve's point the user drags the edge by (its first for the start, its last for the end).
enum class EdgeTakes
{
    nothing,
    itsPitchPoint
};

// Moves the note's end; every curve point keeps its beat (never-edited expression curves go
// back to their defaults). An LFO region the new end cuts short becomes a part of its wave, as a cut
// leaves one, and one left with no span in the note goes. An end moved out by the pitch curve's last
// point is that trim, then the point's move to the new end: every region stays at its beats (one
// that ended on the point on a point of its own there, the curve divided exactly), and those over
// the stretch the point now bends ride the curve as it bends.
void resizeKeepingBeats (NoteData& note, double lengthBeats, EdgeTakes takes = EdgeTakes::nothing);

// Moves either edge; every curve point keeps its beat, and the LFO regions fare as in a resize (a
// start moved out by the pitch curve's first point as an end by its last).
void trimKeepingBeats (NoteData& note, double startBeat, double lengthBeats, EdgeTakes takes = EdgeTakes::nothing);

// The same, made from the note as a drag's press found it, which stays as it is: the note is copied
// once, into what the step gives, and its curves are ended in place.
NoteData resizedKeepingBeats (const NoteData& asPressed, double lengthBeats, EdgeTakes takes = EdgeTakes::nothing);
NoteData trimmedKeepingBeats (const NoteData& asPressed, double startBeat, double lengthBeats, EdgeTakes takes = EdgeTakes::nothing);

// A pitch curve whose last point lies before its note's end, given a point at the end holding
// `value` (what the curve holds there): the stretch after the old last point plays as it did, that
// point's out handle, which shaped nothing there, shaping nothing still.
void endPitchCurveAtTheEnd (PointList& pitch, double value);

// Points of a note that started at `oldStart` and lasted `oldLength` beats, brought to the note's
// new start and length so that each keeps its beat, as a trim moves them: the curve keeps its shape
// in beats (the handles' time components scale with the note), and where the note now ends inside
// it, it is divided there exactly (read as `reading` reads it) and what lies beyond goes, so that it
// plays what it played wherever the note still lies.
void keepBeatsThroughRetiming (PointList& points, double oldStart, double oldLength, double newStart, double newLength,
                               CurveReading reading);

// Replaces the indexed points by one point at their mean time and value; returns its index, or
// -1 (nothing changed) for fewer than two indices or an index outside the list.
int mergePointsAtMean (PointList& points, const std::vector<int>& indices);

// Moves a whole-semitone offset at the note's start into noteNumber. True when it changed the note.
bool normalizePitchOffsetOf (NoteData& note);

// Writes pitch region `index`'s generated curve into the pitch curve and removes the region.
void bakePitchLfoRegion (NoteData& note, size_t index);

// Appends a region after removing the ones it overlaps (touching regions stay); an expression
// region replaced takes its own points with it, as removeExprLfoRegion does.
void addPitchLfoReplacingOverlaps (NoteData& note, const PitchLfoRegion& region);
void addExprLfoReplacingOverlaps (NoteData& note, const ExprLfoRegion& region);

// Whether end 0 or 1 of an expression region cuts its wave there: a part's end at a cut, which
// lies on a point of its own at its note's edge, beside the curve's point there.
bool endCutsItsWave (const ExprLfoRegion& region, int end) noexcept;

// A point an expression region's end holds of its own at its note's edge (0 or 1).
struct OwnPoint
{
    ExpressionKind type;
    uint32_t key;
    double edge;
};

// The points of the note's expression curves that its parts' ends that cut their waves lie on of
// their own, at the note's edges.
std::vector<OwnPoint> ownPointsOf (const NoteData& note);

// Whether point `index` of the note's `kind` curve is one a part holds of its own at the note's edge.
bool isOwnPoint (const NoteData& note, ExpressionKind kind, int index);

// Removes those of `own` that a retiming took off their edge beside a point of the curve: such a
// point held only a part's end at its edge, and inside the note it would be heard. One that stood
// alone at its edge (the drawn point beside it deleted) shaped the curve there already, and stays.
// The regions follow with the store.
void dropOwnPointsOffTheirEdges (NoteData& note, const std::vector<OwnPoint>& own);

// The point of the note's expression curve a new region's end takes for the curve's point `index`:
// the point itself, or for a point a part holds of its own (its wave's end at the note's edge, which
// the user never drew) the drawn curve's point beside it at that edge. -1 stays -1.
int drawnPointFor (const NoteData& note, ExpressionKind kind, int index);

// The expression curve without the points the note's parts hold of their own: the curve the
// user drew, for a note made from this one without its regions (a Join).
PointList withoutOwnPoints (const NoteData& note, ExpressionKind kind);

// Removes expression region `index`, and with it each point it held of its own at the note's
// edge where it cut its wave (named by no other region): the note is then what the cut would
// have left had the region gone first.
void removeExprLfoRegion (NoteData& note, size_t index);
