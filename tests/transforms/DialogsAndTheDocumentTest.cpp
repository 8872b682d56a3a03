#include "tests/transforms/DialogCases.h"

#include "generators/JoinSettingsDialog.h"
#include "formats/MpeJsonFile.h"

// What the generator dialogs leave of the document while they are open: a save stores the notes
// as Cancel would leave them, a replaced document takes nothing of the old one, a note deleted or
// moved meanwhile stays as the user left it, and no undo or redo step holds a preview. Driven as
// a user does: the roll's keys and menus, the dialogs' own controls, the editor's file commands
// and the processor's state calls.
namespace
{
using namespace dialogcases;

bool allSelectedNotesExist (const TransformWorld& w)
{
    std::set<int> held;
    for (const auto& n : w.store.getNotes())
        held.insert (n.id);
    const auto& s = w.roll->selection;
    for (const int id : s.selectedNoteIds)
        if (held.count (id) == 0)
            return false;
    return s.selectedNoteId < 0 || held.count (s.selectedNoteId) != 0;
}

//==============================================================================
// Save while a dialog is open: the host's save and File > Save store the document as Cancel
// would leave it; the dialog stays open with its preview in the store.
struct SavePath
{
    const char* name;
    std::function<NoteList (DocumentWorld&)> save;
};

const SavePath savePaths[] = {
    { "HostSave", [] (DocumentWorld& w) { return savedByTheHost (w); } },
    { "FileSave", [] (DocumentWorld& w)
      {
          const auto file = juce::File::createTempFile (".kq");
          EXPECT_TRUE (w.commands->writeQuarloFile (file));
          juce::MemoryBlock block;
          file.loadFileAsData (block);
          file.deleteFile();
          return notesOfState (block);
      } },
};

class SaveWhileOpen : public ::testing::TestWithParam<std::tuple<const DialogCase*, const SavePath*>>
{
};

TEST_P (SaveWhileOpen, StoresTheDocumentAsCancelWouldLeaveIt)
{
    const auto& [dialog, path] = GetParam();
    DocumentWorld w;
    dialog->setUp (w);
    const auto document = savedByTheHost (w);
    ASSERT_FALSE (document.empty());

    openAndPreview (*dialog, w);
    const auto previewed = w.store.getNotes();
    ASSERT_FALSE (sameNotes (byPlace (previewed), document)) << "the preview is in the store";

    EXPECT_TRUE (sameNotes (path->save (w), document));
    EXPECT_TRUE (dialog->isOpen (w)) << "the dialog stays open";
    EXPECT_TRUE (sameNotes (w.store.getNotes(), previewed, CompareIds::yes)) << "with its preview";
}

const DialogCase* const everyDialog[] = { &arpeggio(), &unison(), &ramp(), &strum(), &chop(), &rhythmGate(), &simplify(),
                                          &pitchLfo(), &expressionLfo() };

std::vector<const SavePath*> everySavePath()
{
    std::vector<const SavePath*> all;
    for (const auto& p : savePaths)
        all.push_back (&p);
    return all;
}

std::string saveCaseName (const ::testing::TestParamInfo<SaveWhileOpen::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + std::get<1> (info.param)->name;
}

INSTANTIATE_TEST_SUITE_P (Dialogs, SaveWhileOpen,
                          ::testing::Combine (::testing::ValuesIn (everyDialog), ::testing::ValuesIn (everySavePath())),
                          saveCaseName);

//==============================================================================
// A document replaced while a dialog is open (File > New, Open, Import, a dropped file, the
// host's restore): whatever the user does with the dialog before the roll notices, nothing of
// the old document reaches the new one, the dialog closes, and the replacement's undo step holds
// the old document as it was before the dialog. (The roll's selection after a replacement is
// not looked at here: forgetting the old notes is the replacement's business, not the dialog's.)
struct Replacement
{
    const char* name;
    std::function<void (DocumentWorld&, const juce::File& folder)> replace;
    bool takesAStep;
    bool empties = false; // a new workspace has no notes
};

// The document that replaces the old one: two notes nothing in the old one has.
NoteList otherDocument() { return { makeNote (40, 0, 1), makeNote (45, 2, 1) }; }

juce::File otherNotesFile (const juce::File& folder)
{
    const auto file = folder.getChildFile ("other.mpe");
    EXPECT_TRUE (writeMpeJsonFile (file, otherDocument(), {}).wasOk());
    return file;
}

juce::MemoryBlock otherState()
{
    KestreluneAudioProcessor other;
    for (const auto& n : otherDocument())
        other.noteStore.addNote (n);
    juce::MemoryBlock block;
    other.getStateInformation (block);
    return block;
}

const Replacement replacements[] = {
    { "New", [] (DocumentWorld& w, const juce::File&) { w.commands->newWorkspace(); }, true, true },
    { "Open", [] (DocumentWorld& w, const juce::File& folder)
      {
          const auto file = folder.getChildFile ("other.kq");
          const auto block = otherState();
          file.replaceWithData (block.getData(), block.getSize());
          EXPECT_TRUE (w.commands->loadQuarloFile (file));
      },
      true },
    { "Import", [] (DocumentWorld& w, const juce::File& folder) { EXPECT_TRUE (w.commands->importNotesFromFile (otherNotesFile (folder))); }, true },
    { "Drop", [] (DocumentWorld& w, const juce::File& folder)
      { w.roll->filesDropped (juce::StringArray { otherNotesFile (folder).getFullPathName() }, 100, 100); },
      true },
    { "HostRestore", [] (DocumentWorld& w, const juce::File&)
      {
          const auto block = otherState();
          w.processor.setStateInformation (block.getData(), (int) block.getSize());
      },
      false },
};

// What the user does with the dialog right after the replacement, before the roll has noticed it.
enum class Afterwards { nothing, turn, cancel, apply };

class ReplacedWhileOpen : public ::testing::TestWithParam<std::tuple<const DialogCase*, const Replacement*, Afterwards>>
{
protected:
    juce::TemporaryFile folderHolder;
};

TEST_P (ReplacedWhileOpen, TakesNothingOfTheOldDocumentIn)
{
    const auto& [dialog, replacement, afterwards] = GetParam();
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    DocumentWorld w;
    dialog->setUp (w);
    const auto before = byId (w.store.getNotes());
    openAndPreview (*dialog, w);

    replacement->replace (w, folder);
    switch (afterwards)
    {
        case Afterwards::nothing: break;
        case Afterwards::turn: dialog->turn (w); break;
        case Afterwards::cancel: dialog->cancel (w); break;
        case Afterwards::apply: dialog->apply (w); break;
    }
    w.paintFrame();
    drainMessages();

    EXPECT_EQ (keysOf (w.store.getNotes()), keysOf (replacement->empties ? NoteList {} : otherDocument()))
        << "only the new document's notes";
    EXPECT_FALSE (dialog->isOpen (w));

    if (replacement->takesAStep)
    {
        w.roll->undo();
        EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), before, CompareIds::yes)) << "the old document without the preview";
    }
    folder.deleteRecursively();
}


std::vector<const Replacement*> everyReplacement()
{
    std::vector<const Replacement*> all;
    for (const auto& r : replacements)
        all.push_back (&r);
    return all;
}

std::string replacedCaseName (const ::testing::TestParamInfo<ReplacedWhileOpen::ParamType>& info)
{
    const char* const afterwards[] = { "Nothing", "Turn", "Cancel", "Apply" };
    return std::string (std::get<0> (info.param)->name) + std::get<1> (info.param)->name + afterwards[(int) std::get<2> (info.param)];
}

INSTANTIATE_TEST_SUITE_P (Dialogs, ReplacedWhileOpen,
                          ::testing::Combine (::testing::ValuesIn (everyDialog), ::testing::ValuesIn (everyReplacement()),
                                              ::testing::Values (Afterwards::nothing, Afterwards::turn, Afterwards::cancel,
                                                                 Afterwards::apply)),
                          replacedCaseName);

//==============================================================================
// A note the dialog works on, pressed by the user while the dialog is open to delete it or move
// it: the press closes the dialog as Cancel before anything is edited, and the edit works on the
// note as the document keeps it. The preview is not the user's to build on.
enum class Edit { deleteNote, moveNote };

struct EditedCase
{
    const DialogCase* dialog;
    int editedPitch; // the note of the dialog's notes the user edits
    Edit edit;
};

class EditedWhileOpen : public ::testing::TestWithParam<EditedCase>
{
};

TEST_P (EditedWhileOpen, ThePressCancelsTheDialogAndTheEditWorksOnTheDocument)
{
    const auto& c = GetParam();
    TransformWorld w;
    c.dialog->setUp (w);
    const auto notesBefore = byId (w.store.getNotes());
    const auto original = *std::find_if (notesBefore.begin(), notesBefore.end(),
                                         [&c] (const NoteData& n) { return n.noteNumber == c.editedPitch; });
    openAndPreview (*c.dialog, w);
    // The note's line where it lies furthest from its points, as shown now: a press there takes
    // the note, not a point.
    const auto middleOf = [&w, &original]
    {
        const auto n = *w.store.findNote (original.id);
        double t = 0.5, widest = 0.0;
        for (size_t i = 0; i + 1 < n.pitchPoints.size(); ++i)
            if (n.pitchPoints[i + 1].time - n.pitchPoints[i].time > widest)
            {
                widest = n.pitchPoints[i + 1].time - n.pitchPoints[i].time;
                t = 0.5 * (n.pitchPoints[i].time + n.pitchPoints[i + 1].time);
            }
        return spot (n.startBeat + n.lengthBeats * t, n.noteNumber + n.pitchOffsetAt (t));
    };

    // The user deselects all and clicks the note as the preview shows it: the dialog closes as
    // Cancel, and the document shows again.
    w.key ('d', ctrl);
    w.pressAt (middleOf());
    w.releaseAt (middleOf());
    drainMessages();
    EXPECT_FALSE (c.dialog->isOpen (w));
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), notesBefore, CompareIds::yes)) << "the document, as Cancel leaves it";

    // Then the note alone is selected, and the Delete key deletes it or the Select tool drags it
    // two beats later and a semitone up.
    w.select ({ original.id });
    if (c.edit == Edit::deleteNote)
    {
        ASSERT_TRUE (w.key (juce::KeyPress::deleteKey));
        EXPECT_EQ (w.store.findNote (original.id), nullptr) << "deleted";
        EXPECT_EQ (w.store.getNotes().size(), notesBefore.size() - 1);
        return;
    }
    w.key ('e');
    const auto middle = middleOf();
    w.pressAt (middle);
    w.dragTo (middle + juce::Point<float> (60.0f, -20.0f));
    w.dragTo (middle + juce::Point<float> (120.0f, -20.0f));
    w.releaseAt (middle + juce::Point<float> (120.0f, -20.0f));
    const auto after = w.store.findNote (original.id);
    ASSERT_NE (after, nullptr);
    auto expected = original;
    expected.noteNumber += 1;
    expected.startBeat += 2.0;
    EXPECT_TRUE (sameNote (*after, expected, CompareIds::yes)) << "moved from where the document keeps it, and otherwise as it was";
}

std::vector<EditedCase> editedCases()
{
    std::vector<EditedCase> cases;
    for (const auto edit : { Edit::deleteNote, Edit::moveNote })
    {
        cases.push_back ({ &ramp(), 60, edit });
        cases.push_back ({ &strum(), 64, edit });
        cases.push_back ({ &simplify(), 60, edit });
    }
    return cases;
}

std::string editedCaseName (const ::testing::TestParamInfo<EditedCase>& info)
{
    return std::string (info.param.dialog->name) + (info.param.edit == Edit::deleteNote ? "Deleted" : "Moved");
}

INSTANTIATE_TEST_SUITE_P (Dialogs, EditedWhileOpen, ::testing::ValuesIn (editedCases()), editedCaseName);

//==============================================================================
// Another note dragged while a dialog is open: neither that edit's undo step nor the redo step
// holds the preview, whether the dialog was cancelled before the undo or the undo (key, toolbar
// button or File menu) cancelled it.
enum class UndoWay { cancelThenKey, key, toolbar, fileMenu };

class AnotherEditThenUndo : public ::testing::TestWithParam<std::tuple<const DialogCase*, UndoWay>>
{
};

TEST_P (AnotherEditThenUndo, NoStepHoldsThePreview)
{
    const auto& [dialog, way] = GetParam();
    DocumentWorld w;
    dialog->setUp (w);
    const int other = w.add (makeNote (66, 12, 1));
    const auto before = byId (w.store.getNotes());
    openAndPreview (*dialog, w);

    w.pressAt (spot (12.5, 66));
    w.dragTo (spot (13.5, 66));
    w.dragTo (spot (14.5, 66));
    w.releaseAt (spot (14.5, 66));
    auto afterEdit = before;
    for (auto& n : afterEdit)
        if (n.id == other)
            n = *w.store.findNote (other);
    ASSERT_GT (w.store.findNote (other)->startBeat, 13.0);

    switch (way)
    {
        case UndoWay::cancelThenKey:
            dialog->cancel (w);
            drainMessages();
            EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), afterEdit, CompareIds::yes)) << "Cancel keeps the other edit";
            w.key ('z', ctrl);
            break;
        case UndoWay::key: w.key ('z', ctrl); break;
        case UndoWay::toolbar: w.roll->undo(); break;
        case UndoWay::fileMenu: w.commands->undo(); break;
    }
    w.paintFrame();
    drainMessages();
    EXPECT_FALSE (dialog->isOpen (w));
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), before, CompareIds::yes)) << "undo: the document before the other edit";
    EXPECT_TRUE (allSelectedNotesExist (w));

    w.key ('z', ctrl | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), afterEdit, CompareIds::yes)) << "redo: the other edit, no preview";
}

const char* undoWayName (UndoWay way)
{
    switch (way)
    {
        case UndoWay::cancelThenKey: return "CancelThenKey";
        case UndoWay::key: return "Key";
        case UndoWay::toolbar: return "Toolbar";
        case UndoWay::fileMenu: return "FileMenu";
    }
    return "";
}

std::string undoCaseName (const ::testing::TestParamInfo<AnotherEditThenUndo::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + undoWayName (std::get<1> (info.param));
}

INSTANTIATE_TEST_SUITE_P (Dialogs, AnotherEditThenUndo,
                          ::testing::Combine (::testing::ValuesIn (everyDialog),
                                              ::testing::Values (UndoWay::cancelThenKey, UndoWay::key, UndoWay::toolbar,
                                                                 UndoWay::fileMenu)),
                          undoCaseName);

//==============================================================================
// Unison asked for again while its dialog is open (the focus is then one of its voices) opens
// again on the note the voices were made from.
struct AskAgain
{
    const char* name;
    std::function<void (TransformWorld&)> ask;
};

const AskAgain askAgainWays[] = {
    { "Key", [] (TransformWorld& w) { w.key ('u'); } },
    { "MultiNoteMenu", [] (TransformWorld& w)
      {
          w.rightClick (spot (2.0, 60));
          w.choose (MultiNoteMenuItem::unison);
      } },
    { "ToolsMenu", [] (TransformWorld& w)
      {
          w.roll->openToolsMenu ({ 20.0f, 20.0f });
          w.choose (ToolsMenuItem::unison);
      } },
};

class UnisonAskedAgain : public ::testing::TestWithParam<AskAgain>
{
};

TEST_P (UnisonAskedAgain, OpensAgainOnTheSourceNote)
{
    TransformWorld w;
    const int source = w.add (makeNote (60, 1, 2));
    const int other = w.add (makeNote (72, 8, 1));
    w.select ({ source });
    w.key ('u');
    drainMessages();
    ASSERT_NE (w.transforms->unison.dialog(), nullptr);

    GetParam().ask (w);
    drainMessages();

    ASSERT_NE (w.transforms->unison.dialog(), nullptr) << "a unison dialog is open";
    std::vector<double> offsets;
    for (const auto& n : w.store.getNotes())
    {
        EXPECT_NE (n.id, source) << "the source stands out while the dialog is open";
        if (n.id == other)
            continue;
        EXPECT_EQ (n.noteNumber, 60);
        EXPECT_DOUBLE_EQ (n.startBeat, 1.0);
        offsets.push_back (n.pitchOffsetAt (0.5));
    }
    std::sort (offsets.begin(), offsets.end());
    ASSERT_EQ (offsets.size(), 3u) << "three voices of the source, not of a voice";
    EXPECT_NEAR (offsets[0], -2.0, 1.0e-9);
    EXPECT_NEAR (offsets[1], 0.0, 1.0e-9);
    EXPECT_NEAR (offsets[2], 2.0, 1.0e-9);

    press (w.transforms->unison.dialog()->cancelButton);
    EXPECT_NE (w.store.findNote (source), nullptr);
    EXPECT_EQ (w.store.getNotes().size(), 2u);
}

std::string askAgainName (const ::testing::TestParamInfo<AskAgain>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P (Ways, UnisonAskedAgain, ::testing::ValuesIn (askAgainWays), askAgainName);

//==============================================================================
// An undo (key, toolbar button or File menu) that takes notes away leaves none of them selected:
// after a join is undone the join settings dialog stays open and no removed note is selected;
// after a duplicate is undone the one note left is not offered "Tune".
struct UndoneEdit
{
    const char* name;
    std::function<void (DocumentWorld&)> act;
    std::function<void (DocumentWorld&)> check;
};

const UndoneEdit undoneEdits[] = {
    { "Join",
      [] (DocumentWorld& w)
      {
          addAndSelect (w, { makeNote (60, 0, 1), makeNote (64, 1, 1) });
          w.add (makeNote (67, 4, 1));
          w.key ('j', ctrl);
          ASSERT_NE (shown<JoinSettingsDialog> (w), nullptr);
          press (shown<JoinSettingsDialog> (w)->joinButton);
          ASSERT_EQ (w.store.getNotes().size(), 2u) << "joined";
      },
      [] (DocumentWorld& w)
      {
          EXPECT_EQ (w.store.getNotes().size(), 3u);
          EXPECT_NE (shown<JoinSettingsDialog> (w), nullptr) << "the join settings stay open";
      } },
    { "Duplicate",
      [] (DocumentWorld& w)
      {
          addAndSelect (w, { makeNote (60, 0, 1) });
          w.key ('b', ctrl);
          w.key ('a', ctrl);
          ASSERT_EQ (w.roll->selection.selectedNoteIds.size(), 2u);
      },
      [] (DocumentWorld& w)
      {
          w.menus.clear();
          w.rightClick (spot (0.5, 60));
          ASSERT_FALSE (w.menus.empty());
          for (const auto& row : w.menus.back().model)
              EXPECT_FALSE (row.text.startsWith ("Tune")) << row.text;
      } },
};

class SelectionAfterUndo : public ::testing::TestWithParam<std::tuple<const UndoneEdit*, UndoWay>>
{
};

TEST_P (SelectionAfterUndo, NamesNoNoteTheUndoTookAway)
{
    const auto& [edit, way] = GetParam();
    DocumentWorld w;
    edit->act (w);
    switch (way)
    {
        case UndoWay::toolbar: w.roll->undo(); break;
        case UndoWay::fileMenu: w.commands->undo(); break;
        default: w.key ('z', ctrl); break;
    }
    w.paintFrame();
    drainMessages();
    EXPECT_TRUE (allSelectedNotesExist (w));
    edit->check (w);
}

std::vector<const UndoneEdit*> everyUndoneEdit()
{
    std::vector<const UndoneEdit*> all;
    for (const auto& e : undoneEdits)
        all.push_back (&e);
    return all;
}

std::string undoneCaseName (const ::testing::TestParamInfo<SelectionAfterUndo::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + undoWayName (std::get<1> (info.param));
}

INSTANTIATE_TEST_SUITE_P (Edits, SelectionAfterUndo,
                          ::testing::Combine (::testing::ValuesIn (everyUndoneEdit()),
                                              ::testing::Values (UndoWay::key, UndoWay::toolbar, UndoWay::fileMenu)),
                          undoneCaseName);
} // namespace
