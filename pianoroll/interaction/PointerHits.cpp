#include "pianoroll/interaction/PointerHits.h"

#include "pianoroll/interaction/RollHitTesting.h"

namespace PointerHits
{
Hover pencilHover (NoteSequence notes, const RollViewValues& view, const EditSelection& selection, float x, float y)
{
    const auto g = view.geometry();
    for (const auto& n : notes)
        if (isInNoteEndZone (g, n, x, y))
            return { Hover::endZone, n.id, -1 };

    if (const auto p = hitTestPitchPoint (g, notes, selection, x, y); p.first >= 0)
        return { Hover::pitchPoint, p.first, p.second };
    if (const int id = hitTestNoteStart (g, notes, selection, x, y); id >= 0)
        return { Hover::noteStart, id, -1 };
    if (const auto s = hitTestCurveSegment (g, notes, x, y); s.first >= 0)
        return { Hover::segment, s.first, s.second };
    if (const int id = hitTestNote (g, notes, selection, x, y, false, false); id >= 0)
        return { Hover::note, id, -1 };
    return {};
}
} // namespace PointerHits
