#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class EditorFileCommands;
class KestreluneAudioProcessor;
class PianoRollEditor;

// The File menu behind the toolbar's FILE button. It keeps no state between clicks: every
// click reads the current state, builds the menu afresh and shows it asynchronously; the chosen
// item arrives after the menu has closed.
class MainMenu
{
public:
    // Item ids; 0 is "dismissed".
    enum ItemId : int
    {
        importNotes = 1,
        undo = 4,
        redo = 5,
        design = 6,
        importAudio = 7,
        clearScan = 8,
        importImage = 10,
        clearImage = 11,
        mergeNotes = 13,
        help = 14,
        preferences = 15,
        newWorkspace = 16,
        oscilloscope = 17,
        midiRouting = 18,
        recordMpe = 19,
        cameraSettings = 20,
        saveQuarlo = 21,
        openQuarlo = 22
    };

    // What the enabled states and the two check-mark texts depend on, read when the menu is built.
    struct State
    {
        bool canUndo = false;
        bool canRedo = false;
        bool hasSpectrogram = false;
        bool overlayShown = false;
        bool oscilloscopeVisible = false;
        bool recordMpe = false;
        juce::String oscilloscopeKey = "O"; // the key bound to the oscilloscope; empty: none
    };

    // One line of the menu; id 0 is a separator.
    struct Item
    {
        int id = 0;
        juce::String text;
        bool enabled = true;
    };

    // What the editor does for each item; an action that is not set does nothing.
    struct Actions
    {
        std::function<void()> newWorkspace, openQuarlo, saveQuarlo, undo, redo, importNotes, mergeNotes,
            importAudio, clearScan, importImage, clearImage, toggleOscilloscope, showMidiRouting,
            showMpeRecording, showDesign, showPreferences, showCameraSettings, showHelp;
    };

    // The undo and redo lines: the name, eight spaces and the key that the piano roll answers.
    static juce::String undoItemText();
    static juce::String redoItemText();

    static State readState (KestreluneAudioProcessor& processor, const PianoRollEditor& pianoRoll);
    static std::vector<Item> getItems (const State& state);
    static juce::PopupMenu build (const State& state);

    // Shows the menu at `fileButton`; `onResult` receives the chosen id (0 when dismissed) on
    // the message thread, and only while `owner` still exists.
    static void show (juce::Component& fileButton, juce::Component& owner, const State& state,
                      std::function<void (int)> onResult);

    // Runs the action of `itemId`; 0 and unknown ids do nothing.
    static void handleResult (int itemId, const Actions& actions);

    // Fills the document, note-file, undo, redo, audio-import and picture actions with the
    // commands' methods. The actions refer to `commands`, so use them before it goes away.
    static void connectFileCommands (Actions& actions, EditorFileCommands& commands);
};
