#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteEquality.h"
#include "engine/NoteStoreEditing.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// A new LFO laid over a part of a cut starts on the curve the user drew, also where the part's own
// point stands alone at the piece's edge (the cut point beside it dragged inward): "Add LFO..."
// over that point and the next, Apply, gives a region that starts (or ends) on a point of the
// curve holding the drawn curve's value there, the own point goes with the part it replaces, and
// "Delete LFO" leaves a curve that plays as the user drew it. Cancel leaves the piece as it was.
// Through the lane's box, its point popup and its region popup.
namespace
{
using namespace entrypoints;

constexpr double laneTolerance = 1.0e-6;

// A note on beats 1..13 whose curve steps off any pattern, with an LFO of 2.7 cycles over points
// 1..6 (beats 3.4..11.2), depth 2.3.
const PointList stepwise { pt (0.0, 0.3), pt (0.2, 0.42), pt (0.29, 0.55), pt (0.46, 0.47), pt (0.57, 0.63), pt (0.71, 0.52),
                           pt (0.85, 0.58), pt (1.0, 0.45) };

struct LoneOwnPoint
{
    const char* name;
    Curve curve;
    bool rightPiece; // the right piece's start, else the left piece's end
    double cutBeat;  // on the grid
    double inward;   // beats the cut point is dragged in
};

const LoneOwnPoint loneOwnPoints[] = {
    { "PressureAtTheRightPiecesStart", Curve::pressure, true, 8.75, 0.61 },
    { "PanAtTheRightPiecesStart", Curve::pan, true, 8.75, 0.61 },
    { "PressureAtTheLeftPiecesEnd", Curve::pressure, false, 10.25, 0.61 },
    { "SlideAtTheLeftPiecesEnd", Curve::slide, false, 8.5, 0.37 },
};

// The index of the piece's own point on the curve and of the drawn point beside it at that edge.
std::pair<int, int> ownAndDrawnAt (const NoteData& piece, Curve c, double edge)
{
    const auto& curve = pointsOf (piece, c);
    int own = -1, drawn = -1;
    for (int i = 0; i < (int) curve.size(); ++i)
        if (curve[(size_t) i].time == edge)
            (isOwnPoint (piece, kindOf (c), i) ? own : drawn) = i;
    return { own, drawn };
}

// A box drawn on the lane with Ctrl held from the press, from `from` to `to`.
void boxOnTheLane (EntryWorld& w, juce::Point<float> from, juce::Point<float> to)
{
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    w.roll->pointerDown (pointer (from.x, from.y, held, from));
    w.roll->pointerDrag (pointer (to.x, to.y, held, from));
    w.roll->pointerUp (pointer (to.x, to.y, held, from));
    drainMessages();
}

int pointsAtTime (const PointList& curve, double time)
{
    return (int) std::count_if (curve.begin(), curve.end(), [time] (const PitchPoint& p) { return p.time == time; });
}

class AnLfoOverALoneOwnPoint : public ::testing::TestWithParam<const LoneOwnPoint*>
{
protected:
    // The note cut, the piece's cut point dragged in with Alt, and the box drawn over the own
    // point and the point beside it; the point popup opened on them.
    void SetUp() override
    {
        const auto& c = *GetParam();
        w.roll->view.horizontalZoom = 4.0f;
        const int id = noteWithPoints (w, c.curve, 1.0, 12.0, stepwise);
        layLfo (w, id, c.curve, 1, 6, { 2.3, 2.7 });
        if (HasFatalFailure())
            return;
        cutDownThrough (w, stored (w, id), c.cutBeat);
        const auto left = noteStartingAt (w, 1.0);
        const auto right = noteStartingAt (w, c.cutBeat);
        ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut at " << c.cutBeat;
        pieceId = c.rightPiece ? right->id : left->id;
        edge = c.rightPiece ? 0.0 : 1.0;

        focus (w, pieceId, laneFor (c.curve));
        const auto cut = stored (w, pieceId);
        const auto [own, drawn] = ownAndDrawnAt (cut, c.curve, edge);
        ASSERT_GE (own, 0) << "the part's own point at the edge";
        ASSERT_GE (drawn, 0) << "the cut point beside it";
        const auto at = placeOf (w, cut, c.curve, drawn);
        const float inward = pixelsFor (w, c.inward) * (c.rightPiece ? 1.0f : -1.0f);
        leftDrag (w, at, at + juce::Point<float> (inward, 0.0f), altHeld);

        piece = stored (w, pieceId);
        ASSERT_EQ (pointsAtTime (pointsOf (piece, c.curve), edge), 1) << "the own point stands alone at the edge";
        ownIndex = ownAndDrawnAt (piece, c.curve, edge).first;
        ASSERT_GE (ownIndex, 0);
        nextIndex = ownIndex + (c.rightPiece ? 1 : -1);
        const auto& dragged = pointsOf (piece, c.curve)[(size_t) nextIndex];
        ASSERT_NEAR (std::abs (dragged.time - edge) * piece.lengthBeats, c.inward, 0.02) << "the cut point went in";
        // The curve the user drew holds that point's value out to the edge.
        drawnAtEdge = dragged.value;
        ASSERT_GT (std::abs (pointsOf (piece, c.curve)[(size_t) ownIndex].value - drawnAtEdge), 0.01)
            << "the own point holds another value than the drawn curve there";

        // The box over the two points, then the popup of the one inside.
        const auto a = placeOf (w, piece, c.curve, ownIndex), b = placeOf (w, piece, c.curve, nextIndex);
        const juce::Point<float> margin (11.0f, 11.0f);
        const juce::Point<float> from (std::min (a.x, b.x), std::min (a.y, b.y)), to (std::max (a.x, b.x), std::max (a.y, b.y));
        boxOnTheLane (w, from - margin, to + margin);
        ASSERT_EQ (selectedLanePoints (w.roll->lane, w.store), (std::set<int> { std::min (ownIndex, nextIndex), std::max (ownIndex, nextIndex) }))
            << "the box took the two points";
        w.rightClick (b);
        ASSERT_TRUE (w.choose (4)) << "the point popup offers Add LFO...";
        drainMessages();
        dialog = shown<LFODialog> (w);
        ASSERT_NE (dialog, nullptr);
    }

    EntryWorld w;
    int pieceId = -1;
    double edge = 0.0;
    NoteData piece;
    int ownIndex = -1, nextIndex = -1;
    double drawnAtEdge = 0.0;
    LFODialog* dialog = nullptr;
};

TEST_P (AnLfoOverALoneOwnPoint, StartsOnTheDrawnCurveAndLeavesNoOwnPoint)
{
    const auto& c = *GetParam();
    const auto kind = kindOf (c.curve);
    dialog->depthSlider.setValue (1.3, juce::sendNotificationSync);
    press (dialog->applyButton);
    drainMessages();

    const auto laid = stored (w, pieceId);
    ASSERT_EQ (laid.exprLfos.size(), 1u);
    const auto& region = laid.exprLfos.front();
    EXPECT_FALSE (isPartOfAWave (ExpressionLfo::asLfoRegion (region))) << "the new LFO replaced the part";
    EXPECT_EQ (c.rightPiece ? region.t0 : region.t1, edge);
    EXPECT_NEAR (c.rightPiece ? region.v0 : region.v1, drawnAtEdge, laneTolerance) << "the region's end on the drawn curve";
    // On a point there holding that value: the region lies on points of its curve.
    const int endPoint = indexOfKey (pointsOf (laid, c.curve), c.rightPiece ? region.pointKey0 : region.pointKey1);
    ASSERT_GE (endPoint, 0) << "the region's end at the edge lies on a point";
    EXPECT_EQ (pointsOf (laid, c.curve)[(size_t) endPoint].time, edge);
    EXPECT_EQ (pointsOf (laid, c.curve)[(size_t) endPoint].value, c.rightPiece ? region.v0 : region.v1);
    const double edgeBeat = laid.startBeat + edge * laid.lengthBeats;
    EXPECT_NEAR (laid.expressionAtBeat (kind, edgeBeat), drawnAtEdge, laneTolerance) << "what plays at the edge";
    EXPECT_TRUE (ownPointsOf (laid).empty());
    EXPECT_EQ (indexOfKey (pointsOf (laid, c.curve), pointsOf (piece, c.curve)[(size_t) ownIndex].key), -1) << "the own point went";

    // "Delete LFO": the curve is the one the user drew, the part's own point not in it and the
    // region's point at the edge holding the drawn curve's value in its place.
    w.rightClick (laneGroundPlace (w, laid, c.curve, region.t0, region.t1));
    ASSERT_TRUE (w.choose (3)) << "Delete LFO";
    drainMessages();
    const auto bare = stored (w, pieceId);
    EXPECT_TRUE (bare.exprLfos.empty());
    auto drawn = pointsOf (piece, c.curve);
    drawn[(size_t) ownIndex].value = drawnAtEdge;
    const auto& left = pointsOf (bare, c.curve);
    ASSERT_EQ (left.size(), drawn.size()) << "no other point the user never drew";
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_EQ (left[i].time, drawn[i].time) << "point " << i;
        EXPECT_EQ (left[i].value, drawn[i].value) << "point " << i;
    }
    EXPECT_NEAR (bare.expressionAtBeat (kind, edgeBeat), drawnAtEdge, laneTolerance) << "the drawn curve held to the edge";
}

TEST_P (AnLfoOverALoneOwnPoint, CancelLeavesThePieceAsItWas)
{
    dialog->depthSlider.setValue (1.3, juce::sendNotificationSync);
    press (dialog->cancelButton);
    drainMessages();
    EXPECT_TRUE (Exactly::same (stored (w, pieceId), piece));
}

INSTANTIATE_TEST_SUITE_P (Table, AnLfoOverALoneOwnPoint, ::testing::ValuesIn (pointersTo (loneOwnPoints)),
                          [] (const ::testing::TestParamInfo<const LoneOwnPoint*>& info) { return std::string (info.param->name); });
} // namespace
