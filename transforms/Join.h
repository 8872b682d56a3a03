#pragma once

#include "engine/NoteStore.h"
#include "pianoroll/view/PianoRollToolSettings.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

// Joining: several notes become one whose pitch curve glides from each note's pitch to the next,
// and selected pitch points merge (two end points of two notes join those notes). The event
// walk is pure; the store functions take one undo step, and only when something changes.

// The glide length of the event at `position` in the sorted event list: the settings' length, or
// with randomize one between their bounds from the per-glide hash mixed with `seed`.
double joinGlideLength (const JoinSettings& settings, int seed, int position) noexcept;

// The joined note's pitch curve: relative to the first note's number, over the notes' whole span.
struct JoinedCurve
{
    int noteNumber = 60;
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    PointList points;
};

// Walks the notes' starts, ends and pitch points in time and writes the glides between them.
// `notes` are sorted by start here. Nothing for fewer than two notes or an empty span.
std::optional<JoinedCurve> joinCurve (NoteList notes, const JoinSettings& settings, int seed);

// One expression curve of several notes on a new span: each note gives its points up to where
// the next note starts (the last note all of them), at their beats; a jump between two notes
// stays a jump. `notes` sorted by start.
PointList retimeExpressionCurves (const NoteList& notes, ExpressionKind kind, double start, double length);

// The note that stands for `sources` (sorted by start): the velocity, release velocity and
// colours of `first`, and the sources' expression curves on the new span.
NoteData joinedNoteOf (const NoteData& first, const NoteList& sources, int noteNumber, double start, double length,
                       PointList pitchPoints);

// Joins the notes of `ids` into one: their ids leave the store, the new note's id comes back.
// One undo step; nothing (and no step) for fewer than two notes found or an empty span.
std::optional<int> joinNotes (NoteStore& store, const std::set<int>& ids, const JoinSettings& settings, int seed);

// What merging selected pitch points left selected.
struct PointJoinResult
{
    bool changed = false;
    std::optional<int> joinedNoteId;              // set when two notes became one
    std::set<std::pair<int, int>> selectedPoints; // the merged points
};

// Merges the selected pitch points: the last point of one note and the first of another join
// their notes into one with the two points merged halfway; otherwise each note's selected points
// merge at their mean time and value. One undo step when something merged, none otherwise.
PointJoinResult joinSelectedPoints (NoteStore& store, const std::set<std::pair<int, int>>& points);
