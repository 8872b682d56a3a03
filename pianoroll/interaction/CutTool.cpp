/*
 * Turns a line dragged over the roll into note splits. The line is kept in beats and pitch and
 * projected to pixels for each search. findCutsAlongLine tests it against the shape each note is
 * drawn with and changes nothing; cutNotesAlongLine hands the resulting beats to the store.
 * commitCutLine runs at the release: it offers the crossed notes to the callback, takes the undo
 * snapshot and only then splits.
 */
#include "pianoroll/interaction/CutTool.h"

#include <algorithm>
#include <cmath>

std::vector<CutRequest> findCutsAlongLine (const NoteList& notes, const RollViewValues& view, const CutLine& line)
{
    std::vector<CutRequest> cuts;
    const auto shown = cutLineOnScreen (view, line);
    const double x1 = shown.getStartX(), y1 = shown.getStartY();
    const double dx = (double) shown.getEndX() - x1, dy = (double) shown.getEndY() - y1;
    const double len2 = dx * dx + dy * dy;
    // Also keeps len2 away from zero, since the projection onto the line further down divides by
    // it.
    if (std::sqrt (len2) < 1.0)
        return cuts;

    const double ppb = view.pixelsPerBeat();
    const double rowH = view.rowHeight();
    const double kw = PianoRollLayout::keyboardWidth;
    const double scroll = view.scrollBeat;
    // The beat at a place along the line, from its ends' own beats.
    const auto beatAlong = [&line] (double s) { return line.start.beat + (line.end.beat - line.start.beat) * s; };

    for (const auto& note : notes)
    {
        const double noteX = kw + ppb * (note.startBeat - scroll);
        const double endX = kw + ppb * (note.startBeat + note.lengthBeats - scroll);
        const double w = endX - noteX;
        if (std::min (x1, x1 + dx) - 2.0 > endX || noteX > std::max (x1, x1 + dx) + 2.0)
            continue;

        const double rowTop = view.noteToY (note.noteNumber);
        const double rowCentre = rowTop + rowH * 0.5;
        auto passesMargins = [&note] (double beat)
        {
            return beat > note.startBeat + 0.05 && beat < note.startBeat + note.lengthBeats - 0.05;
        };

        // A note that plays flat shows as its row; one with a curve or a wave over it, along them.
        const bool flat = note.pitchPoints.empty()
                       && std::none_of (note.pitchLfos.begin(), note.pitchLfos.end(), [] (const PitchLfoRegion& r) { return ! r.generatedPoints.empty(); });
        if (flat)
        {
            // enter and exit bound the part of the line, from 0 at its start to 1 at its end, that
            // lies inside the note's rectangle; each slab call narrows them by one axis. A line
            // from (100, 50) to (200, 150) over a note spanning x 120 to 180 and y 90 to 110 gets
            // 0.2 to 0.8 from x, then 0.4 to 0.6 from y, and is cut at 0.5.
            double enter = 0.0, exit = 1.0;
            auto slab = [&enter, &exit] (double origin, double delta, double lo, double hi)
            {
                // A line parallel to these edges would divide by almost zero. It lies between them
                // for its whole length, which narrows nothing, or it misses the note.
                if (std::abs (delta) < 0.001)
                    return origin >= lo && origin <= hi;
                double a = (lo - origin) / delta, b = (hi - origin) / delta;
                if (a > b)
                    std::swap (a, b);
                enter = std::max (enter, a);
                exit = std::min (exit, b);
                return true;
            };
            if (! slab (x1, dx, noteX, endX) || ! slab (y1, dy, rowTop, rowTop + rowH) || enter > exit)
                continue;
            const double beat = beatAlong ((enter + exit) * 0.5);
            if (passesMargins (beat))
                cuts.push_back ({ note.id, beat });
            continue;
        }

        // Samples lie about 3 px apart, with at least 16 intervals so that a short note's curve is
        // still followed.
        const int n = std::max (16, (int) std::floor (w / 3.0));
        double bestGap = std::numeric_limits<double>::max();
        double cutX = -1.0, cutAt = 0.0; // where the cut lies on screen, and along the line
        for (int i = 0; i <= n; ++i)
        {
            const double t = (double) i / n;
            const double sx = noteX + w * t;
            const double sy = rowCentre - rowH * note.pitchOffsetAt (t);
            // The place on the line nearest to this sample, clamped to the line's ends. It counts
            // within 3 px sideways and half a row up or down, and the smallest vertical gap wins,
            // so a curve crossed twice still gives one cut.
            const double u = juce::jlimit (0.0, 1.0, ((sy - y1) * dy + (sx - x1) * dx) / len2);
            const double px = x1 + u * dx, py = y1 + u * dy;
            const double gap = std::abs (py - sy);
            if (std::abs (px - sx) < 3.0 && gap < rowH * 0.5 && gap < bestGap)
            {
                bestGap = gap;
                cutX = px;
                cutAt = u;
            }
        }
        if (cutX < 0.0)
        {
            // A line across a stretch too steep for any sample to lie near it (a wave's drop) still
            // crosses the curve as drawn: walked pixel by pixel, it passes from one side of the
            // curve to the other.
            const auto side = [&] (double u)
            {
                // Zero stands for no side: beyond the note there is no curve to compare with, so
                // stepping into the note's span is not taken for a crossing.
                const double px = x1 + u * dx;
                const double t = (px - noteX) / w;
                if (t < 0.0 || t > 1.0)
                    return 0.0;
                return (y1 + u * dy) - (rowCentre - rowH * note.pitchOffsetAt (t));
            };
            const int steps = std::max (2, (int) std::ceil (std::sqrt (len2)));
            double previous = side (0.0);
            for (int i = 1; i <= steps && cutX < 0.0; ++i)
            {
                const double u = (double) i / steps;
                const double now = side (u);
                if (previous != 0.0 && now != 0.0 && (previous < 0.0) != (now < 0.0))
                {
                    // Interpolates back to where the distance reaches zero: with previous at -3
                    // and now at 1, the crossing lies a quarter of a step before u.
                    cutAt = u - (1.0 / steps) * now / (now - previous);
                    cutX = x1 + cutAt * dx;
                }
                previous = now;
            }
        }
        if (cutX >= 0.0)
        {
            const double beat = beatAlong (cutAt);
            if (passesMargins (beat))
                cuts.push_back ({ note.id, beat });
        }
    }
    return cuts;
}

int cutNotesAlongLine (NoteStore& store, const NoteList& notes, const RollViewValues& view, const CutLine& line,
                       EditSelection& selection)
{
    int split = 0;
    for (const auto& cut : findCutsAlongLine (notes, view, line))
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

CutLine::End cutLineEnd (const RollViewValues& view, juce::Point<float> p, bool free, bool rowCentre)
{
    return { view.snapBeat (view.xToBeat (p.x), free), rowCentre ? (double) view.yToNote (p.y) : view.yToFractionalPitch (p.y) };
}

juce::Line<float> cutLineOnScreen (const RollGeometry& view, const CutLine& line)
{
    return { view.beatToX (line.start.beat), view.fractionalPitchY (line.start.pitch), view.beatToX (line.end.beat),
             view.fractionalPitchY (line.end.pitch) };
}

bool commitCutLine (NoteStore& store, const NoteList& notes, const RollViewValues& view, const CutLine& line,
                    EditSelection& selection, const BeforeCopy& beforeCut)
{
    if (cutLineOnScreen (view, line).getLength() <= 5.0f)
        return false;

    std::set<int> crossed;
    if (beforeCut)
        for (const auto& request : findCutsAlongLine (notes, view, line))
            crossed.insert (request.noteId);
    // The callback may change the notes, so the cuts are searched again in the store's current
    // list. The second call passes no callback, which ends the recursion after one round.
    if (! crossed.empty())
    {
        beforeCut (crossed);
        return commitCutLine (store, store.getNotes(), view, line, selection);
    }

    store.pushUndoSnapshot();
    cutNotesAlongLine (store, notes, view, line, selection);
    // True means the line was long enough to count, even when it split no note.
    return true;
}
