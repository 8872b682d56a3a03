#include "engine/WaveParts.h"

#include "engine/CurveBounds.h"
#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/NoteStoreEditing.h"

#include <algorithm>
#include <utility>

namespace
{
// The slopes of a base a little inside each end of [t0, t1], clear of a step's own value at the
// end itself: where a part that keeps no curve of its whole carries its base on.
template <typename Base>
std::pair<double, double> endSlopes (const Base& base, double t0, double t1)
{
    const double h = (t1 - t0) * 1.0e-6;
    return { (base (t0 + 2.0 * h) - base (t0 + h)) / h, (base (t1 - h) - base (t1 - 2.0 * h)) / h };
}

// A list over a span moved onto another: what lay at time t of `from` lies at the same place of
// `to`, handles' time components alike.
PointList restretched (PointList points, const WaveStretch& from, const WaveStretch& to)
{
    const double scale = from.length / to.length;
    for (auto& p : points)
    {
        p.time = to.positionOf (from.timeAt (p.time));
        p.handleInX *= scale;
        p.handleOutX *= scale;
        p.key = 0;
        p.handlesBroken = false;
    }
    return points;
}
} // namespace

bool isPartOfAWave (const PitchLfoRegion& region) noexcept
{
    return region.waveBefore != 0.0 || region.waveAfter != 0.0;
}

PitchLfoRegion wholeWaveOf (const PitchLfoRegion& part)
{
    auto whole = part;
    whole.waveBefore = whole.waveAfter = 0.0;
    whole.waveBase.clear();
    if (! isPartOfAWave (part))
        return whole;

    const double span = part.t1 - part.t0;
    const double rise = part.p1 - part.p0;
    whole.t0 = part.t0 - part.waveBefore * span;
    whole.t1 = part.t1 + part.waveAfter * span;
    if (! part.waveBase.empty())
    {
        // The whole ended where the curve it rode did, not where the part's own line points.
        whole.p0 = part.waveBase.front().value;
        whole.p1 = part.waveBase.back().value;
    }
    else
    {
        whole.p0 = part.p0 - part.waveBefore * rise;
        whole.p1 = part.p1 + part.waveAfter * rise;
    }
    return whole;
}

std::function<double (double)> baseCarriedOn (const PitchLfoRegion& part, std::function<double (double)> base)
{
    if (! base)
        return base;
    const double t0 = part.t0, t1 = part.t1;
    const double v0 = base (t0), v1 = base (t1);
    const auto [s0, s1] = endSlopes (base, t0, t1);
    return [base = std::move (base), t0, t1, v0, v1, s0 = s0, s1 = s1] (double t)
    {
        if (t < t0)
            return v0 + (t - t0) * s0;
        if (t > t1)
            return v1 + (t - t1) * s1;
        return base (t);
    };
}

std::function<double (double)> wholeBaseOf (const PitchLfoRegion& part, std::function<double (double)> base)
{
    const auto stretch = WaveStretch::of (part);
    // The kept curve lies only beyond a cut end: an end the wave's own (no cut) is the part's, and
    // a time the whole's rounding puts a hair past it still reads the curve beneath.
    const bool keptBefore = part.waveBefore != 0.0, keptAfter = part.waveAfter != 0.0;
    return [stretch, curve = part.waveBase, base = std::move (base), t0 = part.t0, t1 = part.t1, keptBefore, keptAfter] (double t)
    {
        if (base && (t >= t0 || ! keptBefore) && (t <= t1 || ! keptAfter))
            return base (t);
        return evaluateCurve (curve, stretch.positionOf (t));
    };
}

PointList pieceOfWave (PointList wave, const PitchLfoRegion& part, CurveReading reading)
{
    PointList before, after;
    if (part.waveBefore != 0.0 && ! wave.empty() && part.t0 < wave.front().time)
    {
        // A part reaching back before its wave (an end the cut's reach drew out) holds its first value.
        holdFirstValueFrom (wave, part.t0);
    }
    else if (part.waveBefore != 0.0)
    {
        divideCurveExactly (wave, part.t0, reading, before, after);
        wave = std::move (after);
    }
    if (part.waveAfter != 0.0)
    {
        divideCurveExactly (wave, part.t1, reading, before, after);
        wave = std::move (before);
    }
    return wave;
}

namespace
{
// Adds to the segment a -> b the straight line from `atA` at a to `atB` at b: the values and the
// handles' value components move with it, so the segment is its old self plus that line.
void addRamp (PitchPoint& a, PitchPoint& b, double atA, double atB)
{
    const double span = b.time - a.time;
    const double slope = span > 0.0 ? (atB - atA) / span : 0.0;
    a.value += atA;
    a.handleOutY += slope * a.handleOutX;
    b.value += atB;
    b.handleInY += slope * b.handleInX;
}
} // namespace

void playAtCutEnds (PointList& piece, std::optional<double> start, std::optional<double> end)
{
    if (piece.empty())
        return;
    if (piece.size() == 1)
    {
        if (start.has_value())
            piece.front().value = *start;
        if (end.has_value())
            piece.front().value = *end;
        return;
    }
    const double byStart = start.has_value() ? *start - piece.front().value : 0.0;
    const double byEnd = end.has_value() ? *end - piece.back().value : 0.0;
    if (piece.size() == 2)
    {
        addRamp (piece.front(), piece.back(), byStart, byEnd);
        return;
    }
    if (start.has_value())
        addRamp (piece[0], piece[1], byStart, 0.0);
    if (end.has_value())
        addRamp (piece[piece.size() - 2], piece.back(), 0.0, byEnd);
}

PointList wholeBaseCurve (const PitchLfoRegion& region, const PointList& inside)
{
    const auto stretch = WaveStretch::of (region);
    PointList whole;
    if (! region.waveBase.empty() && isPartOfAWave (region))
    {
        // What the part keeps beyond its ends, and the curve beneath it between them.
        const auto kept = restretched (region.waveBase, stretch, { 0.0, 1.0 });
        PointList before, after, unused;
        divideCurveExactly (kept, region.t0, CurveReading::held, before, unused);
        divideCurveExactly (kept, region.t1, CurveReading::held, unused, after);
        if (region.waveBefore != 0.0)
            whole = std::move (before);
        whole.insert (whole.end(), inside.begin(), inside.end());
        if (region.waveAfter != 0.0)
            whole.insert (whole.end(), after.begin(), after.end());
    }
    else if (! inside.empty())
    {
        // Of a part that keeps no curve, what it rode beyond its ends: its base carried on.
        const auto insideAt = [&inside] (double t) { return evaluateCurve (inside, t); };
        const auto [s0, s1] = endSlopes (insideAt, region.t0, region.t1);
        if (region.waveBefore != 0.0)
            whole.push_back (plainPoint (stretch.start, inside.front().value + (stretch.start - region.t0) * s0));
        whole.insert (whole.end(), inside.begin(), inside.end());
        if (region.waveAfter != 0.0)
        {
            const double end = stretch.timeAt (1.0);
            whole.push_back (plainPoint (end, inside.back().value + (end - region.t1) * s1));
        }
    }
    for (auto& p : whole)
        p.key = 0;
    return whole;
}

PointList wholeBaseBeneath (const PitchLfoRegion& region, const PointList& pitchCurve)
{
    const auto indexOfKey = [&pitchCurve] (uint32_t key)
    {
        for (size_t i = 0; key != 0 && i < pitchCurve.size(); ++i)
            if (pitchCurve[i].key == key)
                return (int) i;
        return -1;
    };
    const int from = indexOfKey (region.pointKey0);
    const int to = indexOfKey (region.pointKey1);
    PointList inside;
    if (pitchCurve.empty())
    {
        // No curve: the note's own pitch.
        inside = { plainPoint (region.t0, 0.0), plainPoint (region.t1, 0.0) };
    }
    else if (from >= 0 && to > from)
    {
        inside.assign (pitchCurve.begin() + from, pitchCurve.begin() + to + 1);
        inside.front().handleInX = inside.front().handleInY = 0.0;
        inside.back().handleOutX = inside.back().handleOutY = 0.0;
    }
    else
    {
        PointList before, after;
        divideCurveExactly (pitchCurve, region.t0, CurveReading::pitch, before, after);
        divideCurveExactly (after, region.t1, CurveReading::pitch, inside, before);
    }
    return wholeBaseCurve (region, inside);
}

PointList wholeBaseBeneath (const ExprLfoRegion& region)
{
    const PointList chord { plainPoint (region.t0, ExpressionLfo::toLfoUnits (region.v0)),
                            plainPoint (region.t1, ExpressionLfo::toLfoUnits (region.v1)) };
    return wholeBaseCurve (ExpressionLfo::asLfoRegion (region), chord);
}

PointList keptWaveBaseOf (double t0, double t1, double waveBefore, double waveAfter, const PointList& wholeBase)
{
    PitchLfoRegion part;
    part.t0 = t0;
    part.t1 = t1;
    part.waveBefore = waveBefore;
    part.waveAfter = waveAfter;
    auto kept = restretched (wholeBase, { 0.0, 1.0 }, WaveStretch::of (part));

    // Only the stretch itself, its ends exactly on it: a share held within what a document keeps
    // takes less of the whole, and a document keeps times within 0..1.
    PointList before, after;
    if (! kept.empty() && kept.front().time < 0.0)
    {
        divideCurveExactly (kept, 0.0, CurveReading::held, before, after);
        kept = std::move (after);
    }
    if (! kept.empty() && kept.back().time > 1.0)
    {
        divideCurveExactly (kept, 1.0, CurveReading::held, before, after);
        kept = std::move (before);
    }
    for (auto& p : kept)
        p.time = std::clamp (p.time, 0.0, 1.0);
    // Values within what a document keeps too: a base carried on along its slope over a long
    // stretch reaches far beyond them.
    holdWithinCurveBounds (kept);
    return kept;
}

namespace
{
template <typename Region>
void moveAlong (Region& region, double from, double to, bool cutAtFrom, bool cutAtTo, const WaveRide& ride)
{
    const double t0 = region.t0, t1 = region.t1, span = t1 - t0;
    if (! (span > 0.0) || ! (to > from))
        return;

    // Where the whole lies: an end that cuts the wave leaves the whole's end beyond it where it was;
    // a far end moved takes the whole's end with it and stretches the rest about the cut end.
    const double wholeStart = t0 - region.waveBefore * span, wholeEnd = t1 + region.waveAfter * span;
    const bool cutsStart = cutAtFrom || region.waveBefore != 0.0;
    const bool cutsEnd = cutAtTo || region.waveAfter != 0.0;
    double start = wholeStart, end = wholeEnd;
    if (cutsStart && ! cutsEnd)
    {
        start = t0 + (wholeStart - t0) * ((to - t0) / span);
        end = to;
    }
    else if (cutsEnd && ! cutsStart)
    {
        start = from;
        end = t1 + (wholeEnd - t1) * ((t1 - from) / span);
    }
    else if (! cutsStart)
    {
        start = from;
        end = to;
    }

    // An end moved ends its piece of the wave there, divided exactly.
    auto& wave = region.generatedPoints;
    const auto toWave = [&ride] (double v) { return ride.toWaveUnits ? ride.toWaveUnits (v) : v; };
    PointList before, after;
    if (from > t0 && ! wave.empty())
    {
        divideCurveExactly (wave, from, ride.reading, before, after);
        wave = std::move (after);
        region.waveAtStart = toWave (wave.front().value) - ride.beneath (from);
    }
    if (to < t1 && ! wave.empty())
    {
        divideCurveExactly (wave, to, ride.reading, before, after);
        wave = std::move (before);
        region.waveAtEnd = toWave (wave.back().value) - ride.beneath (to);
    }
    const double newSpan = to - from;
    region.waveBefore = cutsStart ? std::clamp ((from - start) / newSpan, -1.0, maxWaveShare) : 0.0;
    region.waveAfter = cutsEnd ? std::clamp ((end - to) / newSpan, -1.0, maxWaveShare) : 0.0;
    region.t0 = from;
    region.t1 = to;
    if (region.waveBefore == 0.0)
        region.waveAtStart = 0.0;
    if (region.waveAfter == 0.0)
        region.waveAtEnd = 0.0;
    if (region.waveBefore != 0.0 || region.waveAfter != 0.0)
        region.waveBase = keptWaveBaseOf (from, to, region.waveBefore, region.waveAfter, ride.wholeBase);
    else
        region.waveBase.clear();
}
} // namespace

void moveAlongItsWave (PitchLfoRegion& region, double from, double to, bool cutAtFrom, bool cutAtTo, const WaveRide& ride)
{
    moveAlong (region, from, to, cutAtFrom, cutAtTo, ride);
}

void moveAlongItsWave (ExprLfoRegion& region, double from, double to, bool cutAtFrom, bool cutAtTo, const WaveRide& ride)
{
    moveAlong (region, from, to, cutAtFrom, cutAtTo, ride);
}

PitchLfoRegion forwardsOf (const PitchLfoRegion& region)
{
    auto forwards = region;
    forwards.reversed = false;
    std::swap (forwards.p0, forwards.p1);
    std::swap (forwards.waveBefore, forwards.waveAfter);
    std::swap (forwards.waveAtStart, forwards.waveAtEnd);
    forwards.waveBase = mirroredWave (region.waveBase, 0.0, 1.0);
    return forwards;
}

PointList mirroredWave (PointList points, double t0, double t1)
{
    for (auto& p : points)
    {
        p.time = t0 + t1 - p.time;
        const double inX = p.handleInX, inY = p.handleInY;
        p.handleInX = -p.handleOutX;
        p.handleInY = p.handleOutY;
        p.handleOutX = -inX;
        p.handleOutY = inY;
    }
    std::reverse (points.begin(), points.end());
    holdFirstValueFrom (points, t0);
    return points;
}

void holdFirstValueFrom (PointList& wave, double t0)
{
    if (wave.empty() || ! (wave.front().time > t0))
        return;
    // Held, the value runs flat into the wave's first point; the handle it came in by ran out of
    // the last one, which nothing followed.
    wave.front().handleInX = wave.front().handleInY = 0.0;
    wave.insert (wave.begin(), plainPoint (t0, wave.front().value));
}
