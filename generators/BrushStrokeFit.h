#pragma once

#include "engine/NoteData.h"
#include "generators/CurveSimplify.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// One sample of a freehand stroke: (beat, continuous pitch in semitones).
using StrokeSample = std::pair<double, double>;

// The note a stroke becomes: where it starts (snapped, never below 0), how long it is (the
// stroke's unsnapped width, at least a quarter beat), its pitch (the mean of the stroke, rounded,
// 0..127) and its fitted pitch curve (time 0..1, semitones from the note's pitch).
struct BrushStrokeNote
{
    double startBeat = 0.0;
    double lengthBeats = 0.25;
    int noteNumber = 60;
    PointList points;
};

// Turns a stroke into a note with a small set of bezier points: a Ramer-Douglas-Peucker
// reduction (tolerance 0.3 in note time and semitones) with handles towards the neighbours, then
// up to three passes that split every segment whose bezier strays more than 0.12 semitone from
// the stroke. `snapBeat` snaps the stroke's leftmost beat to the grid. Nothing for fewer than
// two samples.
std::optional<BrushStrokeNote> fitBrushStroke (const std::vector<StrokeSample>& stroke,
                                               const std::function<double (double)>& snapBeat);

// The reduction of the working samples (t, v) between two marked samples.
void reduceStrokeRdp (const std::vector<CurveSample>& samples, int first, int last, double tolerance,
                      std::vector<bool>& keep);

// The largest distance in semitones between the stroke samples first..last and the bezier
// segment from a to b.
double fitBezierSegmentError (const std::vector<CurveSample>& samples, int first, int last, const PitchPoint& a,
                              const PitchPoint& b);

// (1-t)^3 p0 + 3(1-t)^2 t p1 + 3(1-t) t^2 p2 + t^3 p3.
double cubicBezierValue (double t, double p0, double p1, double p2, double p3) noexcept;
