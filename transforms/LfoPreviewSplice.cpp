#include "transforms/LfoPreviewSplice.h"

#include "engine/DocumentPreview.h"
#include "engine/NoteStoreEditing.h"
#include "generators/ExpressionLfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
bool validRange (const PointList& saved, int from, int to) noexcept
{
    return from >= 0 && to >= from && to < (int) saved.size();
}

// The same point within rounding: a trim moves the store's points and a retimed copy of them by
// slightly different sums.
bool samePoint (const PitchPoint& a, const PitchPoint& b) noexcept
{
    const auto near = [] (double x, double y) { return std::abs (x - y) <= 1.0e-7; };
    return near (a.time, b.time) && near (a.value, b.value) && near (a.handleInX, b.handleInX)
        && near (a.handleInY, b.handleInY) && near (a.handleOutX, b.handleOutX) && near (a.handleOutY, b.handleOutY);
}

bool sameCurve (const PointList& a, const PointList& b) noexcept
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), samePoint);
}

void retime (PointList& points, double fromStart, double fromLength, const NoteData& note, bool scaleHandleX)
{
    keepBeatsThroughRetiming (points, fromStart, fromLength, note.startBeat, note.lengthBeats, scaleHandleX);
}

bool retimed (const NoteData& note, double start, double length) noexcept
{
    return note.startBeat != start || note.lengthBeats != length;
}
} // namespace

PointList spliceLfoPreview (const PointList& saved, int from, int to, const PointList& generated, bool tied)
{
    if (! validRange (saved, from, to))
        return saved;

    PointList curve (saved.begin(), saved.begin() + from);
    if (tied)
    {
        auto a = saved[(size_t) from];
        auto b = saved[(size_t) to];
        if (! generated.empty())
        {
            const auto& first = generated.front();
            a.handleOutX = first.handleOutX;
            a.handleOutY = first.handleOutY;
            if (first.hasHandles())
                a.handlesBroken = true;
            const auto& last = generated.back();
            b.handleInX = last.handleInX;
            b.handleInY = last.handleInY;
            if (last.hasHandles())
                b.handlesBroken = true;
        }
        curve.push_back (a);
        for (const auto& p : generated)
            if (p.time > a.time + 0.001 && p.time < b.time - 0.001)
                curve.push_back (p);
        curve.push_back (b);
    }
    else
    {
        curve.insert (curve.end(), generated.begin(), generated.end());
    }
    curve.insert (curve.end(), saved.begin() + to + 1, saved.end());
    return curve;
}

PointList spliceExpressionLfoPreview (const PointList& saved, int from, int to, const PointList& generatedInLfoUnits)
{
    if (! validRange (saved, from, to))
        return saved;

    PointList curve (saved.begin(), saved.begin() + from);
    if (generatedInLfoUnits.size() >= 2)
    {
        for (const auto& p : generatedInLfoUnits)
            curve.push_back (ExpressionLfo::fromLfoUnits (p));
    }
    else
    {
        curve.push_back (saved[(size_t) from]);
        curve.push_back (saved[(size_t) to]);
    }
    curve.insert (curve.end(), saved.begin() + to + 1, saved.end());
    return curve;
}

int putStretchBack (PointList& curve, const PointList& shown, int at, int count, const PointList& stretch)
{
    const int n = (int) curve.size(), w = (int) shown.size();
    at = std::clamp (at, 0, w);
    count = std::clamp (count, 0, w - at);
    const int after = w - at - count;

    // What is left as the preview wrote it at both ends of the curve.
    const int common = std::min (n, w);
    int prefix = 0;
    while (prefix < common && samePoint (curve[(size_t) prefix], shown[(size_t) prefix]))
        ++prefix;
    int suffix = 0;
    while (suffix < common - prefix && samePoint (curve[(size_t) (n - 1 - suffix)], shown[(size_t) (w - 1 - suffix)]))
        ++suffix;

    int k = -1, replaced = count;
    if (prefix >= at + count)
        k = at;                                    // edited after the preview's points, if at all
    else if (suffix >= count + after)
        k = n - after - count;                     // edited before them
    else if (prefix >= at && suffix >= after)
    {
        k = at;                                    // edited among them
        replaced = n - at - after;
    }

    if (k >= 0)
    {
        curve.erase (curve.begin() + k, curve.begin() + k + replaced);
        curve.insert (curve.begin() + k, stretch.begin(), stretch.end());
        return k;
    }

    // Edited on both sides: the preview's points are told by their times.
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int i = at; i < at + count; ++i)
    {
        lo = std::min (lo, shown[(size_t) i].time);
        hi = std::max (hi, shown[(size_t) i].time);
    }
    for (const auto& p : stretch)
    {
        lo = std::min (lo, p.time);
        hi = std::max (hi, p.time);
    }
    if (! (lo <= hi))
        return n; // nothing of the preview to take out, nothing to put back
    PointList rebuilt;
    for (const auto& p : curve)
        if (p.time < lo)
            rebuilt.push_back (p);
    k = (int) rebuilt.size();
    rebuilt.insert (rebuilt.end(), stretch.begin(), stretch.end());
    for (const auto& p : curve)
        if (p.time > hi)
            rebuilt.push_back (p);
    curve = std::move (rebuilt);
    return k;
}

std::pair<int, int> keptRangeOf (const PointList& shown, int from, int to, const PointList& kept)
{
    if (from < 0 || to < 0 || from >= (int) shown.size() || to >= (int) shown.size() || kept.empty())
        return { from, to };
    const double tFrom = shown[(size_t) from].time, tTo = shown[(size_t) to].time;
    int keptFrom = 0, keptTo = (int) kept.size() - 1;
    for (int i = 0; i < (int) kept.size(); ++i)
        if (kept[(size_t) i].time <= tFrom)
            keptFrom = i;
    for (int i = (int) kept.size() - 1; i >= 0; --i)
        if (kept[(size_t) i].time >= tTo)
            keptTo = i;
    return { keptFrom, keptTo };
}

NoteData withoutPitchLfoPreview (const NoteData& note, const PitchLfoEditValues& edit, bool dropAddedEnds)
{
    auto shown = edit.shown, stretch = edit.stretch, regionPoints = edit.regionPoints;
    if (retimed (note, edit.noteStart, edit.noteLength))
        for (auto* points : { &shown, &stretch, &regionPoints })
            retime (*points, edit.noteStart, edit.noteLength, note, true);

    NoteData kept = note;
    auto& curve = kept.pitchPoints;
    const int k = putStretchBack (curve, shown, edit.at, edit.count, stretch);
    // The opening's end points are the stretch's ends (it spans a curve of two points).
    if (dropAddedEnds && stretch.size() >= 2)
    {
        if (edit.dropLast)
            curve.erase (curve.begin() + k + (int) stretch.size() - 1);
        if (edit.dropFirst)
            curve.erase (curve.begin() + k);
    }

    if (edit.regionKey != 0)
        for (auto& region : kept.pitchLfos)
            if (region.key == edit.regionKey)
            {
                region.generatedPoints = regionPoints;
                break;
            }
    return kept;
}

void revertPitchLfoPreview (SharedNoteList& notes, const PitchLfoEditValues& edit)
{
    PreviewReverts::editNote (notes, edit.noteId, [&edit] (NoteData& note)
    {
        note = withoutPitchLfoPreview (note, edit, true);
        return true;
    });
}

namespace
{
// The curve with the preview taken out (retimed first when the note was trimmed meanwhile).
PointList expressionCurveWithoutLfoPreview (const NoteData& note, const ExpressionLfoEditValues& edit)
{
    auto shown = edit.shown, stretch = edit.stretch;
    if (retimed (note, edit.noteStart, edit.noteLength))
        for (auto* points : { &shown, &stretch })
            retime (*points, edit.noteStart, edit.noteLength, note, false);
    auto curve = note.expressionPoints (edit.kind);
    putStretchBack (curve, shown, edit.at, edit.count, stretch);
    return curve;
}
} // namespace

void revertExpressionLfoPreview (SharedNoteList& notes, const ExpressionLfoEditValues& edit)
{
    PreviewReverts::editNote (notes, edit.noteId, [&edit] (NoteData& note)
    {
        auto opened = edit.openedCurve;
        if (retimed (note, edit.noteStart, edit.noteLength))
            retime (opened, edit.noteStart, edit.noteLength, note, false);
        auto curve = expressionCurveWithoutLfoPreview (note, edit);
        if (sameCurve (curve, opened))
            note.expressionEdited (edit.kind) = edit.openedEdited;
        note.expressionPoints (edit.kind) = std::move (curve);
        if (edit.removedRegion.has_value())
            addExprLfoReplacingOverlaps (note, *edit.removedRegion);
        return true;
    });
}
