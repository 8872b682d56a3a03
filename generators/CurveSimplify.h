#pragma once

#include "engine/NoteData.h"

#include <vector>

// One sample of a curve being reduced: x along the curve (note time or a fraction of a range),
// y its value (semitones, or 0..1 on an expression curve).
struct CurveSample
{
    double x = 0.0;
    double y = 0.0;
};

// One Ramer-Douglas-Peucker step between two kept samples: marks, in `keep`, every sample that
// lies farther than `tolerance` from the segment between the kept samples around it. Distances
// are Euclidean in the (x, y) plane, to the segment, not the infinite line; on equal distances
// the earlier sample splits.
void markDouglasPeucker (const std::vector<CurveSample>& samples, int first, int last, double tolerance,
                         std::vector<bool>& keep);

// The number of samples a reduction at `tolerance` keeps (the sample count below two samples). The
// samples `held` names (by index; none when it is empty) are kept whatever the tolerance, and the
// reduction runs between each two kept ones.
int countKeptPoints (const std::vector<CurveSample>& samples, double tolerance, const std::vector<bool>& held = {});

// The indices such a reduction keeps, ascending (at least two samples).
std::vector<int> keptPointIndices (const std::vector<CurveSample>& samples, double tolerance, const std::vector<bool>& held = {});

// True when first >= last or the values from first to last span less than 0.08.
bool isFlatRange (const std::vector<CurveSample>& samples, int first, int last);

// A note's pitch curve reduced to about `targetCount` points (at least two) with bezier handles
// fitted to the kept samples; the curve unchanged when it has no more points than the target.
PointList simplifyPitchCurve (const NoteData& note, int targetCount);

// An expression curve reduced to about `targetCount` points (at least two), straight segments; each
// point kept is the same point (its key too). The points `held` names (by index; none when it is
// empty) are kept whatever the count.
PointList reducePointsToCount (const PointList& points, int targetCount, const std::vector<bool>& held = {});

// The note's curve with the saved points firstIndex..lastIndex replaced by a reduction of that
// range to about `targetCount` points (the saved curve unchanged when the selection has no more
// points than the target). `saved` holds the points as they were before the preview began.
PointList simplifySelectedRange (const NoteData& note, const PointList& saved, const std::vector<int>& selected,
                                 int firstIndex,
                                 int lastIndex, int targetCount);
