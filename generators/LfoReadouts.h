#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

// Small pure pieces of the LFO dialog's read-outs.

// Average of the speed curve over 64 evenly spread positions (not clamped): the share of the
// chosen cycles that is actually drawn.
double meanLfoSpeed (const PointList& speedPoints);

// "2.00 Hz  (1.00 cy/beat)" for `cycles` over the stretch t0..t1 of a note of noteLengthBeats at
// bpm, scaled by the speed factor; "0 Hz" for a factor of 0.001 or less.
juce::String formatLfoSpeed (double cycles, double t0, double t1, double noteLengthBeats, double bpm, double factor);

// Grid rows of the shape canvas for a depth: twice the rounded depth, 2..24, so each row spans
// a semitone of the shape's swing.
int lfoShapeGridRows (double depth);

// One line of the LFO trace (without its line end), numbers in the stream's default form.
juce::String formatLfoTraceLine (int callNumber, const PitchLfoRegion& region, size_t resultPoints, bool hasCallback);
