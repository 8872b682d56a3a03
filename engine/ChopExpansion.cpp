/*
 * Turns a chopped note into the separate notes it plays as. The slice count comes from the note's
 * slice positions, and each slice is then built from its two neighbouring positions: placed,
 * shortened by the gap, given its velocity, and handed the part of each curve that it covers. The
 * list expansion and the baking both go through the same slice builder, so they agree on timing
 * and shape; they differ in ids and look.
 */
#include "engine/ChopExpansion.h"

#include "engine/Curves.h"

#include <cmath>

namespace
{
// In the note's 0..1 time: a point this close to a slice's edge is dropped, as the sampled edge
// value takes its place.
constexpr double edgeMargin = 0.001;
constexpr double minShare = 0.01;
constexpr int minCurveSteps = 16;
constexpr int maxCurveSteps = 128;

const NoteData defaultNote {};

void setPoint (PitchPoint& p, double time, double value) noexcept
{
    p = PitchPoint {};
    p.time = time;
    p.value = value;
}

// Samples the curve at both edges of [a, a + f] and maps the points between onto 0..1: with a =
// 0.5 and f = 0.2, a point at 0.6 lands at 0.5. Only times and values carry over. `out` is cleared
// first, so it must not be `curve`; f must be above 0, which the caller's minShare ensures.
void retimeIntoSlice (const PointList& curve, double a, double f, PointList& out)
{
    out.clear();
    if (curve.empty())
        return;

    PitchPoint p;
    setPoint (p, 0.0, evaluateCurveLinear (curve, a));
    out.push_back (p);

    for (const auto& source : curve)
    {
        if (source.time > a + edgeMargin && source.time < a + f - edgeMargin)
        {
            setPoint (p, clampUnit ((source.time - a) / f), source.value);
            out.push_back (p);
        }
    }

    setPoint (p, 1.0, evaluateCurveLinear (curve, a + f));
    out.push_back (p);
}

void resetChopSettings (ChopSettings& chop)
{
    chop.slices = defaultNote.chop.slices;
    chop.gap = defaultNote.chop.gap;
    chop.followCurve = defaultNote.chop.followCurve;
    chop.speedPoints.clear();
    chop.velocityPoints.clear();
    chop.gapPoints.clear();
    chop.slicePositions.clear();
}

// The curve can only lower the velocity: 100 under a curve value of 0.5 gives 50, and under 0 it
// gives 1.
int sliceVelocity (const NoteData& note, double middle) noexcept
{
    const auto& curve = note.chop.velocityPoints;
    if (curve.empty())
        return note.velocity;

    const double u = clampUnit (evaluateEnvelopeLinear (curve, middle, 1.0));
    const double v = std::round (note.velocity * u);
    // Comparisons written so that a value that is not a number ends as 1, never in the cast.
    return v >= 127.0 ? 127 : (v >= 1.0 ? static_cast<int> (v) : 1);
}
} // namespace

size_t chopSliceCount (const NoteData& note) noexcept
{
    // Positions are boundaries, so five of them make four slices and a single one makes none.
    const auto n = note.chop.slicePositions.size();
    return note.chopEnabled && n >= 2 ? n - 1 : 0;
}

void buildChopSlice (const NoteData& note, size_t sliceIndex, int32_t sliceId, NoteData& slice)
{
    const auto& chop = note.chop;
    const double a = chop.slicePositions[sliceIndex];
    const double b = chop.slicePositions[sliceIndex + 1];
    const double middle = (a + b) * 0.5;
    const double length = note.lengthBeats;

    double g = chop.gap;
    if (chop.gapPoints.size() >= 2)
        g = chop.gap * clampUnit (evaluateEnvelopeLinear (chop.gapPoints, middle, 1.0));

    // The gap is cut from the slice's end: positions 0.25 and 0.5 with a gap of 0.2 give f = 0.2,
    // so a 4-beat note gets a slice starting 1 beat in and lasting 0.8 beats.
    double f = (b - a) * (1.0 - g);
    if (! (f >= minShare)) // also catches a share that is not a number
        f = minShare;

    slice.noteNumber = note.noteNumber;
    slice.startBeat = note.startBeat + a * length;
    slice.lengthBeats = f * length;
    slice.velocity = sliceVelocity (note, middle);

    auto& pitch = slice.pitchPoints;
    if (note.pitchPoints.empty() && note.pitchLfos.empty())
    {
        pitch.clear();
    }
    else if (chop.followCurve)
    {
        // Slice positions outside 0..1 (a damaged file) must not ask for a huge curve.
        const double steps = f * maxCurveSteps;
        // Steps follow the slice's share of the note: f = 0.2 gives 25, and shares below 0.125 get
        // the minimum of 16.
        const int k = steps >= maxCurveSteps ? maxCurveSteps
                                             : (steps >= minCurveSteps ? static_cast<int> (steps) : minCurveSteps);
        pitch.resize (static_cast<size_t> (k) + 1);
        for (int j = 0; j <= k; ++j)
        {
            const double u = static_cast<double> (j) / k;
            setPoint (pitch[static_cast<size_t> (j)], u, note.pitchOffsetAt (clampUnit (a + u * f)));
        }
    }
    else
    {
        // Without following the curve, the pitch runs between its values at the slice's two ends.
        pitch.resize (2);
        setPoint (pitch[0], 0.0, note.pitchOffsetAt (clampUnit (a)));
        setPoint (pitch[1], 1.0, note.pitchOffsetAt (clampUnit (a + f)));
    }

    retimeIntoSlice (note.pressurePoints, a, f, slice.pressurePoints);
    retimeIntoSlice (note.slidePoints, a, f, slice.slidePoints);
    retimeIntoSlice (note.panPoints, a, f, slice.panPoints);

    slice.pressureEdited = note.pressureEdited;
    slice.slideEdited = note.slideEdited;
    slice.panEdited = note.panEdited;
    slice.releaseVelocity = note.releaseVelocity;
    slice.ghosted = note.ghosted;

    slice.id = sliceId;

    // `slice` may be a reused element, so whatever look, waves and chop settings it held before
    // must go.
    slice.copyLookFrom (defaultNote);
    slice.pitchLfos.clear();
    slice.exprLfos.clear();
    slice.chopEnabled = false;
    resetChopSettings (slice.chop);
}

void expandChoppedNotes (const NoteList& notes, NoteList& out)
{
    if (&notes == &out)
    {
        // Resizing and filling `out` would overwrite notes still to be read.
        const NoteList copy (notes);
        expandChoppedNotes (copy, out);
        return;
    }

    size_t count = 0;
    for (const auto& note : notes)
    {
        const auto slices = chopSliceCount (note);
        count += slices > 0 ? slices : 1;
    }

    out.resize (count);

    size_t k = 0;
    // Runs on across notes: three slices, then two, take -1 to -3 and -4 to -5.
    int32_t nextSliceId = -1;
    for (const auto& note : notes)
    {
        const auto slices = chopSliceCount (note);
        if (slices == 0)
        {
            out[k++] = note; // copy-assignment reuses the element's list capacity
            continue;
        }
        for (size_t i = 0; i < slices; ++i)
            buildChopSlice (note, i, nextSliceId--, out[k++]);
    }
}

NoteList expandChoppedNotes (const NoteList& notes)
{
    NoteList out;
    expandChoppedNotes (notes, out);
    return out;
}

NoteList bakeChopSlices (const NoteData& note)
{
    NoteList slices (chopSliceCount (note));
    for (size_t i = 0; i < slices.size(); ++i)
    {
        auto& slice = slices[i];
        buildChopSlice (note, i, 0, slice);
        // Must follow the build, which sets the default look.
        slice.copyLookFrom (note);
    }
    return slices;
}
