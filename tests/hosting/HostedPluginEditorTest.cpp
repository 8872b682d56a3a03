#include "hosting/HostedPluginEditor.h"

#include "hosting/PluginCatalog.h"

#include <gtest/gtest.h>


namespace
{
// Counts its own deletion, so the test can see the browser free it.
struct DummyEditor : juce::Component
{
    explicit DummyEditor (int& deletionsIn) : deletions (deletionsIn) { setSize (300, 200); }
    ~DummyEditor() override { ++deletions; }
    int& deletions;
};

class HostedPluginEditorTest : public ::testing::Test
{
protected:
    void SetUp() override { browser.setSize (800, 500); }

    HostedPluginEditor browser;
};

TEST_F (HostedPluginEditorTest, ButtonsCallTheirCallbacks)
{
    int help = 0, browse = 0, settings = 0;
    browser.onHelp = [&] { ++help; };
    browser.onBrowse = [&] { ++browse; };
    browser.onSettings = [&] { ++settings; };

    browser.helpButton.onClick();
    browser.browseButton.onClick();
    browser.settingsButton.onClick();

    EXPECT_EQ (help, 1);
    EXPECT_EQ (browse, 1);
    EXPECT_EQ (settings, 1);
    EXPECT_EQ (browser.helpButton.getButtonText(), juce::String ("?"));
}

TEST_F (HostedPluginEditorTest, ListHoldsBuiltInSynthAndRecentPaths)
{
    juce::TemporaryFile plugin (".vst3");
    ASSERT_TRUE (plugin.getFile().replaceWithText ("x"));
    const auto missing = plugin.getFile().getSiblingFile ("gone_kestrelune_test.vst3");

    browser.setRecentPaths ({ plugin.getFile().getFullPathName(), missing.getFullPathName(), "" });

    const auto& rows = browser.getListRows();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].file, juce::File());
    EXPECT_EQ (rows[1].file, plugin.getFile());

    int builtIn = 0;
    juce::Array<juce::File> loads;
    browser.onBuiltInSynthSelected = [&] { ++builtIn; };
    browser.onPluginSelected = [&] (const juce::File& f) { loads.add (f); };

    browser.handleListSelection (rows[0].file);
    browser.handleListSelection (rows[1].file);
    browser.handleListSelection (rows[2].file); // missing: not offered to the host

    EXPECT_EQ (builtIn, 1);
    ASSERT_EQ (loads.size(), 1);
    EXPECT_EQ (loads[0], plugin.getFile());
}

TEST_F (HostedPluginEditorTest, CatalogueUpdateRefreshesOnlyWithACatalogue)
{
    browser.recentPaths = { "/tmp/one.vst3" };
    browser.refreshListsIfCatalogFilled();
    EXPECT_EQ (browser.getListRows().size(), 1u);

    PluginCatalog catalog;
    browser.catalog = &catalog;
    browser.refreshListsIfCatalogFilled();
    EXPECT_EQ (browser.getListRows().size(), 2u);
}

TEST_F (HostedPluginEditorTest, HeldEditorReplacesControlsUntilClosed)
{
    int deletions = 0;
    browser.setPluginEditor (std::make_unique<DummyEditor> (deletions), "Foo");
    browser.setBrowserVisible (false);
    browser.attachPluginEditorWindow(); // not on screen: stays unattached

    EXPECT_TRUE (browser.hasPluginEditor());
    EXPECT_FALSE (browser.pluginEditorAttached);
    EXPECT_FALSE (browser.browseButton.isVisible());
    EXPECT_FALSE (browser.synthList.isVisible());

    // A second editor replaces and deletes the first.
    browser.setPluginEditor (std::make_unique<DummyEditor> (deletions), "Foo");
    EXPECT_EQ (deletions, 1);

    browser.closePluginEditor();
    EXPECT_EQ (deletions, 2);
    EXPECT_FALSE (browser.hasPluginEditor());
    EXPECT_TRUE (browser.shownPluginName.isEmpty());
    EXPECT_TRUE (browser.browseButton.isVisible());
    EXPECT_TRUE (browser.synthList.isVisible());
}

TEST_F (HostedPluginEditorTest, AttachesAsNativeChildOfTheTopLevelWindow)
{
    juce::Component window;
    window.setSize (900, 600);
    window.addAndMakeVisible (browser);
    browser.setBounds (0, 40, 900, 560);
    window.addToDesktop (0);
    window.setVisible (true);

    int deletions = 0;
    browser.setPluginEditor (std::make_unique<DummyEditor> (deletions), "Foo");
    browser.setBrowserVisible (false);
    browser.attachPluginEditorWindow();

    ASSERT_TRUE (browser.pluginEditorAttached);
    EXPECT_TRUE (browser.pluginEditor->isOnDesktop());
    EXPECT_EQ (browser.pluginEditor->getX(), (900 - 300) / 2);
    EXPECT_EQ (browser.pluginEditor->getY(), 40);
    EXPECT_TRUE (browser.pluginEditor->isVisible());

    // An overlay hides the window until it is gone.
    browser.pluginEditorHidden = true;
    browser.syncPluginEditorVisibility();
    EXPECT_FALSE (browser.pluginEditor->isVisible());
    browser.pluginEditorHidden = false;
    browser.syncPluginEditorVisibility();
    EXPECT_TRUE (browser.pluginEditor->isVisible());

    browser.closePluginEditor();
    EXPECT_EQ (deletions, 1);
    window.removeFromDesktop();
}

TEST_F (HostedPluginEditorTest, PaintsBothFaces)
{
    juce::Image image (juce::Image::ARGB, 800, 500, true);
    {
        juce::Graphics g (image);
        browser.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (image.getPixelAt (400, 250).getAlpha() > 0);

    int deletions = 0;
    browser.setPluginEditor (std::make_unique<DummyEditor> (deletions), "Foo");
    browser.setBrowserVisible (false);
    {
        juce::Graphics g (image);
        browser.paintEntireComponent (g, false);
    }
    browser.closePluginEditor();
    EXPECT_EQ (deletions, 1);
}
} // namespace
