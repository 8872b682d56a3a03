#include "tests/editor/EditorTestSupport.h"
#include "tests/hosting/CatalogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"
#include "tests/hosting/WindowFixtures.h"

#include "hosting/ScanPathsMenu.h"
#include "hosting/SoundEngines.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

// The synth menu and the scan-path menu as the editor window runs them: the VST3 chooser, the
// folder edits a running scan holds back, and what the synth browser shows while the menu's
// scans run.
namespace
{
class SynthMenuWindow : public WindowOnAScanTree
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        WindowOnAScanTree::TearDown();
    }

    PluginCatalog& catalog() { return soundEngines (*processor).getPluginCatalog(); }
};

// The VST3 chooser is the window's: an answer that comes after the window has gone (a
// launcher that kept the completion) loads nothing and reaches nothing of the closed window;
// chosen while the window is open, the plug-in loads.
TEST_F (SynthMenuWindow, AChooserAnsweredAfterTheWindowClosedLoadsNothing)
{
    auto& host = soundEngines (*processor).pluginHost;

    for (const bool closeFirst : { true, false })
    {
        SCOPED_TRACE (closeFirst ? "window closed before the choice" : "window open");
        if (editor == nullptr)
            openEditor();

        std::function<void (const juce::File&)> answer;
        editor->pluginChooserLauncher = [&answer] (juce::FileChooser&, int, std::function<void (const juce::File&)> onResult)
        {
            answer = std::move (onResult);
        };

        // "Browse for VST3..." in the synth menu.
        editor->handleSynthMenuResult (buildSynthMenuModel ({}), SynthMenuIds::browse);
        ASSERT_TRUE (answer != nullptr);

        if (closeFirst)
            closeEditor();

        answer (hosted_test::testInstrumentBundle());
        answer = nullptr;

        if (closeFirst)
        {
            pumpMessages (200);
            EXPECT_FALSE (host.isPluginLoaded());
        }
        else
        {
            EXPECT_TRUE (hosted_test::pumpUntil ([&host] { return host.isPluginLoaded(); }));
        }
    }
}

// Removals chosen from the gear menu while a scan of the synth menu runs wait for it (the scan
// reads the folder list). Both choices come from the same shown list, since the first one had
// not been made when the menu opened again: each removes the folder the user chose, and the
// window closing before the scan has ended makes them too.
TEST_F (SynthMenuWindow, RemovalsHeldBackByAScanRemoveTheChosenFolders)
{
    auto& settings = testSettings.settings;
    const auto a = tree.folder ("A").getFullPathName();
    const auto b = tree.folder ("B").getFullPathName();
    const auto c = tree.folder ("C").getFullPathName();

    const struct
    {
        const char* what;
        juce::StringArray chosen;
        juce::StringArray left;
    } cases[] = {
        { "A, then B", { a, b }, { c } },
        { "A twice", { a, a }, { b, c } },
        { "B, then C", { b, c }, { a } },
    };

    for (const auto& removal : cases)
    {
        for (const bool closeWindow : { false, true })
        {
            SCOPED_TRACE (juce::String (removal.what) + (closeWindow ? ", window closed during the scan" : ""));
            if (editor == nullptr)
                openEditor();

            settings.customScanPaths = juce::StringArray (a, b, c);

            // A scan of the menu that has not reported its end yet.
            editor->synthMenuScans->scanner = [] (SynthMenuScans::Kind, const juce::Array<juce::File>&) {};
            ASSERT_TRUE (editor->synthMenuScans->run (SynthMenuScans::Kind::quick, {}));

            const auto listed = settings.customScanPaths;
            for (const auto& folder : removal.chosen)
                editor->handleScanPathsMenuResult (listed, ScanPathsMenu::firstRemoveId + listed.indexOf (folder));
            ASSERT_EQ (settings.customScanPaths, listed) << "the scan reads the list: the edits wait";

            if (closeWindow)
                closeEditor();
            else
                ASSERT_TRUE (hosted_test::pumpUntil ([this] { return ! editor->synthMenuScans->scanning; }));

            EXPECT_EQ (settings.customScanPaths.joinIntoString ("; "), removal.left.joinIntoString ("; "));
            EXPECT_EQ (savedScanPaths().joinIntoString ("; "), removal.left.joinIntoString ("; "));
        }
    }
}

// "Scan for all VSTs..." walks the folders for minutes on a large collection; meanwhile the
// browser says so: "Browse..." waits as "Scanning..." and the hint line shows how far the scan
// has come, as for the browser's own deep scan. Both come back once the scan has ended.
TEST_F (SynthMenuWindow, BrowseShowsTheMenusScanAndItsProgressWhileItRuns)
{
    SKIP_WITHOUT_DISPLAY();

    constexpr int bundles = 7;
    for (int i = 0; i < bundles; ++i)
        tree.addBundle ("deep/" + juce::String (i) + "/Synth " + juce::String (i) + ".vst3");

    auto& browser = editor->synthBrowser;
    auto& scans = *editor->synthMenuScans;
    const auto idleHint = browser.getHintText();
    const auto idleBrowseText = browser.browseButton.getButtonText();

    // Tells when the walk is over; its end reaches the window only through the message loop.
    std::promise<void> walked;
    auto walkedFuture = walked.get_future();
    scans.scanner = [scan = scans.scanner, &walked] (SynthMenuScans::Kind kind, const juce::Array<juce::File>& folders)
    {
        scan (kind, folders);
        if (kind == SynthMenuScans::Kind::deep)
            walked.set_value();
    };

    editor->handleSynthMenuResult (buildSynthMenuModel ({}), SynthMenuIds::scan);
    EXPECT_FALSE (browser.browseButton.isEnabled());
    EXPECT_EQ (browser.browseButton.getButtonText(), juce::String ("Scanning..."));

    ASSERT_EQ (walkedFuture.wait_for (std::chrono::seconds (60)), std::future_status::ready);

    const auto progress = catalog().getDeepScanProgress();
    EXPECT_GE (progress.bundlesFound, bundles);
    const auto hint = browser.getHintText();
    EXPECT_NE (hint, idleHint);
    EXPECT_TRUE (hint.contains (juce::String (progress.bundlesFound))) << hint;
    EXPECT_TRUE (hint.contains (juce::String (progress.foldersListed))) << hint;
    EXPECT_FALSE (browser.browseButton.isEnabled());

    // The scan's end, then the menu's own quick scan before it opens again.
    ASSERT_TRUE (hosted_test::pumpUntil ([&] { return browser.browseButton.isEnabled() && ! scans.scanning; }));
    EXPECT_EQ (browser.getHintText(), idleHint);
    EXPECT_EQ (browser.browseButton.getButtonText(), idleBrowseText);
    EXPECT_EQ (catalog().getNumEntries(), (size_t) bundles);
}
} // namespace
