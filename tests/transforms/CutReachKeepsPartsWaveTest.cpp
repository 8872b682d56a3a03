#include "tests/transforms/WhatPlays.h"

#include <cmath>

// A grid cut a hair beside the point a region's end lies on, within the cut's reach: the reach
// drops that point and draws the region's end to the cut. The part the cut leaves keeps its
// wave: laid again (by the generator from what it keeps, and by "Edit LFO..." applied as it
// opens) it plays what it played, and the pieces play the whole, on the lanes and the pitch
// curve, under a rising speed and over a short steep region too.
namespace
{
using namespace entrypoints;

// A note on beats 1..13 (the cut's reach is 0.012 beat) whose curve has points at these beats;
// the region lies over points `from` and `to`.
struct ReachCase
{
    const char* name;
    Curve curve;
    std::vector<std::pair<double, double>> points; // (beat, value)
    int from, to;
    double cutBeat; // on the grid, a hair beside one of the region's end points
    double depth, cycles;
    bool speedRising = false;
};

const ReachCase reachCases[] = {
    // The start point .01 beat before the cut: the right piece's part starts at the cut.
    { "PressureStartJustBeforeTheCut", Curve::pressure, { { 1.0, 0.3 }, { 4.49, 0.17 }, { 5.73, 0.46 }, { 7.49, 0.88 }, { 13.0, 0.5 } }, 1, 3, 4.5, 1.7, 2.3 },
    // The end point .01 beat after the cut: the left piece's part ends at the cut.
    { "PanEndJustAfterTheCut", Curve::pan, { { 1.0, 0.5 }, { 6.38, 0.86 }, { 8.2, 0.41 }, { 9.51, 0.12 }, { 13.0, 0.4 } }, 1, 3, 9.5, 1.9, 3.3 },
    { "SlideStartWithARisingSpeed", Curve::slide, { { 1.0, 0.6 }, { 4.49, 0.21 }, { 6.1, 0.55 }, { 7.49, 0.93 }, { 13.0, 0.3 } }, 1, 3, 4.5, 1.4, 2.6, true },
    // The start point .01 beat after the cut: the reach draws the right piece's part out to the cut.
    { "PressureStartJustAfterTheCut", Curve::pressure, { { 1.0, 0.3 }, { 4.51, 0.17 }, { 5.73, 0.46 }, { 7.49, 0.88 }, { 13.0, 0.5 } }, 1, 3, 4.5, 1.7, 2.3 },
    // Half a beat rising most of the lane's range.
    { "PressureShortAndSteep", Curve::pressure, { { 1.0, 0.4 }, { 5.74, 0.08 }, { 6.27, 0.91 }, { 13.0, 0.5 } }, 1, 2, 5.75, 0.9, 1.3 },
    { "PitchStartJustBeforeTheCut", Curve::pitch, { { 1.0, 0.0 }, { 4.49, -1.3 }, { 5.73, 0.4 }, { 7.49, 2.7 }, { 13.0, 0.0 } }, 1, 3, 4.5, 0.8, 2.3 },
    { "PitchEndWithARisingSpeed", Curve::pitch, { { 1.0, 0.0 }, { 6.38, 2.2 }, { 8.2, -0.6 }, { 9.51, -2.9 }, { 13.0, 0.0 } }, 1, 3, 9.5, 0.7, 3.3, true },
    { "PitchShortAndSteep", Curve::pitch, { { 1.0, 0.0 }, { 5.74, -3.1 }, { 6.27, 3.4 }, { 13.0, 0.0 } }, 1, 2, 5.75, 0.6, 1.3 },
};

int noteWithCurve (EntryWorld& w, const ReachCase& c)
{
    PointList curve;
    for (const auto& [beat, value] : c.points)
        curve.push_back (pt ((beat - 1.0) / 12.0, value));
    return noteWithPoints (w, c.curve, 1.0, 12.0, curve);
}

class ACutWhoseReachDrawsInARegionsEnd : public ::testing::TestWithParam<const ReachCase*>
{
};

TEST_P (ACutWhoseReachDrawsInARegionsEnd, LeavesAPartThatPlaysWhatItPlayedLaidAgain)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithCurve (w, c);
    layLfo (w, id, c.curve, c.from, c.to, { c.depth, c.cycles, c.speedRising });
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_TRUE (partOf (whole, c.curve).has_value()) << "the LFO lies on the curve";
    const auto& curve = pointsOf (whole, c.curve);
    const double at = (c.cutBeat - whole.startBeat) / whole.lengthBeats;
    const auto region = *partOf (whole, c.curve);
    ASSERT_TRUE (std::abs (region.t0 - at) < cutReach || std::abs (region.t1 - at) < cutReach)
        << "a region's end lies within the cut's reach";
    ASSERT_FALSE (std::any_of (curve.begin(), curve.end(), [at] (const PitchPoint& p) { return std::abs (p.time - at) < 1.0e-6; }))
        << "no point lies at the cut";

    // The cut tool on the grid, from above the curve's highest bend to below its lowest.
    cutDownThrough (w, c.cutBeat, w.roll->noteToY (whole.noteNumber + 5), w.roll->noteToY (whole.noteNumber - 5));
    const auto left = noteStartingAt (w, whole.startBeat);
    const auto right = noteStartingAt (w, c.cutBeat);
    ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut on the grid";
    ASSERT_DOUBLE_EQ (left->startBeat + left->lengthBeats, c.cutBeat);

    EXPECT_TRUE (piecesPlayTheWhole (whole, *left, *right)) << dumpOf ({ whole, *left, *right });
    for (const auto* piece : { &*left, &*right })
    {
        SCOPED_TRACE (piece == &*left ? "the left piece" : "the right piece");
        EXPECT_TRUE (regionsLaidAgainPlayAsTheyDo (*piece)) << dumpOf ({ whole, *piece });

        // "Edit LFO..." applied as it opens lays the part again: the piece plays as it did.
        const auto part = partOf (*piece, c.curve);
        if (! part.has_value() || (part->t1 - part->t0) * piece->lengthBeats < 0.5)
            continue;
        ASSERT_TRUE (editLfoUnchanged (w, piece->id, c.curve));
        EXPECT_TRUE (playsAsBefore (*piece, stored (w, piece->id)));
    }
}

//==============================================================================
// A grid cut a hair beside a curve's last point with nothing beyond it (a curve the note outlasts,
// as an edge moved out leaves it), or beside its first point on a lane, which holds its first
// value before it: the reach drops that point, and the piece beyond it still plays the value the
// whole held there, not the value at the cut.
struct EndPointCut
{
    const char* name;
    Curve curve;
    std::vector<std::pair<double, double>> points; // (beat, value)
    double cutBeat;
};

const EndPointCut endPointCuts[] = {
    { "PressureLastPointJustAfterTheCut", Curve::pressure, { { 1.0, 0.3 }, { 8.3, 0.9 }, { 9.51, 0.1 } }, 9.5 },
    { "PanLastPointJustBeforeTheCut", Curve::pan, { { 1.0, 0.6 }, { 8.3, 0.15 }, { 9.49, 0.85 } }, 9.5 },
    { "PitchLastPointJustAfterTheCut", Curve::pitch, { { 1.0, 0.0 }, { 8.3, 2.4 }, { 9.51, -1.7 } }, 9.5 },
    { "SlideFirstPointJustBeforeTheCut", Curve::slide, { { 4.49, 0.15 }, { 5.7, 0.95 }, { 13.0, 0.4 } }, 4.5 },
};

class ACutBesideACurvesEndPoint : public ::testing::TestWithParam<const EndPointCut*>
{
};

TEST_P (ACutBesideACurvesEndPoint, LeavesPiecesThatPlayTheWholeBeyondTheReach)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    PointList curve;
    for (const auto& [beat, value] : c.points)
        curve.push_back (pt ((beat - 1.0) / 12.0, value));
    const int id = noteWithPoints (w, c.curve, 1.0, 12.0, curve);
    const auto whole = stored (w, id);
    cutDownThrough (w, c.cutBeat, w.roll->noteToY (whole.noteNumber + 5), w.roll->noteToY (whole.noteNumber - 5));
    const auto left = noteStartingAt (w, whole.startBeat);
    const auto right = noteStartingAt (w, c.cutBeat);
    ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut on the grid";
    EXPECT_TRUE (piecesPlayTheWhole (whole, *left, *right)) << dumpOf ({ whole, *left, *right });
}

INSTANTIATE_TEST_SUITE_P (Table, ACutBesideACurvesEndPoint, ::testing::ValuesIn (pointersTo (endPointCuts)),
                          [] (const ::testing::TestParamInfo<const EndPointCut*>& info) { return std::string (info.param->name); });

INSTANTIATE_TEST_SUITE_P (Table, ACutWhoseReachDrawsInARegionsEnd, ::testing::ValuesIn (pointersTo (reachCases)),
                          [] (const ::testing::TestParamInfo<const ReachCase*>& info) { return std::string (info.param->name); });
} // namespace
