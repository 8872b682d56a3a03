// Several expression-lane points dragged together past points that stay, as a user does it: the
// note chosen in the roll, a Ctrl box over points of its pressure curve, one of the boxed points
// dragged in several moves, the release, then Delete on what is still selected.

#include "pianoroll/view/PianoRollEditor.h"

#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/Points.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace
{
using Curve = std::vector<std::pair<double, double>>; // (note time, value)

struct GroupDragCase
{
    const char* name;
    Curve curve;
    std::pair<double, double> boxFrom, boxTo; // corners of the Ctrl box, in (note time, value)
    std::set<int> boxed;                      // the points the box selects
    int grabbed;                              // the boxed point the drag holds
    std::vector<std::pair<double, double>> moves; // each drag event's offset from the press
    Curve afterDrag;
    std::set<int> selectedAfter;              // the moved points in the new order
    Curve afterDelete;                        // the points that were never selected
};

void expectCurve (const PointList& curve, const Curve& expected, const char* when)
{
    ASSERT_EQ (curve.size(), expected.size()) << when;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (curve[i].time, expected[i].first, 1.0e-4) << when << ", point " << i;
        EXPECT_NEAR (curve[i].value, expected[i].second, 1.0e-4) << when << ", point " << i;
    }
}

TEST (LaneGroupDrag, BoxedPointsMovedPastOthersKeepEveryPointAndStaySelected)
{
    const Curve zigzag { { 0.0, 0.5 }, { 0.2, 0.3 }, { 0.4, 0.7 }, { 0.6, 0.1 }, { 1.0, 0.5 } };
    const GroupDragCase cases[] {
        { "right past one point", zigzag, { 0.1, 0.85 }, { 0.5, 0.2 }, { 1, 2 }, 2,
          { { 0.1, 0.0 }, { 0.2, 0.0 }, { 0.3, 0.0 } },
          { { 0.0, 0.5 }, { 0.5, 0.3 }, { 0.6, 0.1 }, { 0.7, 0.7 }, { 1.0, 0.5 } }, { 1, 3 },
          { { 0.0, 0.5 }, { 0.6, 0.1 }, { 1.0, 0.5 } } },

        { "left and down past one point",
          { { 0.0, 0.2 }, { 0.3, 0.8 }, { 0.6, 0.4 }, { 0.8, 0.6 }, { 1.0, 0.2 } }, { 0.5, 0.75 }, { 0.9, 0.3 }, { 2, 3 }, 3,
          { { -0.2, -0.05 }, { -0.4, -0.1 } },
          { { 0.0, 0.2 }, { 0.2, 0.3 }, { 0.3, 0.8 }, { 0.4, 0.5 }, { 1.0, 0.2 } }, { 1, 3 },
          { { 0.0, 0.2 }, { 0.3, 0.8 }, { 1.0, 0.2 } } },

        { "two apart, each past its own neighbour",
          { { 0.0, 0.5 }, { 0.2, 0.8 }, { 0.4, 0.2 }, { 0.6, 0.8 }, { 0.8, 0.2 }, { 1.0, 0.5 } }, { 0.1, 0.95 }, { 0.7, 0.6 },
          { 1, 3 }, 3,
          { { 0.1, 0.0 }, { 0.3, 0.0 } },
          { { 0.0, 0.5 }, { 0.4, 0.2 }, { 0.5, 0.8 }, { 0.8, 0.2 }, { 0.9, 0.8 }, { 1.0, 0.5 } }, { 2, 4 },
          { { 0.0, 0.5 }, { 0.4, 0.2 }, { 0.8, 0.2 }, { 1.0, 0.5 } } },

        { "past and back to where it started", zigzag, { 0.1, 0.85 }, { 0.5, 0.2 }, { 1, 2 }, 2,
          { { 0.3, 0.0 }, { 0.0, 0.0 } },
          zigzag, { 1, 2 },
          { { 0.0, 0.5 }, { 0.6, 0.1 }, { 1.0, 0.5 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RollMouseWorld w;
        const int id = w.store.createNote (60, 2.0, 8.0); // 480 px wide: a tenth of it is 48 px
        PointList curve;
        for (const auto& [t, v] : c.curve)
            curve.push_back (pt (t, v));
        w.store.setExpressionPoints (id, ExpressionKind::pressure, curve);
        w.roll->syncNotesFromModel();

        w.click (at (3.0, 60)); // the note's curves show in the lane
        ASSERT_EQ (w.roll->selection.selectedNoteId, id);
        ASSERT_NO_FATAL_FAILURE (w.openPressureLane());

        const auto ctrlLeft = withLeft (juce::ModifierKeys::ctrlModifier);
        const auto boxEnd = w.lanePoint (id, c.boxTo.first, c.boxTo.second);
        w.press (w.lanePoint (id, c.boxFrom.first, c.boxFrom.second), ctrlLeft);
        w.drag (boxEnd, ctrlLeft);
        w.release (boxEnd);
        ASSERT_EQ (selectedLanePoints (w.roll->lane, w.store), c.boxed);

        const auto [t0, v0] = c.curve[(size_t) c.grabbed];
        w.press (w.lanePoint (id, t0, v0));
        for (const auto& [dt, dv] : c.moves)
            w.drag (w.lanePoint (id, t0 + dt, v0 + dv));
        const auto [lastDt, lastDv] = c.moves.back();
        w.release (w.lanePoint (id, t0 + lastDt, v0 + lastDv));

        expectCurve (w.store.findNote (id)->pressurePoints, c.afterDrag, "after the drag");
        EXPECT_EQ (selectedLanePoints (w.roll->lane, w.store), c.selectedAfter);
        EXPECT_EQ (w.roll->lane.selectedLanePointsNoteId, id);

        EXPECT_TRUE (w.roll->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
        expectCurve (w.store.findNote (id)->pressurePoints, c.afterDelete, "after Delete");
    }
}
} // namespace
