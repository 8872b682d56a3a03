#include "pianoroll/interaction/CutTool.h"

#include <algorithm>
#include <cmath>

std::vector<CutRequest> findCutsAlongLine (const NoteList& notes, const RollViewValues& view,
                                           float x1, float y1, float x2, float y2)
{
    std::vector<CutRequest> cuts;
    const float dx = x2 - x1, dy = y2 - y1;
    const float len2 = dx * dx + dy * dy;
    if (std::sqrt (len2) < 1.0f)
        return cuts;

    const float ppb = view.pixelsPerBeat();
    const float rowH = view.rowHeight();
    const auto kw = (float) PianoRollLayout::keyboardWidth;

    for (const auto& note : notes)
    {
        const float noteX = kw + ppb * (float) (note.startBeat - (double) view.scrollBeat);
        const float endX = kw + ppb * (float) (note.startBeat + note.lengthBeats - (double) view.scrollBeat);
        const float w = endX - noteX;
        if (std::min (x1, x2) - 2.0f > endX || noteX > std::max (x1, x2) + 2.0f)
            continue;

        const float rowTop = view.noteToY (note.noteNumber);
        const float rowCentre = rowTop + rowH * 0.5f;
        auto passesMargins = [&note] (double beat)
        {
            return beat > note.startBeat + 0.05 && beat < note.startBeat + note.lengthBeats - 0.05;
        };

        if (note.pitchPoints.empty())
        {
            float enter = 0.0f, exit = 1.0f;
            auto slab = [&enter, &exit] (float origin, float delta, float lo, float hi)
            {
                if (std::abs (delta) < 0.001f)
                    return origin >= lo && origin <= hi;
                float a = (lo - origin) / delta, b = (hi - origin) / delta;
                if (a > b)
                    std::swap (a, b);
                enter = std::max (enter, a);
                exit = std::min (exit, b);
                return true;
            };
            if (! slab (x1, dx, noteX, endX) || ! slab (y1, dy, rowTop, rowTop + rowH) || enter > exit)
                continue;
            const float cutX = x1 + dx * (enter + exit) * 0.5f;
            const double beat = (double) ((cutX - kw) / ppb + view.scrollBeat);
            if (passesMargins (beat))
                cuts.push_back ({ note.id, beat });
            continue;
        }

        const int n = std::max (16, (int) std::floor (w / 3.0f));
        float bestGap = std::numeric_limits<float>::max();
        float cutX = -1.0f;
        for (int i = 0; i <= n; ++i)
        {
            const double t = (double) i / n;
            const float sx = noteX + w * (float) i / (float) n;
            const float sy = rowCentre - rowH * (float) note.pitchOffsetAt (t);
            const float u = juce::jlimit (0.0f, 1.0f, ((sy - y1) * dy + (sx - x1) * dx) / len2);
            const float px = x1 + u * dx, py = y1 + u * dy;
            const float gap = std::abs (py - sy);
            if (std::abs (px - sx) < 3.0f && gap < rowH * 0.5f && gap < bestGap)
            {
                bestGap = gap;
                cutX = px;
            }
        }
        if (cutX >= 0.0f)
        {
            const double beat = (double) ((cutX - kw) / ppb + view.scrollBeat);
            if (passesMargins (beat))
                cuts.push_back ({ note.id, beat });
        }
    }
    return cuts;
}

int cutNotesAlongLine (NoteStore& store, const NoteList& notes, const RollViewValues& view,
                       float x1, float y1, float x2, float y2, EditSelection& selection)
{
    int split = 0;
    for (const auto& cut : findCutsAlongLine (notes, view, x1, y1, x2, y2))
    {
        const auto halves = store.splitNote (cut.noteId, cut.beat);
        if (halves.first < 0)
            continue;
        // The note is gone; a selection naming it would name nothing.
        selection.forget (cut.noteId);
        ++split;
    }
    return split;
}

juce::Point<float> cutLinePoint (const RollViewValues& view, juce::Point<float> p, bool free, bool rowCentre)
{
    const float x = free ? p.x : view.beatToX (view.snapBeat (view.xToBeat (p.x), false));
    const float y = rowCentre ? view.rowCentre (view.yToNote (p.y)) : p.y;
    return { x, y };
}

bool commitCutLine (NoteStore& store, const NoteList& notes, const RollViewValues& view,
                    juce::Point<float> start, juce::Point<float> end, EditSelection& selection,
                    const BeforeCopy& beforeCut)
{
    if (start.getDistanceFrom (end) <= 5.0f)
        return false;

    std::set<int> crossed;
    if (beforeCut)
        for (const auto& request : findCutsAlongLine (notes, view, start.x, start.y, end.x, end.y))
            crossed.insert (request.noteId);
    if (! crossed.empty())
    {
        beforeCut (crossed);
        return commitCutLine (store, store.getNotes(), view, start, end, selection);
    }

    store.pushUndoSnapshot();
    cutNotesAlongLine (store, notes, view, start.x, start.y, end.x, end.y, selection);
    return true;
}
