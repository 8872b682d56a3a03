#include "tests/editor/EditorTestSupport.h"
#include "tests/hosting/CatalogTestSupport.h"
#include "tests/hosting/HostedInstrument.h"

#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

// The synth menu as the editor window runs it: the VST3 chooser.
namespace
{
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

} // namespace
