#include "pianoroll/interaction/PencilPress.h"

#include "pianoroll/interaction/PitchCurveDrags.h"
#include "pianoroll/interaction/RollHitTesting.h"

namespace
{
PencilPress pressOf (PencilPress::Kind kind, int noteId, int index = -1)
{
    PencilPress r;
    r.kind = kind;
    r.noteId = noteId;
    r.index = index;
    return r;
}

// Alt on a pitch point: a point with handles is straightened, a plain one grows a new pair.
PencilPress altOnPoint (const NoteList& notes, NoteIndexHit point)
{
    const auto* note = findNoteIn (notes, point.first);
    const bool hasHandles = note != nullptr && point.second < (int) note->pitchPoints.size()
                         && note->pitchPoints[(size_t) point.second].hasHandles();
    return pressOf (hasHandles ? PencilPress::resetHandles : PencilPress::pullHandles, point.first, point.second);
}

bool somethingSelected (const EditSelection& s)
{
    return s.selectedNoteId >= 0 || ! s.selectedNoteIds.empty();
}

// The first segment [k, k + 1] that holds `t`; the first segment when none does.
int segmentHolding (const PointList& points, double t)
{
    for (int k = 0; k + 1 < (int) points.size(); ++k)
        if (points[(size_t) k].time <= t && t <= points[(size_t) k + 1].time)
            return k;
    return 0;
}
} // namespace

int pressAuditionWheel (const NoteData& note, double fraction)
{
    const auto& p = note.pitchPoints;
    if (p.empty())
        return 8192;

    double value = p.back().value;
    if (fraction <= p.front().time)
        value = p.front().value;
    else
        for (size_t i = 0; i + 1 < p.size(); ++i)
            if (fraction <= p[i + 1].time)
            {
                const double span = p[i + 1].time - p[i].time;
                value = span < 0.001 ? p[i].value
                                     : p[i].value + (p[i + 1].value - p[i].value) * (fraction - p[i].time) / span;
                break;
            }
    return auditionBendValue (value);
}

PencilPress decidePencilPress (const NoteList& notes, const RollViewValues& view, const EditSelection& selection,
                               const PointerEvent& e, const PencilPressFlags& flags)
{
    const auto g = view.geometry();
    if (e.clicks > 1)
        return {};

    const float x = e.position.x, y = e.position.y;
    const bool shift = e.isShift(), alt = e.isAlt();
    const auto point = hitTestPitchPoint (g, notes, selection, x, y, flags.previewPoint);

    PencilPress handle;
    for (const auto& n : notes)
    {
        bool isIn = false;
        if (const int index = hitTestPitchHandle (g, notes, n.id, x, y, isIn); index >= 0)
        {
            handle = pressOf (PencilPress::handleDrag, n.id, index);
            handle.inHandle = isIn;
            break;
        }
    }

    auto altSegment = [&]
    {
        auto segment = hitTestCurveSegment (g, notes, x, y);
        if (segment.first < 0)
            segment = hitTestLfoCurveSegment (g, notes, x, y);
        return segment;
    };
    auto curveEnd = [&] (const EditSelection& s)
    {
        if (somethingSelected (s))
            for (const auto& n : notes)
                if (s.isNoteSelected (n.id) && ! n.pitchPoints.empty() && curveEndHandleBounds (g, n).contains (x, y))
                    return n.id;
        return -1;
    };

    // The point tool's own steps come first. Its handles win over the points they lie on and
    // break their pair (a handle over a point only with Alt), its points move without the
    // single-note rule, and empty ground starts a box of points.
    auto s = selection; // the selection as the common steps see it
    int focusId = -1;
    if (flags.pointTool)
    {
        if (handle.kind == PencilPress::handleDrag)
        {
            handle.breakHandles = point.first < 0 || alt;
            return handle;
        }
        if (! shift && point.first >= 0)
            return alt ? altOnPoint (notes, point) : pressOf (PencilPress::pointMove, point.first, point.second);
        if (alt)
            if (const auto segment = altSegment(); segment.first >= 0)
                return pressOf (PencilPress::segmentBend, segment.first, segment.second);
        if (const int id = curveEnd (s); id >= 0)
            return pressOf (PencilPress::curveExtend, id);

        const int id = hitTestNote (g, notes, s, x, y, false, false);
        if (id < 0)
            return pressOf (PencilPress::pointMarquee, -1);
        if (! shift)
        {
            s.selectedNoteId = id;
            focusId = id;
        }
    }
    else if (handle.kind == PencilPress::handleDrag && point.first < 0)
    {
        // The pencil takes a handle only off the points (a point under it moves instead), and
        // breaks the pair with Alt.
        handle.breakHandles = alt;
        return handle;
    }

    auto withFocus = [focusId] (PencilPress r)
    {
        r.focusNoteId = focusId;
        return r;
    };

    // The steps both tools share.
    if (alt)
    {
        if (point.first >= 0)
            return withFocus (altOnPoint (notes, point));
        if (const auto segment = altSegment(); segment.first >= 0)
            return withFocus (pressOf (PencilPress::segmentBend, segment.first, segment.second));
    }

    if (! shift && s.selectedNoteIds.size() <= 1 && ! flags.selectionBoxVisible && point.first >= 0)
        return withFocus (pressOf (PencilPress::pointMove, point.first, point.second));

    if (flags.pointTool && ! s.selectedPointKeys.empty())
    {
        const int id = hitTestNote (g, notes, s, x, y, false, false);
        for (const auto& [nid, index] : selectedPitchPoints (notes, s.selectedPointKeys)) // in order: the lowest index first
            if (nid == id)
                return withFocus (pressOf (PencilPress::pointMove, id, index));
    }

    if (const int id = hitTestNoteStart (g, notes, s, x, y); id >= 0 && (! somethingSelected (s) || s.isNoteSelected (id)))
        return withFocus (pressOf (PencilPress::startTrim, id));

    if (const int id = curveEnd (s); id >= 0)
        return withFocus (pressOf (PencilPress::curveExtend, id));

    for (const auto& n : notes)
        if (isInNoteEndZone (g, n, x, y))
            return withFocus (pressOf (PencilPress::endTrim, n.id));

    const int id = hitTestNote (g, notes, s, x, y, false, false);
    const auto* note = findNoteIn (notes, id);
    if (note == nullptr)
        return pressOf (flags.highlightSelectDown ? PencilPress::marquee : PencilPress::newNote, -1);

    if (shift)
    {
        auto r = pressOf (PencilPress::shiftOnNote, id);
        r.shiftPoint = ! e.isCtrl();
        return withFocus (r);
    }

    auto r = pressOf (PencilPress::noteMove, id);
    r.focusNoteId = id;
    const auto p = notePixels (g, *note);
    const float fraction = (x - p.x) / p.width;
    if (! note->pitchPoints.empty())
    {
        const double last = note->pitchPoints.back().time;
        if (fraction > last + 0.02 && last < 0.95)
            r.kind = PencilPress::endTrim;
    }
    else if (x >= p.endX() - edgeZoneHalfWidth (p.width))
    {
        r.kind = PencilPress::endTrim;
    }
    if (r.kind == PencilPress::endTrim)
        return r;

    // The press joins the note to the selection or makes it the only one; a note that ends up
    // alone sounds, with its curve's pitch under the press, and a bent one can be held.
    const size_t selectedAfter = selection.isNoteSelected (id) ? selection.selectedNoteIds.size() : 1;
    const double t = juce::jlimit (0.0, 1.0, (double) fraction);
    r.audition = selectedAfter < 2;
    r.auditionWheel = pressAuditionWheel (*note, t);
    r.holdSegment = note->pitchPoints.size() >= 2 && selectedAfter < 2 && ! flags.selectionBoxVisible;
    if (r.holdSegment)
        r.index = segmentHolding (note->pitchPoints, t);
    return r;
}
