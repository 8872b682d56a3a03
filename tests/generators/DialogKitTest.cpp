/*
 * Exercises the buttons, divider rules, pills, frame, drag strip and slider track without opening
 * a window. Mouse behaviour is tested by calling a component's handlers directly with made-up
 * events, so the results can be checked as soon as the call returns and no message loop is run.
 * Drawing is tested by painting into a clear ARGB image and reading pixels back, so alpha can be
 * compared as well as colour. The sample positions follow from the sizes set in the same test, so
 * a change to a widget's layout means working out these coordinates again.
 */
#include "generators/DialogFrame.h"
#include "generators/GlowButton.h"
#include "generators/PitchPointSliderLookAndFeel.h"
#include "generators/WaveformIconButton.h"

#include "ui/Fonts.h"
#include "generators/DialogTestSupport.h"

#include <gtest/gtest.h>

using namespace dialogtest;

namespace
{
struct ReleaseCase
{
    // In the button's own coordinates, so a negative value lies outside, as does one at or past
    // the 80 by 28 size.
    juce::Point<float> release;
    int expectedCalls;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReleaseCase. Without it a failing case would be reported as raw bytes.
void PrintTo (const ReleaseCase& c, std::ostream* os)
{
    *os << "release at " << c.release.x << "," << c.release.y;
}

class ReleaseInside : public ::testing::TestWithParam<ReleaseCase>
{
};

// Both small buttons share the rule: a press counts only when released inside.
TEST_P (ReleaseInside, GlowAndIconButtonsCallOnlyForReleasesInside)
{
    const auto c = GetParam();
    GlowButton glow;
    WaveformIconButton tile;
    for (juce::Component* button : { (juce::Component*) &glow, (juce::Component*) &tile })
    {
        // Lives for one pass of the loop, while the handler that refers to it stays in the button.
        // A button must therefore get no events after its own pass.
        int calls = 0;
        if (button == &glow)
            glow.onClick = [&calls] { ++calls; };
        else
            tile.onClick = [&calls] { ++calls; };
        button->setSize (80, 28);
        button->mouseDown (mouseAt (*button, { 10, 10 }));
        EXPECT_EQ (calls, 0) << "nothing happens on the press";
        // The empty modifiers mean that no mouse button is held any more at the release. The press
        // position is passed explicitly because mouseAt would otherwise take the release point as
        // the start of the gesture.
        button->mouseUp (mouseAt (*button, c.release, {}, { 10, 10 }));
        EXPECT_EQ (calls, c.expectedCalls) << c.release.toString();
    }
}

// Right and bottom edges are exclusive: pixel 79,27 is the last one inside, while x = 80 or y = 28
// is already outside.
INSTANTIATE_TEST_SUITE_P (Positions, ReleaseInside,
                          ::testing::Values (ReleaseCase { { 40, 14 }, 1 }, ReleaseCase { { 0, 0 }, 1 },
                                             ReleaseCase { { 79, 27 }, 1 }, ReleaseCase { { 80, 14 }, 0 },
                                             ReleaseCase { { 40, 28 }, 0 }, ReleaseCase { { -1, 14 }, 0 },
                                             ReleaseCase { { 300, -50 }, 0 }));

// A click before the owner has set a handler is dropped, not called into an empty function (which
// would throw), and the button still answers the click that follows once a handler is set.
TEST (GlowButton, ReleaseWithoutHandlerDoesNothing)
{
    GlowButton button;
    button.setSize (80, 28);
    button.mouseDown (mouseAt (button, { 40, 14 }));
    EXPECT_NO_THROW (button.mouseUp (mouseAt (button, { 40, 14 })));

    int calls = 0;
    button.onClick = [&calls] { ++calls; };
    button.mouseDown (mouseAt (button, { 40, 14 }));
    button.mouseUp (mouseAt (button, { 40, 14 }));
    EXPECT_EQ (calls, 1);
}

// The handler frees the very button whose mouseUp is still running, as a handler that closes its
// dialog would. After calling the handler, mouseUp must not touch a member again.
TEST (GlowButton, HandlerMayDestroyTheButton)
{
    auto button = std::make_unique<GlowButton>();
    button->setSize (80, 28);
    bool called = false;
    // The flag is set before the reset because the reset destroys the button, and with it the
    // stored handler that holds these captures.
    button->onClick = [&] { called = true; button.reset(); };
    button->mouseUp (mouseAt (*button, { 40, 14 }));
    EXPECT_TRUE (called);
    EXPECT_EQ (button, nullptr);
}

TEST (GlowButton, DefaultsToAGreenFaceWithoutAnIcon)
{
    GlowButton button;
    EXPECT_EQ (button.colour, juce::Colour (0xff22c55e));
    EXPECT_EQ (button.icon, GlowButton::noIcon);
}

TEST (GlowButton, PressedButtonLosesShadowAndSinksOnePixel)
{
    GlowButton button ("Apply", juce::Colour (0xff22c55e), GlowButton::checkMark);
    button.setSize (110, 36);
    // The last argument is the pressed state. Passing it straight to paintButton gives both looks
    // without any mouse events.
    const auto up = paintWith (110, 36, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
    const auto down = paintWith (110, 36, [&] (juce::Graphics& g) { button.paintButton (g, false, true); });

    // Row h - 1 lies below the rim when up: only the translucent black shadow shows there.
    const auto shadow = up.getPixelAt (55, 35);
    // An alpha of 102 is 40 % of 255. It can be read directly because the image starts out fully
    // transparent.
    EXPECT_NEAR (shadow.getAlpha(), 102, 3);
    EXPECT_LT (shadow.getRed(), 10);

    // Pressed, the rim (base colour darkened) reaches that row and the top row is left bare.
    const auto rim = juce::Colour (0xff22c55e).darker (0.55f);
    EXPECT_TRUE (nearColour (down.getPixelAt (55, 35), rim, 3)) << down.getPixelAt (55, 35).toDisplayString (true);
    // Row 1 is rim when up and empty when pressed, which together with the bottom row shows a
    // shift of the whole button and not just a change of colour.
    EXPECT_EQ (down.getPixelAt (55, 1).getAlpha(), 0);
    EXPECT_TRUE (nearColour (up.getPixelAt (55, 1), rim, 3));
}

// White pixels in the columns left of the caption: where the icon sits.
int whitePixelsLeftOf (const juce::Image& image, int right)
{
    // Covers columns 3 to right - 1 and leaves out four rows at the top and bottom, which keeps
    // the rim out of the count. The wide tolerance of 40 lets slightly blended edge pixels count
    // as white.
    return countPixels (image, { 3, 4, right - 3, image.getHeight() - 8 }, juce::Colours::white, 40);
}

TEST (GlowButton, IconSitsMidwayBetweenFaceEdgeAndCentredCaption)
{
    GlowButton plain ("Cancel", juce::Colour (0xffef4444), GlowButton::noIcon);
    GlowButton crossed ("Cancel", juce::Colour (0xffef4444), GlowButton::cross);
    plain.setSize (120, 36);
    crossed.setSize (120, 36);
    const auto a = paintWith (120, 36, [&] (juce::Graphics& g) { plain.paintButton (g, false, false); });
    const auto b = paintWith (120, 36, [&] (juce::Graphics& g) { crossed.paintButton (g, false, false); });

    // The caption is centred either way: the right half of both pictures is identical.
    for (int y = 0; y < 36; ++y)
        for (int x = 60; x < 120; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << "," << y;

    // Repeats the layout arithmetic: the face starts at 2.5 and is 115 wide, so its centre is 2.5
    // + 57.5 = 60, the middle of the button. A caption 40 wide would start at 60 - 20 = 40. The
    // font must match the one the button draws with, or the measured areas miss the caption's
    // edge.
    const float textWidth = getBoldFont (13.0f).getStringWidthFloat ("Cancel");
    const float wi = 120.0f - 2.0f - 3.0f;
    const float textLeft = 2.5f + wi / 2.0f - textWidth / 2.0f;
    // The plain button gives the control value: zero here proves that the area stops short of the
    // caption, so white found in the other picture must be the icon.
    EXPECT_EQ (whitePixelsLeftOf (a, (int) textLeft - 1), 0);
    EXPECT_GT (whitePixelsLeftOf (b, (int) textLeft - 1), 10);

    // The icon's centre column lies halfway between the face's left edge and the caption.
    const auto iconRegion = juce::Rectangle<int> (3, 4, (int) textLeft - 4, 28);
    // Averages the centres of the white pixels, hence the + 0.5 on each column. With a caption
    // starting at 40 the expected mean is (2.5 + 40) / 2 = 21.25, give or take one pixel.
    double sumX = 0;
    int n = 0;
    for (int y = iconRegion.getY(); y < iconRegion.getBottom(); ++y)
        for (int x = iconRegion.getX(); x < iconRegion.getRight(); ++x)
            if (nearColour (b.getPixelAt (x, y), juce::Colours::white, 40))
                sumX += x + 0.5, ++n;
    // Ends the test before the division below if no icon pixel was found.
    ASSERT_GT (n, 0);
    EXPECT_NEAR (sumX / n, (2.5 + textLeft) / 2.0, 1.0);
}

TEST (WaveformIconButton, EmptyTileShowsOnlyTheTile)
{
    WaveformIconButton empty, drawn, lettered;
    for (auto* t : { &empty, &drawn, &lettered })
        t->setSize (40, 22);
    // x runs from 0 to 1 across the tile and y from -1 to 1, with 0 on the middle line.
    drawn.setIconPoints ({ { 0, 0 }, { 0.5f, 1 }, { 1, -1 } });
    lettered.letter = 'H';

    const juce::Colour lineColour (0xffcbd5e1);
    EXPECT_EQ (countPixels (paintToImage (empty), { 0, 0, 40, 22 }, lineColour, 10), 0);
    EXPECT_GT (countPixels (paintToImage (drawn), { 0, 0, 40, 22 }, lineColour, 10), 10);
    EXPECT_GT (countPixels (paintToImage (lettered), { 0, 0, 40, 22 }, lineColour, 10), 4);

    // An unknown letter draws no glyph and no polyline either.
    drawn.letter = 'Q';
    EXPECT_EQ (countPixels (paintToImage (drawn), { 0, 0, 40, 22 }, lineColour, 10), 0);
}

TEST (WaveformIconButton, SelectedTileDrawsGreenOutlineAndLine)
{
    WaveformIconButton tile;
    tile.setSize (40, 22);
    tile.setIconPoints ({ { 0, 0 }, { 1, 0 } });
    const juce::Colour green (0xff22c55e);
    // Control value: unselected, the same tile holds no green, so the green counted below comes
    // from the selection.
    EXPECT_EQ (countPixels (paintToImage (tile), { 0, 0, 40, 22 }, green, 10), 0);
    tile.selected = true;
    const auto image = paintToImage (tile);
    // The tile is 22 high, so a line at value 0 falls on the rows around 11. The area takes rows
    // 10 to 12 and stays 8 pixels clear of both sides, away from the outline.
    EXPECT_GT (countPixels (image, { 8, 10, 24, 3 }, green, 10), 20) << "the polyline along the middle";
    EXPECT_GT (countPixels (image, { 0, 0, 40, 3 }, green, 60), 20) << "the outline along the top";
}

TEST (DialogDividers, PairDrawsTwoRulesBetweenTheInsets)
{
    juce::Component owner;
    owner.setSize (100, 20);
    // The width comes from the owner and not from the image: 100 less an inset of 8 on both sides
    // leaves columns 8 to 91, which are 84 pixels. The second rule lies two rows below the first.
    const auto image = paintWith (100, 20, [&] (juce::Graphics& g) { drawDividerPair (g, 8, owner, 10); });
    // Translucent, with alpha 51. Drawing a rule twice in the same place would raise the alpha to
    // about 92 and fail the count.
    const auto rule = juce::Colour (0x3322c55e);
    EXPECT_EQ (countPixels (image, { 0, 10, 100, 1 }, rule, 3), 84);
    EXPECT_EQ (countPixels (image, { 0, 12, 100, 1 }, rule, 3), 84);
    EXPECT_EQ (countPixels (image, { 0, 11, 100, 1 }, rule, 3), 0);
    EXPECT_EQ (image.getPixelAt (7, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (92, 10).getAlpha(), 0);

    const auto single = paintWith (100, 20, [&] (juce::Graphics& g) { drawDividerLine (g, 8, owner, 10); });
    EXPECT_EQ (countPixels (single, { 0, 10, 100, 1 }, rule, 3), 84);
    EXPECT_EQ (countPixels (single, { 0, 12, 100, 1 }, rule, 3), 0);

    // Two insets of 8 use up the whole width of 16, so nothing may be drawn although the image has
    // room. One distinct colour means the image stayed blank.
    owner.setSize (16, 20);
    const auto none = paintWith (100, 20, [&] (juce::Graphics& g) { drawDividerPair (g, 8, owner, 10); });
    EXPECT_EQ (distinctColours (none), 1);
}

TEST (DialogPills, SelectedAndPlainFills)
{
    const juce::Rectangle<float> bounds (2, 2, 60, 24);
    // The caption is empty so that the sample near the middle hits the fill and not a letter.
    const auto plain = paintWith (64, 28, [&] (juce::Graphics& g) { drawOptionPill (g, bounds, false, ""); });
    const auto picked = paintWith (64, 28, [&] (juce::Graphics& g) { drawOptionPill (g, bounds, true, ""); });
    EXPECT_TRUE (nearColour (plain.getPixelAt (30, 14), juce::Colour (0xff1e293b)));
    EXPECT_TRUE (nearColour (picked.getPixelAt (30, 14), juce::Colour (0x4022c55e), 3));

    const juce::Colour violet (0xffa78bfa);
    const auto accent = paintWith (64, 28, [&] (juce::Graphics& g) { drawAccentPill (g, bounds, true, "", violet); });
    EXPECT_TRUE (nearColour (accent.getPixelAt (30, 14), violet.withAlpha ((juce::uint8) 0x40), 3));
    const auto edge = accent.getPixelAt (30, 2);
    EXPECT_GT (edge.getAlpha(), accent.getPixelAt (30, 14).getAlpha()) << "outline in the accent";
    // Violet has more blue than green, while the green of the plain selected pill has it the other
    // way round, so this tells the two outlines apart.
    EXPECT_GT (edge.getBlue(), edge.getGreen());
}

TEST (DialogFrame, LfoFrameHasBackgroundGripDotsAndHint)
{
    const auto style = dialogFrameStyle (DialogKind::lfo);
    EXPECT_EQ (style.title, "LFO Generator");
    EXPECT_EQ (style.dragStripHeight, 38);
    const auto image = paintWith (340, 440, [&] (juce::Graphics& g) { paintDialogFrame (g, style, 340, 440); });

    // The background is itself translucent. ARGB images hold premultiplied colour, so reading it
    // back can be off by a step or so, which the tolerance absorbs.
    EXPECT_TRUE (nearColour (image.getPixelAt (170, 300), juce::Colour (0xe00f172a), 3));
    EXPECT_TRUE (nearColour (image.getPixelAt (170, 0), juce::Colour (0xff334155), 60)) << "border";
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";

    // Grip dots: small variant, columns from w - 30 and rows at 8 and 14, 3 px wide.
    for (int column : { 310, 318, 326 })
        for (int row : { 8, 14 })
            EXPECT_GT (image.getPixelAt (column + 1, row + 1).getBrightness(),
                       image.getPixelAt (column + 5, row + 1).getBrightness())
                << column << "," << row;

    EXPECT_GT (countPixels (image, style.hintBounds (340), juce::Colour (0xff4ade80), 30), 20);
    EXPECT_GT (countPixels (image, style.titleBounds (340), juce::Colours::white, 30), 20);
}

TEST (DialogFrame, TitleWidthFollowsTheDialogUnlessFixed)
{
    // The width is the dialog's less both margins, 420 - 2 * 14 = 392, and likewise 480 - 28 = 452
    // for the ramp hint. The rhythm title keeps its 160 whatever the dialog's width.
    EXPECT_EQ (dialogFrameStyle (DialogKind::arpeggiate).titleBounds (420), juce::Rectangle<int> (14, 8, 392, 24));
    EXPECT_EQ (dialogFrameStyle (DialogKind::rhythm).titleBounds (380), juce::Rectangle<int> (12, 10, 160, 26));
    EXPECT_EQ (dialogFrameStyle (DialogKind::ramp).hintBounds (480), juce::Rectangle<int> (14, 36, 452, 18));
}

TEST (DialogDragStrip, OnlyPressesInTheStripMoveTheDialog)
{
    juce::Component parent, dialog;
    parent.setSize (600, 400);
    parent.addAndMakeVisible (dialog);
    dialog.setBounds (100, 100, 340, 440);
    DialogDragStrip strip (38);

    auto press = mouseAt (dialog, { 50, 60 });
    // The press at y = 60 is below the 38 pixel strip and is refused, so the drag that follows
    // must leave the dialog where it was.
    EXPECT_FALSE (strip.mouseDown (dialog, press));
    strip.mouseDrag (dialog, mouseAt (dialog, { 150, 160 }, leftButton, { 50, 60 }));
    EXPECT_EQ (dialog.getPosition(), juce::Point<int> (100, 100));

    // Row 37 is the last one inside a strip of 38.
    EXPECT_TRUE (strip.mouseDown (dialog, mouseAt (dialog, { 50, 37 })));
    // No constraint: the dialog may leave the parent's area.
    strip.mouseDrag (dialog, mouseAt (dialog, { 50 - 400, 37 - 300 }, leftButton, { 50, 37 }));
    // The dialog moves by the distance from the press: 100 - 400 = -300 and 100 - 300 = -200.
    EXPECT_EQ (dialog.getPosition(), juce::Point<int> (-300, -200));
    strip.mouseUp();
    // Without the mouseUp before it, this drag would move the dialog by another -50,-37.
    strip.mouseDrag (dialog, mouseAt (dialog, { 0, 0 }, leftButton, { 50, 37 }));
    EXPECT_EQ (dialog.getPosition(), juce::Point<int> (-300, -200));
}

TEST (PitchPointSliderLook, TrackFillsUpToTheThumb)
{
    PitchPointSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (200, 22);
    const auto image = paintWith (200, 22, [&] (juce::Graphics& g) {
        // The thumb is at 100 on a track from 10 to 190, so x = 40 samples the filled part and x =
        // 170 the empty part.
        look.drawLinearSlider (g, 10, 0, 180, 22, 100.0f, 10.0f, 190.0f, juce::Slider::LinearHorizontal, slider);
    });
    const auto filled = image.getPixelAt (40, 11);
    const auto track = image.getPixelAt (170, 11);
    EXPECT_GT (filled.getAlpha(), track.getAlpha());
    EXPECT_NEAR (track.getAlpha(), 51, 4);
    EXPECT_TRUE (nearColour (image.getPixelAt (104, 13), juce::Colour (PitchPointSliderLookAndFeel::thumbColour), 30));
    slider.setLookAndFeel (nullptr);
}
} // namespace
