#include "tests/transforms/RegionGestures.h"

#include "engine/CurveSplice.h"
#include "engine/ExpressionLfo.h"
#include "generators/LFODialog.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// Two points share a time at every step of a curve, and the curve read at that time gives the
// earlier one. Whatever starts at a step starts from the later point and whatever ends there from
// the earlier: the two pieces of a note cut at a step of a lane curve each play their own side of
// it, and a pitch LFO made on the upper point of a step starts its wave on that point.
namespace
{
using namespace entrypoints;

//==============================================================================
// A note on beats 5..9 whose lane curve steps down at 0.25 and up at 0.75:
// (0, .1), (.25, .3), (.25, .8), (.75, .4), (.75, .9), (1, .6); the cut goes through beat 8, the
// step at 0.75. With regions: one over the upper point at 0.25 to the lower one at 0.75 (it ends
// on the left piece's last point) and one from the upper point at 0.75 to the end (it starts on
// the right piece's first).
struct CutAtAStep
{
    const char* name;
    ExpressionKind kind;
    bool withRegions;
};

const CutAtAStep cutsAtASteps[] = {
    { "Pressure", ExpressionKind::pressure, false },
    { "Slide", ExpressionKind::slide, false },
    { "PressureWithRegions", ExpressionKind::pressure, true },
    { "SlideWithRegions", ExpressionKind::slide, true },
};

class CutAtAStepOfALaneCurve : public ::testing::TestWithParam<const CutAtAStep*>
{
};

TEST_P (CutAtAStepOfALaneCurve, EachPiecePlaysItsOwnSide)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 5.0, 4.0);
    n.expressionPoints (c.kind) = { pt (0.0, 0.1), pt (0.25, 0.3), pt (0.25, 0.8), pt (0.75, 0.4), pt (0.75, 0.9), pt (1.0, 0.6) };
    n.expressionEdited (c.kind) = true;
    const int id = w.add (n);
    if (c.withRegions)
    {
        addLaneLfo (w, id, 2, 3, laneOf (c.kind));
        addLaneLfo (w, id, 4, 5, laneOf (c.kind));
        if (HasFatalFailure())
            return;
        ASSERT_EQ (stored (w, id).exprLfos.size(), 2u);
    }
    const auto whole = stored (w, id);
    const auto document = byId (w.store.getNotes());

    cutDownThrough (w, whole, 8.0);
    const auto left = noteStartingAt (w, 5.0);
    const auto right = noteStartingAt (w, 8.0);
    ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut at beat 8";
    ASSERT_EQ (w.store.getNotes().size(), 2u);

    // What the whole played, each piece plays on its own side, away from the cut's own instant.
    for (int k = 0; k <= 400; ++k)
    {
        const double beat = 5.0 + k * 0.01;
        if (std::abs (beat - 8.0) < 0.005)
            continue;
        const auto& piece = beat < 8.0 ? *left : *right;
        EXPECT_NEAR (piece.expressionAtBeat (c.kind, beat), whole.expressionAtBeat (c.kind, beat), 0.02) << "at beat " << beat;
    }
    EXPECT_TRUE (regionsOnTheirPoints (*left, c.kind)) << "the left piece";
    EXPECT_TRUE (regionsOnTheirPoints (*right, c.kind)) << "the right piece";
    if (c.withRegions)
    {
        EXPECT_EQ (left->exprLfos.size(), 1u);
        EXPECT_EQ (right->exprLfos.size(), 1u);
    }

    stepHistory (w, false);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "one Ctrl+Z gives the note back";
}

INSTANTIATE_TEST_SUITE_P (Table, CutAtAStepOfALaneCurve, ::testing::ValuesIn (pointersTo (cutsAtASteps)),
                          [] (const ::testing::TestParamInfo<const CutAtAStep*>& info) { return std::string (info.param->name); });

// A cut away from any step leaves both pieces on the value the curve has at the cut, as before.
TEST (CutAtAStepOfALaneCurve, ACutBesideAStepMeetsAtTheCurvesValue)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 5.0, 4.0);
    n.pressurePoints = { pt (0.0, 0.1), pt (0.25, 0.3), pt (0.25, 0.8), pt (0.75, 0.4), pt (0.75, 0.9), pt (1.0, 0.6) };
    n.pressureEdited = true;
    const auto whole = stored (w, w.add (n));

    cutDownThrough (w, whole, 7.0);
    const auto left = noteStartingAt (w, 5.0);
    const auto right = noteStartingAt (w, 7.0);
    ASSERT_TRUE (left.has_value() && right.has_value());
    const double atCut = evaluateExpressionCurve (whole.pressurePoints, 0.5);
    EXPECT_EQ (left->pressurePoints.back().value, atCut);
    EXPECT_EQ (right->pressurePoints.front().value, atCut);
}

//==============================================================================
// A pitch LFO made on points 2..3 of a curve that steps from 0 up to 3 at 0.25, against the same
// region on a curve that rises to 3 at 0.25 instead: the curve inside the region is the same, and
// so must the wave be, from its first point on. Made by Ctrl+L with the dialog, or as the quick
// LFO; then the region's own end point raised, which lays the region again.
const PointList stepUp { pt (0.0, 0.0), pt (0.25, 0.0), pt (0.25, 3.0), pt (0.75, 3.0), pt (1.0, 3.0) };
const PointList riseUp { pt (0.0, 0.0), pt (0.2, 0.0), pt (0.25, 3.0), pt (0.75, 3.0), pt (1.0, 3.0) };

struct PitchLfoMaker
{
    const char* name;
    std::function<void (EntryWorld&, int id)> make;
};

const PitchLfoMaker pitchLfoMakers[] = {
    { "Dialog", [] (EntryWorld& w, int id) { addPitchLfo (w, id, 2, 3); } },
    { "Quick",
      [] (EntryWorld& w, int id)
      {
          w.roll->lfoSettingsSaved = true;
          w.roll->lastLfoSettings.shapePoints = makeSineShape();
          w.roll->lastLfoSettings.depth = 0.5;
          focus (w, id, ExpressionLaneState::pressure);
          selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, 2 }, { id, 3 } });
          ASSERT_TRUE (w.key ('l'));
          drainMessages();
      } },
};

class PitchLfoOnTheUpperPointOfAStep : public ::testing::TestWithParam<const PitchLfoMaker*>
{
};

TEST_P (PitchLfoOnTheUpperPointOfAStep, StartsItsWaveOnThatPoint)
{
    const auto& maker = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto stepped = makeNote (60, 1.0, 4.0);
    stepped.pitchPoints = stepUp;
    auto risen = makeNote (60, 7.0, 4.0);
    risen.pitchPoints = riseUp;
    const int steppedId = w.add (stepped);
    const int risenId = w.add (risen);
    maker.make (w, steppedId);
    maker.make (w, risenId);
    if (HasFatalFailure())
        return;

    const auto wavesMatch = [&w, steppedId, risenId] (const char* when)
    {
        const auto a = stored (w, steppedId);
        const auto b = stored (w, risenId);
        ASSERT_EQ (a.pitchLfos.size(), 1u) << when;
        ASSERT_EQ (b.pitchLfos.size(), 1u) << when;
        const auto& r = a.pitchLfos.front();
        EXPECT_EQ (r.t0, 0.25) << when;
        EXPECT_EQ (r.p0, 3.0) << when;
        ASSERT_FALSE (r.generatedPoints.empty()) << when;
        EXPECT_EQ (r.generatedPoints.front().value, r.p0) << when << ": the wave starts on its start point";
        EXPECT_TRUE (sameCurveWithinRounding (r.generatedPoints, b.pitchLfos.front().generatedPoints))
            << when << ": the wave of the step and of the rise";
        EXPECT_NEAR (a.pitchOffsetAt (0.2501), b.pitchOffsetAt (0.2501), 1.0e-6) << when << ": just after the step";
    };
    wavesMatch ("as made");

    // Each region's end point (index 3) raised with Ctrl, free in value: the store lays it again.
    for (const int id : { steppedId, risenId })
    {
        focus (w, id, ExpressionLaneState::pressure);
        const auto note = stored (w, id);
        const auto from = pitchPointPlace (w, note, note.pitchPoints[3]);
        leftDrag (w, from, from + juce::Point<float> (0.0f, -10.0f), juce::ModifierKeys::ctrlModifier);
        ASSERT_GT (stored (w, id).pitchPoints[3].value, 3.0) << "the end point went up";
    }
    EXPECT_EQ (stored (w, steppedId).pitchPoints[3].value, stored (w, risenId).pitchPoints[3].value);
    wavesMatch ("after the end point was raised");
}

INSTANTIATE_TEST_SUITE_P (Table, PitchLfoOnTheUpperPointOfAStep, ::testing::ValuesIn (pointersTo (pitchLfoMakers)),
                          [] (const ::testing::TestParamInfo<const PitchLfoMaker*>& info) { return std::string (info.param->name); });
} // namespace
