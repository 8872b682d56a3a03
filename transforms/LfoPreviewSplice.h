#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"

#include <optional>
#include <utility>

// The curves an open LFO dialog's preview shows, built from the curve saved when it opened and
// the generator's points. Pure; indices outside the saved curve give the saved curve unchanged.

// A pitch curve: the saved points before `from`; then, tied, the point at `from` with the out
// handle of the first generated point, the generated points strictly inside (tA + 0.001,
// tB - 0.001) and the point at `to` with the in handle of the last generated point (a bounding
// point becomes broken when the handle it takes is not flat; both stay as saved with nothing
// generated); untied, all generated points in place of `from`..`to`; then the saved points after
// `to`.
PointList spliceLfoPreview (const PointList& saved, int from, int to, const PointList& generated, bool tied);

// An expression curve: the saved points before `from`; the generated points (in LFO units,
// brought back to 0..1) in place of `from`..`to` when there are at least two of them, else the
// two saved end points; the saved points after `to`.
PointList spliceExpressionLfoPreview (const PointList& saved, int from, int to, const PointList& generatedInLfoUnits);

// Takes an open LFO edit's preview out of a curve edited since the preview was written and puts
// `stretch` (the points it stood in for) back in its place; returns where the stretch begins.
// `shown` is the curve as the preview wrote it, its own points `count` from index `at`. Edits made
// since beside the preview's points are kept; an edit that reached into them gives way. Where the
// preview's points can no longer be told apart, every point within their time span and the
// stretch's gives way.
int putStretchBack (PointList& curve, const PointList& shown, int at, int count, const PointList& stretch);

// The range of `kept` that stands where the points `from` and `to` of `shown` (a previewed
// curve) stood: a point the preview left alone maps to itself, a preview point to the nearest
// kept point on the range's outer side (before it for `from`, after it for `to`).
std::pair<int, int> keptRangeOf (const PointList& shown, int from, int to, const PointList& kept);

// An open pitch LFO edit as values: what its preview laid into one note and what Cancel gives
// back. Every list is timed in the note's start and length given here.
struct PitchLfoEditValues
{
    int noteId = -1;
    double noteStart = 0.0, noteLength = 1.0;
    PointList shown;          // the pitch curve as the latest preview wrote it
    int at = 0, count = 0;    // the preview's own points in it
    PointList stretch;        // the note's points they stand in for
    bool dropFirst = false;   // the stretch's first or last point was added by the opening
    bool dropLast = false;
    int32_t regionKey = 0;    // the region being edited (0: a new one) and its generated points
    PointList regionPoints;
};

// The note with the edit's preview taken out: the range's points back in its place, the edited
// region with its generated points again (when both are still there), and, with `dropAddedEnds`,
// without the end points the opening added. Retimed first when the note was trimmed meanwhile.
NoteData withoutPitchLfoPreview (const NoteData& note, const PitchLfoEditValues& edit, bool dropAddedEnds);
// What Cancel leaves of the document: the note (when it still exists) without the preview and
// without the added end points.
void revertPitchLfoPreview (SharedNoteList& notes, const PitchLfoEditValues& edit);

// The same for an expression LFO edit on one curve of a note.
struct ExpressionLfoEditValues
{
    int noteId = -1;
    ExpressionKind kind = ExpressionKind::pressure;
    double noteStart = 0.0, noteLength = 1.0;
    PointList shown;
    int at = 0, count = 0;
    PointList stretch;
    PointList openedCurve;    // the curve and its edited flag when the edit opened
    bool openedEdited = false;
    std::optional<ExprLfoRegion> removedRegion; // "Edit LFO": the region it took out
};

// What Cancel leaves of the document: the curve without the preview (and its edited flag as it
// was when nothing else changed the curve), the region "Edit LFO" took out back in the note.
void revertExpressionLfoPreview (SharedNoteList& notes, const ExpressionLfoEditValues& edit);
