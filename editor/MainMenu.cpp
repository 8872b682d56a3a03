/*
 * Turns a snapshot of the program's state into the File menu and routes the chosen item to a
 * callback. readState gathers the flags, getItems lays out the lines from them, build converts
 * those lines to a juce::PopupMenu and show opens it without blocking. The chosen id comes back
 * through the callback given to show, and handleResult maps it to a function in Actions. An item
 * therefore needs its id in the enum, a line in getItems and a case in handleResult.
 */
#include "editor/MainMenu.h"

#include "editor/FileCommands.h"
#include "settings/ShortcutManager.h"
#include "engine/Processor.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "hosting/SoundEngines.h"

namespace
{
// The two check marks are part of the item text; the menu's own tick is never used.
juce::String checked (const juce::String& name)
{
    return juce::String::charToString ((juce::juce_wchar) 0x2713) + " " + name;
}

// The check mark goes on last, so it precedes the whole text: visible with key "O" gives the mark
// and then "Oscilloscope  (O)". With an empty key the brackets are left out.
juce::String oscilloscopeText (const MainMenu::State& state)
{
    auto text = juce::String ("Oscilloscope");
    if (state.oscilloscopeKey.isNotEmpty())
        text << "  (" << state.oscilloscopeKey << ")";
    return state.oscilloscopeVisible ? checked (text) : text;
}

// Calling an empty std::function throws, so the test lets callers leave actions unset;
// connectFileCommands, for one, does not fill them all.
void run (const std::function<void()>& action)
{
    if (action)
        action();
}
} // namespace

// The key is plain text within the label. Nothing here registers a shortcut, so changing the text
// does not change which key works.
juce::String MainMenu::undoItemText()
{
    return "Undo        Ctrl+Z";
}

juce::String MainMenu::redoItemText()
{
    // The piano roll redoes on Ctrl+Shift+Z, as the redo button's tooltip says.
    return "Redo        Ctrl+Shift+Z";
}

// The result is a copy taken at this moment. A menu that is already open does not follow later
// changes to the notes, panels or recording flag.
MainMenu::State MainMenu::readState (KestreluneAudioProcessor& processor, const PianoRollEditor& pianoRoll)
{
    State state;
    state.canUndo = processor.noteStore.canUndo();
    state.canRedo = processor.noteStore.canRedo();
    state.hasSpectrogram = soundEngines (processor).referenceAudio.hasSpectrogram();
    const auto open = pianoRoll.getOpenPanels();
    state.overlayShown = open.overlayPicture;
    state.oscilloscopeVisible = open.oscilloscope;
    state.recordMpe = processor.recordMpe.load();

    const auto& shortcuts = ShortcutManager::getInstance();
    // An unbound command must give an empty string here, because oscilloscopeText reads that as
    // "no key" and would otherwise show the State default or empty brackets.
    state.oscilloscopeKey = shortcuts.hasKey (ShortcutCommand::toggleOscilloscope)
                                ? shortcuts.getKeyDisplayText (ShortcutCommand::toggleOscilloscope)
                                : juce::String();
    return state;
}

// The vector's order is the order on screen; the ids play no part in it, so lines can move without
// renumbering. The recordMpe line changes its wording as well as its mark: the trailing dots go
// when recording is on.
std::vector<MainMenu::Item> MainMenu::getItems (const State& state)
{
    // A default Item has id 0, which build turns into a separator line.
    const Item separator {};
    const auto camera = juce::String::charToString ((juce::juce_wchar) 0x1F3A5) + " Camera Settings...";

    return {
        { newWorkspace, "New Workspace", true },
        { openQuarlo, "Open Quarlo (.kq)...", true },
        { saveQuarlo, "Save Quarlo (.kq)...", true },
        separator,
        { undo, undoItemText(), state.canUndo },
        { redo, redoItemText(), state.canRedo },
        separator,
        { importNotes, "Import MIDI / MPE...", true },
        { mergeNotes, "Merge MIDI / MPE...", true },
        separator,
        { importAudio, "Import Audio...", true },
        { clearScan, "Clear Scan", state.hasSpectrogram },
        separator,
        { importImage, "Import Image...", true },
        { clearImage, "Clear Image", state.overlayShown },
        separator,
        { oscilloscope, oscilloscopeText (state), true },
        { midiRouting, "MIDI Routing...", true },
        { recordMpe, state.recordMpe ? checked ("Record MPE Controller") : juce::String ("Record MPE Controller..."), true },
        { design, "Design...", true },
        { preferences, "Preferences...", true },
        { cameraSettings, camera, true },
        separator,
        { help, "Help...", true },
    };
}

juce::PopupMenu MainMenu::build (const State& state)
{
    juce::PopupMenu menu;
    for (const auto& item : getItems (state))
    {
        // PopupMenu reports 0 for a dismissed menu, so 0 cannot identify a real item and is free
        // to mark separators here.
        if (item.id == 0)
            menu.addSeparator();
        else
            menu.addItem (item.id, item.text, item.enabled, false);
    }
    return menu;
}

void MainMenu::show (juce::Component& fileButton, juce::Component& owner, const State& state,
                     std::function<void (int)> onResult)
{
    // The editor may close while the menu is open; the result is then dropped.
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    // The call returns at once and the lambda runs later, so it owns onResult by move instead of
    // referring to this function's parameter.
    build (state).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileButton),
                                 [safeOwner, onResult = std::move (onResult)] (int result)
                                 {
                                     // A dismissal is passed on too, as 0; handleResult lets it
                                     // fall into its default case.
                                     if (safeOwner != nullptr && onResult)
                                         onResult (result);
                                 });
}

void MainMenu::handleResult (int itemId, const Actions& actions)
{
    switch (itemId)
    {
        case newWorkspace:   run (actions.newWorkspace); break;
        case openQuarlo:     run (actions.openQuarlo); break;
        case saveQuarlo:     run (actions.saveQuarlo); break;
        case undo:           run (actions.undo); break;
        case redo:           run (actions.redo); break;
        case importNotes:    run (actions.importNotes); break;
        case mergeNotes:     run (actions.mergeNotes); break;
        case importAudio:    run (actions.importAudio); break;
        case clearScan:      run (actions.clearScan); break;
        case importImage:    run (actions.importImage); break;
        case clearImage:     run (actions.clearImage); break;
        case oscilloscope:   run (actions.toggleOscilloscope); break;
        case midiRouting:    run (actions.showMidiRouting); break;
        case recordMpe:      run (actions.showMpeRecording); break;
        case design:         run (actions.showDesign); break;
        case preferences:    run (actions.showPreferences); break;
        case cameraSettings: run (actions.showCameraSettings); break;
        case help:           run (actions.showHelp); break;
        default:             break;
    }
}

// Sets ten of the eighteen actions and leaves the rest as they were: clearScan, toggleOscilloscope
// and the six whose names begin with show. Whoever fills Actions has to set those separately, or
// their items do nothing when chosen.
void MainMenu::connectFileCommands (Actions& actions, EditorFileCommands& commands)
{
    actions.newWorkspace = [&commands] { commands.newWorkspace(); };
    actions.openQuarlo = [&commands] { commands.openQuarlo(); };
    actions.saveQuarlo = [&commands] { commands.saveQuarlo(); };
    actions.undo = [&commands] { commands.undo(); };
    actions.redo = [&commands] { commands.redo(); };
    actions.importNotes = [&commands] { commands.importNotes(); };
    actions.mergeNotes = [&commands] { commands.mergeNotes(); };
    actions.importAudio = [&commands] { commands.chooseAudioForScan(); };
    actions.importImage = [&commands] { commands.chooseOverlayImage(); };
    actions.clearImage = [&commands] { commands.clearOverlayImage(); };
}
