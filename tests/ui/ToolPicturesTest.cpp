/*
 * Tests the generated pictures by their pixels rather than against stored images: sizes, how much
 * is opaque, how much two pictures differ, and exact colours at chosen points. The helpers in the
 * unnamed namespace do the counting, and the tests compare the counts with loose thresholds, so
 * small drawing changes pass while blank, cut off or look-alike pictures fail. An ASSERT guards
 * what later lines depend on and ends its test at once; an EXPECT lets the remaining checks run.
 * The caching tests compare pixel data pointers instead of contents.
 */
#include "ui/RunnerSprite.h"
#include "ui/ToolPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
int opaquePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // An alpha of 4 or less out of 255 counts as empty, so the faint fringe of smoothed edges
    // neither fills a blank picture nor fails the margin checks.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 4)
                ++count;
    return count;
}

int opaquePixels (const juce::Image& image)
{
    return opaquePixels (image, image.getBounds());
}

// Pixels whose colour differs clearly between two pictures of one size (or the sheet's frames).
int differingPixels (const juce::Image& a, juce::Point<int> aOrigin, const juce::Image& b, juce::Point<int> bOrigin,
                     int width, int height)
{
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto p = a.getPixelAt (aOrigin.x + x, aOrigin.y + y);
            const auto q = b.getPixelAt (bOrigin.x + x, bOrigin.y + y);
            // Only opacity and brightness are compared, not hue: pure red and pure blue both have
            // brightness 1 and count as equal. Alpha must differ by more than 40 of 255, or
            // brightness by more than 0.2 of 1.
            if (std::abs (p.getAlpha() - q.getAlpha()) > 40 || std::abs (p.getBrightness() - q.getBrightness()) > 0.2f)
                ++count;
        }
    return count;
}

// The size is taken from the first picture alone, so callers must pass two pictures of one size.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    return differingPixels (a, {}, b, {}, a.getWidth(), a.getHeight());
}

TEST (RunnerSprite, ASheetOf36FramesOf64Pixels)
{
    const auto sheet = RunnerSprite::getSheet();
    ASSERT_TRUE (sheet.isValid());
    EXPECT_EQ (sheet.getWidth(), 2304);
    EXPECT_EQ (sheet.getHeight(), 64);
    // Ties the class's own constants to the literal sizes used below: 36 frames of 64 pixels make
    // 2304.
    EXPECT_EQ (RunnerSprite::frameCount * RunnerSprite::frameSize, sheet.getWidth());

    for (int i = 0; i < 36; ++i)
    {
        SCOPED_TRACE (i);
        const juce::Rectangle<int> frame (i * 64, 0, 64, 64);
        EXPECT_GT (opaquePixels (sheet, frame), 300) << "a figure in every frame";
        // withTop keeps the bottom edge, so this looks at rows 56 to 63. The two checks after it
        // look at a single column each: for frame 1 those are x 64 and x 127 of the sheet.
        EXPECT_GT (opaquePixels (sheet, frame.withTop (56)), 0) << "standing on the frame's bottom edge";
        EXPECT_EQ (opaquePixels (sheet, frame.withWidth (1)), 0) << "nothing cut at the frame's left edge";
        EXPECT_EQ (opaquePixels (sheet, frame.withTrimmedLeft (63)), 0) << "nor at its right edge";

        // The figure stands on the middle of the bottom edge: its lowest pixels lie around x 32.
        int lowest = -1;
        // Rows are scanned from the bottom up until one has an opaque pixel. The inner loop does
        // not stop at the first hit, so the value is the rightmost opaque x of that row. An empty
        // frame leaves -1, which fails the lower limit.
        for (int y = 63; y >= 0 && lowest < 0; --y)
            for (int x = 0; x < 64; ++x)
                if (sheet.getPixelAt (i * 64 + x, y).getAlpha() > 4)
                    lowest = x;
        EXPECT_GE (lowest, 8);
        EXPECT_LE (lowest, 56);

        // The remainder compares frame 35 with frame 0, so the step that closes the cycle is
        // checked like the others.
        const int next = (i + 1) % 36;
        EXPECT_GT (differingPixels (sheet, { i * 64, 0 }, sheet, { next * 64, 0 }, 64, 64), 10)
            << "each frame moves on from the one before";
    }

    // Frames are recoloured by brightness, so the figure is light.
    double brightness = 0.0;
    int count = 0;
    // Only the first frame is measured, and only its fully opaque pixels, so half-covered edges do
    // not shift the mean.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (const auto p = sheet.getPixelAt (x, y); p.getAlpha() == 255)
            {
                brightness += p.getBrightness();
                ++count;
            }
    // Without an opaque pixel the mean would divide by zero, so the test ends here.
    ASSERT_GT (count, 0);
    EXPECT_GT (brightness / count, 0.6);
}

TEST (RunnerSprite, MadeOnceAndKept)
{
    // A juce::Image is a handle to shared pixel data. Equal pointers mean both calls returned the
    // same picture, where a redrawn one would have equal pixels at another address.
    EXPECT_EQ (RunnerSprite::getSheet().getPixelData(), RunnerSprite::getSheet().getPixelData());
}

TEST (ToolPictures, StatusPicturesHaveTheirSizesAndDiffer)
{
    std::vector<juce::Image> pictures;
    // Relies on the enumerators from pencil to brush being consecutive numbers, both ends
    // included.
    for (int tool = ToolPictures::pencil; tool <= ToolPictures::brush; ++tool)
    {
        SCOPED_TRACE (tool);
        const auto picture = ToolPictures::getToolPicture (tool);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 64);
        EXPECT_EQ (picture.getHeight(), 64);
        EXPECT_GT (opaquePixels (picture), 300);
        pictures.push_back (picture);
    }
    // Numbers without a status picture must give an invalid image, on both sides of the valid
    // range.
    for (auto tool : { -1, 5, 6, 7, 8 })
        EXPECT_FALSE (ToolPictures::getToolPicture (tool).isValid()) << tool;

    // The stamp has a size of its own and stays out of the list below, whose pairwise comparison
    // needs equal sizes.
    const auto stamp = ToolPictures::getStampStatusPicture();
    EXPECT_EQ (stamp.getWidth(), 49);
    EXPECT_EQ (stamp.getHeight(), 55);
    EXPECT_GT (opaquePixels (stamp), 300);

    for (const auto& cursorPicture : { ToolPictures::getEraseCursorPicture(), ToolPictures::getGrabCursorPicture(),
                                       ToolPictures::getTrimCursorPicture(), ToolPictures::getStampCursorPicture(),
                                       ToolPictures::getSelectCursorPicture() })
    {
        EXPECT_EQ (cursorPicture.getWidth(), 64);
        EXPECT_EQ (cursorPicture.getHeight(), 64);
        EXPECT_GT (opaquePixels (cursorPicture), 200);
        pictures.push_back (cursorPicture);
    }

    // Compares each pair once. More than 200 of the 4096 pixels must differ, about one in twenty.
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT (differingPixels (pictures[i], pictures[j]), 200) << i << " and " << j << " look alike";
}

TEST (ToolPictures, HeaderButtonsForEveryToolAndState)
{
    std::vector<juce::Image> buttons;
    for (int tool = 0; tool <= 6; ++tool)
        for (bool active : { false, true })
        {
            // The trace number is also the button's index in the list, so it matches the numbers
            // printed by the pairwise check: 7 is tool 3, active.
            SCOPED_TRACE (tool * 2 + (active ? 1 : 0));
            const auto picture = ToolPictures::getToolButtonPicture (tool, active);
            ASSERT_TRUE (picture.isValid());
            EXPECT_EQ (picture.getWidth(), 35);
            EXPECT_EQ (picture.getHeight(), 32);
            EXPECT_GT (opaquePixels (picture), 40);
            buttons.push_back (picture);
        }
    EXPECT_FALSE (ToolPictures::getToolButtonPicture (7, true).isValid()) << "the camera has no header button";
    EXPECT_FALSE (ToolPictures::getToolButtonPicture (-1, false).isValid());

    // The pairs include the two states of one tool, so the active look must also differ visibly
    // from the inactive one.
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_GT (differingPixels (buttons[i], buttons[j]), 20) << i << " and " << j << " look alike";
}

// A cursor's hot spot is where it acts, so the glyph must be there: some pixel of the picture,
// scaled to the cursor's 24 pixels, lies within 2 pixels of the hot spot.
TEST (ToolPictures, HotSpotsLieOnTheGlyphs)
{
    // The hot spots are given in the cursor's 24 pixel space, whatever the picture's size. For
    // "grab" the whole-number divisions give 9 and 2.
    const struct
    {
        const char* name;
        juce::Image picture;
        int x, y;
    } cases[] = {
        { "pencil", ToolPictures::getToolPicture (ToolPictures::pencil), 3, 3 },
        { "point", ToolPictures::getToolPicture (ToolPictures::point), 4, 4 },
        { "select", ToolPictures::getSelectCursorPicture(), 3, 0 },
        { "cut", ToolPictures::getToolPicture (ToolPictures::cut), 2, 4 },
        { "brush", ToolPictures::getToolPicture (ToolPictures::brush), 10, 8 },
        { "stamp", ToolPictures::getStampCursorPicture(), 3, 0 },
        { "erase", ToolPictures::getEraseCursorPicture(), 9, 2 },
        { "grab", ToolPictures::getGrabCursorPicture(), 576 / 64, 144 / 64 },
        { "trim", ToolPictures::getTrimCursorPicture(), 12, 12 },
        { "move", ToolPictures::makeMoveCursorPicture(), 12, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The move cursor is already drawn at 24 pixels and is used as it is; the 64 pixel
        // pictures are scaled first.
        const auto small = c.picture.getWidth() == 24 ? c.picture
                                                      : c.picture.rescaled (24, 24, juce::Graphics::highResamplingQuality);
        // Five pixels each way with the hot spot in the middle. A hot spot at the edge reaches
        // outside the picture, hence the intersection: (3, 0) leaves columns 1 to 5 and rows 0 to
        // 2.
        const juce::Rectangle<int> near (c.x - 2, c.y - 2, 5, 5);
        EXPECT_GT (opaquePixels (small, near.getIntersection (small.getBounds())), 0);
        // At most 431 of the 576 pixels may be opaque; a filled square would pass the hot spot
        // check anywhere.
        EXPECT_LT (opaquePixels (small), 24 * 24 * 3 / 4) << "a glyph, not a block";
    }
}

TEST (ToolPictures, MoveCursorIsACrossOfArrows)
{
    const auto move = ToolPictures::makeMoveCursorPicture();
    ASSERT_EQ (move.getWidth(), 24);
    ASSERT_EQ (move.getHeight(), 24);
    // The centre and one point on each arm, 7 pixels away from it.
    for (auto [x, y] : { std::pair { 12, 12 }, { 12, 5 }, { 12, 19 }, { 5, 12 }, { 19, 12 } })
        EXPECT_GT (move.getPixelAt (x, y).getAlpha(), 100) << x << ", " << y;
    EXPECT_EQ (move.getPixelAt (4, 4).getAlpha(), 0) << "the corners stay clear";
    EXPECT_EQ (move.getPixelAt (20, 20).getAlpha(), 0);
}

TEST (ToolPictures, CameraIconTakesTheLensColour)
{
    const juce::Colour lens (0xff123456);
    const auto camera = ToolPictures::makeCameraStatusPicture (lens);
    ASSERT_EQ (camera.getWidth(), 32);
    ASSERT_EQ (camera.getHeight(), 32);
    // Colours are compared exactly, so each sampled pixel has to lie fully inside its shape, away
    // from blended edges.
    EXPECT_EQ (camera.getPixelAt (14, 17), lens) << "the lens centre (9 + 5.5, 11.5 + 5.5)";
    EXPECT_EQ (camera.getPixelAt (5, 20), juce::Colours::white) << "the body";
    EXPECT_EQ (camera.getPixelAt (15, 7), juce::Colours::white) << "the viewfinder";
    EXPECT_EQ (camera.getPixelAt (1, 1).getAlpha(), 0);
}

TEST (ToolPictures, MadeOnceAndKept)
{
    EXPECT_EQ (ToolPictures::getToolPicture (0).getPixelData(), ToolPictures::getToolPicture (0).getPixelData());
    EXPECT_EQ (ToolPictures::getToolButtonPicture (3, true).getPixelData(),
               ToolPictures::getToolButtonPicture (3, true).getPixelData());
}

TEST (ToolPictures, CursorsFallBackWhenThePictureIsMissing)
{
    EXPECT_EQ (ToolPictures::makeCursor ({}, 3, 3), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // The second check keeps the first one meaningful: a makeCursor that returned the normal
    // cursor for a valid picture too would fail here.
    EXPECT_NE (ToolPictures::makeCursor (ToolPictures::getToolPicture (0), 3, 3),
               juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
} // namespace
