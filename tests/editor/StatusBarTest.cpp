/*
 * Checks how a status bar shows, fades and paints a line of text with an optional picture. A
 * message is held twice, as pending and as shown: clearing empties the pending one at once, and
 * fade steps then lower the opacity until the shown text is dropped at zero. Tests call the fade
 * step directly, so tick counts are exact: 0.06 down or 0.1 up per tick. Painting goes into a
 * transparent image whose pixels are counted or read. The skin belongs to a singleton that
 * outlives a test, so the fixture resets it before and after.
 */
#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "editor/StatusBar.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

namespace
{
struct StatusBarFixture : ::testing::Test
{
    // Members are built in declaration order and destroyed in reverse: shortcuts must exist before
    // settings, and bar, which holds a pointer to settings, goes first.
    ShortcutManager shortcuts;
    AppSettings settings { juce::File(), shortcuts };
    EditorStatusBar bar;

    void SetUp() override
    {
        bar.settings = &settings;
        ThemeManager::getInstance().setCurrentSkin (0);
        bar.setSize (400, 22);
    }
    void TearDown() override { ThemeManager::getInstance().setCurrentSkin (0); }

    juce::Image paintBar()
    {
        // Cleared to transparent, so a pixel with any alpha was drawn by the bar.
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        juce::Graphics g (image);
        bar.paint (g);
        return image;
    }

    void fade (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            bar.fadeStep();
    }
};

juce::Image solidPicture (juce::Colour colour)
{
    // Created without clearing, so the fill below has to cover the whole picture.
    juce::Image picture (juce::Image::ARGB, 4, 4, false);
    picture.clear (picture.getBounds(), colour);
    return picture;
}

int coveredPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++n;
    return n;
}

// The most opaque pixel: the core of the drawn text.
juce::Colour strongestPixel (const juce::Image& image)
{
    // Starts as transparent black, which is also the result for an image with nothing drawn. On
    // equal alpha the first pixel found is kept.
    juce::Colour best;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}
} // namespace

TEST_F (StatusBarFixture, NewMessageShowsAtOnceAtFullOpacity)
{
    bar.setMessage ("", "Pencil: draw notes");
    EXPECT_EQ (bar.shownMessage, "Pencil: draw notes");
    EXPECT_EQ (bar.pendingMessage, "Pencil: draw notes");
    EXPECT_FLOAT_EQ (bar.alpha, 1.0f);

    // Lowered by hand so that the next message has to bring it back to 1.
    bar.alpha = 0.5f;
    bar.setMessage (juce::String::charToString ((juce::juce_wchar) 0x266B), "C major");
    EXPECT_EQ (bar.shownMessage, "C major");
    EXPECT_EQ (bar.shownIconText, juce::String::charToString ((juce::juce_wchar) 0x266B));
    EXPECT_FLOAT_EQ (bar.alpha, 1.0f);
}

TEST_F (StatusBarFixture, RepeatingTheShownMessageKeepsAlpha)
{
    bar.setMessage ("", "Hint");
    bar.alpha = 0.7f; // as if part-way through a fade
    bar.setMessage ("", "Hint");
    EXPECT_FLOAT_EQ (bar.alpha, 0.7f);

    // A different picture with the same text is a change.
    bar.setMessage ("", "Hint", solidPicture (juce::Colours::red));
    EXPECT_FLOAT_EQ (bar.alpha, 1.0f);
}

TEST_F (StatusBarFixture, ClearFadesOutOverSeventeenTicksThenEmpties)
{
    // Kept for the comparison at the end: juce::Image equality tests for the same shared pixel
    // data, not for equal-looking pixels.
    const auto picture = solidPicture (juce::Colours::red);
    bar.setMessage ("", "Tool help", picture);
    bar.clear();
    EXPECT_TRUE (bar.pendingMessage.isEmpty());
    EXPECT_FALSE (bar.pendingIcon.isValid());
    EXPECT_EQ (bar.shownMessage, "Tool help");
    EXPECT_FLOAT_EQ (bar.alpha, 1.0f);

    // 16 x 0.06 = 0.96 leaves 0.04. The 17th tick would pass zero, so it stops at exactly 0 and
    // drops the text.
    fade (16);
    EXPECT_GT (bar.alpha, 0.0f);
    EXPECT_EQ (bar.shownMessage, "Tool help");

    fade (1);
    EXPECT_EQ (bar.alpha, 0.0f);
    EXPECT_TRUE (bar.shownMessage.isEmpty());
    EXPECT_TRUE (bar.shownIconText.isEmpty());
    EXPECT_TRUE (bar.shownIcon == picture); // the picture stays

    fade (3);
    EXPECT_EQ (bar.alpha, 0.0f);
}

TEST_F (StatusBarFixture, SameTextAfterClearFadesBackIn)
{
    bar.setMessage ("", "Hover hint");
    bar.clear();
    fade (5);
    const float faded = bar.alpha;
    // 1 - 5 x 0.06 = 0.7.
    ASSERT_NEAR (faded, 0.7f, 1.0e-4f);

    bar.setMessage ("", "Hover hint");
    // The text is still showing, so setting it again does not jump to full opacity; it restores
    // the pending message and the ticks climb from here.
    EXPECT_FLOAT_EQ (bar.alpha, faded);
    EXPECT_EQ (bar.pendingMessage, "Hover hint");

    fade (1);
    EXPECT_NEAR (bar.alpha, 0.8f, 1.0e-4f);
    // Three ticks reach 1.0 from 0.8 at the latest, and the rest must not go past it.
    fade (5);
    EXPECT_FLOAT_EQ (bar.alpha, 1.0f);
}

TEST_F (StatusBarFixture, NothingDrawnWithoutMessageOrOpacity)
{
    // A picture without text draws nothing, not even the picture.
    bar.setMessage ("", "", solidPicture (juce::Colours::red));
    EXPECT_EQ (coveredPixels (paintBar()), 0);

    bar.setMessage ("", "Visible");
    EXPECT_GT (coveredPixels (paintBar()), 0);
    bar.alpha = 0.0f;
    EXPECT_EQ (coveredPixels (paintBar()), 0);
}

TEST_F (StatusBarFixture, IconAndTextFollowUiScale)
{
    settings.uiScale = 200;
    bar.setSize (400, 44);
    bar.setMessage ("", "x", solidPicture (juce::Colours::red));
    const auto image = paintBar();

    // A 32-pixel square from x 6, centred vertically: rows 6..37.
    auto isRed = [&image] (int x, int y) { return image.getPixelAt (x, y).getARGB() == 0xffff0000u; };
    EXPECT_TRUE (isRed (6, 6));
    EXPECT_TRUE (isRed (37, 37));
    EXPECT_FALSE (isRed (5, 20));
    EXPECT_FALSE (isRed (38, 20));
    EXPECT_FALSE (isRed (20, 5));
    EXPECT_FALSE (isRed (20, 38));

    // At scale 1 the same picture is 16 pixels.
    settings.uiScale = 100;
    // The bar is still 44 high, so the 16-pixel square covers rows 14..29 and row 20 crosses it.
    // It starts at x 6 as before, which makes 21 its last column.
    const auto small = paintBar();
    EXPECT_EQ (small.getPixelAt (21, 20).getARGB(), 0xffff0000u);
    EXPECT_NE (small.getPixelAt (22, 20).getARGB(), 0xffff0000u);
}

TEST_F (StatusBarFixture, TextColourFlipsOnLightSkins)
{
    bar.setMessage ("", "MMMM WWWW");
    const auto dark = strongestPixel (paintBar());
    EXPECT_GT (dark.getBrightness(), 0.9f);

    ThemeManager::getInstance().setCurrentSkin (7); // Monochrome
    // The message is not set again: the text colour is chosen while painting, so a skin change
    // needs no more than a repaint.
    const auto light = strongestPixel (paintBar());
    EXPECT_LT (light.getBrightness(), 0.15f);
}
