#include "editor/PluginEditor.h"

#include "settings/AppSettings.h"
#include "ui/ThemeManager.h"
#include "engine/Processor.h"
#include "engine/UpdateCheck.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "hosting/SoundEngines.h"
#include "platform/MemoryTrim.h"

#include <algorithm>
#include <cmath>

// Shared by every editor in the process: a second editor applies the menu colours only when
// the skin changes again, repaints its header on the next transport change and shares the
// polyphony hint's cooldown.
int KestreluneAudioProcessorEditor::lastAppliedSkinIndex = -1;
bool KestreluneAudioProcessorEditor::lastTransportPlaying = false;
int KestreluneAudioProcessorEditor::polyphonyHintCooldown = 0;

namespace
{
constexpr int polyphonyHintCooldownTicks = 180;
constexpr float quickStartFadeStep = 0.08f;
} // namespace

int KestreluneAudioProcessorEditor::getShownFollowMode (int followMode) noexcept
{
    return (followMode == 1 || followMode == 2 || followMode == 3) ? followMode : 0;
}

juce::String KestreluneAudioProcessorEditor::getRecordTooltip (bool mpeMode)
{
    return juce::String::fromUTF8 (mpeMode ? "Arm MPE recording \xe2\x80\x94 pitch, pressure & slide captured"
                                           : "Arm MIDI recording \xe2\x80\x94 play your keyboard while transport runs");
}

//==============================================================================
int KestreluneAudioProcessorEditor::getWantedTimerPeriod (bool playing) noexcept
{
    return 1000 / (playing ? 60 : 30);
}

bool KestreluneAudioProcessorEditor::shouldRearmTimer (int runningPeriod, int wantedPeriod) noexcept
{
    return std::abs (runningPeriod - wantedPeriod) > 5;
}

double KestreluneAudioProcessorEditor::adjustPlayheadPosition (double position, bool hostIsPlaying, int playbackMode,
                                                               double loopStartBar, double loopCount,
                                                               double loopLengthBeats) noexcept
{
    if (playbackMode == 1)
        return position;

    if (hostIsPlaying)
        position -= (loopStartBar - 1.0) * 4.0;

    if (loopCount > 1.0 && loopLengthBeats > 0.0 && position >= 0.0)
        position = std::fmod (position, loopLengthBeats);

    return position;
}

//==============================================================================
void KestreluneAudioProcessorEditor::timerCallback()
{
    applyMenuColours();

    updateUndoRedoButtons();

    if (quickStartVisible && quickStartAlpha < 1.0f)
    {
        quickStartAlpha = juce::jmin (quickStartAlpha + quickStartFadeStep, 1.0f);
        repaint();
    }

    updateRecordButton();

    // The banner, once shown, stays for the life of the window.
    if (! updateBanner.isVisible() && getUpdateStatus().updateAvailable.load())
    {
        updateBanner.setVisible (true);
        resized();
    }

    const auto playing = audioProcessor.hostPlaying.load() || audioProcessor.localPlaying.load();

    if (playing != lastTransportPlaying)
    {
        lastTransportPlaying = playing;
        repaint (0, 0, getWidth(), 40);
    }

    const auto bpm = audioProcessor.currentBpm.load();

    if (bpm > 0.0 && bpmDisplay.linked && bpm != bpmDisplay.hostBpm)
    {
        bpmDisplay.hostBpm = bpm;
        bpmDisplay.repaint();
    }

    pianoRollEditor.fadeHint();

    // The renderer never counts more voices than it has, so the hint shows when every
    // voice is busy.
    if (polyphonyHintCooldown > 0)
        --polyphonyHintCooldown;

    if (audioProcessor.renderer.getActiveVoiceCount() >= MpeRenderer::numVoices && polyphonyHintCooldown == 0)
    {
        pianoRollEditor.showMaxPolyphonyHint();
        polyphonyHintCooldown = polyphonyHintCooldownTicks;
    }

    pianoRollEditor.updateHoldToGrab();
    pianoRollEditor.processPendingLongPress();

    updateBuiltInKeys();

    // 13. The new frame shows when the piano roll next paints.
    pianoRollEditor.advanceOverlayAnimation();

    // 14.
    const auto shownFollowMode = getShownFollowMode (pianoRollEditor.getFollowMode());

    if (followButton.mode != shownFollowMode)
    {
        followButton.mode = shownFollowMode;
        followButton.repaint();
    }

    if (revealButton.active != pianoRollEditor.isRevealMode())
    {
        revealButton.active = pianoRollEditor.isRevealMode();
        revealButton.repaint();
    }

    updateStatusLine (playing);
    statusBar.fadeStep();
    placeStatusLine();

    updateHostedEditor();

    handOverTransport (playing);

    if (playButton.playing != playing)
    {
        playButton.playing = playing;
        playButton.repaint();
    }

    const auto soundOn = ! audioProcessor.muted.load();

    if (soundButton.soundOn != soundOn)
    {
        soundButton.soundOn = soundOn;
        soundButton.repaint();
    }

    // While playing the roll repaints what the transport moved (and once more when it stops).
    if ((playing || rollShowedPlayback) && activeTab == Tab::pianoRoll)
        pianoRollEditor.repaintPlayback();
    rollShowedPlayback = playing && activeTab == Tab::pianoRoll;

    const auto period = getWantedTimerPeriod (playing);

    if (shouldRearmTimer (getTimerInterval(), period))
        startTimer (period);

    takeAuditionNotes();
    takeRecordedNotes();
}

//==============================================================================
void KestreluneAudioProcessorEditor::applyMenuColours()
{
    auto& theme = ThemeManager::getInstance();
    const auto index = theme.getCurrentSkinIndex();

    if (index == lastAppliedSkinIndex)
        return;

    lastAppliedSkinIndex = index;
    auto& lf = getLookAndFeel();

    if (theme.isCurrentSkinLight())
    {
        lf.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfff0f0f0));
        lf.setColour (juce::PopupMenu::textColourId, juce::Colour (0xff111111));
        lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff333333));
        lf.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
        lf.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff444444));
    }
    else
    {
        lf.setColour (juce::PopupMenu::backgroundColourId, theme.getPanelColour());
        lf.setColour (juce::PopupMenu::textColourId, theme.getTextColour());
        lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, theme.getAccentColour());
        lf.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
        lf.setColour (juce::PopupMenu::headerTextColourId, theme.getSecondaryTextColour());
    }
}

void KestreluneAudioProcessorEditor::updateUndoRedoButtons()
{
    const auto canUndo = audioProcessor.noteStore.canUndo();
    const auto canRedo = audioProcessor.noteStore.canRedo();

    if (undoButton.enabled != canUndo)
    {
        undoButton.enabled = canUndo;
        undoButton.repaint();
    }

    if (redoButton.enabled != canRedo)
    {
        redoButton.enabled = canRedo;
        redoButton.repaint();
    }
}

void KestreluneAudioProcessorEditor::updateRecordButton()
{
    const auto mpe = audioProcessor.recordMpe.load();

    if (mpe != recordButton.mpeMode)
    {
        recordButton.mpeMode = mpe;
        recordButton.setTooltip (getRecordTooltip (mpe));
        recordButton.repaint();
        resized();
    }

    const auto armed = audioProcessor.recordArmed.load();

    if (armed != recordButton.armed)
    {
        recordButton.armed = armed;
        recordButton.repaint();
    }
}

void KestreluneAudioProcessorEditor::updateBuiltInKeys()
{
    if (! audioProcessor.builtInActive.load())
        return;

    std::array<uint64_t, 2> mask {};

    for (int note = 0; note < 128; ++note)
        if (soundEngines (audioProcessor).builtInSynth.noteHeld[(size_t) note].load())
            mask[(size_t) (note / 64)] |= uint64_t { 1 } << (note % 64);

    if (pianoRollEditor.setSoundingKeys (mask))
    {
        pianoRollEditor.repaint (0, 0, 44, pianoRollEditor.getHeight());
    }
}

//==============================================================================
void KestreluneAudioProcessorEditor::updateStatusLine (bool playing)
{
    if (hoverHintText.isNotEmpty())
    {
        statusBar.setMessage ({}, hoverHintText, {});
        return;
    }

    if (activeTab != Tab::pianoRoll)
    {
        statusBar.clear();
        return;
    }

    if (playing)
    {
        juce::String chordText;

        if (pianoRollEditor.isTransportPlaying() && chordDescriber)
        {
            // Named again only when the playhead or the notes moved.
            const auto& snapshot = pianoRollEditor.getNotesSnapshot();
            const auto beat = pianoRollEditor.getPlayPosition();
            if (snapshot != chordTextFor.snapshot || beat != chordTextFor.beat)
                chordTextFor = { snapshot, beat, chordDescriber (NoteSequence (snapshot->notes), beat) };
            chordText = chordTextFor.text;
        }

        if (chordText.isNotEmpty())
        {
            statusBar.setMessage (juce::String::charToString ((juce::juce_wchar) 0x266b), chordText, {});
            return;
        }
    }

    const auto status = pianoRollEditor.getToolStatusText();
    statusBar.setMessage ({}, status.text, status.icon);
}

bool KestreluneAudioProcessorEditor::isStatusBarAllowed() const
{
    if (activeTab != Tab::pianoRoll)
        return false;

    if (pianoRollEditor.getOpenPanels().coversStatusLine())
        return false;

    // A dialog over the roll that meets the line (the lane open beneath it lifts the line into its
    // reach) takes its presses and shows whole: the line hides under it.
    const auto line = computeStatusBarBounds() - pianoRollEditor.getPosition();
    const auto& dialogs = pianoRollEditor.getChildren();
    return std::none_of (dialogs.begin(), dialogs.end(), [&line] (const juce::Component* c) { return c->isVisible() && c->getBounds().intersects (line); });
}

juce::Rectangle<int> KestreluneAudioProcessorEditor::computeStatusBarBounds() const
{
    const auto& roll = pianoRollEditor;
    const auto scale = (double) AppSettings::getInstance().uiScale / 100.0;
    const auto h = (int) (22.0 * scale);
    const auto stripHeight = roll.getLaneStripHeight();
    const auto offset = (int) roll.getStatusLineStartX();

    const auto x = roll.getX() + offset;
    // Centred vertically in the lane tab bar.
    const auto y = roll.getY() + roll.getHeight() - stripHeight + (PianoRollLayout::laneTabBarHeight - h) / 2;
    const auto width = juce::jmax (100, juce::jmin (700, roll.getWidth() - offset - 10));

    return { x, y, width, h };
}

void KestreluneAudioProcessorEditor::placeStatusLine()
{
    statusBar.setBounds (computeStatusBarBounds());
    statusBar.setVisible (isStatusBarAllowed());
}

//==============================================================================
void KestreluneAudioProcessorEditor::updateHostedEditor()
{
    const auto loaded = soundEngines (audioProcessor).pluginHost.isPluginLoaded();

    if (loaded && ! hostedPluginSeen)
    {
        synthTabButton.setText (soundEngines (audioProcessor).pluginHost.getPluginName());
        paramStrip.refreshParamNames();

        // The browser gives up any editor it holds before the plug-in's is asked for, so one
        // editor is never owned twice.
        synthBrowser.closePluginEditor();

        if (handPluginEditorToBrowser (synthBrowser, audioProcessor) && synthBrowser.pluginEditor != nullptr)
            growEditorToHold (*this, *synthBrowser.pluginEditor);
    }

    hostedPluginSeen = loaded;

    // A restored document whose plug-in could not come back says which one and why.
    const auto restoreProblem = soundEngines (audioProcessor).pluginHost.takeRestoreProblem();
    if (restoreProblem.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Plugin not loaded", restoreProblem);
}

void KestreluneAudioProcessorEditor::handOverTransport (bool playing)
{
    const auto hostIsPlaying = audioProcessor.hostPlaying.load();
    auto position = hostIsPlaying ? audioProcessor.hostPositionBeats.load() : audioProcessor.localPositionBeats.load();

    // A restore is handed over exactly once, even when it was raised on another thread. The
    // restored designs come along: the copy-back below would otherwise replace them with the
    // ones shown before the restore. A restore on another thread writes its values and raises
    // the flag in one turn of the same lock, so the copy-back never lands in between.
    bool restored = false;
    {
        const std::lock_guard<std::mutex> handOver (audioProcessor.stateHandOverLock);
        restored = audioProcessor.stateRestored.exchange (false);
        if (restored)
        {
            copyStateToPianoRoll();
            copyDesignsToPianoRoll();
            pianoRollEditor.notesReplaced();
        }

        copyTickStateToProcessor();
    }

    // The document read and the one it replaced leave their blocks freed in the heap.
    if (restored)
        returnFreedMemoryToSystem();

    position = adjustPlayheadPosition (position, hostIsPlaying, pianoRollEditor.getPlaybackSettings().playbackMode,
                                       audioProcessor.loopStartBar.load(), audioProcessor.loopCount.load(),
                                       audioProcessor.loopLengthBeats.load());

    pianoRollEditor.setTransport (position, playing);
}

//==============================================================================
void KestreluneAudioProcessorEditor::takeAuditionNotes()
{
    if (! audioProcessor.hasPendingAudition.load())
        return;

    auto notes = audioProcessor.takePendingAuditionNotes();

    if (notes.empty())
        return;

    // The audition replaces the whole document behind one undo step.
    auto& store = audioProcessor.noteStore;
    store.pushUndoSnapshot();
    store.replaceAll (std::move (notes));

    pianoRollEditor.notesReplaced();
}

void KestreluneAudioProcessorEditor::takeRecordedNotes()
{
    NoteList recorded;

    if (audioProcessor.drainRecordedNotes (recorded) <= 0)
        return;

    // However many notes a tick brings, they are one undo step.
    auto& store = audioProcessor.noteStore;
    store.pushUndoSnapshot();

    for (const auto& note : recorded)
        store.addNote (note);

    pianoRollEditor.repaint();
}
