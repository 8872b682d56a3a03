#pragma once

#include "engine/NoteData.h"

#include <array>
#include <functional>

// The pitch LFO dialog while it is open on a note: the range it spans, the note's points as the
// user has them (the preview stands in for the range's points), the region it edits and what its
// latest preview laid into the note. The curve drags keep its range and base curve in step with
// the points they move; the note painter draws the preview over the note and leaves out the
// edited region; the press leaves the preview's own points alone.
struct LfoDialogLink
{
    int noteId = -1;
    // The range's bounding points, as indices into `savedPoints`.
    int fromPoint = -1;
    int toPoint = -1;
    // The region being edited (its `key`), 0 for a new one.
    int32_t regionKey = 0;
    // The note's pitch points as the user has them, the range's points included.
    PointList savedPoints;
    // The generated points of the latest preview.
    PointList previewPoints;
    // The note's pitch curve as the latest preview wrote it, and where the preview's own points
    // sit in it: they stand in for savedPoints[fromPoint..toPoint]. Empty: the note shows
    // savedPoints as they are.
    PointList shownPoints;
    int shownAt = 0;
    int shownCount = 0;
    // The note's start and length (beats) that every point list above is timed in; a length of
    // 0 is not known yet, and the first note timing followed is taken as it is.
    double noteStart = 0.0;
    double noteLength = 0.0;

    // The range the dialog was last handed (by refresh, or at the opening) as t0, p0, t1, p1: an
    // edited region keeps its own span in the dialog until the range's points move.
    std::array<double, 4> rangeGiven { 0.0, 0.0, 1.0, 0.0 };

    std::function<void (double t0, double p0, double t1, double p1)> setRange;
    std::function<void (std::function<double (double)> baseCurve)> setBaseCurve;

    bool isOpenOn (int id) const noexcept { return id >= 0 && noteId == id; }

    // Hands the dialog a base curve over a copy of `savedPoints` and the range between its
    // two bounding points.
    void refresh();

    // The range's bounding points stand elsewhere than when the dialog was last handed them.
    bool rangeMovedSinceGiven() const noexcept;
    // The range's two points are still in the curve, in order.
    bool rangeStands() const noexcept;

    // Brings every list above to the start and length of the note as the store holds it (the
    // preview standing in for the range). A trim, a resize or a dragged end point keeps each point
    // at its beat; a stretch keeps every point where it is in the note, and so does a note only
    // moved in time: the note's curve tells which, as it stands against the curve the preview
    // wrote. The range and the preview's points are followed to where the retiming put them (an
    // edge drops the points beyond it and divides the curve there); a range point it dropped
    // leaves the range standing nowhere (-1). True when any point moved in the note.
    bool followTiming (const NoteData& note);

    // A drag put the shown point `index` at (time, value), in the note as it is now (its timing
    // followed first). When that point stands for one of the range's bounding points, the
    // bounding point takes the move, keeping its place against the point shown for it (the same
    // point while the ends are tied, the generator's first or last point when they are not).
    // True when a bounding point moved.
    bool followMovedPoint (int index, double time, double value);

    // Which of savedPoints a point of the shown curve stands for: the points outside the preview
    // stand for themselves, the preview's first and last point for the range's bounding points;
    // -1 for the preview's other points, which are nobody's to grab.
    int savedIndexOf (int shownIndex) const noexcept;
    // A point of the note `id` that only the open preview put there.
    bool isPreviewPoint (int id, int index) const noexcept { return isOpenOn (id) && savedIndexOf (index) < 0; }
};
