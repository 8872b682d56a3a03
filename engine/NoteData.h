#pragma once

#include <cstdint>
#include <vector>

// One point of any curve in the program: pitch curves, expression curves, LFO and chop curves,
// and the generator dialogs' waveform curves. Times are in note time (0..1); values are in the
// owning curve's unit (semitones on a pitch curve, 0..1 on an expression curve).
struct PitchPoint
{
    double time = 0.0;
    double value = 0.0;
    double handleInX = 0.0;   // towards earlier times, in note time
    double handleInY = 0.0;
    double handleOutX = 0.0;  // towards later times, in note time
    double handleOutY = 0.0;
    bool handlesBroken = false; // editing flag only; evaluation ignores it
    // Which point of its curve this is while the program runs (0: none given yet). The note store
    // gives one to every point of a note's four curves, and an edit that copies a point keeps it,
    // so an LFO region follows the very points it lies on, whatever their values. Never saved and
    // never compared; the other curves (LFO shapes, generated waves) leave it 0.
    uint32_t key = 0;

    // True when any handle component differs from 0 (a NaN counts as differing).
    bool hasHandles() const noexcept
    {
        return ! (handleInX == 0.0) || ! (handleInY == 0.0) || ! (handleOutX == 0.0) || ! (handleOutY == 0.0);
    }
};

using PointList = std::vector<PitchPoint>;

// The three expression curves of a note, in the order files and the LFO regions number them.
enum class ExpressionKind : int32_t
{
    pressure = 0, // channel pressure
    slide = 1,    // CC74
    pan = 2       // CC10
};

// An LFO laid over part of the pitch curve. Playback reads only t0, t1 and generatedPoints;
// the rest is kept so the LFO tool can reopen and regenerate the region.
struct PitchLfoRegion
{
    double t0 = 0.0;
    double t1 = 1.0;
    double p0 = 0.0;
    double p1 = 0.0;
    double cycles = 2.0;
    double depth = 2.0;
    bool tied = true;
    bool perp = false;
    PointList shapePoints;
    PointList depthPoints;
    PointList speedPoints;
    PointList generatedPoints;
    // How much of its wave lies before and after the region, in lengths of the region (0: none;
    // less than none where the wave stops short of an end that a cut's reach drew out).
    // A part that a cut leaves of a longer wave keeps that wave's settings and lays the whole wave
    // over the stretch it would take, keeping its own piece of it: laid again, it gives back that
    // piece wherever in the wave's cycle the cut fell. Saved only where not 0.
    double waveBefore = 0.0;
    double waveAfter = 0.0;
    // The curve the whole wave rode when the cut made this part (the pitch curve; an expression
    // region's straight line between its end values), over the whole's stretch: times from 0 at
    // its start to 1 at its end, values in the units the wave is laid in (semitones; the LFO's
    // -6..+6 scale for an expression region). Laid again, the part lays the whole wave on the
    // curve beneath it within its ends and on this one beyond them, the note no longer holding
    // what lay there. Empty: the part's own line carried on.
    PointList waveBase;
    // What the wave played at the part's start and at its end where a cut went through it, from
    // the curve beneath there, in the units the wave is laid in: laid again, the part plays that
    // there, so nothing it does moves the wave at a cut end while the curve there stays.
    double waveAtStart = 0.0;
    double waveAtEnd = 0.0;
    // How long the note the wave was laid on is, in lengths of this note: a perpendicular wave
    // turns in that note's time, so a part keeps turning as its whole did.
    double waveNoteScale = 1.0;
    // The wave runs backwards in time (a Reverse): it is laid forwards from the mirrored settings
    // and curve, then mirrored, so a partial last cycle and the envelopes run backwards too.
    bool reversed = false;
    // Which region this is while the program runs (0: none given yet; the note store gives one
    // to every region it holds), so that an edit open on it, and a preview taken back, find it
    // again whatever happens to the note's curves and other regions meanwhile. Never saved: a
    // loaded region has none until the store takes it in.
    int32_t key = 0;
    // The points its two ends lie on, by their keys (0: on no point). Two points share a time at
    // every step of a curve, so an end names its own point rather than its time. Run-time only,
    // like the points' keys: never saved and never compared; the store gives them to a region
    // that lacks them.
    uint32_t pointKey0 = 0;
    uint32_t pointKey1 = 0;
};

// An LFO laid over part of one expression curve.
struct ExprLfoRegion
{
    ExpressionKind type = ExpressionKind::pressure;
    double t0 = 0.0;
    double t1 = 1.0;
    double v0 = 0.5;
    double v1 = 0.5;
    int32_t anchorIndex0 = -1;
    int32_t anchorIndex1 = -1;
    double cycles = 2.0;
    double depth = 2.0;
    bool tied = true;
    bool perp = false;
    PointList shapePoints;
    PointList depthPoints;
    PointList speedPoints;
    PointList generatedPoints;
    // The share of its wave beyond its ends, the curve the whole rode and what it played at the
    // cut ends, the note it was laid on and whether it runs backwards, as for pitch regions.
    double waveBefore = 0.0;
    double waveAfter = 0.0;
    PointList waveBase;
    double waveAtStart = 0.0;
    double waveAtEnd = 0.0;
    double waveNoteScale = 1.0;
    bool reversed = false;
    // Which region this is while the program runs, and the points its ends lie on, as for pitch
    // regions. Never saved.
    int32_t key = 0;
    uint32_t pointKey0 = 0;
    uint32_t pointKey1 = 0;
};

// How a chopped note is sliced; kept while chopping is off so the tool can be reopened.
struct ChopSettings
{
    int32_t slices = 4;
    double gap = 0.1;
    bool followCurve = true;
    PointList speedPoints;
    PointList velocityPoints;
    PointList gapPoints;
    std::vector<double> slicePositions; // ascending boundaries in note time
};

// One drawn note. A plain value type: copies are deep and nothing points into another note.
struct NoteData
{
    int32_t noteNumber = 60;
    double startBeat = 0.0;
    double lengthBeats = 1.0;
    int32_t velocity = 100;
    PointList pitchPoints;    // semitones over note time
    PointList pressurePoints; // 0..1
    PointList slidePoints;    // 0..1
    PointList panPoints;      // 0..1
    bool pressureEdited = false;
    bool slideEdited = false;
    bool panEdited = false;
    int32_t releaseVelocity = 64;
    int32_t id = 0;
    bool ghosted = false;
    bool customColour = false;
    uint32_t colourA = 0xff22c55eu;
    uint32_t colourB = 0xff16a34au;
    float lineWidth = -1.0f;
    bool customPointColour = false;
    uint32_t pointColour = 0xfffbbf24u;
    std::vector<PitchLfoRegion> pitchLfos;
    std::vector<ExprLfoRegion> exprLfos;
    bool chopEnabled = false;
    ChopSettings chop;

    // Curve lookups (defined with the curve evaluators).
    double pitchOffsetAtBeat (double beat) const noexcept;
    double pitchOffsetAt (double t) const noexcept;
    // An expression curve where an LFO region lies over it, the curve itself elsewhere.
    double expressionAtBeat (ExpressionKind kind, double beat) const noexcept;
    double pressureAtBeat (double beat) const noexcept { return expressionAtBeat (ExpressionKind::pressure, beat); }
    double slideAtBeat (double beat) const noexcept    { return expressionAtBeat (ExpressionKind::slide, beat); }
    double panAtBeat (double beat) const noexcept      { return expressionAtBeat (ExpressionKind::pan, beat); }

    PointList& expressionPoints (ExpressionKind kind) noexcept;
    const PointList& expressionPoints (ExpressionKind kind) const noexcept;
    bool& expressionEdited (ExpressionKind kind) noexcept;
    bool expressionEdited (ExpressionKind kind) const noexcept;

    // The note's own look (colours, line width, point colour), which the notes cut, sliced or
    // gated out of it keep.
    void copyLookFrom (const NoteData& other) noexcept
    {
        customColour = other.customColour;
        colourA = other.colourA;
        colourB = other.colourB;
        lineWidth = other.lineWidth;
        customPointColour = other.customPointColour;
        pointColour = other.pointColour;
    }
};

using NoteList = std::vector<NoteData>;
