#pragma once

#include "engine/CurveDivision.h"
#include "engine/NoteData.h"

#include <functional>
#include <optional>

// A part of a longer wave: what a cut leaves of an LFO region it goes through. A part keeps the
// whole's settings, the share of the wave beyond each of its ends (waveBefore, waveAfter, in its
// own lengths) and the curve the whole rode (waveBase), so that laid again it lays the whole wave
// on that curve over the stretch the whole took, keeps its own piece of it and moves that piece
// as far as the curve beneath the part has moved since: the wave it played as the whole, wherever
// the cut fell, whatever the curve did beyond the cut, and unmoved where the curve stayed.

// How far a part's share of its wave beyond an end may reach, in lengths of the part: a sliver of
// a long wave holds thousands of its own lengths, never more than this. A document keeps no more.
inline constexpr double maxWaveShare = 1.0e7;
// How long the note a wave was laid on may be, in lengths of the note holding its part.
inline constexpr double minWaveNoteScale = 1.0e-9;
inline constexpr double maxWaveNoteScale = 1.0e9;

// Whether the region is a part of a longer wave.
bool isPartOfAWave (const PitchLfoRegion& region) noexcept;

// What a region knows of the wave it is laid from beyond its own settings: a part's shares and
// the curve its whole rode, the note the wave was laid on, and whether it runs backwards. The LFO
// dialog carries it from the region it opened on to the region it applies, and an expression
// region hands it to the generator.
template <typename From, typename To>
void copyWaveContext (const From& from, To& to)
{
    to.waveBefore = from.waveBefore;
    to.waveAfter = from.waveAfter;
    to.waveBase = from.waveBase;
    to.waveAtStart = from.waveAtStart;
    to.waveAtEnd = from.waveAtEnd;
    to.waveNoteScale = from.waveNoteScale;
    to.reversed = from.reversed;
}

// A region laid as a whole wave of its own over its range, in its own note's time.
template <typename Region>
void makeWholeWave (Region& region)
{
    region.waveBefore = region.waveAfter = 0.0;
    region.waveBase.clear();
    region.waveAtStart = region.waveAtEnd = 0.0;
    region.waveNoteScale = 1.0;
}

// Where the whole wave of a part lies: its start and its length, in the part's note time.
struct WaveStretch
{
    double start = 0.0;
    double length = 1.0;

    // Of a part over [t0, t1] with these shares of its wave beyond its ends.
    static WaveStretch over (double t0, double t1, double waveBefore, double waveAfter) noexcept
    {
        const double span = t1 - t0;
        const double start = t0 - waveBefore * span;
        return { start, (t1 + waveAfter * span) - start };
    }
    template <typename Region>
    static WaveStretch of (const Region& part) noexcept
    {
        return over (part.t0, part.t1, part.waveBefore, part.waveAfter);
    }
    double timeAt (double w) const noexcept { return start + w * length; }
    double positionOf (double t) const noexcept { return (t - start) / length; }
};

// The region of the whole wave a part lies in: its settings over the stretch the whole takes,
// with the end values of the curve it keeps (without one, its own line carried on). A region
// that is no part is its own whole.
PitchLfoRegion wholeWaveOf (const PitchLfoRegion& part);

// A part that keeps no curve of its whole (one an older version cut) rides `base` within its ends
// and that base carried on along its slope at each end beyond them.
std::function<double (double)> baseCarriedOn (const PitchLfoRegion& part, std::function<double (double)> base);

// The curve a part's whole wave rides: `base` (the curve beneath the part) within its ends, the
// curve it keeps of its whole beyond them.
std::function<double (double)> wholeBaseOf (const PitchLfoRegion& part, std::function<double (double)> base);

// The part's piece of its whole wave's points, divided exactly at each end that cuts the wave
// (read as `reading` reads them); a region that is no part keeps them all.
PointList pieceOfWave (PointList wave, const PitchLfoRegion& part, CurveReading reading);

// A part's piece of its wave made to play `start` at its first point and `end` at its last (each
// where given: a cut end), by a straight ramp added to the segment next to each: what the piece
// plays moves only there, the segment keeps its shape about that ramp, and a piece divided again
// inside such a segment is the same piece whichever of its ends was made to play first.
void playAtCutEnds (PointList& piece, std::optional<double> start, std::optional<double> end);

// For the cut: the curve a region's whole wave rides over the whole's stretch, in the region's
// note time and in the wave's units: `inside` (the base between the region's ends) and, for a
// part, the curve it keeps beyond them.
PointList wholeBaseCurve (const PitchLfoRegion& region, const PointList& inside);

// The curve the whole wave of a region rides over its whole stretch, in the region's note time and
// the wave's units: a pitch region's pitch curve between its own end points (a step at an end
// ridden from the point the end lies on), an expression region's straight line between its end
// values on the LFO's scale; beyond a part's ends, the curve it keeps of its whole.
PointList wholeBaseBeneath (const PitchLfoRegion& region, const PointList& pitchCurve);
PointList wholeBaseBeneath (const ExprLfoRegion& region);

// For the cut: the curve `wholeBase` (in its note's time) as a part over [t0, t1] of it with these
// shares keeps it: over the part's whole stretch.
PointList keptWaveBaseOf (double t0, double t1, double waveBefore, double waveAfter, const PointList& wholeBase);

// What a part needs of the curve it rides to move its ends along its wave: how the wave is read
// (which decides how its piece is divided), the curve its whole rides over the whole's stretch (in
// the region's note time), and the curve beneath and the wave's own values in the units the wave
// is laid in.
struct WaveRide
{
    CurveReading reading = CurveReading::pitch;
    PointList wholeBase;
    std::function<double (double)> beneath;
    std::function<double (double)> toWaveUnits; // none: the wave's values are in them already
};

// `region` with its ends moved along its wave to [from, to] (both inside its span, in its note's
// time as it was, the note itself unmoved), as a cut or a note's edge moves them: the wave stays
// where it lay in time, so the part plays what the whole played wherever its ends now lie. An end
// that cuts its wave (it cut it already, or `cutAtFrom` / `cutAtTo` say the move cuts it there)
// gives the part its share of the wave beyond it; an end moved ends its piece there, divided
// exactly, and plays there what the wave played; one that cuts nothing ends the whole wave, which
// then takes the region's new span (a far end moved stretches the whole about the region's cut end,
// as it always has). Keeps the curve its whole rode (`ride.wholeBase`). The end values are the
// caller's to set.
void moveAlongItsWave (PitchLfoRegion& region, double from, double to, bool cutAtFrom, bool cutAtTo, const WaveRide& ride);
void moveAlongItsWave (ExprLfoRegion& region, double from, double to, bool cutAtFrom, bool cutAtTo, const WaveRide& ride);

// A region running backwards as the same region running forwards: its ends' values and shares
// swapped end for end and the curve it keeps run backwards (its range stays), `reversed` off.
PitchLfoRegion forwardsOf (const PitchLfoRegion& region);

// Points of a wave over [t0, t1] mirrored in time within that range: what the wave played at t
// it plays at t0 + t1 - t, and backwards (see holdFirstValueFrom).
PointList mirroredWave (PointList points, double t0, double t1);

// A wave run backwards that held its last value up to its region's end (a partial last cycle
// stops short of it) holds its first value from the region's start `t0`: it gets a point there,
// or a pitch curve, read from 0 up to its first point, would rise there instead.
void holdFirstValueFrom (PointList& wave, double t0);
