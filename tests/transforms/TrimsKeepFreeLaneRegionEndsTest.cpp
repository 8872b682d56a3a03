#include "tests/transforms/WhatPlays.h"
#include "tests/support/SelectedPoints.h"

// A lane LFO region whose end lies on no point (its point deleted) on a lane curve with points only
// at the note's edges: a trim leaves that curve as it was in the note's time, yet the region's free
// end keeps its beat and its wave plays on where it played. Through the roll: the end's edge
// trimmed with the pencil, or moved by the pitch curve's last point (Alt and Ctrl held).
namespace
{
using namespace entrypoints;

// How the note's end moves.
enum class By
{
    edge,
    lastPitchPoint
};

struct FreeEndTrim
{
    const char* name;
    By by;
    double toBeat;
};

const FreeEndTrim freeEndTrims[] = {
    { "EndTrimmedIn", By::edge, 10.75 },
    { "EndTrimmedOut", By::edge, 14.25 },
    { "LastPitchPointIn", By::lastPitchPoint, 11.3137 },
    { "LastPitchPointOut", By::lastPitchPoint, 13.6219 },
};

class ATrimBesideAFreeLaneRegionEnd : public ::testing::TestWithParam<const FreeEndTrim*>
{
};

TEST_P (ATrimBesideAFreeLaneRegionEnd, KeepsItsWaveWhereTheNoteStillLies)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 1.0, 12.0);
    n.pitchPoints = { pt (0.0, 0.23), pt (0.47, 1.31), pt (1.0, 0.0) };
    n.panPoints = { pt (0.0, 0.5), pt (0.8153, 0.62), pt (1.0, 0.5) };
    n.panEdited = true;
    const int id = w.add (n);
    layLfo (w, id, Curve::pan, 0, 1, { 2.1, 2.7 });

    // The region's end point deleted from the lane's point menu: the end stays, on no point.
    {
        const auto laid = stored (w, id);
        ASSERT_EQ (laid.exprLfos.size(), 1u);
        selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 1 });
        w.rightClick (lanePointPlace (w, laid, laid.panPoints[1]));
        ASSERT_TRUE (w.choose (1)) << "the point menu offers Delete";
        drainMessages();
    }
    const auto pressed = stored (w, id);
    ASSERT_EQ (pressed.panPoints.size(), 2u) << "only the edges' points are left";
    ASSERT_EQ (pressed.exprLfos.size(), 1u);
    const auto& region = pressed.exprLfos.front();
    ASSERT_EQ (region.pointKey1, 0u) << "the region's end lies on no point";
    ASSERT_GT (region.t1, 0.5);
    ASSERT_LT (region.t1, 0.95);

    if (c.by == By::edge)
    {
        w.roll->lane.selectedLanePointKeys.clear();
        focus (w, id, laneFor (Curve::pan));
        const auto from = edgeOf (w, pressed, false);
        leftDrag (w, from, { w.roll->beatToX (c.toBeat), from.y }, 0, 3);
    }
    else
    {
        focus (w, id, ExpressionLaneState::pressure);
        const auto from = pitchPointPlace (w, pressed, pressed.pitchPoints.back());
        leftDrag (w, from, { from.x + pixelsFor (w, c.toBeat - 13.0), from.y }, altHeld | ctrlHeld, 3);
    }
    const auto moved = stored (w, id);
    ASSERT_NEAR (moved.startBeat + moved.lengthBeats, c.toBeat, 0.01) << "the end moved";
    ASSERT_EQ (moved.startBeat, pressed.startBeat);

    // The lanes play what they played; the pitch curve up to its point before the end (a point moved
    // with the edge bends it anew from there).
    const std::vector<Stretch> bent { { Curve::pitch, pressed.startBeat + pressed.pitchPoints[1].time * pressed.lengthBeats, c.toBeat + 1.0 } };
    EXPECT_TRUE (playsAsBeforeWhereBothLie (pressed, moved, bent));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (moved));
}

INSTANTIATE_TEST_SUITE_P (Table, ATrimBesideAFreeLaneRegionEnd, ::testing::ValuesIn (pointersTo (freeEndTrims)),
                          [] (const ::testing::TestParamInfo<const FreeEndTrim*>& row) { return std::string (row.param->name); });
} // namespace
