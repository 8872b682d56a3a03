#include "editor/PluginEditor.h"

#include "settings/AppSettings.h"
#include "engine/Processor.h"
#include "engine/UpdateCheck.h"
#include "generators/ChordRecognition.h"
#include "hosting/RoutingDialog.h"
#include "ui/SymbolFallback.h"
#include "hosting/SoundEngines.h"

//==============================================================================
// A transparent click catcher over the whole editor while the quick-start card shows: it
// takes every press itself (none reaches the children) and hands it to the card.
class KestreluneAudioProcessorEditor::ModalOverlay : public juce::Component
{
public:
    explicit ModalOverlay (KestreluneAudioProcessorEditor& e) : editor (e)
    {
        setInterceptsMouseClicks (true, false);
        setAlwaysOnTop (true);
    }

    void paint (juce::Graphics&) override {}

    void mouseDown (const juce::MouseEvent& event) override
    {
        const auto position = event.getEventRelativeTo (&editor).getPosition();
        editor.handleQuickStartClick ((float) position.x, (float) position.y);
    }

private:
    KestreluneAudioProcessorEditor& editor;
};

namespace
{
// Shows one toolbar control's hint in the status line while the pointer is over it.
class HoverHintListener : public juce::MouseListener
{
public:
    HoverHintListener (KestreluneAudioProcessorEditor& e, juce::String hint)
        : editor (e), text (std::move (hint)) {}

    void mouseEnter (const juce::MouseEvent&) override { editor.hoverHintText = text; }
    void mouseExit (const juce::MouseEvent&) override { editor.hoverHintText = {}; }

private:
    KestreluneAudioProcessorEditor& editor;
    juce::String text;
};

void invert (std::atomic<bool>& flag)
{
    auto current = flag.load();
    while (! flag.compare_exchange_weak (current, ! current)) {}
}

} // namespace

//==============================================================================
KestreluneAudioProcessorEditor::KestreluneAudioProcessorEditor (KestreluneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      pianoRollLink (p),
      pianoRollEditor (p.noteStore),
      rollTransforms (pianoRollEditor),
      fileCommands (p, pianoRollEditor, *this),
      chordDescriber ([] (NoteSequence notes, double beat) { return juce::String (describeChordAndKey (notes, beat)); }),
      hostKeyForwarder (createHostKeyForwarder())
{
    // Menus, tooltips and the framework's own widgets draw symbols their face lacks too.
    useSymbolFallbackLook();

    updateBanner.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The size the processor remembers from the last editor.
    const auto size = audioProcessor.getViewState().editor;
    const auto width = size.width, height = size.height;
    setSize (width, height);

    setResizable (true, true);
    setResizeLimits (600, 400, 2000, 1200);

    // Some hosts impose their own size while opening the window; ask once more for ours.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<KestreluneAudioProcessorEditor> (this), width, height]
    {
        if (safe != nullptr)
            safe->setSize (width, height);
    });

    // The answer arrives in the update status, which the timer reads.
    startUpdateCheck (getUpdateStatus(), AppSettings::getInstance().serviceBaseUrl);

    addChildComponent (updateBanner);

    // The toolbar, its callbacks and hover hints.
    wireToolbar();

    // 10. The preferred output bend range replaces the one restored with a document.
    audioProcessor.mpePitchBendRange.store (AppSettings::getInstance().pitchBendRange);

    // The synth views.
    wireSynthViews();

    // 15.
    pianoRollEditor.attachProcessor (pianoRollLink, &audioProcessor, &soundEngines (audioProcessor).referenceAudio);
    pianoRollEditor.onPlayFromBeat = [this] (double beat) { playFromBeat (beat); };
    // The roll's space key (and its count-in) reach the host through the window's forwarder.
    pianoRollEditor.onForwardSpaceToHost = [this]
    {
        if (hostKeyForwarder != nullptr)
            hostKeyForwarder->forwardSpaceBar (*this);
    };

    setWantsKeyboardFocus (true);

    // The processor's view and interface state and saved designs, then the notes.
    copyStateToPianoRoll();
    copyDesignsToPianoRoll();
    pianoRollEditor.syncNotesFromModel();
    pianoRollEditor.repaint();

    resized();

    startTimer (33);
}

KestreluneAudioProcessorEditor::~KestreluneAudioProcessorEditor()
{
    stopTimer();

    // Open choosers leave the screen with the window, unanswered, while the window still stands.
    choosers.closeAll();

    // The last values for the next editor and the next save (the tick's copy carries the
    // destructor's values too, saved designs included); a restore still to be handed over keeps
    // its own.
    {
        const std::lock_guard<std::mutex> handOver (audioProcessor.stateHandOverLock);
        if (! audioProcessor.stateRestored.load())
            copyTickStateToProcessor();
    }

    // Nothing outside may call back into this window any more.
    soundEngines (audioProcessor).pluginHost.beforePluginRemoved = nullptr;
    pianoRollEditor.onPlayFromBeat = nullptr;
    pianoRollEditor.onForwardSpaceToHost = nullptr;
    synthBrowser.onBrowse = nullptr;
    synthBrowser.onPluginSelected = nullptr;
    synthBrowser.closePluginEditor();

    if (paramStrip.isLearning())
        paramStrip.stopLearning();

    paramStrip.setProcessor (nullptr);

    if (synthBrowser.catalog != nullptr)
        synthBrowser.catalog->onCompatListUpdated = nullptr;

    for (auto* control : { (juce::Component*) &recordButton, (juce::Component*) &exportButton, (juce::Component*) &followButton,
                           (juce::Component*) &revealButton, (juce::Component*) &fileButton, (juce::Component*) &undoButton,
                           (juce::Component*) &redoButton, (juce::Component*) &synthTabButton, (juce::Component*) &playButton,
                           (juce::Component*) &soundButton, (juce::Component*) &metronomeButton })
        for (auto* listener : hoverHintListeners)
            control->removeMouseListener (listener);

    removeAllChildren();
}

//==============================================================================
void KestreluneAudioProcessorEditor::wireToolbar()
{
    synthTabButton.onClick = [this]
    {
        setActiveTab (activeTab == Tab::pianoRoll ? Tab::synth : Tab::pianoRoll);
    };
    synthTabButton.onRightClick = [this] (const juce::MouseEvent&) { showUnloadSynthMenu(); };
    addAndMakeVisible (synthTabButton);

    fileButton.onClick = [this] { showFileMenu(); };
    addAndMakeVisible (fileButton);

    undoButton.isRedo = false;
    undoButton.setTooltip ("Undo (Ctrl+Z)");
    undoButton.onClick = [this] { pianoRollEditor.undo(); };
    addAndMakeVisible (undoButton);

    redoButton.isRedo = true;
    redoButton.setTooltip ("Redo (Ctrl+Shift+Z)");
    redoButton.onClick = [this] { pianoRollEditor.redo(); };
    addAndMakeVisible (redoButton);

    followButton.onClick = [this]
    {
        pianoRollEditor.setFollowMode (pianoRollEditor.getFollowMode() != PianoRollEditor::FollowMode::off
                                           ? PianoRollEditor::FollowMode::off
                                           : PianoRollEditor::FollowMode::playhead);

        followButton.mode = getShownFollowMode (pianoRollEditor.getFollowMode());
        followButton.repaint();
    };
    addAndMakeVisible (followButton);

    revealButton.onClick = [this]
    {
        pianoRollEditor.setRevealMode (! pianoRollEditor.isRevealMode());
        revealButton.active = pianoRollEditor.isRevealMode();
        revealButton.repaint();
    };
    addAndMakeVisible (revealButton);

    exportButton.makeDragFile = [this] { return pianoRollEditor.exportToTempMidiFile(); };
    exportButton.onExport = [this] (int id)
    {
        if (id == MidiDragButton::exportMidiItem)
            exportMidiFile();
        else if (id == MidiDragButton::exportMpeItem)
            exportMpeFile();
        else if (id == MidiDragButton::exportAudioItem)
            exportAudioFile();
    };
    exportButton.canRenderAudio = [this]
    {
        return soundEngines (audioProcessor).pluginHost.isPluginLoaded() || audioProcessor.builtInActive.load();
    };
    addAndMakeVisible (exportButton);

    recordButton.onClick = [this]
    {
        const auto wasArmed = audioProcessor.recordArmed.load();
        invert (audioProcessor.recordArmed);

        if (wasArmed)
        {
            audioProcessor.recordClockRunning.store (false);
            audioProcessor.recordClockBeats.store (0.0);
        }

        recordButton.armed = audioProcessor.recordArmed.load();
        recordButton.repaint();
        pianoRollEditor.grabKeyboardFocus();
    };
    recordButton.setTooltip (getRecordTooltip (false));

    addAndMakeVisible (statusBar);

    addHoverHint (recordButton, "Record - enables midi in recording");
    addHoverHint (exportButton, "Export - click for options, or drag directly into your DAW");
    addHoverHint (followButton, "Follow mode - click to switch between Off and Playhead");
    addHoverHint (revealButton, "Reveal mode - highlights active notes during playback");
    addHoverHint (fileButton, "File menu - load, save, import, undo/redo");
    addHoverHint (undoButton, "Undo last action (Ctrl+Z)");
    addHoverHint (redoButton, "Redo last undone action (Ctrl+Shift+Z)");
    addHoverHint (synthTabButton, "Switch between Piano Roll and Synth view - right-click to unload");
    addAndMakeVisible (recordButton);

    playButton.onClick = [this] { audioProcessor.togglePlayback (pianoRollEditor.getPlayStartMarker()); };
    addHoverHint (playButton, "Play/Pause - toggle local playback from the playhead marker");
    addAndMakeVisible (playButton);

    soundButton.soundOn = ! audioProcessor.muted.load();
    soundButton.onClick = [this]
    {
        invert (audioProcessor.muted);
        soundButton.soundOn = ! audioProcessor.muted.load();
        soundButton.repaint();
        pianoRollEditor.repaint();
    };
    addHoverHint (soundButton, "Mute/unmute audio output");
    addAndMakeVisible (soundButton);

    bpmDisplay.onTempoChange = [this] (double bpm)
    {
        // Played from the next block wherever no host gives a tempo, and read at once by
        // whatever asks for the tempo before that block.
        audioProcessor.localBpm.store (bpm);
        audioProcessor.currentBpm.store (bpm);
    };
    addAndMakeVisible (bpmDisplay);

    // Shown as it is from the start; the timer does not mirror it.
    metronomeButton.metronomeOn = audioProcessor.metronomeEnabled.load();
    metronomeButton.onClick = [this]
    {
        invert (audioProcessor.metronomeEnabled);
        metronomeButton.metronomeOn = audioProcessor.metronomeEnabled.load();
        metronomeButton.repaint();
    };
    addHoverHint (metronomeButton, "Metronome - toggle click track during playback");
    addAndMakeVisible (metronomeButton);
}

void KestreluneAudioProcessorEditor::wireSynthViews()
{
    addAndMakeVisible (pianoRollEditor);
    addChildComponent (synthBrowser);
    addChildComponent (synthPanel);

    synthPanel.setEngine (soundEngines (audioProcessor).builtInSynth);
    synthPanel.repaint();
    synthPanel.onSwitchToSampler = [this] { auto views = makeSynthViews(); switchToSampler (views); };

    addChildComponent (samplerPanel);
    samplerPanel.setEngine (soundEngines (audioProcessor).builtInSampler);
    samplerPanel.repaint();
    samplerPanel.onSwitchToSynth = [this] { auto views = makeSynthViews(); switchToBuiltInSynth (views); };

    synthBrowser.onBrowse = [this] { showSynthMenu(); };
    synthBrowser.onPluginSelected = [this] (const juce::File& file) { loadHostedPluginFile (file.getFullPathName()); };
    synthBrowser.onSettings = [this] { showScanPathsMenu(); };
    synthBrowser.onBuiltInSynthSelected = [this] { auto views = makeSynthViews(); useBuiltInSynthFromBrowser (views); };
    synthBrowser.onSamplerSelected = [this]
    {
        if (synthBrowser.onBuiltInSynthSelected)
            synthBrowser.onBuiltInSynthSelected();
    };
    synthBrowser.onHelp = [this] { openSynthQuickStart(); };

    if (! synthBrowser.hasPluginEditor())
        synthBrowser.repaint();

    synthBrowser.catalog = &soundEngines (audioProcessor).getPluginCatalog();
    synthMenuScans = std::make_unique<SynthMenuScans> (soundEngines (audioProcessor).getPluginCatalog());
    synthMenuScans->onRunningChanged = [safeBrowser = juce::Component::SafePointer<HostedPluginEditor> (&synthBrowser)] (bool running, SynthMenuScans::Kind kind)
    {
        if (safeBrowser != nullptr)
            safeBrowser->showMenuScanRunning (running, kind == SynthMenuScans::Kind::deep);
    };

    // The hosted instance's editor never outlives the instance: whatever takes the instance away
    // (a restored or opened document, another load, an unload) closes its editor first, and the
    // next tick hands over the editor of the instance that follows.
    soundEngines (audioProcessor).pluginHost.beforePluginRemoved = [this]
    {
        synthBrowser.closePluginEditor();
        hostedPluginSeen = false;
    };
    pluginWindowCover.setPluginWindowHidden = [this] (bool hidden)
    {
        synthBrowser.pluginEditorHidden = hidden;
        if (synthBrowser.pluginEditor != nullptr && (hidden || synthBrowser.pluginEditorAttached))
            synthBrowser.pluginEditor->setVisible (! hidden);
    };
    synthBrowser.catalog->onCompatListUpdated = [safeBrowser = juce::Component::SafePointer<HostedPluginEditor> (&synthBrowser)]
    {
        if (safeBrowser != nullptr)
            safeBrowser->refreshListsIfCatalogFilled();
    };

    paramStrip.setProcessor (&audioProcessor);
    paramStrip.onShowGuide = [this] (const juce::String& name, const juce::String& text) { showMpeGuide (name, text); };
    paramStrip.onNewSynth = [this] { confirmSynthSwitch(); };
    paramStrip.onShowHelp = [this] { showParameterAutomationHelp(); };
    addChildComponent (paramStrip);

    synthTabButton.setText (soundEngines (audioProcessor).pluginHost.isPluginLoaded() ? soundEngines (audioProcessor).pluginHost.getPluginName()
                                                                  : juce::String ("Synth"));
}

SynthViews KestreluneAudioProcessorEditor::makeSynthViews()
{
    // The load and the scan hooks may run after this window has closed (a scan's completion
    // outlives it), so they reach it only while it exists. The VST3 chooser is the window's own
    // and closes with it.
    return SynthViews { audioProcessor, synthBrowser, synthPanel, samplerPanel, paramStrip, this,
                        [this] (int tab) { setActiveTab (tab == 1 ? Tab::synth : Tab::pianoRoll); },
                        [this] (const juce::String& text) { synthTabButton.setText (text); },
                        [safe = SafeEditor (this)] (const juce::String& path)
                        {
                            if (safe != nullptr)
                                safe->loadHostedPluginFile (path);
                        },
                        [safe = SafeEditor (this)]
                        {
                            // A deep scan, then the menu again with what it found.
                            if (safe != nullptr)
                                safe->synthMenuScans->run (SynthMenuScans::Kind::deep, [safe]
                                {
                                    if (safe != nullptr)
                                        safe->showSynthMenu();
                                });
                        },
                        pluginChooserLauncher,
                        &choosers };
}

void KestreluneAudioProcessorEditor::addHoverHint (juce::Component& control, const juce::String& text)
{
    auto* listener = hoverHintListeners.add (new HoverHintListener (*this, text));
    control.addMouseListener (listener, false);
}

void KestreluneAudioProcessorEditor::playFromBeat (double beat)
{
    const auto wasPlaying = audioProcessor.localPlaying.load();

    if (! wasPlaying && audioProcessor.recordArmed.load())
        pianoRollEditor.setRecordingLength (pianoRollEditor.getTimelineLengthBeats());

    audioProcessor.togglePlayback (beat);

    if (wasPlaying)
        pianoRollEditor.setRecordingLength (0.0);
}

juce::String KestreluneAudioProcessorEditor::getSynthTabText() const
{
    if (soundEngines (audioProcessor).pluginHost.isPluginLoaded())
        return soundEngines (audioProcessor).pluginHost.getPluginName();
    if (audioProcessor.samplerSelected.load())
        return "Sampler";
    if (audioProcessor.builtInActive.load())
        return "Built-in Synth";
    return "Synth";
}

//==============================================================================
// Hand-over of view and interface state.

void KestreluneAudioProcessorEditor::copyStateToPianoRoll()
{
    auto& roll = pianoRollEditor;

    audioProcessor.applyRestoredTheme();

    auto playback = roll.getPlaybackSettings();
    playback.loopStartBar = audioProcessor.loopStartBar.load();
    playback.loopCount = audioProcessor.loopCount.load();
    playback.playbackMode = audioProcessor.playbackMode.load();
    playback.triggerNote = audioProcessor.triggerNote.load();
    roll.setPlaybackSettings (playback);
    roll.setViewState (audioProcessor.getViewState());
}

void KestreluneAudioProcessorEditor::copyDesignsToPianoRoll()
{
    const std::lock_guard<std::mutex> guard (audioProcessor.savedDesignsLock);
    pianoRollEditor.setSavedDesigns (audioProcessor.savedDesigns);
}

void KestreluneAudioProcessorEditor::copyDesignsToProcessor()
{
    // A host may read the list for a save on another thread.
    const std::lock_guard<std::mutex> guard (audioProcessor.savedDesignsLock);
    if (audioProcessor.savedDesigns != pianoRollEditor.getSavedDesigns())
        audioProcessor.savedDesigns = pianoRollEditor.getSavedDesigns();
}

void KestreluneAudioProcessorEditor::copyTickStateToProcessor()
{
    const auto& roll = pianoRollEditor;
    const auto playback = roll.getPlaybackSettings();

    audioProcessor.loopStartBar.store (playback.loopStartBar);
    audioProcessor.loopCount.store (playback.loopCount);
    audioProcessor.loopLengthBeats.store (roll.getTimelineLengthBeats());
    audioProcessor.loopRangeEnabled.store (playback.loopRangeActive);
    audioProcessor.loopRangeStart.store (playback.loopRangeStart);
    audioProcessor.loopRangeEnd.store (playback.loopRangeEnd);
    audioProcessor.playbackMode.store (playback.playbackMode);
    audioProcessor.triggerNote.store (playback.triggerNote);

    // A host may save at any moment while the window is open, so the whole view state, the
    // theme and the saved designs travel every tick.
    auto state = roll.getViewState();
    state.editor = { getWidth(), getHeight() };
    audioProcessor.setViewState (state);
    audioProcessor.refreshThemeSnapshot();
    copyDesignsToProcessor();
}

//==============================================================================
void KestreluneAudioProcessorEditor::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();

    // The size is remembered for the next editor (alone: a host may be restoring the rest of
    // the view state on its own thread).
    const ViewState::EditorSize size { W, H };
    audioProcessor.setEditorSize (size);
    pianoRollEditor.setHandedEditorSize (size);

    synthTabButton.setBounds (W - 110, 10, 100, 28);
    fileButton.setBounds (W - 162, 10, 48, 28);
    undoButton.setBounds (W - 220, 10, 26, 28);
    redoButton.setBounds (W - 192, 10, 26, 28);
    exportButton.setBounds (W - 290, 10, 66, 28);

    // They sit on one pill that the header paints.
    soundButton.setGrouped (true);
    playButton.setGrouped (true);
    metronomeButton.setGrouped (true);
    recordButton.setGrouped (true);

    // The record button is wider in MPE mode and pushes the group apart.
    const auto m = recordButton.mpeMode;
    const auto x0 = W / 2 - (m ? 188 : 174);
    soundButton.setBounds (x0, 10, 28, 28);
    playButton.setBounds (x0 + 28, 10, 28, 28);
    recordButton.setBounds (x0 + 56, 10, m ? 56 : 28, 28);
    metronomeButton.setBounds (x0 + (m ? 112 : 84), 10, 28, 28);
    transportGroupBounds = juce::Rectangle<int> (x0, 10, m ? 140 : 112, 28).toFloat();
    bpmDisplay.setBounds (x0 + (m ? 146 : 118), 10, 80, 28);
    followButton.setBounds (x0 + (m ? 232 : 204), 9, 72, 30);
    revealButton.setBounds (x0 + (m ? 304 : 276), 9, 72, 30);

    auto y = juce::jmin (48, H);
    const auto cw = juce::jmax (0, W - 12);
    auto r = juce::jmax (0, H - 48);
    r -= juce::jmin (6, r);

    if (updateBanner.isVisible())
    {
        const auto bannerHeight = juce::jmin (26, r);
        updateBanner.setBounds (6, y, cw, bannerHeight);
        r -= bannerHeight;
        y += bannerHeight;

        const auto gap = juce::jmin (4, r);
        r -= gap;
        y += gap;
    }

    pianoRollEditor.setBounds (6, y, cw, r);

    // The timer moves it into the lane tab bar on its next tick.
    statusBar.setBounds (106, y + r - 24, juce::jmax (0, juce::jmin (700, cw - 120)), 22);
    statusBar.toFront (false);

    const auto s = juce::jmin (40, r);
    synthBrowser.setBounds (6, y + s, cw, r - s);
    synthPanel.setBounds (6, y + s, cw, r - s);
    samplerPanel.setBounds (6, y + s, cw, r - s);
    paramStrip.setBounds (6, y, cw, s);

    if (quickStartOverlay != nullptr)
        quickStartOverlay->setBounds (getLocalBounds());

    if (guideOverlay != nullptr)
        guideOverlay->setBounds (getLocalBounds());

    if (routingDialog != nullptr)
        routingDialog->setBounds (getLocalBounds());
}

//==============================================================================
void KestreluneAudioProcessorEditor::showQuickStartOverlay()
{
    if (quickStartOverlay == nullptr)
    {
        quickStartOverlay = std::make_unique<ModalOverlay> (*this);
        addAndMakeVisible (*quickStartOverlay);
    }

    quickStartOverlay->setBounds (0, 0, getWidth(), getHeight());
    quickStartOverlay->toFront (false);
}

void KestreluneAudioProcessorEditor::openSynthQuickStart()
{
    // The "?" shows the card whatever the preference says and however often.
    quickStartVisible = true;
    quickStartDontShowAgain = false;
    quickStartAlpha = 0.3f;
    showQuickStartOverlay();
    repaint();
}

void KestreluneAudioProcessorEditor::setActiveTab (Tab t)
{
    activeTab = t;

    if (t == Tab::synth)
    {
        // The card opens by itself once per editor, unless switched off for good.
        if (! quickStartShown && AppSettings::getInstance().showSynthQuickStart)
        {
            quickStartVisible = true;
            quickStartDontShowAgain = false;
            quickStartShown = true;
            quickStartAlpha = 0.3f;
            showQuickStartOverlay();
        }

        pianoRollEditor.setVisible (false);
        synthTabButton.setText ("Piano Roll");
        synthTabButton.repaint();

        const auto pluginLoaded = soundEngines (audioProcessor).pluginHost.isPluginLoaded();

        if (samplerPanel.isVisible() && ! pluginLoaded)
        {
            synthBrowser.setVisible (false);
            synthPanel.setVisible (false);
            paramStrip.setVisible (true);
        }
        else if (synthPanel.isVisible() && ! pluginLoaded)
        {
            synthBrowser.setVisible (false);
            paramStrip.setVisible (true);
        }
        else if (pluginLoaded)
        {
            synthPanel.setVisible (false);
            samplerPanel.setVisible (false);
            synthBrowser.setVisible (true);
            paramStrip.setVisible (true);

            if (! synthBrowser.hasPluginEditor())
                handPluginEditorToBrowser (synthBrowser, audioProcessor);
        }
        else if (audioProcessor.samplerSelected.load())
        {
            synthPanel.setVisible (false);
            samplerPanel.setVisible (true);
            synthBrowser.setVisible (false);
            paramStrip.setVisible (true);
        }
        else
        {
            synthPanel.setVisible (false);
            samplerPanel.setVisible (false);
            synthBrowser.setVisible (true);
            paramStrip.setVisible (false);
        }
    }
    else
    {
        pianoRollEditor.setVisible (true);
        synthBrowser.setVisible (false);
        synthPanel.setVisible (false);
        samplerPanel.setVisible (false);
        paramStrip.setVisible (false);
        synthTabButton.setText (getSynthTabText());
        synthTabButton.repaint();
    }

    resized();
    repaint();

    if (t == Tab::synth)
        grabKeyboardFocus();
}

