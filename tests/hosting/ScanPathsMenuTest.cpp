/*
 * Checks how the user's own VST3 scan folders are added, removed, saved and listed in a menu, and
 * how a chosen menu id turns into an edit. The tests share the process-wide AppSettings instance,
 * so the fixture empties its folder list before and after each test and saves the empty list at
 * the end. The folders are real directories below the home folder, because adding refuses a path
 * that does not exist. A removal id counts from the list the menu was built from, and the settings
 * change only when the apply hook runs the edit.
 */
#include "hosting/ScanPathsMenu.h"
#include "tests/hosting/WindowFixtures.h"

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"

#include <gtest/gtest.h>

namespace
{
struct MenuLine
{
    juce::String text;
    bool enabled = true;
    bool hasSubMenu = false;
    int id = 0;
};

// Gives one row per item without going into sub-menus. A separator reads "-", so a test can tell
// it by its text.
std::vector<MenuLine> topLevel (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.isSeparator ? juce::String ("-") : item.text, item.isEnabled, item.subMenu != nullptr, item.itemID });
    }
    return lines;
}

// Folders under this test process's own home, removed again afterwards.
class ScanPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("scan-path-folders");
        // Clears what a run that ended before TearDown may have left behind.
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory());
        AppSettings::getInstance().customScanPaths.clear();
    }

    void TearDown() override
    {
        AppSettings::getInstance().customScanPaths.clear();
        // Without this save the settings file would go on naming folders that the next line
        // deletes.
        AppSettings::getInstance().save();
        root.deleteRecursively();
    }

    juce::File folder (const char* name)
    {
        auto f = root.getChildFile (name);
        f.createDirectory();
        return f;
    }

    juce::File root;
};
} // namespace

TEST_F (ScanPathsTest, FoldersPersistToSettingsJsonAtOnce)
{
    auto& settings = AppSettings::getInstance();
    const auto a = folder ("Synths"), b = folder ("synths"), c = folder ("More");

    // Letter case counts here: "Synths" and "synths" are two folders.
    EXPECT_TRUE (ScanPathsMenu::addScanPath (a, settings));
    EXPECT_TRUE (ScanPathsMenu::addScanPath (b, settings));
    EXPECT_TRUE (ScanPathsMenu::addScanPath (c, settings));
    EXPECT_EQ (savedScanPaths(), juce::StringArray (a.getFullPathName(), b.getFullPathName(), c.getFullPathName()));

    const struct { const char* what; juce::File file; } refused[] = {
        { "already listed", a },
        { "missing", root.getChildFile ("gone") },
        { "a file", root.getChildFile ("notes.txt") },
        { "cancelled chooser", juce::File() },
    };
    // The rows above hold only paths, so the file can still be made here. Without it the "a file"
    // row would merely repeat the "missing" one.
    ASSERT_TRUE (root.getChildFile ("notes.txt").replaceWithText ("x"));
    for (const auto& r : refused)
        EXPECT_FALSE (ScanPathsMenu::addScanPath (r.file, settings)) << r.what;

    EXPECT_TRUE (ScanPathsMenu::removeScanPath (b.getFullPathName(), settings));
    EXPECT_FALSE (ScanPathsMenu::removeScanPath (b.getFullPathName(), settings)); // no longer listed
    // Removal needs the exact path: the upper-case form differs at least in "scan-path-folders"
    // and matches nothing.
    EXPECT_FALSE (ScanPathsMenu::removeScanPath (a.getFullPathName().toUpperCase(), settings));
    EXPECT_FALSE (ScanPathsMenu::removeScanPath ({}, settings));
    EXPECT_EQ (savedScanPaths(), juce::StringArray (a.getFullPathName(), c.getFullPathName()));

    // Read back by settings of their own; a folder gone since is dropped on loading.
    c.deleteRecursively();
    ShortcutManager shortcuts;
    // Loads from the same file, so it sees only what adding and removing wrote there, not the list
    // in memory.
    AppSettings reread (AppSettings::getInstance().settingsFile, shortcuts);
    EXPECT_EQ (reread.customScanPaths, juce::StringArray (a.getFullPathName()));
}

TEST_F (ScanPathsTest, MenuListsDefaultsCustomFoldersAndAdd)
{
    const auto empty = topLevel (ScanPathsMenu::build ({}));
    const auto defaults = ScanPathsMenu::defaultFolders();
    // The three extra rows are the header, the separator and the add item. With two defaults that
    // makes five rows: header 0, defaults 1 and 2, separator 3, add 4.
    ASSERT_EQ (empty.size(), (size_t) defaults.size() + 3);
    EXPECT_EQ (empty.front().text, juce::String ("VST3 Scan Paths"));
    for (int i = 0; i < defaults.size(); ++i)
    {
        EXPECT_EQ (empty[(size_t) i + 1].text, defaults[i] + "  (default)");
        EXPECT_FALSE (empty[(size_t) i + 1].enabled);
    }
    EXPECT_EQ (empty[empty.size() - 2].text, juce::String ("-"));
    EXPECT_EQ (empty.back().text, juce::String ("Add scan path..."));
    EXPECT_EQ (empty.back().id, ScanPathsMenu::addId);
    EXPECT_TRUE (defaults.contains (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getFullPathName()));

    const auto lines = topLevel (ScanPathsMenu::build ({ "/a", "/b" }));
    // Custom folders follow the defaults directly, with no separator: with two defaults "/a" is
    // row 3 and "/b" row 4.
    const auto firstCustom = (size_t) defaults.size() + 1;
    EXPECT_EQ (lines[firstCustom].text, juce::String ("/a"));
    EXPECT_TRUE (lines[firstCustom + 1].hasSubMenu);
}

TEST_F (ScanPathsTest, RemovalGoesThroughTheApplyHookAndStartFolderIsVst3OrHome)
{
    auto& settings = AppSettings::getInstance();
    ASSERT_TRUE (ScanPathsMenu::addScanPath (folder ("One"), settings));
    ASSERT_TRUE (ScanPathsMenu::addScanPath (folder ("Two"), settings));

    // Stands in for a window that holds edits back: each edit is kept here and runs only when the
    // test calls it.
    std::vector<std::function<void()>> held;
    auto hold = [&] (std::function<void()> edit) { held.push_back (std::move (edit)); };

    // A copy, since the ids must keep pointing into the list as shown even after the settings
    // change.
    const auto listed = settings.customScanPaths;
    ChooserOwner choosers;
    ScanPathsMenu::handleResult (ScanPathsMenu::firstRemoveId, listed, choosers, hold);
    // With two folders listed the valid offsets are 0 and 1; this is offset 2, one past the end.
    ScanPathsMenu::handleResult (ScanPathsMenu::firstRemoveId + listed.size(), listed, choosers, hold); // not in that menu
    ScanPathsMenu::handleResult (0, listed, choosers, hold);
    ScanPathsMenu::handleResult (-1, listed, choosers, hold);
    ASSERT_EQ (held.size(), 1u);
    EXPECT_EQ (settings.customScanPaths.size(), 2);
    held.front()();
    EXPECT_EQ (settings.customScanPaths, juce::StringArray (root.getChildFile ("Two").getFullPathName()));

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto vst3 = home.getChildFile (".vst3");
    // Remembered so that the test removes the folder only if it made it. The fallback to the home
    // folder can be checked only while .vst3 is absent.
    const bool hadVst3 = vst3.isDirectory();
    if (! hadVst3)
    {
        EXPECT_EQ (ScanPathsMenu::chooserStartFolder(), home);
    }
    ASSERT_TRUE (vst3.createDirectory());
    EXPECT_EQ (ScanPathsMenu::chooserStartFolder(), vst3);
    if (! hadVst3)
        vst3.deleteRecursively();
}
