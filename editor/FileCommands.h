#pragma once

#include "ui/ChooserOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KestreluneAudioProcessor;
class PianoRollEditor;

//==============================================================================
// Choosers of the file commands: what each one shows and how its result is treated.

// The folder a chooser opens in; `none` leaves the starting point empty.
enum class ChooserStart
{
    none,
    documents,
    music,
    desktop
};

// The editor keeps one chooser for open-type and one for save-type commands; the audio and
// picture choosers use neither slot and stay with the window until they answer.
enum class ChooserSlot
{
    none,
    open,
    save
};

struct FileChooserSetup
{
    juce::String title;
    juce::String patterns;
    ChooserStart start = ChooserStart::none;
    int flags = 0;             // juce::FileBrowserComponent flags passed to launchAsync
    ChooserSlot slot = ChooserSlot::none;
    juce::String saveExtension; // save-type commands: the extension a chosen name is given
};

namespace FileChooserSetups
{
const FileChooserSetup& saveQuarlo();
const FileChooserSetup& openQuarlo();
const FileChooserSetup& importNotes();
const FileChooserSetup& mergeNotes();
const FileChooserSetup& exportMidi();
const FileChooserSetup& exportMpe();
const FileChooserSetup& importAudioForScan();
const FileChooserSetup& importOverlayImage();
const FileChooserSetup& saveAudio(); // start: the file the caller passes
} // namespace FileChooserSetups

// The user's folder of that kind as the system reports it; an empty File when it cannot.
juce::File getChooserStartFolder (ChooserStart start);

// A chooser with the native dialog and no parent component.
std::unique_ptr<juce::FileChooser> makeFileChooser (const juce::String& title, const juce::File& start,
                                                    const juce::String& patterns);
std::unique_ptr<juce::FileChooser> makeChooserFor (const FileChooserSetup& setup);
std::unique_ptr<juce::FileChooser> makeSaveAudioChooser (const juce::File& start);

// The chosen save name with `extension` (".kq", ".mid", ".mpe") in place of the part of the
// file name from its last dot on, or appended when the name has no dot; a name whose
// extension already matches, letter case ignored, is kept as it is.
juce::File withSaveExtension (const juce::File& chosen, const juce::String& extension);

//==============================================================================
// A message or question for the user, in the framework's message box form.
struct FileCommandMessage
{
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::InfoIcon;
    juce::String title;
    juce::String message;
    juce::String firstButton;  // empty: the framework's default button
    juce::String secondButton; // questions only
};

//==============================================================================
// The File menu's document, note-file, audio-scan and picture-overlay commands and the export
// button's MIDI and MPE exports, on behalf of the editor window that owns this object.
//
// Each chooser command makes its chooser, stores it in its slot (destroying the one held
// there) and launches it; the chosen file goes to the matching ...File / ...FromFile method,
// which also serves drops and tests directly. Message boxes, questions and chooser launches go
// through the replaceable functions below (reporter, asker, chooserLauncher) so tests can
// capture them. Message thread only.
class EditorFileCommands
{
public:
    using Reporter = std::function<void (const FileCommandMessage&)>;
    // Asks an OK/Cancel question associated with `parent`; calls back with 1 for the first
    // button and 0 otherwise.
    using Asker = std::function<void (const FileCommandMessage&, juce::Component* parent,
                                      std::function<void (int)> onResult)>;
    // Shows `chooser` and calls back once with the chosen file (an empty File when cancelled).
    using ChooserLauncher = std::function<void (juce::FileChooser& chooser, const FileChooserSetup& setup,
                                                std::function<void (const juce::File&)> onResult)>;

    // `pianoRoll` is repainted after the notes change and takes the overlay picture;
    // `messageParent` is the component the questions belong to.
    EditorFileCommands (KestreluneAudioProcessor& processor, PianoRollEditor& pianoRoll,
                        juce::Component& messageParent);
    ~EditorFileCommands();

    //==============================================================================
    // New workspace: asks, then on the first button clears the notes behind one undo step.
    void newWorkspace();
    void confirmNewWorkspace (int result);

    // The save-type commands give the chosen name the command's extension; when a file of
    // that name exists they ask first (overwriteQuestion) and write only on "Overwrite". They
    // return true when the file was written at once; false when nothing was written (yet).

    // Quarlo documents (.kq): the processor's saved state as a file.
    void saveQuarlo();
    bool writeQuarloFile (const juce::File& chosen);
    void openQuarlo();
    bool loadQuarloFile (const juce::File& file);    // true when a document was loaded

    // MIDI and MPE JSON notes: Import replaces the notes, Merge adds to them.
    void importNotes();
    void mergeNotes();
    bool importNotesFromFile (const juce::File& file); // true when notes were taken in
    bool mergeNotesFromFile (const juce::File& file);

    // Exports of the notes.
    void exportMidiFile();
    bool saveExportedMidi (const juce::File& chosen);
    void exportMpeFile();
    bool writeMpeFile (const juce::File& chosen);

    // Audio scan: a chosen audio file is analysed into the piano roll's spectrogram after the
    // user agrees; the tempo is taken when the file is chosen (120 when the processor has none).
    void chooseAudioForScan();
    bool confirmScanAudio (const juce::File& file); // true when the question was asked
    void startAudioScan (int result, const juce::File& file, double bpm);

    // Picture overlay: a still picture (a GIF's first frame) laid over the piano roll.
    void chooseOverlayImage();
    bool importOverlayImage (const juce::File& file); // true when a picture was taken
    void clearOverlayImage();

    // The menu's undo and redo entries.
    void undo();
    void redo();

    //==============================================================================
    // Message texts.
    static FileCommandMessage newWorkspaceQuestion();
    static FileCommandMessage noNotesFoundMessage (const juce::String& commandTitle, const juce::File& file);
    static FileCommandMessage notesLeftOutMessage (const juce::String& commandTitle, const juce::File& file);
    static FileCommandMessage scanAudioQuestion (const juce::File& file);
    static FileCommandMessage overwriteQuestion (const juce::File& target);

    // The chooser slots; each keeps its chooser until the next command of that slot.
    std::unique_ptr<juce::FileChooser> openChooser;
    std::unique_ptr<juce::FileChooser> saveChooser;
    // The audio and picture choosers, which use no slot.
    ChooserOwner otherChoosers;

    // How messages, questions and choosers reach the user: the framework's message boxes and
    // native choosers unless a test put its own in.
    Reporter reporter;
    Asker asker;
    ChooserLauncher chooserLauncher;

private:
    using FileHandler = bool (EditorFileCommands::*) (const juce::File&);
    using FileWriter = bool (EditorFileCommands::*) (const juce::File& target);

    bool writeAfterAsking (const juce::File& chosen, const juce::String& extension, FileWriter writer);
    bool writeQuarloTo (const juce::File& target);
    bool exportMidiTo (const juce::File& target);
    bool writeMpeTo (const juce::File& target);

    void launch (const FileChooserSetup& setup, FileHandler handler);
    void launchUnslotted (const FileChooserSetup& setup, FileHandler handler);
    bool takeNotes (const juce::File& file, bool replace, const juce::String& commandTitle);
    void report (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);
    void notesChanged();
    void notesReplaced(); // the notes of another document took the place of the old ones

    KestreluneAudioProcessor& processor;
    juce::Component::SafePointer<PianoRollEditor> pianoRoll;
    juce::Component::SafePointer<juce::Component> messageParent;

    // Bumped when a slot gets a new chooser, so only the newest chooser's result is acted on.
    uint32_t openGeneration = 0;
    uint32_t saveGeneration = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorFileCommands)
    JUCE_DECLARE_NON_COPYABLE (EditorFileCommands)
};
