#pragma once

#include "engine/NoteStore.h"
#include "pianoroll/view/PianoRollToolSettings.h"

#include <functional>
#include <optional>
#include <set>

// Pitch ramps written into notes: a scoop into the note's start or a fall out of its end, in
// place or on a note lengthened to make room for it ("Extend MIDI"). Pure: the callers write the
// results into the store.

// A note's pitch curve with a ramp, and the span the note takes for it.
struct ComposedRamp
{
    PointList points;         // sorted by time
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    bool retimed = false;     // the span differs from the note's own
};

// Composes the ramp `shape` (time 0..1, value -1..1) into a curve `points` of a note at
// `start` lasting `length` beats: the ramp lasts `rampLength` beats, and its values reach
// depth / 2 semitones around the curve's value where it joins (handle heights scale alike).
// With `extend` the note is lengthened by the ramp, before its start or after its end; a ramp
// before the start takes no more than the room left before beat 0, so the note keeps its end
// and its pitch content where they were, and with no room at all it goes in place. Nothing
// when the note or the ramp is shorter than 0.001 beat.
std::optional<ComposedRamp> composeRamp (const PointList& points, double start, double length, double rampLength,
                                         const PointList& shape, double depth, bool extend, bool atEnd);

// The note with the ramp, its depth scaled by `depthFactor` (0..1): values and handle heights
// alike, so a preview and an apply of the same factor are the same curve. A retimed note keeps
// its expression curves and pitch-LFO regions at their beats. Nothing when composeRamp gives
// nothing.
// An empty shape is the straight rise (0, -1) -> (1, 0).
std::optional<NoteData> rampNote (const NoteData& note, const RampSettings& settings, double depthFactor);

// The dialog's ramps of `notes` (left out where the ramp does not fit): its previews and its
// apply. With random depth each note's factor is keyed by its place among the notes the dialog
// was opened on (`placeOf` its id) and mixed with `seed`, so a note keeps its factor when another
// one is deleted.
NoteList rampedNotes (const NoteList& notes, const std::function<uint32_t (int id)>& placeOf, const RampSettings& settings,
                      int seed);

// What a ramp does to a note's curves: its points keep their beats, on a note lengthened for the
// ramp as on one ramped in place.
inline constexpr CurveChangeKind rampChangeKind = CurveChangeKind::trim;

// The quick ramp of the selected notes of `notes` (the view's copy), in their order, with random
// depth keyed by each note's id alone, so a note gets the same factor every time. One undo step,
// taken only when a note changes; false when none did.
bool applyQuickRamp (NoteStore& store, const NoteList& notes, const std::set<int>& selectedIds, const RampSettings& settings);
