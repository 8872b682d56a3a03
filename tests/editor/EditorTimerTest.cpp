/*
 * Checks what one run of the editor's timer callback does: it carries state between the processor,
 * the piano roll and the window's buttons, status line and banner. Most tests set a value on one
 * side, call tick() and read the other side, so nothing depends on real time passing. Recorded
 * notes, auditioned notes and restored state wait in the processor until a tick takes them over.
 * The timer's period and the playhead arithmetic are static functions and are tested without an
 * editor.
 */
#include "EditorTestSupport.h"
#include "tests/support/ViewStateEdit.h"
#include "tests/support/Points.h"
#include "hosting/SoundEngines.h"

using editor_test::EditorFixture;
using Editor = KestreluneAudioProcessorEditor;

namespace
{
// One row of inputs for adjustPlayheadPosition with the position it must return. Positions and the
// loop length are in beats, while the start bar counts from 1 with four beats to a bar.
struct PlayheadCase
{
    const char* name;
    double position;
    bool hostPlaying;
    int playbackMode;
    double loopStartBar;
    double loopCount;
    double loopLength;
    double expected;
};

// GoogleTest finds this by its name and prints the row's name in a failure message, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo (const PlayheadCase& c, std::ostream* os) { *os << c.name; }

class PlayheadPosition : public ::testing::TestWithParam<PlayheadCase>
{
};
} // namespace

TEST (EditorTimerPeriod, RearmsOnlyWhenThePeriodsDifferByMoreThanFiveMs)
{
    // Periods are in milliseconds: 16 gives about 60 ticks a second while playing, 33 about 30
    // otherwise.
    EXPECT_EQ (Editor::getWantedTimerPeriod (true), 16);
    EXPECT_EQ (Editor::getWantedTimerPeriod (false), 33);

    EXPECT_TRUE (Editor::shouldRearmTimer (33, 16));
    EXPECT_TRUE (Editor::shouldRearmTimer (16, 33));
    // These two rows fix the limit: 27 against 33 differs by 6 and rearms, 28 against 33 differs
    // by exactly 5 and does not.
    EXPECT_TRUE (Editor::shouldRearmTimer (27, 33));
    EXPECT_FALSE (Editor::shouldRearmTimer (28, 33));
    EXPECT_FALSE (Editor::shouldRearmTimer (33, 33));
}

TEST_F (EditorFixture, TimerRunsFasterWhilePlaying)
{
    tick();
    EXPECT_EQ (editor->getTimerInterval(), 33);

    // Starting local playback brings the timer to 60 Hz within one tick.
    processor->localPlaying.store (true);
    tick();
    EXPECT_EQ (editor->getTimerInterval(), 16);
    EXPECT_TRUE (editor->playButton.playing);

    // Playback passes from the plugin to the host before the next tick, so the faster period has
    // to hold for either source.
    processor->localPlaying.store (false);
    processor->hostPlaying.store (true);
    tick();
    EXPECT_EQ (editor->getTimerInterval(), 16);

    processor->hostPlaying.store (false);
    tick();
    EXPECT_EQ (editor->getTimerInterval(), 33);
    EXPECT_FALSE (editor->playButton.playing);
}

TEST_P (PlayheadPosition, FollowsTheLoopSettings)
{
    const auto& c = GetParam();
    EXPECT_DOUBLE_EQ (Editor::adjustPlayheadPosition (c.position, c.hostPlaying, c.playbackMode, c.loopStartBar,
                                                      c.loopCount, c.loopLength),
                      c.expected);
}

// In host playback the start bar is taken off first: bar 3 begins at beat (3 - 1) * 4 = 8, so 10
// becomes 2, and 2 becomes -6, which stays negative instead of wrapping. With more than one pass
// the result wraps at the length of a single pass: 40 becomes 8 and 20 becomes 4 for a length of
// 16. A loop count of 1 leaves 20 alone, playback mode 1 returns the position untouched, and local
// playback ignores the start bar.
INSTANTIATE_TEST_SUITE_P (
    Cases, PlayheadPosition,
    ::testing::Values (PlayheadCase { "hostAfterStartBar", 10.0, true, 0, 3.0, 1.0, 16.0, 2.0 },
                       PlayheadCase { "hostLooping", 40.0, true, 0, 1.0, 2.0, 16.0, 8.0 },
                       PlayheadCase { "triggerModeUnchanged", 40.0, true, 1, 3.0, 2.0, 16.0, 40.0 },
                       PlayheadCase { "beforeStartBarNoModulo", 2.0, true, 0, 3.0, 2.0, 16.0, -6.0 },
                       PlayheadCase { "localIgnoresStartBar", 20.0, false, 0, 3.0, 2.0, 16.0, 4.0 },
                       PlayheadCase { "singlePassNoModulo", 20.0, false, 0, 1.0, 1.0, 16.0, 20.0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (EditorFixture, TimerPassesTheHostPositionToThePianoRoll)
{
    roll().playback.loopStartBar = 3.0; // the tick copies the piano roll's loop settings to the processor
    processor->hostPlaying.store (true);
    processor->hostPositionBeats.store (10.0);
    tick();

    EXPECT_DOUBLE_EQ (processor->loopStartBar.load(), 3.0);
    // Beat 10 less the 8 beats before bar 3, the same sum as in the hostAfterStartBar row.
    EXPECT_DOUBLE_EQ (roll().getPlayPosition(), 2.0);
    EXPECT_TRUE (roll().isTransportPlaying());
}

TEST_F (EditorFixture, TwentyRecordedNotesInOneTickAreOneUndoStep)
{
    processor->noteStore.createNote (48, 0.0, 1.0);
    // Taken after the first note is made, so the comparisons below count only what the ticks add.
    const auto before = processor->noteStore.undoDepth();

    // The notes only queue up here; the store doesn't change until the tick takes them all at
    // once.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (processor->pushRecordedNote (makeNote (60 + i % 12, i * 0.5, 0.5)));

    tick();
    EXPECT_EQ (processor->noteStore.getNotes().size(), 21u);
    EXPECT_EQ (processor->noteStore.undoDepth(), before + 1);

    // Nothing left to take: the next tick adds no step.
    tick();
    EXPECT_EQ (processor->noteStore.undoDepth(), before + 1);

    // A single undo has to remove all twenty recorded notes and leave the one that was there
    // before.
    processor->noteStore.undo();
    ASSERT_EQ (processor->noteStore.getNotes().size(), 1u);
    EXPECT_EQ (processor->noteStore.getNotes()[0].noteNumber, 48);
}

TEST_F (EditorFixture, AuditionReplacesTheNotesBehindOneUndoStep)
{
    processor->noteStore.createNote (48, 0.0, 1.0);
    processor->noteStore.createNote (50, 1.0, 1.0);

    // Parks the notes in the processor. The tick swaps them in for the whole contents of the store
    // and clears the pending flag, so a later tick doesn't apply them again.
    processor->storePendingAudition ({ makeNote (72, 0.0, 0.5), makeNote (74, 0.5, 0.5), makeNote (76, 1.0, 0.5) });
    tick();

    const auto notes = processor->noteStore.getNotes();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].noteNumber, 72);
    EXPECT_FALSE (processor->hasPendingAudition.load());

    // The undo step has to hold the notes from before the swap, so both old notes come back
    // together.
    processor->noteStore.undo();
    const auto restored = processor->noteStore.getNotes();
    ASSERT_EQ (restored.size(), 2u);
    EXPECT_EQ (restored[0].noteNumber, 48);
}

TEST_F (EditorFixture, EmptyAuditionChangesNothing)
{
    processor->noteStore.createNote (48, 0.0, 1.0);
    processor->storePendingAudition ({});
    tick();

    EXPECT_EQ (processor->noteStore.getNotes().size(), 1u);
    // Also shows that createNote takes no undo snapshot of its own; a test that needs an undo step
    // has to push one first.
    EXPECT_FALSE (processor->noteStore.canUndo());
}

TEST_F (EditorFixture, StateRestoredWhileOpenReachesThePianoRollOnTheNextTick)
{
    // A second processor supplies the saved state, so every value checked below must have
    // travelled through the serialised block. The open editor's processor never had them set
    // directly.
    KestreluneAudioProcessor source;
    editViewState (source, [] (ViewState& v)
    {
        v.tools.tool = PianoRollEditor::Tool::cut;
        v.viewport.zoomX = 6.0f;
        v.loop.endBeat = 40.0;
        v.loop.endManual = true;
        v.display.noteWidthFactor = 0.8f;
    });
    source.loopStartBar.store (2.0);
    source.savedDesigns = { SavedDesign { "Restored", 0xff010203u, 0xff040506u, false } };
    source.noteStore.createNote (67, 4.0, 2.0);

    juce::MemoryBlock state;
    source.getStateInformation (state);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (processor->stateRestored.load());
    // Loading only raises the stateRestored flag. The piano roll keeps its old tool until the tick
    // sees the flag, applies the state and lowers the flag again.
    EXPECT_NE (roll().currentTool, PianoRollEditor::Tool::cut);

    tick();

    EXPECT_FALSE (processor->stateRestored.load());
    EXPECT_EQ (roll().currentTool, PianoRollEditor::Tool::cut);
    EXPECT_FLOAT_EQ (roll().view.horizontalZoom, 6.0f);
    EXPECT_DOUBLE_EQ (roll().transport.loopEndBeat, 40.0);
    EXPECT_FLOAT_EQ (roll().appearance.noteWidthFactor, 0.8f);
    EXPECT_DOUBLE_EQ (roll().playback.loopStartBar, 2.0);
    ASSERT_EQ (roll().viewNotes().size(), 1u);
    EXPECT_EQ (roll().viewNotes()[0].noteNumber, 67);

    // The restored designs survive the tick's copy-back.
    ASSERT_EQ (processor->savedDesigns.size(), 1u);
    EXPECT_EQ (processor->savedDesigns[0].name, "Restored");
    ASSERT_EQ (roll().noteDesign.savedDesigns.size(), 1u);
}

TEST_F (EditorFixture, BpmDisplayFollowsTheHostTempoWhileLinked)
{
    processor->currentBpm.store (93.0);
    tick();
    EXPECT_DOUBLE_EQ (editor->bpmDisplay.hostBpm, 93.0);

    // A display set to its own tempo keeps the host tempo it last saw.
    editor->bpmDisplay.linked = false;
    processor->currentBpm.store (140.0);
    tick();
    EXPECT_DOUBLE_EQ (editor->bpmDisplay.hostBpm, 93.0);

    editor->bpmDisplay.linked = true;
    // A tempo of zero is ignored even when linked, so the display stays at 93. The 140 never
    // shows, as it was replaced before a tick ran with the link back on.
    processor->currentBpm.store (0.0);
    tick();
    EXPECT_DOUBLE_EQ (editor->bpmDisplay.hostBpm, 93.0);
}

TEST_F (EditorFixture, UpdateBannerAppearsWhenTheUpdateStatusSaysSo)
{
    tick();
    EXPECT_FALSE (editor->updateBanner.isVisible());

    // This flag belongs to the whole process, not to one editor, which is why the fixture clears
    // it before and after each test.
    getUpdateStatus().updateAvailable.store (true);
    tick();
    EXPECT_TRUE (editor->updateBanner.isVisible());
    // The banner keeps 6 px free at both sides: 1200 - 12 = 1188. It ends at y 48 + 26 = 74, and
    // the piano roll starts 4 px below it, at 78.
    EXPECT_EQ (editor->updateBanner.getBounds(), juce::Rectangle<int> (6, 48, 1188, 26));
    EXPECT_EQ (roll().getY(), 78);

    // The timer never hides it again.
    getUpdateStatus().updateAvailable.store (false);
    tick();
    EXPECT_TRUE (editor->updateBanner.isVisible());
}

TEST_F (EditorFixture, HoverHintWinsOverTheToolHelp)
{
    tick();
    // Kept from the idle state, so the last check can show that the same help returns once the
    // hint is gone.
    const auto toolText = roll().getToolStatusText().text;
    EXPECT_EQ (editor->statusBar.pendingMessage, toolText);

    // The record button's hint listener is the first one registered.
    ASSERT_GT (editor->hoverHintListeners.size(), 0);
    // The listener is called directly, so the event only has to be well formed; its position and
    // times carry no meaning here.
    const juce::MouseEvent dummy (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &editor->recordButton, &editor->recordButton, juce::Time(), {}, juce::Time(), 1, false);
    editor->hoverHintListeners[0]->mouseEnter (dummy);
    EXPECT_EQ (editor->hoverHintText, "Record - enables midi in recording");

    // Playback is switched on as well, to show that the hint keeps its place over whatever the
    // line would show while playing.
    processor->localPlaying.store (true);
    tick();
    EXPECT_EQ (editor->statusBar.pendingMessage, "Record - enables midi in recording");
    EXPECT_TRUE (editor->statusBar.pendingIconText.isEmpty());

    editor->hoverHintListeners[0]->mouseExit (dummy);
    EXPECT_TRUE (editor->hoverHintText.isEmpty());
    processor->localPlaying.store (false);
    tick();
    EXPECT_EQ (editor->statusBar.pendingMessage, toolText);
}

TEST_F (EditorFixture, ChordTextShowsWhilePlayingWhenARecogniserIsSet)
{
    // Puts the beat into the text, so the check below also proves that the describer was given the
    // playhead's position.
    editor->chordDescriber = [] (NoteSequence, double beat) { return "Chord: C at " + juce::String (beat); };
    processor->localPlaying.store (true);
    processor->localPositionBeats.store (1.0);
    tick(); // the piano roll learns it is playing
    tick();

    EXPECT_EQ (editor->statusBar.pendingMessage, "Chord: C at 1");
    EXPECT_EQ (editor->statusBar.pendingIconText, juce::String::charToString ((juce::juce_wchar) 0x266b));
}

TEST_F (EditorFixture, StatusLineSitsInTheLaneTabBarAndHidesBehindPanels)
{
    roll().helpCard.showHelpOverlay = false; // shown at start by default; the line waits behind it
    tick();
    // A reference, so each check reads the line as the latest tick left it.
    const auto& bar = editor->statusBar;
    const auto stripHeight = roll().getLaneStripHeight();
    EXPECT_EQ (bar.getX(), roll().getX() + (int) roll().view.laneTabControlsEndX);
    EXPECT_EQ (bar.getHeight(), 22);
    // Centres the 22 px line in the lane's 34 px tab bar, which leaves 6 px above it.
    EXPECT_EQ (bar.getY(), roll().getBottom() - stripHeight + (34 - 22) / 2);
    EXPECT_TRUE (bar.isVisible());

    roll().settingsPanels.preferencesPanelVisible = true;
    tick();
    EXPECT_FALSE (bar.isVisible());

    roll().settingsPanels.preferencesPanelVisible = false;
    // The scale is a percentage: 22 px at 150 gives 33. The tick picks it up without the editor
    // being opened again.
    testSettings.settings.uiScale = 150;
    tick();
    EXPECT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getHeight(), 33);

    // On the synth view the line is hidden and its text fades out.
    editor->setActiveTab (Editor::Tab::synth);
    tick();
    EXPECT_FALSE (bar.isVisible());
    EXPECT_TRUE (bar.pendingMessage.isEmpty());
}

TEST_F (EditorFixture, ButtonsMirrorTheirState)
{
    // Without this snapshot there would be nothing to undo, because createNote doesn't take one
    // itself.
    processor->noteStore.pushUndoSnapshot();
    processor->noteStore.createNote (60, 0.0, 1.0);
    processor->recordArmed.store (true);
    processor->muted.store (true);
    roll().view.followMode = PianoRollEditor::FollowMode::camera;
    roll().appearance.revealMode = true;
    tick();

    EXPECT_TRUE (editor->undoButton.enabled);
    EXPECT_FALSE (editor->redoButton.enabled);
    EXPECT_TRUE (editor->recordButton.armed);
    // The button shows whether sound is on, the opposite of the processor's muted flag.
    EXPECT_FALSE (editor->soundButton.soundOn);
    EXPECT_EQ (editor->followButton.mode, 2);
    EXPECT_TRUE (editor->revealButton.active);

    // The click changes the store; the two buttons are compared only after the next tick has
    // copied the new undo state to them.
    editor->undoButton.onClick();
    tick();
    EXPECT_FALSE (editor->undoButton.enabled);
    EXPECT_TRUE (editor->redoButton.enabled);
}

TEST_F (EditorFixture, QuickStartCardFadesIn)
{
    editor->openSynthQuickStart();
    tick();
    // One tick makes the card only partly visible, at 0.38.
    EXPECT_NEAR (editor->quickStartAlpha, 0.38f, 1.0e-6f);

    // The fade has to land on full opacity, not merely come close. Covering 38 percent of the
    // remaining way on each tick would still leave about 0.00004 after these 21 ticks, more than
    // EXPECT_FLOAT_EQ accepts.
    for (int i = 0; i < 20; ++i)
        tick();

    EXPECT_FLOAT_EQ (editor->quickStartAlpha, 1.0f);
}

TEST_F (EditorFixture, HeldBuiltInNotesReachTheKeyboardColumn)
{
    soundEngines (*processor).builtInSynth.noteHeld[60].store (true);
    soundEngines (*processor).builtInSynth.noteHeld[100].store (true);
    tick();

    // Each mask word holds 64 keys, so key 60 is bit 60 of the first word and key 100 is bit 36 of
    // the second. Comparing the whole word also proves that no other key in it is lit. The one has
    // to be 64 bits wide, since shifting a plain int that far is undefined.
    EXPECT_EQ (roll().keys.soundingKeysMask[0], uint64_t { 1 } << 60);
    EXPECT_EQ (roll().keys.soundingKeysMask[1], uint64_t { 1 } << (100 - 64));

    soundEngines (*processor).builtInSynth.noteHeld[60].store (false);
    soundEngines (*processor).builtInSynth.noteHeld[100].store (false);
    tick();
    EXPECT_EQ (roll().keys.soundingKeysMask[0], 0u);
}

TEST_F (EditorFixture, TickCopiesLoopSettingsForTheAudioThread)
{
    roll().playback.loopCount = 3.0;
    roll().transport.loopRangeActive = true;
    roll().transport.loopRangeStart = 4.0;
    roll().transport.loopRangeEnd = 8.0;
    roll().transport.playbackMode = 0;
    roll().transport.triggerNote = 62;
    tick();

    EXPECT_DOUBLE_EQ (processor->loopCount.load(), 3.0);
    // The length is not set above; the piano roll works it out, and the processor has to receive
    // that same result.
    EXPECT_DOUBLE_EQ (processor->loopLengthBeats.load(), roll().getTimelineLengthBeats());
    EXPECT_TRUE (processor->loopRangeEnabled.load());
    EXPECT_DOUBLE_EQ (processor->loopRangeStart.load(), 4.0);
    EXPECT_DOUBLE_EQ (processor->loopRangeEnd.load(), 8.0);
    EXPECT_EQ (processor->triggerNote.load(), 62);
}
