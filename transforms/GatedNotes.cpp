/*
 * Cuts one source note into a fresh note per span and, where the source bends, samples its pitch
 * across that stretch and lays the samples out again over the new note's own 0 to 1 time.
 */
#include "transforms/GatedNotes.h"

#include <algorithm>

NoteList gatedNotes (const NoteData& source, const std::vector<std::pair<double, double>>& spans)
{
    NoteList out;
    out.reserve (spans.size());
    const bool bent = ! source.pitchPoints.empty() || ! source.pitchLfos.empty();
    for (const auto& [s, e] : spans)
    {
        NoteData gated;
        gated.noteNumber = source.noteNumber;
        gated.velocity = source.velocity;
        gated.startBeat = s;
        gated.lengthBeats = e - s;
        gated.copyLookFrom (source);

        if (bent && source.lengthBeats > 0.0)
        {
            const double u = std::clamp ((s - source.startBeat) / source.lengthBeats, 0.0, 1.0);
            const double v = std::clamp ((e - source.startBeat) / source.lengthBeats, 0.0, 1.0);
            const double span = v - u;
            if (span > 0.001)
            {
                // A span over a quarter of the note gives m = 16, and j runs to m inclusive, so 17
                // points with both ends sampled; short spans stop at m = 4.
                const int m = std::max (4, (int) (64.0 * span));
                for (int j = 0; j <= m; ++j)
                {
                    PitchPoint p;
                    p.time = (double) j / m;
                    p.value = source.pitchOffsetAt (std::clamp (u + span * j / m, 0.0, 1.0));
                    gated.pitchPoints.push_back (p);
                }
            }
        }
        out.push_back (std::move (gated));
    }
    return out;
}
