#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

// A developer runs one test program by hand, outside xvfb-run and with no X display to reach:
// its tests that put windows on the screen (prompts, message boxes, menus, choosers, a hosted
// editor) skip and say why, and the program ends normally instead of crashing.
namespace
{
struct ProgramRun
{
    const char* program; // kestrelune_tests_<folder>
    std::vector<const char*> windowTests;
};

// A display that no server answers: the framework does not fall back to ":0" then, as it does
// when DISPLAY is not set at all.
constexpr const char* absentDisplay = "DISPLAY=:64999";

std::string filterOf (const std::vector<const char*>& tests)
{
    std::string filter = "--gtest_filter=";
    for (size_t i = 0; i < tests.size(); ++i)
        filter += (i > 0 ? ":" : "") + std::string (tests[i]);
    return filter;
}
} // namespace

TEST (TestProgramsWithoutADisplay, SkipTheirWindowTestsWithAMessage)
{
    const std::vector<ProgramRun> runs {
        { "kestrelune_tests_editor",
          { "BpmDisplayFixture.RightClickOpensThePromptWithTheShownTempo", // the "Set BPM" prompt
            "EveryPlayHead/PlayedTempo.TheDisplaysTempoIsPlayedUnlessTheHostGivesOne/NoPlayHeadTyped",
            "MidiDragButtonFixture.ClickWithoutMovementOpensTheMenu",
            "FileCommandsTest.ClosingWhileTheRealDialogsAreOpenIsSafe",
            "EditorFixture.ClosingWithPendingCallbacksDoesNotCrash",
            "MainMenuWithEditorTest.MenuResultIsDroppedWhenTheEditorClosedMeanwhile" } },
        { "kestrelune_tests_hosting",
          { "SynthMenuWindow.BrowseShowsTheMenusScanAndItsProgressWhileItRuns", // the synth menu's Browse
            "SynthMenusTest.SwitchSynthQuestionFlows",
            "MpeRecordingWindow.ShowsTheProcessorsStateAndAppliesTheChoice",
            "RestoreProblemEditor.TheEditorSaysOnceWhichPluginWasNotLoaded",
            "HostedPluginEditorTest.AttachesAsNativeChildOfTheTopLevelWindow" } },
        { "kestrelune_tests_pianoroll",
          { "DeferredCalls.PromptOkReachesOnlyALivePianoRoll",
            "RollKeysWiringTest.ADroppedAudioFileIsScannedAtTheHostTempoOr120WithoutOne" } },
        { "kestrelune_tests_sound",
          { "AudioSaveAsTest.ReplacingAFileAsksFirst", "AudioExportResultWindow.SaveAsHandsOverTheRenderedFileAndCloseDoesNot",
            "SamplerPanelTest.AnMp3FileLoadsAndAnUnreadableFileSaysSo" } },
        { "kestrelune_tests_platform",
          { "KeyState.TheSystemProviderSeesKeysGoDownAndUp", "HostKeyForwarder.EmbeddedWindowReachesTheHostWindow" } },
        { "kestrelune_tests_app", { "PluginLoad.Vst3EditorOpensAndCloses" } },
    };

    const juce::File folder (KESTRELUNE_TEST_PROGRAM_DIR);

    // Side by side: each program spends a moment finding out that the display does not answer.
    std::vector<std::unique_ptr<juce::ChildProcess>> children;
    for (const auto& run : runs)
    {
        const auto program = folder.getChildFile (run.program);
        ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();

        auto child = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (child->start (juce::StringArray { "/usr/bin/env", absentDisplay, program.getFullPathName(),
                                                       filterOf (run.windowTests) },
                                   juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        children.push_back (std::move (child));
    }

    for (size_t i = 0; i < runs.size(); ++i)
    {
        SCOPED_TRACE (runs[i].program);
        const auto output = children[i]->readAllProcessOutput();
        ASSERT_TRUE (children[i]->waitForProcessToFinish (60000));
        EXPECT_EQ (0u, children[i]->getExitCode()) << output;

        for (const auto* test : runs[i].windowTests)
            EXPECT_TRUE (output.contains ("[  SKIPPED ] " + juce::String (test))) << test << "\n" << output;
        EXPECT_TRUE (output.contains ("needs an X display")) << output;
    }
}
