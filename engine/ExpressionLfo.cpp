/*
 * Lays an expression LFO with the pitch wave generator by converting there and back. A region's
 * end values go to LFO units in asLfoRegion, chordInLfoUnits gives the line the wave rides, and
 * layLfoWave gets both with the WaveUnits that bring its result back to 0..1. The two WaveUnits
 * are built once and shared by every caller.
 */
#include "engine/ExpressionLfo.h"

#include <juce_core/juce_core.h>

namespace ExpressionLfo
{
double toLfoUnits (double value) noexcept
{
    return value * 12.0 - 6.0;
}

double fromLfoUnits (double lfoValue) noexcept
{
    return juce::jlimit (0.0, 1.0, (lfoValue + 6.0) / 12.0);
}

PitchPoint fromLfoUnits (PitchPoint point) noexcept
{
    point.value = fromLfoUnits (point.value);
    // Handles are offsets, so they are scaled without the shift of 6: a handle of 3 becomes 0.25.
    point.handleInY /= 12.0;
    point.handleOutY /= 12.0;
    return point;
}

double fromLfoUnitsUnclamped (double lfoValue) noexcept
{
    return (lfoValue + 6.0) / 12.0;
}

const WaveUnits& unitsOfALane()
{
    // Points are clamped to 0..1 but the single-value conversion is not: -7.2 gives -0.1 there,
    // not 0.
    static const WaveUnits units { CurveReading::held, [] (PointList points) { return fromLfoUnits (std::move (points)); },
                                   [] (double v) { return fromLfoUnitsUnclamped (v); }, [] (double v) { return toLfoUnits (v); } };
    return units;
}

const WaveUnits& lfoUnitsOfALane()
{
    static const WaveUnits units { CurveReading::held,
                                   [] (PointList points)
                                   {
                                       for (auto& p : points)
                                           p.value = juce::jlimit (-6.0, 6.0, p.value);
                                       return points;
                                   },
                                   {}, {} };
    return units;
}

PointList fromLfoUnits (PointList points)
{
    for (auto& p : points)
        p = fromLfoUnits (p);
    return points;
}

std::function<double (double)> chordInLfoUnits (double tA, double vA, double tB, double vB)
{
    return [tA, vA, tB, vB] (double t)
    {
        // Guards the division below; written as a negation, it also catches a NaN time.
        if (! (tA < tB))
            return toLfoUnits (vA);
        // From (0, 0.5) to (4, 1), t = 1 gives 0.625, so 1.5; times outside hold the nearer end.
        return toLfoUnits (vA + (vB - vA) * juce::jlimit (0.0, 1.0, (t - tA) / (tB - tA)));
    };
}

PitchLfoRegion asLfoRegion (const ExprLfoRegion& region)
{
    PitchLfoRegion lfo;
    lfo.t0 = region.t0;
    lfo.t1 = region.t1;
    lfo.p0 = toLfoUnits (region.v0);
    lfo.p1 = toLfoUnits (region.v1);
    lfo.cycles = region.cycles;
    lfo.depth = region.depth;
    lfo.tied = region.tied;
    lfo.perp = region.perp;
    lfo.shapePoints = region.shapePoints;
    lfo.depthPoints = region.depthPoints;
    lfo.speedPoints = region.speedPoints;
    copyWaveContext (region, lfo);
    return lfo;
}

PointList generateExpressionLfoPoints (const ExprLfoRegion& region)
{
    // The wave rides the chord between the region's end values.
    return layLfoWave (asLfoRegion (region), chordInLfoUnits (region.t0, region.v0, region.t1, region.v1), unitsOfALane());
}
} // namespace ExpressionLfo
