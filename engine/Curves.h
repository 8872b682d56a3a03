#pragma once

#include "engine/NoteData.h"

// Clamps to 0..1 but lets a value that is not a number through: a NaN position must match no
// segment and no region, and the readers' documented fallbacks depend on it.
inline double clampUnit (double v) noexcept
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Curve evaluators: pure, allocation-free, safe on the audio thread.
double evaluatePitchCurve (const PointList& points, double x) noexcept;      // semitones
double evaluateExpressionCurve (const PointList& points, double x) noexcept; // clamped 0..1
double evaluateCurve (const PointList& points, double x) noexcept;           // not clamped

// A curve read with straight segments only (handles ignored). No points: 0; outside the
// points: the end values; no segment holding x: the last value.
double evaluateCurveLinear (const PointList& points, double x) noexcept;

// The same reading for the chop's gap and velocity envelopes, except that a segment exactly the
// shortest span long reads its left value and no segment holding x (a position that is not a
// number) reads noSegment.
double evaluateEnvelopeLinear (const PointList& points, double x, double noSegment) noexcept;

// The pitch curve read with straight segments and a straight lead-in from 0 (handles and LFO
// regions ignored): the value a split puts at the cut.
double straightPitchAt (const PointList& points, double t) noexcept;

// The parameter at which the cubic with time controls 0, c1, c2, 1 reaches time u (0..1): the
// solver every bezier segment is read with.
double bezierParameterForTime (double u, double c1, double c2) noexcept;
