/*
 * Supplies the ramp dialog's ready-made curves and time steps, and does the arithmetic that fits a
 * curve to a note. The functions keep no state between calls; the two tables are fixed, and their
 * order matters to callers that use an index.
 */
#include "generators/RampShapes.h"

#include "generators/WaveformShapes.h"

#include <algorithm>
#include <cmath>

const std::vector<ShapePreset>& rampShapePresets()
{
    static const std::vector<ShapePreset> presets {
        { { { 0.0f, -1.0f }, { 1.0f, 0.0f } }, cornerShape ({ { 0, -1 }, { 1, 0 } }) },
        { { { 0.0f, 1.0f }, { 1.0f, 0.0f } }, cornerShape ({ { 0, 1 }, { 1, 0 } }) },
        { { { 0.0f, -1.0f }, { 0.25f, -0.95f }, { 0.5f, -0.5f }, { 0.75f, -0.05f }, { 1.0f, 0.0f } },
          { shapePoint (0, -1, 0, 0, 0.3, 0), shapePoint (1, 0, -0.3, 0, 0, 0) } },
        { { { 0.0f, -1.0f }, { 0.25f, -0.9f }, { 0.5f, -0.7f }, { 0.75f, -0.3f }, { 1.0f, 0.0f } },
          cornerShape ({ { 0, -1 }, { 0.5, -0.75 }, { 0.8, -0.35 }, { 1, 0 } }) },
        { { { 0.0f, -1.0f }, { 0.25f, -0.3f }, { 0.5f, -0.1f }, { 0.75f, -0.02f }, { 1.0f, 0.0f } },
          cornerShape ({ { 0, -1 }, { 0.2, -0.35 }, { 0.5, -0.1 }, { 1, 0 } }) },
    };
    return presets;
}

const std::array<TimeChip, 6> rampTimeChips { { { "1/16", 0.0625 },
                                                { "1/8", 0.125 },
                                                { "1/4", 0.25 },
                                                { "1/2", 0.5 },
                                                { "1", 1.0 },
                                                { "2", 2.0 } } };

PointList buildRampPoints (const PointList& shape, const RampScaling& settings, double noteLength, double basePitch)
{
    PointList result;
    const double span = std::min (noteLength, settings.rampTime);
    // Written as negated comparisons so that a NaN note length is rejected too; a plain "less
    // than" would let it through.
    if (! (span >= 0.001) || ! (noteLength >= 0.001))
        return result;

    // Times in the result are fractions of the note. For a 4-beat note with a 1-beat ramp and
    // depth 7, s is 0.25 and h is 3.5: a shape point at time 0 and value -1 lands at time 0, or
    // 0.75 with atEnd, 3.5 below the base pitch.
    const double s = span / noteLength;
    const double h = settings.depth * 0.5;

    result.reserve (shape.size());
    for (const auto& p : shape)
    {
        PitchPoint q;
        q.time = s * p.time + (settings.atEnd ? 1.0 - s : 0.0);
        q.value = basePitch + h * p.value;
        // Handles are offsets from their point, so they are scaled but get neither the time shift
        // nor the base pitch.
        q.handleInX = s * p.handleInX;
        q.handleInY = h * p.handleInY;
        q.handleOutX = s * p.handleOutX;
        q.handleOutY = h * p.handleOutY;
        q.handlesBroken = p.handlesBroken;
        result.push_back (q);
    }
    return result;
}

double snapRampTime (double beats) noexcept
{
    double best = rampTimeChips[0].beats;
    // The strict comparison on ascending chips settles ties: 0.75 is equally far from 0.5 and 1,
    // and stays at 0.5.
    for (const auto& chip : rampTimeChips)
        if (std::abs (beats - chip.beats) < std::abs (beats - best))
            best = chip.beats;
    return best;
}

int rampGridRowsForDepth (double depth) noexcept
{
    // A depth of 7.5 rounds to 8 and gives 16 rows; from 12 semitones up the count stays at 24.
    return std::clamp (2 * std::max (1, (int) std::round (depth)), 2, 24);
}
