#pragma once

#include "engine/NoteData.h"

#include <cstddef>
#include <cstdint>

// Segments (and notes) shorter than this are read as their left value (a note: no bend).
constexpr double curveMinSpan = 0.0001;

// Clamps to 0..1 but lets a value that is not a number through: a NaN position must match no
// segment and no region, and the readers' documented fallbacks depend on it.
inline double clampUnit (double v) noexcept
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Curve evaluators: pure, allocation-free, safe on the audio thread. A note's curves (pitch and
// expression) read at their first time what plays right after it and at their last time what
// played right before, so points stacked at a note's edge never sound on their own; the generic
// reading gives the first and the last point there, as shapes and envelopes are drawn.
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

// The parameter at which the cubic with time controls 0, c1, c2, 1 reaches time u (0..1): the
// solver every bezier segment is read with.
double bezierParameterForTime (double u, double c1, double c2) noexcept;

// The list a note's pitch is read from at note time t (0..1, or not a number): the generated
// points of the first LFO region holding t, else the pitch curve.
const PointList& pitchCurveAt (const NoteData& note, double t) noexcept;

// The same for one expression curve; only regions of that kind count.
const PointList& expressionCurveAt (const NoteData& note, ExpressionKind kind, double t) noexcept;

// Whether the note has anything to read for the expression (points, or any LFO region);
// without, it plays undrawnExpressionValue.
inline bool hasExpressionCurve (const NoteData& note, ExpressionKind kind) noexcept
{
    return ! (note.expressionPoints (kind).empty() && note.exprLfos.empty());
}

// An undrawn note plays at full pressure, centred slide and pan.
inline double undrawnExpressionValue (ExpressionKind kind) noexcept
{
    return kind == ExpressionKind::pressure ? 1.0 : 0.5;
}

// One segment of a curve, from point a to point b, with what reading it needs worked out once:
// the evaluators read every segment this way.
struct CurveSegment
{
    static CurveSegment between (const PitchPoint& a, const PitchPoint& b) noexcept;

    // The value at x, for a.time <= x <= b.time.
    double valueAt (double x) const noexcept;

    enum class Shape : uint8_t
    {
        held,     // shorter than curveMinSpan: a's value
        straight, // no handles
        bezier
    };

    Shape shape = Shape::held;
    double start = 0.0, span = 0.0;                 // a's time, b's time less a's
    double y0 = 0.0, y1 = 0.0, y2 = 0.0, y3 = 0.0; // a's value, the handles' values, b's value
    double c1 = 0.0, c2 = 0.0;                       // the handles' times within the segment
};

// Reads one curve at positions that never go back, giving exactly what evaluatePitchCurve and
// evaluateExpressionCurve (unclamped) give at each, but taking up the search for the segment
// where the last reading found it instead of at the curve's start. A list out of time order (or
// with a time that is not a number) is searched from its start every time, as the evaluators
// search it; a position before the last one searched is looked up from the start too. The list
// must not change, nor move, while the cursor reads it.
class CurveCursor
{
public:
    void attach (const PointList& list) noexcept;
    bool isAttachedTo (const PointList& list) const noexcept { return points == &list; }

    double pitchAt (double x) noexcept;                 // evaluatePitchCurve (list, x)
    double heldAt (double x, double fallback) noexcept; // an expression curve's reading, unclamped, fallback where no segment holds x

private:
    bool findSegmentValue (double x, double& result) noexcept;

    const PointList* points = nullptr;
    bool inOrder = false;
    size_t index = 0;    // the segment last read
    double indexX = 0.0; // where it was read
    bool segmentReady = false;
    CurveSegment segment;
};
