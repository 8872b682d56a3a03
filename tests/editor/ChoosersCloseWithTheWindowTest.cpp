#include "tests/editor/EditorTestSupport.h"
#include "tests/support/FrameworkRestart.h"
#include "tests/support/Points.h"
#include "tests/support/ShownChoosers.h"

#include "editor/MainMenu.h"
#include "generators/LFODialog.h"
#include "generators/RhythmDialog.h"
#include "hosting/ScanPathsMenu.h"
#include "hosting/SoundEngines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Every command of the window that shows a file chooser, left unanswered while the window closes
// and the framework ends as the standalone program ends and as a host unloads the plug-in: the
// chooser leaves with its window, the process ends its framework without aborting, and nothing
// the chooser was for happens afterwards.
namespace
{
using editor_test::EditorFixture;

juce::AlertWindow* shownAlert (const juce::String& title)
{
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)); alert != nullptr && alert->getName() == title)
            return alert;
    return nullptr;
}

template <typename Condition>
bool pumpUntil (Condition condition)
{
    for (int i = 0; i < 400 && ! condition(); ++i)
        pumpMessages (10);
    return condition();
}

// The window's piano roll with one note selected, as the roll's generator keys need it.
void selectANote (KestreluneAudioProcessorEditor& editor, KestreluneAudioProcessor& processor)
{
    const int id = processor.noteStore.addNote (makeNote (60, 1.0, 2.0));
    auto& roll = editor.pianoRollEditor;
    roll.syncNotesFromModel();
    roll.selection.selectedNoteIds = { id };
    roll.selection.selectedNoteId = id;
}

// Opens the LFO dialog on a new note, as the L key does, and clicks in it with `click`.
std::function<void (KestreluneAudioProcessorEditor&, KestreluneAudioProcessor&)> clickInLfoDialog (void (*click) (LFODialog&))
{
    return [click] (auto& editor, auto& processor)
    {
        selectANote (editor, processor);
        editor.pianoRollEditor.keyPressed (juce::KeyPress ('l', 0, 'l'));
        auto* dialog = editor.rollTransforms.pitchLfo.dialog();
        ASSERT_NE (dialog, nullptr);
        click (*dialog);
    };
}

// "Save As..." of the Export Audio result window, once the render has finished.
bool chooseSaveAsInTheExportResult()
{
    auto* result = shownAlert ("Export Audio");
    if (result == nullptr)
        return false;
    result->exitModalState (1);
    return true;
}

struct ChooserCommand
{
    const char* name;
    // Shows the chooser as the user does, from the open window.
    std::function<void (KestreluneAudioProcessorEditor&, KestreluneAudioProcessor&)> open;
    // Only the export result's "Save As..." can come after the window has closed.
    bool opensAfterTheWindowCloses = false;
};

enum class Ending
{
    programEnds,       // the standalone program: the window, then the processor, then the framework
    hostUnloadsLater   // a host: the window closes, the instance stays a while, then both go
};

struct Case
{
    ChooserCommand command;
    Ending ending;
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.command.name << (c.ending == Ending::programEnds ? ", program ends" : ", host unloads later");
}

class ChoosersCloseWithTheWindow : public EditorFixture, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        scanPathsBefore = testSettings.settings.customScanPaths;
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        testSettings.settings.customScanPaths = scanPathsBefore;
    }

    juce::StringArray scanPathsBefore;
};

TEST_P (ChoosersCloseWithTheWindow, AnUnansweredChooserLeavesWithItsWindowAndTheFrameworkEndsCleanly)
{
    const auto& [command, ending] = GetParam();
    const auto dialogsBefore = shownChooserDialogs();

    if (! command.opensAfterTheWindowCloses)
    {
        command.open (*editor, *processor);
        ASSERT_EQ (shownChooserDialogs(), dialogsBefore + 1) << "the command shows its chooser";

        closeEditor();
        EXPECT_EQ (shownChooserDialogs(), dialogsBefore) << "the chooser leaves with its window";

        if (ending == Ending::hostUnloadsLater)
        {
            // The document as the closed window left it (its dialogs cancelled) stays so.
            juce::MemoryBlock closed, later;
            processor->getStateInformation (closed);
            pumpMessages (100);
            processor->getStateInformation (later);
            EXPECT_FALSE (soundEngines (*processor).pluginHost.isPluginLoaded());
            EXPECT_TRUE (later == closed) << "the document changed after its window closed";
        }
    }
    else
    {
        command.open (*editor, *processor);
        closeEditor();
        ASSERT_TRUE (chooseSaveAsInTheExportResult());
        ASSERT_TRUE (pumpUntil ([&] { return shownChooserDialogs() == dialogsBefore + 1; }))
            << "the result window's Save As... still offers a chooser";
        if (ending == Ending::hostUnloadsLater)
            pumpMessages (100);
    }

    processor.reset();
    framework_restart::shutDown(); // an open chooser without an owner aborts the process here
    framework_restart::startAgain();

    pumpMessages (100);
    EXPECT_EQ (shownChooserDialogs(), 0);
    EXPECT_EQ (testSettings.settings.customScanPaths, scanPathsBefore) << "no scan folder was added";
}

const ChooserCommand commands[] = {
    { "synth menu Browse for VST3",
      [] (auto& editor, auto&) { editor.handleSynthMenuResult (buildSynthMenuModel ({}), SynthMenuIds::browse); } },
    { "gear menu Add scan path",
      [] (auto& editor, auto&) { editor.handleScanPathsMenuResult ({}, ScanPathsMenu::addId); } },
    { "FILE Import Audio", [] (auto& editor, auto&) { editor.handleFileMenuResult (MainMenu::importAudio); } },
    { "FILE Import Image", [] (auto& editor, auto&) { editor.handleFileMenuResult (MainMenu::importImage); } },
    { "FILE Open Quarlo", [] (auto& editor, auto&) { editor.handleFileMenuResult (MainMenu::openQuarlo); } },
    { "FILE Save Quarlo", [] (auto& editor, auto&) { editor.handleFileMenuResult (MainMenu::saveQuarlo); } },
    { "FILE Import MIDI or MPE", [] (auto& editor, auto&) { editor.handleFileMenuResult (MainMenu::importNotes); } },
    { "FILE Merge MIDI or MPE", [] (auto& editor, auto&) { editor.handleFileMenuResult (MainMenu::mergeNotes); } },
    { "export button MIDI", [] (auto& editor, auto&) { editor.exportMidiFile(); } },
    { "export button MPE", [] (auto& editor, auto&) { editor.exportMpeFile(); } },
    { "LFO dialog Save preset", clickInLfoDialog ([] (LFODialog& d) { d.saveButton.onClick(); }) },
    { "LFO dialog Import Waveform", clickInLfoDialog ([] (LFODialog& d) { d.importButton.onClick(); }) },
    { "LFO dialog Export Waveform", clickInLfoDialog ([] (LFODialog& d) { d.exportButton.onClick(); }) },
    { "rhythm dialog Import mid",
      [] (auto& editor, auto& processor)
      {
          selectANote (editor, processor);
          editor.pianoRollEditor.dialogSeams.showRhythmDialog();
          auto* dialog = editor.rollTransforms.rhythmGate.dialog();
          ASSERT_NE (dialog, nullptr);
          dialog->importButton.onClick();
      } },
    { "sampler LOAD",
      [] (auto& editor, auto&)
      {
          editor.setActiveTab (KestreluneAudioProcessorEditor::Tab::synth);
          editor.handleSynthMenuResult (buildSynthMenuModel ({}), SynthMenuIds::sampler);
          auto& panel = editor.samplerPanel;
          juce::Image shown (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
          juce::Graphics g (shown);
          panel.paintEntireComponent (g, true); // the panel places its buttons as it paints them
          ASSERT_FALSE (panel.loadButtonBounds.isEmpty());
          panel.pointerDown ({ panel.loadButtonBounds.getCentreX(), panel.loadButtonBounds.getCentreY() });
      } },
    { "Export Audio Save As with the window open",
      [] (auto& editor, auto&)
      {
          editor.exportAudioFile();
          ASSERT_TRUE (chooseSaveAsInTheExportResult());
          pumpUntil ([] { return shownChooserDialogs() > 0; });
      } },
    { "Export Audio Save As after the window closed",
      [] (auto& editor, auto&) { editor.exportAudioFile(); }, true },
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& command : commands)
        for (const auto ending : { Ending::programEnds, Ending::hostUnloadsLater })
            cases.push_back ({ command, ending });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (
    Commands, ChoosersCloseWithTheWindow, ::testing::ValuesIn (allCases()),
    [] (const ::testing::TestParamInfo<Case>& row)
    {
        auto name = juce::String (row.param.command.name) + (row.param.ending == Ending::programEnds ? " program ends" : " host unloads later");
        return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ").replaceCharacter (' ', '_').toStdString();
    });
} // namespace
