#include "tests/hosting/WindowFixtures.h"

#include "hosting/ScanPathsMenu.h"
#include "hosting/SoundEngines.h"
#include "hosting/SynthMenuScans.h"

#include <gtest/gtest.h>

// Two instances of the plug-in in one process share the settings' scan folders: while the synth
// menu of one window scans on its worker, the gear menu of the other window changes the list on
// the message thread. The scan walks the folders listed when it started; a change made while it
// runs counts from the next scan on, and the worker never reads the list the other window edits.
namespace
{
using namespace catalog_test;

struct FolderChange
{
    const char* what;
    SynthMenuScans::Kind kind;
    // Bundles in the folder listed when the scan starts and in the folder the change concerns.
    const char* keptBundle;
    const char* changedBundle;
    bool changedFolderListedAtStart; // true: the other window removes it; false: it adds it
};

void PrintTo (const FolderChange& change, std::ostream* os) { *os << change.what; }

class ScanFoldersOfTwoWindows : public WindowOnAScanTree, public ::testing::WithParamInterface<FolderChange>
{
protected:
    void SetUp() override
    {
        WindowOnAScanTree::SetUp();
        otherProcessor = std::make_unique<KestreluneAudioProcessor>();
        otherEditor = std::make_unique<KestreluneAudioProcessorEditor> (*otherProcessor);
    }

    void TearDown() override
    {
        otherEditor.reset();
        otherProcessor.reset();
        WindowOnAScanTree::TearDown();
    }

    std::unique_ptr<KestreluneAudioProcessor> otherProcessor;
    std::unique_ptr<KestreluneAudioProcessorEditor> otherEditor;
};

TEST_P (ScanFoldersOfTwoWindows, AScanWalksTheFoldersListedWhenItStarted)
{
    const auto& change = GetParam();
    auto& settings = testSettings.settings;
    auto& catalog = soundEngines (*processor).getPluginCatalog();
    auto& scans = *editor->synthMenuScans;

    const auto kept = tree.folder ("kept");
    const auto changed = tree.folder ("changed");
    tree.addBundle (juce::String ("kept/") + change.keptBundle + ".vst3");
    tree.addBundle (juce::String ("changed/") + change.changedBundle + ".vst3");

    // Enough rounds that a worker reading the list itself meets the other window's change.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        settings.customScanPaths = change.changedFolderListedAtStart
                                       ? juce::StringArray (kept.getFullPathName(), changed.getFullPathName())
                                       : juce::StringArray (kept.getFullPathName());
        catalog.setEntries ({});

        bool done = false;
        ASSERT_TRUE (scans.run (change.kind, [&done] { done = true; }));

        // The other window's gear menu, at once: its own menu runs no scan, so nothing waits.
        if (change.changedFolderListedAtStart)
            otherEditor->handleScanPathsMenuResult (settings.customScanPaths, ScanPathsMenu::firstRemoveId + 1);
        else
            ASSERT_TRUE (ScanPathsMenu::addScanPath (changed, settings)); // what its chooser's answer does

        ASSERT_EQ (settings.customScanPaths.contains (changed.getFullPathName()), ! change.changedFolderListedAtStart);
        ASSERT_TRUE (hosted_test::pumpUntil ([&done] { return done; }));

        const auto names = namesOf (catalog.getEntries());
        EXPECT_TRUE (names.contains (change.keptBundle)) << names.joinIntoString (", ");
        EXPECT_EQ (names.contains (change.changedBundle), change.changedFolderListedAtStart)
            << names.joinIntoString (", ");
    }
}

INSTANTIATE_TEST_SUITE_P (
    Changes, ScanFoldersOfTwoWindows,
    ::testing::Values (
        FolderChange { "deep scan while a listed folder is removed", SynthMenuScans::Kind::deep, "Alpha", "Beta", true },
        FolderChange { "deep scan while a folder is added", SynthMenuScans::Kind::deep, "Alpha", "Gamma", false },
        // The quick scan lists only the synths its table names.
        FolderChange { "quick scan while a listed folder is removed", SynthMenuScans::Kind::quick, "Pigments", "DIVA", true },
        FolderChange { "quick scan while a folder is added", SynthMenuScans::Kind::quick, "Pigments", "DIVA", false }),
    [] (const ::testing::TestParamInfo<FolderChange>& row)
    {
        return juce::String (row.param.what).replaceCharacter (' ', '_').toStdString();
    });
} // namespace
