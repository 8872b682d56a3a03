/*
 * Drives a MIDI drag button with hand-built mouse events and checks that a press ends either as a
 * click, which opens an export menu, or as a drag, which hands a file to the system. The fixture
 * swaps the callbacks for recorders, so tests read counters and lists instead of watching real
 * exports. Press, drag and release share one press point, and the button decides by the distance
 * from it. Menus and message windows finish on the message loop, so tests that open one need a
 * display and pump messages after closing it.
 */
#include "editor/MidiDragButton.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>


#include <vector>

namespace
{
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

// The final argument tells JUCE whether the mouse moved since the press. It is derived from the
// two positions, so equal positions make a plain click.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, leftButton,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downPos, now, 1, pos != downPos);
}

struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled;
    bool separator;
};

// Copies the fields out, so the entries stay usable after the menu passed in is gone. Separators
// are kept as entries of their own and count towards the size.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isEnabled, item.isSeparator });
    }
    return entries;
}

// A button with its three callbacks recorded and the system drag replaced by a recorder.
struct MidiDragButtonFixture : ::testing::Test
{
    MidiDragButton button;
    juce::TemporaryFile tempMidi { ".mid" };
    // Read by the makeDragFile callback at call time, so a test can assign another file after
    // SetUp and the next drag gets it.
    juce::File dragFile;
    int fileRequests = 0;
    int audioQueries = 0;
    bool audioPossible = false;
    std::vector<int> exports;
    std::vector<juce::File> dragged;

    const juce::Point<float> pressAt { 30.0f, 14.0f };

    void SetUp() override
    {
        button.setSize (66, 28);
        // The file has to exist on disk: the button starts no system drag for a missing one.
        ASSERT_TRUE (tempMidi.getFile().replaceWithText ("MThd"));
        dragFile = tempMidi.getFile();
        button.makeDragFile = [this]
        {
            ++fileRequests;
            return dragFile;
        };
        button.onExport = [this] (int id) { exports.push_back (id); };
        button.canRenderAudio = [this]
        {
            ++audioQueries;
            return audioPossible;
        };
        button.externalDragStarter = [this] (const juce::File& f) { dragged.push_back (f); };
    }

    void TearDown() override
    {
        // A menu left open by a failed test would otherwise still be up when the button is
        // destroyed or the next test runs.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
    }

    void press() { button.mouseDown (mouseAt (button, pressAt, pressAt)); }
    // The offset counts from the press point, not from the previous drag: dragBy (3, 3) and then
    // dragBy (0, 4.4) are distances of 4.24 and 4.4, not a sum.
    void dragBy (float dx, float dy) { button.mouseDrag (mouseAt (button, pressAt + juce::Point<float> (dx, dy), pressAt)); }
    // Releases at the press point even after a drag, so position alone cannot tell the button that
    // the gesture was not a click.
    void release() { button.mouseUp (mouseAt (button, pressAt, pressAt)); }

    // Whether an export menu is open; closes it and lets the closed window go.
    static bool closeMenu()
    {
        const bool wasOpen = juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (30);
        return wasOpen;
    }
};
} // namespace

TEST_F (MidiDragButtonFixture, TooltipAndCursor)
{
    MidiDragButton fresh;
    EXPECT_EQ (fresh.getTooltip(), "Click for export options, or drag to your DAW's piano roll");
    EXPECT_TRUE (fresh.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_FALSE (fresh.dragStarted);
    EXPECT_FALSE (fresh.menuShown);
}

TEST_F (MidiDragButtonFixture, ClickWithoutMovementOpensTheMenu)
{
    SKIP_WITHOUT_DISPLAY();

    press();
    release();
    EXPECT_TRUE (button.menuShown);
    EXPECT_FALSE (button.dragStarted);
    // Audio availability is asked once for the opened menu, while the drag file is not requested
    // for a click.
    EXPECT_EQ (audioQueries, 1);
    EXPECT_EQ (fileRequests, 0);
    EXPECT_TRUE (closeMenu());
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (MidiDragButtonFixture, DragBeyondFourPixelsStartsADragOutAndNoMenu)
{
    press();
    dragBy (3.0f, 4.0f); // rounded distance 5
    EXPECT_TRUE (button.dragStarted);
    EXPECT_EQ (dragged, std::vector<juce::File> { dragFile });
    EXPECT_TRUE (button.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    // Further movement in the same press does not start another.
    dragBy (20.0f, 0.0f);
    EXPECT_EQ (dragged.size(), 1u);
    EXPECT_EQ (fileRequests, 1);

    // The mouse-up ends the drag and clears dragStarted, ready for the next press.
    release();
    EXPECT_FALSE (button.menuShown);
    EXPECT_FALSE (button.dragStarted);
    EXPECT_FALSE (closeMenu());
    EXPECT_TRUE (exports.empty());
}

TEST_F (MidiDragButtonFixture, SmallMovementStaysAClick)
{
    SKIP_WITHOUT_DISPLAY();

    press();
    dragBy (3.0f, 3.0f); // 4.24 rounds to 4
    // 4.4 rounds to 4, which is still not beyond the limit.
    dragBy (0.0f, 4.4f);
    EXPECT_FALSE (button.dragStarted);
    EXPECT_EQ (fileRequests, 0);
    release();
    EXPECT_TRUE (button.menuShown);
    EXPECT_TRUE (closeMenu());
}

TEST_F (MidiDragButtonFixture, NothingToDragWithoutNotes)
{
    struct Row { const char* name; juce::File file; };
    const Row rows[] = {
        { "empty file", juce::File() },
        { "missing file", juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrelune-no-such-file.mid") },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        dragFile = row.file;
        press();
        dragBy (10.0f, 0.0f);
        // The gesture counts as a drag even though there is no file to hand over. That is what
        // keeps the following release from opening the menu.
        EXPECT_TRUE (button.dragStarted);
        EXPECT_TRUE (dragged.empty());
        release();
        EXPECT_FALSE (closeMenu());
    }
}

TEST_F (MidiDragButtonFixture, MenuOpensAtMostOncePerPress)
{
    SKIP_WITHOUT_DISPLAY();

    press();
    release();
    EXPECT_TRUE (closeMenu());
    release(); // a second mouse-up of the same press
    EXPECT_FALSE (closeMenu());
    // Still one query, so the extra mouse-up did not even build a menu.
    EXPECT_EQ (audioQueries, 1);

    press();
    release();
    EXPECT_TRUE (closeMenu());
}

TEST_F (MidiDragButtonFixture, MissingCallbacksAreSafe)
{
    SKIP_WITHOUT_DISPLAY();

    MidiDragButton bare;
    bare.setSize (66, 28);
    // The drag starter is the one callback set here, to prove that it is not called when
    // makeDragFile is empty.
    bare.externalDragStarter = [this] (const juce::File& f) { dragged.push_back (f); };
    bare.mouseDown (mouseAt (bare, pressAt, pressAt));
    bare.mouseDrag (mouseAt (bare, pressAt + juce::Point<float> (10.0f, 0.0f), pressAt));
    EXPECT_TRUE (bare.dragStarted);
    EXPECT_TRUE (dragged.empty());
    // A result of 1 would go to onExport, which is empty here; calling an empty std::function
    // throws.
    bare.handleMenuResult (1);

    // The drag above never got its mouse-up, so this press must clear the started drag by itself
    // for the release to open a menu.
    bare.mouseDown (mouseAt (bare, pressAt, pressAt));
    bare.mouseUp (mouseAt (bare, pressAt, pressAt));
    EXPECT_TRUE (bare.menuShown);
    EXPECT_TRUE (closeMenu());
}

TEST (MidiDragButtonMenu, ItemsAndAudioAvailability)
{
    for (bool audio : { true, false })
    {
        SCOPED_TRACE (audio);
        const auto entries = entriesOf (MidiDragButton::buildExportMenu (audio));
        // Four commands and two separators. The audio item stays in place when unavailable, so the
        // positions hold for both values.
        ASSERT_EQ (entries.size(), 6u);

        EXPECT_EQ (entries[0].id, 1);
        EXPECT_EQ (entries[0].text, "Export MIDI (.mid)");
        EXPECT_TRUE (entries[0].enabled);
        EXPECT_EQ (entries[1].id, 2);
        EXPECT_EQ (entries[1].text, "Export MPE MIDI (.mpe)");
        EXPECT_TRUE (entries[1].enabled);
        EXPECT_TRUE (entries[2].separator);
        EXPECT_EQ (entries[3].id, 3);
        EXPECT_EQ (entries[3].text, audio ? "Export Audio (.wav)" : "Export Audio (.wav) - load a synth first");
        EXPECT_EQ (entries[3].enabled, audio);
        EXPECT_TRUE (entries[4].separator);
        EXPECT_EQ (entries[5].id, 4);
        EXPECT_EQ (entries[5].text, "Drag to DAW...");
        EXPECT_TRUE (entries[5].enabled);
    }
}

TEST_F (MidiDragButtonFixture, MenuResultsRunTheirCommands)
{
    // 3 is passed on although audioPossible is false: at this level the id alone decides. 0 is the
    // result of a dismissed menu.
    for (int id : { 1, 2, 3, 0 })
        button.handleMenuResult (id);
    EXPECT_EQ (exports, (std::vector<int> { 1, 2, 3 }));
}

TEST_F (MidiDragButtonFixture, DragHintOnlyShowsAMessage)
{
    SKIP_WITHOUT_DISPLAY();

    button.handleMenuResult (4);
    EXPECT_TRUE (exports.empty());
    EXPECT_EQ (fileRequests, 0);

    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_EQ (modal.getNumModalComponents(), 1);
    auto* hint = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0));
    ASSERT_NE (hint, nullptr);
    EXPECT_EQ (hint->getName(), "Drag to DAW");
    // Closing completes on the message loop, so hint is not touched after the pump: the window may
    // be deleted by then.
    hint->exitModalState (1);
    pumpMessages (50);
    EXPECT_EQ (modal.getNumModalComponents(), 0);
}

TEST_F (MidiDragButtonFixture, DismissedMenuRunsNothing)
{
    SKIP_WITHOUT_DISPLAY();

    // The menu result arrives asynchronously: dismissing it reports 0, which runs nothing.
    press();
    release();
    EXPECT_TRUE (closeMenu());
    // Extra time for a late result, since the next check expects that nothing happened.
    pumpMessages (50);
    EXPECT_TRUE (exports.empty());
}
