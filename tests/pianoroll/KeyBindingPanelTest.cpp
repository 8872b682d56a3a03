/*
 * Exercises the key binding panel in both of its views: the searchable overview of shortcuts and
 * the customising view with its keys and modifiers tabs. The first tests work on plain row lists
 * made from a ShortcutManager. The others use a fixture that sends mouse presses to the panel and
 * reads back its state, the shortcuts and the saved settings. Press points come from
 * KeyBindingPanel::layout(), computed for the same width and height that painting and pressing
 * receive.
 */
#include "pianoroll/view/KeyBindingPanel.h"
#include "tests/pianoroll/LaneTestSupport.h"
#include "tests/pianoroll/PanelTestSupport.h"

#include <map>

namespace
{
// Painting, pressing and layout must all use this one size; otherwise the computed points would
// miss the controls.
constexpr float W = 1000.0f, H = 800.0f;

TEST (KeyBindingRows, SevenCategoriesOfEightySixRows)
{
    ShortcutManager keys;
    const auto rows = KeyBindingPanel::referenceRows (keys);
    EXPECT_EQ (rows.size(), 86u);
    std::map<int, int> perCategory;
    for (const auto& row : rows)
        ++perCategory[row.category];
    // The seven counts add up to the total checked above: 11 + 28 + 20 + 9 + 6 + 8 + 4 = 86.
    const std::map<int, int> expected { { 1, 11 }, { 2, 28 }, { 3, 20 }, { 4, 9 }, { 5, 6 }, { 6, 8 }, { 7, 4 } };
    EXPECT_EQ (perCategory, expected);
    // An empty search with category 0 filters nothing out.
    EXPECT_EQ (KeyBindingPanel::filterRows (rows, {}, 0).size(), 86u);
}

TEST (KeyBindingRows, FilterIgnoresCaseAndMatchesKeysAndDescriptions)
{
    ShortcutManager keys;
    const auto rows = KeyBindingPanel::referenceRows (keys);
    struct Row
    {
        const char* search;
        int category;
        size_t count;
    };
    // Category 0 searches every category. Search texts differ in case from the rows on purpose.
    const Row table[] = {
        { "UNDO", 0, 1 },      // "Undo" only
        { "redo", 3, 2 },      // "Ctrl+Shift+Z" and "Ctrl+Y"
        { "redo", 5, 0 },      // not a navigation row
        { "zzzz", 0, 0 },
        { "tool", 1, 7 },      // the seven tool rows; "Box-select notes (Select tool)" is a Select row
        { "stamp:", 0, 3 },    // key texts match as well as descriptions
    };
    for (const auto& row : table)
        EXPECT_EQ (KeyBindingPanel::filterRows (rows, row.search, row.category).size(), row.count) << row.search;

    // Checks the kept rows by content, so a row that matches neither its key text nor its
    // description fails here whatever the count is.
    for (const auto& kept : KeyBindingPanel::filterRows (rows, "ctrl", 0))
        EXPECT_TRUE (kept.keyText.containsIgnoreCase ("ctrl") || kept.description.containsIgnoreCase ("ctrl")) << kept.keyText;
    const auto ctrlRows = KeyBindingPanel::filterRows (rows, "ctrl", 3);
    EXPECT_TRUE (std::any_of (ctrlRows.begin(), ctrlRows.end(), [] (const auto& r) { return r.keyText == "Ctrl+Z"; }));
}

TEST (KeyBindingRows, OverviewShowsReboundKeys)
{
    ShortcutManager keys;
    // The key is given in lower case but shown as "Q", so the overview has to build its text from
    // the current bindings and not from a fixed list.
    keys.setKey (ShortcutCommand::toolBrush, 'q');
    const auto found = KeyBindingPanel::filterRows (KeyBindingPanel::referenceRows (keys), "brush (freehand)", 1);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].keyText, "Q");
    EXPECT_EQ (KeyBindingPanel::filterRows (KeyBindingPanel::referenceRows (keys), "q", 1).size(), 1u);
}

class KeyBindingPanelTest : public ::testing::Test
{
protected:
    // Each test starts with the overview open and customising off; tests of the other view call
    // openCustomising() themselves.
    KeyBindingPanelTest() { state.keyBindingPanelVisible = true; }

    KeyBindingPanel::PressResult press (juce::Point<float> p, bool right = false)
    {
        const auto e = right ? PanelTest::rightAt (p) : PanelTest::at (p);
        return KeyBindingPanel::mouseDown (e, state, home.shortcuts, home.settings, W, H);
    }

    juce::Image paint()
    {
        auto image = PanelTest::blankImage ((int) W, (int) H);
        juce::Graphics g (image);
        KeyBindingPanel::paint (g, state, home.shortcuts, W, H, LaneTest::palette());
        return image;
    }

    // The centre of a key box of row `row` in the customising keys tab.
    juce::Point<float> keyBox (int row, bool alternative) const
    {
        const auto l = KeyBindingPanel::layout (W, H);
        // Rows are 38 high and 19 is half of that, so row 1 is centred at listTop + 57. The
        // primary box is centred 52 and the alternative one 102 from the panel's left edge.
        return { l.px + (alternative ? 102.0f : 52.0f), l.listTop + 38.0f * (float) row + 19.0f };
    }

    PanelTest::SettingsHome home;
    KeyBindingPanelState state;
};

TEST_F (KeyBindingPanelTest, OverviewTabsCustomizeAndClose)
{
    const auto l = KeyBindingPanel::layout (W, H);
    press (l.categoryTabs[3].getCentre());
    EXPECT_EQ (state.keyBindingCategory, 3);

    state.keyBindingSearch = "ctrl";
    // A point near the window's corner lies outside the panel; pressing there closes it and also
    // discards the search text.
    press ({ 3.0f, 3.0f });
    EXPECT_FALSE (state.keyBindingPanelVisible);
    EXPECT_TRUE (state.keyBindingSearch.isEmpty());

    state.keyBindingPanelVisible = true;
    paint();
    // Painting records the button's rectangle in the state, and it has to agree with what layout()
    // computes.
    EXPECT_EQ (state.keyBindingCustomizeButtonBounds, l.customizeButton);
    press (l.customizeButton.getCentre());
    EXPECT_TRUE (state.keyBindingCustomising);
}

TEST_F (KeyBindingPanelTest, KeyRowsCaptureClearAndMoveKeys)
{
    state.openCustomising();
    const auto& order = getShortcutCommandOrder();
    // The list shows the commands in this order, so order[0] belongs to row 0 of keyBox().
    const int pencil = order[0];
    // Gives the right press below an alternative key to promote.
    home.shortcuts.setAltKey (pencil, 'm');

    // A left press on a box only begins a capture: it notes the command and which of its two keys
    // is to be replaced, and the next key press supplies the key.
    press (keyBox (0, true));
    EXPECT_TRUE (state.keyBindingCapturing);
    EXPECT_EQ (state.keyBindingCaptureCommand, pencil);
    EXPECT_TRUE (state.keyBindingCaptureAlt);

    // Right press on the primary box: the alternative key becomes the primary one.
    press (keyBox (0, false), true);
    EXPECT_EQ (home.shortcuts.getKeyText (pencil), "M");
    EXPECT_FALSE (home.shortcuts.hasAltKey (pencil));
    EXPECT_TRUE (state.keyBindingStatus.startsWith ("Moved alt key to primary"));
    // The change is already in the settings file after the press, before Done is used.
    EXPECT_TRUE (home.saved()["shortcuts"].getDynamicObject() != nullptr);

    // Again, with no alternative: the key is cleared.
    press (keyBox (0, false), true);
    EXPECT_FALSE (home.shortcuts.hasKey (pencil));
    EXPECT_EQ (state.keyBindingStatus, "Cleared \"" + home.shortcuts.getCommandName (pencil) + "\"");

    const auto l = KeyBindingPanel::layout (W, H);
    press (l.resetButton.getCentre());
    // The key cleared just above is back, so the reset restores default bindings and does not
    // merely drop custom ones.
    EXPECT_TRUE (home.shortcuts.hasKey (pencil));
    EXPECT_EQ (state.keyBindingStatus, "Reset to defaults");
}

TEST_F (KeyBindingPanelTest, ModifierConflictsKeepThePanelOpen)
{
    state.openCustomising();
    const auto l = KeyBindingPanel::layout (W, H);
    press (l.viewTabs[1].getCentre());
    ASSERT_EQ (state.keyBindingTab, 1);

    // Cycle the first action's modifier until it clashes with the second's.
    const juce::Point<float> firstBox (l.px + 60.0f, l.py + 160.0f);
    // The limit of three presses keeps the loop from running on if no clash ever appears.
    for (int i = 0; i < 3 && ! home.shortcuts.hasAnyModifierConflict(); ++i)
        press (firstBox);
    ASSERT_TRUE (home.shortcuts.hasAnyModifierConflict());
    EXPECT_TRUE (state.keyBindingStatus.contains (" conflicts with "));

    // Goes back to the keys tab first, so that the refused Done can be seen switching to the
    // modifiers tab where the clash is.
    state.keyBindingTab = 0;
    press (l.doneButton.getCentre());
    EXPECT_TRUE (state.keyBindingCustomising);
    EXPECT_EQ (state.keyBindingTab, 1);
    EXPECT_EQ (state.keyBindingStatus, "Fix conflicts first!");

    // The same outside press closes the panel in the overview test; an unresolved clash has to
    // block this way out as well as Done.
    press ({ 3.0f, 3.0f });
    EXPECT_TRUE (state.keyBindingPanelVisible);

    // One more step clears the clash; Done then leaves the customising view and saves.
    for (int i = 0; i < 3 && home.shortcuts.hasAnyModifierConflict(); ++i)
        press (firstBox);
    press (l.doneButton.getCentre());
    EXPECT_FALSE (state.keyBindingCustomising);
    EXPECT_TRUE (home.settingsFile.existsAsFile());
}
} // namespace

namespace
{
TEST_F (KeyBindingPanelTest, AKeylessCommandShowsARedBox)
{
    state.openCustomising();
    const auto& order = getShortcutCommandOrder();
    // Only the second command loses its keys, so row 0 remains as the normal box to compare with.
    home.shortcuts.clearKeys (order[1]);
    const auto image = paint();
    // Left part of the primary boxes, clear of their labels.
    const auto bound = PanelTest::pixel (image, keyBox (0, false).translated (-19.0f, 0.0f));
    const auto keyless = PanelTest::pixel (image, keyBox (1, false).translated (-19.0f, 0.0f));
    EXPECT_TRUE (PanelTest::near (bound, juce::Colour (0xff334155u), 2)) << bound.toDisplayString (true);
    // Compares red with blue instead of naming a colour, because the normal box fill has more blue
    // than red.
    EXPECT_GT (keyless.getRed(), keyless.getBlue() + 20) << keyless.toDisplayString (true);
    EXPECT_EQ (state.keyBindingDoneButtonBounds, KeyBindingPanel::layout (W, H).doneButton);
}
} // namespace
