#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteEquality.h"

#include <cmath>

// A trim or a resize keeps every curve in beats: where the note still lies, it plays what it played,
// bent lane segments included (their handles' time parts scale with the note, as the pitch
// curve's do). All through the roll's edge drags.
namespace
{
using namespace entrypoints;

// Points of a lane curve with handles of alternating slope on beats 1..9, off any pattern.
PointList bentLane()
{
    return { pt (0.0, 0.31, 0.0, 0.0, 0.07, 0.09),    pt (0.23, 0.56, -0.06, 0.05, 0.06, -0.05),
             pt (0.41, 0.38, -0.05, -0.07, 0.05, 0.07), pt (0.66, 0.61, -0.08, 0.04, 0.08, -0.04),
             pt (0.87, 0.42, -0.04, 0.03, 0.04, -0.03), pt (1.0, 0.5, -0.03, -0.02, 0.0, 0.0) };
}

struct EdgeTrim
{
    const char* name;
    Curve curve;
    bool fromStart;
    double toBeat; // where the edge is released, on the grid
};

const EdgeTrim edgeTrims[] = {
    { "SlideEndIn", Curve::slide, false, 8.5 },        { "SlideEndOut", Curve::slide, false, 10.75 },
    { "PressureStartIn", Curve::pressure, true, 1.75 }, { "PanStartOut", Curve::pan, true, 0.25 },
    { "PressureEndFarIn", Curve::pressure, false, 6.25 },
};

class AnEdgeTrimmed : public ::testing::TestWithParam<const EdgeTrim*>
{
};

TEST_P (AnEdgeTrimmed, KeepsWhatTheLanePlaysWhereTheNoteStillLies)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, c.curve, 1.0, 8.0, bentLane());
    const auto pressed = stored (w, id);
    focus (w, id, laneFor (c.curve));
    const auto from = edgeOf (w, pressed, c.fromStart);
    leftDrag (w, from, { w.roll->beatToX (c.toBeat), from.y }, 0, 3);
    const auto trimmed = stored (w, id);
    ASSERT_NE (trimmed.lengthBeats, pressed.lengthBeats) << "the edge moved";

    // Where both lie, up to the segment a trim into the note takes its far point out of.
    const auto& curve = pointsOf (pressed, c.curve);
    double lo = std::max (pressed.startBeat, trimmed.startBeat), hi = std::min (pressed.startBeat + pressed.lengthBeats, trimmed.startBeat + trimmed.lengthBeats);
    for (const auto& p : curve)
    {
        const double beat = pressed.startBeat + pressed.lengthBeats * p.time;
        if (c.fromStart && beat < lo)
            continue;
        if (c.fromStart && beat >= lo && beat < hi)
        {
            lo = beat;
            break;
        }
    }
    if (! c.fromStart)
        for (auto p = curve.rbegin(); p != curve.rend(); ++p)
            if (const double beat = pressed.startBeat + pressed.lengthBeats * p->time; beat <= hi)
            {
                hi = beat;
                break;
            }
    ASSERT_LT (lo, hi);
    for (int k = 0; k <= 300; ++k)
    {
        const double beat = lo + (hi - lo) * (k + 0.29) / 301.0;
        EXPECT_NEAR (exactlyPlays (trimmed, c.curve, beat), exactlyPlays (pressed, c.curve, beat), 1.0e-9) << "at beat " << beat;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AnEdgeTrimmed, ::testing::ValuesIn (pointersTo (edgeTrims)),
                          [] (const ::testing::TestParamInfo<const EdgeTrim*>& info) { return std::string (info.param->name); });
} // namespace
