#pragma once

#include "editor/BpmDisplay.h"
#include "editor/FileCommands.h"
#include "editor/MainMenu.h"
#include "editor/MidiDragButton.h"
#include "editor/StatusBar.h"
#include "editor/ToolbarButtons.h"
#include "editor/UpdateBanner.h"
#include "engine/NoteData.h"
#include "engine/NoteSequence.h"
#include "hosting/HostedPluginEditor.h"
#include "hosting/ParamMappingStrip.h"
#include "hosting/PluginWindowCover.h"
#include "hosting/SynthMenus.h"
#include "pianoroll/view/PianoRollEditor.h"
#include "pianoroll/view/ProcessorRollLink.h"
#include "transforms/RollTransforms.h"
#include "platform/HostKeyForwarder.h"
#include "sound/BuiltInSamplerPanel.h"
#include "sound/BuiltInSynthPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class KestreluneAudioProcessor;
class RoutingDialog;

// The processor's editor window: the toolbar row, the status line, the piano roll, the synth
// views (synth browser with the hosted plug-in's editor, built-in synth and sampler panels,
// parameter-mapping strip) and the update banner. It is the one place where those children
// are wired to the processor and to each other.
//
// View and interface state travels between the processor and the piano roll: the constructor
// hands the processor's values to the piano roll, the timer hands a restored state over and
// copies the piano roll's current values back on every tick (so a host save while the window
// is open stores what is shown), and the destructor copies them back one last time.
//
// Message thread only. Callbacks that can outlive the window (asynchronous calls, menus,
// message boxes) hold a SafePointer to it and do nothing once it is gone. File choosers are the
// window's own and close with it.
class KestreluneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer
{
public:
    enum class Tab
    {
        pianoRoll = 0,
        synth = 1
    };

    using StatusBar = EditorStatusBar;

    // Gives the chord and key under a beat for the status line while playing; empty when
    // nothing sounds or no recogniser is set.
    using ChordDescriber = std::function<juce::String (NoteSequence notes, double beat)>;

    explicit KestreluneAudioProcessorEditor (KestreluneAudioProcessor&);
    ~KestreluneAudioProcessorEditor() override;

    //==============================================================================
    // Component (in the framework's order) and the timer.
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    void setActiveTab (Tab);

    // Registers a hover hint for one control (not its children): shown in the status line
    // ahead of every other text while the pointer is over that control.
    void addHoverHint (juce::Component& control, const juce::String& text);

    // The synth quick-start card.
    void openSynthQuickStart();                  // the synth browser's "?"
    void paintSynthQuickStart (juce::Graphics&);
    void handleQuickStartClick (float x, float y);
    void closeSynthQuickStart();

    // Card geometry for an editor of the current size (without the slide-in offset).
    juce::Rectangle<float> getQuickStartCardBounds() const;
    juce::Rectangle<float> getQuickStartButtonBounds() const;
    juce::Rectangle<float> getQuickStartCheckboxRowBounds() const;

    //==============================================================================
    // File menu and note-file commands (carried out by fileCommands and the main menu).
    void showFileMenu();
    void handleFileMenuResult (int itemId);
    MainMenu::Actions makeFileMenuActions();
    void exportMidiFile();
    void exportMpeFile();

    // Synth handlers (the synth views' and the toolbar's; carried out by the hosting and
    // sound subsystems).
    void exportAudioFile();
    void showSynthMenu();
    void handleSynthMenuResult (const SynthMenuModel& menu, int id);
    void showScanPathsMenu();
    // `listed`: the custom folders as the chosen menu listed them.
    void handleScanPathsMenuResult (const juce::StringArray& listed, int id);
    void loadHostedPluginFile (const juce::String& path);
    void onHostedPluginLoaded (bool ok, const juce::String& error);
    void showRoutingDialog();
    void showMpeRecordingDialog();
    void showUnloadSynthMenu();
    void showMpeGuide (const juce::String& synthName, const juce::String& guideText);
    void showParameterAutomationHelp();
    void confirmSynthSwitch();
    void closeGuideOverlay();
    void closeRoutingDialog();

    //==============================================================================
    // Period the timer wants for a transport state: 16 ms (60 Hz) while playing, else 33 ms.
    static int getWantedTimerPeriod (bool playing) noexcept;
    // Whether a running period must be replaced by the wanted one (they differ by more than 5 ms).
    static bool shouldRearmTimer (int runningPeriod, int wantedPeriod) noexcept;
    // Where the piano roll draws the playhead for a transport position: in trigger-note mode
    // (playback mode 1) the position as it is; otherwise, while the host plays, counted from
    // the loop start bar, then folded into the loop when it loops and is not negative.
    static double adjustPlayheadPosition (double position, bool hostIsPlaying, int playbackMode,
                                          double loopStartBar, double loopCount, double loopLengthBeats) noexcept;

    // The status line's place inside the piano roll's lane tab bar.
    juce::Rectangle<int> computeStatusBarBounds() const;
    bool isStatusBarAllowed() const;

    //==============================================================================
    // Members in declaration (and construction) order.
    Tab activeTab = Tab::pianoRoll;
    bool quickStartVisible = false;
    bool quickStartDontShowAgain = false;
    bool quickStartShown = false;
    float quickStartAlpha = 0.0f;
    std::unique_ptr<juce::Component> quickStartOverlay;

    KestreluneAudioProcessor& audioProcessor; // named apart from the base class's plain AudioProcessor reference

    SynthTabButton synthTabButton;
    FileButton fileButton;
    UndoRedoButton undoButton, redoButton;
    bool hostedPluginSeen = false;
    bool rollShowedPlayback = false; // the last tick had the roll show playback
    FollowButton followButton;
    RevealButton revealButton;
    MidiDragButton exportButton;
    RecordButton recordButton;
    PlayButton playButton;
    SoundButton soundButton;
    BpmDisplay bpmDisplay;
    MetronomeButton metronomeButton;
    juce::Rectangle<float> transportGroupBounds;
    juce::Image tintedLogo;
    uint32_t tintedLogoColour = 0;
    StatusBar statusBar;
    juce::String hoverHintText;
    juce::OwnedArray<juce::MouseListener> hoverHintListeners;
    ProcessorRollLink pianoRollLink; // what the piano roll asks of the processor
    PianoRollEditor pianoRollEditor;
    // The generator dialogs and transforms that the roll's keys and menus start.
    RollTransforms rollTransforms;
    HostedPluginEditor synthBrowser;
    BuiltInSynthPanel synthPanel;
    BuiltInSamplerPanel samplerPanel;
    ParamMappingStrip paramStrip;
    std::unique_ptr<RoutingDialog> routingDialog;
    std::unique_ptr<juce::Component> guideOverlay;
    // Keeps the hosted plug-in's window hidden while the routing dialog or a guide is open.
    PluginWindowCover pluginWindowCover;
    // The synth menu's scans of the catalogue, off the message thread.
    std::unique_ptr<SynthMenuScans> synthMenuScans;
    // Shows the synth menu's "Select a VST3 plugin" chooser; empty: the system's chooser.
    FileChooserLauncher pluginChooserLauncher;
    UpdateBanner updateBanner;

    // The document and note-file commands with the two chooser slots (open-type and
    // save-type) that the File menu and the export button use.
    EditorFileCommands fileCommands;

    // Chord and key of the status line while playing (the chord at the playhead, the likely keys).
    ChordDescriber chordDescriber;
    // The chord text last shown while playing, with the notes and beat it names.
    struct ChordText
    {
        SnapshotPointer snapshot;
        double beat = 0.0;
        juce::String text;
    } chordTextFor;

    // The space bar's road to the host's own window: the platform's, unless a test put its own in.
    std::unique_ptr<HostKeyForwarder> hostKeyForwarder;

    // The choosers this window opened outside the file commands (the synth menu's VST3 chooser,
    // the gear menu's folder chooser); they close with it.
    ChooserOwner choosers;

    // Process-wide timer state shared by every editor (see the timer).
    static int lastAppliedSkinIndex;
    static bool lastTransportPlaying;
    static int polyphonyHintCooldown;

private:
    class ModalOverlay;

    // Hand-over of view and interface state between the processor and the piano roll.
    void copyStateToPianoRoll();       // constructor and restore columns
    void copyTickStateToProcessor();   // tick column (plus the values a save needs)
    void copyDesignsToProcessor();     // saved designs, replaced only when they differ
    void copyDesignsToPianoRoll();

    // Timer steps.
    void applyMenuColours();
    void updateUndoRedoButtons();
    void updateRecordButton();
    void updateStatusLine (bool playing);
    void placeStatusLine();
    void updateHostedEditor();
    void handOverTransport (bool playing);
    void takeAuditionNotes();
    void takeRecordedNotes();
    void updateBuiltInKeys();

    // The follow button shows the piano roll's follow modes 1 to 3 as they are, anything else as off.
    static int getShownFollowMode (int followMode) noexcept;
    // The record button's tooltip for MIDI or MPE recording.
    static juce::String getRecordTooltip (bool mpeMode);

    void showQuickStartOverlay();
    void wireToolbar();
    void wireSynthViews();
    SynthViews makeSynthViews();
    void playFromBeat (double beat);   // the piano roll's play-toggle callback
    bool handleSpaceBar();
    juce::String getSynthTabText() const;

    const juce::Image& getTintedLogo (juce::Colour accent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestreluneAudioProcessorEditor)
};

// The window as deferred work holds it (a chooser's or a scan's completion, a posted call): null
// once the window has closed.
using SafeEditor = juce::Component::SafePointer<KestreluneAudioProcessorEditor>;
