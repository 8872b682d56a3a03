/*
 * Carries out the editor's document, note import and export, audio scan and picture commands, from
 * showing a chooser to changing the notes or writing a file. A chooser command goes through launch
 * or launchUnslotted, which hand the picked file to a handler method; the handlers can also be
 * called directly with a file. Save handlers settle the file name and ask before replacing a file,
 * while load handlers check the input before they touch the processor's note store. Choosers,
 * questions and messages answer later, so slot and question callbacks hold a weak reference to the
 * command object. Everything shown to the user passes through three replaceable functions, and the
 * piano roll is told after the notes change.
 */
#include "editor/FileCommands.h"

#include "formats/MidiFileImport.h"
#include "formats/MpeJsonFile.h"
#include "engine/Processor.h"
#include "engine/SavedState.h"
#include "formats/MidiExport.h"
#include "pianoroll/view/AudioScanPrompt.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "platform/AtomicFileWrite.h"
#include "hosting/SoundEngines.h"
#include "sound/AudioFileReading.h"


namespace
{
// Only files can be picked, since canSelectDirectories is not set.
constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
// Adding warnAboutOverwriting here would make the user answer twice, because writeAfterAsking puts
// its own question.
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

// The leading dot is part of the value: withSaveExtension compares it with getFileExtension, which
// returns the dot too.
const juce::String quarloExtension (".kq");
const juce::String midiExtension (".mid");
const juce::String mpeExtension (".mpe");
const juce::String notePatterns ("*.mid;*.midi;*.mpe");

// A cancelled chooser answers with an empty File, whose path is empty. Existence is not tested,
// since a name picked for saving may not exist yet; handlers that read notes, documents or audio
// test that themselves.
bool isChosen (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty();
}

void showMessageBox (const FileCommandMessage& message)
{
    juce::AlertWindow::showMessageBoxAsync (message.icon, message.title, message.message,
                                            message.firstButton, nullptr);
}

// Returns at once; the answer arrives later through the callback, as 1 for the first button and 0
// otherwise. JUCE takes ownership of the object made by ModalCallbackFunction::create and deletes
// it after the call.
void askOkCancel (const FileCommandMessage& question, juce::Component* parent, std::function<void (int)> onResult)
{
    juce::AlertWindow::showOkCancelBox (question.icon, question.title, question.message,
                                        question.firstButton, question.secondButton, parent,
                                        juce::ModalCallbackFunction::create (
                                            [onResult = std::move (onResult)] (int result)
                                            {
                                                if (onResult)
                                                    onResult (result);
                                            }));
}

// The dialog is asynchronous, so the caller must keep the chooser alive until it answers;
// destroying it earlier drops the result. Unlike askOkCancel, this calls onResult without testing
// it, so it must not be empty.
void launchChooser (juce::FileChooser& chooser, const FileChooserSetup& setup,
                    std::function<void (const juce::File&)> onResult)
{
    chooser.launchAsync (setup.flags, [onResult = std::move (onResult)] (const juce::FileChooser& finished)
    {
        onResult (finished.getResult());
    });
}
} // namespace

//==============================================================================
namespace FileChooserSetups
{
// Like the other setups here, this one is built on the first call and then shared, so the returned
// reference stays valid after the call.
const FileChooserSetup& saveQuarlo()
{
    // No overwrite warning from the chooser: it would ask about the name as typed, not about
    // the file the save writes once the name has its extension. The command asks itself.
    static const FileChooserSetup setup { "Save Quarlo", "*.kq", ChooserStart::documents, saveFlags,
                                        ChooserSlot::save, quarloExtension };
    return setup;
}

const FileChooserSetup& openQuarlo()
{
    static const FileChooserSetup setup { "Open Quarlo", "*.kq", ChooserStart::documents, openFlags,
                                        ChooserSlot::open, {} };
    return setup;
}

// Shares the open slot with openQuarlo and mergeNotes, so starting one of these commands discards
// a chooser still waiting for another.
const FileChooserSetup& importNotes()
{
    static const FileChooserSetup setup { "Import MIDI / MPE File", notePatterns, ChooserStart::none, openFlags,
                                        ChooserSlot::open, {} };
    return setup;
}

const FileChooserSetup& mergeNotes()
{
    static const FileChooserSetup setup { "Merge MIDI / MPE File", notePatterns, ChooserStart::none, openFlags,
                                        ChooserSlot::open, {} };
    return setup;
}

const FileChooserSetup& exportMidi()
{
    static const FileChooserSetup setup { "Export MIDI File", "*.mid", ChooserStart::none, saveFlags,
                                        ChooserSlot::save, midiExtension };
    return setup;
}

const FileChooserSetup& exportMpe()
{
    static const FileChooserSetup setup { "Export MPE File", "*.mpe", ChooserStart::none, saveFlags,
                                        ChooserSlot::save, mpeExtension };
    return setup;
}

// With no slot, this setup must go through launchUnslotted: launch treats every slot other than
// save as the open one and would replace the chooser held there.
const FileChooserSetup& importAudioForScan()
{
    static const FileChooserSetup setup { "Import Audio for Scan", "*.wav;*.mp3;*.ogg;*.flac;*.aiff;*.aif",
                                        ChooserStart::music, openFlags, ChooserSlot::none, {} };
    return setup;
}

const FileChooserSetup& importOverlayImage()
{
    static const FileChooserSetup setup { "Import Image for Overlay", "*.png;*.jpg;*.jpeg;*.bmp;*.gif",
                                        ChooserStart::desktop, openFlags, ChooserSlot::none, {} };
    return setup;
}

// None of the commands below launches this setup. makeSaveAudioChooser takes only its title and
// patterns and uses the caller's start file, so the start value here has no effect there. The
// empty extension means withSaveExtension would leave a name unchanged.
const FileChooserSetup& saveAudio()
{
    static const FileChooserSetup setup { "Save Audio As", "*.wav", ChooserStart::none, saveFlags,
                                        ChooserSlot::none, {} };
    return setup;
}
} // namespace FileChooserSetups

juce::File getChooserStartFolder (ChooserStart start)
{
    auto kind = juce::File::userDocumentsDirectory;
    switch (start)
    {
        case ChooserStart::none:      return {};
        case ChooserStart::documents: kind = juce::File::userDocumentsDirectory; break;
        case ChooserStart::music:     kind = juce::File::userMusicDirectory; break;
        case ChooserStart::desktop:   kind = juce::File::userDesktopDirectory; break;
    }

    // The system may report a folder that does not exist; the chooser then gets an empty File, the
    // same as for none.
    const auto folder = juce::File::getSpecialLocation (kind);
    return folder.isDirectory() ? folder : juce::File();
}

std::unique_ptr<juce::FileChooser> makeFileChooser (const juce::String& title, const juce::File& start,
                                                    const juce::String& patterns)
{
    // The two flags ask for the native dialog and for file packages not to be treated as
    // directories.
    return std::make_unique<juce::FileChooser> (title, start, patterns, true, false, nullptr);
}

std::unique_ptr<juce::FileChooser> makeChooserFor (const FileChooserSetup& setup)
{
    return makeFileChooser (setup.title, getChooserStartFolder (setup.start), setup.patterns);
}

std::unique_ptr<juce::FileChooser> makeSaveAudioChooser (const juce::File& start)
{
    const auto& setup = FileChooserSetups::saveAudio();
    return makeFileChooser (setup.title, start, setup.patterns);
}

// With ".kq", "song" becomes "song.kq", "song.KQ" is returned untouched, and "take.v2" becomes
// "take.kq" because the part after the last dot counts as the extension.
juce::File withSaveExtension (const juce::File& chosen, const juce::String& extension)
{
    if (extension.isEmpty() || chosen.getFileExtension().equalsIgnoreCase (extension))
        return chosen;

    return chosen.withFileExtension (extension);
}

//==============================================================================
EditorFileCommands::EditorFileCommands (KestreluneAudioProcessor& processorToUse, PianoRollEditor& pianoRollView,
                                        juce::Component& parent)
    : reporter (showMessageBox),
      asker (askOkCancel),
      chooserLauncher (launchChooser),
      processor (processorToUse),
      pianoRoll (&pianoRollView),
      messageParent (&parent)
{
}

// The weak-reference master is declared last in the class and so destroyed first: callbacks that
// still hold a weak reference find null before the choosers and the replaceable functions go.
EditorFileCommands::~EditorFileCommands() = default;

//==============================================================================
FileCommandMessage EditorFileCommands::newWorkspaceQuestion()
{
    return { juce::MessageBoxIconType::WarningIcon,
             "New Workspace",
             "Are you sure you want to start a new workspace?\n\n"
             "This will clear all notes, pitch curves, and automation.\n"
             "This action cannot be undone.",
             "New Workspace",
             "Cancel" };
}

FileCommandMessage EditorFileCommands::overwriteQuestion (const juce::File& target)
{
    return { juce::MessageBoxIconType::WarningIcon,
             "File already exists",
             "There's already a file called: " + target.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
             "Overwrite",
             "Cancel" };
}

// The title is the command's own, "Import" or "Merge", so one text serves both paths of takeNotes.
FileCommandMessage EditorFileCommands::noNotesFoundMessage (const juce::String& commandTitle, const juce::File& file)
{
    return { juce::MessageBoxIconType::InfoIcon, commandTitle, "No notes found in: " + file.getFileName(), {}, {} };
}

FileCommandMessage EditorFileCommands::notesLeftOutMessage (const juce::String& commandTitle, const juce::File& file)
{
    return { juce::MessageBoxIconType::WarningIcon, commandTitle, noteFileTruncatedMessage (file), {}, {} };
}

FileCommandMessage EditorFileCommands::scanAudioQuestion (const juce::File& file)
{
    return { juce::MessageBoxIconType::InfoIcon,
             "Scan Audio",
             "This will analyze the audio file and visually map its frequencies onto the piano roll "
             "as a spectrogram overlay.\n\n"
             "The scan may take a moment and could cause brief lag while processing.\n\n"
             "File: " + file.getFileName(),
             "Scan",
             "Cancel" };
}

// For plain messages: both button texts stay empty, which leaves the framework's default button.
void EditorFileCommands::report (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    reporter ({ icon, title, message, {}, {} });
}

void EditorFileCommands::notesChanged()
{
    // The piano roll's paint re-reads the note store.
    if (pianoRoll != nullptr)
        pianoRoll->repaint();
}

// Used when the old notes are gone as a whole: new workspace, opened document and import. A merge
// keeps the old notes and calls notesChanged instead. The pointer turns null when the piano roll
// is destroyed, hence the test.
void EditorFileCommands::notesReplaced()
{
    if (pianoRoll != nullptr)
        pianoRoll->notesReplaced();
}

// Makes the chooser, stores it in the slot and shows it, then passes the answer to handler. The
// handler's bool is dropped here, so a handler has to report its own failures.
void EditorFileCommands::launch (const FileChooserSetup& setup, FileHandler handler)
{
    const bool saving = setup.slot == ChooserSlot::save;
    auto& slot = saving ? saveChooser : openChooser;
    auto& generation = saving ? saveGeneration : openGeneration;

    // Replacing the slot's chooser destroys the one before, whose result is then never acted on.
    slot = makeChooserFor (setup);
    // The callback keeps the number of its own launch. If the first open chooser gets 1 and a
    // second gets 2, a late answer to the first finds 2 in openGeneration and is ignored. Open and
    // save count separately, so neither cancels the other.
    const auto launched = ++generation;

    juce::WeakReference<EditorFileCommands> weakThis (this);
    chooserLauncher (*slot, setup, [weakThis, handler, saving, launched] (const juce::File& chosen)
    {
        auto* self = weakThis.get();
        // The null test must come first, since the generation is read through self.
        if (self == nullptr || (saving ? self->saveGeneration : self->openGeneration) != launched)
            return;

        (self->*handler) (chosen);
    });
}

// Settles the name, then writes at once or after the user agrees. False therefore has three
// meanings: nothing was chosen, the write failed, or the question is still open. Callers must not
// treat it as an error; the writers show their own messages.
bool EditorFileCommands::writeAfterAsking (const juce::File& chosen, const juce::String& extension, FileWriter writer)
{
    if (! isChosen (chosen))
        return false;

    // The name is settled first, so the question is about the file that would be replaced.
    const auto target = withSaveExtension (chosen, extension);
    if (! target.existsAsFile())
        return (this->*writer) (target); // a folder in the way makes the write fail and say so

    // The target is captured by value because the question outlives this call. The writer's result
    // is dropped in the callback, as nobody is left to receive it.
    juce::WeakReference<EditorFileCommands> weakThis (this);
    asker (overwriteQuestion (target), messageParent.getComponent(), [weakThis, target, writer] (int result)
    {
        if (auto* self = weakThis.get(); self != nullptr && result == 1)
            (self->*writer) (target);
    });
    return false;
}

// The owner keeps the chooser while chooserLauncher shows it, so a replaced launcher also covers
// these commands. The setup is copied into the callback, and the flags argument is ignored there
// because the launcher reads them from the setup.
void EditorFileCommands::launchUnslotted (const FileChooserSetup& setup, FileHandler handler)
{
    // No slot: the chooser stays with this object, and so with the window, until it answers.
    otherChoosers.launch (makeChooserFor (setup), setup.flags,
                          [this, handler] (const juce::File& chosen) { (this->*handler) (chosen); },
                          [this, setup] (juce::FileChooser& chooser, int, std::function<void (const juce::File&)> onResult)
                          { chooserLauncher (chooser, setup, std::move (onResult)); });
}

//==============================================================================
void EditorFileCommands::newWorkspace()
{
    juce::WeakReference<EditorFileCommands> weakThis (this);
    asker (newWorkspaceQuestion(), messageParent.getComponent(), [weakThis] (int result)
    {
        if (auto* self = weakThis.get())
            self->confirmNewWorkspace (result);
    });
}

// Any result other than 1 leaves the notes and the undo history alone.
void EditorFileCommands::confirmNewWorkspace (int result)
{
    if (result != 1)
        return;

    processor.noteStore.pushUndoSnapshot();
    processor.noteStore.clear();
    notesReplaced();
}

//==============================================================================
void EditorFileCommands::saveQuarlo()
{
    launch (FileChooserSetups::saveQuarlo(), &EditorFileCommands::writeQuarloFile);
}

// Returns false while the overwrite question is open, even if the document is written afterwards.
bool EditorFileCommands::writeQuarloFile (const juce::File& chosen)
{
    return writeAfterAsking (chosen, quarloExtension, &EditorFileCommands::writeQuarloTo);
}

bool EditorFileCommands::writeQuarloTo (const juce::File& target)
{
    // The whole state is collected in memory before the target is involved, so the file step only
    // has to copy one finished block.
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // Only a completely written file replaces the target: a failed write (a full disk) must
    // never leave a cut-off document in place of the old one.
    if (replaceFileAtomically (target, [&state] (juce::OutputStream& out)
                               { return out.write (state.getData(), state.getSize()); }))
        return true;

    report (juce::MessageBoxIconType::WarningIcon, "Save Quarlo",
            "Failed to save quarlo to:\n" + target.getFullPathName());
    return false;
}

void EditorFileCommands::openQuarlo()
{
    launch (FileChooserSetups::openQuarlo(), &EditorFileCommands::loadQuarloFile);
}

// An empty or missing file is refused silently, while an unreadable or foreign one gets a message.
// All these exits come before the first change to the processor.
bool EditorFileCommands::loadQuarloFile (const juce::File& file)
{
    if (! isChosen (file) || ! file.existsAsFile())
        return false;

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        report (juce::MessageBoxIconType::WarningIcon, "Open Quarlo",
                "Failed to read file:\n" + file.getFullPathName());
        return false;
    }

    // Read and checked before the undo snapshot: a file that is not ours must leave the notes and
    // their history exactly as they were. The state read here is the one restored: the file is
    // read once, as the host's state is.
    const auto state = SavedState::parseStateBlock (data.getData(), data.getSize());
    if (state == nullptr)
    {
        report (juce::MessageBoxIconType::WarningIcon, "Open Quarlo",
                "Not a Kestrelune document:\n" + file.getFullPathName());
        return false;
    }

    // The snapshot has to precede restoreState, which puts the document's notes in place of those
    // the undo step must bring back.
    processor.noteStore.pushUndoSnapshot();
    SavedState::restoreState (processor, *state);
    notesReplaced();
    return true;
}

//==============================================================================
void EditorFileCommands::importNotes()
{
    launch (FileChooserSetups::importNotes(), &EditorFileCommands::importNotesFromFile);
}

void EditorFileCommands::mergeNotes()
{
    launch (FileChooserSetups::mergeNotes(), &EditorFileCommands::mergeNotesFromFile);
}

bool EditorFileCommands::importNotesFromFile (const juce::File& file)
{
    return takeNotes (file, true, "Import");
}

bool EditorFileCommands::mergeNotesFromFile (const juce::File& file)
{
    return takeNotes (file, false, "Merge");
}

// Shared body of Import and Merge. An empty result gets the same message whatever its cause and
// leaves no undo step behind. A truncated file still counts as success: its readable notes go in,
// a warning follows and the result is true.
bool EditorFileCommands::takeNotes (const juce::File& file, bool replace, const juce::String& commandTitle)
{
    if (! isChosen (file) || ! file.existsAsFile())
        return false;

    bool truncated = false;
    auto notes = readNoteFile (file, nullptr, &truncated);
    if (notes.empty())
    {
        reporter (noNotesFoundMessage (commandTitle, file));
        return false;
    }

    auto& store = processor.noteStore;
    // Taken only once there are notes to add, and before either branch changes the store, so one
    // undo reverts the whole command.
    store.pushUndoSnapshot();
    if (replace)
    {
        // The notes are moved from here, so they must not be read after this branch.
        store.replaceAll (std::move (notes));
        notesReplaced();
    }
    else
    {
        // The empty first list names no notes to take out, so the existing ones stay and the new
        // ones join them.
        store.replaceNotes ({}, notes);
        notesChanged();
    }

    // What could be read is in; the user still learns that the file held more.
    if (truncated)
        reporter (notesLeftOutMessage (commandTitle, file));
    return true;
}

//==============================================================================
void EditorFileCommands::exportMidiFile()
{
    launch (FileChooserSetups::exportMidi(), &EditorFileCommands::saveExportedMidi);
}

bool EditorFileCommands::saveExportedMidi (const juce::File& chosen)
{
    return writeAfterAsking (chosen, midiExtension, &EditorFileCommands::exportMidiTo);
}

bool EditorFileCommands::exportMidiTo (const juce::File& target)
{
    // Returns false so that each failing exit can show the message and leave in a single
    // statement.
    auto fail = [this, &target]
    {
        report (juce::MessageBoxIconType::WarningIcon, "Export MIDI",
                "Failed to export MIDI to:\n" + target.getFullPathName());
        return false;
    };

    // The same temporary file the drag-out hands over, written afresh from the notes.
    juce::String error;
    // An empty path means either no notes or a failure, and the error text tells them apart. That
    // text is only tested for being empty; the user sees the target path instead.
    const auto exported = exportNotesToTempMidiFile (processor.noteStore.getNotes(), &error);
    if (exported.isEmpty())
        return error.isEmpty() ? false : fail(); // no notes: nothing to export, nothing to say

    if (saveMidiExportAs (juce::File (exported), target).failed())
        return fail();

    return true;
}

void EditorFileCommands::exportMpeFile()
{
    launch (FileChooserSetups::exportMpe(), &EditorFileCommands::writeMpeFile);
}

bool EditorFileCommands::writeMpeFile (const juce::File& chosen)
{
    return writeAfterAsking (chosen, mpeExtension, &EditorFileCommands::writeMpeTo);
}

// Writes the notes together with the loop settings, which come from two places: the end from the
// view state, the count from the processor.
bool EditorFileCommands::writeMpeTo (const juce::File& target)
{
    MpeLoopSettings loop;
    // Read once into a copy, so the end beat and its manual flag come from the same view state.
    const auto loopEnd = processor.getViewState().loop;
    loop.loopEndBeat = loopEnd.endBeat;
    loop.loopEndManual = loopEnd.endManual;
    loop.loopCount = processor.loopCount.load();

    if (writeMpeJsonFile (target, processor.noteStore.getNotes(), loop).wasOk())
        return true;

    report (juce::MessageBoxIconType::WarningIcon, "Export MPE",
            "Failed to export MPE to:\n" + target.getFullPathName());
    return false;
}

//==============================================================================
void EditorFileCommands::chooseAudioForScan()
{
    launchUnslotted (FileChooserSetups::importAudioForScan(), &EditorFileCommands::confirmScanAudio);
}

// True means only that the question was put, not that the user agreed or that a scan began.
bool EditorFileCommands::confirmScanAudio (const juce::File& file)
{
    if (! isChosen (file) || ! file.existsAsFile())
        return false;

    // Asking to scan a file that cannot be read would end in nothing happening.
    if (! ReferenceAudio::canRead (file))
    {
        report (juce::MessageBoxIconType::WarningIcon, "Import Audio", unreadableAudioFileMessage (file));
        return false;
    }

    // The tempo is fixed now and travels with the callback, so a tempo change while the question
    // is open does not affect the scan. It is loaded into a local because scanTempo takes a
    // pointer to a plain value.
    const auto tempo = processor.currentBpm.load();
    const auto bpm = AudioScanPrompt::scanTempo (&tempo);

    juce::WeakReference<EditorFileCommands> weakThis (this);
    asker (scanAudioQuestion (file), messageParent.getComponent(), [weakThis, file, bpm] (int result)
    {
        if (auto* self = weakThis.get())
            self->startAudioScan (result, file, bpm);
    });
    return true;
}

void EditorFileCommands::startAudioScan (int result, const juce::File& file, double bpm)
{
    if (result != 1)
        return;

    // The analysis runs in the processor's sound engines, so it is started even if the piano roll
    // is gone; only following and repainting need the view.
    soundEngines (processor).referenceAudio.startAnalysis (file.getFullPathName(), bpm, 0.0);

    if (pianoRoll != nullptr)
    {
        pianoRoll->followAnalysis();
        pianoRoll->repaint();
    }
}

void EditorFileCommands::chooseOverlayImage()
{
    launchUnslotted (FileChooserSetups::importOverlayImage(), &EditorFileCommands::importOverlayImage);
}

// There is no existence test as in the other file handlers: the piano roll's attempt to read the
// picture decides, and a refusal is reported. Without a piano roll there is nothing to lay the
// picture over, so the call ends silently.
bool EditorFileCommands::importOverlayImage (const juce::File& file)
{
    if (pianoRoll == nullptr || ! isChosen (file))
        return false;

    // A GIF of two or more frames animates; any other picture shows still. A picture that
    // cannot be read leaves the overlay as it was.
    if (! pianoRoll->importOverlayPicture (file))
    {
        report (juce::MessageBoxIconType::WarningIcon, "Import Image",
                "Could not read this picture: " + file.getFullPathName());
        return false;
    }
    return true;
}

void EditorFileCommands::clearOverlayImage()
{
    if (pianoRoll == nullptr)
        return;

    pianoRoll->clearOverlayPicture();
}

//==============================================================================
void EditorFileCommands::undo()
{
    if (pianoRoll != nullptr)
        pianoRoll->undo();
}

void EditorFileCommands::redo()
{
    if (pianoRoll != nullptr)
        pianoRoll->redo();
}
