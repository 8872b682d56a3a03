#include "tests/transforms/RegionGestures.h"

#include "engine/ExpressionLfo.h"
#include "generators/LFODialog.h"
#include "generators/SimplifyDialog.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// An LFO region's end lies on a point of its own, never on whichever point shares that point's
// time: two points share one at every step of a curve. Made on the upper point of a step, a
// region stays on it whatever the program's gestures do to the points around it, and its end
// values are its own points' values, never the curve read at their times. Then: a trim's regions
// depend only on where the trim ends, not on how many pointer events it took; and the simplify
// commands leave alone what a region plays.
namespace
{
using namespace entrypoints;

constexpr int alt = juce::ModifierKeys::altModifier;
constexpr int ctrlHeld = juce::ModifierKeys::ctrlModifier;

NoteData mainNote (const EntryWorld& w, int id) { return *w.store.findNote (id); }

//==============================================================================
// A 4-beat note on beats 5..9 whose pitch curve and pressure curve each step up half way:
// pitch (0, 0), (0.5, 0), (0.5, 3), (1, 3); pressure (0, .2), (.5, .2), (.5, .8), (1, .8). A
// region is made over points 2..3 of one of them, so its start lies on the upper point of the
// step.
constexpr double stepUpper = 3.0, pressureLow = 0.2, pressureHigh = 0.8;

int steppedNoteWithARegion (EntryWorld& w, bool pitch)
{
    auto n = makeNote (60, 5.0, 4.0);
    n.pitchPoints = { pt (0.0, 0.0), pt (0.5, 0.0), pt (0.5, stepUpper), pt (1.0, stepUpper) };
    n.pressurePoints = { pt (0.0, pressureLow), pt (0.5, pressureLow), pt (0.5, pressureHigh), pt (1.0, pressureHigh) };
    n.pressureEdited = true;
    const int id = w.add (n);
    if (pitch)
        addPitchLfo (w, id, 2, 3);
    else
        addLaneLfo (w, id, 2, 3);
    return id;
}

const PointList& curveOf (const NoteData& n, bool pitch) { return pitch ? n.pitchPoints : n.pressurePoints; }

// Where a point of the curve shows: on the note for the pitch curve, on the lane for pressure.
juce::Point<float> pointPlace (const EntryWorld& w, int id, bool pitch, int index)
{
    const auto note = mainNote (w, id);
    const auto& p = curveOf (note, pitch)[(size_t) index];
    return pitch ? pitchPointPlace (w, note, p) : lanePointPlace (w, note, p);
}

// The index of the point at exactly this place, -1 for none.
int pointAt (const PointList& curve, double t, double v)
{
    for (int i = 0; i < (int) curve.size(); ++i)
        if (curve[(size_t) i].time == t && curve[(size_t) i].value == v)
            return i;
    return -1;
}

// The one point lying strictly between two times with about this value, -1 for none or more.
int pointBetween (const PointList& curve, double from, double to, double v)
{
    int found = -1;
    for (int i = 0; i < (int) curve.size(); ++i)
        if (curve[(size_t) i].time > from && curve[(size_t) i].time < to && std::abs (curve[(size_t) i].value - v) < 0.01)
        {
            if (found >= 0)
                return -1;
            found = i;
        }
    return found;
}

//==============================================================================
// The gestures of the step rows, each made on one curve, and where the region's own two points
// are in the curve once it is done (found by their places, which the gesture knows).
struct StepGesture
{
    const char* name;
    std::function<void (EntryWorld&, int id, bool pitch)> make;
    std::function<std::pair<int, int> (const PointList&, double upper)> ownPoints;
};

// The point at `index` dragged along the note's time (Alt: free in time) to note time `t`.
void dragPointInTime (EntryWorld& w, int id, bool pitch, int index, double t)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto note = mainNote (w, id);
    const auto from = pointPlace (w, id, pitch, index);
    auto moved = curveOf (note, pitch)[(size_t) index];
    moved.time = t;
    const auto to = pitch ? pitchPointPlace (w, note, moved) : lanePointPlace (w, note, moved);
    leftDrag (w, from, { to.x, from.y }, alt);
}

// The last point raised (Ctrl: free in value) by a third of a semitone's row, or of the lane.
void raiseLastPoint (EntryWorld& w, int id, bool pitch)
{
    focus (w, id, ExpressionLaneState::pressure);
    const int last = (int) curveOf (mainNote (w, id), pitch).size() - 1;
    const auto from = pointPlace (w, id, pitch, last);
    leftDrag (w, from, from + juce::Point<float> (0.0f, -12.0f), ctrlHeld);
}

// A point put in at note time 0.75 of the region's stretch: a double click on the drawn pitch
// curve, a click on the lane.
void putAPointIn (EntryWorld& w, int id, bool pitch)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto note = mainNote (w, id);
    const auto before = curveOf (note, pitch).size();
    const auto at = pitch ? placeOnNote (w, note, 0.75) : lanePointPlace (w, note, pt (0.75, 0.4));
    auto e = pointer (at.x, at.y, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at);
    e.clicks = pitch ? 2 : 1;
    w.roll->pointerDown (e);
    w.roll->pointerUp (e);
    drainMessages();
    ASSERT_EQ (curveOf (mainNote (w, id), pitch).size(), before + 1) << "a point was put in";
}

const StepGesture stepGestures[] = {
    { "LowerPointOfTheStepDragged", [] (EntryWorld& w, int id, bool pitch) { dragPointInTime (w, id, pitch, 1, 0.3); },
      [] (const PointList& c, double upper) { return std::make_pair (pointAt (c, 0.5, upper), pointAt (c, 1.0, upper)); } },
    { "UpperPointOfTheStepDragged", [] (EntryWorld& w, int id, bool pitch) { dragPointInTime (w, id, pitch, 2, 0.6); },
      [] (const PointList& c, double upper)
      {
          // The upper point is the one that left the step (the lane reads its value back from
          // where it shows, within rounding).
          return std::make_pair (pointBetween (c, 0.5, 1.0, upper), pointAt (c, 1.0, upper));
      } },
    { "FarPointRaised", raiseLastPoint,
      [] (const PointList& c, double upper) { return std::make_pair (pointAt (c, 0.5, upper), (int) c.size() - 1); } },
    { "PointPutInInside", putAPointIn,
      [] (const PointList& c, double upper) { return std::make_pair (pointAt (c, 0.5, upper), pointAt (c, 1.0, upper)); } },
};

// The region lies on points i0..i1 of its curve: its span is theirs, its end values their values,
// its anchors (an expression region's) their indices, and its wave is generated on that place.
::testing::AssertionResult regionOnItsPoints (const NoteData& n, bool pitch, std::pair<int, int> own)
{
    const auto& c = curveOf (n, pitch);
    const auto [i0, i1] = own;
    if (i0 < 0 || i1 <= i0)
        return ::testing::AssertionFailure() << "the region's own points are not in the curve";
    const auto& a = c[(size_t) i0];
    const auto& b = c[(size_t) i1];
    if (pitch)
    {
        if (n.pitchLfos.size() != 1)
            return ::testing::AssertionFailure() << n.pitchLfos.size() << " pitch regions";
        const auto& r = n.pitchLfos.front();
        if (r.t0 != a.time || r.t1 != b.time)
            return ::testing::AssertionFailure() << "spans " << r.t0 << ".." << r.t1 << ", its points lie at " << a.time << ".." << b.time;
        if (r.p0 != a.value || r.p1 != b.value)
            return ::testing::AssertionFailure() << "end values " << r.p0 << ", " << r.p1 << ", its points' " << a.value << ", " << b.value;
        const auto wave = generateLfoPoints (r, pitchWaveBase (c, r.t0, r.p0, r.t1, r.p1));
        if (wave.empty() || ! sameCurveWithinRounding (r.generatedPoints, wave))
            return ::testing::AssertionFailure() << "its wave is not of its place";
        return ::testing::AssertionSuccess();
    }
    if (n.exprLfos.size() != 1)
        return ::testing::AssertionFailure() << n.exprLfos.size() << " pressure regions";
    const auto& r = n.exprLfos.front();
    if (r.t0 != a.time || r.t1 != b.time)
        return ::testing::AssertionFailure() << "spans " << r.t0 << ".." << r.t1 << ", its points lie at " << a.time << ".." << b.time;
    if (r.anchorIndex0 != i0 || r.anchorIndex1 != i1)
        return ::testing::AssertionFailure() << "names points " << r.anchorIndex0 << ".." << r.anchorIndex1 << ", its own are " << i0 << ".." << i1;
    if (r.v0 != a.value || r.v1 != b.value)
        return ::testing::AssertionFailure() << "end values " << r.v0 << ", " << r.v1 << ", its points' " << a.value << ", " << b.value;
    const auto wave = ExpressionLfo::generateExpressionLfoPoints (r);
    if (wave.empty() || ! sameCurveWithinRounding (r.generatedPoints, wave))
        return ::testing::AssertionFailure() << "its wave is not of its place";
    return ::testing::AssertionSuccess();
}

struct StepCase
{
    bool pitch;
    const StepGesture* gesture;
};

std::vector<StepCase> stepCases()
{
    std::vector<StepCase> all;
    for (const bool pitch : { true, false })
        for (const auto& g : stepGestures)
            all.push_back ({ pitch, &g });
    return all;
}

class RegionMadeOnTheUpperPointOfAStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P (RegionMadeOnTheUpperPointOfAStep, StaysOnItsOwnPoints)
{
    const auto& c = GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = steppedNoteWithARegion (w, c.pitch);
    if (HasFatalFailure())
        return;
    const double upper = c.pitch ? stepUpper : pressureHigh;
    const auto placed = mainNote (w, id);
    ASSERT_TRUE (regionOnItsPoints (placed, c.pitch, { 2, 3 })) << "as made";
    const auto document = byId (w.store.getNotes());

    c.gesture->make (w, id, c.pitch);
    if (HasFatalFailure())
        return;
    const auto edited = mainNote (w, id);
    ASSERT_FALSE (sameNote (edited, placed)) << "the gesture changed the curve";
    EXPECT_TRUE (regionOnItsPoints (edited, c.pitch, c.gesture->ownPoints (curveOf (edited, c.pitch), upper))) << "after the gesture";

    const auto saved = savedByTheHost (w);
    const auto found = std::find_if (saved.begin(), saved.end(), [&edited] (const NoteData& n) { return n.startBeat == edited.startBeat; });
    ASSERT_NE (found, saved.end());
    EXPECT_TRUE (sameLfoRegions (*found, edited)) << "in a host's save read back";
    EXPECT_TRUE (regionOnItsPoints (*found, c.pitch, c.gesture->ownPoints (curveOf (*found, c.pitch), upper))) << "read back";

    stepHistory (w, false);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "one Ctrl+Z";
    EXPECT_TRUE (regionOnItsPoints (mainNote (w, id), c.pitch, { 2, 3 })) << "after undo";
    stepHistory (w, true);
    EXPECT_TRUE (sameNote (mainNote (w, id), edited)) << "redo";
}

std::string stepCaseName (const ::testing::TestParamInfo<StepCase>& info)
{
    return std::string (info.param.pitch ? "Pitch_" : "PressureLane_") + info.param.gesture->name;
}

INSTANTIATE_TEST_SUITE_P (Table, RegionMadeOnTheUpperPointOfAStep, ::testing::ValuesIn (stepCases()), stepCaseName);

//==============================================================================
// Trims by either edge, with Alt held (free of the grid), in one pointer move and in four: the
// four-move trim gives the one-move note bit for bit, its regions included. The note lies on
// beats 5..9 with five pressure points of one value a beat apart and a lane LFO over points 1..2
// (beats 6..7); a second variant also has a pitch LFO over the whole note.
struct Trim
{
    const char* name;
    bool fromStart;
    double toBeat;
    bool deleteRegionsEndPointFirst; // point 2 deleted first: the region's end lies on no point, at beat 7
};

const Trim trims[] = {
    { "StartTo7_5CutsTheRegionOffWhole", true, 7.5, false },
    { "StartTo5_5", true, 5.5, false },
    { "StartTo4Grows", true, 4.0, false },
    { "EndTo5_5CutsTheRegionOffWhole", false, 5.5, false },
    { "EndTo6_5", false, 6.5, false },
    { "EndTo10Grows", false, 10.0, false },
    { "EndPointDeletedThenStartTo6_5", true, 6.5, true },
    { "EndPointDeletedThenStartTo7_5", true, 7.5, true },
    { "EndPointDeletedThenEndTo6_5", false, 6.5, true },
};

int flatFivePointsToTrim (EntryWorld& w, bool withPitchLfo, bool deleteEndPoint)
{
    const int id = flatFivePoints (w, 5.0);
    if (withPitchLfo)
        addPitchLfo (w, id);
    if (deleteEndPoint)
    {
        focus (w, id, ExpressionLaneState::pressure);
        w.rightClick (lanePointPlace (w, mainNote (w, id), mainNote (w, id).pressurePoints[2]));
        EXPECT_TRUE (w.choose (1)) << "the point popup deletes";
        drainMessages();
        EXPECT_EQ (mainNote (w, id).pressurePoints.size(), 4u);
    }
    return id;
}

// The note's edge pressed with the pencil and dragged to `toBeat` in `moves` pointer moves.
void trimTo (EntryWorld& w, int id, const Trim& t, int moves)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto note = mainNote (w, id);
    const auto edge = placeOnNote (w, note, t.fromStart ? 0.0 : 0.995);
    const juce::Point<float> from (t.fromStart ? edge.x + 1.0f : edge.x, edge.y);
    leftDrag (w, from, { w.roll->beatToX (t.toBeat), from.y }, alt, moves);
}

struct TrimCase
{
    const Trim* trim;
    bool withPitchLfo;
};

class TrimInManyMoves : public ::testing::TestWithParam<TrimCase>
{
};

TEST_P (TrimInManyMoves, GivesWhatOneMoveGives)
{
    const auto& c = GetParam();
    NoteData afterOneMove;
    for (const int moves : { 1, 4 })
    {
        EntryWorld w;
        w.roll->view.horizontalZoom = 4.0f;
        const int id = flatFivePointsToTrim (w, c.withPitchLfo, c.trim->deleteRegionsEndPointFirst);
        if (HasFatalFailure())
            return;
        const auto document = byId (w.store.getNotes());
        trimTo (w, id, *c.trim, moves);
        const auto trimmed = mainNote (w, id);
        ASSERT_NE (trimmed.startBeat + trimmed.lengthBeats == 9.0, trimmed.startBeat == 5.0) << "one edge moved";
        if (moves == 1)
        {
            afterOneMove = trimmed;
        }
        else
        {
            EXPECT_TRUE (sameLfoRegions (trimmed, afterOneMove)) << "the regions of four moves and of one";
            EXPECT_TRUE (sameNote (trimmed, afterOneMove)) << "the note of four moves and of one";
        }
        stepHistory (w, false);
        EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "one Ctrl+Z gives the note back";
    }
}

std::vector<TrimCase> trimCases()
{
    std::vector<TrimCase> all;
    for (const auto& t : trims)
        for (const bool pitch : { false, true })
            all.push_back ({ &t, pitch });
    return all;
}

std::string trimCaseName (const ::testing::TestParamInfo<TrimCase>& info)
{
    return std::string (info.param.trim->name) + (info.param.withPitchLfo ? "_WithAPitchLfo" : "");
}

INSTANTIATE_TEST_SUITE_P (Table, TrimInManyMoves, ::testing::ValuesIn (trimCases()), trimCaseName);

// A trim dragged out past the region and back to where it started leaves the note as it was, bit
// for bit: no point or region end stays pinned to where the edge passed.
TEST (TrimInManyMoves, DraggedOutAndBackLeavesTheNoteAsItWas)
{
    for (const bool fromStart : { true, false })
    {
        EntryWorld w;
        w.roll->view.horizontalZoom = 4.0f;
        const int id = flatFivePointsToTrim (w, true, false);
        if (HasFatalFailure())
            return;
        const auto placed = mainNote (w, id);
        focus (w, id, ExpressionLaneState::pressure);
        const auto edge = placeOnNote (w, placed, fromStart ? 0.0 : 0.995);
        const juce::Point<float> from (fromStart ? edge.x + 1.0f : edge.x, edge.y);
        // On the grid, so that the edge comes back to its very beat.
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        w.roll->pointerDown (pointer (from.x, from.y, held, from));
        const juce::Point<float> far (w.roll->beatToX (fromStart ? 8.5 : 5.5), from.y);
        const juce::Point<float> back (w.roll->beatToX (fromStart ? 5.0 : 9.0), from.y);
        w.roll->pointerDrag (pointer (far.x, far.y, held, from));
        ASSERT_FALSE (sameNote (mainNote (w, id), placed)) << "trimmed past the region";
        w.roll->pointerDrag (pointer (back.x, back.y, held, from));
        w.roll->pointerUp (pointer (back.x, back.y, held, from));
        drainMessages();
        EXPECT_TRUE (sameNote (mainNote (w, id), placed)) << (fromStart ? "start" : "end") << " edge out and back";
    }
}

//==============================================================================
// The expression Simplify keeps the points it keeps: a region it does not reach keeps its
// anchors (renumbered), end values and wave, and afterwards follows its own point. The pressure
// curve: six points on one straight line, then a step up at 0.5 and two more; a region over the
// upper point of the step and the next. Deleting the four inner points of the line on the lane is
// the control.
int lineThenAStep (EntryWorld& w)
{
    auto n = makeNote (60, 5.0, 4.0);
    n.pressurePoints.clear();
    for (int i = 0; i <= 5; ++i)
        n.pressurePoints.push_back (pt (0.08 * i, 0.1 + 0.06 * i));
    n.pressurePoints.push_back (pt (0.5, 0.2));
    n.pressurePoints.push_back (pt (0.5, 0.9));
    n.pressurePoints.push_back (pt (0.75, 0.3));
    n.pressurePoints.push_back (pt (1.0, 0.9));
    n.pressureEdited = true;
    const int id = w.add (n);
    addLaneLfo (w, id, 7, 8);
    return id;
}

struct Reduction
{
    const char* name;
    std::function<void (EntryWorld&, int id)> make;
};

const Reduction reductions[] = {
    { "SimplifyToSixPoints",
      [] (EntryWorld& w, int id)
      {
          focus (w, id, ExpressionLaneState::pressure);
          ASSERT_TRUE (w.key ('q', ctrl));
          drainMessages();
          auto* d = shown<SimplifyDialog> (w);
          ASSERT_NE (d, nullptr);
          d->pointsSlider.setValue (6.0, juce::sendNotificationSync);
          drainMessages();
          press (d->applyButton);
          drainMessages();
      } },
    { "LinePointsDeletedOnTheLane",
      [] (EntryWorld& w, int id)
      {
          focus (w, id, ExpressionLaneState::pressure);
          selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 1, 2, 3, 4 });
          ASSERT_TRUE (w.key (juce::KeyPress::deleteKey));
          drainMessages();
      } },
};

class RegionBesideAReduction : public ::testing::TestWithParam<const Reduction*>
{
};

TEST_P (RegionBesideAReduction, KeepsItsAnchorsAndFollowsItsPointAfterwards)
{
    const auto& r = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = lineThenAStep (w);
    if (HasFatalFailure())
        return;
    const auto placed = mainNote (w, id);
    ASSERT_EQ (placed.exprLfos.size(), 1u);

    r.make (w, id);
    if (HasFatalFailure())
        return;
    const auto reduced = mainNote (w, id);
    const auto& curve = reduced.pressurePoints;
    ASSERT_EQ (curve.size(), 6u) << "the four inner points of the line went";
    const int upper = pointAt (curve, 0.5, 0.9), next = pointAt (curve, 0.75, 0.3);
    ASSERT_GE (upper, 0);
    ASSERT_GE (next, 0);
    ASSERT_EQ (reduced.exprLfos.size(), 1u);
    const auto& kept = reduced.exprLfos.front();
    const auto& was = placed.exprLfos.front();
    EXPECT_EQ (kept.anchorIndex0, upper);
    EXPECT_EQ (kept.anchorIndex1, next);
    EXPECT_EQ (kept.t0, was.t0);
    EXPECT_EQ (kept.t1, was.t1);
    EXPECT_EQ (kept.v0, was.v0);
    EXPECT_EQ (kept.v1, was.v1);
    EXPECT_TRUE (samePoints (kept.generatedPoints, was.generatedPoints)) << "its wave as it was";

    const auto saved = savedByTheHost (w);
    ASSERT_FALSE (saved.empty());
    EXPECT_EQ (saved.front().exprLfos.front().anchorIndex0, upper) << "the save names its points";
    EXPECT_EQ (saved.front().exprLfos.front().anchorIndex1, next);

    // Its start point, at the step, dragged later: the region follows it.
    dragPointInTime (w, id, false, upper, 0.6);
    const auto after = mainNote (w, id);
    EXPECT_LT (pointAt (after.pressurePoints, 0.5, 0.9), 0) << "the step's upper point left the step";
    EXPECT_TRUE (regionOnItsPoints (after, false, { pointBetween (after.pressurePoints, 0.5, 0.75, 0.9), pointAt (after.pressurePoints, 0.75, 0.3) }))
        << "after its point's drag";
}

INSTANTIATE_TEST_SUITE_P (Table, RegionBesideAReduction, ::testing::ValuesIn (pointersTo (reductions)),
                          [] (const ::testing::TestParamInfo<const Reduction*>& info) { return std::string (info.param->name); });

//==============================================================================
// The pitch Simplify writes only the pitch points: it samples them from what the note plays,
// waves included, and a pitch region goes on playing its own wave where it lies. A 4-beat note
// with nine pitch points and a region over 0.25..0.75 (depth 2, 3 cycles), simplified to 4 and to
// 8 points.
int ninePointsWithARegion (EntryWorld& w)
{
    auto n = makeNote (60, 5.0, 4.0);
    for (int i = 0; i <= 8; ++i)
        n.pitchPoints.push_back (pt (i / 8.0, 1.5 * std::sin (i * 0.8)));
    const int id = w.add (n);
    focus (w, id, ExpressionLaneState::pressure);
    selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, 2 }, { id, 6 } });
    EXPECT_TRUE (w.key ('l', ctrl));
    drainMessages();
    auto* d = shown<LFODialog> (w);
    EXPECT_NE (d, nullptr);
    if (d == nullptr)
        return id;
    d->cyclesSlider.setValue (3.0, juce::sendNotificationSync);
    d->depthSlider.setValue (2.0, juce::sendNotificationSync);
    drainMessages();
    press (d->applyButton);
    drainMessages();
    return id;
}

SimplifyDialog* openPitchSimplify (EntryWorld& w, int id, int points)
{
    focus (w, id, ExpressionLaneState::velocity);
    EXPECT_TRUE (w.key ('q', ctrl));
    drainMessages();
    auto* d = shown<SimplifyDialog> (w);
    EXPECT_NE (d, nullptr);
    if (d != nullptr)
    {
        d->pointsSlider.setValue ((double) points, juce::sendNotificationSync);
        drainMessages();
    }
    return d;
}

// What the note plays over its region, sampled.
std::vector<double> playedOver (const NoteData& n, double t0, double t1)
{
    std::vector<double> played;
    for (int k = 0; k <= 200; ++k)
        played.push_back (n.pitchOffsetAt (t0 + (t1 - t0) * k / 200.0));
    return played;
}

TEST (PitchSimplifyBesideARegion, LeavesWhatTheRegionPlays)
{
    for (const int points : { 4, 8 })
    {
        SCOPED_TRACE (points);
        EntryWorld w;
        w.roll->view.horizontalZoom = 4.0f;
        const int id = ninePointsWithARegion (w);
        const auto placed = mainNote (w, id);
        ASSERT_EQ (placed.pitchLfos.size(), 1u);
        const auto& region = placed.pitchLfos.front();
        ASSERT_EQ (region.t0, 0.25);
        ASSERT_EQ (region.t1, 0.75);
        const auto document = byId (w.store.getNotes());
        const auto before = playedOver (placed, region.t0, region.t1);

        // Cancel gives the document back.
        if (auto* d = openPitchSimplify (w, id, points))
        {
            press (d->cancelButton);
            drainMessages();
        }
        EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "after Cancel";

        auto* d = openPitchSimplify (w, id, points);
        ASSERT_NE (d, nullptr);
        press (d->applyButton);
        drainMessages();
        const auto simplified = mainNote (w, id);
        ASSERT_LE (simplified.pitchPoints.size(), (size_t) points) << "simplified";
        const auto after = playedOver (simplified, region.t0, region.t1);
        double worst = 0.0;
        for (size_t k = 0; k < before.size(); ++k)
            worst = std::max (worst, std::abs (after[k] - before[k]));
        EXPECT_LE (worst, 0.25) << "the pitch played inside the region";

        stepHistory (w, false);
        EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "after undo";
    }
}
} // namespace
