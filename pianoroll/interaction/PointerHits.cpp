#include "pianoroll/interaction/PointerHits.h"

#include <cmath>

namespace PointerHits
{
namespace
{
struct Box
{
    float x, w, rowTop, rowCentre, rowH;
    float endX() const noexcept { return x + w; }
};

Box boxOf (const NoteData& n, const RollViewValues& view, float ppb, float rowH) noexcept
{
    Box b;
    b.x = (float) PianoRollLayout::keyboardWidth + ppb * (float) (n.startBeat - (double) view.scrollBeat);
    b.w = ppb * (float) n.lengthBeats;
    b.rowTop = (float) PianoRollLayout::headerHeight + rowH * ((float) (127 - n.noteNumber) - view.scrollRow);
    b.rowH = rowH;
    b.rowCentre = b.rowTop + rowH * 0.5f;
    return b;
}

float edgeZone (float w) noexcept { return juce::jlimit (3.0f, 6.0f, 0.15f * w); }
} // namespace

int noteAt (const NoteList& notes, const RollViewValues& view, int focusedNoteId, float x, float y,
            bool bodyOnly, bool includeGhosts)
{
    const float ppb = view.pixelsPerBeat(), rowH = view.rowHeight();
    const float band = std::max (8.0f, rowH * 0.5f);
    int first = -1;
    for (const auto& n : notes)
    {
        if (n.ghosted && ! includeGhosts)
            continue;
        const auto b = boxOf (n, view, ppb, rowH);
        if (x < b.x || x > b.endX())
            continue;

        bool hit;
        if (n.pitchPoints.empty())
        {
            hit = y >= b.rowTop && y <= b.rowTop + rowH;
        }
        else
        {
            const double t = clampUnit ((double) ((x - b.x) / b.w));
            const float centre = b.rowCentre - (float) n.pitchOffsetAt (t) * rowH;
            hit = y >= centre - band && y <= centre + band;
            for (size_t i = 0; ! hit && ! bodyOnly && i + 1 < n.pitchPoints.size(); ++i)
            {
                const auto& p = n.pitchPoints[i];
                const auto& q = n.pitchPoints[i + 1];
                const juce::Point<float> a (b.x + (float) p.time * b.w, b.rowCentre - (float) p.value * rowH);
                const juce::Point<float> c (b.x + (float) q.time * b.w, b.rowCentre - (float) q.value * rowH);
                const auto d = c - a;
                const float len2 = d.x * d.x + d.y * d.y;
                if (len2 < 0.001f)
                    continue;
                const float u = juce::jlimit (0.0f, 1.0f, ((x - a.x) * d.x + (y - a.y) * d.y) / len2);
                hit = juce::Point<float> (x, y).getDistanceFrom (a + d * u) < band;
            }
        }
        if (! hit)
            continue;
        if (n.id == focusedNoteId)
            return n.id;
        if (first < 0)
            first = n.id;
    }
    return first;
}

std::pair<int, int> pitchPointAt (const NoteList& notes, const RollViewValues& view, const EditSelection& selection,
                                  float x, float y)
{
    const float ppb = view.pixelsPerBeat(), rowH = view.rowHeight();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& n : notes)
        {
            if (selection.isNoteSelected (n.id) != (pass == 0) || n.pitchPoints.empty())
                continue;
            const auto b = boxOf (n, view, ppb, rowH);
            for (size_t i = 0; i < n.pitchPoints.size(); ++i)
            {
                const auto& p = n.pitchPoints[i];
                const float px = b.x + (float) p.time * b.w, py = b.rowCentre - (float) p.value * rowH;
                if (juce::Point<float> (x, y).getDistanceFrom ({ px, py }) < 10.0f)
                    return { n.id, (int) i };
            }
        }
    return { -1, -1 };
}

std::pair<int, int> curveSegmentAt (const NoteList& notes, const RollViewValues& view, float x, float y)
{
    const float ppb = view.pixelsPerBeat(), rowH = view.rowHeight();
    float best = 12.0f;
    std::pair<int, int> hit { -1, -1 };
    for (const auto& n : notes)
    {
        if (n.pitchPoints.size() < 2)
            continue;
        const auto b = boxOf (n, view, ppb, rowH);
        // A segment lies within its points' x span; skip notes the pointer is far from.
        if (x < b.x - best || x > b.endX() + best)
            continue;
        for (size_t i = 0; i + 1 < n.pitchPoints.size(); ++i)
        {
            const auto& p = n.pitchPoints[i];
            const auto& q = n.pitchPoints[i + 1];
            const float ax = b.x + (float) p.time * b.w, bx = b.x + (float) q.time * b.w;
            if (x < std::min (ax, bx) - best || x > std::max (ax, bx) + best)
                continue;
            const float length = juce::Point<float> (ax, b.rowCentre - (float) p.value * rowH)
                                     .getDistanceFrom ({ bx, b.rowCentre - (float) q.value * rowH });
            const int samples = juce::jlimit (40, 200, (int) (length * 0.25f));
            for (int j = 0; j <= samples; ++j)
            {
                const double t = p.time + (double) j / samples * (q.time - p.time);
                const float sx = b.x + (float) t * b.w;
                const float sy = b.rowCentre - (float) n.pitchOffsetAt (t) * rowH;
                const float d = juce::Point<float> (x, y).getDistanceFrom ({ sx, sy });
                if (d < best)
                {
                    best = d;
                    hit = { n.id, (int) i };
                }
            }
        }
    }
    return hit;
}

int noteStartAt (const NoteList& notes, const RollViewValues& view, const EditSelection& selection, float x, float y)
{
    const float ppb = view.pixelsPerBeat(), rowH = view.rowHeight();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& n : notes)
        {
            if (selection.isNoteSelected (n.id) != (pass == 0))
                continue;
            const auto b = boxOf (n, view, ppb, rowH);
            const float m = edgeZone (b.w);
            if (x < b.x - m || x > b.x + m)
                continue;
            const bool inRow = n.pitchPoints.empty()
                                 ? y >= b.rowTop && y <= b.rowTop + rowH
                                 : std::abs (y - (b.rowCentre - (float) n.pitchOffsetAt (0.0) * rowH)) <= rowH * 0.5f;
            if (inRow)
                return n.id;
        }
    return -1;
}

bool inPlainNoteEndZone (const NoteData& n, const RollViewValues& view, float x, float y)
{
    if (! n.pitchPoints.empty())
        return false;
    for (const auto& r : n.pitchLfos)
        if (! r.generatedPoints.empty())
            return false;
    const auto b = boxOf (n, view, view.pixelsPerBeat(), view.rowHeight());
    return x >= b.endX() - edgeZone (b.w) && x <= b.endX() + 2.0f && y >= b.rowTop && y <= b.rowTop + b.rowH;
}

int pitchHandleAt (const NoteList& notes, const RollViewValues& view, int noteId, float x, float y, bool& isInHandle)
{
    const auto* n = findNoteIn (notes, noteId);
    if (n == nullptr)
        return -1;
    const auto b = boxOf (*n, view, view.pixelsPerBeat(), view.rowHeight());
    const juce::Point<float> pointer (x, y);
    for (size_t i = 0; i < n->pitchPoints.size(); ++i)
    {
        const auto& p = n->pitchPoints[i];
        if (! p.hasHandles())
            continue;
        const juce::Point<float> at (b.x + (float) p.time * b.w, b.rowCentre - (float) p.value * b.rowH);
        const bool hasIn = p.handleInX != 0.0 || p.handleInY != 0.0;
        const bool hasOut = p.handleOutX != 0.0 || p.handleOutY != 0.0;
        if (hasIn && pointer.getDistanceFrom (at + juce::Point<float> ((float) p.handleInX * b.w, (float) -p.handleInY * b.rowH)) < 8.0f)
        {
            isInHandle = true;
            return (int) i;
        }
        if (hasOut && pointer.getDistanceFrom (at + juce::Point<float> ((float) p.handleOutX * b.w, (float) -p.handleOutY * b.rowH)) < 8.0f)
        {
            isInHandle = false;
            return (int) i;
        }
    }
    return -1;
}

juce::Rectangle<float> curveEndHandleBounds (const NoteData& n, const RollViewValues& view)
{
    bool curve = ! n.pitchPoints.empty();
    for (const auto& r : n.pitchLfos)
        curve = curve || ! r.generatedPoints.empty();
    if (! curve)
        return {};
    const auto b = boxOf (n, view, view.pixelsPerBeat(), view.rowHeight());
    const float side = std::min (b.rowH - 2.0f, 20.0f);
    const float centreY = b.rowCentre - (float) n.pitchOffsetAt (1.0) * b.rowH;
    return { b.endX() + 6.0f, centreY - side * 0.5f, side, side };
}

bool rowOccupiedAt (const NoteList& notes, int noteNumber, double beat)
{
    for (const auto& n : notes)
    {
        if (n.noteNumber != noteNumber || beat < n.startBeat || beat >= n.startBeat + n.lengthBeats)
            continue;
        if (n.pitchPoints.empty() || std::abs (n.pitchOffsetAtBeat (beat)) <= 1.0)
            return true;
    }
    return false;
}

Hover pencilHover (const NoteList& notes, const RollViewValues& view, const EditSelection& selection, float x, float y)
{
    Hover h;
    for (const auto& n : notes)
        if (inPlainNoteEndZone (n, view, x, y))
            return { Hover::endZone, n.id, -1 };

    if (const auto p = pitchPointAt (notes, view, selection, x, y); p.first >= 0)
        return { Hover::pitchPoint, p.first, p.second };
    if (const int id = noteStartAt (notes, view, selection, x, y); id >= 0)
        return { Hover::noteStart, id, -1 };
    if (const auto s = curveSegmentAt (notes, view, x, y); s.first >= 0)
        return { Hover::segment, s.first, s.second };
    if (const int id = noteAt (notes, view, selection.selectedNoteId, x, y, false, false); id >= 0)
        return { Hover::note, id, -1 };
    return h;
}
} // namespace PointerHits
