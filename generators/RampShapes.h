#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

// One ready-made ramp or strum-timing shape: the polyline drawn on its button (x 0..1,
// y -1..1, up positive) and the curve it loads (time 0..1, value -1..1).
struct ShapePreset
{
    std::vector<std::pair<float, float>> icon;
    PointList points;
};

// The ramp dialog's five shapes: straight rise, straight fall, S-shaped bezier rise,
// slow start, fast start.
const std::vector<ShapePreset>& rampShapePresets();

// The snapped ramp times ("1/16" .. "2") with their values in beats.
struct TimeChip
{
    const char* label;
    double beats;
};
extern const std::array<TimeChip, 6> rampTimeChips;

// What shapes one ramp besides its curve.
struct RampScaling
{
    double rampTime = 1.0; // beats
    double depth = 7.0;    // semitones spanned by the shape's -1..1
    bool atEnd = false;    // at the note's end instead of its start
};

// The ramp for one note of the given length (beats) on a base pitch (semitones): the shape
// scaled into the first (or, at the end, the last) min(length, rampTime) of the note, its
// values around the base pitch by half the depth. Empty for spans or notes below 0.001 beat.
PointList buildRampPoints (const PointList& shape, const RampScaling& settings, double noteLength, double basePitch);

// The chip value nearest to a free ramp time; on a tie the smaller one.
double snapRampTime (double beats) noexcept;

// Grid rows of the shape editor for a depth: two per whole semitone, 2..24.
int rampGridRowsForDepth (double depth) noexcept;
