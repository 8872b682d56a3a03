/*
 * Drives the curve editor with hand-made mouse events and checks the point list they leave behind.
 * The fixture sets a fixed size, so pixels and curve values can be converted by hand, and it
 * records the canvas's callbacks as a change count and a list of point drags. A gesture is a
 * mouseDown, some mouseDrags and a mouseUp: the press picks or adds a point, the drags move it or
 * its handles, and the release ends the gesture. The final tests check the preset shapes by
 * themselves.
 */
#include "engine/Curves.h"
#include "generators/WaveformCanvas.h"
#include "generators/WaveformShapes.h"

#include "generators/DialogTestSupport.h"
#include "support/Points.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dialogtest;

namespace
{
// 200 x 100 with the default range -1..1: x = 200 t, y = 95 - 45 (v + 1).
struct CanvasFixture : ::testing::Test
{
    WaveformCanvas canvas;
    int changes = 0;
    std::vector<std::tuple<int, double, double>> drags;

    void SetUp() override
    {
        // The plot runs from y = 5 for value 1 to y = 95 for -1, so one unit of value is 45 px and
        // value 0 lies at y = 50.
        canvas.setSize (200, 100);
        canvas.onChange = [this] { ++changes; };
        canvas.onPointDragged = [this] (int i, double t, double v) { drags.emplace_back (i, t, v); };
    }

    juce::Point<float> at (double t, double v) const { return canvas.pointPosition (pt (t, v)); }

    void usePoints (PointList p)
    {
        canvas.setPoints (std::move (p));
        // setPoints itself calls onChange once, so the count restarts afterwards and a test sees
        // only the changes it makes. The recorded drags are not cleared.
        changes = 0;
    }

    // Painting is wanted for its side effect: padlockBounds stays empty until the canvas has been
    // painted.
    void paintOnce() { juce::ignoreUnused (paintToImage (canvas)); }
};

TEST_F (CanvasFixture, StartsWithTheSineAndSetPointsKeepsTheListAsGiven)
{
    EXPECT_EQ (canvas.points.size(), makeSineShape().size());
    PointList unsorted { pt (0.7, 0.1), pt (0.2, 0.3) };
    canvas.selectedIndex = 1;
    // The list is out of time order and is not sorted. The selection is dropped, since an index
    // into the old list could mean another point in the new one, or none.
    canvas.setPoints (unsorted);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (canvas.selectedIndex, -1);
    ASSERT_EQ (canvas.points.size(), 2u);
    EXPECT_EQ (canvas.points[0].time, 0.7);
}

struct AddCase
{
    juce::Point<float> click;
    double expectedTime;
    double expectedValue;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in AddCase's namespace;
// otherwise a failing case is printed as raw bytes.
void PrintTo (const AddCase& c, std::ostream* os)
{
    *os << "click at " << c.click.x << "," << c.click.y;
}

// CanvasFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CanvasAdd : public CanvasFixture, public ::testing::WithParamInterface<AddCase>
{
};

TEST_P (CanvasAdd, LeftClickOnEmptySpaceAddsAClampedSelectedPoint)
{
    usePoints ({ pt (0, 0), pt (1, 0) });
    const auto c = GetParam();
    canvas.mouseDown (mouseAt (canvas, c.click));
    ASSERT_EQ (canvas.points.size(), 3u);
    ASSERT_EQ (canvas.selectedIndex, 1);
    // The click at (1, 20) gives 1 / 200 = 0.005, raised to 0.01, and 75 / 90 * 2 - 1 = 2/3. The
    // one at (60, 2) lies above the plot: 93 / 90 * 2 - 1 = 1.07, lowered to 1.
    EXPECT_NEAR (canvas.points[1].time, c.expectedTime, 1e-6);
    EXPECT_NEAR (canvas.points[1].value, c.expectedValue, 1e-6);
    EXPECT_FALSE (canvas.points[1].hasHandles());
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (canvas.dragging) << "the new point can be dragged in the same gesture";
}

// x / 200 clamped to 0.01..0.99; (95 - y) / 90 * 2 - 1 clamped to -1..1.
INSTANTIATE_TEST_SUITE_P (Clicks, CanvasAdd,
                          ::testing::Values (AddCase { { 100, 50 }, 0.5, 0.0 }, AddCase { { 1, 20 }, 0.01, 2.0 / 3.0 },
                                             AddCase { { 199.5f, 95 }, 0.99, -1.0 },
                                             AddCase { { 60, 2 }, 0.3, 1.0 }, AddCase { { 140, 99 }, 0.7, -1.0 }));

TEST_F (CanvasFixture, AddedPointFollowsTheSameGesture)
{
    usePoints ({ pt (0, 0), pt (1, 0) });
    canvas.mouseDown (mouseAt (canvas, { 100, 50 }));
    // The last argument is where the button went down. (120, 5) means time 120 / 200 = 0.6 and the
    // top of the plot, value 1. The press that added the point reports no drag, so drags ends up
    // with one entry.
    canvas.mouseDrag (mouseAt (canvas, { 120, 5 }, leftButton, { 100, 50 }));
    ASSERT_EQ (canvas.points.size(), 3u);
    EXPECT_NEAR (canvas.points[1].time, 0.6, 1e-9);
    EXPECT_NEAR (canvas.points[1].value, 1.0, 1e-9);
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_EQ (std::get<0> (drags[0]), 1);
    EXPECT_NEAR (std::get<1> (drags[0]), 0.6, 1e-9);
}

TEST_F (CanvasFixture, RightClickDeletesOnlyInnerPoints)
{
    usePoints ({ pt (0, 0), pt (0.5, 0.5), pt (1, 0) });
    canvas.mouseDown (mouseAt (canvas, at (0, 0), rightButton));
    canvas.mouseDown (mouseAt (canvas, at (1, 0), rightButton));
    canvas.mouseDown (mouseAt (canvas, { 60, 60 }, rightButton));
    EXPECT_EQ (canvas.points.size(), 3u);
    EXPECT_EQ (changes, 0);

    // 8 px off on both axes is about 11 px from the centre and still hits the point.
    canvas.mouseDown (mouseAt (canvas, at (0.5, 0.5) + juce::Point<float> (8, 8), rightButton));
    ASSERT_EQ (canvas.points.size(), 2u);
    EXPECT_EQ (canvas.points[1].time, 1.0);
    EXPECT_EQ (canvas.selectedIndex, -1);
    EXPECT_EQ (changes, 1);

    // With two points a right press never deletes and never adds.
    canvas.mouseDown (mouseAt (canvas, at (1, 0), rightButton));
    canvas.mouseDown (mouseAt (canvas, { 100, 20 }, rightButton));
    EXPECT_EQ (canvas.points.size(), 2u);
}

TEST_F (CanvasFixture, InnerPointStopsShortOfItsNeighbours)
{
    usePoints ({ pt (0, 0), pt (0.3, 0), pt (0.5, 0), pt (0.7, 0), pt (1, 0) });
    canvas.mouseDown (mouseAt (canvas, at (0.5, 0)));
    ASSERT_EQ (canvas.selectedIndex, 2);

    // 190 px asks for time 0.95, past the neighbour at 0.7, and 5 px for 0.025, past the one at
    // 0.3. The gap of 0.005 keeps the times strictly rising, so the dragged point keeps its index.
    canvas.mouseDrag (mouseAt (canvas, { 190, 50 }, leftButton, at (0.5, 0)));
    EXPECT_NEAR (canvas.points[2].time, 0.7 - 0.005, 1e-12);
    canvas.mouseDrag (mouseAt (canvas, { 5, 50 }, leftButton, at (0.5, 0)));
    EXPECT_NEAR (canvas.points[2].time, 0.3 + 0.005, 1e-12);
    canvas.mouseUp (mouseAt (canvas, { 5, 50 }, {}, at (0.5, 0)));
    EXPECT_EQ (canvas.points[1].time, 0.3);
    EXPECT_EQ (canvas.points[3].time, 0.7);
    EXPECT_FALSE (canvas.dragging);
}

TEST_F (CanvasFixture, EndPointsMoveOnlyInValueAndFollowEachOtherWhenLocked)
{
    usePoints ({ pt (0, 0), pt (0.5, 0), pt (1, 0) });
    canvas.mouseDown (mouseAt (canvas, at (0, 0)));
    // 80 px would be time 0.4, but an end keeps its time, so the curve still covers 0..1. y = 5 is
    // value 1.
    canvas.mouseDrag (mouseAt (canvas, { 80, 5 }, leftButton, at (0, 0)));
    EXPECT_EQ (canvas.points[0].time, 0.0);
    EXPECT_NEAR (canvas.points[0].value, 1.0, 1e-9);
    EXPECT_EQ (canvas.points[2].value, 0.0) << "unlocked: the other end stays";
    canvas.mouseUp (mouseAt (canvas, { 80, 5 }, {}));

    // Setting the field copies nothing by itself; the drag of the last point then writes -1 to
    // both ends.
    canvas.endsLocked = true;
    canvas.mouseDown (mouseAt (canvas, at (1, 0)));
    canvas.mouseDrag (mouseAt (canvas, { 150, 95 }, leftButton, at (1, 0)));
    EXPECT_EQ (canvas.points[2].time, 1.0);
    EXPECT_NEAR (canvas.points[2].value, -1.0, 1e-9);
    EXPECT_NEAR (canvas.points[0].value, -1.0, 1e-9);
}

TEST_F (CanvasFixture, PadlockClickTogglesAndCopiesTheFirstValue)
{
    usePoints ({ pt (0, 0.5), pt (0.5, 0), pt (1, -0.5) });
    EXPECT_TRUE (canvas.padlockBounds.isEmpty());
    paintOnce();
    const auto lock = canvas.padlockBounds;
    EXPECT_EQ (lock, juce::Rectangle<float> (at (0, 0.5).x, at (0, 0.5).y - 18, 16, 16));

    // This lands at (12, 11.5), 20 px from the first point at (0, 27.5). The padlock's centre is
    // only about 13 px from it, close to where a press would still hit the point.
    clickAt (canvas, { lock.getCentreX() + 4, lock.getY() + 2 });
    EXPECT_TRUE (canvas.endsLocked);
    EXPECT_EQ (canvas.points[2].value, 0.5);
    EXPECT_EQ (changes, 1);

    clickAt (canvas, { lock.getCentreX() + 4, lock.getY() + 2 });
    EXPECT_FALSE (canvas.endsLocked);
    EXPECT_EQ (changes, 2);
}

TEST_F (CanvasFixture, MiddleClickWithoutMovingMakesACorner)
{
    usePoints ({ pt (0, 0), pt (0.5, 0), pt (0.6, 0.4, -0.05, 0.1, 0.05, -0.1, true), pt (1, 0) });
    // On a straight point: tiny handles while held, straight again after the release.
    canvas.mouseDown (mouseAt (canvas, at (0.5, 0), middleButton));
    EXPECT_TRUE (canvas.points[1].hasHandles());
    EXPECT_EQ (changes, 0);
    canvas.mouseUp (mouseAt (canvas, at (0.5, 0), {}));
    EXPECT_FALSE (canvas.points[1].hasHandles());

    canvas.mouseDown (mouseAt (canvas, at (0.6, 0.4), middleButton));
    // A release without a drag also removes handles that the point had before the press.
    canvas.mouseUp (mouseAt (canvas, at (0.6, 0.4), {}));
    EXPECT_FALSE (canvas.points[2].hasHandles());
    EXPECT_TRUE (canvas.points[2].handlesBroken) << "the broken flag is left alone";
}

TEST_F (CanvasFixture, MiddleDragPullsSymmetricHandlesLimitedToAQuarter)
{
    usePoints ({ pt (0, 0), pt (0.5, 0), pt (1, 0) });
    const auto p = at (0.5, 0);
    canvas.mouseDown (mouseAt (canvas, p, middleButton));
    // 20 px right is 20 / 200 = 0.1 in time, and 9 px up is 9 / 45 = 0.2 in value. The in-handle
    // takes the same amounts negated, which keeps the two in one line.
    canvas.mouseDrag (mouseAt (canvas, p + juce::Point<float> (20, -9), middleButton, p));
    const auto& q = canvas.points[1];
    EXPECT_NEAR (q.handleOutX, 0.1, 1e-9);
    EXPECT_NEAR (q.handleOutY, 9.0 * 2.0 / 90.0, 1e-9);
    EXPECT_NEAR (q.handleInX, -0.1, 1e-9);
    EXPECT_NEAR (q.handleInY, -q.handleOutY, 1e-12);

    canvas.mouseDrag (mouseAt (canvas, p + juce::Point<float> (90, 0), middleButton, p));
    EXPECT_EQ (canvas.points[1].handleOutX, 0.25);
    EXPECT_EQ (canvas.points[1].handleInX, -0.25);
    // The release is back at the press position, so what counts is that a drag came in between,
    // not where the button goes up.
    canvas.mouseUp (mouseAt (canvas, p, {}));
    EXPECT_TRUE (canvas.points[1].hasHandles()) << "a moved handle gesture keeps its handles";
}

TEST_F (CanvasFixture, AltDragOfAHandleEndBreaksTheHandles)
{
    usePoints ({ pt (0, 0), pt (0.5, 0, -0.1, 0, 0.1, 0), pt (1, 0) });
    canvas.mouseDown (mouseAt (canvas, at (0.5, 0)));
    canvas.mouseUp (mouseAt (canvas, at (0.5, 0), {}));
    const auto end = canvas.outHandleEnd (canvas.points[1]);
    canvas.mouseDown (mouseAt (canvas, end));
    // Alt is held during the drag, not at the press. 18 px up is 18 / 45 = 0.4, and the in-handle
    // keeps (-0.1, 0), where unbroken handles would mirror the move.
    canvas.mouseDrag (mouseAt (canvas, end + juce::Point<float> (0, -18), withAlt (leftButton), end));
    const auto& q = canvas.points[1];
    EXPECT_TRUE (q.handlesBroken);
    EXPECT_NEAR (q.handleOutY, 18.0 * 2.0 / 90.0, 1e-9);
    EXPECT_EQ (q.handleInX, -0.1);
    EXPECT_EQ (q.handleInY, 0.0) << "broken: the in-handle stays";

    // The in-handle end drags on its own too, limited to -0.25..0 in time.
    const auto inEnd = canvas.inHandleEnd (q);
    canvas.mouseUp (mouseAt (canvas, end, {}));
    canvas.mouseDown (mouseAt (canvas, inEnd));
    // 60 px right would take the in-handle from -0.1 to 0.2, beyond its own point, so it stops at
    // 0. Alt is not needed now: the handles are already broken, and the out-handle keeps its 0.4.
    canvas.mouseDrag (mouseAt (canvas, inEnd + juce::Point<float> (60, 0), leftButton, inEnd));
    EXPECT_EQ (canvas.points[1].handleInX, 0.0);
    EXPECT_NEAR (canvas.points[1].handleOutY, 18.0 * 2.0 / 90.0, 1e-9);
}

struct ShiftAxisCase
{
    juce::Point<float> firstMove;
    bool horizontal;
};

void PrintTo (const ShiftAxisCase& c, std::ostream* os)
{
    *os << "first move " << c.firstMove.x << "," << c.firstMove.y;
}

class CanvasShiftHandle : public CanvasFixture, public ::testing::WithParamInterface<ShiftAxisCase>
{
};

TEST_P (CanvasShiftHandle, FirstMoveDecidesTheAxis)
{
    usePoints ({ pt (0, 0), pt (0.5, 0), pt (1, 0) });
    const auto p = at (0.5, 0);
    const auto mods = withShift (middleButton);
    canvas.mouseDown (mouseAt (canvas, p, mods));
    canvas.mouseDrag (mouseAt (canvas, p + GetParam().firstMove, mods, p));
    // The cases share this second move, 30 px right and 30 px up, so the result depends on the
    // first move alone. A tie such as (6, -6) counts as horizontal.
    canvas.mouseDrag (mouseAt (canvas, p + juce::Point<float> (30, -30), mods, p));
    const auto& q = canvas.points[1];
    if (GetParam().horizontal)
    {
        EXPECT_EQ (q.handleOutY, 0.0);
        EXPECT_EQ (q.handleInY, 0.0);
        EXPECT_NEAR (q.handleOutX, 0.15, 1e-9);
    }
    else
    {
        // A vertical handle keeps a width of 0.001 on both sides instead of 0, so the in-handle
        // stays negative and the out-handle positive in time.
        EXPECT_EQ (q.handleInX, -0.001);
        EXPECT_EQ (q.handleOutX, 0.001);
        EXPECT_NEAR (q.handleOutY, 30.0 * 2.0 / 90.0, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P (Axes, CanvasShiftHandle,
                          ::testing::Values (ShiftAxisCase { { 10, -3 }, true }, ShiftAxisCase { { 6, -6 }, true },
                                             ShiftAxisCase { { 2, -12 }, false }));

TEST_F (CanvasFixture, ShiftSnapsAPointDragToTheGrid)
{
    canvas.gridColumns = 8;
    canvas.gridRows = 4;
    usePoints ({ pt (0, 0), pt (0.5, 0), pt (1, 0) });
    canvas.mouseDown (mouseAt (canvas, at (0.5, 0)));
    // 0.33 of the width and value 0.3: snapped to 3/8 and 0.5 (steps of 2/4).
    canvas.mouseDrag (mouseAt (canvas, { 66, (float) (95 - 45 * 1.3) }, withShift (leftButton), at (0.5, 0)));
    EXPECT_NEAR (canvas.points[1].time, 3.0 / 8.0, 1e-12);
    EXPECT_NEAR (canvas.points[1].value, 0.5, 1e-12);
}

TEST_F (CanvasFixture, DoubleClickTogglesSmoothAndCorner)
{
    usePoints ({ pt (0, 0), pt (0.5, 0), pt (1, 0) });
    // A real double-click arrives after a press, which would select the point. Called alone, it
    // finds nothing selected.
    canvas.mouseDoubleClick (mouseAt (canvas, at (0.5, 0)));
    EXPECT_EQ (changes, 0) << "nothing without a selection";

    canvas.mouseDown (mouseAt (canvas, at (0.5, 0)));
    canvas.mouseUp (mouseAt (canvas, at (0.5, 0), {}));
    canvas.mouseDoubleClick (mouseAt (canvas, at (0.5, 0)));
    EXPECT_EQ (canvas.points[1].handleInX, -0.08);
    EXPECT_EQ (canvas.points[1].handleOutX, 0.08);
    EXPECT_EQ (canvas.points[1].handleInY, 0.0);
    canvas.mouseDoubleClick (mouseAt (canvas, at (0.5, 0)));
    EXPECT_FALSE (canvas.points[1].hasHandles());
}

TEST_F (CanvasFixture, FlipTwiceGivesBackThePoints)
{
    const PointList original { pt (0, 0.2, 0, 0, 0.1, 0.3), pt (0.3, 1, -0.05, 0.2, 0.07, -0.4, true),
                               pt (0.8, -1, -0.02, 0.1, 0.02, 0.5), pt (1, 0.4, -0.1, -0.2, 0, 0) };
    usePoints (original);
    canvas.flipHorizontally();
    EXPECT_EQ (changes, 1);
    ASSERT_EQ (canvas.points.size(), 4u);
    // Mirrored: the old (0.8, -1) is now at 0.2, its out-handle turned into an in-handle.
    EXPECT_NEAR (canvas.points[1].time, 0.2, 1e-12);
    // The old out-handle (0.02, 0.5) becomes the in-handle (-0.02, 0.5): its time part changes
    // sign, its value part does not.
    EXPECT_EQ (canvas.points[1].handleInX, -0.02);
    EXPECT_EQ (canvas.points[1].handleInY, 0.5);
    EXPECT_EQ (canvas.points[1].handleOutY, 0.1);
    // The mirrored curve reads the same values backwards.
    for (double x : { 0.1, 0.37, 0.5, 0.9 })
        EXPECT_NEAR (evaluateCurve (canvas.points, x), evaluateCurve (original, 1.0 - x), 1e-3) << x;

    canvas.flipHorizontally();
    for (size_t i = 0; i < original.size(); ++i)
    {
        // 1 - (1 - t) can be off by rounding, so times get a tolerance; values and handles are
        // only moved or negated and come back exactly.
        EXPECT_NEAR (canvas.points[i].time, original[i].time, 1e-12);
        EXPECT_EQ (canvas.points[i].value, original[i].value);
        EXPECT_EQ (canvas.points[i].handleInX, original[i].handleInX);
        EXPECT_EQ (canvas.points[i].handleOutY, original[i].handleOutY);
        EXPECT_EQ (canvas.points[i].handlesBroken, original[i].handlesBroken);
    }
}

TEST_F (CanvasFixture, PaintDrawsTheCurveInItsColour)
{
    canvas.curveColour = juce::Colour (0xffa78bfa);
    usePoints ({ pt (0, 0.0), pt (1, 0.0) });
    const auto image = paintToImage (canvas);
    // The flat line at value 0 lies on y = 50.
    EXPECT_GT (countPixels (image, { 20, 49, 160, 2 }, canvas.curveColour, 40), 100);
    EXPECT_EQ (countPixels (image, { 20, 10, 160, 30 }, canvas.curveColour, 40), 0);

    canvas.points.clear();
    const auto empty = paintToImage (canvas);
    EXPECT_GT (countPixels (empty, { 20, 49, 160, 2 }, canvas.curveColour, 40), 100) << "empty list: flat at 0";
}

TEST (WaveformShapes, SineFollowsASineWave)
{
    const auto sine = makeSineShape();
    // 1/32 is exact in binary, so x does reach 1.0 and both ends of the cycle are checked.
    for (double x = 0.0; x <= 1.0; x += 1.0 / 32.0)
        EXPECT_NEAR (evaluateCurve (sine, x), std::sin (2.0 * juce::MathConstants<double>::pi * x), 0.02) << x;
}

TEST (WaveformShapes, PresetsSpanTheCycleAndStayInRange)
{
    for (const auto& shape : { makeSineShape(), makeTriangleShape(), makeSawShape(), makeSquareShape(), makeFlatShape() })
    {
        ASSERT_GE (shape.size(), 2u);
        EXPECT_EQ (shape.front().time, 0.0);
        EXPECT_EQ (shape.back().time, 1.0);
        EXPECT_EQ (shape.front().value, shape.back().value) << "one cycle joins its repeat";
        // Times must rise strictly, so even a jump in a saw or square takes two points at
        // different times.
        for (size_t i = 1; i < shape.size(); ++i)
            EXPECT_LT (shape[i - 1].time, shape[i].time);
        for (const auto& p : shape)
        {
            EXPECT_LE (std::abs (p.value), 1.0);
            EXPECT_FALSE (p.handlesBroken);
        }
    }
}
} // namespace
