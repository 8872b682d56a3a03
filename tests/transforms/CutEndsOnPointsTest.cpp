#include "tests/transforms/RegionGestures.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Every part of a cut ends on a point that holds what it plays: a region the cut goes through ends
// in each piece on a point holding its centre line there; a lone point at the cut is the one point
// both pieces meet on; a region all within the cut's reach goes whole to one piece; and the cut
// lies where its line shows, whatever moved the view under the held stroke.
namespace
{
using namespace entrypoints;

// The points of a piece's curve at its edge at the cut (time 1 on the left piece, 0 on the right).
int pointsAtEdge (const NoteData& piece, ExpressionKind kind, bool left)
{
    const auto& curve = piece.expressionPoints (kind);
    return (int) std::count_if (curve.begin(), curve.end(),
                                [left] (const PitchPoint& p) { return left ? p.time >= 1.0 : p.time <= 0.0; });
}

//==============================================================================
// A note on beats 1..13 whose lane curve bends under a region laid with "Add LFO..." over three of
// its points (beats 4 to 10), the region's first point the lower point of a step or its last the
// upper point of one; the cut tool on the grid through beat 7. Each part ends on a point of its
// own holding its centre line, beside the cut point that keeps the curve. Then each part's far
// point is dragged up on the lane, so the store lays the part again from its points: the part's
// end at the cut keeps its time and value, and the piece plays at the cut what it played.
enum class UnderTheRegion
{
    aBentCurve,
    aStepsLowerPointFirst,
    aStepsUpperPointLast
};

struct RegionThroughACut
{
    const char* name;
    ExpressionKind kind;
    UnderTheRegion under;
};

const RegionThroughACut regionsThroughACut[] = {
    { "PressureBent", ExpressionKind::pressure, UnderTheRegion::aBentCurve },
    { "PressureFromAStepsLowerPoint", ExpressionKind::pressure, UnderTheRegion::aStepsLowerPointFirst },
    { "PressureToAStepsUpperPoint", ExpressionKind::pressure, UnderTheRegion::aStepsUpperPointLast },
    { "SlideBent", ExpressionKind::slide, UnderTheRegion::aBentCurve },
    { "SlideFromAStepsLowerPoint", ExpressionKind::slide, UnderTheRegion::aStepsLowerPointFirst },
    { "SlideToAStepsUpperPoint", ExpressionKind::slide, UnderTheRegion::aStepsUpperPointLast },
};

class RegionThroughACutTest : public ::testing::TestWithParam<const RegionThroughACut*>
{
};

TEST_P (RegionThroughACutTest, EachPartEndsOnAPointHoldingItsCentreLine)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 1.0, 12.0);
    auto& curve = n.expressionPoints (c.kind);
    int first = 1, last = 3; // the region's points
    switch (c.under)
    {
        case UnderTheRegion::aBentCurve:
            curve = { pt (0.0, 0.3), pt (0.25, 0.4), pt (0.45, 0.8), pt (0.75, 0.6), pt (1.0, 0.5) };
            break;
        case UnderTheRegion::aStepsLowerPointFirst:
            curve = { pt (0.0, 0.3), pt (0.25, 0.2), pt (0.25, 0.7), pt (0.45, 0.9), pt (0.75, 0.6), pt (1.0, 0.5) };
            last = 4;
            break;
        case UnderTheRegion::aStepsUpperPointLast:
            curve = { pt (0.0, 0.3), pt (0.25, 0.4), pt (0.45, 0.8), pt (0.75, 0.3), pt (0.75, 0.9), pt (1.0, 0.5) };
            last = 4;
            break;
    }
    n.expressionEdited (c.kind) = true;
    const int id = w.add (n);
    addLaneLfo (w, id, first, last, laneOf (c.kind));
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_EQ (whole.exprLfos.size(), 1u);
    const auto& region = whole.exprLfos.front();
    ASSERT_TRUE (region.t0 < 0.5 && region.t1 > 0.5) << "the region covers the cut";

    cutDownThrough (w, whole, 7.0);
    const auto left = noteStartingAt (w, 1.0);
    const auto right = noteStartingAt (w, 7.0);
    ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut at beat 7";
    expectPiecesPlayTheWhole (whole, *left, *right, c.kind, 7.0, 7.0, 7.0);
    EXPECT_TRUE (regionsOnTheirPoints (*left, c.kind)) << "the left piece";
    EXPECT_TRUE (regionsOnTheirPoints (*right, c.kind)) << "the right piece";
    const double centre = region.v0 + (region.v1 - region.v0) * (0.5 - region.t0) / (region.t1 - region.t0);

    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece" : "the right piece");
        const auto& piece = onLeft ? *left : *right;
        ASSERT_EQ (piece.exprLfos.size(), 1u);
        const auto part = piece.exprLfos.front();
        const double cutEnd = onLeft ? part.t1 : part.t0;
        const double cutValue = onLeft ? part.v1 : part.v0;
        EXPECT_EQ (cutEnd, onLeft ? 1.0 : 0.0);
        EXPECT_NEAR (cutValue, centre, 1.0e-12) << "the part meets the other on the region's centre line";
        EXPECT_EQ (pointsAtEdge (piece, c.kind, onLeft), 2) << "a point of its own beside the cut point";
        const auto& pieceCurve = piece.expressionPoints (c.kind);
        const auto& cutPoint = onLeft ? pieceCurve[pieceCurve.size() - 2] : pieceCurve[1];
        EXPECT_EQ (cutPoint.value, evaluateExpressionCurve (whole.expressionPoints (c.kind), 0.5))
            << "the cut point, which the curve reads from, keeps the curve's own value there";

        // The part's far point raised on the lane: the store lays the part again from its points.
        focus (w, piece.id, laneOf (c.kind));
        const int far = onLeft ? part.anchorIndex0 : part.anchorIndex1;
        ASSERT_GE (far, 0);
        const auto at = lanePointPlace (w, piece, piece.expressionPoints (c.kind)[(size_t) far]);
        leftDrag (w, at, at + juce::Point<float> (0.0f, -8.0f), 0);
        const auto edited = stored (w, piece.id);
        ASSERT_EQ (edited.exprLfos.size(), 1u);
        const auto& moved = edited.exprLfos.front();
        ASSERT_NE (onLeft ? moved.v0 : moved.v1, onLeft ? part.v0 : part.v1) << "the far point moved";
        EXPECT_EQ (onLeft ? moved.t1 : moved.t0, cutEnd) << "the end at the cut stays where it was";
        EXPECT_EQ (onLeft ? moved.v1 : moved.v0, cutValue) << "and on its value";
        EXPECT_TRUE (regionsOnTheirPoints (edited, c.kind));
        EXPECT_EQ (edited.expressionPoints (c.kind).size(), piece.expressionPoints (c.kind).size()) << "the drag added or took no point";
        for (const double beat : onLeft ? std::vector<double> { 6.95, 6.99 } : std::vector<double> { 7.01, 7.05 })
            EXPECT_NEAR (edited.expressionAtBeat (c.kind, beat), piece.expressionAtBeat (c.kind, beat), 0.02)
                << "the piece plays at beat " << beat << " what it played";
    }
}

INSTANTIATE_TEST_SUITE_P (Table, RegionThroughACutTest, ::testing::ValuesIn (pointersTo (regionsThroughACut)),
                          [] (const ::testing::TestParamInfo<const RegionThroughACut*>& info) { return std::string (info.param->name); });

//==============================================================================
// On the triplet grid, a 4-beat note whose pressure curve has a lone point at 2/3, with a region
// laid with "Add LFO..." ending on it or starting on it; the cut tool on the grid through that
// point, near the timeline's start and at beat 10,000 2/3. Both pieces meet on the point, which
// stays one point at the edge of each; dragged on the lane, it moves what the region's piece
// plays there.
struct LonePointAtACut
{
    const char* name;
    double start;
    bool regionEndsOnIt; // else starts on it
};

const LonePointAtACut lonePoints[] = {
    { "EndingOnItNearTheStart", 5.0, true },
    { "StartingOnItNearTheStart", 5.0, false },
    { "EndingOnItAtBeat10000", 9998.0, true },
    { "StartingOnItAtBeat10000", 9998.0, false },
};

class LonePointAtACutTest : public ::testing::TestWithParam<const LonePointAtACut*>
{
};

TEST_P (LonePointAtACutTest, StaysOnePointAtEachEdge)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    ASSERT_TRUE (tripletGridChosen (w));
    auto n = makeNote (60, c.start, 4.0);
    n.pressurePoints = { pt (0.0, 0.1), pt (1.0 / 3.0, 0.4), pt (2.0 / 3.0, 0.9), pt (1.0, 0.2) };
    n.pressureEdited = true;
    const int id = w.add (n);
    w.roll->view.scrollBeat = (float) (c.start - 1.0);
    if (c.regionEndsOnIt)
        addLaneLfo (w, id, 1, 2);
    else
        addLaneLfo (w, id, 2, 3);
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_EQ (whole.exprLfos.size(), 1u);
    const double lone = whole.pressurePoints[2].value;

    const double cutBeat = c.start + 8.0 / 3.0;
    cutDownThrough (w, whole, cutBeat);
    const auto left = noteStartingAt (w, c.start);
    ASSERT_TRUE (left.has_value());
    const auto right = noteStartingAt (w, left->startBeat + left->lengthBeats);
    ASSERT_TRUE (right.has_value()) << "the note was cut";
    ASSERT_NEAR (right->startBeat, cutBeat, 1.0e-9);
    for (const bool onLeft : { true, false })
    {
        const auto& piece = onLeft ? *left : *right;
        EXPECT_EQ (pointsAtEdge (piece, ExpressionKind::pressure, onLeft), 1) << (onLeft ? "the left piece" : "the right piece");
        EXPECT_EQ (onLeft ? piece.pressurePoints.back().value : piece.pressurePoints.front().value, lone)
            << "both pieces meet on the point";
        EXPECT_TRUE (regionsOnTheirPoints (piece, ExpressionKind::pressure));
    }

    // The edge point of the region's piece dragged down on the lane.
    const auto& piece = c.regionEndsOnIt ? *left : *right;
    ASSERT_EQ (piece.exprLfos.size(), 1u);
    const auto& part = piece.exprLfos.front();
    const int edgePoint = c.regionEndsOnIt ? part.anchorIndex1 : part.anchorIndex0;
    ASSERT_GE (edgePoint, 0);
    const double edgeBeat = c.regionEndsOnIt ? piece.startBeat + piece.lengthBeats : piece.startBeat;
    const double played = piece.expressionAtBeat (ExpressionKind::pressure, edgeBeat);
    focus (w, piece.id, ExpressionLaneState::pressure);
    const auto at = lanePointPlace (w, piece, piece.pressurePoints[(size_t) edgePoint]);
    leftDrag (w, at, at + juce::Point<float> (0.0f, 30.0f), 0);

    const auto dragged = stored (w, piece.id);
    EXPECT_EQ (pointsAtEdge (dragged, ExpressionKind::pressure, c.regionEndsOnIt), 1) << "still one point at the edge";
    const double moved = (c.regionEndsOnIt ? dragged.pressurePoints.back() : dragged.pressurePoints.front()).value - lone;
    ASSERT_LT (moved, -0.05) << "the point went down";
    EXPECT_NEAR (dragged.expressionAtBeat (ExpressionKind::pressure, edgeBeat) - played, moved, 0.02)
        << "what the piece plays at its edge went down with it";
    EXPECT_TRUE (regionsOnTheirPoints (dragged, ExpressionKind::pressure));
}

INSTANTIATE_TEST_SUITE_P (Table, LonePointAtACutTest, ::testing::ValuesIn (pointersTo (lonePoints)),
                          [] (const ::testing::TestParamInfo<const LonePointAtACut*>& info) { return std::string (info.param->name); });

//==============================================================================
// A region laid over two points a hundredth of a beat apart on a 16-beat note, all within the
// cut's reach (1/64 beat) of an Alt cut through it: it goes whole to the piece holding more of it,
// its ends on its own points at that piece's edge, and the other piece holds none of it.
struct RegionWithinTheReach
{
    const char* name;
    double cutBeat;
    bool toLeft; // the piece it goes to
};

const RegionWithinTheReach regionsWithinTheReach[] = {
    { "CutNearItsStart", 7.998, false },
    { "CutNearItsEnd", 8.002, true },
};

class RegionWithinTheReachTest : public ::testing::TestWithParam<const RegionWithinTheReach*>
{
};

TEST_P (RegionWithinTheReachTest, GoesWholeToOnePieceOnItsOwnPoints)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 0.0, 16.0);
    n.pressurePoints = { pt (0.0, 0.3), pt (0.25, 0.5), pt (0.4997, 0.52), pt (0.5003, 0.5), pt (0.75, 0.6), pt (1.0, 0.4) };
    n.pressureEdited = true;
    const int id = w.add (n);
    addLaneLfo (w, id, 2, 3);
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_EQ (whole.exprLfos.size(), 1u);

    cutDownThrough (w, whole, c.cutBeat, juce::ModifierKeys::altModifier);
    const auto left = noteStartingAt (w, 0.0);
    ASSERT_TRUE (left.has_value());
    const auto right = noteStartingAt (w, left->lengthBeats);
    ASSERT_TRUE (right.has_value()) << "the note was cut";
    ASSERT_NEAR (right->startBeat, c.cutBeat, 1.0e-3);

    const auto& piece = c.toLeft ? *left : *right;
    EXPECT_EQ ((c.toLeft ? *right : *left).exprLfos.size(), 0u) << "the other piece holds none of it";
    ASSERT_EQ (piece.exprLfos.size(), 1u);
    const auto& region = piece.exprLfos.front();
    EXPECT_EQ (region.v0, whole.pressurePoints[2].value);
    EXPECT_EQ (region.v1, whole.pressurePoints[3].value);
    EXPECT_TRUE (regionsOnTheirPoints (*left, ExpressionKind::pressure));
    EXPECT_TRUE (regionsOnTheirPoints (*right, ExpressionKind::pressure));
    const double reach = 0.001 * whole.lengthBeats;
    expectPiecesPlayTheWhole (whole, *left, *right, ExpressionKind::pressure, right->startBeat, right->startBeat - reach,
                              right->startBeat + reach);
}

INSTANTIATE_TEST_SUITE_P (Table, RegionWithinTheReachTest, ::testing::ValuesIn (pointersTo (regionsWithinTheReach)),
                          [] (const ::testing::TestParamInfo<const RegionWithinTheReach*>& info) { return std::string (info.param->name); });

//==============================================================================
// The view moved under a held cut stroke: the cut tool pressed above a note at beat 7 and dragged
// below its row, then a sideways wheel scroll or a Ctrl+wheel zoom with the button held, and the
// release, right after the wheel or after one more move. The note is cut where the line drawn at
// the release crosses it: its cut beat shows within half a pixel of the drawn line there.
struct CutUnderAMovingView
{
    const char* name;
    bool zoom;     // Ctrl+wheel, else a sideways scroll
    bool moveLast; // one more move after the wheel
    bool bent;     // a note with a pitch curve, cut where the line meets the curve
};

const CutUnderAMovingView movedCuts[] = {
    { "ScrollThenRelease", false, false, false },
    { "ScrollMoveRelease", false, true, false },
    { "ZoomThenRelease", true, false, false },
    { "ZoomMoveRelease", true, true, false },
    { "BentScrollThenRelease", false, false, true },
    { "BentScrollMoveRelease", false, true, true },
    { "BentZoomMoveRelease", true, true, true },
};

juce::Image paintedRoll (EntryWorld& w)
{
    juce::Image image (juce::Image::ARGB, w.roll->getWidth(), w.roll->getHeight(), true);
    juce::Graphics g (image);
    w.roll->paintEntireComponent (g, true);
    return image;
}

// The line drawn over the roll, found as what painting it changes: the x it shows at each pixel
// row it changes, as a straight line x = a + b y fitted through them.
struct DrawnLine
{
    double a = 0.0, b = 0.0;
    int rows = 0;
    double xAt (double y) const { return a + b * y; }
};

DrawnLine drawnCutLine (EntryWorld& w)
{
    const auto with = paintedRoll (w);
    w.roll->gestures.cutLine.active = false;
    const auto without = paintedRoll (w);
    w.roll->gestures.cutLine.active = true;

    double sy = 0.0, sx = 0.0, syy = 0.0, sxy = 0.0;
    DrawnLine line;
    for (int y = 0; y < with.getHeight(); ++y)
    {
        double weight = 0.0, weighted = 0.0;
        for (int x = 0; x < with.getWidth(); ++x)
        {
            const auto p = with.getPixelAt (x, y), q = without.getPixelAt (x, y);
            const double d = std::abs ((int) p.getRed() - (int) q.getRed()) + std::abs ((int) p.getGreen() - (int) q.getGreen())
                           + std::abs ((int) p.getBlue() - (int) q.getBlue());
            weight += d;
            weighted += d * (x + 0.5);
        }
        if (weight < 30.0)
            continue;
        const double x = weighted / weight, yc = y + 0.5;
        sy += yc;
        sx += x;
        syy += yc * yc;
        sxy += yc * x;
        ++line.rows;
    }
    const double k = line.rows;
    const double det = k * syy - sy * sy;
    line.b = det != 0.0 ? (k * sxy - sy * sx) / det : 0.0;
    line.a = k > 0 ? (sx - line.b * sy) / k : 0.0;
    return line;
}

class CutUnderAMovingViewTest : public ::testing::TestWithParam<const CutUnderAMovingView*>
{
};

TEST_P (CutUnderAMovingViewTest, CutsWhereTheLineShows)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 5.0, 4.0);
    if (c.bent)
        n.pitchPoints = { pt (0.0, 0.0), pt (1.0, 1.0) };
    const int id = w.add (n);
    const auto whole = stored (w, id);
    w.roll->currentTool = PianoRollEditor::Tool::cut;

    const float rowTop = w.roll->noteToY (whole.noteNumber + (c.bent ? 2 : 0));
    const float x = w.roll->beatToX (7.0);
    const juce::Point<float> from (x, rowTop - 20.0f);
    juce::Point<float> to (x, w.roll->noteToY (whole.noteNumber) + w.roll->getRowHeight() + 20.0f);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    w.roll->pointerDown (pointer (from.x, from.y, left, from));
    w.roll->pointerDrag (pointer (to.x, to.y, left, from));

    ASSERT_TRUE (viewMovedByTheWheel (w, to, c.zoom));
    if (c.moveLast)
    {
        to += juce::Point<float> (6.0f, 0.0f);
        w.roll->pointerDrag (pointer (to.x, to.y, left, from));
    }

    const auto drawn = drawnCutLine (w);
    ASSERT_GT (drawn.rows, 20) << "the line is drawn";
    const auto view = w.roll->viewValues();
    w.roll->pointerUp (pointer (to.x, to.y, left, from));
    drainMessages();

    const auto right = [&]
    {
        for (const auto& note : w.store.getNotes())
            if (note.startBeat > whole.startBeat)
                return std::optional<NoteData> (note);
        return std::optional<NoteData>();
    }();
    ASSERT_TRUE (right.has_value()) << "the note was cut";
    const double cutBeat = right->startBeat;
    // Where the note's body crosses the cut: its row, or its curve there.
    const double bend = whole.pitchOffsetAtBeat (cutBeat);
    const double y = view.rowCentre (whole.noteNumber) - view.rowHeight() * bend;
    const double half = view.rowHeight() * 0.5;
    const double lo = std::min (drawn.xAt (y - half), drawn.xAt (y + half)), hi = std::max (drawn.xAt (y - half), drawn.xAt (y + half));
    const double cutX = view.beatToX (cutBeat);
    EXPECT_GE (cutX, lo - 0.5) << "the cut at beat " << cutBeat << " lies left of the drawn line";
    EXPECT_LE (cutX, hi + 0.5) << "the cut at beat " << cutBeat << " lies right of the drawn line";
}

INSTANTIATE_TEST_SUITE_P (Table, CutUnderAMovingViewTest, ::testing::ValuesIn (pointersTo (movedCuts)),
                          [] (const ::testing::TestParamInfo<const CutUnderAMovingView*>& info) { return std::string (info.param->name); });
} // namespace
