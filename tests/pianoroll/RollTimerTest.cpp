// The roll's own timer while another instance of the plug-in lives in the same process: the other
// instance's notes are drawn again on every 8th tick while the timer runs for something else, and
// neither that instance nor the open link panel keeps the timer running.

#include "pianoroll/view/PianoRollEditor.h"

#include "engine/InstanceRegistry.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/support/FakeProcessorLink.h"
#include "tests/support/ManualPianoRollClock.h"
#include "support/SharedNotes.h"

#include <gtest/gtest.h>

namespace
{
// Counts the roll's requests to repaint itself whole.
class WholeRepaints final : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override { return false; }
    void releaseResources() override {}

    int count = 0;
};

class RollTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& registry = InstanceRegistry::getInstance();
        registry.registerProcessor (key (self));
        registry.registerProcessor (key (other));
        registry.publishNotes (key (other), sharedNotesOf ({ NoteData {} }));

        roll = std::make_unique<PianoRollEditor> (store);
        roll->helpCard.showHelpOverlay = false;
        roll->stopTimer();
        roll->setSize (1000, 640);
        roll->settingsStore = &home.settings;
        roll->shortcutStore = &home.shortcuts;
        roll->clock = &clock;
        roll->attachProcessor (link, key (self), nullptr);
        roll->setVisible (true);
        repaints = new WholeRepaints();
        roll->setCachedComponentImage (repaints);
    }

    void TearDown() override
    {
        roll.reset();
        auto& registry = InstanceRegistry::getInstance();
        registry.unregisterProcessor (key (self));
        registry.unregisterProcessor (key (other));
    }

    // Registry keys for instances that exist only in the test: compared, never followed.
    static KestreluneAudioProcessor* key (int& slot) { return reinterpret_cast<KestreluneAudioProcessor*> (&slot); }

    // Clicks the link button the way the pointer does, after a paint has laid it out.
    void clickLinkButton()
    {
        juce::Image image (juce::Image::ARGB, 1000, 640, true);
        juce::Graphics g (image);
        roll->paintEntireComponent (g, true);
        PointerEvent e;
        e.position = e.pressPosition = roll->hitBoxes.linkButton.getCentre();
        e.mods = juce::ModifierKeys::leftButtonModifier;
        roll->pointerDown (e);
        e.mods = {};
        roll->pointerUp (e);
    }

    int self = 0, other = 0;
    NoteStore store;
    FakeProcessorLink link;
    ManualPianoRollClock clock;
    PanelTest::SettingsHome home;
    std::unique_ptr<PianoRollEditor> roll;
    WholeRepaints* repaints = nullptr; // owned by the roll
};

TEST_F (RollTimerTest, AnotherInstanceDoesNotKeepTheTimerRunning)
{
    ASSERT_EQ (InstanceRegistry::getInstance().countOtherInstances (key (self)), 1);

    // Help from the main menu starts the timer; the overlay alone does not keep it running.
    roll->resetHelpOverlay();
    ASSERT_TRUE (roll->isTimerRunning());
    roll->timerCallback();
    EXPECT_FALSE (roll->isTimerRunning());
}

TEST_F (RollTimerTest, TheOpenLinkPanelDoesNotKeepTheTimerRunning)
{
    clickLinkButton();
    ASSERT_TRUE (roll->getOpenPanels().link);

    roll->resetHelpOverlay();
    roll->timerCallback();
    EXPECT_FALSE (roll->isTimerRunning());
}

TEST_F (RollTimerTest, WhileACountInRunsTheLinkedNotesAreRedrawnEveryEighthTick)
{
    // A count-in with the perform tool: the timer runs until its first click, which the clock held
    // still never reaches; the count-in itself repaints only when it clicks.
    roll->currentTool = PianoRollEditor::Tool::perform;
    ASSERT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    ASSERT_TRUE (roll->isTimerRunning());

    for (const bool panelOpen : { false, true })
    {
        if (panelOpen)
            roll->openPanel (PianoRollEditor::Panel::link);
        repaints->count = 0;
        for (int tick = 0; tick < 24; ++tick)
            roll->timerCallback();
        EXPECT_EQ (repaints->count, 3) << (panelOpen ? "with the link panel open" : "with another instance");
        EXPECT_TRUE (roll->isTimerRunning());
    }
}
} // namespace
