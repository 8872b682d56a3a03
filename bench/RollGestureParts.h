#pragma once

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteData.h"
#include "pianoroll/interaction/PointerEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the roll's gesture benchmarks build alike: the pointer events they hand the roll and the
// LFO regions they lay over a recorded note's curves.

// A pointer at `p` of a drag pressed at `press`, with `mods` held.
inline PointerEvent pointerAt (juce::Point<float> p, juce::Point<float> press, juce::ModifierKeys mods)
{
    PointerEvent e;
    e.position = p;
    e.pressPosition = press;
    e.mods = mods;
    return e;
}

// An LFO region over the points `from` and `to` of the note's `kind` curve, its wave laid.
inline ExprLfoRegion lfoOverPoints (const NoteData& n, ExpressionKind kind, int from, int to, double depth, double cycles,
                                    const PointList& shape)
{
    const auto& curve = n.expressionPoints (kind);
    ExprLfoRegion region;
    region.type = kind;
    region.t0 = curve[(size_t) from].time;
    region.t1 = curve[(size_t) to].time;
    region.v0 = curve[(size_t) from].value;
    region.v1 = curve[(size_t) to].value;
    region.anchorIndex0 = from;
    region.anchorIndex1 = to;
    region.depth = depth;
    region.cycles = cycles;
    region.shapePoints = shape;
    region.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (region);
    return region;
}

// A pitch LFO region over the points `from` and `to` of the note's pitch curve, its wave laid on
// the curve.
inline PitchLfoRegion pitchLfoOverPoints (const NoteData& n, int from, int to, double depth, double cycles, const PointList& shape)
{
    const auto& curve = n.pitchPoints;
    PitchLfoRegion region;
    region.t0 = curve[(size_t) from].time;
    region.t1 = curve[(size_t) to].time;
    region.p0 = curve[(size_t) from].value;
    region.p1 = curve[(size_t) to].value;
    region.depth = depth;
    region.cycles = cycles;
    region.shapePoints = shape;
    region.generatedPoints = generateLfoPoints (region, [&curve] (double t) { return evaluatePitchCurve (curve, t); });
    return region;
}
