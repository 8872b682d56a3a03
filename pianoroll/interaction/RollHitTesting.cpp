/*
 * Answers which note, point, handle, curve segment or grid position a pixel or beat belongs to,
 * mostly by turning notes into pixels with notePixels and measuring against the shapes found
 * there. curveOffset supplies the pitch curve, so bent notes are hit where the curve runs rather
 * than on their row. Where notes overlap, some tests favour focused or selected notes, while the
 * curve-segment tests take the nearest sample. No state is kept, so a result holds only for the
 * notes and geometry passed in.
 */
#include "pianoroll/interaction/RollHitTesting.h"

#include "engine/Curves.h"
#include "pianoroll/view/ScaleDefinitions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
float distanceTo (float ax, float ay, float bx, float by) noexcept
{
    return std::hypot (ax - bx, ay - by);
}

// The pitch offset the note is drawn with at note time t (0 for a note too short to have a curve).
double curveOffset (const NoteData& note, double t) noexcept
{
    return note.lengthBeats < 1.0e-4 ? 0.0 : note.pitchOffsetAt (t);
}

// Walks the list twice, selected notes on pass 0 and the rest on pass 1, and stops once visit
// returns true. With notes 1, 2, 3 and only 3 selected the order is 3, 1, 2, so a selected note
// wins over an unselected one at the same spot.
template <typename Visit>
void selectedFirst (NoteSequence notes, const RollSelection& selection, Visit&& visit)
{
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& note : notes)
            if (selection.isNoteSelected (note.id) == (pass == 0))
                if (visit (note))
                    return;
}
} // namespace

NotePixels notePixels (const RollGeometry& g, const NoteData& note) noexcept
{
    NotePixels p;
    p.rowHeight = g.rowHeight();
    p.x = g.beatToX (note.startBeat);
    p.width = g.pixelsPerBeat() * (float) note.lengthBeats;
    p.rowTop = g.noteToY (note.noteNumber);
    // The zero line for curve values: with 20 px rows, an offset of +1.5 semitones lies 30 px
    // above it.
    p.rowCentre = p.rowTop + p.rowHeight * 0.5f;
    return p;
}

// Returns the focused note if it is hit, otherwise the first hit in list order. The scan runs on
// after a first hit because the focused note may come later.
int hitTestNote (const RollGeometry& g, NoteSequence notes, const RollSelection& selection,
                 float x, float y, bool bodyOnly, bool includeGhosts)
{
    int firstHit = -1;

    for (const auto& note : notes)
    {
        if (note.ghosted && ! includeGhosts)
            continue;

        const auto p = notePixels (g, note);
        if (x < p.x || x > p.endX())
            continue;

        bool hit = false;
        if (note.pitchPoints.empty())
        {
            hit = y >= p.rowTop && y <= p.rowTop + p.rowHeight;
        }
        else
        {
            // The pointer's place within the note: 50 px into a 200 px note gives 0.25. A note
            // without width is read at its start, which avoids dividing by zero.
            const double t = p.width > 0.0f ? juce::jlimit (0.0, 1.0, (double) ((x - p.x) / p.width)) : 0.0;
            const float centre = p.yOf (curveOffset (note, t));
            // At least 8 px either way, so a bent note stays easy to hit when the rows are thin.
            const float h = std::max (8.0f, p.rowHeight * 0.5f);
            hit = y >= centre - h && y <= centre + h;

            // A steep curve can pass close beside the pointer yet be far above or below it at the
            // pointer's own x, so nearness to the straight line between neighbouring points counts
            // too.
            for (size_t i = 0; ! hit && ! bodyOnly && i + 1 < note.pitchPoints.size(); ++i)
            {
                const auto& a = note.pitchPoints[i];
                const auto& b = note.pitchPoints[i + 1];
                const float ax = p.xOf (a.time), ay = p.yOf (a.value);
                const float bx = p.xOf (b.time), by = p.yOf (b.value);
                const float dx = bx - ax, dy = by - ay;
                const float lengthSquared = dx * dx + dy * dy;
                if (lengthSquared < 0.001f)
                    continue;
                // The pointer projected onto the line, 0 at a and 1 at b. The clamp makes the
                // nearer end count when the pointer lies beyond it; coincident points were skipped
                // above because they would divide by almost zero.
                const float u = juce::jlimit (0.0f, 1.0f, ((x - ax) * dx + (y - ay) * dy) / lengthSquared);
                hit = distanceTo (x, y, ax + u * dx, ay + u * dy) < h;
            }
        }

        if (! hit)
            continue;
        if (note.id == selection.selectedNoteId)
            return note.id;
        if (firstHit < 0)
            firstHit = note.id;
    }

    return firstHit;
}

// A 30 px note gets 4.5 px. Notes under 20 px stay at the minimum and those over 40 px at the
// maximum.
float edgeZoneHalfWidth (float noteWidth) noexcept
{
    return juce::jlimit (3.0f, 6.0f, 0.15f * noteWidth);
}

// The zone reaches to both sides of the start, so a pointer just before the note still counts. A
// bent note is tested around its curve's height at time 0, not on its row.
int hitTestNoteStart (const RollGeometry& g, NoteSequence notes, const RollSelection& selection, float x, float y)
{
    int found = -1;
    selectedFirst (notes, selection, [&] (const NoteData& note)
    {
        const auto p = notePixels (g, note);
        const float m = edgeZoneHalfWidth (p.width);
        if (x < p.x - m || x > p.x + m)
            return false;

        bool inside;
        if (note.pitchPoints.empty())
            inside = y >= p.rowTop && y <= p.rowTop + p.rowHeight;
        else
            inside = std::abs (y - p.yOf (curveOffset (note, 0.0))) <= p.rowHeight * 0.5f;

        if (inside)
            found = note.id;
        return inside;
    });
    return found;
}

namespace
{
// A region without generated points does not count, so a note holding only such regions still
// behaves as a plain one.
bool hasGeneratedLfo (const NoteData& note)
{
    return std::any_of (note.pitchLfos.begin(), note.pitchLfos.end(),
                        [] (const PitchLfoRegion& r) { return ! r.generatedPoints.empty(); });
}
} // namespace

bool isInNoteEndZone (const RollGeometry& g, const NoteData& note, float x, float y)
{
    // The opposite of the guard in curveEndHandleBounds, so a note offers either an end zone or a
    // chevron, not both.
    if (! note.pitchPoints.empty() || hasGeneratedLfo (note))
        return false;
    const auto p = notePixels (g, note);
    const float m = edgeZoneHalfWidth (p.width);
    return x >= p.endX() - m && x <= p.endX() + 2.0f && y >= p.rowTop && y <= p.rowTop + p.rowHeight;
}

juce::Rectangle<float> curveEndHandleBounds (const RollGeometry& g, const NoteData& note)
{
    if (note.pitchPoints.empty() && ! hasGeneratedLfo (note))
        return {};
    const auto p = notePixels (g, note);
    // The square follows the row height up to a limit: 14 px rows give 12 px, and rows of 22 px or
    // more give 20 px.
    const float s = std::min (p.rowHeight - 2.0f, 20.0f);
    const float centreY = p.yOf (curveOffset (note, 1.0));
    return { p.endX() + 6.0f, centreY - s * 0.5f, s, s };
}

// Returns the first point in list order closer than 10 px, not the nearest one. passOver is
// consulted only for points within that reach.
int hitTestPitchPointOnNote (const RollGeometry& g, const NoteData& note, float x, float y, const PointPassOver& passOver)
{
    const auto p = notePixels (g, note);
    for (size_t i = 0; i < note.pitchPoints.size(); ++i)
    {
        const auto& point = note.pitchPoints[i];
        if (distanceTo (x, y, p.xOf (point.time), p.yOf (point.value)) < 10.0f && ! (passOver && passOver (note.id, (int) i)))
            return (int) i;
    }
    return -1;
}

NoteIndexHit hitTestPitchPoint (const RollGeometry& g, NoteSequence notes, const RollSelection& selection, float x, float y,
                                const PointPassOver& passOver)
{
    NoteIndexHit found { -1, -1 };
    selectedFirst (notes, selection, [&] (const NoteData& note)
    {
        const int index = hitTestPitchPointOnNote (g, note, x, y, passOver);
        if (index >= 0)
            found = { note.id, index };
        return index >= 0;
    });
    return found;
}

// Sets isInHandle only on a hit, so read it only when the result is not -1. Each point's incoming
// handle is tried before its outgoing one.
int hitTestPitchHandle (const RollGeometry& g, NoteSequence notes, int noteId, float x, float y, bool& isInHandle)
{
    for (const auto& note : notes)
    {
        if (note.id != noteId)
            continue;

        const auto p = notePixels (g, note);
        for (size_t i = 0; i < note.pitchPoints.size(); ++i)
        {
            const auto& point = note.pitchPoints[i];
            const float px = p.xOf (point.time), py = p.yOf (point.value);
            // Handle offsets are relative to the point, x as a share of the note's width and y in
            // semitones. Both zero means there is no separate handle to grab.
            if (point.handleInX != 0.0 || point.handleInY != 0.0)
                if (distanceTo (x, y, px + (float) point.handleInX * p.width, py - (float) point.handleInY * p.rowHeight) < 8.0f)
                {
                    isInHandle = true;
                    return (int) i;
                }
            if (point.handleOutX != 0.0 || point.handleOutY != 0.0)
                if (distanceTo (x, y, px + (float) point.handleOutX * p.width, py - (float) point.handleOutY * p.rowHeight) < 8.0f)
                {
                    isInHandle = false;
                    return (int) i;
                }
        }
        return -1;
    }
    return -1;
}

// Samples each segment along the drawn curve. bestDistance starts at the 12 px limit and shrinks
// with each closer sample, so the nearest segment of all notes wins and a tie keeps the earlier
// one.
NoteIndexHit hitTestCurveSegment (const RollGeometry& g, NoteSequence notes, float x, float y)
{
    NoteIndexHit best { -1, -1 };
    float bestDistance = 12.0f;

    for (const auto& note : notes)
    {
        if (note.pitchPoints.size() < 2)
            continue;
        const auto p = notePixels (g, note);
        for (size_t i = 0; i + 1 < note.pitchPoints.size(); ++i)
        {
            const auto& a = note.pitchPoints[i];
            const auto& b = note.pitchPoints[i + 1];
            // The samples' x runs straight from one point's x to the next, so a pointer further
            // than the distance limit beside that span cannot be near any of them.
            const float xa = p.xOf (a.time), xb = p.xOf (b.time);
            if (x < std::min (xa, xb) - bestDistance || x > std::max (xa, xb) + bestDistance)
                continue;
            const float length = distanceTo (p.xOf (a.time), p.yOf (a.value), p.xOf (b.time), p.yOf (b.value));
            // About one step per 4 px within the limits: a 400 px segment gets 100 steps, a 100 px
            // one gets 40.
            const int n = juce::jlimit (40, 200, (int) (length * 0.25f));
            for (int j = 0; j <= n; ++j)
            {
                const double t = a.time + (double) j / n * (b.time - a.time);
                const float d = distanceTo (x, y, p.xOf (t), p.yOf (curveOffset (note, t)));
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = { note.id, (int) i };
                }
            }
        }
    }
    return best;
}

NoteIndexHit hitTestLfoCurveSegment (const RollGeometry& g, NoteSequence notes, float x, float y)
{
    NoteIndexHit best { -1, -1 };
    // 12 px squared, which spares a square root per sample.
    float bestSquared = 144.0f;

    for (const auto& note : notes)
    {
        if (note.pitchLfos.empty() || note.pitchPoints.size() < 2)
            continue;
        const auto p = notePixels (g, note);
        if (std::abs (y - p.rowCentre) > 6.0f * p.rowHeight)
            continue;

        for (const auto& region : note.pitchLfos)
        {
            if (region.generatedPoints.empty())
                continue;
            if (x < p.xOf (region.t0) - 12.0f || x > p.xOf (region.t1) + 12.0f)
                continue;

            for (size_t i = 0; i + 1 < note.pitchPoints.size(); ++i)
            {
                const auto& a = note.pitchPoints[i];
                const auto& b = note.pitchPoints[i + 1];
                if (b.time < region.t0 - 0.01 || a.time > region.t1 + 0.01)
                    continue;
                const float xa = p.xOf (a.time), xb = p.xOf (b.time);
                if (x < xa - 12.0f || x > xb + 12.0f)
                    continue;
                // About one step per 8 px, and at least 6: an 80 px segment gets 10.
                const int n = std::max (6, (int) ((xb - xa) * 0.125f));
                for (int j = 0; j <= n; ++j)
                {
                    const double t = a.time + (double) j / n * (b.time - a.time);
                    const float dx = x - p.xOf (t);
                    const float dy = y - p.yOf (evaluatePitchCurve (note.pitchPoints, t));
                    const float squared = dx * dx + dy * dy;
                    if (squared < bestSquared)
                    {
                        bestSquared = squared;
                        best = { note.id, (int) i };
                    }
                }
            }
        }
    }
    return best;
}

bool isRowOccupiedAt (NoteSequence notes, int noteNumber, double beat)
{
    for (const auto& note : notes)
    {
        // The end is exclusive: a note from beat 1 to 2 occupies beat 1 but not beat 2. A note of
        // zero length is skipped here too, so the division below cannot meet a zero.
        if (note.noteNumber != noteNumber || beat < note.startBeat || beat >= note.startBeat + note.lengthBeats)
            continue;
        if (note.pitchPoints.empty())
            return true;
        // A bent note holds its own row only while its curve is within one semitone of it. Other
        // rows that the curve crosses are not reported as occupied.
        if (std::abs (curveOffset (note, (beat - note.startBeat) / note.lengthBeats)) <= 1.0)
            return true;
    }
    return false;
}

bool isOverPlayheadHandle (const RollGeometry& g, double playStartMarker, float x, float y)
{
    const float px = g.beatToX (playStartMarker);
    if (px < (float) PianoRollLayout::keyboardWidth || px > (float) g.width)
        return false;
    const float dx = std::abs (x - px);
    // Two overlapping areas: a 14 px wide cap near the top and a 6 px wide strip running down the
    // line below it.
    return (dx <= 7.0f && y >= 60.0f && y <= 74.0f) || (dx <= 3.0f && y > 70.0f);
}

SelectionBounds getSelectionBounds (NoteSequence notes, const std::set<int>& selectedNoteIds)
{
    SelectionBounds b;
    bool any = false;

    for (const auto& note : notes)
    {
        if (selectedNoteIds.count (note.id) == 0)
            continue;

        const double end = note.startBeat + note.lengthBeats;
        const double pitch = note.noteNumber;
        // The first selected note replaces the initial zeros, which would otherwise hold minBeat
        // at 0 for a selection starting at beat 8.
        if (! any)
        {
            b = { note.startBeat, end, pitch, pitch };
            any = true;
        }
        b.minBeat = std::min (b.minBeat, note.startBeat);
        b.maxBeat = std::max (b.maxBeat, end);
        b.minPitch = std::min (b.minPitch, pitch);
        b.maxPitch = std::max (b.maxPitch, pitch);

        for (const auto& point : note.pitchPoints)
        {
            b.minPitch = std::min (b.minPitch, pitch + point.value);
            b.maxPitch = std::max (b.maxPitch, pitch + point.value);
        }
        // The curve can swing past its points between them, so 21 evenly spaced samples, both ends
        // included, widen the pitch range as well.
        if (! note.pitchPoints.empty())
            for (int i = 0; i <= 20; ++i)
            {
                const double v = pitch + curveOffset (note, i / 20.0);
                b.minPitch = std::min (b.minPitch, v);
                b.maxPitch = std::max (b.maxPitch, v);
            }
    }
    return b;
}

juce::Rectangle<float> selectionBoxEdges (const RollGeometry& g, const SelectionBounds& bounds)
{
    const float rowH = g.rowHeight();
    const float left = g.beatToX (bounds.minBeat);
    const float right = g.beatToX (bounds.maxBeat);
    // The box is inset from the bounds: with 20 px rows its top lies 3 px below the y of maxPitch
    // and its bottom 17 px below the y of minPitch.
    const float top = g.pitchToY (bounds.maxPitch) + 0.15f * rowH;
    const float bottom = g.pitchToY (bounds.minPitch) + 0.85f * rowH;
    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
}

int hitTestSelectionHandle (const RollGeometry& g, NoteSequence notes, const RollSelection& selection, float x, float y)
{
    if (selection.selectedNoteIds.empty())
        return -1;

    const auto box = selectionBoxEdges (g, getSelectionBounds (notes, selection.selectedNoteIds));
    const auto on = [] (float v, float line) { return std::abs (v - line) <= 6.0f; };
    const float l = box.getX(), r = box.getRight(), t = box.getY(), b = box.getBottom();
    const float mx = (l + r) * 0.5f, my = (t + b) * 0.5f;
    const std::pair<float, float> handles[] = { { l, t }, { mx, t }, { r, t }, { r, my },
                                                { r, b }, { mx, b }, { l, b }, { l, my } };
    // Handles of a small box overlap and the lowest number wins: in a box 10 px wide, a pointer at
    // the middle of the top edge is 5 px from the corner and gives 0, not 1.
    for (int i = 0; i < 8; ++i)
        if (on (x, handles[i].first) && on (y, handles[i].second))
            return i;
    return -1;
}

double snapBeatToGrid (double beat, float pixelsPerBeat, bool tripletGrid, bool free) noexcept
{
    if (free)
        return beat;
    return snapBeatToSteps (beat, gridStepsPerBeat (pixelsPerBeat, tripletGrid));
}

int snapNoteToScale (int note, const RollAppearance& appearance) noexcept
{
    if (! (appearance.scaleHighlight && appearance.scaleLock))
        return note;
    return snapToScale (note, clampScaleRoot (appearance.scaleRoot), clampScaleMode (appearance.scaleMode));
}
