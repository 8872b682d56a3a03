#pragma once

#include "engine/NoteSequence.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "pianoroll/view/RollState.h"

#include <functional>
#include <utility>

// What lies under the pointer, and where beats and notes snap to: side-effect-free questions
// over the view's notes and geometry. Notes are scanned in list order; where several qualify,
// the rules of each test say which wins. Nothing found is -1 or (-1, -1).
using NoteIndexHit = std::pair<int, int>; // (note id, index)

// Pixel positions of a note in a geometry.
struct NotePixels
{
    float x = 0.0f, width = 0.0f, rowTop = 0.0f, rowCentre = 0.0f, rowHeight = 0.0f;
    float endX() const noexcept { return x + width; }
    // The y of a curve value (semitones) and the x of a note time.
    float yOf (double semitones) const noexcept { return rowCentre - (float) semitones * rowHeight; }
    float xOf (double t) const noexcept { return x + (float) t * width; }
};

NotePixels notePixels (const RollGeometry& g, const NoteData& note) noexcept;

int hitTestNote (const RollGeometry& g, NoteSequence notes, const RollSelection& selection,
                 float x, float y, bool bodyOnly, bool includeGhosts);
int hitTestNoteStart (const RollGeometry& g, NoteSequence notes, const RollSelection& selection, float x, float y);

// Half-width of a note's start and end zones: 0.15 of its width, kept within 3..6 px.
float edgeZoneHalfWidth (float noteWidth) noexcept;

// A plain note's end zone (no pitch points, no generated LFO): [end - m, end + 2] across its row.
bool isInNoteEndZone (const RollGeometry& g, const NoteData& note, float x, float y);

// The curve-end chevron's square beside a bent note's end; empty for a note without a curve.
juce::Rectangle<float> curveEndHandleBounds (const RollGeometry& g, const NoteData& note);

// Points for which `passOver` (note id, point index) is true are not hit: the scan goes on past
// them (an open LFO preview's own points).
using PointPassOver = std::function<bool (int noteId, int index)>;
NoteIndexHit hitTestPitchPoint (const RollGeometry& g, NoteSequence notes, const RollSelection& selection, float x, float y,
                                const PointPassOver& passOver = {});
int hitTestPitchPointOnNote (const RollGeometry& g, const NoteData& note, float x, float y, const PointPassOver& passOver = {});
int hitTestPitchHandle (const RollGeometry& g, NoteSequence notes, int noteId, float x, float y, bool& isInHandle);
NoteIndexHit hitTestCurveSegment (const RollGeometry& g, NoteSequence notes, float x, float y);
NoteIndexHit hitTestLfoCurveSegment (const RollGeometry& g, NoteSequence notes, float x, float y);

bool isRowOccupiedAt (NoteSequence notes, int noteNumber, double beat);
bool isOverPlayheadHandle (const RollGeometry& g, double playStartMarker, float x, float y);

struct SelectionBounds
{
    double minBeat = 0.0, maxBeat = 0.0, minPitch = 0.0, maxPitch = 0.0;
};

// Over the notes in `selectedNoteIds` (the focused note alone does not count); zeros when none.
SelectionBounds getSelectionBounds (NoteSequence notes, const std::set<int>& selectedNoteIds);

// The selection box as drawn and as its handles are hit.
juce::Rectangle<float> selectionBoxEdges (const RollGeometry& g, const SelectionBounds& bounds);

// 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left; -1 none.
int hitTestSelectionHandle (const RollGeometry& g, NoteSequence notes, const RollSelection& selection, float x, float y);

// The beat on the grid the pixels per beat show (unchanged when free).
double snapBeatToGrid (double beat, float pixelsPerBeat, bool tripletGrid, bool free) noexcept;

// The note moved into the scale while the highlight and lock to scale are both on.
int snapNoteToScale (int note, const RollAppearance& appearance) noexcept;
