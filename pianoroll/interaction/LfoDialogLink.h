#pragma once

#include "engine/NoteData.h"

#include <functional>

// The pitch LFO dialog while it is open on a note: the range it spans (indices into the note's
// points), the points the note had when it opened, the region it edits and the points of its
// latest preview. The curve drags keep its range and base curve in step with the points they
// move; the note painter draws the preview over the note and leaves out the edited region.
struct LfoDialogLink
{
    int noteId = -1;
    int fromPoint = -1;
    int toPoint = -1;
    int regionIndex = -1;  // the note's pitch LFO region being edited, -1 for a new one
    PointList savedPoints;
    PointList previewPoints;
    std::function<void (double t0, double p0, double t1, double p1)> setRange;
    std::function<void (std::function<double (double)> baseCurve)> setBaseCurve;

    bool isOpenOn (int id) const noexcept { return id >= 0 && noteId == id; }

    // Hands the dialog a base curve over a copy of `savedPoints` and the range between its
    // two bounding points.
    void refresh() const;
};
