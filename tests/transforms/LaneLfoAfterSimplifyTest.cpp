#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteStoreEditing.h"
#include "generators/SimplifyDialog.h"

#include <cmath>

// A lane simplified on the pieces of a cut keeps its regions on points of the curve, and a new LFO
// laid over the simplified piece's points lies on points too and keeps the lane's points: a note
// on beats 1..13 with seven pressure points and an LFO over points 1..5 is cut on the grid at
// 7.5; the lane of both pieces is simplified (Ctrl+Q) to a few points; a box over the right
// piece's points, "Add LFO...", Apply. Every region lies on points that hold its ends' times and
// values, after Simplify, after Apply and after a save and load.
namespace
{
using namespace entrypoints;

// Seven points that step off any pattern.
const PointList sevenPoints { pt (0.0, 0.36), pt (0.13, 0.58), pt (0.31, 0.44), pt (0.47, 0.71),
                              pt (0.66, 0.52), pt (0.81, 0.63), pt (1.0, 0.48) };

// Each region of the curve lies on points of it: each end names, by key, a point at its time
// holding its value.
::testing::AssertionResult regionsLieOnPoints (const NoteData& n, ExpressionKind kind)
{
    const auto& curve = n.expressionPoints (kind);
    for (const auto& r : n.exprLfos)
    {
        if (r.type != kind)
            continue;
        for (const int end : { 0, 1 })
        {
            const uint32_t key = end == 0 ? r.pointKey0 : r.pointKey1;
            const double t = end == 0 ? r.t0 : r.t1, v = end == 0 ? r.v0 : r.v1;
            const int i = indexOfKey (curve, key);
            if (key == 0 || i < 0)
                return ::testing::AssertionFailure() << "the region " << r.t0 << ".." << r.t1 << " ends at " << t << " on no point of "
                                                     << curve.size();
            if (std::abs (curve[(size_t) i].time - t) > 1.0e-12 || curve[(size_t) i].value != v)
                return ::testing::AssertionFailure() << "the region's end at " << t << " (" << v << ") names the point ("
                                                     << curve[(size_t) i].time << ", " << curve[(size_t) i].value << ")";
            // What a document keeps of the end names the same point.
            if ((end == 0 ? r.anchorIndex0 : r.anchorIndex1) != i)
                return ::testing::AssertionFailure() << "the region's end at " << t << " lies on point " << i << " of " << curve.size()
                                                     << ", its document names point " << (end == 0 ? r.anchorIndex0 : r.anchorIndex1);
        }
    }
    return ::testing::AssertionSuccess();
}

// The lane's points without their keys, for comparing curves across a save and load.
std::vector<std::pair<double, double>> placesOf (const PointList& curve)
{
    std::vector<std::pair<double, double>> places;
    for (const auto& p : curve)
        places.emplace_back (p.time, p.value);
    return places;
}

class AnLfoAfterSimplifyOnACutPiece : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        w.roll->view.horizontalZoom = 4.0f;
        const int id = noteWithPoints (w, Curve::pressure, 1.0, 12.0, sevenPoints);
        layLfo (w, id, Curve::pressure, 1, 5, { 2.3, 2.7 });
        if (HasFatalFailure())
            return;
        cutDownThrough (w, stored (w, id), 7.5);
        const auto left = noteStartingAt (w, 1.0);
        const auto right = noteStartingAt (w, 7.5);
        ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut at 7.5";
        leftId = left->id;
        rightId = right->id;

        // Both pieces selected, the right one focused; its lane simplified to the row's count.
        focus (w, rightId, ExpressionLaneState::pressure);
        w.roll->selection.selectedNoteIds = { leftId, rightId };
        ASSERT_TRUE (w.key ('q', ctrl));
        drainMessages();
        auto* simplify = shown<SimplifyDialog> (w);
        ASSERT_NE (simplify, nullptr);
        simplify->pointsSlider.setValue ((double) GetParam(), juce::sendNotificationSync);
        press (simplify->applyButton);
        drainMessages();
        simplified = stored (w, rightId);
        ASSERT_LT (simplified.pressurePoints.size(), right->pressurePoints.size()) << "Simplify took points out";
    }

    // A box drawn on the lane with Ctrl held from the press over every point of the right piece,
    // and "Add LFO..." of the point popup on its last point, applied with a depth of its own.
    void addLfoOverTheBox()
    {
        focus (w, rightId, ExpressionLaneState::pressure);
        const auto piece = stored (w, rightId);
        const auto& curve = piece.pressurePoints;
        juce::Point<float> lo (1.0e9f, 1.0e9f), hi (-1.0e9f, -1.0e9f);
        for (const auto& p : curve)
        {
            const auto at = lanePointPlace (w, piece, p);
            lo = { std::min (lo.x, at.x), std::min (lo.y, at.y) };
            hi = { std::max (hi.x, at.x), std::max (hi.y, at.y) };
        }
        const juce::Point<float> margin (11.0f, 11.0f);
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
        const auto from = lo - margin, to = hi + margin;
        w.roll->pointerDown (pointer (from.x, from.y, held, from));
        w.roll->pointerDrag (pointer (to.x, to.y, held, from));
        w.roll->pointerUp (pointer (to.x, to.y, held, from));
        drainMessages();
        ASSERT_EQ (selectedLanePoints (w.roll->lane, w.store).size(), curve.size()) << "the box took every point";

        w.rightClick (lanePointPlace (w, piece, curve.back()));
        ASSERT_TRUE (w.choose (4)) << "the point popup offers Add LFO...";
        drainMessages();
        auto* dialog = shown<LFODialog> (w);
        ASSERT_NE (dialog, nullptr);
        dialog->depthSlider.setValue (1.3, juce::sendNotificationSync);
        press (dialog->applyButton);
        drainMessages();
    }

    EntryWorld w;
    int leftId = -1, rightId = -1;
    NoteData simplified;
};

TEST_P (AnLfoAfterSimplifyOnACutPiece, SimplifyLeavesEveryRegionOnItsPoints)
{
    for (const int id : { leftId, rightId })
    {
        const auto piece = stored (w, id);
        ASSERT_EQ (piece.exprLfos.size(), 1u) << "the piece keeps its part";
        EXPECT_TRUE (regionsLieOnPoints (piece, ExpressionKind::pressure)) << (id == leftId ? "left" : "right") << " piece";
    }
}

TEST_P (AnLfoAfterSimplifyOnACutPiece, AddLfoLiesOnTheLanesPointsAndKeepsThem)
{
    addLfoOverTheBox();
    if (HasFatalFailure())
        return;
    const auto laid = stored (w, rightId);
    ASSERT_EQ (laid.exprLfos.size(), 1u) << "the new LFO replaced the part";
    const auto& region = laid.exprLfos.front();
    EXPECT_FALSE (isPartOfAWave (ExpressionLfo::asLfoRegion (region)));
    EXPECT_EQ (region.t0, 0.0);
    EXPECT_EQ (region.t1, 1.0);
    EXPECT_TRUE (regionsLieOnPoints (laid, ExpressionKind::pressure));

    // The lane keeps the points the user has: every point Simplify left but the part's own.
    auto kept = withoutOwnPoints (simplified, ExpressionKind::pressure);
    ASSERT_GE (kept.size(), 2u);
    EXPECT_EQ (placesOf (laid.pressurePoints), placesOf (kept));
    for (const auto& p : kept)
        EXPECT_GE (indexOfKey (laid.pressurePoints, p.key), 0) << "the point at " << p.time << " is still the same point";

    // Kept so by the document: a save and load gives the lane and the region back on its points.
    saveAndLoad (w);
    for (const double start : { 1.0, 7.5 })
    {
        const auto loaded = noteStartingAt (w, start);
        ASSERT_TRUE (loaded.has_value());
        EXPECT_TRUE (regionsLieOnPoints (*loaded, ExpressionKind::pressure)) << "the piece from beat " << start << ", loaded";
    }
    EXPECT_EQ (placesOf (noteStartingAt (w, 7.5)->pressurePoints), placesOf (kept));
}

INSTANTIATE_TEST_SUITE_P (Table, AnLfoAfterSimplifyOnACutPiece, ::testing::Values (2, 3),
                          [] (const ::testing::TestParamInfo<int>& row) { return "ToPoints" + std::to_string (row.param); });
} // namespace
