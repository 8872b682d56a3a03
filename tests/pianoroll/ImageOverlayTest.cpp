/*
 * Checks the picture overlay of the piano roll from loading to clearing: reading still and
 * animated files, stepping frames by time, painting the picture into the note area, and laying out
 * and operating its control panel. The functions under test keep their results in one
 * ImageOverlayState, which the fixture shares with an ImageOverlayView describing the window.
 * Painting the panel also records the rectangles of its sliders and buttons in that state. Presses
 * are aimed at those rectangles, so a test has to call paintPanel() before it presses anything.
 */
#include "pianoroll/view/ImageOverlay.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "tests/pianoroll/LaneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Compares channel by channel and ignores alpha. The channel values are promoted to int before the
// subtraction, so a negative difference does not wrap.
bool near (juce::Colour a, juce::Colour b, int tolerance = 4)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Image solid (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

// A GIF of `frames` 1 x 1 images, each of colour index 0 (white) of a two-entry table.
juce::MemoryBlock tinyGif (int frames)
{
    const uint8_t header[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0 };
    const uint8_t image[] = { 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0 };
    juce::MemoryBlock data (header, sizeof (header));
    // One image block is appended per frame, so a two-frame file is 19 + 2 * 15 + 1 = 50 bytes
    // long.
    for (int i = 0; i < frames; ++i)
        data.append (image, sizeof (image));
    const uint8_t trailer = 0x3b;
    data.append (&trailer, 1);
    return data;
}

class ImageOverlayTest : public ::testing::Test
{
protected:
    // The numbers fix the geometry the expectations rely on: 640 high less the 70 above the note
    // area and the 34 of the lane strip leaves a note area of 536.
    ImageOverlayTest()
    {
        view.width = 1000;
        view.height = 640;
        view.laneStripHeight = 34;
        view.totalBeats = 64;
        view.pixelsPerBeat = 40.0f;
        view.rowHeight = rowHeightFor (640, 5.12f);
        view.scrollRow = 55.0f;
        view.palette = LaneTest::palette();
    }

    juce::Image paintPanel()
    {
        juce::Image image (juce::Image::ARGB, view.width, view.height, true);
        juce::Graphics g (image);
        // An opaque black ground makes the result of blending the translucent panel predictable.
        g.fillAll (juce::Colours::black);
        ImageOverlay::paintPanel (g, state, view);
        return image;
    }

    // Returns whether the overlay took the press; the changed flag is dropped because the tests
    // read the state itself.
    bool press (juce::Point<float> at)
    {
        bool changed = false;
        return ImageOverlay::mouseDown (at, state, view.totalBeats, changed);
    }

    juce::Point<float> onTrack (int row, float fraction) const
    {
        // Reads the track recorded by the last paintPanel(). A fraction above 1 gives a point to
        // the right of the track, which the drag test uses to overshoot.
        const auto t = state.sliderTrackBounds[(size_t) row];
        return { t.getX() + fraction * t.getWidth(), t.getCentreY() };
    }

    ~ImageOverlayTest() override { dir.deleteRecursively(); }

    juce::File temp (const juce::String& name) const { return dir.getChildFile (name); }

    // createTempFile() only picks an unused name, so the directory has to be created before files
    // can be written into it.
    juce::File dir = [] { auto d = juce::File::createTempFile ("overlay"); d.createDirectory(); return d; }();
    ImageOverlayState state;
    ImageOverlayView view;
};

TEST_F (ImageOverlayTest, LoadsAPictureFileAndPlacesItAfresh)
{
    auto file = temp ("red.png");
    {
        // The inner scope closes the stream, so the whole picture is on disk before loadFile()
        // reads it.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (solid (20, 10, juce::Colours::red), out));
    }

    // Values other than the defaults are set first, so that the checks can tell a reset by
    // loadFile() from settings that were never touched.
    state.overlayOpacity = 0.9f;
    state.overlayScaleW = 3.0f;
    ASSERT_TRUE (ImageOverlay::loadFile (state, file, 6.5f, 4.0f, 2.56f));
    EXPECT_TRUE (state.overlayShown);
    EXPECT_EQ (state.overlayImage.getWidth(), 20);
    EXPECT_EQ (state.overlayImage.getHeight(), 10);
    // A still picture lives in overlayImage alone; the frame list is filled for animations.
    EXPECT_TRUE (state.overlayFrames.empty());
    EXPECT_FLOAT_EQ (state.overlayOpacity, 0.5f);
    EXPECT_FLOAT_EQ (state.overlayAnchorBeat, 6.5f);
    EXPECT_FLOAT_EQ (state.overlayAnchorNote, 60.0f);
    EXPECT_FLOAT_EQ (state.overlayScaleW, 1.0f);
    EXPECT_FLOAT_EQ (state.overlayBaseHorizontalZoom, 4.0f);
    EXPECT_FLOAT_EQ (state.overlayBaseVerticalZoom, 2.56f);
}

TEST_F (ImageOverlayTest, GifsWithSeveralFramesAnimateAndOthersStayStill)
{
    auto animated = temp ("two.gif");
    // The two temporaries hold equal bytes, so the size of one fits the data of the other, and
    // both last until the call has returned.
    ASSERT_TRUE (animated.replaceWithData (tinyGif (2).getData(), tinyGif (2).getSize()));
    ASSERT_TRUE (ImageOverlay::loadFile (state, animated, 0.0f, 2.0f, 5.12f));
    EXPECT_EQ (state.overlayFrames.size(), 2u);
    EXPECT_TRUE (state.overlayImage.isValid());

    // Loading into the same state also shows that a still file drops the two frames left by the
    // animated one.
    auto still = temp ("one.gif");
    ASSERT_TRUE (still.replaceWithData (tinyGif (1).getData(), tinyGif (1).getSize()));
    ASSERT_TRUE (ImageOverlay::loadFile (state, still, 0.0f, 2.0f, 5.12f));
    EXPECT_TRUE (state.overlayFrames.empty());
    EXPECT_TRUE (state.overlayImage.isValid());
}

TEST_F (ImageOverlayTest, DamagedFilesLeaveTheOverlayAsItWas)
{
    // Starts with the PNG signature but has no picture data behind it, so recognising the format
    // is not enough to load it.
    const char junk[] = "\x89PNG\r\n\x1a\n not really";
    auto broken = temp ("broken.png");
    ASSERT_TRUE (broken.replaceWithData (junk, sizeof (junk)));
    auto truncatedGif = temp ("cut.gif");
    const auto gif = tinyGif (2);
    // Eleven bytes end inside the 19-byte header, before any image block.
    ASSERT_TRUE (truncatedGif.replaceWithData (gif.getData(), 11));

    for (const auto& f : { broken, truncatedGif, temp ("missing.png") })
    {
        EXPECT_FALSE (ImageOverlay::loadFile (state, f, 3.0f, 2.0f, 5.12f)) << f.getFileName();
        EXPECT_FALSE (state.overlayShown);
        EXPECT_FALSE (state.overlayImage.isValid());
    }
}

TEST_F (ImageOverlayTest, AnimationAdvancesByTheFrameDelays)
{
    // The second frame has a delay of 0, which is played as 100: it appears at 1050 and gives way
    // at 1150.
    std::vector<GifFrame> frames { { solid (2, 2, juce::Colours::red), 50 }, { solid (2, 2, juce::Colours::blue), 0 } };
    ASSERT_TRUE (ImageOverlay::setFrames (state, frames, 0.0f, 2.0f, 5.12f));

    struct Step { double at; bool changes; int frame; };
    // The first call starts the clock at 1000 without a change, so frame 0 with its delay of 50
    // ends at exactly 1050 and not at 1049. The late call at 1400 comes well after frame 0, shown
    // again since 1150, was due to end at 1200.
    const Step steps[] = { { 1000.0, false, 0 }, { 1049.0, false, 0 }, { 1050.0, true, 1 },
                           { 1149.0, false, 1 }, { 1150.0, true, 0 }, { 1400.0, true, 1 } };
    for (const auto& step : steps)
    {
        EXPECT_EQ (ImageOverlay::advanceAnimation (state, step.at), step.changes) << step.at;
        EXPECT_EQ (state.overlayFrameIndex, step.frame) << step.at;
    }
    // overlayImage follows the current frame, so painting needs no knowledge of the animation.
    EXPECT_EQ (state.overlayImage.getPixelAt (0, 0), juce::Colours::blue);

    // A hidden overlay stands still even though the frame's time has long run out.
    state.overlayShown = false;
    EXPECT_FALSE (ImageOverlay::advanceAnimation (state, 5000.0));
}

TEST_F (ImageOverlayTest, PicturePaintsAtItsAnchorAndOpacityInsideTheNoteArea)
{
    ASSERT_TRUE (ImageOverlay::setPicture (state, solid (40, 20, juce::Colours::red), 0.0f, 2.0f, 5.12f));
    state.overlayAnchorBeat = 2.0f;  // x 120
    state.overlayAnchorNote = 60.0f;
    view.horizontalZoom = 4.0f;      // twice the zoom of the drop: twice as wide

    const auto bounds = ImageOverlay::pictureBounds (state, view);
    // At 40 pixels per beat, beat 2 lies 80 pixels right of beat 0, which is at x 40. The width is
    // 40 * 4 / 2 = 80, the current zoom over the zoom stored at the drop, while the height keeps
    // its 20 pixels.
    EXPECT_EQ (bounds.getX(), 120);
    EXPECT_EQ (bounds.getY(), (int) noteToYFor (60, view.rowHeight, view.scrollRow));
    EXPECT_EQ (bounds.getWidth(), 80);
    EXPECT_EQ (bounds.getHeight(), 20);

    juce::Image image (juce::Image::ARGB, 1000, 640, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        ImageOverlay::paintPicture (g, state, view);
    }
    // A newly set picture has opacity 0.5, so full red over black comes out near 128.
    const auto inside = image.getPixelAt (bounds.getCentreX(), bounds.getCentreY());
    EXPECT_NEAR (inside.getRed(), 128, 3);
    EXPECT_EQ (inside.getGreen(), 0);
    EXPECT_TRUE (near (image.getPixelAt (bounds.getRight() + 3, bounds.getCentreY()), juce::Colours::black));

    // Nothing reaches the header or the keyboard column.
    state.overlayAnchorNote = 73.0f; // its row starts above the note area
    // Beat -1 puts the left edge at x 0, so the 80 pixel wide picture runs across the keyboard
    // column and on into the note area.
    state.overlayAnchorBeat = -1.0f;
    state.overlayScaleH = 5.0f;
    juce::Image clipped (juce::Image::ARGB, 1000, 640, true);
    {
        juce::Graphics g (clipped);
        g.fillAll (juce::Colours::black);
        ImageOverlay::paintPicture (g, state, view);
    }
    const auto b = ImageOverlay::pictureBounds (state, view);
    // Without a picture that really starts above y 70, the black pixel at y 69 would prove nothing
    // about clipping.
    ASSERT_LT (b.getY(), 70);
    EXPECT_TRUE (near (clipped.getPixelAt (60, 69), juce::Colours::black));
    EXPECT_TRUE (near (clipped.getPixelAt (30, 80), juce::Colours::black));
    // The picture must still show inside the note area; otherwise the two black pixels could come
    // from nothing being painted at all.
    EXPECT_GT (clipped.getPixelAt (60, 80).getRed(), 100);
}

TEST_F (ImageOverlayTest, PanelIsPlacedBesideTheNoteAreaOrBelowTheScanPanel)
{
    paintPanel();
    EXPECT_TRUE (state.imagePanelBounds.isEmpty()); // no picture

    ImageOverlay::setPicture (state, solid (4, 4, juce::Colours::red), 0.0f, 2.0f, 5.12f);
    paintPanel();
    // The panel is 150 by 210 and keeps 8 pixels from the right edge: 1000 - 150 - 8 = 842. Its
    // top is the middle of the note area less half its height, 70 + 268 - 105 = 233.
    EXPECT_EQ (state.imagePanelBounds, juce::Rectangle<float> (842.0f, 70.0f + 536.0f / 2.0f - 105.0f, 150.0f, 210.0f));

    view.scanPanelBounds = { 800.0f, 80.0f, 190.0f, 100.0f };
    paintPanel();
    // Below the scan panel with the same gap of 8: 80 + 100 + 8 = 188.
    EXPECT_FLOAT_EQ (state.imagePanelBounds.getY(), 188.0f);

    state.overlayShown = false;
    // Taken before the repaint, because painting a hidden overlay empties the rectangle.
    const auto oldCentre = state.imagePanelBounds.getCentre();
    paintPanel();
    EXPECT_TRUE (state.imagePanelBounds.isEmpty());
    EXPECT_FALSE (press (oldCentre)); // the press reaches the note area
}

TEST_F (ImageOverlayTest, PanelPixels)
{
    ImageOverlay::setPicture (state, solid (4, 4, juce::Colours::red), 0.0f, 2.0f, 5.12f);
    // Full opacity fills the bar to its end, so the sampled point 60 pixels in lies on the filled
    // part.
    state.overlayOpacity = 1.0f;
    const auto image = paintPanel();
    const auto panel = state.imagePanelBounds;

    // The card's fill over black, the filled opacity bar, and the clear button's tint.
    const auto card = image.getPixelAt ((int) panel.getX() + 3, (int) panel.getY() + 110);
    // The card colour has alpha 0xdd, about 0.87, so over black roughly 87 percent of each channel
    // remains.
    EXPECT_TRUE (near (card, juce::Colours::black.interpolatedWith (juce::Colour (0xff0a1520u), (float) 0xdd / 255.0f), 3))
        << card.toDisplayString (true);
    const auto bar = image.getPixelAt ((int) panel.getX() + 60, (int) panel.getY() + 20 + 16);
    EXPECT_TRUE (near (bar, juce::Colour (0xffa78bfau), 4)) << bar.toDisplayString (true);
    const auto clear = image.getPixelAt ((int) panel.getX() + 10, (int) panel.getY() + 200);
    // Only the reddish cast is checked, not an exact colour.
    EXPECT_GT (clear.getRed(), clear.getGreen() + 20);
}

TEST_F (ImageOverlayTest, SlidersLockAndClear)
{
    ImageOverlay::setPicture (state, solid (4, 4, juce::Colours::red), 0.0f, 2.0f, 5.12f);
    paintPanel();

    struct Row { int row; float fraction; float ImageOverlayState::* field; float expected; };
    // Each fraction maps linearly onto the slider's range: opacity 0.25 of 1, beat 0.5 * 64 = 32,
    // note 0.75 * 127 = 95.25, and the scale starts at 0.1 rather than 0.
    const Row rows[] = {
        { 0, 0.25f, &ImageOverlayState::overlayOpacity, 0.25f },
        { 1, 0.5f, &ImageOverlayState::overlayAnchorBeat, 32.0f },
        { 2, 0.75f, &ImageOverlayState::overlayAnchorNote, 95.25f },
        { 3, 0.0f, &ImageOverlayState::overlayScaleW, 0.1f },
    };
    for (const auto& row : rows)
    {
        // The press alone sets the value and marks the slider as active; mouseUp() must reset it
        // to -1, or later drags would go on moving it.
        ASSERT_TRUE (press (onTrack (row.row, row.fraction)));
        EXPECT_EQ (state.activeOverlaySlider, row.row);
        EXPECT_NEAR (state.*row.field, row.expected, 1.0e-4) << row.row;
        ImageOverlay::mouseUp (state);
        EXPECT_EQ (state.activeOverlaySlider, -1);
    }

    // Locked: dragging Scale H to its right end (and beyond) gives 5.0 for both.
    EXPECT_TRUE (state.overlayLocked);
    ASSERT_TRUE (press (onTrack (4, 0.5f)));
    // The fraction 1.4 is clamped to the end of the track, hence 5.0 and not more.
    EXPECT_TRUE (ImageOverlay::mouseDrag (onTrack (4, 1.4f), state, view.totalBeats));
    EXPECT_FLOAT_EQ (state.overlayScaleH, 5.0f);
    EXPECT_FLOAT_EQ (state.overlayScaleW, 5.0f);
    ImageOverlay::mouseUp (state);
    // With no active slider a drag is refused, even on a track.
    EXPECT_FALSE (ImageOverlay::mouseDrag (onTrack (4, 0.0f), state, view.totalBeats));

    // Free: only the dragged scale changes; locking copies W into H.
    ASSERT_TRUE (press (state.lockToggleBounds.getCentre()));
    EXPECT_FALSE (state.overlayLocked);
    ASSERT_TRUE (press (onTrack (3, 0.0f)));
    EXPECT_FLOAT_EQ (state.overlayScaleW, 0.1f);
    EXPECT_FLOAT_EQ (state.overlayScaleH, 5.0f);
    ImageOverlay::mouseUp (state);
    ASSERT_TRUE (press (state.lockToggleBounds.getCentre()));
    EXPECT_TRUE (state.overlayLocked);
    EXPECT_FLOAT_EQ (state.overlayScaleH, 0.1f);

    // A press on the card between controls is taken and changes nothing.
    const float opacity = state.overlayOpacity;
    EXPECT_TRUE (press ({ state.imagePanelBounds.getX() + 3.0f, state.imagePanelBounds.getY() + 3.0f }));
    EXPECT_FLOAT_EQ (state.overlayOpacity, opacity);

    // Clear Image turns the overlay off and keeps the other settings.
    ASSERT_TRUE (press (state.clearButtonBounds.getCentre()));
    EXPECT_FALSE (state.overlayShown);
    EXPECT_FALSE (state.overlayImage.isValid());
    EXPECT_TRUE (state.overlayFrames.empty());
    // Clearing empties the panel's rectangle at once, without waiting for the next paint, so a
    // following press cannot hit a panel that is gone.
    EXPECT_TRUE (state.imagePanelBounds.isEmpty());
    EXPECT_FLOAT_EQ (state.overlayOpacity, opacity);
    EXPECT_FLOAT_EQ (state.overlayAnchorNote, 95.25f);
}
} // namespace
