/*
 * Resolves one mouse position to a single hover target by running the roll's hit tests in rank
 * order and returning at the first match. The pitch point is tested up front, so its result
 * travels with the answer whichever kind wins. Nothing is kept between calls.
 */
#include "pianoroll/interaction/PointerHits.h"

#include "pianoroll/interaction/RollHitTesting.h"

namespace PointerHits
{
Hover pencilHover (NoteSequence notes, const RollViewValues& view, const EditSelection& selection,
                   double playStartMarker, float x, float y)
{
    const auto g = view.geometry();
    Hover h;
    h.point = hitTestPitchPoint (g, notes, selection, x, y);

    auto found = [&h] (Hover::Kind kind, int id, int index)
    {
        h.kind = kind;
        h.noteId = id;
        h.index = index;
        return h;
    };

    // Only the focused note offers its curve-end handle here, so the scan stops once that note has
    // been tried.
    if (selection.selectedNoteId >= 0)
        for (const auto& n : notes)
            if (n.id == selection.selectedNoteId)
            {
                if (curveEndHandleBounds (g, n).contains (x, y))
                    return found (Hover::curveEnd, n.id, -1);
                break;
            }

    for (const auto& n : notes)
        if (isInNoteEndZone (g, n, x, y))
            return found (Hover::endZone, n.id, -1);

    if (h.point.first >= 0)
        return found (Hover::pitchPoint, h.point.first, h.point.second);
    if (const int id = hitTestNoteStart (g, notes, selection, x, y); id >= 0)
        return found (Hover::noteStart, id, -1);
    if (isOverPlayheadHandle (g, playStartMarker, x, y))
        return found (Hover::startMarker, -1, -1);

    // The LFO curve is asked only when no pitch curve segment is in reach, so a pitch curve wins
    // even where an LFO curve runs closer.
    auto segment = hitTestCurveSegment (g, notes, x, y);
    if (segment.first < 0)
        segment = hitTestLfoCurveSegment (g, notes, x, y);
    if (segment.first >= 0)
        return found (Hover::segment, segment.first, segment.second);

    if (const int id = hitTestNote (g, notes, selection, x, y, false, false); id >= 0)
        return found (Hover::note, id, -1);
    return h;
}
} // namespace PointerHits
