#pragma once

#include "engine/LfoGenerator.h"
#include "engine/NoteData.h"

#include <functional>

// The LFO dialog and generator work in the pitch curve's units. An expression curve (values
// 0..1) meets them on a -6..+6 scale: a value v is handed over as v x 12 - 6, a generated value s
// comes back as clamp((s + 6) / 12, 0, 1), a handle's y divided by 12 and its x as it is.
namespace ExpressionLfo
{
double toLfoUnits (double value) noexcept;
double fromLfoUnits (double lfoValue) noexcept;
// A generated point back on the expression curve's scale (time, handle x and flags kept).
PitchPoint fromLfoUnits (PitchPoint point) noexcept;
PointList fromLfoUnits (PointList points);

// The same, not held to the curve's range: a wave's value at a part's cut end, which can lie below a
// lane's floor where a bend dips there.
double fromLfoUnitsUnclamped (double lfoValue) noexcept;

// How a wave laid in LFO units stands to an expression curve: read with held ends, its points
// brought onto the curve's scale (held to its range).
const WaveUnits& unitsOfALane();
// The same wave kept in LFO units, as the LFO dialog lays it: held to the lane's range there.
const WaveUnits& lfoUnitsOfALane();

// The straight line between the two end points (tA, vA) and (tB, vB) in LFO units: the base an
// expression LFO rides (vA throughout when tA is not before tB).
std::function<double (double)> chordInLfoUnits (double tA, double vA, double tB, double vB);

// The region as the generator sees it: the range and the end values in LFO units, the shape,
// envelopes and flags as they are, no generated points.
PitchLfoRegion asLfoRegion (const ExprLfoRegion& region);

// The region's points on its curve's scale: generated over the chord between its end values.
PointList generateExpressionLfoPoints (const ExprLfoRegion& region);
} // namespace ExpressionLfo
