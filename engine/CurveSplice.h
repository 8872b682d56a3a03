#pragma once

#include "engine/CurveDivision.h"
#include "engine/NoteData.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

// The points an LFO dialog's preview laid into one curve of a note, in place of a stretch of that
// curve's own points. When the user edits the curve beside the preview, Cancel cannot simply put
// the whole curve back: only the preview's own points give way to the stretch they stand in for,
// and the user's edits around them stay.
struct CurveSplice
{
    std::optional<ExpressionKind> expression; // the expression curve it lies in; none: the pitch curve
    int at = 0, count = 0;  // where the preview's own points sit in the curve as the preview wrote it
    PointList stretch;      // the curve's points they stand in for
    // The stretch's first or last point came with the preview (an LFO opened on a curve of fewer
    // than two points adds the ends it needs): it leaves with the preview.
    bool dropFirst = false, dropLast = false;

    PointList& curveOf (NoteData& note) const noexcept;
    const PointList& curveOf (const NoteData& note) const noexcept;
};

// Takes a preview's points out of a curve edited since the preview was written and puts
// `stretch` (the points they stood in for) back in their place; returns where the stretch begins.
// `shown` is the curve as the preview wrote it, its own points `count` from index `at`. Edits made
// since beside the preview's points are kept; an edit that reached into them gives way. Where the
// preview's points can no longer be told apart, every point within their time span and the
// stretch's gives way.
int putStretchBack (PointList& curve, const PointList& shown, int at, int count, const PointList& stretch);

// The same points within rounding: a trim moves the store's points and a retimed copy of them by
// slightly different sums.
bool sameCurveWithinRounding (const PointList& a, const PointList& b) noexcept;

// Where the points `indices` of `shown` (a curve as the roll showed it) stand in `now` (the same
// curve once the previews over it closed): each is found at the same time and value within
// rounding, every point of `now` taken once and in order. A point `now` holds nothing at was
// only a preview's and is left out.
std::set<int> pointsAtTheSamePlaces (const PointList& shown, const std::set<int>& indices, const PointList& now);

// Two times of a note's curve within rounding, as the point and curve tests above compare them.
bool sameTimeWithinRounding (double a, double b) noexcept;

// Whether `now`, the curve `before` once its note went from (`oldStart`, `oldLength`) to
// (`newStart`, `newLength`), kept its points at their beats (a trim, a resize) rather than at their
// places in the note (a stretch, a move): the one of the two that more of its times stand at, the
// beats when as many. Both lists in time order.
bool pointsKeptTheirBeats (const PointList& before, double oldStart, double oldLength, const PointList& now, double newStart,
                           double newLength);

// Where an LFO region (pitch or expression) spans, compared: the same stretch of the note within
// rounding, and whether a stretch from `from` to `to` reaches into it.
template <typename Region>
bool sameSpanWithinRounding (const Region& a, const Region& b) noexcept
{
    return sameTimeWithinRounding (a.t0, b.t0) && sameTimeWithinRounding (a.t1, b.t1);
}

template <typename Region>
bool stretchReachesRegion (double from, double to, const Region& region) noexcept
{
    return from <= region.t1 + 1.0e-4 && to >= region.t0 - 1.0e-4;
}

// The curve of `current` that the splice's preview lies in, with the preview taken out: the
// stretch back in its place and the user's edits beside it kept. `written` is the note as the
// preview left it; when the note's length changed since (a trim or a resize), the preview's
// lists keep their beats first. The ends the preview added leave too.
PointList curveWithoutSplice (const NoteData& current, const NoteData& written, const CurveSplice& splice);

// Where an open dialog's segment stands in a note's curve: its two bounding points in the curve as
// the user has it (`saved`; -1 for none), and the run its preview's points take in the curve as
// the preview wrote it (`shown`).
struct SegmentPlaces
{
    int from = -1, to = -1;
    int shownAt = 0, shownCount = 0;
};

// `saved` and `shown` brought to a note's new start and length as keepBeatsThroughRetiming brings
// them, and the segment followed to where its points went (an edge drops the points beyond it and
// divides the curve there, which moves every index): a bounding point the edges dropped stands
// nowhere.
SegmentPlaces retimeSegment (PointList& saved, PointList& shown, const SegmentPlaces& segment, double oldStart, double oldLength,
                             double newStart, double newLength, CurveReading reading);

// Points timed in a note of `written`'s start and length, brought to `current`'s so that each
// keeps its beat as the store's trim keeps it (a curve read as `reading` reads it); unchanged when the
// length is the same (a note moved in time keeps its curves).
void keepBeatsOf (PointList& points, const NoteData& written, const NoteData& current, CurveReading reading);
