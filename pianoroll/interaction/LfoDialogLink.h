#pragma once

#include "engine/NoteData.h"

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

    std::function<void (double t0, double p0, double t1, double p1)> setRange;
    std::function<void (std::function<double (double)> baseCurve)> setBaseCurve;

    bool isOpenOn (int id) const noexcept { return id >= 0 && noteId == id; }

    // Hands the dialog a base curve over a copy of `savedPoints` and the range between its
    // two bounding points.
    void refresh() const;

    // Brings every list above to the note's present start and length (a trim or a resize moved
    // it), each point keeping its beat; a note only moved in time keeps its points where they are
    // in it. True when anything moved.
    bool followTiming (double start, double length);

    // Which of savedPoints a point of the shown curve stands for: the points outside the preview
    // stand for themselves, the preview's first and last point for the range's bounding points;
    // -1 for the preview's other points, which are nobody's to grab.
    int savedIndexOf (int shownIndex) const noexcept;
    // A point of the note `id` that only the open preview put there.
    bool isPreviewPoint (int id, int index) const noexcept { return isOpenOn (id) && savedIndexOf (index) < 0; }
};
