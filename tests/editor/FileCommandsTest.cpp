/*
 * Tests the document and file commands of the editor: saving and opening documents, importing,
 * merging and exporting notes, starting a new workspace, and loading audio and pictures. In most
 * tests no dialog appears: the fixture replaces the three hooks through which the commands report,
 * ask and launch choosers, records each call, and lets the test answer it later as the user would.
 * The commands work on a real processor and piano roll that share one note store, and on real
 * files in a temporary folder. Many tests compare the notes and the undo history before and after,
 * since a refused or cancelled command must change neither.
 */
#include "editor/FileCommands.h"
#include "tests/support/ViewStateEdit.h"

#include "formats/MidiFileImport.h"
#include "formats/MpeJsonFile.h"
#include "engine/Processor.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "tests/support/MessagePump.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"
#include "tests/support/NeedsDisplay.h"
#include "tests/support/SmfBytes.h"
#include "hosting/SoundEngines.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>


namespace
{
// Sorts a copy, so two lists compare equal whatever order their notes were made in, and shared
// constants such as documentNotes stay as they are.
std::vector<NoteKey> keysOf (std::vector<NoteKey> keys)
{
    std::sort (keys.begin(), keys.end());
    return keys;
}

// A Standard MIDI File at 960 ticks per quarter note with one note per (key, start, length).
void writeMidiFile (const juce::File& file, const std::vector<NoteKey>& notes)
{
    juce::MidiMessageSequence track;
    for (const auto& [key, start, length] : notes)
    {
        // Beats times 960 gives ticks: a note at 1.0 with a length of 0.5 starts at tick 960 and
        // ends at tick 1440.
        track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), start * 960.0);
        track.addEvent (juce::MidiMessage::noteOff (1, key), (start + length) * 960.0);
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);

    // A FileOutputStream opened on an existing file writes at its end, so an old file has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A fatal assertion in a helper returns only from the helper; the calling test goes on and is
    // still marked as failed.
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out, 1));
}

// One recorded request to show a file chooser.
struct Launch
{
    // Owned by the commands, not by this record, and possibly gone once its slot is reused; the
    // tests only compare the address.
    juce::FileChooser* chooser = nullptr;
    FileChooserSetup setup;
    // Plays the part of the user: a file means it was picked, an empty juce::File means the
    // chooser was cancelled.
    std::function<void (const juce::File&)> choose;
};

// One recorded question, kept until the test decides how to answer it.
struct Question
{
    FileCommandMessage message;
    juce::Component* parent = nullptr;
    // Takes 1 for the first button and 0 for Cancel.
    std::function<void (int)> answer;
};

// Gives each test its own folder, processor, roll and commands, with every dialog turned into an
// entry in messages, questions or launches.
class FileCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The holder supplies only an unused name; the folder is created under it here.
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory().wasOk());

        commands = std::make_unique<EditorFileCommands> (processor, pianoRoll, editor);
        captureDialogs (*commands);
    }

    // Deletes the contents too, since the holder's own clean-up can remove a single file or an
    // empty folder but not a full one.
    void TearDown() override { folder.deleteRecursively(); }

    // The hooks capture the fixture, so the commands they are set on must not use them after it is
    // gone. Nothing is answered on the spot: a command returns first and gets its answer later, as
    // with real asynchronous dialogs.
    void captureDialogs (EditorFileCommands& target)
    {
        target.reporter = [this] (const FileCommandMessage& m) { messages.push_back (m); };
        target.asker = [this] (const FileCommandMessage& m, juce::Component* parent, std::function<void (int)> answer)
                         { questions.push_back ({ m, parent, std::move (answer) }); };
        target.chooserLauncher = [this] (juce::FileChooser& chooser, const FileChooserSetup& setup,
                                           std::function<void (const juce::File&)> choose)
                                   { launches.push_back ({ &chooser, setup, std::move (choose) }); };
    }

    NoteStore& store() { return processor.noteStore; }

    // Replaces the notes without pushing an undo step, so on a fresh store canUndo() is still
    // false afterwards, which several tests rely on.
    void setNotes (const std::vector<NoteKey>& keys)
    {
        store().clear();
        for (const auto& [key, start, length] : keys)
            store().addNote (makeNote (key, start, length));
    }

    // The notes plus the sizes of both history stacks: everything a command must not touch.
    struct Snapshot
    {
        std::vector<NoteKey> notes;
        size_t undoDepth = 0;
        size_t redoDepth = 0;

        bool operator== (const Snapshot& o) const
        {
            return notes == o.notes && undoDepth == o.undoDepth && redoDepth == o.redoDepth;
        }
    };

    // The notes are sorted, so a change of order alone does not count as a difference.
    Snapshot snapshot()
    {
        return { keysOf (store().getNotes()), store().undoDepth(), store().redoDepth() };
    }

    // A document with history on both sides: two notes, one undo step and one redo step.
    void makeDocumentWithHistory()
    {
        // Each snapshot is pushed before the note it guards. Notes 60 and 64 are there first, then
        // 67 and 72 are added behind a snapshot each; the undo takes 72 back, which leaves one
        // step to undo and one to redo.
        setNotes ({ { 60, 0.0, 1.0 }, { 64, 1.0, 0.5 } });
        store().pushUndoSnapshot();
        store().addNote (makeNote (67, 2.0, 1.0));
        store().pushUndoSnapshot();
        store().addNote (makeNote (72, 3.0, 1.0));
        store().undo();
        ASSERT_TRUE (store().canUndo());
        ASSERT_TRUE (store().canRedo());
    }

    juce::TemporaryFile folderHolder;
    juce::File folder;
    KestreluneAudioProcessor processor;
    // Built on the processor's own store, so the roll and the commands see the same notes.
    PianoRollEditor pianoRoll { processor.noteStore };
    // A bare component takes the place of the editor window; the tests look at it only as the
    // parent that questions are given.
    juce::Component editor;
    // Declared after the objects it is built on, so it is destroyed before them. Tests also reset
    // it early to act out a closed editor.
    std::unique_ptr<EditorFileCommands> commands;

    std::vector<FileCommandMessage> messages;
    std::vector<Question> questions;
    std::vector<Launch> launches;
};

// Keys, starts and lengths all differ, so a value that ends up in the wrong field shows in the
// comparison.
const std::vector<NoteKey> documentNotes { { 48, 0.0, 2.0 }, { 55, 0.5, 1.0 }, { 62, 4.0, 0.25 } };
} // namespace

//==============================================================================
TEST_F (FileCommandsTest, EveryChooserCommandLaunchesItsChooserFromItsSlot)
{
    using FBC = juce::FileBrowserComponent;
    const int open = FBC::openMode | FBC::canSelectFiles;
    // The chooser's own overwrite warning is left out: it would ask about the name as typed, which
    // may still get another extension.
    const int save = FBC::saveMode | FBC::canSelectFiles;

    struct Case
    {
        const char* name;
        std::function<void (EditorFileCommands&)> run;
        const char* title;
        const char* patterns;
        ChooserStart start;
        int flags;
        ChooserSlot slot;
        // Empty for the choosers that open files, where no extension is added.
        const char* extension;
    };

    const Case cases[] = {
        // The command asks about overwriting itself, once the name has its extension.
        { "save quarlo", [] (auto& c) { c.saveQuarlo(); }, "Save Quarlo", "*.kq", ChooserStart::documents,
          save, ChooserSlot::save, ".kq" },
        { "open quarlo", [] (auto& c) { c.openQuarlo(); }, "Open Quarlo", "*.kq", ChooserStart::documents,
          open, ChooserSlot::open, "" },
        { "import", [] (auto& c) { c.importNotes(); }, "Import MIDI / MPE File", "*.mid;*.midi;*.mpe",
          ChooserStart::none, open, ChooserSlot::open, "" },
        { "merge", [] (auto& c) { c.mergeNotes(); }, "Merge MIDI / MPE File", "*.mid;*.midi;*.mpe",
          ChooserStart::none, open, ChooserSlot::open, "" },
        { "export midi", [] (auto& c) { c.exportMidiFile(); }, "Export MIDI File", "*.mid", ChooserStart::none,
          save, ChooserSlot::save, ".mid" },
        { "export mpe", [] (auto& c) { c.exportMpeFile(); }, "Export MPE File", "*.mpe", ChooserStart::none,
          save, ChooserSlot::save, ".mpe" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Emptied for each case, so launches[0] is the chooser this command has just launched.
        launches.clear();
        c.run (*commands);

        ASSERT_EQ (1u, launches.size());
        const auto& setup = launches[0].setup;
        EXPECT_EQ (juce::String (c.title), setup.title);
        EXPECT_EQ (juce::String (c.patterns), setup.patterns);
        EXPECT_EQ (c.start, setup.start);
        EXPECT_EQ (c.flags, setup.flags);
        EXPECT_EQ (c.slot, setup.slot);
        EXPECT_EQ (juce::String (c.extension), setup.saveExtension);

        // An asynchronous chooser has to stay alive until the user is done with it, and its slot
        // is what owns it. A reference is taken because the owning pointer cannot be copied.
        const auto& slot = c.slot == ChooserSlot::save ? commands->saveChooser : commands->openChooser;
        EXPECT_EQ (slot.get(), launches[0].chooser) << "the launched chooser lives in its slot";
    }
}

TEST (FileChooserSetupsTest, SlotlessChoosersOpenInTheirFolders)
{
    using FBC = juce::FileBrowserComponent;
    const int open = FBC::openMode | FBC::canSelectFiles;

    const auto& audio = FileChooserSetups::importAudioForScan();
    EXPECT_EQ (juce::String ("Import Audio for Scan"), audio.title);
    EXPECT_EQ (juce::String ("*.wav;*.mp3;*.ogg;*.flac;*.aiff;*.aif"), audio.patterns);
    EXPECT_EQ (ChooserStart::music, audio.start);
    EXPECT_EQ (open, audio.flags);
    // No slot, so opening this chooser does not displace a document chooser that is still open.
    EXPECT_EQ (ChooserSlot::none, audio.slot);

    const auto& image = FileChooserSetups::importOverlayImage();
    EXPECT_EQ (juce::String ("Import Image for Overlay"), image.title);
    EXPECT_EQ (juce::String ("*.png;*.jpg;*.jpeg;*.bmp;*.gif"), image.patterns);
    EXPECT_EQ (ChooserStart::desktop, image.start);
    EXPECT_EQ (open, image.flags);

    EXPECT_EQ (juce::String ("Save Audio As"), FileChooserSetups::saveAudio().title);
    EXPECT_EQ (juce::String ("*.wav"), FileChooserSetups::saveAudio().patterns);

    // An empty file means no preference about where the chooser opens.
    EXPECT_EQ (juce::File(), getChooserStartFolder (ChooserStart::none));
    for (auto start : { ChooserStart::documents, ChooserStart::music, ChooserStart::desktop })
    {
        // A machine may lack one of these folders. No folder at all is then an accepted answer,
        // but a path that does not exist is not.
        const auto folder = getChooserStartFolder (start);
        EXPECT_TRUE (folder == juce::File() || folder.isDirectory()) << folder.getFullPathName();
    }
}

TEST (FileChooserSetupsTest, SaveNamesTakeTheCommandsExtension)
{
    struct Case
    {
        const char* chosen;
        const char* extension;
        const char* expected;
    };
    // The rules behind the table: a name that already has the extension in any case keeps its
    // spelling; otherwise only the last extension is replaced, so a.b.c becomes a.b.kq; a dot in a
    // folder name does not count; and ".midi" is not ".mid", so it is replaced as well.
    const Case cases[] = {
        { "/docs/song", ".kq", "/docs/song.kq" },
        { "/docs/song.txt", ".kq", "/docs/song.kq" },
        { "/docs/song.KQ", ".kq", "/docs/song.KQ" },
        { "/docs/song.Kq", ".kq", "/docs/song.Kq" },
        { "/docs/a.b.c", ".kq", "/docs/a.b.kq" },
        { "/docs.d/song", ".kq", "/docs.d/song.kq" },
        { "/music/take", ".mid", "/music/take.mid" },
        { "/music/take.midi", ".mid", "/music/take.mid" },
        { "/music/take.MID", ".mid", "/music/take.MID" },
        { "/music/take", ".mpe", "/music/take.mpe" },
        { "/music/take.json", ".mpe", "/music/take.mpe" },
        { "/music/take.MPE", ".mpe", "/music/take.MPE" },
    };

    // The chosen name is printed on failure to identify the row.
    for (const auto& c : cases)
        EXPECT_EQ (juce::File (c.expected), withSaveExtension (juce::File (c.chosen), c.extension)) << c.chosen;
}

//==============================================================================
TEST_F (FileCommandsTest, SaveAndOpenQuarloRoundTripWithOneUndoStep)
{
    setNotes (documentNotes);
    processor.loopCount = 3.0;

    // The name is passed without an extension; the next line shows that the command adds it.
    ASSERT_TRUE (commands->writeQuarloFile (folder.getChildFile ("song")));
    const auto saved = folder.getChildFile ("song.kq");
    ASSERT_TRUE (saved.existsAsFile());

    // Nothing has changed since the save, so asking the processor again must give the very bytes
    // in the file.
    juce::MemoryBlock expected;
    processor.getStateInformation (expected);
    juce::MemoryBlock written;
    ASSERT_TRUE (saved.loadFileAsData (written));
    EXPECT_EQ (expected, written) << "a document is exactly the saved-state block";

    const std::vector<NoteKey> other { { 70, 8.0, 1.0 } };
    // Both the notes and the loop count are changed, so the open has to bring back each of them.
    setNotes (other);
    processor.loopCount = 1.0;

    ASSERT_TRUE (commands->loadQuarloFile (saved));
    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
    EXPECT_DOUBLE_EQ (3.0, processor.loopCount.load());
    EXPECT_TRUE (messages.empty());

    // Undo brings back the notes from before the open, and only them.
    commands->undo();
    EXPECT_EQ (keysOf (other), keysOf (store().getNotes()));
    // The loop count is not part of the note history, so it keeps the value from the opened
    // document.
    EXPECT_DOUBLE_EQ (3.0, processor.loopCount.load());
}

TEST_F (FileCommandsTest, DocumentWithTheOlderRootOpens)
{
    setNotes (documentNotes);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (nullptr, xml);
    // Only the name of the root element differs from a current document; everything inside it
    // stays the same.
    xml->setTagName ("Zandrelo");
    juce::MemoryBlock legacy;
    juce::AudioProcessor::copyXmlToBinary (*xml, legacy);
    const auto file = folder.getChildFile ("old.kq");
    // Written directly, because saving through the commands would give the file the current root
    // name.
    ASSERT_TRUE (file.replaceWithData (legacy.getData(), legacy.getSize()));

    // Emptied, so the notes checked below can only come from the file.
    setNotes ({});
    EXPECT_TRUE (commands->loadQuarloFile (file));
    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
    EXPECT_TRUE (messages.empty());
}

TEST_F (FileCommandsTest, OpeningAFileThatIsNotADocumentReportsAndChangesNothing)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (nullptr, xml);
    // A block that is valid in every other way, so the root name is the only ground for refusing
    // it.
    xml->setTagName ("SomethingElse");
    juce::MemoryBlock foreignRoot;
    juce::AudioProcessor::copyXmlToBinary (*xml, foreignRoot);

    // Half of the block: its header still announces the full length, more than the bytes that
    // follow.
    const juce::MemoryBlock truncated (state.getData(), state.getSize() / 2);
    const juce::String text ("just some text that is long enough");

    // Whole blocks whose text the framework's XML parser cannot be trusted with: bytes that are
    // not UTF-8 (it reads past the end) and a processing instruction inside an element (it never
    // returns).
    const auto blockOf = [] (const std::string& xmlText)
    {
        // Lays the block out by hand as copyXmlToBinary does: a marker, the length of the text,
        // the text and a closing zero byte that the length does not count. Texts like the ones
        // below could not be produced by way of an XmlElement.
        juce::MemoryBlock block;
        const uint32_t magic = 0x21324356, length = (uint32_t) xmlText.size();
        block.append (&magic, 4);
        block.append (&length, 4);
        block.append (xmlText.data(), xmlText.size());
        block.append ("", 1);
        return block;
    };
    const auto notUtf8 = blockOf ("<Kestrelune><Notes>\xff\xff\xff</Notes></Kestrelune>");
    const auto instruction = blockOf ("<Kestrelune><?x y?>text</Kestrelune>");
    // Well-formed, but 30,000 elements deep; a reader that calls itself for each level would need
    // as many nested calls.
    std::string deep = "<Kestrelune>";
    for (int i = 0; i < 30000; ++i)
        deep += "<a>";
    for (int i = 0; i < 30000; ++i)
        deep += "</a>";
    const auto nested = blockOf (deep + "</Kestrelune>");

    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
    };
    const Case cases[] = {
        { "empty.kq", {} },
        { "text.kq", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) },
        { "foreign.kq", foreignRoot },
        { "truncated.kq", truncated },
        { "not-utf8.kq", notUtf8 },
        { "instruction.kq", instruction },
        { "nested.kq", nested },
    };

    // History on both sides makes side effects visible: a load that pushed an undo step or dropped
    // the redo step before failing would change a depth.
    makeDocumentWithHistory();
    const auto before = snapshot();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared for each case, so exactly one message has to come from this file.
        messages.clear();
        const auto file = folder.getChildFile (c.name);
        if (c.content.isEmpty())
            ASSERT_TRUE (file.create().wasOk()); // replacing with no data would delete the file
        else
            ASSERT_TRUE (file.replaceWithData (c.content.getData(), c.content.getSize()));
        ASSERT_TRUE (file.existsAsFile());

        EXPECT_FALSE (commands->loadQuarloFile (file));
        EXPECT_TRUE (before == snapshot()) << "notes and both histories stay as they were";

        ASSERT_EQ (1u, messages.size());
        EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, messages[0].icon);
        EXPECT_EQ (juce::String ("Open Quarlo"), messages[0].title);
        // The message gives the full path, so the user can tell which file was refused.
        EXPECT_EQ ("Not a Kestrelune document:\n" + file.getFullPathName(), messages[0].message);
    }
}

TEST_F (FileCommandsTest, OpenWithoutAFileDoesNothingSilently)
{
    makeDocumentWithHistory();
    const auto before = snapshot();

    // Nothing chosen, a folder and a missing file are alike in that there is no file to read. They
    // end quietly, unlike a file that exists but holds no document, which gets a warning.
    EXPECT_FALSE (commands->loadQuarloFile (juce::File()));
    EXPECT_FALSE (commands->loadQuarloFile (folder));
    EXPECT_FALSE (commands->loadQuarloFile (folder.getChildFile ("missing.kq")));

    EXPECT_TRUE (before == snapshot());
    EXPECT_TRUE (messages.empty());
}

TEST_F (FileCommandsTest, FailedQuarloSaveIsReported)
{
    setNotes (documentNotes);
    const auto blocked = folder.getChildFile ("blocked.kq");
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    // The file inside matters: an empty folder could simply be deleted to make room, a full one
    // cannot.
    ASSERT_TRUE (blocked.getChildFile ("keep.txt").replaceWithText ("kept"));

    // Two ways to fail: the parent folder does not exist, or the target's name is taken by a
    // folder.
    const juce::File targets[] = { folder.getChildFile ("missing").getChildFile ("song"), blocked };
    for (const auto& chosen : targets)
    {
        messages.clear();
        EXPECT_FALSE (commands->writeQuarloFile (chosen));

        // The report has to name the file the command tried to write, so the extension is settled
        // here in the same way: "song" becomes "song.kq", while "blocked.kq" stays.
        const auto target = withSaveExtension (chosen, ".kq");
        EXPECT_FALSE (target.existsAsFile());
        ASSERT_EQ (1u, messages.size());
        EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, messages[0].icon);
        EXPECT_EQ (juce::String ("Save Quarlo"), messages[0].title);
        EXPECT_EQ ("Failed to save quarlo to:\n" + target.getFullPathName(), messages[0].message);
    }
    // A failed save leaves the document as it was.
    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
}

//==============================================================================
TEST_F (FileCommandsTest, NewWorkspaceAsksThenClearsBehindOneUndoStep)
{
    setNotes (documentNotes);
    commands->newWorkspace();

    // The command itself only asks; the notes go when the answer arrives.
    ASSERT_EQ (1u, questions.size());
    const auto expected = EditorFileCommands::newWorkspaceQuestion();
    EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, questions[0].message.icon);
    EXPECT_EQ (juce::String ("New Workspace"), questions[0].message.title);
    EXPECT_EQ (juce::String ("Are you sure you want to start a new workspace?\n\n"
                             "This will clear all notes, pitch curves, and automation.\n"
                             "This action cannot be undone."),
               questions[0].message.message);
    EXPECT_EQ (juce::String ("New Workspace"), questions[0].message.firstButton);
    EXPECT_EQ (juce::String ("Cancel"), questions[0].message.secondButton);
    // The question belongs to the editor component, so it appears with the right window.
    EXPECT_EQ (&editor, questions[0].parent);

    // Cancel keeps everything.
    questions[0].answer (0);
    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
    // Cancelling leaves no undo step behind either.
    EXPECT_FALSE (store().canUndo());

    commands->newWorkspace();
    ASSERT_EQ (2u, questions.size());
    // 1 stands for the first button, the one that goes ahead.
    questions[1].answer (1);
    EXPECT_TRUE (store().getNotes().empty());
    EXPECT_TRUE (store().canUndo());

    // Undo brings the cleared notes back, and redo clears them again, so the command fits into the
    // history like any other edit.
    commands->undo();
    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
    EXPECT_TRUE (store().canRedo());
    commands->redo();
    EXPECT_TRUE (store().getNotes().empty());
}

TEST_F (FileCommandsTest, UndoAndRedoWithEmptyHistoryDoNothing)
{
    setNotes (documentNotes);
    EXPECT_FALSE (store().canUndo());
    EXPECT_FALSE (store().canRedo());
    // Both calls find nothing to step to and must leave the notes in place rather than empty the
    // store.
    commands->undo();
    commands->redo();
    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
}

//==============================================================================
TEST_F (FileCommandsTest, ImportReplacesAndMergeAddsFromMidiAndMpeFiles)
{
    const std::vector<NoteKey> fileNotes { { 60, 1.0, 0.5 }, { 67, 2.0, 1.0 } };
    const auto midi = folder.getChildFile ("clip.mid");
    writeMidiFile (midi, fileNotes);

    // The same notes go into both kinds of file, so one set of expectations serves the two
    // readers.
    NoteList mpeNotes;
    for (const auto& [key, start, length] : fileNotes)
        mpeNotes.push_back (makeNote (key, start, length));
    const auto mpe = folder.getChildFile ("clip.MPE"); // the extension's case does not matter
    ASSERT_TRUE (writeMpeJsonFile (mpe, mpeNotes, {}).wasOk());

    const std::vector<NoteKey> existing { { 40, 0.0, 4.0 } };
    // A merge keeps what was there, so the expected result is the existing note together with the
    // two from the file.
    auto merged = existing;
    merged.insert (merged.end(), fileNotes.begin(), fileNotes.end());

    for (const auto& file : { midi, mpe })
    {
        SCOPED_TRACE (file.getFileName());

        setNotes (existing);
        ASSERT_TRUE (commands->importNotesFromFile (file));
        EXPECT_EQ (keysOf (fileNotes), keysOf (store().getNotes()));
        for (const auto& note : store().getNotes())
            EXPECT_FALSE (note.pressurePoints.empty()) << "the store gives default expression curves";
        // One undo has to take back the whole import. It also restores the starting point for the
        // merge that follows.
        commands->undo();
        EXPECT_EQ (keysOf (existing), keysOf (store().getNotes()));

        ASSERT_TRUE (commands->mergeNotesFromFile (file));
        EXPECT_EQ (keysOf (merged), keysOf (store().getNotes()));
        commands->undo();
        EXPECT_EQ (keysOf (existing), keysOf (store().getNotes()));
    }
    EXPECT_TRUE (messages.empty());
}

TEST_F (FileCommandsTest, FileWithoutNotesReportsAndChangesNothing)
{
    const auto empty = folder.getChildFile ("empty.mid");
    // An empty file, which has not even a header.
    ASSERT_TRUE (empty.create().wasOk());
    const auto garbage = folder.getChildFile ("garbage.mid");
    // Begins with the identifier of a MIDI file, so a reader that looks no further than that would
    // accept it.
    ASSERT_TRUE (garbage.replaceWithText ("MThd but not really"));
    const auto noNotes = folder.getChildFile ("silent.mpe");
    // A well-formed file that simply holds no notes; for the user this ends in the same message as
    // an unreadable one.
    ASSERT_TRUE (writeMpeJsonFile (noNotes, {}, {}).wasOk());
    const auto json = folder.getChildFile ("notes.json"); // any other extension is read as MIDI
    ASSERT_TRUE (writeMpeJsonFile (json, { makeNote (60, 0.0, 1.0) }, {}).wasOk());
    const auto unpaired = folder.getChildFile ("unpaired.mid");
    {
        juce::MidiMessageSequence track;
        // A note-on with no note-off: it has no end and therefore no length, so it does not count
        // as a note.
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);
        // Local to this block, so the stream is flushed and closed before the file is read.
        juce::FileOutputStream out (unpaired);
        ASSERT_TRUE (file.writeTo (out));
    }

    makeDocumentWithHistory();
    const auto before = snapshot();

    for (const auto& file : { empty, garbage, noNotes, json, unpaired })
    {
        for (const bool merge : { false, true })
        {
            SCOPED_TRACE (file.getFileName() + (merge ? " merge" : " import"));
            messages.clear();

            // Import and merge share the checks below; only the title of the message differs
            // between them.
            EXPECT_FALSE (merge ? commands->mergeNotesFromFile (file) : commands->importNotesFromFile (file));
            EXPECT_TRUE (before == snapshot());

            ASSERT_EQ (1u, messages.size());
            EXPECT_EQ (juce::MessageBoxIconType::InfoIcon, messages[0].icon);
            EXPECT_EQ (juce::String (merge ? "Merge" : "Import"), messages[0].title);
            // This message gives the short file name, while the failures to open or save give the
            // full path.
            EXPECT_EQ ("No notes found in: " + file.getFileName(), messages[0].message);
        }
    }

    // No file at all ends the command without a word.
    messages.clear();
    EXPECT_FALSE (commands->importNotesFromFile (juce::File()));
    EXPECT_FALSE (commands->mergeNotesFromFile (folder));
    EXPECT_TRUE (messages.empty());
    EXPECT_TRUE (before == snapshot());
}

// A file holding more than the readers take brings in what they read, and the user learns
// that the rest was left out and how much such a file gives.
TEST_F (FileCommandsTest, AFileCutShortByTheReadersLimitsSaysWhatWasLeftOut)
{
    // The loop runs up to and including the limit, so the file holds one note too many: 100,001
    // for a limit of 100,000. Keys repeat only every 12 notes, or 3 beats, and each note lasts a
    // quarter beat, so no two notes of one key overlap.
    std::vector<NoteKey> manyNotes;
    for (size_t i = 0; i <= MidiImportLimits::maxNotes; ++i)
        manyNotes.emplace_back (60 + (int) (i % 12), 0.25 * (double) i, 0.25);
    const auto manyMidi = folder.getChildFile ("many.mid");
    writeMidiFile (manyMidi, manyNotes);

    // One note is enough here: the limit concerns the points of one curve. The loop again goes one
    // past it, with times spread evenly from 0 to 1.
    NoteData longCurve = makeNote (62, 1.0, 4.0);
    for (size_t i = 0; i <= MpeJsonLimits::maxPointsPerCurve; ++i)
        longCurve.pitchPoints.push_back (PitchPoint { (double) i / (double) MpeJsonLimits::maxPointsPerCurve, 0.5 });
    const auto longMpe = folder.getChildFile ("long curve.mpe");
    ASSERT_TRUE (writeMpeJsonFile (longMpe, { longCurve }, {}).wasOk());

    struct Case
    {
        juce::File file;
        // Counts notes, not points: the file with the long curve still gives its single note.
        size_t notesRead;
        juce::String limitNamed; // how much of such a file is read, as the message gives it
    };
    const Case cases[] = {
        { manyMidi, MidiImportLimits::maxNotes, "100,000 notes" },
        { longMpe, 1, "10,000 points" },
    };

    const std::vector<NoteKey> existing { { 40, 0.0, 4.0 } };
    for (const auto& c : cases)
    {
        for (const bool merge : { false, true })
        {
            SCOPED_TRACE (c.file.getFileName() + (merge ? " merge" : " import"));
            setNotes (existing);
            messages.clear();

            ASSERT_TRUE (merge ? commands->mergeNotesFromFile (c.file) : commands->importNotesFromFile (c.file));
            // For the MIDI file an import leaves 100,000 notes and a merge 100,001, with the one
            // already there. For the long curve it is 1 and 2.
            EXPECT_EQ (c.notesRead + (merge ? existing.size() : 0), store().getNotes().size());

            ASSERT_EQ (1u, messages.size());
            EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, messages[0].icon);
            EXPECT_EQ (juce::String (merge ? "Merge" : "Import"), messages[0].title);
            // The command succeeds and still warns, so the message has to say both which file was
            // cut and where the limit lies.
            EXPECT_TRUE (messages[0].message.contains (c.file.getFileName())) << messages[0].message;
            EXPECT_TRUE (messages[0].message.contains (c.limitNamed)) << messages[0].message;

            commands->undo();
            EXPECT_EQ (keysOf (existing), keysOf (store().getNotes()));
        }
    }

    // Imported once more, since the undo above removed it; import replaces all notes, so the first
    // note is the one with the long curve.
    ASSERT_TRUE (commands->importNotesFromFile (longMpe));
    ASSERT_EQ (1u, store().getNotes().size());
    // Exactly the limit: the curve is cut there, and the note itself is kept.
    EXPECT_EQ (MpeJsonLimits::maxPointsPerCurve, store().getNotes()[0].pitchPoints.size());
}

//==============================================================================
TEST_F (FileCommandsTest, MidiExportWritesTheNotesUnderAMidName)
{
    setNotes (documentNotes);

    // The typed extension is replaced, and as no phrase.mid exists yet, the file is written
    // without a question.
    ASSERT_TRUE (commands->saveExportedMidi (folder.getChildFile ("phrase.txt")));
    const auto written = folder.getChildFile ("phrase.mid");
    ASSERT_TRUE (written.existsAsFile());
    // Read back with the program's own reader, so the comparison covers keys, starts and lengths.
    EXPECT_EQ (keysOf (store().getNotes()), keysOf (readMidiNotesFromFile (written).notes));

    // An existing file is replaced once the user agrees.
    setNotes ({ { 81, 0.0, 1.0 } });
    // false here means that nothing has been written yet, not that the export failed: the writing
    // waits for the answer.
    EXPECT_FALSE (commands->saveExportedMidi (written));
    ASSERT_EQ (1u, questions.size());
    questions[0].answer (1);
    EXPECT_EQ (keysOf (store().getNotes()), keysOf (readMidiNotesFromFile (written).notes));
    EXPECT_TRUE (messages.empty());
}

// Notes a player could lose: two touching notes of one key (the later one made first), a note
// shorter than one of the file's ticks and a note of no length. A player sending the exported
// events in file order sounds each of them, and importing the file brings each back, the two
// short ones with a length that can be seen and played.
TEST_F (FileCommandsTest, MidiExportAndImportKeepTouchingAndVeryShortNotes)
{
    // The second note of key 64 starts at beat 6, exactly where the first ends, and is put in the
    // store before it. The last two notes are 0.001 beats and 0 beats long.
    setNotes ({ { 64, 6.0, 2.0 }, { 64, 4.0, 2.0 }, { 60, 1.0, 0.001 }, { 67, 2.0, 0.0 } });

    const auto written = folder.getChildFile ("phrase.mid");
    ASSERT_TRUE (commands->saveExportedMidi (written));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (written.loadFileAsData (bytes));
    // The bytes are read with the test's own reader, so the order of events in the file can be
    // checked apart from the program's importer.
    const auto file = smf::read (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (file.has_value());
    ASSERT_EQ (480, file->division);

    // Follows the events as a player would. At tick 2880 the end of the first 64 has to come
    // before the start of the second, or the second would be cut off at once; for a note without
    // length it is the other way round, start before end.
    auto sounds = smf::soundsInFileOrder (file->notes);
    std::sort (sounds.begin(), sounds.end());
    // Key, start tick and end tick at 480 ticks per beat: beats 4, 6 and 8 become 1920, 2880 and
    // 3840. A length of 0.001 beats is 0.48 ticks, less than one, so that note starts and ends at
    // tick 480.
    const std::vector<smf::Sound> expectedSounds { { 60, 480, 480 }, { 64, 1920, 2880 }, { 64, 2880, 3840 }, { 67, 960, 960 } };
    EXPECT_EQ (expectedSounds, sounds);

    setNotes ({ { 40, 0.0, 4.0 } });
    ASSERT_TRUE (commands->importNotesFromFile (written));
    // The two notes that start and end on the same tick come back a quarter beat long; the
    // touching pair returns unchanged.
    const std::vector<NoteKey> imported { { 60, 1.0, 0.25 }, { 64, 4.0, 2.0 }, { 64, 6.0, 2.0 }, { 67, 2.0, 0.25 } };
    EXPECT_EQ (keysOf (imported), keysOf (store().getNotes()));
    EXPECT_TRUE (messages.empty());
}

TEST_F (FileCommandsTest, MidiExportOfAnEmptyDocumentDoesNothingSilently)
{
    setNotes ({});
    // With no notes there is nothing to write: the command gives false, leaves no empty file
    // behind and shows no message.
    EXPECT_FALSE (commands->saveExportedMidi (folder.getChildFile ("nothing")));
    EXPECT_FALSE (folder.getChildFile ("nothing.mid").exists());
    EXPECT_TRUE (messages.empty());
}

TEST_F (FileCommandsTest, MpeExportWritesNotesAndLoopValuesUnderAnMpeName)
{
    NoteData curved = makeNote (62, 1.0, 2.0);
    // Two points are given, one of them with every field filled in, so the curve has something
    // beyond the defaults to carry.
    curved.pitchPoints = { { 0.0, 0.0 }, { 1.0, 2.5, -0.25, 0.5, 0.0, 0.0, true } };
    store().addNote (curved);
    store().addNote (makeNote (50, 0.0, 0.5));
    // The loop end lives in the view state and the loop count on the processor; the export has to
    // gather both.
    editViewState (processor, [] (ViewState& v) { v.loop.endBeat = 12.0; });
    editViewState (processor, [] (ViewState& v) { v.loop.endManual = true; });
    processor.loopCount = 2.0;

    ASSERT_TRUE (commands->writeMpeFile (folder.getChildFile ("take")));
    const auto read = readMpeJsonFile (folder.getChildFile ("take.mpe"));
    ASSERT_TRUE (read.error.isEmpty()) << read.error;

    const auto stored = store().getNotes();
    EXPECT_EQ (keysOf (stored), keysOf (read.notes));
    ASSERT_EQ (stored.size(), read.notes.size());
    // Compares by position, so the file has to keep the notes in the order of the store.
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ (stored[i].pitchPoints.size(), read.notes[i].pitchPoints.size());
    EXPECT_DOUBLE_EQ (12.0, read.loop.loopEndBeat);
    EXPECT_TRUE (read.loop.loopEndManual);
    EXPECT_DOUBLE_EQ (2.0, read.loop.loopCount);
    EXPECT_TRUE (messages.empty());
}

TEST_F (FileCommandsTest, FailedExportsAreReportedAndNeverCountAsDone)
{
    setNotes (documentNotes);
    const auto blockedMid = folder.getChildFile ("blocked.mid");
    const auto blockedMpe = folder.getChildFile ("blocked.mpe");
    // Folders with content in the targets' places cannot be replaced by files.
    for (const auto& blocked : { blockedMid, blockedMpe })
    {
        ASSERT_TRUE (blocked.createDirectory().wasOk());
        // As with saving a document, the folder must not be empty, or it could be removed to make
        // room.
        ASSERT_TRUE (blocked.getChildFile ("keep.txt").replaceWithText ("kept"));
    }

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> run;
        // Names without an extension and names that already have one are both covered, as the
        // missing folder and the blocked target show.
        juce::File chosen;
        juce::String title, message;
    };
    const auto missing = folder.getChildFile ("missing");
    const Case cases[] = {
        { "midi into a missing folder", [this] (auto& f) { return commands->saveExportedMidi (f); },
          missing.getChildFile ("a"), "Export MIDI", "Failed to export MIDI to:\n" },
        { "midi over a folder", [this] (auto& f) { return commands->saveExportedMidi (f); },
          blockedMid, "Export MIDI", "Failed to export MIDI to:\n" },
        { "mpe into a missing folder", [this] (auto& f) { return commands->writeMpeFile (f); },
          missing.getChildFile ("a"), "Export MPE", "Failed to export MPE to:\n" },
        { "mpe over a folder", [this] (auto& f) { return commands->writeMpeFile (f); },
          blockedMpe, "Export MPE", "Failed to export MPE to:\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        messages.clear();
        // A failure has to come back as false as well as in the message, so that no caller takes
        // the export for done.
        EXPECT_FALSE (c.run (c.chosen));

        // The title tells the two exports apart, and with it the extension the command will have
        // put on the name.
        const auto target = withSaveExtension (c.chosen, c.title == "Export MIDI" ? ".mid" : ".mpe");
        EXPECT_FALSE (target.existsAsFile());
        ASSERT_EQ (1u, messages.size());
        EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, messages[0].icon);
        EXPECT_EQ (c.title, messages[0].title);
        EXPECT_EQ (c.message + target.getFullPathName(), messages[0].message);
    }
}

//==============================================================================
// Each save-type command settles the name's extension first and asks before replacing the file
// of that name: saving as "song.mid" must never silently replace an existing "song.kq".
TEST_F (FileCommandsTest, ReplacingAFileIsAskedAboutTheFileThatWouldBeReplaced)
{
    setNotes (documentNotes);

    struct Case
    {
        const char* name;
        std::function<bool (EditorFileCommands&, const juce::File&)> run;
        const char* extension;
        const char* otherExtension; // a file the chosen name names as typed
    };
    const Case cases[] = {
        { "save quarlo", [] (auto& c, auto& f) { return c.writeQuarloFile (f); }, ".kq", ".mid" },
        { "export midi", [] (auto& c, auto& f) { return c.saveExportedMidi (f); }, ".mid", ".kq" },
        { "export mpe", [] (auto& c, auto& f) { return c.writeMpeFile (f); }, ".mpe", ".json" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Two files with the same stem: choosing the one with the other extension leads to the
        // target's name, which also exists.
        const auto target = folder.getChildFile (juce::String ("song") + c.extension);
        const auto typed = folder.getChildFile (juce::String ("song") + c.otherExtension);
        ASSERT_TRUE (target.replaceWithText ("old target"));
        ASSERT_TRUE (typed.replaceWithText ("old typed"));
        // Emptied for each case, so the indexes 0 and 1 below mean this command's first and second
        // question.
        questions.clear();

        // Asked about the file that would be replaced, not the name as typed; nothing written yet.
        EXPECT_FALSE (c.run (*commands, typed));
        // Exactly one question: the chooser leaves the asking to the command, so the user is not
        // asked twice.
        ASSERT_EQ (1u, questions.size());
        const auto& question = questions[0].message;
        EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, question.icon);
        EXPECT_EQ (juce::String ("File already exists"), question.title);
        EXPECT_EQ ("There's already a file called: " + target.getFullPathName()
                       + "\n\nAre you sure you want to overwrite it?",
                   question.message);
        EXPECT_EQ (juce::String ("Overwrite"), question.firstButton);
        EXPECT_EQ (juce::String ("Cancel"), question.secondButton);
        EXPECT_EQ (&editor, questions[0].parent);
        // Up to the answer the file still has its old content.
        EXPECT_EQ (juce::String ("old target"), target.loadFileAsString());

        // Cancel keeps the file.
        questions[0].answer (0);
        EXPECT_EQ (juce::String ("old target"), target.loadFileAsString());

        // Overwrite replaces it; the file named as typed is never touched.
        EXPECT_FALSE (c.run (*commands, typed));
        ASSERT_EQ (2u, questions.size());
        // The write happens inside this call, from the answer's callback.
        questions[1].answer (1);
        // The test asks only for new, non-empty content; the export and save tests check what is
        // in it.
        EXPECT_NE (juce::String ("old target"), target.loadFileAsString());
        EXPECT_GT (target.getSize(), 0);
        EXPECT_EQ (juce::String ("old typed"), typed.loadFileAsString());

        // A name that replaces nothing is written at once, without a question.
        EXPECT_TRUE (c.run (*commands, folder.getChildFile ("fresh")));
        EXPECT_TRUE (folder.getChildFile (juce::String ("fresh") + c.extension).existsAsFile());
        EXPECT_EQ (2u, questions.size());
    }
    EXPECT_TRUE (messages.empty());

    // An answer that comes after the commands are gone writes nothing.
    const auto target = folder.getChildFile ("late.kq");
    ASSERT_TRUE (target.replaceWithText ("old"));
    questions.clear();
    EXPECT_FALSE (commands->writeQuarloFile (target));
    ASSERT_EQ (1u, questions.size());
    // The recorded answer outlives the commands, so it has to notice that they are gone before it
    // uses them.
    commands.reset();
    questions[0].answer (1);
    EXPECT_EQ (juce::String ("old"), target.loadFileAsString());
}

//==============================================================================
TEST_F (FileCommandsTest, ChosenFilesReachTheirCommandsAndCancelDoesNothing)
{
    setNotes (documentNotes);

    struct Case
    {
        std::function<void (EditorFileCommands&)> run;
        const char* chosenName;
        // The name expected on disk: "take.xml" shows that a foreign extension is replaced on the
        // way through the chooser too.
        const char* writtenName;
    };
    const Case cases[] = {
        { [] (auto& c) { c.saveQuarlo(); }, "doc", "doc.kq" },
        { [] (auto& c) { c.exportMidiFile(); }, "clip", "clip.mid" },
        { [] (auto& c) { c.exportMpeFile(); }, "take.xml", "take.mpe" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.writtenName);
        // launches is emptied once per case, so index 0 is the cancelled chooser and index 1 the
        // one that gets a name.
        launches.clear();
        c.run (*commands);
        ASSERT_EQ (1u, launches.size());
        launches[0].choose (juce::File()); // cancelled
        // The count covers folders and files, so not even a partly written file may be left.
        EXPECT_EQ (0, folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories));

        c.run (*commands);
        ASSERT_EQ (2u, launches.size());
        launches[1].choose (folder.getChildFile (c.chosenName));
        EXPECT_TRUE (folder.getChildFile (c.writtenName).existsAsFile());
        // Starts the next case with an empty folder, which the count of zero after cancelling
        // depends on.
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    // Open through the chooser, after cancelling once.
    ASSERT_TRUE (commands->writeQuarloFile (folder.getChildFile ("doc.kq")));
    // Emptied after the save, so notes that appear later can only have come from the opened file.
    setNotes ({});
    launches.clear();
    commands->openQuarlo();
    launches[0].choose (juce::File());
    EXPECT_TRUE (store().getNotes().empty());
    // A cancelled open pushes no undo step.
    EXPECT_FALSE (store().canUndo());
    commands->openQuarlo();
    launches[1].choose (folder.getChildFile ("doc.kq"));
    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
    EXPECT_TRUE (messages.empty());
}

TEST_F (FileCommandsTest, OnlyTheNewestChooserOfASlotIsActedOn)
{
    const auto midi = folder.getChildFile ("clip.mid");
    writeMidiFile (midi, { { 60, 0.0, 1.0 } });
    setNotes (documentNotes);

    commands->importNotes();
    // Both commands keep their chooser in the open slot, so the second displaces the first, whose
    // callback may still arrive.
    commands->openQuarlo(); // replaces the import chooser in the open slot
    commands->exportMidiFile(); // the save slot is separate
    ASSERT_EQ (3u, launches.size());

    // The late choice for the displaced import is dropped: no notes change and no undo step
    // appears, although the file is a good one.
    launches[0].choose (midi);
    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
    EXPECT_FALSE (store().canUndo());

    // Opening choosers in one slot does not cancel the other, so the export still goes through.
    launches[2].choose (folder.getChildFile ("out"));
    EXPECT_TRUE (folder.getChildFile ("out.mid").existsAsFile());
}

TEST_F (FileCommandsTest, ResultsArrivingAfterTheCommandsAreGoneAreIgnored)
{
    const auto midi = folder.getChildFile ("clip.mid");
    writeMidiFile (midi, { { 60, 0.0, 1.0 } });
    setNotes (documentNotes);

    // Leaves two callbacks outstanding, one from the chooser and one from the question; each would
    // replace or clear the notes if it still took effect.
    commands->importNotes();
    commands->newWorkspace();
    ASSERT_EQ (1u, launches.size());
    ASSERT_EQ (1u, questions.size());

    commands.reset(); // the editor closed while the chooser and the question were open
    launches[0].choose (midi);
    questions[0].answer (1);

    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
    // No undo step either, so nothing started and then stopped halfway.
    EXPECT_FALSE (store().canUndo());
}

TEST_F (FileCommandsTest, ClosingWhileTheRealDialogsAreOpenIsSafe)
{
    SKIP_WITHOUT_DISPLAY();

    // The framework's own chooser, question box and message box, really shown.
    auto owned = std::make_unique<EditorFileCommands> (processor, pianoRoll, editor);

    // These commands were made without captureDialogs, so they use their own hooks and show real
    // windows.
    owned->importNotes();
    owned->newWorkspace();
    owned->writeQuarloFile (folder.getChildFile ("missing").getChildFile ("x")); // reports a failure
    // Lets the windows really appear; otherwise there would be little to close.
    pumpMessages (200);

    // Set after the dialogs are up, so a late import or a late new workspace would be seen as lost
    // notes.
    setNotes (documentNotes);
    // The commands go first and the dialogs are cancelled afterwards, so the results arrive when
    // their owner no longer exists.
    owned.reset();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpMessages (200);

    EXPECT_EQ (keysOf (documentNotes), keysOf (store().getNotes()));
    EXPECT_FALSE (store().canUndo());
}

//==============================================================================
TEST_F (FileCommandsTest, AudioScanAsksWithTheFileNameAndStartsOnlyOnScan)
{
    commands->chooseAudioForScan();
    ASSERT_EQ (1u, launches.size());
    EXPECT_EQ (juce::String ("Import Audio for Scan"), launches[0].setup.title);
    // The chooser is in neither slot, so it neither displaces a document chooser nor is displaced
    // by one.
    EXPECT_EQ (nullptr, commands->openChooser) << "the audio chooser keeps itself, in no slot";
    EXPECT_EQ (nullptr, commands->saveChooser);

    // A cancelled chooser, a missing file or a folder asks nothing.
    launches[0].choose (juce::File());
    // The same recorded callback can be run several times; each call stands for another outcome of
    // the chooser.
    launches[0].choose (folder.getChildFile ("missing.wav"));
    launches[0].choose (folder);
    EXPECT_TRUE (questions.empty());

    // A file that is no audio the program reads says so, and asks nothing.
    const auto notAudio = folder.getChildFile ("noise.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not really audio"));
    // The file is tried before the question is put, so the user is not asked to confirm a scan
    // that cannot start.
    launches[0].choose (notAudio);
    EXPECT_TRUE (questions.empty());
    ASSERT_EQ (1u, messages.size());
    EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, messages[0].icon);
    EXPECT_EQ (juce::String ("Import Audio"), messages[0].title);
    EXPECT_EQ ("Could not read this audio file: " + notAudio.getFullPathName(), messages[0].message);

    const auto audio = folder.getChildFile ("loop.wav");
    {
        juce::AudioBuffer<float> tone (1, 4410);
        // A step of 0.0627 radians per sample at 44.1 kHz is 0.0627 * 44100 / 6.2832, about 440
        // Hz. The 4410 samples last a tenth of a second.
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.0627f));
        std::unique_ptr<juce::OutputStream> stream (audio.createOutputStream());
        ASSERT_NE (nullptr, stream);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (nullptr, writer);
        // On success the writer owns the stream and deletes it, so the smart pointer has to let
        // go; on failure it would still own it, which is why this comes after the null check.
        stream.release();
        // Writer and stream are closed at the end of this block, which completes the file before
        // it is chosen below.
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    // The scan is also expected to start when the processor's tempo is zero.
    processor.currentBpm = 0.0;
    launches[0].choose (audio);

    ASSERT_EQ (1u, questions.size());
    EXPECT_EQ (juce::MessageBoxIconType::InfoIcon, questions[0].message.icon);
    EXPECT_EQ (juce::String ("Scan Audio"), questions[0].message.title);
    EXPECT_EQ (juce::String ("This will analyze the audio file and visually map its frequencies onto the piano roll "
                             "as a spectrogram overlay.\n\n"
                             "The scan may take a moment and could cause brief lag while processing.\n\n"
                             "File: loop.wav"),
               questions[0].message.message);
    EXPECT_EQ (juce::String ("Scan"), questions[0].message.firstButton);
    EXPECT_EQ (juce::String ("Cancel"), questions[0].message.secondButton);
    EXPECT_EQ (&editor, questions[0].parent);

    // Stopped by hand, so a timer found running after the second answer must have been started by
    // the scan.
    pianoRoll.stopTimer();
    questions[0].answer (0);
    EXPECT_FALSE (pianoRoll.isTimerRunning()) << "Cancel starts nothing";

    questions[0].answer (1);
    EXPECT_TRUE (pianoRoll.isTimerRunning());
    EXPECT_EQ (100, pianoRoll.getTimerInterval());
    // Ends the analysis that the answer started, since the test does not wait for it.
    soundEngines (processor).referenceAudio.cancelAnalysis();
}

// An MP3 file is offered for a scan like any other audio file and is read whole by the analysis.
TEST_F (FileCommandsTest, AnMp3FileIsScanned)
{
    // Taken from the source tree through a path set by the build, so the test does not depend on
    // the working directory.
    const auto mp3 = juce::File (KESTRELUNE_SOURCE_DIR).getChildFile ("tests/sound/data/a440.mp3");
    ASSERT_TRUE (mp3.existsAsFile());

    commands->chooseAudioForScan();
    ASSERT_EQ (1u, launches.size());
    launches[0].choose (mp3);
    EXPECT_TRUE (messages.empty());
    ASSERT_EQ (1u, questions.size());
    EXPECT_TRUE (questions[0].message.message.endsWith ("File: a440.mp3"));

    auto& reference = soundEngines (processor).referenceAudio;
    questions[0].answer (1);
    // The analysis runs while messages are pumped. The count puts an upper limit on the wait, and
    // the assertion after the loop reports an analysis that never finishes.
    for (int i = 0; i < 2000 && reference.isAnalyzing(); ++i)
        pumpMessages (10);
    ASSERT_FALSE (reference.isAnalyzing());

    // Half a second at 44.1 kHz, and a spectrogram whose loudest note is the tone's.
    EXPECT_GE (reference.getNumSamples(), 22050);
    ASSERT_TRUE (reference.hasSpectrogram());
    const auto frames = reference.getSpectrogramFrames();
    // A frame from the middle stays clear of the start and end of the sound.
    const auto& middle = frames[frames.size() / 2].levels;
    // The position of the largest level is the MIDI note number; 69 is the A at 440 Hz.
    EXPECT_EQ (std::max_element (std::begin (middle), std::end (middle)) - std::begin (middle), 69);
}

TEST_F (FileCommandsTest, OverlayPictureIsLaidAtTheViewAndClearedAgain)
{
    commands->chooseOverlayImage();
    ASSERT_EQ (1u, launches.size());
    EXPECT_EQ (juce::String ("Import Image for Overlay"), launches[0].setup.title);
    EXPECT_EQ (nullptr, commands->openChooser);

    juce::Image picture (juce::Image::ARGB, 40, 20, true);
    // One red pixel on an otherwise transparent picture shows later that this very picture was
    // decoded, not just one of the same size.
    picture.setPixelAt (3, 4, juce::Colours::red);
    const auto png = folder.getChildFile ("trace.png");
    {
        // In a block of its own, so the file is complete and closed before it is imported.
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
    const auto notAPicture = folder.getChildFile ("fake.png");
    ASSERT_TRUE (notAPicture.replaceWithText ("no pixels here"));

    pianoRoll.view.scrollBeat = 12.5f;
    pianoRoll.view.horizontalZoom = 3.0f;
    pianoRoll.view.verticalZoom = 7.0f;
    // The overlay settings are moved off their starting values first, so the checks below show
    // which ones an import resets and which it leaves alone.
    pianoRoll.imageOverlay.overlayLocked = false;
    pianoRoll.imageOverlay.overlayOpacity = 0.9f;
    pianoRoll.imageOverlay.overlayScaleW = 2.0f;
    pianoRoll.imageOverlay.overlayFrames.resize (3); // an earlier animation

    // A file that is no picture fails before anything is replaced: the three frames of the earlier
    // animation are still there.
    EXPECT_FALSE (commands->importOverlayImage (notAPicture));
    EXPECT_FALSE (pianoRoll.imageOverlay.overlayShown);
    EXPECT_EQ (3u, pianoRoll.imageOverlay.overlayFrames.size());

    launches[0].choose (png);
    EXPECT_TRUE (pianoRoll.imageOverlay.overlayShown);
    EXPECT_EQ (40, pianoRoll.imageOverlay.overlayImage.getWidth());
    EXPECT_EQ (juce::Colours::red, pianoRoll.imageOverlay.overlayImage.getPixelAt (3, 4));
    EXPECT_TRUE (pianoRoll.imageOverlay.overlayFrames.empty());
    // The picture is laid where the view is: its beat is the current scroll position, and its note
    // is 60.
    EXPECT_FLOAT_EQ (12.5f, pianoRoll.imageOverlay.overlayAnchorBeat);
    EXPECT_FLOAT_EQ (60.0f, pianoRoll.imageOverlay.overlayAnchorNote);
    EXPECT_FLOAT_EQ (1.0f, pianoRoll.imageOverlay.overlayScaleW);
    EXPECT_FLOAT_EQ (1.0f, pianoRoll.imageOverlay.overlayScaleH);
    // Scale and opacity start afresh with each picture: 2.0 goes back to 1.0 and 0.9 to 0.5.
    EXPECT_FLOAT_EQ (0.5f, pianoRoll.imageOverlay.overlayOpacity);
    // Both zoom factors at the time of the import are remembered with the overlay, taken from the
    // 3.0 and 7.0 set in the view above.
    EXPECT_FLOAT_EQ (3.0f, pianoRoll.imageOverlay.overlayBaseHorizontalZoom);
    EXPECT_FLOAT_EQ (7.0f, pianoRoll.imageOverlay.overlayBaseVerticalZoom);
    EXPECT_FALSE (pianoRoll.imageOverlay.overlayLocked) << "the lock keeps its value";

    // Stands for a panel that was on screen. Its area has to go with the picture, or clicks there
    // would still find it.
    pianoRoll.hitBoxes.imagePanel = { 10.0f, 10.0f, 100.0f, 50.0f };
    pianoRoll.imageOverlay.overlayFrames.resize (2);
    commands->clearOverlayImage();
    EXPECT_FALSE (pianoRoll.imageOverlay.overlayShown);
    EXPECT_FALSE (pianoRoll.imageOverlay.overlayImage.isValid());
    EXPECT_TRUE (pianoRoll.hitBoxes.imagePanel.isEmpty());
    // Checked separately, because a rectangle without size counts as empty wherever it lies.
    EXPECT_EQ (juce::Point<float>(), pianoRoll.hitBoxes.imagePanel.getPosition());
    EXPECT_TRUE (pianoRoll.imageOverlay.overlayFrames.empty()) << "clearing drops an animation with its picture";
}

// A cut-short PNG once crashed inside the system's PNG library.
TEST_F (FileCommandsTest, DamagedPicturesAreReportedAndLeaveTheOverlayAlone)
{
    juce::Image picture (juce::Image::ARGB, 40, 20, true);
    // A fixed seed gives the same picture on each run, and random pixels hardly compress, which
    // keeps the encoded files long enough to be cut.
    juce::Random random (5);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) 255));

    // Encodes the picture in the given format. The check inside is a non-fatal one because a fatal
    // assertion returns without a value, which a function with a result cannot do.
    const auto bytesOf = [&picture] (juce::ImageFileFormat&& format)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (format.writeImageToStream (picture, out));
        return out.getMemoryBlock();
    };
    const auto png = bytesOf (juce::PNGImageFormat());
    const auto jpeg = bytesOf (juce::JPEGImageFormat());
    // Makes sure that the first 95 bytes used below are really only a part of the file.
    ASSERT_GT (png.getSize(), 200u);

    const auto good = folder.getChildFile ("good.png");
    ASSERT_TRUE (good.replaceWithData (png.getData(), png.getSize()));
    // A good picture has to be showing first, so there is something that a failed import could
    // spoil.
    ASSERT_TRUE (commands->importOverlayImage (good));
    ASSERT_TRUE (messages.empty());
    // Copying a juce::Image shares its pixels, and comparing two of them asks whether they share
    // the same data, so the later check means the very same picture and not one that looks alike.
    const auto shown = pianoRoll.imageOverlay.overlayImage;
    // A successful import sets the opacity to 0.5, so a value still at 0.8 shows that no reset
    // took place.
    pianoRoll.imageOverlay.overlayOpacity = 0.8f;

    struct Case { const char* name; juce::MemoryBlock bytes; };
    // Two real files cut short and two plain texts, one of which begins like a GIF. The sizes 21
    // and 14 are the lengths of the texts without their closing zero.
    const Case cases[] = {
        { "cut.png", juce::MemoryBlock (png.getData(), 95) },
        { "cut.jpg", juce::MemoryBlock (jpeg.getData(), jpeg.getSize() / 2) },
        { "words.gif", juce::MemoryBlock ("GIF89a but not really", 21) },
        { "text.bmp", juce::MemoryBlock ("no pixels here", 14) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        messages.clear();
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // Each failure is followed by the next on the same overlay, so damage done by one case
        // would show in the ones after it too.
        EXPECT_FALSE (commands->importOverlayImage (file));
        ASSERT_EQ (1u, messages.size());
        EXPECT_EQ (juce::MessageBoxIconType::WarningIcon, messages[0].icon);
        EXPECT_EQ ("Could not read this picture: " + file.getFullPathName(), messages[0].message);

        EXPECT_TRUE (pianoRoll.imageOverlay.overlayShown);
        EXPECT_TRUE (pianoRoll.imageOverlay.overlayImage == shown) << "the picture shown stays";
        EXPECT_FLOAT_EQ (0.8f, pianoRoll.imageOverlay.overlayOpacity);
    }
}
