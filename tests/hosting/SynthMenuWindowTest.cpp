#include "tests/editor/EditorTestSupport.h"
#include "tests/hosting/CatalogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"

#include "hosting/ScanPathsMenu.h"
#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

// The synth menu and the scan-path menu as the editor window runs them: the VST3 chooser and
// the folder edits a running scan holds back.
namespace
{
juce::StringArray savedScanPaths()
{
    const auto json = juce::JSON::parse (AppSettings::getInstance().getFile().loadFileAsString());
    juce::StringArray paths;
    if (auto* list = json.getProperty ("customScanPaths", {}).getArray())
        for (const auto& v : *list)
            paths.add (v.toString());
    return paths;
}

class SynthMenuWindow : public editor_test::EditorFixture
{
protected:
    void SetUp() override
    {
        scanPathsBefore = testSettings.settings.customScanPaths;
        testSettings.settings.customScanPaths = juce::StringArray (tree.root.getFullPathName());
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EditorFixture::TearDown();
        testSettings.settings.customScanPaths = scanPathsBefore;
    }

    PluginCatalog& catalog() { return soundEngines (*processor).getPluginCatalog(); }

    catalog_test::TempTree tree;
    juce::StringArray scanPathsBefore;
};

// The VST3 chooser outlives the window (a host closes the plug-in's window whenever it likes):
// a plug-in chosen after the window has gone loads nothing and reaches nothing of the closed
// window; chosen while the window is open, it loads.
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
        answer = nullptr; // the chooser goes with its completion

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
            editor->synthMenuScans->scanner = [] (SynthMenuScans::Kind) {};
            ASSERT_TRUE (editor->synthMenuScans->run (SynthMenuScans::Kind::quick, {}));

            const auto listed = settings.customScanPaths;
            for (const auto& folder : removal.chosen)
                editor->handleScanPathsMenuResult (listed, ScanPathsMenu::firstRemoveId + listed.indexOf (folder));
            ASSERT_EQ (settings.customScanPaths, listed) << "the scan reads the list: the edits wait";

            if (closeWindow)
                closeEditor();
            else
                ASSERT_TRUE (hosted_test::pumpUntil ([this] { return ! editor->synthMenuScans->isScanning(); }));

            EXPECT_EQ (settings.customScanPaths.joinIntoString ("; "), removal.left.joinIntoString ("; "));
            EXPECT_EQ (savedScanPaths().joinIntoString ("; "), removal.left.joinIntoString ("; "));
        }
    }
}
} // namespace
