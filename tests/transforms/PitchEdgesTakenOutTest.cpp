#include "tests/transforms/WhatPlays.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>
#include <limits>

// An edge moved out by the pitch curve's first or last point (the pencil with Alt and Ctrl held)
// is a trim: where the note still lies every curve plays what it played, but where the point moved
// bends the pitch curve otherwise, from the edge to the next point in (and a wave over that
// stretch, to its second turn beyond it). A whole wave that ended on the point stays where it
// lay; a wave over the stretch the point bends rides the curve as it now bends, and laid again it
// plays what it plays.
namespace
{
using namespace entrypoints;

// Bent pitch points on a note of ten beats, off any pattern.
PointList bentPitch()
{
    return { pt (0.0, 0.0, 0.0, 0.0, 0.06, 0.4),      pt (0.27, 1.3, -0.05, 0.2, 0.05, -0.2), pt (0.58, 0.6, -0.07, -0.3, 0.07, 0.3),
             pt (0.81, 1.1, -0.04, 0.1, 0.04, -0.1), pt (1.0, 0.2, -0.05, 0.3, 0.0, 0.0) };
}

// How the pitch LFO lies: over the whole note (its first and last points), or over points 1..3
// with point 3 deleted after, so that it ends on no point inside the last segment.
enum class Laid
{
    overTheWholeNote,
    endingInTheLastSegment
};

struct PointOut
{
    const char* name;
    bool first; // the first point takes the start out, else the last the end
    Laid laid;
    double beats; // how far the point is dragged
};

const PointOut pointsOut[] = {
    { "LastBesideAWaveEndingInItsSegment", false, Laid::endingInTheLastSegment, 1.37 },
    { "LastUnderAWholeNoteWave", false, Laid::overTheWholeNote, 1.37 },
    { "FirstUnderAWholeNoteWave", true, Laid::overTheWholeNote, -0.83 },
};

double beatOf (const NoteData& n, double t) { return n.startBeat + t * n.lengthBeats; }

// The stretch of the pitch curve the moved point bends, in beats: from the edge to the next point
// in, and on to the second turn beyond it of a wave of either note.
Stretch bentByThePoint (const NoteData& before, const NoteData& after, bool first)
{
    const auto& curve = before.pitchPoints;
    const double next = beatOf (before, curve[first ? 1 : curve.size() - 2].time);
    double reach = next;
    for (const auto* n : { &before, &after })
        for (const auto& r : n->pitchLfos)
        {
            std::vector<double> beyond;
            for (const auto& p : r.generatedPoints)
                if (const double b = beatOf (*n, p.time); first ? b > next : b < next)
                    beyond.push_back (b);
            if (beyond.size() >= 2)
                reach = first ? std::max (reach, beyond[1]) : std::min (reach, beyond[beyond.size() - 2]);
        }
    constexpr double far = std::numeric_limits<double>::max();
    return first ? Stretch { Curve::pitch, -far, reach } : Stretch { Curve::pitch, reach, far };
}

class AnEdgeTakenOutByItsPitchPoint : public ::testing::TestWithParam<const PointOut*>
{
};

TEST_P (AnEdgeTakenOutByItsPitchPoint, ChangesWhatPlaysOnlyWhereThePointBendsTheCurve)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 10.0, bentPitch());
    if (c.laid == Laid::overTheWholeNote)
    {
        layLfo (w, id, Curve::pitch, 0, 4, { 0.7, 3.3 });
    }
    else
    {
        layLfo (w, id, Curve::pitch, 1, 3, { 0.7, 3.3 });
        // "Delete" of the pitch point menu over point 3.
        focus (w, id, ExpressionLaneState::pressure);
        const auto laid = stored (w, id);
        selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, 3 } });
        w.rightClick (pitchPointPlace (w, laid, laid.pitchPoints[3]));
        ASSERT_TRUE (w.choose (PointMenuItem::deletePoints)) << "the pitch point menu offers Delete";
        drainMessages();
        ASSERT_NE (w.store.findNote (id), nullptr);
    }
    focus (w, id, ExpressionLaneState::pressure);
    const auto pressed = stored (w, id);
    ASSERT_EQ (pressed.pitchLfos.size(), 1u);
    const auto& region = pressed.pitchLfos.front();
    if (c.laid == Laid::endingInTheLastSegment)
    {
        const auto& curve = pressed.pitchPoints;
        ASSERT_EQ (curve.size(), 4u);
        ASSERT_TRUE (region.t1 > curve[2].time && region.t1 < curve[3].time && region.pointKey1 == 0u) << "the wave ends on no point";
    }

    const auto& point = c.first ? pressed.pitchPoints.front() : pressed.pitchPoints.back();
    const auto from = pitchPointPlace (w, pressed, point);
    leftDrag (w, from, { from.x + pixelsFor (w, c.beats), from.y }, altHeld | ctrlHeld, 3);
    const auto moved = stored (w, id);
    const double edge = c.first ? moved.startBeat : moved.startBeat + moved.lengthBeats;
    ASSERT_NEAR (edge, beatOf (pressed, c.first ? 0.0 : 1.0) + c.beats, 0.02) << "the edge moved";
    ASSERT_EQ (moved.pitchLfos.size(), 1u);

    // The wave keeps its beats, also an end that lay on the point.
    const auto& now = moved.pitchLfos.front();
    EXPECT_NEAR (beatOf (moved, now.t0), beatOf (pressed, region.t0), 1.0e-9);
    EXPECT_NEAR (beatOf (moved, now.t1), beatOf (pressed, region.t1), 1.0e-9);
    EXPECT_TRUE (playsAsBeforeWhereBothLie (pressed, moved, { bentByThePoint (pressed, moved, c.first) }));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (moved));
}

INSTANTIATE_TEST_SUITE_P (Table, AnEdgeTakenOutByItsPitchPoint, ::testing::ValuesIn (pointersTo (pointsOut)),
                          [] (const ::testing::TestParamInfo<const PointOut*>& row) { return std::string (row.param->name); });
} // namespace
