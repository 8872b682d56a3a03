/*
 * Checks the main menu along its whole path: a State becomes a list of items, the list becomes a
 * popup menu, and a chosen id runs one of the Actions. The first tests pass in hand-made states
 * and counting actions instead of a live processor. The fixture further down joins a processor, a
 * piano roll and the file commands, reads the State from them and runs menu ids against the note
 * store. The id ties these steps together, and 0 stands both for a separator row and for a menu
 * closed without a choice.
 */
#include "editor/MainMenu.h"

#include "editor/FileCommands.h"
#include "engine/Processor.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Points.h"
#include "tests/support/NeedsDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// The menu marks an active item with a check character in its text, not with the popup's own tick,
// so expected texts are built with the same prefix.
juce::String check (const char* name)
{
    return juce::String::charToString ((juce::juce_wchar) 0x2713) + " " + name;
}

// The pointer refers into the given vector, so it is valid only while that vector lives. A call on
// a temporary list must use the result within the same expression. Id 0 would find the first
// separator.
const MainMenu::Item* findItem (const std::vector<MainMenu::Item>& items, int id)
{
    for (const auto& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// The key press a menu hint such as "Ctrl+Shift+Z" names.
juce::KeyPress keyFromHint (const juce::String& hint)
{
    auto parts = juce::StringArray::fromTokens (hint, "+", {});
    int modifiers = 0;
    // The last part is the key itself, so the loop stops before it: "Ctrl+Shift+Z" splits into
    // three parts, of which the first two become modifier flags.
    for (int i = 0; i < parts.size() - 1; ++i)
    {
        if (parts[i] == "Ctrl")
            modifiers |= juce::ModifierKeys::ctrlModifier;
        else if (parts[i] == "Shift")
            modifiers |= juce::ModifierKeys::shiftModifier;
        else
            ADD_FAILURE() << "unknown modifier " << parts[i];
    }
    // Only the first character of the last part is used, so a hint has to end in a
    // single-character key. The text character 0 leaves the comparison to key code and modifiers.
    return juce::KeyPress (parts[parts.size() - 1][0], juce::ModifierKeys (modifiers), 0);
}

// Item texts separate label and hint by a run of eight spaces, so "Undo        Ctrl+Z" gives
// "Ctrl+Z". A text without such a run gives an empty string.
juce::String hintOf (const juce::String& itemText)
{
    return itemText.fromFirstOccurrenceOf ("        ", false, false).trim();
}
} // namespace

//==============================================================================
TEST (MainMenuItems, ItemsInOrderWithTheirTexts)
{
    const auto items = MainMenu::getItems ({});

    // Most ids are written as plain numbers, so renumbering a constant fails here even if the menu
    // stays consistent with itself. Rows with id 0 and no text are the separators.
    const std::vector<std::pair<int, juce::String>> expected {
        { 16, "New Workspace" },
        { MainMenu::openQuarlo, "Open Quarlo (.kq)..." },
        { 21, "Save Quarlo (.kq)..." },
        { 0, {} },
        { 4, "Undo        Ctrl+Z" },
        { 5, "Redo        Ctrl+Shift+Z" },
        { 0, {} },
        { 1, "Import MIDI / MPE..." },
        { 13, "Merge MIDI / MPE..." },
        { 0, {} },
        { 7, "Import Audio..." },
        { 8, "Clear Scan" },
        { 0, {} },
        { 10, "Import Image..." },
        { 11, "Clear Image" },
        { 0, {} },
        { 17, "Oscilloscope  (O)" },
        { 18, "MIDI Routing..." },
        { 19, "Record MPE Controller..." },
        { 6, "Design..." },
        { 15, "Preferences..." },
        { 20, juce::String::charToString ((juce::juce_wchar) 0x1F3A5) + " Camera Settings..." },
        { 0, {} },
        { 14, "Help..." },
    };

    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ (expected.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (expected[i].first, items[i].id) << i;
        EXPECT_EQ (expected[i].second, items[i].text) << i;
    }

    // Open Quarlo's id is its own.
    std::set<int> ids;
    for (const auto& item : items)
        if (item.id != 0)
        {
            EXPECT_TRUE (ids.insert (item.id).second) << item.id;
        }
}

// Sets one flag at a time and compares the whole list with the one from a default State, so a flag
// that also changes a neighbouring item is caught.
TEST (MainMenuItems, EachStateFlagEnablesOrMarksItsOwnItem)
{
    using State = MainMenu::State;
    struct Case
    {
        const char* name;
        // A pointer to member lets the table name the flag, which the loop then sets on a fresh
        // State.
        bool State::*flag;
        int id;
        juce::String textWhenSet; // empty: the text stays, the item becomes enabled
    };
    const Case cases[] = {
        { "undo", &State::canUndo, MainMenu::undo, {} },
        { "redo", &State::canRedo, MainMenu::redo, {} },
        { "spectrogram", &State::hasSpectrogram, MainMenu::clearScan, {} },
        { "overlay", &State::overlayShown, MainMenu::clearImage, {} },
        { "oscilloscope", &State::oscilloscopeVisible, MainMenu::oscilloscope, check ("Oscilloscope  (O)") },
        { "record mpe", &State::recordMpe, MainMenu::recordMpe, check ("Record MPE Controller") },
    };

    const auto baseline = MainMenu::getItems ({});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        State state;
        state.*c.flag = true;
        const auto items = MainMenu::getItems (state);
        ASSERT_EQ (baseline.size(), items.size());

        for (size_t i = 0; i < items.size(); ++i)
        {
            // Items other than the flag's own must keep both their text and their enabled state.
            if (items[i].id != c.id)
            {
                EXPECT_EQ (baseline[i].enabled, items[i].enabled) << items[i].text;
                EXPECT_EQ (baseline[i].text, items[i].text);
                continue;
            }

            // Undo, redo and the two clear items go from disabled to enabled. The other two cases
            // are enabled with the flag set and change their text: "Record MPE Controller..."
            // loses its dots and gains the check mark.
            if (c.textWhenSet.isEmpty())
            {
                EXPECT_FALSE (baseline[i].enabled);
                EXPECT_TRUE (items[i].enabled);
            }
            else
            {
                EXPECT_TRUE (items[i].enabled);
                EXPECT_EQ (c.textWhenSet, items[i].text);
            }
        }
    }
}

TEST (MainMenuItems, OscilloscopeHintFollowsItsKeyBinding)
{
    MainMenu::State state;
    state.oscilloscopeKey = "K";
    EXPECT_EQ (juce::String ("Oscilloscope  (K)"), findItem (MainMenu::getItems (state), MainMenu::oscilloscope)->text);

    // With no key bound the brackets go too, rather than staying behind empty.
    state.oscilloscopeKey = {};
    EXPECT_EQ (juce::String ("Oscilloscope"), findItem (MainMenu::getItems (state), MainMenu::oscilloscope)->text);
}

TEST (MainMenuItems, PopupMenuHoldsTheItemsWithoutTicks)
{
    MainMenu::State state;
    state.canRedo = true;
    state.recordMpe = true;
    const auto items = MainMenu::getItems (state);
    auto menu = MainMenu::build (state);

    // Walks the popup and the item list in step. The check against items.size() catches a popup
    // with too many rows before the index runs over, and the final comparison catches one with too
    // few.
    size_t index = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        ASSERT_LT (index, items.size());
        const auto& shown = it.getItem();
        const auto& item = items[index++];

        EXPECT_EQ (item.id == 0, shown.isSeparator);
        if (item.id == 0)
            continue;

        EXPECT_EQ (item.id, shown.itemID);
        EXPECT_EQ (item.text, shown.text);
        EXPECT_EQ (item.enabled, shown.isEnabled);
        EXPECT_FALSE (shown.isTicked);
    }
    EXPECT_EQ (items.size(), index);
}

//==============================================================================
TEST (MainMenuResult, EachIdRunsExactlyItsAction)
{
    std::map<juce::String, int> calls;
    MainMenu::Actions actions;
    // Makes an action that counts its calls under the given name. It keeps the map by reference
    // and the name as a bare pointer, which is enough for string literals.
    auto count = [&calls] (const char* name) { return [&calls, name] { ++calls[name]; }; };
    actions.newWorkspace = count ("newWorkspace");
    actions.openQuarlo = count ("openQuarlo");
    actions.saveQuarlo = count ("saveQuarlo");
    actions.undo = count ("undo");
    actions.redo = count ("redo");
    actions.importNotes = count ("importNotes");
    actions.mergeNotes = count ("mergeNotes");
    actions.importAudio = count ("importAudio");
    actions.clearScan = count ("clearScan");
    actions.importImage = count ("importImage");
    actions.clearImage = count ("clearImage");
    actions.toggleOscilloscope = count ("toggleOscilloscope");
    actions.showMidiRouting = count ("showMidiRouting");
    actions.showMpeRecording = count ("showMpeRecording");
    actions.showDesign = count ("showDesign");
    actions.showPreferences = count ("showPreferences");
    actions.showCameraSettings = count ("showCameraSettings");
    actions.showHelp = count ("showHelp");

    const std::pair<int, const char*> cases[] = {
        { 16, "newWorkspace" }, { MainMenu::openQuarlo, "openQuarlo" }, { 21, "saveQuarlo" },
        { 4, "undo" }, { 5, "redo" }, { 1, "importNotes" }, { 13, "mergeNotes" },
        { 7, "importAudio" }, { 8, "clearScan" }, { 10, "importImage" }, { 11, "clearImage" },
        { 17, "toggleOscilloscope" }, { 18, "showMidiRouting" }, { 19, "showMpeRecording" },
        { 6, "showDesign" }, { 15, "showPreferences" }, { 20, "showCameraSettings" }, { 14, "showHelp" },
    };

    for (const auto& [id, name] : cases)
    {
        calls.clear();
        MainMenu::handleResult (id, actions);
        // The size is checked before calls[name] is read, because that lookup would itself insert
        // a missing entry. One entry with a count of 1 means that no other action ran and this one
        // ran once.
        ASSERT_EQ (1u, calls.size()) << id;
        EXPECT_EQ (1, calls[name]) << id;
    }

    calls.clear();
    // 0 is what a dismissed menu returns; the others are ids that no item carries.
    for (int id : { 0, 2, 3, 9, 12, 23, -1 })
        MainMenu::handleResult (id, actions);
    EXPECT_TRUE (calls.empty());

    MainMenu::handleResult (MainMenu::help, {}); // unset actions do nothing
}

//==============================================================================
class MainMenuWithEditorTest : public ::testing::Test
{
protected:
    // The order matters: the file commands take a reference to the piano roll, and the actions are
    // connected to the finished commands.
    void SetUp() override
    {
        pianoRoll = std::make_unique<PianoRollEditor> (processor.noteStore);
        pianoRoll->processor = &processor;
        pianoRoll->setBounds (0, 0, 800, 500);
        commands = std::make_unique<EditorFileCommands> (processor, *pianoRoll, editor);
        // Takes the place of the question dialog: the answer callback is kept, and the test calls
        // it later with the button it wants.
        commands->asker = [this] (const FileCommandMessage&, juce::Component*, std::function<void (int)> answer)
                            { pendingAnswer = std::move (answer); };
        MainMenu::connectFileCommands (actions, *commands);
    }

    // Reads afresh on each call, so a test sees the effect of the action it has just run.
    MainMenu::State state() { return MainMenu::readState (processor, *pianoRoll); }

    bool itemEnabled (int id)
    {
        const auto items = MainMenu::getItems (state());
        return findItem (items, id)->enabled;
    }

    // Members are destroyed in reverse order, so the processor and editor outlive the piano roll
    // and the commands that refer to them.
    KestreluneAudioProcessor processor;
    juce::Component editor;
    std::unique_ptr<PianoRollEditor> pianoRoll;
    std::unique_ptr<EditorFileCommands> commands;
    MainMenu::Actions actions;
    std::function<void (int)> pendingAnswer;
};

TEST_F (MainMenuWithEditorTest, UndoIsDisabledUntilNewWorkspaceThenBringsTheNotesBack)
{
    // Adding notes directly records no undo step, which is why Undo is still disabled below with
    // two notes in the store.
    processor.noteStore.addNote (makeNote (60, 0.0, 1.0));
    processor.noteStore.addNote (makeNote (64, 0.0, 1.0));

    EXPECT_FALSE (itemEnabled (MainMenu::undo));
    EXPECT_FALSE (itemEnabled (MainMenu::redo));

    MainMenu::handleResult (MainMenu::newWorkspace, actions);
    ASSERT_TRUE (pendingAnswer);
    // Nothing is cleared until the question is answered; 1 is the answer that goes ahead. The note
    // count then runs 0, 2 after undo, and 0 again after redo.
    pendingAnswer (1);
    EXPECT_TRUE (processor.noteStore.getNotes().empty());
    EXPECT_TRUE (itemEnabled (MainMenu::undo));

    MainMenu::handleResult (MainMenu::undo, actions);
    EXPECT_EQ (2u, processor.noteStore.getNotes().size());
    EXPECT_FALSE (itemEnabled (MainMenu::undo));
    EXPECT_TRUE (itemEnabled (MainMenu::redo));

    MainMenu::handleResult (MainMenu::redo, actions);
    EXPECT_TRUE (processor.noteStore.getNotes().empty());
}

TEST_F (MainMenuWithEditorTest, StateIsReadFromTheProcessorAndThePianoRoll)
{
    EXPECT_FALSE (state().overlayShown);
    EXPECT_FALSE (state().oscilloscopeVisible);
    EXPECT_FALSE (state().recordMpe);
    EXPECT_FALSE (state().hasSpectrogram);

    pianoRoll->imageOverlay.overlayShown = true;
    processor.recordMpe = true;
    // A plain component is enough here, since only its existence and visibility matter. It starts
    // out invisible, so the two conditions can be checked apart.
    pianoRoll->dialogs.oscilloscope = std::make_unique<juce::Component>();
    EXPECT_FALSE (state().oscilloscopeVisible) << "an oscilloscope that is not visible is not ticked";
    pianoRoll->dialogs.oscilloscope->setVisible (true);

    const auto items = MainMenu::getItems (state());
    EXPECT_TRUE (findItem (items, MainMenu::clearImage)->enabled);
    EXPECT_EQ (check ("Oscilloscope  (O)"), findItem (items, MainMenu::oscilloscope)->text);
    EXPECT_EQ (check ("Record MPE Controller"), findItem (items, MainMenu::recordMpe)->text);
}

TEST_F (MainMenuWithEditorTest, TheShownKeysAreTheKeysThePianoRollAnswers)
{
    // The keys are taken from the menu's own texts, so changing either the shown hint or the piano
    // roll's key handling alone fails the test.
    const auto undoKey = keyFromHint (hintOf (MainMenu::undoItemText()));
    const auto redoKey = keyFromHint (hintOf (MainMenu::redoItemText()));

    // The snapshot comes before the note, so that undo has the empty store to return to.
    processor.noteStore.pushUndoSnapshot();
    processor.noteStore.addNote (makeNote (60, 0.0, 1.0));

    EXPECT_TRUE (pianoRoll->keyPressed (undoKey));
    EXPECT_TRUE (processor.noteStore.getNotes().empty());
    ASSERT_TRUE (processor.noteStore.canRedo());

    EXPECT_TRUE (pianoRoll->keyPressed (redoKey));
    EXPECT_EQ (1u, processor.noteStore.getNotes().size()) << "the redo key shown in the menu redoes";
}

// Shows real windows: FileCommandsTest.cpp, in the same test binary, prepares the display.
TEST_F (MainMenuWithEditorTest, MenuResultIsDroppedWhenTheEditorClosedMeanwhile)
{
    SKIP_WITHOUT_DISPLAY();

    juce::Component button;
    button.setBounds (0, 0, 48, 28);
    button.addToDesktop (0);
    button.setVisible (true);

    int results = 0;
    int lastResult = -1;
    auto onResult = [&] (int r) { ++results; lastResult = r; };

    {
        juce::Component owner;
        MainMenu::show (button, owner, {}, onResult);
        // Messages have to run once for the menu to open and again after the dismissal, as the
        // result is delivered through the message loop.
        pumpMessages (100);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (100);
    }
    EXPECT_EQ (1, results);
    EXPECT_EQ (0, lastResult) << "a dismissed menu gives 0";

    {
        // Same steps, but the owner goes while the menu is still pending and the button stays. The
        // counter carries over from the first part, so it has to remain at 1.
        auto owner = std::make_unique<juce::Component>();
        MainMenu::show (button, *owner, {}, onResult);
        owner.reset(); // the result always arrives later, after the menu has closed
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (100);
    }
    EXPECT_EQ (1, results) << "no result reaches a closed editor";
}
