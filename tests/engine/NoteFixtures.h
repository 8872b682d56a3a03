/*
 * Builds note data for tests to compare after it has passed through other code. One function
 * returns a single note with its fields set by hand, two regions and a chop included; the other
 * derives a list of any length from the index alone. Nothing is random and no state is kept, so
 * two calls with the same argument give equal content, and a saved form can be compared between
 * runs.
 */
#pragma once

#include "engine/NoteData.h"
#include "tests/support/Points.h"

#include <cmath>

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
    // After time and value, `pt` takes the incoming handle's x and y, the outgoing handle's x and
    // y, and the broken flag.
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
    // Both anchors index `slidePoints`, the curve of this region's type, which holds two points,
    // so 0 and 1 are valid.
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
    // Three slices need four boundaries, from 0 to 1; the last slice is twice as wide as the
    // others.
    n.chop.slicePositions = { 0, 0.25, 0.5, 1 };
    return n;
}

// `count` notes whose numbers are awkward to write as text (thirds, tiny and huge values, long
// fractions), with and without handles, broken flags, colours and ghosting by turns: a document
// whose saved form shows any change in how numbers or elements are written.
inline NoteList variedNotes (int count)
{
    NoteList notes;
    for (int i = 0; i < count; ++i)
    {
        NoteData n;
        n.noteNumber = (i * 37) % 128;
        // Every fifth note gets 1e-9 on top, so note 0 starts at that tiny beat instead of a plain
        // 0.
        n.startBeat = i / 3.0 + (i % 5 == 0 ? 1.0e-9 : 0.0);
        n.lengthBeats = 0.1 + (i % 7) * 0.7 + (i % 3) / 9.0;
        // Stays within 1 to 127: for i = 10, 130 % 127 = 3 gives 4.
        n.velocity = 1 + (i * 13) % 127;
        n.releaseVelocity = (i * 29) % 128;
        n.ghosted = i % 4 == 1;
        n.pressureEdited = i % 2 == 0;
        n.slideEdited = i % 3 == 0;
        n.panEdited = i % 5 == 0;
        if (i % 6 == 2)
        {
            n.customColour = true;
            // The product wraps in unsigned arithmetic and the top byte is forced to ff: i = 2
            // gives 0xff6ef362.
            n.colourA = 0xff000000u | (uint32_t) (i * 2654435761u);
            n.colourB = (uint32_t) (i * 40503u);
        }
        if (i % 9 == 4)
            n.lineWidth = (float) (i / 7.0);

        const int points = 1 + i % 6;
        for (int k = 0; k < points; ++k)
        {
            // A lone point sits at 0.5, since dividing by `points - 1` would divide by zero. Three
            // points fall at 0, 0.5 and 1.
            const double t = points == 1 ? 0.5 : (double) k / (points - 1);
            const bool handles = (i + k) % 3 == 0;
            const double swing = std::sin (i * 1.3 + k * 0.7);
            n.pitchPoints.push_back (handles ? pt (t, swing * 12.0, -0.1 / 3.0, swing / 7.0, 0.2 / 3.0, -swing / 11.0, k % 2 == 1)
                                             : pt (t, swing * 100.0 / 3.0));
            // Broken flags fall on even k here and on odd k in the pitch curve, so the two curves
            // differ at the same point.
            n.pressurePoints.push_back (pt (t, 0.5 + swing / 2.0, 0.0, 0.0, handles ? 1.0 / 64.0 : 0.0, 0.0, handles && k % 2 == 0));
        }
        if (i % 2 == 1)
            n.slidePoints = { pt (0.0, 1.0 / 3.0), pt (1.0, 2.0 / 3.0) };
        if (i % 3 == 2)
            n.panPoints = { pt (0.25, 1.0e-7), pt (0.75, 0.999999999) };
        notes.push_back (n);
    }
    return notes;
}
