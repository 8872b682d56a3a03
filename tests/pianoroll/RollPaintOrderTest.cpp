// Which of two things the roll draws over the other where both are shown, each opened the way a
// user opens it: the stamp panel lies under the playhead and the design panel; the hint toast and the file-drop
// highlight lie over the design panel and the key-binding panel; the link panel comes last.

#include "pianoroll/view/PianoRollEditor.h"

#include "settings/ShortcutManager.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr int W = 1000, H = 640;

juce::Image paint (PianoRollEditor& roll)
{
    juce::Image image (juce::Image::ARGB, W, H, true);
    juce::Graphics g (image);
    roll.paintEntireComponent (g, true);
    return image;
}

class RollPaintOrderTest : public ::testing::Test
{
protected:
    // A roll over a few notes (the background the panels are drawn over), nothing open.
    std::unique_ptr<PianoRollEditor> makeRoll()
    {
        auto roll = std::make_unique<PianoRollEditor> (store);
        roll->helpCard.showHelpOverlay = false;
        roll->stopTimer();
        roll->setSize (W, H);
        roll->settingsStore = &home.settings;
        roll->shortcutStore = &home.shortcuts;
        roll->attachProcessor (link, key (self), nullptr);
        return roll;
    }

    void SetUp() override
    {
        InstanceRegistry::getInstance().registerProcessor (key (self));
        InstanceRegistry::getInstance().registerProcessor (key (other));
        for (int i = 0; i < 12; ++i)
            store.addNote (makeNote (60 + i, i * 2.0, 3.0));
    }

    void TearDown() override
    {
        InstanceRegistry::getInstance().unregisterProcessor (key (self));
        InstanceRegistry::getInstance().unregisterProcessor (key (other));
    }

    static KestreluneAudioProcessor* key (int& slot) { return reinterpret_cast<KestreluneAudioProcessor*> (&slot); }

    // The share of the area's pixels whose colour differs by more than `levels` in a channel.
    static double shareDiffering (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int levels)
    {
        int differing = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                differing += std::abs (p.getRed() - q.getRed()) > levels || std::abs (p.getGreen() - q.getGreen()) > levels
                             || std::abs (p.getBlue() - q.getBlue()) > levels;
            }
        return (double) differing / (double) std::max (1, area.getWidth() * area.getHeight());
    }

    int self = 0, other = 0;
    NoteStore store;
    FakeProcessorLink link;
    PanelTest::SettingsHome home;
};

// How a user opens each thing.
void chooseStampTool (PianoRollEditor& roll, const ShortcutManager& keys)
{
    const auto k = keys.getBinding (ShortcutCommand::toolStamp).key;
    roll.keyPressed (juce::KeyPress ((int) k, {}, (juce::juce_wchar) k));
    ASSERT_EQ (roll.currentTool, PianoRollEditor::Tool::stamp);
}

void openDesignPanel (PianoRollEditor& roll) { roll.openPanel (PianoRollEditor::Panel::design); }
void openKeyBindings (PianoRollEditor& roll) { roll.openPanel (PianoRollEditor::Panel::keyBindings); }
void dragAFileOver (PianoRollEditor& roll) { roll.fileDragEnter ({ "/tmp/phrase.mid" }, W / 2, H / 2); }

void clickLinkButton (PianoRollEditor& roll)
{
    paint (roll); // lays the button out
    PointerEvent e;
    e.position = e.pressPosition = roll.hitBoxes.linkButton.getCentre();
    e.mods = juce::ModifierKeys::leftButtonModifier;
    roll.pointerDown (e);
    e.mods = {};
    roll.pointerUp (e);
    ASSERT_TRUE (roll.getOpenPanels().link);
}

TEST_F (RollPaintOrderTest, TheDesignPanelCoversTheStampPanel)
{
    auto both = makeRoll(), designOnly = makeRoll();
    chooseStampTool (*both, home.shortcuts);
    openDesignPanel (*both);
    openDesignPanel (*designOnly);

    // Where the stamp panel (right, under the header) and the centred design panel meet.
    const auto overlap = StampPanel::layout (both->stampPanel, StampPanel::leftFor ((float) W)).panel
                             .getIntersection (DesignPanel::layout ((float) W, (float) H, 1, -1).panel)
                             .reduced (4.0f).getSmallestIntegerContainer();
    ASSERT_GT (overlap.getWidth() * overlap.getHeight(), 2000);
    // The design panel's fill lets a little of what lies under it through, never its texts.
    EXPECT_LT (shareDiffering (paint (*both), paint (*designOnly), overlap, 24), 0.01);
}

TEST_F (RollPaintOrderTest, ThePlayheadPassesOverTheStampPanel)
{
    auto playing = makeRoll(), stopped = makeRoll();
    chooseStampTool (*playing, home.shortcuts);
    chooseStampTool (*stopped, home.shortcuts);
    const auto panel = StampPanel::layout (playing->stampPanel, StampPanel::leftFor ((float) W)).panel.reduced (2.0f);
    const auto beat = std::round (playing->xToBeat (panel.getCentreX()));
    playing->setTransport (beat, true);

    const auto x = (int) playing->beatToX (beat);
    ASSERT_TRUE (panel.getHorizontalRange().contains ((float) x));
    const juce::Rectangle<int> line (x, (int) panel.getY(), 1, (int) panel.getHeight());
    EXPECT_GT (shareDiffering (paint (*playing), paint (*stopped), line, 48), 0.9);
}

TEST_F (RollPaintOrderTest, TheHintToastLiesOverTheDesignPanel)
{
    auto both = makeRoll(), designOnly = makeRoll();
    openDesignPanel (*both);
    openDesignPanel (*designOnly);

    // Space with the playback switched off says so in a toast in the middle of the roll.
    link.outputEnabled = false;
    both->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    ASSERT_TRUE (both->hint.visible);

    const juce::Rectangle<int> toast (W / 2 - 270, H / 2 - 27 - 6, 540, 60);
    EXPECT_GT (shareDiffering (paint (*both), paint (*designOnly), toast, 4), 0.5);
}

TEST_F (RollPaintOrderTest, TheDropHighlightLiesOverTheKeyBindingPanel)
{
    auto both = makeRoll(), panelOnly = makeRoll();
    openKeyBindings (*both);
    openKeyBindings (*panelOnly);
    dragAFileOver (*both);

    const auto panel = KeyBindingPanel::layout ((float) W, (float) H).panel
                           .getIntersection (both->getNoteAreaBounds()).reduced (4.0f).getSmallestIntegerContainer();
    ASSERT_FALSE (panel.isEmpty());
    EXPECT_GT (shareDiffering (paint (*both), paint (*panelOnly), panel, 4), 0.5);
}

TEST_F (RollPaintOrderTest, TheLinkPanelComesOverTheKeyBindingPanel)
{
    auto both = makeRoll(), linkOnly = makeRoll();
    clickLinkButton (*both);
    clickLinkButton (*linkOnly);
    openKeyBindings (*both);
    const auto withBoth = paint (*both);

    const auto overlap = both->hitBoxes.linkPanel.getIntersection (KeyBindingPanel::layout ((float) W, (float) H).panel)
                             .reduced (4.0f).getSmallestIntegerContainer();
    ASSERT_GT (overlap.getWidth() * overlap.getHeight(), 2000);
    // The link panel's fill lets a little of what lies under it through, never its texts.
    EXPECT_LT (shareDiffering (withBoth, paint (*linkOnly), overlap, 24), 0.01);
}
} // namespace
