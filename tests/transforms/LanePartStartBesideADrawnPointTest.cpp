#include "tests/transforms/WhatPlays.h"

#include <cmath>
#include <limits>

// A lane part's end at a cut of its wave lies on its own point or on none: where a drawn point of
// another value stands at its time (its own point gone with the start taken out), no later gesture
// makes it that point's, and a start taken out again leaves what it plays as it was. All through
// the roll: a grid cut through a slide LFO, the right piece's start taken out by its first pitch
// point, its end moved in by its last, its start taken out again (the pencil with Alt and Ctrl).
namespace
{
using namespace entrypoints;

// Bent slide points on beats 1..9, off any pattern.
PointList bentSlide()
{
    return { pt (0.0, 0.31, 0.0, 0.0, 0.07, 0.09),    pt (0.23, 0.56, -0.06, 0.05, 0.06, -0.05),
             pt (0.41, 0.38, -0.05, -0.07, 0.05, 0.07), pt (0.66, 0.61, -0.08, 0.04, 0.08, -0.04),
             pt (0.87, 0.42, -0.04, 0.03, 0.04, -0.03), pt (1.0, 0.5, -0.03, -0.02, 0.0, 0.0) };
}

// The note's start taken out to `toBeat` by its first pitch point (the pencil with Alt and Ctrl
// held), in three moves.
void startOutTo (EntryWorld& w, int id, double toBeat)
{
    focus (w, id, ExpressionLaneState::slide);
    const auto note = stored (w, id);
    const auto at = pitchPointPlace (w, note, note.pitchPoints.front());
    leftDrag (w, at, { at.x + pixelsFor (w, toBeat - note.startBeat), at.y }, altHeld | ctrlHeld, 3);
}

// The slide region's start names no point holding another value than its own.
::testing::AssertionResult startOnItsOwnValue (const NoteData& piece)
{
    for (const auto& r : piece.exprLfos)
        if (r.type == ExpressionKind::slide)
            for (const auto& p : piece.slidePoints)
                if (r.pointKey0 != 0 && p.key == r.pointKey0 && p.value != r.v0)
                    return ::testing::AssertionFailure() << "the part's start (" << r.v0 << ") names a point of " << p.value;
    return ::testing::AssertionSuccess();
}

TEST (ALanePartsCutStartBesideADrawnPoint, StaysOnNoPointAndATrimOutLeavesWhatItPlays)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 1.0, 8.0);
    // A pitch curve past the cut, whose first and last points in the right piece take its edges.
    n.pitchPoints = { pt (0.52, 0.6, 0.0, 0.0, 0.05, 0.3), pt (0.7, 1.3, -0.06, 0.2, 0.06, -0.2), pt (1.0, 0.4, -0.05, 0.2, 0.0, 0.0) };
    n.slidePoints = bentSlide();
    n.expressionEdited (ExpressionKind::slide) = true;
    const int id = w.add (n);
    layLfo (w, id, Curve::slide, 1, 4, { 1.9, 3.3, true });
    cutDownThrough (w, stored (w, id), 4.5);
    int right = -1;
    for (const auto& piece : w.store.getNotes())
        if (piece.startBeat > 4.0)
            right = piece.id;
    ASSERT_GE (right, 0) << "the note was cut";

    startOutTo (w, right, 3.7613);
    const auto trimmed = stored (w, right);
    ASSERT_NEAR (trimmed.startBeat, 3.7613, 0.01);
    const auto part = partOf (trimmed, Curve::slide);
    ASSERT_TRUE (part.has_value() && part->waveBefore != 0.0) << "a part cut at its start";
    ASSERT_EQ (part->key0, 0u) << "its own point went with the trim";
    bool drawnThere = false;
    for (const auto& r : trimmed.exprLfos)
        for (const auto& p : trimmed.slidePoints)
            drawnThere = drawnThere || (r.type == ExpressionKind::slide && std::abs (p.time - r.t0) <= 1.0e-9 && p.value != r.v0);
    ASSERT_TRUE (drawnThere) << "a drawn point of another value stands at the part's start";

    // The last pitch point moved in, into the part: the slide curve and its part are cut there.
    focus (w, right, ExpressionLaneState::slide);
    const auto at = pitchPointPlace (w, trimmed, trimmed.pitchPoints.back());
    leftDrag (w, at, { at.x - pixelsFor (w, 1.67), at.y }, altHeld | ctrlHeld, 2);
    const auto movedIn = stored (w, right);
    ASSERT_LT (movedIn.startBeat + movedIn.lengthBeats, 7.5) << "the end moved in, into the part";
    EXPECT_TRUE (startOnItsOwnValue (movedIn));
    constexpr double far = std::numeric_limits<double>::max();
    EXPECT_TRUE (playsAsBeforeWhereBothLie (trimmed, movedIn, { { Curve::pitch, -far, far } }));

    startOutTo (w, right, 3.2387);
    const auto out = stored (w, right);
    ASSERT_NEAR (out.startBeat, 3.2387, 0.01);
    EXPECT_TRUE (startOnItsOwnValue (out));
    EXPECT_TRUE (playsAsBeforeWhereBothLie (movedIn, out, { { Curve::pitch, -far, far } }));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (out));
}
} // namespace
