/*
 * Checks a banner that announces a newer version and opens a web page when clicked. The fixture
 * hands the banner an UpdateStatus, an AppSettings and a launcher lambda that records each
 * address, so no browser starts. Tests change the status or the settings after the banner exists,
 * then read its text, send it a mouseDown, or paint it into an image and compare single pixels.
 * mouseDown and paint are called directly, without placing the banner in a window.
 */
#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "editor/UpdateBanner.h"
#include "engine/UpdateCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both target and originator, and pos is both the current and the mouse-down
    // position, so this reads as one undragged click in the component's own coordinates.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, pos, now, 1, false);
}

struct UpdateBannerFixture : ::testing::Test
{
    UpdateStatus status;
    ShortcutManager shortcuts;
    AppSettings settings { juce::File(), shortcuts };
    std::vector<juce::String> opened;
    // Declared after the objects it is given: members are built in declaration order and destroyed
    // in reverse, so these outlive the banner.
    UpdateBanner banner { status, settings, [this] (const juce::URL& url)
                          {
                              opened.push_back (url.toString (true));
                              return true;
                          } };

    void SetUp() override
    {
        settings.serviceBaseUrl = "https://updates.example.test";
        status.latestVersion.set ("1.2.0");
        banner.setSize (600, 26);
    }

    juce::Image paintBanner()
    {
        // Cleared to transparent, so a pixel that paint leaves untouched cannot match the opaque
        // colours the tests expect.
        juce::Image image (juce::Image::ARGB, banner.getWidth(), banner.getHeight(), true);
        juce::Graphics g (image);
        banner.paint (g);
        return image;
    }
};
} // namespace

TEST_F (UpdateBannerFixture, TextNamesTheLatestVersion)
{
    EXPECT_EQ (banner.getBannerText(), "Update Available: v1.2.0 is out now.");
    // The text has to follow a change made after construction; a string built once would fail
    // here.
    status.latestVersion.set ("2.0.1");
    EXPECT_EQ (banner.getBannerText(), "Update Available: v2.0.1 is out now.");
}

TEST_F (UpdateBannerFixture, AnyClickOpensTheProductPage)
{
    struct Row { const char* where; juce::Point<float> pos; juce::ModifierKeys mods; };
    const Row rows[] = {
        { "Download box", { 560.0f, 13.0f }, juce::ModifierKeys::leftButtonModifier },
        { "text", { 40.0f, 13.0f }, juce::ModifierKeys::leftButtonModifier },
        { "right click", { 200.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.where);
        opened.clear();
        banner.mouseDown (mouseAt (banner, row.pos, row.mods));
        EXPECT_EQ (opened, std::vector<juce::String> { "https://updates.example.test" });
    }
}

TEST_F (UpdateBannerFixture, OnlyWebAddressesAreOpened)
{
    struct Row { const char* address; bool opens; };
    const Row rows[] = {
        { "https://updates.example.test", true }, { "HTTP://updates.example.test", true },
        { "file:///etc/passwd", false }, { "javascript:alert(1)", false }, { "", false },
        { "updates.example.test", false },
    };
    // The address changes while the banner lives, so it has to be read at click time. The scheme
    // decides: upper-case HTTP still opens, a bare host name does not.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        settings.serviceBaseUrl = row.address;
        opened.clear();
        banner.mouseDown (mouseAt (banner, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (opened.size(), row.opens ? 1u : 0u);
    }
}

TEST_F (UpdateBannerFixture, PaintsAccentBarAndDownloadBoxAtTheRightEnd)
{
    for (int width : { 600, 150 })
    {
        SCOPED_TRACE (width);
        banner.setSize (width, 26);
        const auto image = paintBanner();

        EXPECT_EQ (image.getPixelAt (1, 13).getARGB(), 0xff22c55eu);
        EXPECT_EQ (image.getPixelAt (5, 2).getARGB(), 0xff0f172au);

        // The box spans x w-88 .. w-8 and y 4 .. h-4: lighter than the background inside.
        const auto background = juce::Colour (0xff0f172a);
        // At width 600 the box starts at x 512, so the samples at 514 and 510 lie just inside and
        // just outside its left edge.
        const auto inBox = image.getPixelAt (width - 86, 6);
        EXPECT_GT (inBox.getBrightness(), background.getBrightness());
        EXPECT_EQ (image.getPixelAt (width - 90, 6).getARGB(), 0xff0f172au);
        EXPECT_EQ (image.getPixelAt (width - 6, 6).getARGB(), 0xff0f172au);
        EXPECT_EQ (image.getPixelAt (width - 86, 2).getARGB(), 0xff0f172au);
    }
}

TEST_F (UpdateBannerFixture, NarrowBannerStopsTheTextBeforeTheBox)
{
    // With w = 150 the text may use x 10 .. 60; the gap before the box (x 60 .. 62) stays clear.
    banner.setSize (150, 26);
    // Far too long for 50 pixels, so unclipped text would colour the two columns checked below.
    status.latestVersion.set ("10.20.30-a-rather-long-build-name");
    const auto image = paintBanner();
    for (int y = 0; y < 26; ++y)
        for (int x = 60; x < 62; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getARGB(), 0xff0f172au) << x << "," << y;
}
