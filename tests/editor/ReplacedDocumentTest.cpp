#include "EditorTestSupport.h"

#include "formats/MpeJsonFile.h"
#include "tests/support/Points.h"
#include "tests/support/SelectedPoints.h"

#include <functional>
#include <ostream>

using editor_test::EditorFixture;

namespace
{
// Notes far from the first screen: a view that was not fitted to them misses some.
const NoteList newDocumentNotes { makeNote (62, 30.0, 2.0), makeNote (74, 60.0, 4.0), makeNote (68, 90.0, 1.0) };

class ReplacedDocument;

// One way a document takes the place of the notes, as the user or the host brings it about.
struct Replacement
{
    const char* name;
    std::function<void (ReplacedDocument&)> replace;
};

void PrintTo (const Replacement& r, std::ostream* os) { *os << r.name; }

class ReplacedDocument : public EditorFixture, public ::testing::WithParamInterface<Replacement>
{
public:
    void TearDown() override
    {
        folder.deleteRecursively();
        EditorFixture::TearDown();
    }

    // A key as the X11 key handler delivers it: its character, none while Ctrl is held.
    bool press (int keyCode, int mods = 0)
    {
        const auto text = (mods & juce::ModifierKeys::ctrlModifier) != 0 ? 0 : (juce::juce_wchar) keyCode;
        return roll().keyPressed (juce::KeyPress (keyCode, juce::ModifierKeys (mods), text));
    }

    // The saved state of a processor holding the new notes, as a host or a document keeps it.
    static juce::MemoryBlock stateWithNewNotes()
    {
        KestreluneAudioProcessor source;
        for (const auto& note : newDocumentNotes)
            source.noteStore.addNote (note);
        juce::MemoryBlock state;
        source.getStateInformation (state);
        return state;
    }

    juce::File fileIn (const juce::String& name)
    {
        folder.createDirectory();
        return folder.getChildFile (name);
    }

    // Whether the roll shows the whole of every note of the store.
    bool showsEveryNote()
    {
        const auto area = roll().getNoteAreaBounds();
        for (const auto& note : processor->noteStore.getNotes())
        {
            const auto top = roll().noteToY (note.noteNumber);
            if (roll().beatToX (note.startBeat) < area.getX() || roll().beatToX (note.startBeat + note.lengthBeats) > area.getRight()
                || top < area.getY() || top + roll().getRowHeight() > area.getBottom())
                return false;
        }
        return true;
    }

    KestreluneAudioProcessorEditor& window() { return *editor; }
    KestreluneAudioProcessor& plugin() { return *processor; }

private:
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("kestrelune-replaced-document", {}) };
};

// A document that takes the place of the notes leaves no selection behind that names notes of
// the old one, so zoom to fit (which fits the selection when there is one) fits the new notes.
TEST_P (ReplacedDocument, LeavesNoSelectionOfTheOldNotesAndZoomToFitCoversTheNewOnes)
{
    processor->noteStore.replaceAll ({ makeNote (60, 0.0, 1.0), makeNote (62, 1.0, 1.0) });
    roll().syncNotesFromModel();
    ASSERT_TRUE (press ('A', juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ (roll().selection.selectedNoteIds.size(), 2u);
    roll().lane.laneKind = ExpressionLaneState::pressure;
    selectLanePoints (roll().lane, roll().noteStore, *roll().selection.selectedNoteIds.begin(), { 0 });
    ASSERT_FALSE (roll().lane.selectedLanePointKeys.empty());

    GetParam().replace (*this);
    tick();
    paintEditor();

    EXPECT_TRUE (roll().selection.selectedNoteIds.empty());
    EXPECT_EQ (roll().selection.selectedNoteId, -1);
    EXPECT_TRUE (roll().lane.selectedLanePointKeys.empty());
    EXPECT_EQ (roll().lane.selectedLanePointsNoteId, -1);

    ASSERT_EQ (processor->noteStore.getNotes().size(), newDocumentNotes.size());
    ASSERT_FALSE (showsEveryNote()) << "the view before Z leaves notes out";
    EXPECT_TRUE (press ('z'));
    EXPECT_TRUE (showsEveryNote());
}

const Replacement everyReplacement[] {
    { "Open", [] (ReplacedDocument& test)
      {
          const auto file = test.fileIn ("new.kq");
          const auto state = ReplacedDocument::stateWithNewNotes();
          ASSERT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
          ASSERT_TRUE (test.window().fileCommands.loadQuarloFile (file));
      } },
    { "Import", [] (ReplacedDocument& test)
      {
          const auto file = test.fileIn ("new.mpe");
          ASSERT_TRUE (writeMpeJsonFile (file, newDocumentNotes, {}).wasOk());
          ASSERT_TRUE (test.window().fileCommands.importNotesFromFile (file));
      } },
    { "NewWorkspaceThenNewNotes", [] (ReplacedDocument& test)
      {
          test.window().fileCommands.confirmNewWorkspace (1);
          for (const auto& note : newDocumentNotes)
              test.plugin().noteStore.addNote (note);
      } },
    { "HostRestore", [] (ReplacedDocument& test)
      {
          const auto state = ReplacedDocument::stateWithNewNotes();
          test.plugin().setStateInformation (state.getData(), (int) state.getSize());
      } },
    { "Audition", [] (ReplacedDocument& test) { test.plugin().storePendingAudition (newDocumentNotes); } },
};

INSTANTIATE_TEST_SUITE_P (EveryWay, ReplacedDocument, ::testing::ValuesIn (everyReplacement),
                          [] (const ::testing::TestParamInfo<Replacement>& row) { return std::string (row.param.name); });
} // namespace
