#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteEquality.h"

#include "pianoroll/interaction/NoteMenus.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// Back at the press is the press: a trim whose edge comes back over the beat it was pressed on,
// in the view as it is then, gives the notes as pressed, bit for bit, and its release keeps an
// undo step whenever anything changed. A cut gives each piece what the whole played there, and
// every region of each piece lies on a point of its own piece; a cut on the grid is at the
// grid's beat.
namespace
{
using namespace entrypoints;

//==============================================================================
// The view moved under a held trim: a wheel scroll or a Ctrl+wheel zoom with the button held,
// then the pointer back at the column it was pressed in, which now shows another beat. The trim
// follows the beat under the pointer; over the pressed beat, wherever it now shows, the note is
// as pressed.
struct MovedView
{
    const char* name;
    bool zoom; // Ctrl+wheel, else a sideways scroll
    bool fromStart;
    bool overThePressedBeat; // back over the beat pressed on, else over the press's column
};

const MovedView movedViews[] = {
    { "ScrollEnd", false, false, false },
    { "ScrollStart", false, true, false },
    { "ZoomEnd", true, false, false },
    { "ZoomStart", true, true, false },
    { "ScrollEndBackOverThePressedBeat", false, false, true },
    { "ZoomStartBackOverThePressedBeat", true, true, true },
};

class TrimUnderAMovingView : public ::testing::TestWithParam<const MovedView*>
{
};

TEST_P (TrimUnderAMovingView, FollowsTheBeatUnderThePointer)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 5.0, 4.0);
    n.pressurePoints = { pt (0.0, 0.3), pt (0.4, 0.6), pt (1.0, 0.8) };
    n.pressureEdited = true;
    const int id = w.add (n);
    const auto pressed = stored (w, id);
    const auto depth = w.store.undoDepth();
    focus (w, id, ExpressionLaneState::pressure);

    const auto from = edgeOf (w, pressed, c.fromStart);
    const double pressBeat = w.roll->viewValues().xToBeat (from.x);
    const double edgeBeat = c.fromStart ? pressed.startBeat : pressed.startBeat + pressed.lengthBeats;
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> away (from.x + (c.fromStart ? -50.0f : 50.0f), from.y);

    w.roll->pointerDown (pointer (from.x, from.y, left, from));
    w.roll->pointerDrag (pointer (away.x, away.y, left, from));
    ASSERT_TRUE (viewMovedByTheWheel (w, away, c.zoom));

    const auto view = w.roll->viewValues();
    const float backX = c.overThePressedBeat ? view.beatToX (pressBeat) : from.x;
    w.roll->pointerDrag (pointer (backX, from.y, left, from));
    w.roll->pointerUp (pointer (backX, from.y, left, from));
    drainMessages();

    const auto trimmed = stored (w, id);
    if (c.overThePressedBeat)
    {
        EXPECT_TRUE (sameNote (trimmed, pressed)) << "over the pressed beat, the note as pressed";
        EXPECT_EQ (w.store.undoDepth(), depth);
        return;
    }
    const double underThePointer = view.snapBeat (view.xToBeat (from.x), false);
    ASSERT_GT (std::abs (underThePointer - edgeBeat), 0.1) << "the press's column shows another beat now";
    EXPECT_NEAR (c.fromStart ? trimmed.startBeat : trimmed.startBeat + trimmed.lengthBeats, underThePointer, 1.0e-9)
        << "the edge where the pointer stands";
    ASSERT_EQ (w.store.undoDepth(), depth + 1);
    w.key ('z', ctrl);
    drainMessages();
    EXPECT_TRUE (sameNote (stored (w, id), pressed)) << "one Ctrl+Z";
}

INSTANTIATE_TEST_SUITE_P (Table, TrimUnderAMovingView, ::testing::ValuesIn (pointersTo (movedViews)),
                          [] (const ::testing::TestParamInfo<const MovedView*>& info) { return std::string (info.param->name); });

//==============================================================================
// A 16-beat note whose lane curve steps up at beat 8 and falls back by 8.064:
// (0, .3), (.25, .4), (.5, .2), (.5, .9), (.504, .3), (.75, .6), (1, .5), with one region ending on
// the step's lower point and one starting on its upper point, or with no region, so that the
// pieces play their cut points at the cut. Alt cuts a little before and after the step, within
// the cut's reach (0.001 of the note: 1/64 beat), and a grid cut at it. A step within the reach
// on one side gives that side's piece the value it meets there (the left piece the step's first
// point, the right piece its last) and the other piece the whole's value at the cut; a step at
// the cut gives each piece its own side.
struct AltCutBesideAStep
{
    const char* name;
    ExpressionKind kind;
    double offset; // from the step, in beats; 0: on the grid, at the step
    bool regions = true;
};

const AltCutBesideAStep altCuts[] = {
    { "PressureSixtyFourthBefore", ExpressionKind::pressure, -1.0 / 64.0 },
    { "PressureHundredTwentyEighthBefore", ExpressionKind::pressure, -1.0 / 128.0 },
    { "PressureHundredTwentyEighthAfter", ExpressionKind::pressure, 1.0 / 128.0 },
    { "PressureSixtyFourthAfter", ExpressionKind::pressure, 1.0 / 64.0 },
    { "PanSixtyFourthBefore", ExpressionKind::pan, -1.0 / 64.0 },
    { "PanHundredTwentyEighthAfter", ExpressionKind::pan, 1.0 / 128.0 },
    { "BarePressureSixtyFourthBefore", ExpressionKind::pressure, -1.0 / 64.0, false },
    { "BarePressureHundredTwentyEighthBefore", ExpressionKind::pressure, -1.0 / 128.0, false },
    { "BarePressureAtTheStep", ExpressionKind::pressure, 0.0, false },
    { "BarePressureHundredTwentyEighthAfter", ExpressionKind::pressure, 1.0 / 128.0, false },
    { "BarePressureSixtyFourthAfter", ExpressionKind::pressure, 1.0 / 64.0, false },
    { "BarePanSixtyFourthBefore", ExpressionKind::pan, -1.0 / 64.0, false },
    { "BarePanAtTheStep", ExpressionKind::pan, 0.0, false },
    { "BarePanHundredTwentyEighthAfter", ExpressionKind::pan, 1.0 / 128.0, false },
};

class AltCutBesideAStepTest : public ::testing::TestWithParam<const AltCutBesideAStep*>
{
};

TEST_P (AltCutBesideAStepTest, EachPiecePlaysTheWholeAndKeepsItsRegionsOnItsPoints)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 0.0, 16.0);
    n.expressionPoints (c.kind) = { pt (0.0, 0.3), pt (0.25, 0.4), pt (0.5, 0.2), pt (0.5, 0.9),
                                    pt (0.504, 0.3), pt (0.75, 0.6), pt (1.0, 0.5) };
    n.expressionEdited (c.kind) = true;
    const int id = w.add (n);
    if (c.regions)
    {
        addLaneLfo (w, id, 1, 2, laneOf (c.kind));
        addLaneLfo (w, id, 3, 5, laneOf (c.kind));
    }
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_EQ (whole.exprLfos.size(), c.regions ? 2u : 0u);
    const auto document = byId (w.store.getNotes());

    cutDownThrough (w, whole, 8.0 + c.offset, c.offset != 0.0 ? juce::ModifierKeys::altModifier : 0);
    ASSERT_EQ (w.store.getNotes().size(), 2u) << "the note was cut";
    const auto left = noteStartingAt (w, 0.0);
    ASSERT_TRUE (left.has_value());
    const auto right = noteStartingAt (w, left->lengthBeats);
    ASSERT_TRUE (right.has_value());
    const double cutBeat = right->startBeat;
    ASSERT_NEAR (cutBeat, 8.0 + c.offset, 1.0e-4);

    if (c.regions)
    {
        expectPiecesPlayTheWhole (whole, *left, *right, c.kind, cutBeat, std::min (8.0, cutBeat), std::max (8.0, cutBeat));
        EXPECT_TRUE (regionsOnTheirPoints (*left, c.kind)) << "the left piece";
        EXPECT_TRUE (regionsOnTheirPoints (*right, c.kind)) << "the right piece";
        EXPECT_EQ (left->exprLfos.size() + right->exprLfos.size(), 2u) << "each region lies whole in one piece";
        expectNoSlivers (*left);
        expectNoSlivers (*right);
    }
    else
    {
        const auto& curve = whole.expressionPoints (c.kind);
        const double atCut = whole.expressionAtBeat (c.kind, cutBeat);
        EXPECT_NEAR (left->expressionAtBeat (c.kind, cutBeat), c.offset >= 0.0 ? curve[2].value : atCut, 1.0e-12)
            << "the left piece ends on its cut point";
        EXPECT_NEAR (right->expressionAtBeat (c.kind, cutBeat), c.offset <= 0.0 ? curve[3].value : atCut, 1.0e-12)
            << "the right piece starts on its cut point";
        // Elsewhere each piece plays the whole, but between the cut and the step, and, where the
        // right piece starts on the step's upper point before the step, on to the next point.
        const double nextPoint = whole.startBeat + curve[4].time * whole.lengthBeats;
        expectPiecesPlayTheWhole (whole, *left, *right, c.kind, cutBeat, std::min (8.0, cutBeat), cutBeat < 8.0 ? nextPoint : cutBeat);
    }

    w.key ('z', ctrl);
    drainMessages();
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "one Ctrl+Z gives the note back";
}

INSTANTIATE_TEST_SUITE_P (Table, AltCutBesideAStepTest, ::testing::ValuesIn (pointersTo (altCuts)),
                          [] (const ::testing::TestParamInfo<const AltCutBesideAStep*>& info) { return std::string (info.param->name); });

//==============================================================================
// A note on beats 5..9 whose lane curve steps at 0.5 (beat 7) over two or three points, a region
// ending on one of the step's points (from the point at 0.25) or starting on it (to the point at
// 0.75); the cut tool on the grid through beat 7. The region's piece keeps the point it lies on,
// so a drag of the region's other end point moves nothing at the cut.
struct RegionOnAStepPoint
{
    std::string name;
    ExpressionKind kind;
    int stepPoints; // 2 or 3
    int onPoint;    // which of the step's points, 0 the first
    bool endsOnIt;  // the region ends on it (left piece), else starts on it (right piece)
};

std::vector<RegionOnAStepPoint> regionsOnStepPoints()
{
    std::vector<RegionOnAStepPoint> rows;
    const std::pair<ExpressionKind, const char*> kinds[] = { { ExpressionKind::pressure, "Pressure" },
                                                             { ExpressionKind::slide, "Slide" },
                                                             { ExpressionKind::pan, "Pan" } };
    for (const auto& [kind, kindName] : kinds)
        for (const int stepPoints : { 2, 3 })
            for (int onPoint = 0; onPoint < stepPoints; ++onPoint)
                for (const bool endsOnIt : { true, false })
                    rows.push_back ({ std::string (kindName) + "Step" + std::to_string (stepPoints) + "Point"
                                          + std::to_string (onPoint) + (endsOnIt ? "Ending" : "Starting"),
                                      kind, stepPoints, onPoint, endsOnIt });
    return rows;
}

class CutAtAStepWithARegionOnEachPoint : public ::testing::TestWithParam<RegionOnAStepPoint>
{
};

TEST_P (CutAtAStepWithARegionOnEachPoint, TheNextEditMovesNothingAtTheCut)
{
    const auto& c = GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 5.0, 4.0);
    auto& curve = n.expressionPoints (c.kind);
    curve = { pt (0.0, 0.1), pt (0.25, 0.3), pt (0.5, 0.2) };
    if (c.stepPoints == 3)
        curve.push_back (pt (0.5, 0.5));
    curve.push_back (pt (0.5, 0.8));
    curve.push_back (pt (0.75, 0.6));
    curve.push_back (pt (1.0, 0.9));
    n.expressionEdited (c.kind) = true;
    const int id = w.add (n);
    const int stepPoint = 2 + c.onPoint;
    const int after = 2 + c.stepPoints; // the point at 0.75
    if (c.endsOnIt)
        addLaneLfo (w, id, 1, stepPoint, laneOf (c.kind));
    else
        addLaneLfo (w, id, stepPoint, after, laneOf (c.kind));
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_EQ (whole.exprLfos.size(), 1u);
    const double onValue = curve[(size_t) stepPoint].value;
    ASSERT_EQ (c.endsOnIt ? whole.exprLfos.front().v1 : whole.exprLfos.front().v0, onValue);

    cutDownThrough (w, whole, 7.0);
    const auto left = noteStartingAt (w, 5.0);
    const auto right = noteStartingAt (w, 7.0);
    ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut at beat 7";
    expectPiecesPlayTheWhole (whole, *left, *right, c.kind, 7.0, 7.0, 7.0);
    EXPECT_TRUE (regionsOnTheirPoints (*left, c.kind));
    EXPECT_TRUE (regionsOnTheirPoints (*right, c.kind));

    const auto& piece = c.endsOnIt ? *left : *right;
    ASSERT_EQ (piece.exprLfos.size(), 1u) << "the region's piece";
    ASSERT_EQ ((c.endsOnIt ? *right : *left).exprLfos.size(), 0u);
    const auto region = piece.exprLfos.front();
    const double cutEnd = c.endsOnIt ? region.t1 : region.t0;
    const double cutValue = c.endsOnIt ? region.v1 : region.v0;
    EXPECT_EQ (cutEnd, c.endsOnIt ? 1.0 : 0.0);
    EXPECT_EQ (cutValue, onValue) << "the region keeps the value of the point it lies on";

    // The region's other end point raised on the lane: the store lays the region again.
    focus (w, piece.id, laneOf (c.kind));
    const int other = c.endsOnIt ? region.anchorIndex0 : region.anchorIndex1;
    ASSERT_GE (other, 0);
    const auto at = lanePointPlace (w, piece, piece.expressionPoints (c.kind)[(size_t) other]);
    leftDrag (w, at, at + juce::Point<float> (0.0f, -8.0f), 0);
    const auto edited = stored (w, piece.id);
    ASSERT_EQ (edited.exprLfos.size(), 1u);
    const auto& moved = edited.exprLfos.front();
    ASSERT_NE (c.endsOnIt ? moved.v0 : moved.v1, c.endsOnIt ? region.v0 : region.v1) << "the other end point moved";
    EXPECT_EQ (c.endsOnIt ? moved.t1 : moved.t0, cutEnd) << "the end at the cut stays where it was";
    EXPECT_EQ (c.endsOnIt ? moved.v1 : moved.v0, cutValue) << "and on its value";
    EXPECT_TRUE (regionsOnTheirPoints (edited, c.kind));
    EXPECT_EQ (edited.expressionPoints (c.kind).size(), piece.expressionPoints (c.kind).size()) << "the drag added or took no point";
    for (const double beat : { 6.99, 7.001, 7.01 })
        if ((beat < 7.0) == c.endsOnIt)
            EXPECT_NEAR (edited.expressionAtBeat (c.kind, beat), piece.expressionAtBeat (c.kind, beat), 0.02)
                << "the piece plays at beat " << beat << " what it played";
}

INSTANTIATE_TEST_SUITE_P (Table, CutAtAStepWithARegionOnEachPoint, ::testing::ValuesIn (regionsOnStepPoints()),
                          [] (const ::testing::TestParamInfo<RegionOnAStepPoint>& info) { return info.param.name; });

//==============================================================================
// On the triplet grid, a note on beats 5..9 whose curve steps at 2/3 (beat 7 2/3), one region
// ending on the step's lower point and another starting on its upper one; the cut tool on the
// grid through beat 7 2/3. Neither piece holds a sliver of the other's region: once the right
// piece's region is deleted, the quick LFO lays one there again.
class TripletGridCutWhereTwoRegionsMeet : public ::testing::TestWithParam<bool> // pitch, else pressure
{
};

TEST_P (TripletGridCutWhereTwoRegionsMeet, LeavesNoSliver)
{
    const bool pitch = GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    ASSERT_TRUE (tripletGridChosen (w));

    auto n = makeNote (60, 5.0, 4.0);
    if (pitch)
    {
        n.pitchPoints = { pt (0.0, 0.0), pt (1.0 / 3.0, 1.0), pt (2.0 / 3.0, 2.0), pt (2.0 / 3.0, 5.0), pt (5.0 / 6.0, 4.0),
                          pt (1.0, 3.0) };
    }
    else
    {
        n.pressurePoints = { pt (0.0, 0.1), pt (1.0 / 3.0, 0.4), pt (2.0 / 3.0, 0.2), pt (2.0 / 3.0, 0.8),
                             pt (5.0 / 6.0, 0.5), pt (1.0, 0.7) };
        n.pressureEdited = true;
    }
    const int id = w.add (n);
    if (pitch)
    {
        addPitchLfo (w, id, 1, 2);
        addPitchLfo (w, id, 3, 4);
    }
    else
    {
        addLaneLfo (w, id, 1, 2);
        addLaneLfo (w, id, 3, 4);
    }
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_EQ (pitch ? whole.pitchLfos.size() : whole.exprLfos.size(), 2u);

    const double step = 23.0 / 3.0;
    const float top = w.roll->noteToY (whole.noteNumber + 8), bottom = w.roll->noteToY (whole.noteNumber - 2);
    cutDownThrough (w, step, top, bottom);
    const auto left = noteStartingAt (w, 5.0);
    const auto right = noteStartingAt (w, step);
    ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut on the grid";
    EXPECT_EQ (right->startBeat, step) << "at the grid's beat";
    expectNoSlivers (*left);
    expectNoSlivers (*right);
    EXPECT_EQ (pitch ? left->pitchLfos.size() : left->exprLfos.size(), 1u);
    EXPECT_EQ (pitch ? right->pitchLfos.size() : right->exprLfos.size(), 1u);
    if (! pitch)
    {
        EXPECT_TRUE (regionsOnTheirPoints (*left, ExpressionKind::pressure));
        EXPECT_TRUE (regionsOnTheirPoints (*right, ExpressionKind::pressure));
        return;
    }
    // A step at the cut gives each piece its own side, as on the lanes: the left piece ends on its
    // earlier point, the right one starts on its later point, never on a segment that a rounding
    // of the cut would read.
    EXPECT_EQ (left->pitchPoints.back().value, 2.0);
    EXPECT_EQ (right->pitchPoints.front().value, 5.0);
    // Each region's ends lie on points of its piece, exactly.
    for (const auto* piece : { &*left, &*right })
        for (const auto& r : piece->pitchLfos)
            for (const double end : { r.t0, r.t1 })
                EXPECT_TRUE (std::any_of (piece->pitchPoints.begin(), piece->pitchPoints.end(),
                                          [end] (const PitchPoint& p) { return p.time == end; }))
                    << "a region's end at " << end << " lies on no point";

    // "Delete LFO" on the right piece's region from its note menu, then the quick LFO key.
    const auto& region = right->pitchLfos.front();
    focus (w, right->id, ExpressionLaneState::pressure);
    const auto place = bodyPlace (w, right->id, 0.5 * (region.t0 + region.t1));
    ASSERT_TRUE (place.has_value());
    w.rightClick (*place);
    ASSERT_TRUE (w.choose (NoteMenuItem::deleteLfo));
    drainMessages();
    ASSERT_EQ (stored (w, right->id).pitchLfos.size(), 0u) << "the region is gone";

    w.roll->lfoSettingsSaved = true;
    w.roll->lastLfoSettings.shapePoints = makeSineShape();
    w.roll->lastLfoSettings.depth = 0.5;
    focus (w, right->id, ExpressionLaneState::pressure);
    ASSERT_TRUE (w.key ('l'));
    drainMessages();
    EXPECT_EQ (stored (w, right->id).pitchLfos.size(), 1u) << "the quick LFO laid its region";
}

INSTANTIATE_TEST_SUITE_P (Table, TripletGridCutWhereTwoRegionsMeet, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info) { return std::string (info.param ? "Pitch" : "Pressure"); });

} // namespace

//==============================================================================
// A point, a group of points or a handle dragged far (past a region's end point, so the store lays
// the region again on the way) and back to where it was pressed gives the note as pressed, bit for
// bit, its regions too: on the lane, whose release then leaves no undo step of its own (Ctrl+Z
// takes back the step before), and on the pitch curve. In the view as it opens and scrolled and
// zoomed in; in one move each way and in five.
namespace
{
using namespace entrypoints;

enum class Dragged
{
    lanePoint,
    laneGroup,   // the point and the one before it, selected
    laneHandle,  // the point's out-handle
    lanePulled,  // handles pulled out of a point without any (Alt)
    pitchPoint,
    pitchGroup,  // the point and the one before it, selected with the point tool
};

struct DragBack
{
    const char* name;
    Dragged what;
    int point;
    double beats; // how far the pointer goes, in beats (negative: left)
    float up;     // and in pixels up
    bool passesARegionsEnd; // so the store lays the region again on the way
    // Where it comes back to, off the press: handles pulled out come only once the pointer is 8
    // pixels off the point, so back within them the drag has pulled none.
    juce::Point<float> besideThePress {};
};

// The note's lane and pitch curves have eight points at note times 0, .13, .27, .36, .48, .61, .77
// and 1 (beats 1, 2.56, 4.24, 5.32, 6.76, 8.32, 10.24 and 13), a region over points 2..5 on each.
const DragBack dragsBack[] = {
    { "LanePointPastTheRegionsEnd", Dragged::lanePoint, 4, 2.3, 37.0f, true },
    { "LaneRegionsEndPointIntoIt", Dragged::lanePoint, 5, -2.1, -29.0f, true },
    { "LaneGroupPastTheRegionsEnd", Dragged::laneGroup, 4, 2.3, 23.0f, true },
    { "LaneHandle", Dragged::laneHandle, 4, 1.1, -41.0f, false },
    { "LaneHandlesPulledOut", Dragged::lanePulled, 6, 0.9, 33.0f, false },
    { "LaneHandlesPulledOutBackBesideThePoint", Dragged::lanePulled, 6, 0.9, 33.0f, false, { 4.0f, -3.0f } },
    { "PitchPointPastTheRegionsEnd", Dragged::pitchPoint, 4, 2.3, 25.0f, true },
    { "PitchRegionsEndPointIntoIt", Dragged::pitchPoint, 5, -2.1, -19.0f, true },
    { "PitchGroupPastTheRegionsEnd", Dragged::pitchGroup, 4, 2.3, 25.0f, true },
};

struct ViewOfTheDrag
{
    const char* name;
    float zoom, scroll;
};

const ViewOfTheDrag viewsOfTheDrag[] = { { "AsItOpens", 4.0f, 0.0f }, { "ScrolledAndZoomedIn", 5.3f, 1.85f } };

bool onTheLane (Dragged d) { return d == Dragged::lanePoint || d == Dragged::laneGroup || d == Dragged::laneHandle || d == Dragged::lanePulled; }

PointList eightPoints (std::initializer_list<double> values, int withHandles)
{
    const double times[] = { 0.0, 0.13, 0.27, 0.36, 0.48, 0.61, 0.77, 1.0 };
    PointList curve;
    int i = 0;
    for (const double v : values)
    {
        curve.push_back (i == withHandles ? pt (times[i], v, -0.05, 0.07, 0.04, -0.06) : pt (times[i], v));
        ++i;
    }
    return curve;
}

// The note with both curves; their regions laid as a user lays them, the pitch region last (the
// note before it goes to `beforeTheLastStep`).
int noteToDragOn (EntryWorld& w, NoteData& beforeTheLastStep)
{
    auto n = makeNote (60, 1.0, 12.0);
    n.pressurePoints = eightPoints ({ 0.31, 0.52, 0.44, 0.67, 0.38, 0.59, 0.47, 0.55 }, 4);
    n.pressureEdited = true;
    n.pitchPoints = eightPoints ({ 0.0, 0.7, 1.3, 0.4, 1.1, 1.6, 0.8, 0.3 }, -1);
    const int id = w.add (n);
    layLfo (w, id, Curve::pressure, 2, 5, { 2.3, 2.7 });
    beforeTheLastStep = stored (w, id);
    layLfo (w, id, Curve::pitch, 2, 5, { 0.9, 3.3 });
    return id;
}

// Where the drag presses, with the selection and the tool it needs, and the press's modifiers.
juce::Point<float> pressPlace (EntryWorld& w, int id, const DragBack& c, int& mods)
{
    const auto note = stored (w, id);
    mods = 0;
    if (onTheLane (c.what))
    {
        focus (w, id, ExpressionLaneState::pressure);
        const auto& p = note.pressurePoints[(size_t) c.point];
        const auto centre = lanePointPlace (w, note, p);
        if (c.what == Dragged::laneGroup)
        {
            selectLanePoints (w.roll->lane, w.roll->noteStore, id, { c.point - 1, c.point });
        }
        if (c.what == Dragged::lanePulled)
            mods = altHeld;
        if (c.what != Dragged::laneHandle)
            return centre;
        const auto span = ExpressionLane::noteSpan (w.roll->makeLaneView(), note);
        const auto content = ExpressionLane::contentBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight());
        return { centre.x + (float) p.handleOutX * span.width(), centre.y - (float) p.handleOutY * content.getHeight() };
    }
    focus (w, id, ExpressionLaneState::pressure);
    mods = ctrlHeld;
    if (c.what == Dragged::pitchGroup)
    {
        w.roll->currentTool = PianoRollEditor::Tool::point;
        selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, c.point - 1 }, { id, c.point } });
    }
    return pitchPointPlace (w, note, note.pitchPoints[(size_t) c.point]);
}

class ADragBackToItsPress : public ::testing::TestWithParam<std::tuple<const DragBack*, const ViewOfTheDrag*>>
{
};

TEST_P (ADragBackToItsPress, GivesTheNoteAsPressed)
{
    const auto& c = *std::get<0> (GetParam());
    const auto& view = *std::get<1> (GetParam());
    EntryWorld w;
    w.roll->view.horizontalZoom = view.zoom;
    w.roll->view.scrollBeat = view.scroll;
    NoteData beforeTheLastStep;
    const int id = noteToDragOn (w, beforeTheLastStep);
    if (HasFatalFailure())
        return;
    const auto pressed = stored (w, id);
    ASSERT_EQ (pressed.exprLfos.size() + pressed.pitchLfos.size(), 2u);
    const auto depth = w.store.undoDepth();

    for (const int moves : { 1, 5 })
    {
        SCOPED_TRACE (std::to_string (moves) + " moves each way");
        int mods = 0;
        const auto at = pressPlace (w, id, c, mods);
        const juce::Point<float> far (at.x + pixelsFor (w, c.beats), at.y - c.up);
        ASSERT_TRUE (w.roll->getLocalBounds().toFloat().reduced (2.0f).contains (far)) << "the far place shows";
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods);
        w.roll->pointerDown (pointer (at.x, at.y, left, at));
        for (int step = 1; step <= moves; ++step)
            w.roll->pointerDrag (pointer (at.x + (far.x - at.x) * (float) step / (float) moves, at.y + (far.y - at.y) * (float) step / (float) moves, left, at));
        const auto away = stored (w, id);
        ASSERT_FALSE (Exactly::same (away, pressed)) << "the drag changed the note on its way";
        if (c.passesARegionsEnd)
            ASSERT_FALSE (onTheLane (c.what) ? Exactly::same (away.exprLfos, pressed.exprLfos) : Exactly::same (away.pitchLfos, pressed.pitchLfos))
                << "the region was laid again on the way";
        const auto end = at + c.besideThePress;
        for (int step = moves - 1; step >= 0; --step)
            w.roll->pointerDrag (pointer (end.x + (far.x - end.x) * (float) step / (float) moves, end.y + (far.y - end.y) * (float) step / (float) moves, left, at));
        const auto back = stored (w, id);
        w.roll->pointerUp (pointer (end.x, end.y, left, at));
        drainMessages();

        EXPECT_TRUE (Exactly::same (back, pressed)) << "back at the press: " << sameNote (back, pressed).message();
        EXPECT_TRUE (Exactly::same (stored (w, id), pressed)) << "released there: " << sameNote (stored (w, id), pressed).message();
        if (onTheLane (c.what))
            EXPECT_EQ (w.store.undoDepth(), depth) << "no undo step";
    }
    if (! onTheLane (c.what))
        return;
    w.key ('z', ctrl);
    drainMessages();
    EXPECT_TRUE (sameNote (stored (w, id), beforeTheLastStep)) << "Ctrl+Z takes back the step before the drag";
}

INSTANTIATE_TEST_SUITE_P (Table, ADragBackToItsPress, ::testing::Combine (::testing::ValuesIn (pointersTo (dragsBack)), ::testing::ValuesIn (pointersTo (viewsOfTheDrag))),
                          [] (const ::testing::TestParamInfo<std::tuple<const DragBack*, const ViewOfTheDrag*>>& row)
                          { return std::string (std::get<0> (row.param)->name) + "_" + std::get<1> (row.param)->name; });
} // namespace
