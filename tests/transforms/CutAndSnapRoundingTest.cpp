#include "tests/transforms/RegionGestures.h"

#include "engine/Rounding.h"

#include <cmath>
#include <optional>

// Two numbers worked out by different sums for one place are one within rounding; a rounding
// stays within what it stands for. A cut takes a point as one at the cut only within the cut's
// reach, however far along a short note lies; and a point dragged with the lane's Snap onto its
// step partner's time takes that very time, so it stays on its own side of the step.
namespace
{
using namespace entrypoints;

//==============================================================================
// A quarter-beat note at beat 1,000,000 whose pressure falls steeply from .3 at note time .2485 to
// .1 at .253, cut on the grid at its quarter (note time .25): both points lie clearly on their own
// sides (.0015 and .003 of the note away, past the cut's reach of .001), so each stays in its
// piece at its beat, and the pieces meet on what the whole plays at the cut.
TEST (ACutFarAlong, APointBesideTheCutStaysOnItsOwnSide)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 32.0f;
    constexpr double start = 1000000.0, length = 0.25;
    auto n = makeNote (60, start, length);
    n.pressurePoints = { pt (0.0, 0.3), pt (0.2485, 0.3), pt (0.253, 0.1), pt (1.0, 0.5) };
    n.pressureEdited = true;
    const int id = w.add (n);
    const auto whole = stored (w, id);
    w.roll->view.scrollBeat = (float) (start - 0.5);

    const double cutBeat = start + 0.25 * length;
    cutDownThrough (w, whole, cutBeat);
    const auto left = noteStartingAt (w, start);
    ASSERT_TRUE (left.has_value());
    const auto right = noteStartingAt (w, left->startBeat + left->lengthBeats);
    ASSERT_TRUE (right.has_value() && right->id != left->id) << "the note was cut";
    ASSERT_EQ (right->startBeat, cutBeat) << "on the grid";

    // The beat of each point of a piece, and whether the piece keeps one at this beat and value.
    const auto keeps = [] (const NoteData& piece, double beat, double value)
    {
        for (const auto& p : piece.pressurePoints)
            if (std::abs (piece.startBeat + p.time * piece.lengthBeats - beat) <= roundingAt (beat) && p.value == value)
                return true;
        return false;
    };
    EXPECT_TRUE (keeps (*left, start + 0.2485 * length, 0.3)) << "the point before the cut stays in the left piece";
    EXPECT_TRUE (keeps (*right, start + 0.253 * length, 0.1)) << "the point after the cut stays in the right piece";

    const double atCut = whole.pressureAtBeat (cutBeat);
    EXPECT_NEAR (left->pressurePoints.back().value, atCut, 1.0e-6) << "the left piece ends on what the whole plays at the cut";
    EXPECT_NEAR (right->pressurePoints.front().value, atCut, 1.0e-6) << "the right piece starts on it";
    for (int k = 0; k <= 100; ++k)
    {
        const double beat = start + k * length / 100.0;
        const auto& piece = beat < cutBeat ? *left : *right;
        EXPECT_NEAR (piece.pressureAtBeat (beat), whole.pressureAtBeat (beat), 1.0e-6) << "at note time " << k / 100.0;
    }
}

//==============================================================================
// A 16-beat note whose pressure steps up at beat 8 from .2 to .9 and falls back by 8.064, cut with
// Alt a little before the step (past the cut's reach), so the right piece's step lies at a note
// time the cut worked out from the beats. On the right piece the step's upper point is dragged straight up with the lane's
// Snap on (in one move or several): it lands on the grid's beat 8, which it takes as its partner's
// very time, and stays after it: the curve after the step runs from the point's new value.
struct SnapOntoAStep
{
    const char* name;
    double beforeTheStep; // where the Alt cut lies, in beats before the step
    int moves;
    float scrolledTo = 0.0f; // the view's first beat during the drag
};

const SnapOntoAStep snapsOntoAStep[] = {
    { "ThreeHundredTwentyEighthsBeforeInOneMove", 3.0 / 128.0, 1 },
    { "ThreeThirtySecondsBeforeInOneMove", 3.0 / 32.0, 1 },
    { "ThreeThirtySecondsBeforeInFiveMoves", 3.0 / 32.0, 5 },
    { "ThirteenHundredTwentyEighthsBeforeInOneMove", 13.0 / 128.0, 1 },
    { "ThirtyThreeTwoHundredFiftySixthsBeforeInOneMove", 33.0 / 256.0, 1 },
    { "TwentySevenHundredTwentyEighthsBeforeInFiveMoves", 27.0 / 128.0, 5 },
    { "ThreeThirtySecondsBeforeInFiveMovesScrolled", 3.0 / 32.0, 5, 2.5f },
};

// The note, cut with Alt this many beats before its step; its right piece (none when not cut).
std::optional<NoteData> rightPieceOfAnAltCut (EntryWorld& w, double beforeTheStep)
{
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 0.0, 16.0);
    n.pressurePoints = { pt (0.0, 0.3), pt (0.25, 0.4), pt (0.5, 0.2), pt (0.5, 0.9), pt (0.504, 0.3), pt (0.75, 0.6), pt (1.0, 0.5) };
    n.pressureEdited = true;
    const int id = w.add (n);
    cutDownThrough (w, stored (w, id), 8.0 - beforeTheStep, juce::ModifierKeys::altModifier);
    const auto left = noteStartingAt (w, 0.0);
    if (! left.has_value() || left->lengthBeats >= n.lengthBeats)
        return std::nullopt;
    return noteStartingAt (w, left->lengthBeats);
}

class SnapOntoAStepTest : public ::testing::TestWithParam<const SnapOntoAStep*>
{
};

TEST_P (SnapOntoAStepTest, TheDraggedPointStaysOnItsSideOfTheStep)
{
    const auto& c = *GetParam();
    EntryWorld w;
    const auto right = rightPieceOfAnAltCut (w, c.beforeTheStep);
    ASSERT_TRUE (right.has_value()) << "the note was cut";
    ASSERT_LT (right->startBeat, 8.0) << "before the step";

    // The step in the right piece: its two points, the lower first.
    const auto& curve = right->pressurePoints;
    int lower = -1;
    for (int i = 0; i + 1 < (int) curve.size(); ++i)
        if (curve[(size_t) i].value == 0.2 && curve[(size_t) i + 1].value == 0.9)
            lower = i;
    ASSERT_GE (lower, 0) << "the right piece holds the step";
    const double stepTime = curve[(size_t) lower].time;
    ASSERT_EQ (curve[(size_t) lower + 1].time, stepTime);

    focus (w, right->id, ExpressionLaneState::pressure);
    w.roll->view.scrollBeat = c.scrolledTo;
    ASSERT_TRUE (w.roll->lane.laneSnap) << "the lane's Snap is on";
    const auto at = lanePointPlace (w, *right, curve[(size_t) lower + 1]);
    leftDrag (w, at, at + juce::Point<float> (0.0f, -20.0f), 0, c.moves);

    const auto dragged = stored (w, right->id);
    const auto& after = dragged.pressurePoints;
    ASSERT_EQ (after.size(), curve.size()) << "the drag added or took no point";
    EXPECT_EQ (after[(size_t) lower].value, 0.2) << "the lower point stays first";
    EXPECT_EQ (after[(size_t) lower].time, stepTime);
    EXPECT_EQ (after[(size_t) lower + 1].time, stepTime) << "the upper point takes its partner's very time";
    const double raised = after[(size_t) lower + 1].value;
    ASSERT_GT (raised, 0.9) << "the upper point went up";

    // Just after the step the piece runs from the raised point down to .3 at beat 8.064.
    const double stepBeat = right->startBeat + stepTime * right->lengthBeats;
    const double nextBeat = right->startBeat + after[(size_t) lower + 2].time * right->lengthBeats;
    for (const double beat : { stepBeat + 0.01, stepBeat + 0.03 })
        EXPECT_NEAR (dragged.pressureAtBeat (beat), raised + (0.3 - raised) * (beat - stepBeat) / (nextBeat - stepBeat), 1.0e-9)
            << "at beat " << beat;
}

INSTANTIATE_TEST_SUITE_P (Table, SnapOntoAStepTest, ::testing::ValuesIn (pointersTo (snapsOntoAStep)),
                          [] (const ::testing::TestParamInfo<const SnapOntoAStep*>& info) { return std::string (info.param->name); });

// A snapped drag that lands on no neighbour's time keeps the grid's time as the lane works it out
// from the beat, bit for bit: the point at beat 12 of the same note, dragged straight up.
TEST (SnapOntoAStep, ADragOntoNoNeighboursTimeTakesTheGridsTime)
{
    EntryWorld w;
    const auto right = rightPieceOfAnAltCut (w, 3.0 / 32.0);
    ASSERT_TRUE (right.has_value()) << "the note was cut";

    const int index = (int) right->pressurePoints.size() - 2; // the point at beat 12
    focus (w, right->id, ExpressionLaneState::pressure);
    const auto at = lanePointPlace (w, *right, right->pressurePoints[(size_t) index]);
    leftDrag (w, at, at + juce::Point<float> (0.0f, -20.0f), 0);

    const auto dragged = stored (w, right->id);
    const double pointer = ExpressionLane::noteTimeAtX (ExpressionLane::noteSpan (w.roll->makeLaneView(), dragged), at.x, 1.0f);
    EXPECT_EQ (dragged.pressurePoints[(size_t) index].time,
               ExpressionLane::snapNoteTime (w.roll->makeLaneView(), dragged, pointer));
    EXPECT_GT (dragged.pressurePoints[(size_t) index].value, right->pressurePoints[(size_t) index].value) << "it went up";
}
} // namespace
