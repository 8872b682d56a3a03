#include "pianoroll/interaction/PencilPress.h"

#include "pianoroll/interaction/RollHitTesting.h"

PencilPress decidePencilPress (const NoteList& notes, const RollViewValues& view, const EditSelection& selection,
                               const PointerEvent& e, bool pointTool, bool highlightSelectDown)
{
    const auto g = view.geometry();
    PencilPress r;
    if (e.clicks > 1)
        return r;

    const float x = e.position.x, y = e.position.y;
    const auto point = hitTestPitchPoint (g, notes, selection, x, y);
    const bool somethingSelected = selection.selectedNoteId >= 0 || ! selection.selectedNoteIds.empty();

    if (point.first < 0)
        for (const auto& n : notes)
        {
            bool isIn = false;
            const int index = hitTestPitchHandle (g, notes, n.id, x, y, isIn);
            if (index >= 0)
                return { PencilPress::handleDrag, n.id, index, isIn, false };
        }

    if (e.isAlt() && point.first < 0)
    {
        auto segment = hitTestCurveSegment (g, notes, x, y);
        if (segment.first >= 0)
            return { PencilPress::segmentBend, segment.first, segment.second, false, false };
    }

    if (! e.isShift() && selection.selectedNoteIds.size() <= 1 && point.first >= 0)
        return { PencilPress::pointMove, point.first, point.second, false, false };

    if (pointTool && ! selection.selectedPoints.empty())
    {
        const int id = hitTestNote (g, notes, selection, x, y, false, false);
        for (const auto& [nid, index] : selection.selectedPoints)
            if (nid == id)
                return { PencilPress::pointMove, id, index, false, false };
    }

    if (const int id = hitTestNoteStart (g, notes, selection, x, y); id >= 0 && (! somethingSelected || selection.isNoteSelected (id)))
        return { PencilPress::startTrim, id, -1, false, false };

    if (somethingSelected)
        for (const auto& n : notes)
            if (selection.isNoteSelected (n.id) && ! n.pitchPoints.empty() && curveEndHandleBounds (g, n).contains (x, y))
                return { PencilPress::curveExtend, n.id, -1, false, false };

    for (const auto& n : notes)
        if (isInNoteEndZone (g, n, x, y))
            return { PencilPress::endTrim, n.id, -1, false, false };

    const int id = hitTestNote (g, notes, selection, x, y, false, false);
    if (id < 0)
        return { highlightSelectDown ? PencilPress::marquee : PencilPress::newNote, -1, -1, false, false };

    if (e.isShift())
        return { PencilPress::shiftOnNote, id, -1, false, false };

    const auto* note = findNoteIn (notes, id);
    const float fraction = (x - view.beatToX (note->startBeat)) / (view.pixelsPerBeat() * (float) note->lengthBeats);
    if (! note->pitchPoints.empty())
    {
        const double last = note->pitchPoints.back().time;
        if (fraction > last + 0.02 && last < 0.95)
            return { PencilPress::endTrim, id, -1, false, false };
    }
    const bool hold = note->pitchPoints.size() >= 2 && selection.selectedNoteIds.size() < 2;
    return { PencilPress::noteMove, id, -1, false, hold };
}
