/*
 * Computes the numbers and text the LFO dialog shows or logs, from plain values and without
 * keeping any state.
 */
#include "generators/LfoReadouts.h"

#include "engine/Curves.h"

#include <sstream>

double meanLfoSpeed (const PointList& speedPoints)
{
    double sum = 0.0;
    // Samples the middle of each of 64 slices, from 0.5/64 to 63.5/64, so the curve's exact ends
    // are not read.
    for (int i = 0; i < 64; ++i)
        sum += evaluateCurve (speedPoints, (i + 0.5) / 64.0);
    return sum / 64.0;
}

juce::String formatLfoSpeed (double cycles, double t0, double t1, double noteLengthBeats, double bpm, double factor)
{
    double span = t1 - t0;
    if (span < 0.001)
        span = 1.0;
    double beats = span * noteLengthBeats;
    if (beats < 0.001)
        beats = 1.0;

    if (factor <= 0.001)
        return "0 Hz";

    // For 4 cycles over a whole 4-beat note at 120 bpm and factor 1, the stretch lasts 4 * 60 /
    // 120 = 2 seconds, giving 2 Hz and 1 cycle per beat.
    const double hertz = cycles / (beats * 60.0 / bpm) * factor;
    const double perBeat = cycles / beats * factor;
    return juce::String (hertz, 2) + " Hz  (" + juce::String (perBeat, 2) + " cy/beat)";
}

int lfoShapeGridRows (double depth)
{
    // Held within the rows' range before rounding: a depth beyond any int (or none) rounds to nothing.
    return 2 * juce::roundToInt (depth >= 1.0 ? juce::jmin (depth, 12.0) : 1.0);
}

juce::String formatLfoTraceLine (int callNumber, const PitchLfoRegion& region, size_t resultPoints, bool hasCallback)
{
    std::ostringstream line;
    line << "generateAndPreview #" << callNumber << " t0=" << region.t0 << " t1=" << region.t1 << " p0=" << region.p0
         << " p1=" << region.p1 << " cy=" << region.cycles << " dp=" << region.depth
         << " shape=" << region.shapePoints.size() << " result=" << resultPoints << " hasCb=" << (hasCallback ? 1 : 0);
    return juce::String (line.str());
}
