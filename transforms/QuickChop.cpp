/*
 * Cuts one note into several by the remembered chop settings. The density read from the Speed
 * points gives the boundaries as fractions of the note, and each neighbouring pair becomes a slice
 * whose length, velocity and pitch curve are worked out from the source.
 */
#include "transforms/QuickChop.h"

#include "engine/Curves.h"
#include "generators/ChopSlices.h"

#include <algorithm>
#include <cmath>

std::vector<double> quickChopSlicePositions (const PointList& speedPoints, int slices)
{
    // Straight lines between the points, 1 where no segment holds x; flat 1 with fewer than two.
    return slicePositionsForDensity ([&speedPoints] (double x)
                                     { return speedPoints.size() < 2 ? 1.0 : evaluateEnvelopeLinear (speedPoints, x, 1.0); },
                                     slices);
}

NoteList quickChopSlices (const NoteData& source, const ChopSettings& remembered)
{
    NoteList slices;
    const auto positions = quickChopSlicePositions (remembered.speedPoints, remembered.slices);
    for (size_t k = 0; k + 1 < positions.size(); ++k)
    {
        const double pk = positions[k], pn = positions[k + 1];
        const double mid = (pk + pn) / 2.0;
        double gap = remembered.gap;
        if (remembered.gapPoints.size() >= 2)
            gap *= std::clamp (evaluateCurve (remembered.gapPoints, mid), 0.0, 1.0);
        // A slice from 0.25 to 0.5 with a gap of 0.2 gives f = 0.25 * 0.8 = 0.2, so in a note of 4
        // beats it starts 1 beat in and lasts 0.8.
        const double f = std::max (0.01, (pn - pk) * (1.0 - gap));

        NoteData slice;
        slice.noteNumber = source.noteNumber;
        slice.startBeat = source.startBeat + pk * source.lengthBeats;
        slice.lengthBeats = f * source.lengthBeats;
        slice.velocity = source.velocity;
        if (! remembered.velocityPoints.empty())
        {
            const double v = std::round (source.velocity * std::clamp (evaluateCurve (remembered.velocityPoints, mid), 0.0, 1.0));
            // Kept within 1 to 127, so a Velocity curve at 0 still leaves a slice of velocity 1.
            slice.velocity = v >= 127.0 ? 127 : (v >= 1.0 ? (int) v : 1);
        }
        slice.ghosted = source.ghosted;
        slice.copyLookFrom (source);

        if (! source.pitchPoints.empty())
        {
            const auto& curve = source.pitchPoints;
            PitchPoint p;
            p.time = 0.0;
            p.value = evaluatePitchCurve (curve, pk);
            slice.pitchPoints.push_back (p);
            for (const auto& q : curve)
                if (q.time > pk + 0.001 && q.time < pk + f - 0.001)
                {
                    p = {};
                    // Time counts in the sounding part, not the whole slice: with pk 0.25 and f
                    // 0.2, a source point at 0.35 lands at 0.5. Its handles are not taken over.
                    p.time = std::clamp ((q.time - pk) / f, 0.0, 1.0);
                    p.value = q.value;
                    slice.pitchPoints.push_back (p);
                }
            p = {};
            p.time = 1.0;
            p.value = evaluatePitchCurve (curve, pk + f);
            slice.pitchPoints.push_back (p);
        }
        slices.push_back (std::move (slice));
    }
    return slices;
}
