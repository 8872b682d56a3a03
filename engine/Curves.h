#pragma once

#include "engine/NoteData.h"

// Curve evaluators: pure, allocation-free, safe on the audio thread.
double evaluatePitchCurve (const PointList& points, double x) noexcept;      // semitones
double evaluateExpressionCurve (const PointList& points, double x) noexcept; // clamped 0..1
double evaluateCurve (const PointList& points, double x) noexcept;           // not clamped
