#include "tests/transforms/WhatPlays.h"

#include <cmath>
#include <optional>

// An edge moved by the pitch curve's first or last point is a trim: where the note still lies,
// every curve plays what it played, a pitch part of a cut wave included (it keeps its beats, as a
// trim leaves it, its wave where it lay); the point moved with the edge
// changes what plays only where it bends the curve, from the edge to the next point (and a wave
// over that stretch, to its own turn beyond it). All through the pencil on the roll, Alt and Ctrl
// held so the point goes where the pointer goes.
namespace
{
using namespace entrypoints;

// A note on beats 1..13 with bent pitch and pressure curves, an LFO on each (the pitch region
// over beats 4..10, 3.7 cycles), cut with Alt at beat 7.855 through both regions.
struct CutNote
{
    int left = -1, right = -1;
};

CutNote cutNoteWithParts (EntryWorld& w)
{
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 1.0, 12.0);
    n.pitchPoints = handled ({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.3, 1.6 }, { 0.35, 1.9 }, { 0.5, 2.5 }, { 0.65, 2.2 }, { 0.7, 1.8 }, { 0.75, 1.5 }, { 1.0, 0.0 } },
                             30.0);
    n.pressurePoints = handled ({ { 0.0, 0.3 }, { 0.2, 0.42 }, { 0.29, 0.55 }, { 0.46, 0.47 }, { 0.57, 0.63 }, { 0.71, 0.52 }, { 0.85, 0.58 }, { 1.0, 0.45 } },
                               2.0);
    n.pressureEdited = true;
    const int id = w.add (n);
    layLfo (w, id, Curve::pitch, 1, 7, { 0.8, 3.7 });
    layLfo (w, id, Curve::pressure, 1, 6, { 2.3, 2.7 });
    cutDownThrough (w, 7.855, w.roll->noteToY (n.noteNumber + 4) - 15.0f, w.roll->noteToY (n.noteNumber) + w.roll->getRowHeight() + 15.0f,
                    altHeld);
    CutNote cut;
    for (const auto& piece : w.store.getNotes())
        (piece.startBeat < 2.0 ? cut.left : cut.right) = piece.id;
    return cut;
}

double beatOf (const NoteData& n, double t) { return n.startBeat + t * n.lengthBeats; }

// Where the points moved with the edge (`moved` of them from it) stop bending the curve: the next
// point's beat in the note before and after, and beyond it, the next turn of a pitch wave over it.
double bentUpTo (const NoteData& before, const NoteData& after, bool start, size_t moved)
{
    const auto neighbour = [start, moved] (const NoteData& n)
    { return beatOf (n, n.pitchPoints[start ? moved : n.pitchPoints.size() - 1 - moved].time); };
    double edge = start ? std::max (neighbour (before), neighbour (after)) : std::min (neighbour (before), neighbour (after));
    for (const auto* n : { &before, &after })
    {
        double turn = edge;
        for (const auto& r : n->pitchLfos)
            for (const auto& p : r.generatedPoints)
            {
                const double b = beatOf (*n, p.time);
                if (start ? (b >= edge && (turn == edge || b < turn)) : (b <= edge && (turn == edge || b > turn)))
                    turn = b;
            }
        edge = turn;
    }
    return edge;
}

// `after` plays on every curve what `before` played over [from, to] (the pitch curve only from
// `pitchFrom` to `pitchTo`), sampled off the instants where either turns.
::testing::AssertionResult playsTheSame (const NoteData& before, const NoteData& after, double from, double to, double pitchFrom, double pitchTo)
{
    std::vector<double> turns;
    for (const auto* n : { &before, &after })
        for (const double t : turnsOf (*n))
            turns.push_back (beatOf (*n, t));
    std::sort (turns.begin(), turns.end());
    for (const auto c : everyCurve)
    {
        const double allowance = playTolerance + std::max (layingAllowance (before, c), layingAllowance (after, c));
        const double lo = c == Curve::pitch ? pitchFrom : from, hi = c == Curve::pitch ? pitchTo : to;
        for (const double beat : samplesBetween (lo, hi, 600, turns, 1.0e-6))
        {
            const double was = exactlyPlays (before, c, beat), now = exactlyPlays (after, c, beat);
            if (! (std::abs (was - now) <= allowance))
                return ::testing::AssertionFailure() << describe (after) << " plays " << now << " on its " << nameOf (c) << " curve at beat "
                                                     << beat << ", where it played " << was;
        }
    }
    return ::testing::AssertionSuccess();
}

// What the pencil takes the edge by: its point, or the segment from it (both its points move).
enum class Grip
{
    point,
    segment
};

struct EdgeByAPoint
{
    const char* name;
    bool rightPiece; // its first point moves its start; else the left piece's last point its end
    Grip grip;
    double toBeat;
};

const EdgeByAPoint edgesByAPoint[] = {
    { "RightPieceStartOut", true, Grip::point, 7.4853 },
    { "RightPieceStartFarOut", true, Grip::point, 6.2171 },
    { "RightPieceStartIn", true, Grip::point, 8.2137 },
    { "LeftPieceEndOut", false, Grip::point, 8.2311 },
    { "LeftPieceEndIn", false, Grip::point, 7.4129 },
    { "RightPieceFirstSegmentOut", true, Grip::segment, 7.5313 },
    { "LeftPieceLastSegmentOut", false, Grip::segment, 8.3917 },
};

class AnEdgeMovedByItsPoint : public ::testing::TestWithParam<const EdgeByAPoint*>
{
};

TEST_P (AnEdgeMovedByItsPoint, KeepsWhatPlaysWhereTheNoteStillLies)
{
    const auto& c = *GetParam();
    EntryWorld w;
    const auto cut = cutNoteWithParts (w);
    ASSERT_TRUE (cut.left >= 0 && cut.right >= 0) << "the note was cut";
    const int id = c.rightPiece ? cut.right : cut.left;
    focus (w, id, ExpressionLaneState::pressure);
    const auto pressed = stored (w, id);
    ASSERT_EQ (pressed.pitchLfos.size(), 1u);
    ASSERT_NE (c.rightPiece ? pressed.pitchLfos.front().waveBefore : pressed.pitchLfos.front().waveAfter, 0.0) << "a part at the cut";

    const auto& points = pressed.pitchPoints;
    const auto& point = c.rightPiece ? points.front() : points.back();
    const double edge = beatOf (pressed, point.time);
    // The segment pressed a third of the way along from its end point.
    const double t = c.rightPiece ? points[0].time + (points[1].time - points[0].time) / 3.0
                                  : points.back().time - (points.back().time - points[points.size() - 2].time) / 3.0;
    const auto from = c.grip == Grip::segment ? placeOnNote (w, pressed, t) : pitchPointPlace (w, pressed, point);
    leftDrag (w, from, { from.x + pixelsFor (w, c.toBeat - edge), from.y }, altHeld | ctrlHeld, 3);
    const auto moved = stored (w, id);
    ASSERT_NEAR (c.rightPiece ? moved.startBeat : moved.startBeat + moved.lengthBeats, c.toBeat, 0.01) << "the edge moved";
    ASSERT_EQ (moved.pitchLfos.size(), 1u);

    const double lo = std::max (pressed.startBeat, moved.startBeat);
    const double hi = std::min (pressed.startBeat + pressed.lengthBeats, moved.startBeat + moved.lengthBeats);
    const double bent = bentUpTo (pressed, moved, c.rightPiece, c.grip == Grip::point ? 1 : 2);
    EXPECT_TRUE (playsTheSame (pressed, moved, lo, hi, c.rightPiece ? bent : lo, c.rightPiece ? hi : bent));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (moved));

    // Laid again from what it keeps ("Edit LFO..." applied as it opens), it plays that still.
    ASSERT_TRUE (editLfoUnchanged (w, id, Curve::pitch));
    EXPECT_TRUE (playsTheSame (moved, stored (w, id), moved.startBeat, moved.startBeat + moved.lengthBeats, moved.startBeat,
                               moved.startBeat + moved.lengthBeats));
}

INSTANTIATE_TEST_SUITE_P (Table, AnEdgeMovedByItsPoint, ::testing::ValuesIn (pointersTo (edgesByAPoint)),
                          [] (const ::testing::TestParamInfo<const EdgeByAPoint*>& row) { return std::string (row.param->name); });
} // namespace
