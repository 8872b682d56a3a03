/*
 * Cuts one note into separate notes, one for each start and end in beats, and turns the source's
 * bend into plain points, so that each piece bends as that part of the source did.
 */
#include "transforms/RhythmPieces.h"

#include <algorithm>

NoteList rhythmPieces (const NoteData& source, const std::vector<std::pair<double, double>>& pieces)
{
    NoteList out;
    out.reserve (pieces.size());
    const bool bent = ! source.pitchPoints.empty() || ! source.pitchLfos.empty();
    for (const auto& [s, e] : pieces)
    {
        // A piece takes over only what is copied here; everything else keeps the defaults of
        // NoteData, its id included.
        NoteData piece;
        piece.noteNumber = source.noteNumber;
        piece.velocity = source.velocity;
        piece.startBeat = s;
        piece.lengthBeats = e - s;
        piece.customColour = source.customColour;
        piece.colourA = source.colourA;
        piece.colourB = source.colourB;
        piece.lineWidth = source.lineWidth;
        piece.customPointColour = source.customPointColour;
        piece.pointColour = source.pointColour;

        if (bent && source.lengthBeats > 0.0)
        {
            const double u = std::clamp ((s - source.startBeat) / source.lengthBeats, 0.0, 1.0);
            const double v = std::clamp ((e - source.startBeat) / source.lengthBeats, 0.0, 1.0);
            const double span = v - u;
            if (span > 0.001)
            {
                // The number of points follows the piece's share of the source: beats 9 to 10 of a
                // source that starts at 8 and lasts 4 give u 0.25 and v 0.5, so m is 16 and 17
                // points are written. Short pieces still get 5.
                const int m = std::max (4, (int) (64.0 * span));
                for (int j = 0; j <= m; ++j)
                {
                    PitchPoint p;
                    p.time = (double) j / m;
                    p.value = source.pitchOffsetAt (std::clamp (u + span * j / m, 0.0, 1.0));
                    piece.pitchPoints.push_back (p);
                }
            }
        }
        out.push_back (std::move (piece));
    }
    return out;
}
