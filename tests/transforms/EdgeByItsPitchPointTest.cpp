#include "tests/transforms/WhatPlays.h"

#include <cmath>
#include <limits>

// An edge moved by the pitch curve's first or last point (the pencil with Alt and Ctrl held, the
// point keeping its height) or by the segment beside it: every curve plays what it played wherever
// the note still lies, read every hundredth of a beat, but the pitch curve over the stretch the
// moved point bends (from the point beside it to the edge) and on to the next point of a pitch
// wave beyond that. Moved in, it is the roll's own trim to that edge and then the point's move;
// moved out, every region stays at its beats, as a trim out leaves it, and each end on a point.
namespace
{
using namespace entrypoints;

double beatOf (const NoteData& n, double t) { return n.startBeat + t * n.lengthBeats; }

// Bent pitch points on a note of ten beats, off any pattern.
PointList bentPitch()
{
    return { pt (0.0, 0.0, 0.0, 0.0, 0.06, 0.4),      pt (0.27, 1.3, -0.05, 0.2, 0.05, -0.2), pt (0.58, 0.6, -0.07, -0.3, 0.07, 0.3),
             pt (0.81, 1.1, -0.04, 0.1, 0.04, -0.1), pt (1.0, 0.2, -0.05, 0.3, 0.0, 0.0) };
}

PointList bentPressure()
{
    return handled ({ { 0.0, 0.3 }, { 0.2, 0.42 }, { 0.37, 0.55 }, { 0.61, 0.47 }, { 0.78, 0.63 }, { 1.0, 0.45 } }, 2.0);
}

// The notes the cases start from.
enum class Start
{
    wholeWaves,         // a note on beats 1..11, a pitch LFO over its whole curve and a pressure LFO inside
    leftOfACut,         // the left piece of a cut through short pitch and pressure waves
    rightOfACut,        // the right piece of it
    recorded,           // a recorded-like bend, a pitch LFO over its second half
    recordedLeftOfACut, // the left piece of a cut through it
};

// A bend as a controller records it: a point every tenth of a beat or so.
PointList recordedBend (int count)
{
    PointList curve;
    for (int i = 0; i < count; ++i)
    {
        const double t = i == count - 1 ? 1.0 : (i + 0.13 * std::sin (i * 2.1)) / (count - 1.0);
        const double v = 1.1 * std::sin (t * 5.3) + 0.3 * std::sin (t * 17.0 + 0.4);
        curve.push_back (pt (std::max (0.0, t), v));
    }
    return curve;
}

int noteFor (EntryWorld& w, Start start)
{
    w.roll->view.horizontalZoom = 4.0f;
    if (start == Start::wholeWaves)
    {
        auto n = makeNote (60, 1.0, 10.0);
        n.pitchPoints = bentPitch();
        n.pressurePoints = bentPressure();
        n.pressureEdited = true;
        const int id = w.add (n);
        layLfo (w, id, Curve::pitch, 0, 4, { 0.7, 3.3, true, true });
        layLfo (w, id, Curve::pressure, 1, 5, { 2.3, 2.7 });
        return id;
    }
    if (start == Start::recorded || start == Start::recordedLeftOfACut)
    {
        // Well inside the view, where a drag along the row scrolls nothing.
        w.roll->view.horizontalZoom = 8.0f;
        auto n = makeNote (66, 1.3, 4.2);
        n.pitchPoints = recordedBend (43);
        n.pressurePoints = bentPressure();
        n.pressureEdited = true;
        const int id = w.add (n);
        layLfo (w, id, Curve::pitch, 13, 42, { 0.6, 1.7, true });
        layLfo (w, id, Curve::pressure, 1, 5, { 2.3, 2.7 });
        if (start == Start::recorded)
            return id;
        cutDownThrough (w, 3.4637, w.roll->noteToY (n.noteNumber + 4) - 15.0f, w.roll->noteToY (n.noteNumber) + w.roll->getRowHeight() + 15.0f,
                        altHeld);
        for (const auto& piece : w.store.getNotes())
            if (piece.startBeat < 2.0)
                return piece.id;
        return -1;
    }
    // A wave of few cycles cut a little inside its ends leaves parts with one or two wave points.
    auto n = makeNote (60, 1.0, 12.0);
    n.pitchPoints = handled ({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.3, 1.6 }, { 0.35, 1.9 }, { 0.5, 2.5 }, { 0.65, 2.2 }, { 0.7, 1.8 }, { 0.75, 1.5 }, { 1.0, 0.0 } },
                             30.0);
    n.pressurePoints = bentPressure();
    n.pressureEdited = true;
    const int id = w.add (n);
    layLfo (w, id, Curve::pitch, 4, 8, { 0.9, 0.37, true });
    layLfo (w, id, Curve::pressure, 2, 5, { 2.3, 0.41 });
    const double cut = start == Start::leftOfACut ? 7.9311 : 12.4537;
    cutDownThrough (w, cut, w.roll->noteToY (n.noteNumber + 4) - 15.0f, w.roll->noteToY (n.noteNumber) + w.roll->getRowHeight() + 15.0f,
                    altHeld);
    for (const auto& piece : w.store.getNotes())
        if ((piece.startBeat < 2.0) == (start == Start::leftOfACut))
            return piece.id;
    return -1;
}

// What the pencil takes the edge by.
enum class Grip
{
    firstPoint,
    lastPoint,
    lastSegment
};

struct EdgeMove
{
    const char* name;
    Start start;
    Grip grip;
    double beats; // how far the edge goes (out for an end: right)
};

const EdgeMove edgeMoves[] = {
    { "WholeWaveEndInHalfABeat", Start::wholeWaves, Grip::lastPoint, -0.5 },
    { "WholeWaveEndInAThird", Start::wholeWaves, Grip::lastPoint, -0.33 },
    { "WholeWaveEndOut", Start::wholeWaves, Grip::lastPoint, 0.43 },
    { "WholeWaveStartIn", Start::wholeWaves, Grip::firstPoint, 0.37 },
    { "WholeWaveStartOut", Start::wholeWaves, Grip::firstPoint, -0.61 },
    { "WholeWaveLastSegmentOut", Start::wholeWaves, Grip::lastSegment, 0.29 },
    { "LeftPieceEndOut", Start::leftOfACut, Grip::lastPoint, 0.13 },
    { "LeftPieceEndFarOut", Start::leftOfACut, Grip::lastPoint, 0.51 },
    { "LeftPieceEndIn", Start::leftOfACut, Grip::lastPoint, -0.13 },
    { "LeftPieceLastSegmentOut", Start::leftOfACut, Grip::lastSegment, 0.17 },
    { "RecordedEndInHalfABeat", Start::recorded, Grip::lastPoint, -0.5 },
    { "RecordedEndInAThird", Start::recorded, Grip::lastPoint, -0.33 },
    { "RecordedEndOut", Start::recorded, Grip::lastPoint, 0.13 },
    { "RecordedLeftPieceEndOut", Start::recordedLeftOfACut, Grip::lastPoint, 0.13 },
    { "RecordedLeftPieceEndIn", Start::recordedLeftOfACut, Grip::lastPoint, -0.13 },
    { "RecordedLeftPieceEndFarIn", Start::recordedLeftOfACut, Grip::lastPoint, -0.5 },
    { "RightPieceStartOut", Start::rightOfACut, Grip::firstPoint, -0.13 },
    { "RightPieceStartIn", Start::rightOfACut, Grip::firstPoint, 0.21 },
};

// The stretch of the pitch curve the move bends, in beats: from the edge (as pressed or moved,
// whichever lies inside) to the pressed curve's last point before it (the first after it, for the
// start) other than the moved ones, and on to the next point of a pitch wave of either note.
std::pair<double, double> bentStretch (const NoteData& before, const NoteData& after, bool start, size_t moved)
{
    const auto& curve = before.pitchPoints;
    const double edge = start ? std::max (before.startBeat, after.startBeat)
                              : std::min (before.startBeat + before.lengthBeats, after.startBeat + after.lengthBeats);
    double inner = edge;
    if (start)
    {
        for (size_t i = moved; i < curve.size(); ++i)
            if (beatOf (before, curve[i].time) > edge)
            {
                inner = beatOf (before, curve[i].time);
                break;
            }
    }
    else
    {
        for (size_t i = curve.size() - moved; i-- > 0;)
            if (beatOf (before, curve[i].time) < edge)
            {
                inner = beatOf (before, curve[i].time);
                break;
            }
    }
    double reach = inner;
    for (const auto* n : { &before, &after })
        for (const auto& r : n->pitchLfos)
        {
            double next = start ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
            for (const auto& p : r.generatedPoints)
                if (const double b = beatOf (*n, p.time); start ? (b > inner && b < next) : (b < inner && b > next))
                    next = b;
            if (start ? next != std::numeric_limits<double>::max() : next != -std::numeric_limits<double>::max())
                reach = start ? std::max (reach, next) : std::min (reach, next);
        }
    constexpr double far = std::numeric_limits<double>::max();
    return start ? std::pair { -far, reach } : std::pair { reach, far };
}

// Every hundredth of a beat where both notes lie, a little off each, clear of the turns.
::testing::AssertionResult playsTheSameWhereBothLie (const NoteData& before, const NoteData& after, std::pair<double, double> bent)
{
    const double from = std::max (before.startBeat, after.startBeat);
    const double to = std::min (before.startBeat + before.lengthBeats, after.startBeat + after.lengthBeats);
    std::vector<double> turns;
    for (const auto* n : { &before, &after })
        for (const double t : turnsOf (*n))
            turns.push_back (beatOf (*n, t));
    std::sort (turns.begin(), turns.end());
    for (const auto c : everyCurve)
    {
        const double allowance = playTolerance + std::max (layingAllowance (before, c), layingAllowance (after, c));
        for (double beat = from + 0.0031; beat < to; beat += 0.01)
        {
            if (nearATurn (turns, beat, 1.0e-6) || (c == Curve::pitch && beat >= bent.first && beat <= bent.second))
                continue;
            const double was = exactlyPlays (before, c, beat), now = exactlyPlays (after, c, beat);
            if (! (std::abs (was - now) <= allowance))
                return ::testing::AssertionFailure() << describe (after) << " plays " << now << " on its " << nameOf (c) << " curve at beat "
                                                     << beat << ", where it played " << was << "\n"
                                                     << dumpOf ({ before, after });
        }
    }
    return ::testing::AssertionSuccess();
}

// Every pitch region's ends, and every lane region's ends but those at a cut of its wave (which
// lie on their own points or on none), lie on points of their curves holding their times.
::testing::AssertionResult everyEndOnAPoint (const NoteData& n)
{
    const auto onAPoint = [] (const PointList& curve, double t, uint32_t key)
    {
        const auto found = std::find_if (curve.begin(), curve.end(), [key] (const PitchPoint& p) { return p.key == key; });
        return key != 0 && found != curve.end() && std::abs (found->time - t) <= 1.0e-9;
    };
    for (const auto& r : n.pitchLfos)
        if (! onAPoint (n.pitchPoints, r.t0, r.pointKey0) || ! onAPoint (n.pitchPoints, r.t1, r.pointKey1))
            return ::testing::AssertionFailure() << describe (n) << ": a pitch region over " << r.t0 << ".." << r.t1 << " lies on no point";
    for (const auto& r : n.exprLfos)
        if ((r.waveBefore == 0.0 && ! onAPoint (n.expressionPoints (r.type), r.t0, r.pointKey0))
            || (r.waveAfter == 0.0 && ! onAPoint (n.expressionPoints (r.type), r.t1, r.pointKey1)))
            return ::testing::AssertionFailure() << describe (n) << ": a lane region over " << r.t0 << ".." << r.t1 << " lies on no point";
    return ::testing::AssertionSuccess();
}

class AnEdgeMovedByItsPitchPoint : public ::testing::TestWithParam<const EdgeMove*>
{
};

// The case's note as pressed, and what the case's drag (in `moves` moves) leaves of it.
struct Dragged
{
    NoteData pressed, moved;
};

Dragged dragTheEdge (EntryWorld& w, int id, const EdgeMove& c, int moves)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto pressed = stored (w, id);
    const auto& points = pressed.pitchPoints;
    const auto& point = c.grip == Grip::firstPoint ? points.front() : points.back();
    const double t = c.grip == Grip::lastSegment ? points.back().time - (points.back().time - points[points.size() - 2].time) / 3.0 : point.time;
    const auto from = c.grip == Grip::lastSegment ? placeOnNote (w, pressed, t) : pitchPointPlace (w, pressed, point);
    leftDrag (w, from, { from.x + pixelsFor (w, c.beats), from.y }, altHeld | ctrlHeld, moves);
    return { pressed, stored (w, id) };
}

TEST_P (AnEdgeMovedByItsPitchPoint, KeepsWhatPlaysWhereTheNoteStillLies)
{
    const auto& c = *GetParam();
    EntryWorld w;
    const int id = noteFor (w, c.start);
    ASSERT_GE (id, 0);
    ASSERT_EQ (stored (w, id).pitchLfos.size(), 1u);
    const bool start = c.grip == Grip::firstPoint;
    const auto [pressed, moved] = dragTheEdge (w, id, c, 3);
    ASSERT_NEAR (start ? moved.startBeat : moved.startBeat + moved.lengthBeats, beatOf (pressed, start ? 0.0 : 1.0) + c.beats, 0.01)
        << "the edge moved";

    // The point the user moved is the one at the edge, in or out.
    EXPECT_EQ ((start ? moved.pitchPoints.front() : moved.pitchPoints.back()).key,
               (start ? pressed.pitchPoints.front() : pressed.pitchPoints.back()).key);
    EXPECT_TRUE (playsTheSameWhereBothLie (pressed, moved, bentStretch (pressed, moved, start, c.grip == Grip::lastSegment ? 2 : 1)));
    EXPECT_TRUE (everyEndOnAPoint (moved));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (moved));

    // "Edit LFO..." finds the pitch region's points: applied as it opens, it lays the region
    // again where it lies.
    ASSERT_TRUE (editLfoUnchanged (w, id, Curve::pitch));
    const auto edited = stored (w, id);
    ASSERT_EQ (edited.pitchLfos.size(), 1u);
    EXPECT_NEAR (edited.pitchLfos.front().t0, moved.pitchLfos.front().t0, 1.0e-9);
    EXPECT_NEAR (edited.pitchLfos.front().t1, moved.pitchLfos.front().t1, 1.0e-9);
    EXPECT_TRUE (playsTheSameWhereBothLie (moved, edited, { 0.0, 0.0 }));

    // The same drag in one move leaves the same note.
    EntryWorld once;
    const int twin = noteFor (once, c.start);
    ASSERT_GE (twin, 0);
    const auto inOneMove = dragTheEdge (once, twin, c, 1).moved;
    EXPECT_EQ (inOneMove.pitchPoints.size(), moved.pitchPoints.size());
    EXPECT_TRUE (playsAsBefore (moved, inOneMove));
}

INSTANTIATE_TEST_SUITE_P (Table, AnEdgeMovedByItsPitchPoint, ::testing::ValuesIn (pointersTo (edgeMoves)),
                          [] (const ::testing::TestParamInfo<const EdgeMove*>& row) { return std::string (row.param->name); });
} // namespace
