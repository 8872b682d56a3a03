#include "tests/transforms/WhatPlays.h"

#include "tests/support/SelectedPoints.h"
#include "pianoroll/interaction/PencilPress.h"

// The roll's trim of a note (the pencil on its start or end, on the grid or free of it with Alt)
// changes nothing that plays where the note still lies, on every curve, also where an LFO wave
// lies over the note's edge on no point of the curve: the end point a bent note gets when its
// length changes holds what the curve beneath holds there, never the wave over it, so the curve
// the wave rides stays as it was; and a lane region beyond its curve's first or last point, cut
// short by the trim, lies on a point of its own beside a point of the drawn curve at the edge,
// which holds the curve's value there as it held it.
namespace
{
using namespace entrypoints;

// Bent pitch points on a note of ten beats from beat 1, off any pattern, the first clear of the
// note's start (where the pencil takes it).
PointList bentPitch()
{
    return { pt (0.04, 0.3, 0.0, 0.0, 0.06, 0.4),     pt (0.27, 1.3, -0.05, 0.2, 0.05, -0.2), pt (0.58, 0.6, -0.07, -0.3, 0.07, 0.3),
             pt (0.81, 1.1, -0.04, 0.1, 0.04, -0.1), pt (1.0, 0.2, -0.05, 0.3, 0.0, 0.0) };
}

// Where the pencil takes the note's start or end for a trim, as it decides its presses: near the
// edge, off the curve's points.
juce::Point<float> trimPlace (const EntryWorld& w, const NoteData& note, bool fromStart)
{
    const auto notes = w.store.getNotes();
    const auto view = w.roll->viewValues();
    const float edgeX = w.roll->beatToX (fromStart ? note.startBeat : note.startBeat + note.lengthBeats);
    const float rowY = w.roll->noteToY (note.noteNumber) + 0.5f * w.roll->getRowHeight();
    for (const float inward : { 1.0f, 2.0f, 3.0f, 0.0f, 5.0f, -1.0f, -2.0f })
        for (const float dy : { 0.0f, 4.0f, -4.0f, 8.0f, -8.0f, 12.0f, -12.0f })
        {
            const juce::Point<float> at (edgeX + (fromStart ? inward : -inward), rowY + dy);
            const auto e = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at);
            const auto press = decidePencilPress (notes, view, w.roll->selection, e, {});
            if (press.noteId == note.id && press.kind == (fromStart ? PencilPress::startTrim : PencilPress::endTrim))
                return at;
        }
    ADD_FAILURE() << "the pencil finds no " << (fromStart ? "start" : "end") << " to trim";
    return {};
}

struct EdgeTrim
{
    const char* name;
    bool fromStart;
    double toBeat; // where the edge is released
    int mods;      // held through the drag
};

// The note lies on beats 1..11, its wave from beat 3.7 to its end.
const EdgeTrim besideAWaveOverTheEnd[] = {
    { "StartInOnTheGrid", true, 2.25, 0 },
    { "StartOutWithAlt", true, 0.63, altHeld },
    { "StartIntoTheWaveWithAlt", true, 5.37, altHeld },
};

class ATrimBesideAWaveOverTheEnd : public ::testing::TestWithParam<const EdgeTrim*>
{
};

// The pitch LFO over points 1..4, point 4 (at the note's end) double clicked away after: the wave ends at the
// note's end on no point, the curve short of it. A trim of the start changes the note's length,
// which gives the curve an end point.
TEST_P (ATrimBesideAWaveOverTheEnd, KeepsWhatPlaysWhereTheNoteStillLies)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 10.0, bentPitch());
    layLfo (w, id, Curve::pitch, 1, 4, { 0.7, 3.3 });
    // A double click on point 4 takes it away.
    focus (w, id, ExpressionLaneState::pressure);
    const auto laid = stored (w, id);
    const auto at = pitchPointPlace (w, laid, laid.pitchPoints[4]);
    auto click = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at);
    click.clicks = 2;
    w.roll->pointerDown (click);
    w.roll->pointerUp (click);
    drainMessages();
    focus (w, id, ExpressionLaneState::pressure);
    const auto pressed = stored (w, id);
    ASSERT_EQ (pressed.pitchLfos.size(), 1u);
    ASSERT_EQ (pressed.pitchLfos.front().t1, 1.0);
    ASSERT_EQ (pressed.pitchLfos.front().pointKey1, 0u) << "the wave ends on no point";
    ASSERT_LT (pressed.pitchPoints.back().time, 0.99) << "the curve ends short of the note";

    const auto from = trimPlace (w, pressed, c.fromStart);
    leftDrag (w, from, { w.roll->beatToX (c.toBeat), from.y }, c.mods, 3);
    const auto trimmed = stored (w, id);
    ASSERT_NEAR (trimmed.startBeat, c.toBeat, 0.01) << "the start moved";
    ASSERT_NEAR (trimmed.pitchPoints.back().time, 1.0, 1.0e-12) << "the curve got its end point";
    EXPECT_TRUE (playsAsBeforeWhereBothLie (pressed, trimmed));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (trimmed));
}

INSTANTIATE_TEST_SUITE_P (Table, ATrimBesideAWaveOverTheEnd, ::testing::ValuesIn (pointersTo (besideAWaveOverTheEnd)),
                          [] (const ::testing::TestParamInfo<const EdgeTrim*>& row) { return std::string (row.param->name); });

// A pan curve whose points lie off the note's edges, bent about its middle points.
PointList panOffTheEdges()
{
    return { pt (0.13, 0.42), pt (0.39, 0.61), pt (0.52, 0.47, -0.06, 0.07, 0.06, -0.07), pt (0.66, 0.55, -0.05, -0.08, 0.05, 0.08),
             pt (0.81, 0.44), pt (0.94, 0.58) };
}

struct LaneRegionTrim
{
    const char* name;
    bool fromStart;
    int from, to;  // the points the LFO is laid over, then deleted
    double toTime; // where the edge is released, in the note's time as pressed
};

// The region lies before the curve's first point or after its last; the edge is taken into it.
const LaneRegionTrim laneRegionsBeyondTheCurve[] = {
    { "StartIntoARegionBeforeTheCurve", true, 0, 1, 0.2137 },
    { "EndIntoARegionAfterTheCurve", false, 4, 5, 0.8819 },
};

class ALaneRegionBeyondItsCurveTrimmedInto : public ::testing::TestWithParam<const LaneRegionTrim*>
{
};

TEST_P (ALaneRegionBeyondItsCurveTrimmedInto, KeepsWhatTheCurvePlaysBesideIt)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pan, 1.0, 12.0, panOffTheEdges());
    layLfo (w, id, Curve::pan, c.from, c.to, { 2.1, 2.7 });
    // Its points deleted from the lane's point menu: the region stays where it lay, on no point.
    {
        const auto laid = stored (w, id);
        ASSERT_EQ (laid.exprLfos.size(), 1u);
        focus (w, id, laneFor (Curve::pan));
        selectLanePoints (w.roll->lane, w.store, id, { c.from, c.to });
        w.rightClick (lanePointPlace (w, laid, laid.panPoints[(size_t) c.from]));
        ASSERT_TRUE (w.choose (1)) << "the point menu offers Delete";
        drainMessages();
    }
    const auto pressed = stored (w, id);
    ASSERT_EQ (pressed.exprLfos.size(), 1u);
    const auto& region = pressed.exprLfos.front();
    ASSERT_TRUE (c.fromStart ? region.t1 < pressed.panPoints.front().time : region.t0 > pressed.panPoints.back().time)
        << "the region lies beyond the curve";

    w.roll->lane.selectedLanePointKeys.clear();
    focus (w, id, laneFor (Curve::pan));
    const auto from = trimPlace (w, pressed, c.fromStart);
    const double toBeat = pressed.startBeat + c.toTime * pressed.lengthBeats;
    leftDrag (w, from, { w.roll->beatToX (toBeat), from.y }, altHeld, 3);
    const auto trimmed = stored (w, id);
    ASSERT_NEAR (c.fromStart ? trimmed.startBeat : trimmed.startBeat + trimmed.lengthBeats, toBeat, 0.01) << "the edge moved";
    ASSERT_EQ (trimmed.exprLfos.size(), 1u);
    EXPECT_NE (c.fromStart ? trimmed.exprLfos.front().waveBefore : trimmed.exprLfos.front().waveAfter, 0.0) << "a part of its wave";
    EXPECT_TRUE (playsAsBeforeWhereBothLie (pressed, trimmed));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (trimmed));
}

INSTANTIATE_TEST_SUITE_P (Table, ALaneRegionBeyondItsCurveTrimmedInto, ::testing::ValuesIn (pointersTo (laneRegionsBeyondTheCurve)),
                          [] (const ::testing::TestParamInfo<const LaneRegionTrim*>& row) { return std::string (row.param->name); });

// The right piece of a cut through a pressure LFO, the drawn curve's point at its start deleted from
// the lane's point menu: the part's own point there is all the curve holds at the start, and the
// curve runs from it to its next point. A trim of the start out takes that point off the edge,
// where it still shapes the curve: it stays, as the curve's own.
TEST (ATrimOutBesideAPartsLoneOwnPoint, KeepsWhatTheLanePlays)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pressure, 1.0, 12.0,
                                   { pt (0.0, 0.38), pt (0.17, 0.52), pt (0.36, 0.44, -0.05, 0.06, 0.05, -0.06), pt (0.58, 0.61),
                                     pt (0.79, 0.47), pt (1.0, 0.55) });
    // At depth 0 the wave lays nothing: the curve beneath plays all along the region.
    layLfo (w, id, Curve::pressure, 1, 4, { 0.0, 2.7 });
    const auto whole = stored (w, id);
    cutDownThrough (w, whole, 6.25);
    const auto right = noteStartingAt (w, 6.25);
    ASSERT_TRUE (right.has_value());
    ASSERT_EQ (right->exprLfos.size(), 1u);
    const auto& curve = right->pressurePoints;
    int drawn = -1;
    for (int i = 0; i < (int) curve.size() && curve[(size_t) i].time == 0.0; ++i)
        if (curve[(size_t) i].key != right->exprLfos.front().pointKey0)
            drawn = i;
    ASSERT_GE (drawn, 0) << "the drawn curve's point at the cut";
    focus (w, right->id, ExpressionLaneState::pressure);
    selectLanePoints (w.roll->lane, w.store, right->id, { drawn });
    w.rightClick (lanePointPlace (w, *right, curve[(size_t) drawn]));
    ASSERT_TRUE (w.choose (1)) << "the point menu offers Delete";
    drainMessages();
    const auto pressed = stored (w, right->id);
    ASSERT_EQ (pressed.exprLfos.size(), 1u);
    ASSERT_EQ (pressed.pressurePoints.front().key, pressed.exprLfos.front().pointKey0) << "the part's own point begins the curve";
    ASSERT_GT (pressed.pressurePoints[1].time, 0.0) << "alone at the start";

    w.roll->lane.selectedLanePointKeys.clear();
    focus (w, pressed.id, ExpressionLaneState::pressure);
    const auto from = trimPlace (w, pressed, true);
    leftDrag (w, from, { w.roll->beatToX (5.63), from.y }, altHeld, 3);
    const auto trimmed = stored (w, pressed.id);
    ASSERT_NEAR (trimmed.startBeat, 5.63, 0.01) << "the start moved";
    EXPECT_TRUE (playsAsBeforeWhereBothLie (pressed, trimmed));
    EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (trimmed));
}
} // namespace
