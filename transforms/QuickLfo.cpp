/*
 * Adds one region, copied from the last LFO, to a copy of each selected note and returns the
 * copies that took one. The range is settled first, then the region's ends are set from the points
 * there, and the wave is generated last because it needs both.
 */
#include "transforms/QuickLfo.h"

#include "engine/Curves.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <vector>

NoteList quickLfoEdits (const NoteList& notes, const std::set<int>& selectedIds,
                        const std::set<std::pair<int, int>>& selectedPoints, const PitchLfoRegion& last)
{
    NoteList changed;
    for (const auto& original : notes)
    {
        if (selectedIds.count (original.id) == 0)
            continue;

        NoteData note = original;
        auto& points = note.pitchPoints;
        points = withLfoEndPoints (points);

        // The selected indices count on the curve as it was; where end points had to be added they
        // may no longer fit, so the whole curve is used.
        std::vector<int> chosen;
        if (original.pitchPoints.size() >= 2)
            for (const auto& [id, index] : selectedPoints)
                if (id == note.id && index >= 0 && index < (int) points.size())
                    chosen.push_back (index);
        int from = 0, to = (int) points.size() - 1;
        if (chosen.size() == 2)
        {
            from = std::min (chosen[0], chosen[1]);
            to = std::max (chosen[0], chosen[1]);
        }

        // The last LFO's settings, as a whole wave of its own.
        auto region = last;
        makeWholeWave (region);
        region.t0 = points[(size_t) from].time;
        region.p0 = points[(size_t) from].value;
        region.t1 = points[(size_t) to].time;
        region.p1 = points[(size_t) to].value;
        region.pointKey0 = points[(size_t) from].key;
        region.pointKey1 = points[(size_t) to].key;

        // Strict on both sides, so regions may touch: 0.5 to 1 fits beside 0 to 0.5. On an overlap
        // the copy is dropped, added end points included.
        const bool overlaps = std::any_of (note.pitchLfos.begin(), note.pitchLfos.end(), [&] (const PitchLfoRegion& r)
                                           { return region.t1 > r.t0 && region.t0 < r.t1; });
        if (overlaps)
            continue;

        region.generatedPoints = generateLfoPoints (region, pitchWaveBase (points, region.t0, region.p0, region.t1, region.p1));
        note.pitchLfos.push_back (region);
        changed.push_back (std::move (note));
    }
    return changed;
}
