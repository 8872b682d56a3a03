/*
 * Checks the help card: the tip texts built from the current shortcuts, the card's geometry, and
 * what presses on it do. The tip tests need only a shortcut manager and read one flat table. The
 * press tests paint the card first, because painting records its bounds in the shared state, and
 * layout, presses and hover checks all work from those bounds. The selected tab is global to the
 * process, so the fixture saves and restores it.
 */
#include "pianoroll/view/HelpOverlay.h"
#include "tests/pianoroll/LaneTestSupport.h"
#include "tests/pianoroll/PanelTestSupport.h"

namespace
{
constexpr int notesTab = 0, curvesTab = 1, selectTab = 2, navigateTab = 3, moreTab = 5;

const juce::String& tip (const HelpOverlay::TipTable& tips, int tab, int row)
{
    // The table is flat, tab after tab: row 3 of tab 1 is at rowsPerTab + 3.
    return tips[(size_t) (tab * HelpOverlay::rowsPerTab + row)];
}

// The help tab is one value for the whole process: each test puts it back.
struct HelpTabRestorer
{
    ~HelpTabRestorer() { HelpOverlay::selectedTab() = saved; }
    // Read when the object is constructed, before a test can change the tab.
    int saved = HelpOverlay::selectedTab();
};

TEST (HelpOverlayTips, FollowReboundKeysAndModifiers)
{
    ShortcutManager keys;
    // Keys are set in lower case, but the tips show them in upper case, as X and K.
    keys.setKey (ShortcutCommand::quickJoin, 'x');
    keys.setKey (ShortcutCommand::toolStamp, 'k');
    keys.setModifier (ModifierAction::highlightSelect, ModifierKind::alt);
    keys.clearKeys (ShortcutCommand::cycleFollow);

    const auto tips = HelpOverlay::buildTips (keys, 0);
    EXPECT_EQ (tip (tips, curvesTab, 3), "X = join notes/points");
    // This row holds more than the stamp entry, so only its end and the rebound key are matched.
    EXPECT_TRUE (tip (tips, moreTab, 7).endsWith ("=Stamp"));
    EXPECT_TRUE (tip (tips, moreTab, 7).contains ("K=Stamp"));
    EXPECT_EQ (tip (tips, selectTab, 0), "Alt+drag = box select");
    EXPECT_EQ (tip (tips, notesTab, 3), "Alt+drag to highlight");
    // A command without a key leaves its text standing alone.
    EXPECT_EQ (tip (tips, navigateTab, 6), " = toggle follow mode");
}

TEST (HelpOverlayTips, DefaultHelpKeyAndRightClickModes)
{
    ShortcutManager keys;
    EXPECT_EQ (tip (HelpOverlay::buildTips (keys, 0), moreTab, 3), "//? = shortcuts reference");

    // Mode 7 stands for an unknown value, which gets the same text as mode 0.
    const std::pair<int, const char*> rows[] = { { 1, "Right-click drag = erase" },
                                                 { 0, "Right-click = context menu" },
                                                 { 7, "Right-click = context menu" } };
    for (const auto& [mode, text] : rows)
        EXPECT_EQ (tip (HelpOverlay::buildTips (keys, mode), notesTab, 2), text) << mode;
}

TEST (HelpOverlayTips, EveryTabGivesFourLinesSoTheCardKeepsItsHeight)
{
    ShortcutManager keys;
    const auto tips = HelpOverlay::buildTips (keys, 0);
    for (int tab = 0; tab < HelpOverlay::numTabs; ++tab)
    {
        const int rows = HelpOverlay::visibleRows (tips, tab);
        // Tips sit two to a line, so 7 rows need four lines just as 8 do, and the card stays 222
        // px high when the tab changes.
        EXPECT_EQ (rows, tab == navigateTab ? 7 : 8) << tab;
        EXPECT_FLOAT_EQ (HelpOverlay::cardBounds ({ 900, 600, 30, 30 }, 1000.0f, rows).getHeight(), 222.0f) << tab;
    }
    // Narrow rolls narrow the card; its right edge stays on the help button's.
    const auto card = HelpOverlay::cardBounds ({ 300, 600, 30, 30 }, 400.0f, 8);
    // The card is 40 px narrower than the roll: 400 - 40 = 360. Its right edge is the button's,
    // 300 + 30 = 330, and its bottom is 6 px above the button, 600 - 6 = 594.
    EXPECT_FLOAT_EQ (card.getWidth(), 360.0f);
    EXPECT_FLOAT_EQ (card.getRight(), 330.0f);
    EXPECT_FLOAT_EQ (card.getBottom(), 594.0f);
}

class HelpOverlayPressTest : public ::testing::Test
{
protected:
    HelpOverlayPressTest()
    {
        state.showHelpOverlay = true;
        image = PanelTest::blankImage (1000, 700);
        juce::Graphics g (image);
        // Must run before any press: it fills in state.helpOverlayBounds, which is empty until the
        // card has been painted. The image is kept for the pixel test.
        HelpOverlay::paint (g, state, button, 1000.0f, home.shortcuts, home.settings, LaneTest::palette());
    }

    HelpOverlay::PressResult press (juce::Point<float> p)
    {
        return HelpOverlay::mouseDown (PanelTest::at (p), state, home.settings);
    }

    // Declared first, so it saves the tab before the constructor body runs and puts it back after
    // the other members are gone.
    HelpTabRestorer restorer;
    PanelTest::SettingsHome home;
    HelpCardState state;
    juce::Rectangle<float> button { 940.0f, 640.0f, 30.0f, 30.0f };
    juce::Image image;
};

TEST_F (HelpOverlayPressTest, TabsCloseAndStartupCheckbox)
{
    // Taken from the painted bounds, so the presses below land where the controls were drawn.
    const auto l = HelpOverlay::layout (state.helpOverlayBounds);
    ASSERT_FALSE (state.helpOverlayBounds.isEmpty());

    for (int j : { 4, 6, 0 })
    {
        EXPECT_TRUE (press (l.tabs[(size_t) j].getCentre()).repaint);
        EXPECT_EQ (HelpOverlay::selectedTab(), j);
    }

    const bool before = home.settings.showQuickStartOnOpen;
    EXPECT_TRUE (press (l.checkboxStrip.getCentre()).repaint);
    // The new value must already be in the saved settings, not just in memory.
    EXPECT_EQ ((bool) home.saved()["showQuickStartOnOpen"], ! before);

    // A blank spot inside the card swallows the press without a repaint, so it does not reach the
    // canvas underneath.
    const auto elsewhere = press ({ l.card.getX() + 5.0f, l.card.getCentreY() });
    EXPECT_TRUE (elsewhere.handled);
    EXPECT_FALSE (elsewhere.repaint);

    EXPECT_FALSE (press ({ 5.0f, 5.0f }).handled); // goes on to the canvas
    // A press outside the card does not close it.
    EXPECT_TRUE (state.showHelpOverlay);

    EXPECT_TRUE (HelpOverlay::isOverControl (l.close.getCentre(), state));
    EXPECT_TRUE (HelpOverlay::isOverControl (l.tabs[2].getCentre(), state));
    EXPECT_FALSE (HelpOverlay::isOverControl ({ l.card.getX() + 5.0f, l.card.getCentreY() }, state));

    press (l.close.getCentre());
    EXPECT_FALSE (state.showHelpOverlay);
    // The same point no longer counts as a control, though the old bounds would still contain it:
    // a hidden card must not affect hovering.
    EXPECT_FALSE (HelpOverlay::isOverControl (l.close.getCentre(), state));
}

TEST_F (HelpOverlayPressTest, TheSelectedTabIsDrawnInTheAccent)
{
    const auto l = HelpOverlay::layout (state.helpOverlayBounds);
    const auto selected = PanelTest::pixel (image, { l.tabs[(size_t) HelpOverlay::selectedTab()].getX() + 6.0f, l.tabs[0].getCentreY() + 7.0f });
    // Any tab but the selected one will do. The selection is whatever the process holds at this
    // point, so tab 2 stands in when tab 1 is selected.
    const int other = HelpOverlay::selectedTab() == 1 ? 2 : 1;
    const auto plain = PanelTest::pixel (image, { l.tabs[(size_t) other].getX() + 6.0f, l.tabs[0].getCentreY() + 7.0f });
    // The test palette's accent is magenta: the selected tab is redder and bluer than the others.
    EXPECT_GT (selected.getRed(), plain.getRed() + 20);
    EXPECT_GT (selected.getBlue(), plain.getBlue() + 20);
}
} // namespace
