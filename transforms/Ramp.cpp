/*
 * Works out a note's pitch curve with a ramp at its start or end, in fractions of the span the
 * note ends up with. composeRamp does the geometry and rampNote applies it to a whole note;
 * rampedNotes and applyQuickRamp run that over a list, each with its own depth factors, and only
 * the latter writes to the store.
 */
#include "transforms/Ramp.h"

#include "engine/Curves.h"
#include "engine/NoteStoreEditing.h"
#include "generators/RampShapes.h"
#include "transforms/NoteVariation.h"
#include "transforms/PreviewInPlace.h"

#include <algorithm>

namespace
{
constexpr double shortest = 0.001;

double valueAt (const PointList& points, double x) noexcept
{
    return points.empty() ? 0.0 : evaluatePitchCurve (points, x);
}

// The ramp shape scaled into `spanLength` beats of a note `noteLength` long, placed at its start
// or its end, around the base value.
PointList rampPoints (const PointList& shape, double rampLength, double depth, bool atEnd, double noteLength,
                      double base)
{
    RampScaling scaling;
    scaling.rampTime = rampLength;
    scaling.depth = depth;
    scaling.atEnd = atEnd;
    return buildRampPoints (shape, scaling, noteLength, base);
}

// Handles are offsets from their point, so their widths scale with the span but do not shift;
// their heights are values and stay.
PitchPoint stretched (PitchPoint p, double offset, double factor)
{
    p.time = offset + factor * p.time;
    p.handleInX *= factor;
    p.handleOutX *= factor;
    return p;
}
} // namespace

std::optional<ComposedRamp> composeRamp (const PointList& points, double start, double length, double rampLength,
                                         const PointList& shape, double depth, bool extend, bool atEnd)
{
    // Written as negations so that a NaN length is refused as well.
    if (! (length >= shortest) || ! (rampLength >= shortest))
        return std::nullopt;

    // Before the start the note can only grow down to beat 0.
    if (extend && ! atEnd)
    {
        // With a start of 0.3 and a ramp of 0.5, the ramp is cut to 0.3 and the note then starts
        // at beat 0.
        const double room = std::max (0.0, start);
        if (room < shortest)
            extend = false; // no room at all: the ramp goes in place
        else
            rampLength = std::min (rampLength, room);
    }

    ComposedRamp out;
    out.startBeat = start;
    out.lengthBeats = length;
    auto& curve = out.points;

    if (extend)
    {
        // A note of 2 beats with a ramp of 0.5 gets v = 2.5 and f = 0.8: at its end, a point at
        // 0.5, on beat 1, moves to 0.4, which is still beat 1 of 2.5.
        const double v = length + rampLength;
        const double f = length / v;
        out.lengthBeats = v;
        out.retimed = true;
        if (atEnd)
        {
            const double base = valueAt (points, 1.0);
            if (points.empty() || points.front().time > 0.01)
                curve.push_back (plainPoint (0.0, valueAt (points, 0.0)));
            for (const auto& p : points)
                curve.push_back (stretched (p, 0.0, f));
            // Pins the curve's value at the old end, where the ramp joins on.
            curve.push_back (plainPoint (f, base));
            const auto ramp = rampPoints (shape, rampLength, depth, true, v, base);
            curve.insert (curve.end(), ramp.begin(), ramp.end());
        }
        else
        {
            const double base = valueAt (points, 0.0);
            curve = rampPoints (shape, rampLength, depth, false, v, base);
            // The old start now lies at 1 - f, so with f = 0.8 a point at 0.5 goes to 0.6: 1.5
            // beats into a note of 2.5 that starts 0.5 earlier.
            for (const auto& p : points)
                curve.push_back (stretched (p, 1.0 - f, f));
            out.startBeat = start - rampLength;
        }
    }
    else
    {
        // The share of the note the ramp covers: 0.5 on 2 beats gives 0.25, and a ramp longer than
        // the note gives 1.
        const double s = std::min (length, rampLength) / length;
        if (atEnd)
        {
            const double base = valueAt (points, 1.0 - s);
            // Points under the ramp go, and so do those within 0.005 before it, which would crowd
            // the join.
            for (const auto& p : points)
                if (p.time < 1.0 - s - 0.005)
                    curve.push_back (p);
            if (curve.empty() || curve.front().time > 0.01)
                curve.insert (curve.begin(), plainPoint (0.0, valueAt (points, 0.0)));
            const auto ramp = rampPoints (shape, rampLength, depth, true, length, base);
            curve.insert (curve.end(), ramp.begin(), ramp.end());
        }
        else
        {
            const double base = valueAt (points, s);
            curve = rampPoints (shape, rampLength, depth, false, length, base);
            for (const auto& p : points)
                if (p.time > s + 0.005)
                    curve.push_back (p);
            if (curve.empty() || curve.back().time < 0.99)
                curve.push_back (plainPoint (1.0, valueAt (points, 1.0)));
        }
    }

    sortPointsByTime (curve);
    return out;
}

std::optional<NoteData> rampNote (const NoteData& note, const RampSettings& settings, double depthFactor)
{
    static const PointList straightRise { plainPoint (0.0, -1.0), plainPoint (1.0, 0.0) };
    const auto& shape = settings.shape.empty() ? straightRise : settings.shape;

    const auto composed = composeRamp (note.pitchPoints, note.startBeat, note.lengthBeats, settings.time, shape,
                                       settings.depth * depthFactor, settings.extendMidi, settings.atEnd);
    if (! composed)
        return std::nullopt;

    NoteData result = note;
    if (composed->retimed)
        trimKeepingBeats (result, composed->startBeat, composed->lengthBeats);
    // After the trim, since these points already count in the new span.
    result.pitchPoints = composed->points;
    return result;
}

NoteList rampedNotes (const NoteList& notes, const std::function<uint32_t (int)>& placeOf, const RampSettings& settings,
                      int seed)
{
    NoteList out;
    for (const auto& note : notes)
    {
        // placeOf is asked only with random depth on; without it each note gets the full depth.
        const double factor = settings.randomDepth ? variationFactor (placeOf (note.id), (uint32_t) seed) : 1.0;
        if (auto ramped = rampNote (note, settings, factor))
            out.push_back (std::move (*ramped));
    }
    return out;
}

bool applyQuickRamp (NoteStore& store, const NoteList& notes, const std::set<int>& selectedIds, const RampSettings& settings)
{
    NoteList ramped;
    for (const auto& n : notes)
        if (selectedIds.count (n.id) != 0)
            if (auto r = rampNote (n, settings, settings.randomDepth ? variationFactor ((uint32_t) n.id) : 1.0))
                ramped.push_back (std::move (*r));
    // The ramps are gathered first and go in as one list; an empty one returns false before a
    // snapshot is taken.
    return writeNotesAsOneStep (store, ramped, rampChangeKind);
}
