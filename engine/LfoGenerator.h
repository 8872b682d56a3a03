#pragma once

#include "engine/CurveDivision.h"
#include "engine/NoteData.h"
#include "engine/WaveParts.h"

#include <cstddef>
#include <functional>

// Turns an LFO region into the curve points that stand for it, in note time and in the curve's
// own values: the one-cycle shape repeated `cycles` times over [t0, t1], scaled by `depth` and
// the depth envelope, paced by the speed envelope, riding on the base curve (or the straight
// line p0 -> p1 when none is given; p0 flat when `perp` is set, which then rotates the result
// towards p1).
//
// Without a speed envelope the shape's own points are copied once per cycle with their handles;
// with one, 8 samples per cycle (3..4096) get smooth handles of their own. `tied` and
// `generatedPoints` are not read. Pure and stateless; an empty list when there is nothing to draw
// (fewer than 0.05 cycles, an empty range, depth below 0.001, no shape, or a value that is not a
// finite number).
//
// A part of a longer wave (waveBefore or waveAfter set, as a cut leaves it) lays that whole wave
// over the stretch it takes, riding beyond the part's ends what the part keeps there, and keeps
// the piece between its own ends, divided there exactly: the wave it played as the whole. A
// region running backwards (`reversed`) is laid forwards on the curve run backwards, then run
// backwards itself.
PointList generateLfoPoints (const PitchLfoRegion& region, std::function<double (double)> baseCurve);

// How a curve's points stand to the generator's: a pitch curve is in its units; an expression
// curve has a scale of its own.
struct WaveUnits
{
    // How the curve is read, which decides how a part's piece of its wave is divided.
    CurveReading reading = CurveReading::pitch;
    // The generator's points on the curve's scale (none: as they are).
    std::function<PointList (PointList)> fromGenerator;
    // One value of the generator's on the curve's scale and back, never held to the curve's range:
    // what a part plays at a cut end stays what its wave played there, below a lane's floor
    // included (none: as it is).
    std::function<double (double)> valueFromGenerator;
    std::function<double (double)> valueToGenerator;
};

// The same for any curve: the wave comes back on the curve's scale before a part's piece of it
// is taken, as the cut took that piece from the whole's points, and held within what a document
// keeps (holdWithinCurveBounds), the whole as the piece, so that what plays is what is saved.
PointList layLfoWave (const PitchLfoRegion& region, std::function<double (double)> baseCurve, const WaveUnits& units);

// The part `part` laid with its settings in place of those of `before` (its cycles, depth,
// perpendicular setting, shape and envelopes; everything else of it as `part` holds it): what it
// plays at each cut end moves by as much as the whole wave its settings lay moves there from the
// whole the settings of `before` lay, both over the whole's stretch on the curve it rides (on
// `baseCurve` within the part's ends, the curve it keeps of its whole beyond them), each read from
// that curve at the end. What the part plays there beyond its whole (where the curve beneath
// moved since the cut) stays its own, so the same settings on the same curve give the same part,
// whatever settings it held between. With the settings of `before` it comes back as it is.
PitchLfoRegion withSettingsChangedFrom (PitchLfoRegion part, const PitchLfoRegion& before, std::function<double (double)> baseCurve,
                                        const WaveUnits& units);

// Whether two regions' settings lay the same wave over the same stretch: cycles, depth, the
// perpendicular setting, the shape and both envelopes (their points' times, values and handles).
bool laysTheSameWave (const PitchLfoRegion& a, const PitchLfoRegion& b) noexcept;

// The base a pitch region's wave rides: the pitch curve `curve` read at the wave's times, except
// at an end (at t0 or t1) that lies on a step of the curve, where it is that end's own value (p0
// or p1). Two points share a time at every step, and the curve read there gives the earlier one:
// a wave made on the upper point starts from that point, not from the one below it.
std::function<double (double)> pitchWaveBase (PointList curve, double t0, double p0, double t1, double p1);

// Upper bound on the points of one generated region: a region of absurd cycle counts read from
// a document stops there instead of exhausting memory.
inline constexpr size_t maxGeneratedLfoPoints = 1u << 18;
