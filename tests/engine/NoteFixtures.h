#pragma once

#include "engine/NoteData.h"
#include "tests/support/Points.h"

// A note with every field away from its default, in the forms the document stores (the
// envelope and chop curves carry no broken flag, chop speed points no handles, ids are not
// stored).
inline NoteData everyFieldNote()
{
    NoteData n;
    n.noteNumber = 64;
    n.startBeat = 1.25;
    n.lengthBeats = 2.5;
    n.velocity = 90;
    n.pitchPoints = { pt (0, 0), pt (0.5, 2, -0.1, 0.25, 0.125, -0.25, true), pt (1, -1) };
    n.pressurePoints = { pt (0, 0.25, 0, 0, 0.125, 0.5, true), pt (1, 0.75) };
    n.slidePoints = { pt (0, 0.5), pt (1, 0.625, -0.25, 0.125) };
    n.panPoints = { pt (0.5, 0.375) };
    n.pressureEdited = n.slideEdited = n.panEdited = true;
    n.releaseVelocity = 30;
    n.ghosted = true;
    n.customColour = true;
    n.colourA = 0xff112233u;
    n.colourB = 0x80abcdefu;
    n.lineWidth = 1.5f;
    n.customPointColour = true;
    n.pointColour = 0xffa78bfau;

    PitchLfoRegion lfo;
    lfo.t0 = 0.25;
    lfo.t1 = 0.75;
    lfo.p0 = 1;
    lfo.p1 = -1;
    lfo.cycles = 3;
    lfo.depth = 0.5;
    lfo.tied = false;
    lfo.perp = true;
    lfo.shapePoints = { pt (0, 0), pt (0.5, 1, -0.125, 0, 0.125, 0, true), pt (1, 0) };
    lfo.depthPoints = { pt (0, 1, 0, 0, 0.25, 0) };
    lfo.speedPoints = { pt (0, 0.5), pt (1, 2) };
    lfo.generatedPoints = { pt (0.25, 1), pt (0.5, 1.5, -0.05, 0, 0.05, 0, true), pt (0.75, -1) };
    n.pitchLfos.push_back (lfo);

    ExprLfoRegion expr;
    expr.type = ExpressionKind::slide;
    expr.t0 = 0.1;
    expr.t1 = 0.9;
    expr.v0 = 0.25;
    expr.v1 = 0.75;
    expr.anchorIndex0 = 0;
    expr.anchorIndex1 = 1;
    expr.cycles = 4;
    expr.depth = 6;
    expr.tied = false;
    expr.perp = true;
    expr.shapePoints = { pt (0, 0.5, 0, 0, 0.25, 0.5, true) };
    expr.depthPoints = { pt (0, 1) };
    expr.speedPoints = { pt (0, 1), pt (1, 0.5, -0.5, 0.25) };
    expr.generatedPoints = { pt (0.1, 0.25, 0, 0, 0.05, 0.125, true), pt (0.9, 0.75) };
    n.exprLfos.push_back (expr);

    n.chopEnabled = true;
    n.chop.slices = 3;
    n.chop.gap = 0.25;
    n.chop.followCurve = false;
    n.chop.speedPoints = { pt (0, 0.5), pt (1, 1) };
    n.chop.velocityPoints = { pt (0, 1, 0, 0, 0.25, 0), pt (1, 0.5) };
    n.chop.gapPoints = { pt (0, 0.25), pt (1, 0.75, -0.125, 0.25) };
    n.chop.slicePositions = { 0, 0.25, 0.5, 1 };
    return n;
}
