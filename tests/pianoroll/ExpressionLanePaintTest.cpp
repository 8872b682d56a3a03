/*
 * Paints the expression lane into an image in memory and checks single pixels against the test
 * palette. Each test sets up the lane state and the notes, builds a view from them, paints once or
 * twice and samples points found with the same geometry functions the gestures use. Colours are
 * compared with a tolerance because edges are smoothed and translucent layers are rounded. The
 * view is built after the notes are final, and the notes have to live until the painting is done.
 */
#include "engine/Curves.h"
#include "pianoroll/view/ExpressionLanePainter.h"
#include "tests/pianoroll/LaneTestSupport.h"
#include "engine/LfoRegionAnchoring.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ExpressionLane;

namespace
{
// Compares red, green and blue one by one and ignores alpha, which is enough here because every
// image is first filled with the palette's background.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Colour over (juce::Colour top, juce::Colour under)
{
    return under.interpolatedWith (top.withAlpha (1.0f), top.getFloatAlpha());
}

class ExpressionLanePaintTest : public ::testing::Test
{
protected:
    // The lane is painted from the view alone; the notes are passed only to remind the caller that
    // they must outlive it. The background is filled first, so pixels the painter leaves alone
    // have a known colour.
    juce::Image paint (const NoteList& notes, const ExpressionLaneView& v)
    {
        juce::Image image (juce::Image::ARGB, LaneTest::width, LaneTest::height, true);
        juce::Graphics g (image);
        g.fillAll (LaneTest::palette().background);
        ExpressionLanePainter::paintExpressionLane (g, lane, v);
        juce::ignoreUnused (notes);
        return image;
    }

    // Starts collapsed, so tests that look at the content area have to open it first.
    ExpressionLaneState lane;
};

TEST_F (ExpressionLanePaintTest, VelocityStemsOnePerStartUnlessSelectedAndOnePerSlice)
{
    lane.laneExpanded = true;
    const auto p = LaneTest::palette();

    NoteList notes { LaneTest::note (1, 1.0, 1.0, 100), LaneTest::note (2, 1.0, 1.0, 30),
                     LaneTest::note (3, 3.0, 1.0, 64), LaneTest::note (4, 6.0, 2.0, 100) };
    // Refers into the list, so the list must not grow while this is in use. The chop is filled in
    // before the view is built.
    auto& chopped = notes[3];
    chopped.chopEnabled = true;
    chopped.chop.slicePositions = { 0.0, 0.5, 1.0 };
    chopped.chop.velocityPoints = { pt (0.0, 1.0), pt (1.0, 0.5) };

    const std::set<int> selected { 3 };
    const auto v = LaneTest::view (notes, 3, &selected);
    const auto image = paint (notes, v);
    const auto r = contentBounds (lane, LaneTest::width, LaneTest::height);
    auto at = [&] (float x, float y) { return image.getPixelAt ((int) x, (int) std::round (y)); };

    // Content background and the first note's dot.
    EXPECT_TRUE (near (at (500.0f, 600.0f), p.header));
    // Sampled 3 px beside the beat: the dot is wide enough to cover that spot but the thin stem is
    // not. The same offset at velocity 30 therefore shows bare background unless the second note
    // had drawn a dot there.
    EXPECT_TRUE (near (at (LaneTest::xOfBeat (1.0) + 3.0f, velocityToY (100, r)), p.control));
    // The second note on the same beat draws no stem of its own.
    EXPECT_TRUE (near (at (LaneTest::xOfBeat (1.0) + 3.0f, velocityToY (30, r)), p.header));
    // The selected note: blue dot.
    EXPECT_TRUE (near (at (LaneTest::xOfBeat (3.0), velocityToY (64, r)), juce::Colour (0xff38bdf8u)));

    // The chopped note: one smaller stem per slice, its velocity scaled by the chop curve at the
    // slice middles.
    for (int j = 0; j < 2; ++j)
    {
        const double middle = (chopped.chop.slicePositions[(size_t) j] + chopped.chop.slicePositions[(size_t) j + 1]) / 2.0;
        const int value = (int) std::round (100.0 * evaluateCurve (chopped.chop.velocityPoints, middle));
        // The note starts at beat 6 and lasts 2 beats, so its two equal slices start at beats 6
        // and 7. Their middles are 0.25 and 0.75 of the note.
        const float x = LaneTest::xOfBeat (6.0 + j);
        const auto dot = at (x + 2.0f, velocityToY (value, r));
        EXPECT_TRUE (near (dot, over (p.control.withAlpha (0.7f), p.header), 10)) << j;
        // Eight pixels above the dot must be empty: the stem runs down from the dot, and the
        // scaled value is drawn instead of the note's full 100.
        EXPECT_TRUE (near (at (x + 2.0f, velocityToY (value, r) - 8.0f), p.header)) << j;
    }
}

TEST_F (ExpressionLanePaintTest, TabBarShowsTheActiveTabInTheAccent)
{
    lane.laneExpanded = true;
    const auto p = LaneTest::palette();
    const NoteList notes;
    const auto image = paint (notes, LaneTest::view (notes));
    const float top = stripTop (lane, LaneTest::height);

    EXPECT_TRUE (near (image.getPixelAt (2, (int) top + 24), p.recessed));
    // Velocity is the default kind, so its tab is the active one. Its accent is translucent over
    // the bar, hence the blended colour, while the pan tab sampled below shows the plain panel
    // colour.
    const auto activeTab = image.getPixelAt (110, (int) top + 25);
    EXPECT_TRUE (near (activeTab, over (p.accent.withAlpha (0.25f), p.recessed), 8));
    const auto otherTab = image.getPixelAt (194, (int) top + 25);
    EXPECT_TRUE (near (otherTab, p.panel, 4));
}

TEST_F (ExpressionLanePaintTest, CurveLaneDrawsTheFocusedCurveAndItsSelectedPoint)
{
    lane.laneExpanded = true;
    lane.laneKind = ExpressionLaneState::pressure;
    NoteList notes { LaneTest::note (1, 2.0, 4.0) };
    notes[0].pressurePoints = { pt (0.0, 0.5), pt (1.0, 0.5) };
    // Selected points are remembered by key, not by index, so the points need their keys before
    // the selection is made from them. In the other order the selection would match no point.
    keyAsNewPoints (notes[0].pressurePoints); // as the store keys them
    lane.selectedLanePointKeys = curvePointKeys (notes[0].pressurePoints, { 0 });
    lane.selectedLanePointsNoteId = 1;

    const std::set<int> selected { 1 };
    const auto image = paint (notes, LaneTest::view (notes, 1, &selected));
    const auto r = contentBounds (lane, LaneTest::width, LaneTest::height);
    const float y = valueToY (0.5, r);

    // The curve is flat at 0.5, so its line crosses the middle of the note, beat 4, at exactly
    // this height. The check asks only for much more red than blue, which holds for any smoothing
    // of the line.
    const auto onCurve = image.getPixelAt ((int) LaneTest::xOfBeat (4.0), (int) y);
    EXPECT_GT (onCurve.getRed(), onCurve.getBlue() + 60) << onCurve.toDisplayString (true);
    const auto selectedPoint = image.getPixelAt ((int) LaneTest::xOfBeat (2.0) + 1, (int) y);
    EXPECT_TRUE (near (selectedPoint, juce::Colour (0xfffbbf24u), 12)) << selectedPoint.toDisplayString (true);
    // Below the curve the area is tinted in the kind's colour; outside the note it is not.
    const auto under = image.getPixelAt ((int) LaneTest::xOfBeat (4.0), (int) (y + 20.0f));
    // Beat 8 is past the note's end at beat 6, so this pixel shows the lane without the tint.
    const auto beside = image.getPixelAt ((int) LaneTest::xOfBeat (8.0), (int) (y + 20.0f));
    EXPECT_GT (under.getRed(), beside.getRed());
}

TEST_F (ExpressionLanePaintTest, CurveLaneWithoutSelectionAsksForANote)
{
    lane.laneExpanded = true;
    lane.laneKind = ExpressionLaneState::slide;
    const NoteList notes;
    const auto image = paint (notes, LaneTest::view (notes));
    const auto r = contentBounds (lane, LaneTest::width, LaneTest::height);

    // Counts clearly brighter pixels in a box of 201 x 13 around the centre, where the hint is
    // drawn. A low limit of 30 proves that there is text without tying the test to a font or to
    // the exact wording.
    int textPixels = 0;
    const auto p = LaneTest::palette();
    for (int y = (int) r.getCentreY() - 6; y <= (int) r.getCentreY() + 6; ++y)
        for (int x = (int) r.getCentreX() - 100; x <= (int) r.getCentreX() + 100; ++x)
            if (image.getPixelAt (x, y).getBrightness() > p.header.getBrightness() + 0.15f)
                ++textPixels;
    EXPECT_GT (textPixels, 30);
}

TEST_F (ExpressionLanePaintTest, CollapsedLaneDrawsOnlyItsTabBar)
{
    const NoteList notes { LaneTest::note (1, 1.0, 1.0) };
    const auto image = paint (notes, LaneTest::view (notes));
    const auto p = LaneTest::palette();
    // The bar fills the bottom of the image, and 40 px up the piano roll's background must still
    // show, so a collapsed lane takes up less than that.
    EXPECT_TRUE (near (image.getPixelAt (500, LaneTest::height - 10), p.recessed));
    EXPECT_TRUE (near (image.getPixelAt (500, LaneTest::height - 40), p.background));
}

TEST_F (ExpressionLanePaintTest, TimelineEndShadesPastTheEndAndDrawsItsMarker)
{
    const auto p = LaneTest::palette();
    const NoteList notes;
    auto v = LaneTest::view (notes);
    v.timelineLengthBeats = 16.0; // x 680

    juce::Image image (juce::Image::ARGB, LaneTest::width, LaneTest::height, true);
    {
        juce::Graphics g (image);
        g.fillAll (p.background);
        ExpressionLanePainter::paintTimelineEnd (g, lane, v);
    }
    EXPECT_TRUE (near (image.getPixelAt (400, 300), p.background));
    // The shade is black with an alpha of 0x50, or 80 of 255, so a little under a third of the
    // background's brightness is lost.
    EXPECT_TRUE (near (image.getPixelAt (900, 300), over (juce::Colour (0x50000000u), p.background)));
    EXPECT_TRUE (near (image.getPixelAt (900, 620), p.background)); // the strip is not shaded
    // The marker sits just left of the end line at x 680, near the top of the view.
    const auto marker = image.getPixelAt (676, 51);
    EXPECT_GT (marker.getRed(), 180);
    EXPECT_LT (marker.getGreen(), 60);

    // At 40 px per beat this end is at x 1640, so neither shade nor marker may reach the image.
    v.timelineLengthBeats = 40.0; // beyond the right edge
    juce::Image clean (juce::Image::ARGB, LaneTest::width, LaneTest::height, true);
    {
        juce::Graphics g (clean);
        g.fillAll (p.background);
        ExpressionLanePainter::paintTimelineEnd (g, lane, v);
    }
    EXPECT_TRUE (near (clean.getPixelAt (900, 300), p.background));
}
} // namespace
