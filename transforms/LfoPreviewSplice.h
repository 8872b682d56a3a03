#pragma once

#include "engine/CurveSplice.h"
#include "engine/NoteData.h"

#include <set>
#include <utility>

// The curves an open LFO dialog's preview shows, built from the curve saved when it opened and
// the generator's points. Pure; indices outside the saved curve give the saved curve unchanged.

// Which ends of the range a pitch preview keeps its saved points at: the ends a wave is tied to.
struct LfoPreviewTies
{
    bool start = true, end = true;
};

// A pitch curve: the saved points before `from`; then the point at `from` where the start is tied,
// with the out handle of the first generated point; the generated points, those within 0.001 of a
// tied end left out; the point at `to` where the end is tied, with the in handle of the last
// generated point (a bounding point becomes broken when the handle it takes is not flat; it stays
// as saved with nothing generated); then the saved points after `to`. Untied at both ends, all
// the generated points stand in place of `from`..`to`.
PointList spliceLfoPreview (const PointList& saved, int from, int to, const PointList& generated, LfoPreviewTies ties);

// An expression curve: the saved points before `from`; the generated points (in LFO units,
// brought back to 0..1) in place of `from`..`to` when there are at least two of them (an end
// point the wave stops short of kept, with its key), else the two saved end points; the saved
// points after `to`.
PointList spliceExpressionLfoPreview (const PointList& saved, int from, int to, const PointList& generatedInLfoUnits);

// Where an open LFO dialog's range stands on its curve: the curve saved at the opening, whose
// points `fromPoint`..`toPoint` the range spans, and the curve the last preview showed, whose
// preview points stand at `shownAt` (`shownCount` of them).
struct LfoPreviewPlace
{
    const PointList& saved;
    const PointList& shown;
    int fromPoint, toPoint, shownAt, shownCount;
};

// `current` without the preview: the saved curve while the curve is as the preview showed it;
// edited since beside the preview, its points give way to the range's saved points. `from` and
// `to` give the range's ends in the result.
PointList curveWithoutLfoPreview (const PointList& current, const LfoPreviewPlace& place, int& from, int& to);

// The range of `kept` that stands where the points `from` and `to` of `shown` (a previewed
// curve) stood: a point the preview left alone maps to itself, a preview point to the nearest
// kept point on the range's outer side (before it for `from`, after it for `to`).
std::pair<int, int> keptRangeOf (const PointList& shown, int from, int to, const PointList& kept);

// How many points of `shown` a preview laid in place of the points `from`..`to` of `base` (the
// curve as the user has it): the rest of `shown` is `base`'s points beside the range.
int previewPointCount (const PointList& shown, const PointList& base, int from, int to) noexcept;


