#include "engine/LfoGenerator.h"

#include "engine/CurveBounds.h"
#include "engine/CurveDivision.h"
#include "engine/Curves.h"
#include "engine/NoteEquality.h"
#include "engine/WaveParts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace
{
constexpr double handleFactor = 0.38;

// The speed curve of a new dialog is flat at 1: it is treated as no envelope at all, so the
// shape's points are copied per cycle.
bool speedEnvelopePresent (const PointList& speed)
{
    if (speed.empty())
        return false;
    if (speed.size() == 2 && std::abs (speed[0].value - speed[1].value) < 0.01
        && std::abs (speed[0].value - 1.0) < 0.01)
        return false;
    return true;
}

// Phase in cycles reached at region position k / M, and its inverse.
class PhaseTable
{
public:
    PhaseTable (const PointList& speed, int resolution, double cycles) : m (resolution), phase ((size_t) resolution + 1)
    {
        const double step = 1.0 / m;
        phase[0] = 0.0;
        for (int k = 0; k < m; ++k)
        {
            const double g = speed.empty() ? 1.0 : std::clamp (evaluateCurve (speed, (k + 0.5) * step), 0.01, 4.0);
            phase[(size_t) k + 1] = phase[(size_t) k] + g * step;
        }
        meanSpeed = phase[(size_t) m];
        const double scale = (meanSpeed * cycles) / meanSpeed;
        for (auto& p : phase)
            p *= scale;
    }

    double getMeanSpeed() const { return meanSpeed; }

    // Region position 0..1 at which phase x is reached.
    double positionOf (double x) const
    {
        if (x <= 0.0)
            return 0.0;
        if (x >= phase[(size_t) m])
            return 1.0;
        int lo = 0, hi = m;
        while (hi - lo > 1)
        {
            const int mid = (lo + hi) / 2;
            if (x <= phase[(size_t) mid])
                hi = mid;
            else
                lo = mid;
        }
        const double a = phase[(size_t) lo];
        const double b = phase[(size_t) hi];
        return (lo + (x - a) / (b - a + 1e-12)) / m;
    }

private:
    int m;
    std::vector<double> phase;
    double meanSpeed = 1.0;
};

struct RegionLookups
{
    const PitchLfoRegion& region;
    const std::function<double (double)>& baseCurve;
    double span;

    double noteTime (double u) const { return region.t0 + u * span; }

    double line (double u) const
    {
        if (baseCurve)
            return baseCurve (noteTime (u));
        const double end = region.perp ? region.p0 : region.p1;
        return region.p0 + (end - region.p0) * u;
    }

    double envelope (double u) const
    {
        if (region.depthPoints.empty())
            return 1.0;
        return std::clamp (evaluateCurve (region.depthPoints, u), 0.0, 1.0);
    }
};

PointList sampledPoints (const RegionLookups& look, const PhaseTable& table, double emittedPhase)
{
    const auto& r = look.region;
    const int n = std::max (3, (int) std::min (4096.0, std::ceil (8.0 * emittedPhase) + 1.0));
    PointList out ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double x = i * emittedPhase / (n - 1);
        double c = std::fmod (x, 1.0);
        if (c < 0.0)
            c += 1.0;
        const double s = evaluateCurve (r.shapePoints, c);
        const double u = table.positionOf (x);
        out[(size_t) i].time = look.noteTime (u);
        out[(size_t) i].value = look.line (u) + r.depth * look.envelope (u) * s;
    }

    auto slopeBetween = [] (const PitchPoint& a, const PitchPoint& b) {
        const double dt = b.time - a.time;
        return std::abs (dt) > 1e-9 ? (b.value - a.value) / dt : 0.0;
    };

    for (int i = 0; i < n; ++i)
    {
        auto& p = out[(size_t) i];
        if (i == 0)
        {
            const double dt = out[1].time - p.time;
            const double slope = dt > 1e-9 ? (out[1].value - p.value) / dt : 0.0;
            p.handleOutX = handleFactor * dt;
            p.handleOutY = handleFactor * dt * slope;
        }
        else if (i == n - 1)
        {
            const auto& prev = out[(size_t) i - 1];
            const double dt = p.time - prev.time;
            const double slope = dt > 1e-9 ? (p.value - prev.value) / dt : 0.0;
            p.handleInX = -handleFactor * dt;
            p.handleInY = -handleFactor * dt * slope;
        }
        else
        {
            const auto& prev = out[(size_t) i - 1];
            const auto& next = out[(size_t) i + 1];
            if (std::abs (next.time - prev.time) > 1e-9)
            {
                const double slope = slopeBetween (prev, next);
                p.handleInX = -handleFactor * (p.time - prev.time);
                p.handleInY = p.handleInX * slope;
                p.handleOutX = handleFactor * (next.time - p.time);
                p.handleOutY = p.handleOutX * slope;
            }
        }
    }
    return out;
}

PointList perCyclePoints (const RegionLookups& look, const PhaseTable& table, double emittedPhase)
{
    const auto& r = look.region;
    const double whole = std::floor (emittedPhase);
    const double frac = emittedPhase - whole;
    const bool partial = frac > 0.01;
    const double cycleCount = whole + (partial ? 1.0 : 0.0);
    const double handleScale = look.span / r.cycles;

    PointList out;
    out.reserve ((size_t) std::min (cycleCount * (double) r.shapePoints.size() + 1.0, (double) maxGeneratedLfoPoints));
    const double lastCycle = std::min (cycleCount, (double) maxGeneratedLfoPoints + 1.0);
    for (double i = 0.0; i < lastCycle; i += 1.0)
    {
        const bool lastPartial = partial && i + 1.0 >= cycleCount;
        for (size_t j = 0; j < r.shapePoints.size(); ++j)
        {
            if (j == 0 && i > 0.0)
                continue;
            const auto& sp = r.shapePoints[j];
            if (lastPartial && sp.time > frac + 0.001)
                continue;
            if (out.size() >= maxGeneratedLfoPoints)
                return out;

            const double u = table.positionOf (i + sp.time);
            const double env = look.envelope (u);
            PitchPoint p;
            p.time = look.noteTime (u);
            p.value = look.line (u) + env * r.depth * sp.value;
            p.handleInX = sp.handleInX * handleScale;
            p.handleOutX = sp.handleOutX * handleScale;
            p.handleInY = sp.handleInY * r.depth * env;
            p.handleOutY = sp.handleOutY * r.depth * env;
            p.handlesBroken = sp.handlesBroken;
            out.push_back (p);
        }
    }
    return out;
}

// Oscillating across the slanted line: values count a quarter against times, so the slant
// does not squash the shape on a curve whose values are semitones.
//
// The turn is reckoned in the time of the note the wave was laid on (waveNoteScale of this note's
// lengths), so a part a cut leaves keeps turning as its whole did.
void rotateTowardsEnd (PointList& points, const PitchLfoRegion& r, double span)
{
    const double scale = r.waveNoteScale;
    const double a = std::atan2 ((r.p1 - r.p0) * 0.25, span / scale);
    const double cosA = std::cos (a), sinA = std::sin (a);
    for (auto& p : points)
    {
        const double dx = (p.time - r.t0) / scale;
        const double dy = (p.value - r.p0) * 0.25;
        p.time = r.t0 + scale * (dx * cosA - dy * sinA);
        p.value = r.p0 + 4.0 * (dy * cosA + dx * sinA);

        auto rotateHandle = [&] (double& x, double& y) {
            const double qx = x / scale;
            const double qy = y / 4.0;
            const double nx = scale * (qx * cosA - qy * sinA);
            y = 4.0 * (qy * cosA + qx * sinA);
            x = nx;
        };
        rotateHandle (p.handleInX, p.handleInY);
        rotateHandle (p.handleOutX, p.handleOutY);
    }
}

bool allFinite (std::initializer_list<double> values)
{
    return std::all_of (values.begin(), values.end(), [] (double v) { return std::isfinite (v); });
}

PointList generateWholeWave (const PitchLfoRegion& region, std::function<double (double)> baseCurve)
{
    const auto& r = region;
    if (! (r.cycles >= 0.05) || ! (r.t1 > r.t0) || ! (r.depth >= 0.001) || r.shapePoints.empty())
        return {};
    if (! allFinite ({ r.t0, r.t1, r.p0, r.p1, r.cycles, r.depth }))
        return {};

    const double span = r.t1 - r.t0;
    const bool speedPresent = speedEnvelopePresent (r.speedPoints);
    const PhaseTable table (r.speedPoints, speedPresent ? 2048 : 256, r.cycles);
    const double emittedPhase = std::min (r.cycles * table.getMeanSpeed(), r.cycles);
    const RegionLookups look { r, baseCurve, span };

    auto points = speedPresent ? sampledPoints (look, table, emittedPhase) : perCyclePoints (look, table, emittedPhase);

    if (r.perp && span > 0.001)
        rotateTowardsEnd (points, r, span);

    // A short LFO that ends on its way back to the line loses that last point.
    if (points.size() >= 3 && emittedPhase < 1.0
        && std::abs (points[points.size() - 2].value - r.p0) * 0.5 > std::abs (points.back().value - r.p0))
        points.pop_back();

    if (points.size() >= 3)
    {
        PointList kept;
        kept.reserve (points.size());
        kept.push_back (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            if (std::abs (points[i].time - kept.back().time) > 1e-6)
                kept.push_back (points[i]);
        points = std::move (kept);
    }
    return points;
}

} // namespace

namespace
{
// A region's wave on the curve's scale; `pinCutEnds`: a part plays at its cut ends what it keeps
// of them, else its piece of the whole as the whole lays it.
PointList layWave (const PitchLfoRegion& region, std::function<double (double)> baseCurve, const WaveUnits& units, bool pinCutEnds)
{
    if (region.reversed)
    {
        // Laid forwards on the curve run backwards, then run backwards itself.
        const double t0 = region.t0, t1 = region.t1;
        std::function<double (double)> mirrored;
        if (baseCurve)
            mirrored = [base = std::move (baseCurve), t0, t1] (double t) { return base (t0 + t1 - t); };
        return mirroredWave (layWave (forwardsOf (region), std::move (mirrored), units, pinCutEnds), t0, t1);
    }

    // The wave on the curve's scale, within what a document keeps: a cut divides it as it is kept,
    // and a part takes its piece from it as the cut did.
    const auto onCurve = [&units] (PointList points)
    {
        auto wave = units.fromGenerator ? units.fromGenerator (std::move (points)) : std::move (points);
        holdWithinCurveBounds (wave);
        return wave;
    };
    if (! isPartOfAWave (region))
        return onCurve (generateWholeWave (region, std::move (baseCurve)));

    // A whole stretch that is not a number, or empty, lays nothing below.
    const auto whole = wholeWaveOf (region);
    if (region.waveBase.empty())
        return pieceOfWave (onCurve (generateWholeWave (whole, baseCarriedOn (region, std::move (baseCurve)))), region, units.reading);

    // The whole wave on the curve beneath the part within its ends and the curve it keeps beyond
    // them; at a cut end it plays what it played there, from the curve beneath.
    const std::function<double (double)> base = wholeBaseOf (region, baseCurve);
    auto piece = pieceOfWave (onCurve (generateWholeWave (whole, base)), region, units.reading);
    if (! pinCutEnds)
        return piece;
    const auto pinned = [&units] (double baseValue, double wave)
    { return units.valueFromGenerator ? units.valueFromGenerator (baseValue + wave) : baseValue + wave; };
    std::optional<double> atStart, atEnd;
    if (region.waveBefore != 0.0)
        atStart = pinned (base (region.t0), region.waveAtStart);
    if (region.waveAfter != 0.0)
        atEnd = pinned (base (region.t1), region.waveAtEnd);
    playAtCutEnds (piece, atStart, atEnd);
    holdWithinCurveBounds (piece);
    return piece;
}
} // namespace

PointList layLfoWave (const PitchLfoRegion& region, std::function<double (double)> baseCurve, const WaveUnits& units)
{
    return layWave (region, std::move (baseCurve), units, true);
}

namespace
{
// What a part's whole wave plays at the part's start and end, from the curve the whole rides
// there, in the units the wave is laid in: none for a region that keeps no curve of its whole or
// lays nothing.
std::optional<std::pair<double, double>> cutEndsOfItsWhole (const PitchLfoRegion& part, std::function<double (double)> baseCurve,
                                                            const WaveUnits& units)
{
    // Only a part that keeps the curve its whole rode pins its cut ends.
    if (! isPartOfAWave (part) || part.waveBase.empty())
        return std::nullopt;
    const auto piece = layWave (part, baseCurve, units, false);
    if (piece.empty())
        return std::nullopt;
    // Kept as the pins are read: from the curve the whole rides at each end.
    const auto toGenerator = [&units] (double v) { return units.valueToGenerator ? units.valueToGenerator (v) : v; };
    const auto beneath = wholeBaseOf (part, std::move (baseCurve));
    return std::make_pair (toGenerator (piece.front().value) - beneath (part.t0), toGenerator (piece.back().value) - beneath (part.t1));
}
} // namespace

PitchLfoRegion withSettingsChangedFrom (PitchLfoRegion part, const PitchLfoRegion& before, std::function<double (double)> baseCurve,
                                        const WaveUnits& units)
{
    if (laysTheSameWave (part, before) || ! isPartOfAWave (part) || part.waveBase.empty())
        return part;
    auto was = part;
    was.cycles = before.cycles;
    was.depth = before.depth;
    was.perp = before.perp;
    was.shapePoints = before.shapePoints;
    was.depthPoints = before.depthPoints;
    was.speedPoints = before.speedPoints;
    // How far the change moves the whole wave at each cut end, from the curve beneath there: the
    // part moves there as far. Settings that lay nothing leave the curve beneath playing there.
    const std::pair<double, double> nothing { 0.0, 0.0 };
    const auto now = cutEndsOfItsWhole (part, baseCurve, units).value_or (nothing);
    const auto then = cutEndsOfItsWhole (was, std::move (baseCurve), units).value_or (nothing);
    if (part.waveBefore != 0.0)
        part.waveAtStart += now.first - then.first;
    if (part.waveAfter != 0.0)
        part.waveAtEnd += now.second - then.second;
    return part;
}

bool laysTheSameWave (const PitchLfoRegion& a, const PitchLfoRegion& b) noexcept
{
    return a.cycles == b.cycles && a.depth == b.depth && a.perp == b.perp && Exactly::samePoints (a.shapePoints, b.shapePoints)
        && Exactly::samePoints (a.depthPoints, b.depthPoints) && Exactly::samePoints (a.speedPoints, b.speedPoints);
}

PointList generateLfoPoints (const PitchLfoRegion& region, std::function<double (double)> baseCurve)
{
    return layLfoWave (region, std::move (baseCurve), {});
}

std::function<double (double)> pitchWaveBase (PointList curve, double t0, double p0, double t1, double p1)
{
    // The generator places a wave's ends at its region's ends within rounding.
    constexpr double atEnd = 1.0e-9;
    const auto onStep = [&curve] (double t)
    {
        return std::count_if (curve.begin(), curve.end(), [t] (const PitchPoint& p) { return std::abs (p.time - t) <= atEnd; }) >= 2;
    };
    const bool startOnStep = onStep (t0);
    const bool endOnStep = onStep (t1);
    return [curve = std::move (curve), t0, p0, t1, p1, startOnStep, endOnStep] (double t)
    {
        if (startOnStep && std::abs (t - t0) <= atEnd)
            return p0;
        if (endOnStep && std::abs (t - t1) <= atEnd)
            return p1;
        return evaluatePitchCurve (curve, t);
    };
}
