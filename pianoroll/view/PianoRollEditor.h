#pragma once

#include "engine/NoteData.h"
#include "engine/NoteStore.h"
#include "engine/ViewState.h"
#include "engine/SavedDesign.h"
#include "formats/GifDecoder.h"
#include "pianoroll/view/PianoRollToolSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class KestreluneAudioProcessor;
class ReferenceAudio;

// The piano-roll canvas: the view of the note store's notes inside the editor window. It keeps
// a copy of the notes for painting, the view geometry, the view and interface values that the
// editor window copies to and from the processor, and the pointers into the processor that the
// editor gives it. Message thread only.
class PianoRollEditor : public juce::Component,
                        public juce::FileDragAndDropTarget,
                        public juce::SettableTooltipClient,
                        public juce::Timer
{
public:
    // Enumerations of the piano roll, all held as int.
    struct Tool { enum : int { pencil = 0, point = 1, select = 2, cut = 3, brush = 4, stamp = 5, perform = 6, camera = 7 }; };
    struct FollowMode { enum : int { off = 0, playhead = 1, camera = 2, note = 3 }; };
    struct LaneKind { enum : int { velocity = 0, pressure = 1, slide = 2, pan = 3 }; };
    struct VelocityLaneMode { enum : int { strike = 0, release = 1 }; };

    // The status-line help of the current tool: its text and its icon (null for some tools).
    struct ToolStatus
    {
        juce::String text;
        juce::Image icon;
    };

    explicit PianoRollEditor (NoteStore& store);
    ~PianoRollEditor() override;

    //==============================================================================
    // Component
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Timer: the piano roll's own timer (33 ms while something moves, 100 ms while a
    // reference-audio analysis runs); it stops itself when idle.
    void timerCallback() override;

    //==============================================================================
    // Notes
    // Copies the store's notes into `notes` and publishes them for the processor in the
    // instance registry.
    void syncNotesFromModel();

    // The view and tool state, whole: handed in when the editor opens or a document is
    // restored, handed back for saving. The editor size is not the piano roll's and passes by.
    ViewState getViewState() const;
    void setViewState (const ViewState& state);

    // The one undo and redo path: the keys, the toolbar buttons and the File menu all come here.
    void undo();
    void redo();

    // The pattern length in beats (loop end, recorded length, or the notes rounded up to bars).
    double getTimelineLengthBeats() const;

    // Writes the notes as a MIDI file into the private temporary folder and returns it; an
    // empty File when there are no notes or the file could not be written.
    juce::File exportToTempMidiFile();

    //==============================================================================
    // Geometry (W and H are the component's width and height)
    float getRowHeight() const;
    float getPixelsPerBeat() const;
    float beatToX (double beat) const;
    double xToBeat (float x) const;
    float noteToY (int note) const;
    int yToNote (float y) const;
    int getLaneStripHeight() const;
    juce::Rectangle<float> getNoteAreaBounds() const;
    int computeTotalBeats();
    double snapBeatToGrid (double beat, bool free) const;
    int snapNoteToScale (int pitch) const;
    juce::Rectangle<int> getDesignEditorBounds() const;

    //==============================================================================
    // Called by the editor window
    void setScaleHighlight (bool enabled, int root, int mode);
    void fadeHint();
    void showMaxPolyphonyHint();
    void showOutputDisabledHint();
    void showPauseDawHint();
    void processPendingLongPress();
    void updateHoldToGrab();
    ToolStatus getToolStatusText() const;
    void advanceOverlayAnimation();
    void toggleOscilloscope();
    // Shows the help overlay again from its starting state and starts the timer at 33 ms.
    void resetHelpOverlay();

    //==============================================================================
    // Links to the model and the processor (set by the editor, never owned)
    NoteStore& noteStore;
    KestreluneAudioProcessor* processor = nullptr;
    std::atomic<bool>* hostPlaying = nullptr;
    std::atomic<bool>* bypassed = nullptr;
    std::atomic<bool>* muted = nullptr;
    ReferenceAudio* referenceAudio = nullptr;
    std::atomic<double>* currentBpm = nullptr;
    std::atomic<bool>* metronomeEnabled = nullptr;
    std::atomic<int>* mpePitchBendRange = nullptr;
    std::atomic<bool>* outputEnabledSwitch = nullptr;

    // Starts or stops the processor's own playback from a beat.
    std::function<void (double)> onPlayFromBeat;

    //==============================================================================
    // Notes and selection
    NoteList notes;
    uint64_t syncedChangeCount = ~uint64_t {}; // the store's change count when `notes` was copied
    int selectedNoteId = -1;
    std::set<int> selectedNoteIds;

    //==============================================================================
    // View
    float scrollBeat = 0.0f;      // first visible beat
    float scrollRow = 55.0f;      // rows scrolled off the top
    float horizontalZoom = 2.0f;
    float verticalZoom = 5.12f;
    int totalBeats = 64;
    int maxTotalBeats = 64;
    int followMode = FollowMode::off;
    int followedNoteId = -1;

    // Expression lane
    bool laneExpanded = false;
    int laneHeight = 120;
    int laneKind = LaneKind::velocity;
    int velocityLaneMode = VelocityLaneMode::strike;
    float laneTabControlsEndX = 100.0f; // where the lane tab bar's controls end, as last painted

    //==============================================================================
    // Transport mirror and playback settings
    std::atomic<double> playheadBeat { 0.0 }; // written by the editor timer
    std::atomic<bool> isPlaying { false };    // written by the editor timer
    double playStartMarker = 0.0;             // "uiMarker"
    bool loopRangeActive = false;
    double loopRangeStart = 0.0;
    double loopRangeEnd = 0.0;
    double loopStartBar = 1.0;
    double loopEndBeat = -1.0;
    bool loopEndManual = false;
    double loopCount = 1.0;
    int playbackMode = 0;
    int triggerNote = -1;
    bool spaceBarDAW = false;
    double recordingLength = 0.0; // beats recorded so far while recording
    bool performRecording = false;
    int performWheelTarget = 0;     // 0 none, 1 pressure, 2 slide, 3 pan
    double performWheelValue = 0.0; // 0..1
    bool timelineEndDrag = false;

    //==============================================================================
    // Appearance
    bool gridVisible = true;
    float gridOpacity = 0.5f;
    bool tripletGrid = false;
    float noteWidthFactor = 0.35f;
    float pitchPointSize = 14.0f;
    uint32_t playheadColor = 0xfffbbf24u;
    float playheadOpacity = 1.0f;
    bool cleanUi = false;
    bool revealMode = false;
    bool flatBackground = false;

    // Scale
    bool scaleHighlight = false;
    int scaleRoot = 0;
    int scaleMode = 0;
    bool scalePredictor = false;
    bool scaleLock = false;

    //==============================================================================
    // Tools and remembered settings
    int currentTool = Tool::pencil;
    int editMode = 0; // 0 = pitch
    double defaultNoteLength = 1.0;
    RampSettings rampSettings;
    StrumSettings strumSettings;
    double joinTransitionLength = 0.5;
    bool joinRandomize = false;
    double joinRandomMin = 0.01;
    double joinRandomMax = 1.0;

    // Computer-keyboard MIDI
    bool computerKeyboardEnabled = false;
    int keyboardOctave = 3;
    ViewState::EditorSize handedEditorSize; // carried through getViewState for the editor
    std::map<int, int> heldComputerKeys;
    std::array<uint64_t, 2> soundingKeysMask {}; // notes the built-in synth sounds, bit n = note n

    //==============================================================================
    // Panels and overlays
    bool showHelpOverlay = false;
    bool showPreferencesPanel = false;
    bool showCameraSettings = false;
    bool showDesignPanel = false;
    bool keyBindingPanelVisible = false;
    int selectedCustomSlot = -1; // the Design panel's custom-colour editor is open while >= 0
    juce::Rectangle<float> keyboardWarningBounds;
    juce::String hoverStatusText, modeStatusText;

    // Help overlay: its demonstration notes and the drag of one of them
    NoteList helpDemoNotes;
    int helpDemoCount = 0;
    int helpDragIndex = -1;
    bool helpDragging = false;
    bool helpDragMoved = false;
    juce::Rectangle<float> scanPanelBounds;

    // Hint toast
    bool hintVisible = false;
    float hintAlpha = 0.0f;
    float hintPhase = 0.0f;
    juce::String hintTitle, hintSubtitle;

    // Note design editor and saved designs
    bool noteDesignEditorOpen = false;
    bool namingDesign = false;
    juce::String designNameInput;
    std::vector<SavedDesign> savedDesigns;

    // Picture overlay
    juce::Image overlayImage;
    bool overlayShown = false;
    float overlayOpacity = 0.5f;
    float overlayAnchorBeat = 0.0f;
    float overlayAnchorNote = 60.0f;
    float overlayScaleW = 1.0f;
    float overlayScaleH = 1.0f;
    bool overlayLocked = true;
    float overlayBaseHorizontalZoom = 2.0f;
    float overlayBaseVerticalZoom = 5.12f;
    std::vector<GifFrame> overlayFrames;
    int overlayFrameIndex = 0;
    double overlayElapsedMs = 0.0;
    uint32_t overlayLastTick = 0;
    juce::Rectangle<float> imagePanelBounds;

    //==============================================================================
    // Floating children, each in a slot of its own (null while none is shown)
    std::unique_ptr<juce::Component> oscilloscope;
    std::unique_ptr<juce::Component> keyboardMidiDialog;
    std::unique_ptr<juce::Component> scaleHighlightDialog;
    std::unique_ptr<juce::Component> chopDialog;
    std::unique_ptr<juce::Component> simplifyDialog;

private:
    // Painting (PianoRollPaint.cpp)
    void paintGrid (juce::Graphics&, juce::Rectangle<float> area);
    void paintKeyboard (juce::Graphics&, juce::Rectangle<float> area);
    void paintNotes (juce::Graphics&, juce::Rectangle<float> area);
    void paintPlayhead (juce::Graphics&, juce::Rectangle<float> area);
    void paintHint (juce::Graphics&);

    void showHint (const juce::String& title, const juce::String& subtitle);
    // Where the space key starts playback: the loop range's start when a range is set, else
    // the playhead marker, moved back by the follow offset while following.
    double getPlaybackStartBeat() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollEditor)
};
