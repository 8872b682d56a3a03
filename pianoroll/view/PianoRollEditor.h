#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"
#include "engine/NoteStore.h"
#include "engine/ViewState.h"
#include "pianoroll/interaction/PianoRollClock.h"
#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/view/ExpressionLaneGestures.h"
#include "pianoroll/view/ImageOverlay.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "pianoroll/view/PlaybackPanel.h"
#include "pianoroll/view/PlaybackRepaint.h"
#include "pianoroll/view/PianoRollProcessorLink.h"
#include "pianoroll/view/PianoRollToolSettings.h"
#include "pianoroll/view/RollCursors.h"
#include "pianoroll/view/RollEmbeddedPanel.h"
#include "pianoroll/view/RollMouseGestures.h"
#include "pianoroll/view/RollPainting.h"
#include "pianoroll/view/RollState.h"
#include "pianoroll/interaction/ComputerKeyboardInput.h"
#include "pianoroll/interaction/KeyboardCommands.h"
#include "pianoroll/interaction/RightPressPlan.h"
#include "pianoroll/interaction/SpaceKey.h"
#include "pianoroll/interaction/StampPreview.h"
#include "pianoroll/view/AudioScanPanel.h"
#include "pianoroll/view/DesignPanel.h"
#include "pianoroll/view/FloatingDialogs.h"
#include "pianoroll/view/HelpOverlay.h"
#include "pianoroll/view/KeyBindingPanel.h"
#include "pianoroll/view/NoteDesignEditor.h"
#include "pianoroll/view/SettingsPanels.h"
#include "pianoroll/view/StampGhost.h"
#include "pianoroll/view/StampPanel.h"
#include "pianoroll/view/TakesWindowFocus.h"
#include "platform/HostKeyForwarder.h"
#include "platform/KeyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class KestreluneAudioProcessor;
class ReferenceAudio;
struct PencilPress;

// The piano-roll canvas: the one component the rest of the program talks to about notes on
// screen. Its state lives in small structs by concern (RollState.h); geometry, hit tests,
// snapping, follow motion, painting and the shared edits are helpers in files of their own.
// Painting reads the note store's current snapshot, taken again only after the store changed.
// Message thread only.
class PianoRollEditor : public juce::Component,
                        public juce::FileDragAndDropTarget,
                        public juce::SettableTooltipClient,
                        public juce::Timer
{
public:
    // Enumerations of the piano roll, all held as int.
    // The tools are plain constants rather than enumerators, which would hide the C library's
    // select function inside the class.
    struct Tool { static constexpr int pencil = 0, point = 1, select = 2, cut = 3, brush = 4, stamp = 5, perform = 6, camera = 7; };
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
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // Pointer input as the gesture code sees it; the mouse callbacks forward here.
    void pointerDown (const PointerEvent&);
    void pointerDrag (const PointerEvent&);
    void pointerUp (const PointerEvent&);
    void pointerMove (const PointerEvent&);

    // FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Timer: the piano roll's own timer (33 ms while something moves, 100 ms while a
    // reference-audio analysis runs); it stops itself when idle.
    void timerCallback() override;

    //==============================================================================
    // The surface the editor window uses
    // Links the roll to its processor: what it queues and reads (`link`), the processor as the
    // instance registry knows it, and its reference-audio track (either may be null).
    void attachProcessor (PianoRollProcessorLink& link, KestreluneAudioProcessor* processor,
                          ReferenceAudio* referenceAudio);
    // Starts or stops the processor's own playback from a beat.
    std::function<void (double)> onPlayFromBeat;

    // Re-reads the store's notes (after an edit) and publishes them to the instance registry.
    void syncNotesFromModel();
    // The store's notes were replaced as a whole (a document opened, imported or restored, a new
    // workspace): the note and lane selections named notes of the old document, whose ids the
    // new notes may reuse, so they go; then the notes are read again.
    void notesReplaced();
    // The notes as the roll shows them: the store's snapshot of the last sync.
    NoteSequence viewNotes() const noexcept;
    const SnapshotPointer& getNotesSnapshot() const noexcept { return snapshot; }

    // The view and tool state, whole: handed in when the editor opens or a document is
    // restored, handed back for saving. The editor size is not the piano roll's and passes by.
    ViewState getViewState() const;
    void setViewState (const ViewState& state);

    // The header's playback values that the processor mirrors.
    struct PlaybackSettings
    {
        double loopStartBar = 1.0;
        double loopCount = 1.0;
        int playbackMode = 0;
        int triggerNote = -1;
        bool loopRangeActive = false;
        double loopRangeStart = 0.0;
        double loopRangeEnd = 0.0;
    };
    PlaybackSettings getPlaybackSettings() const;
    void setPlaybackSettings (const PlaybackSettings& settings);
    // Where the play button and the space key start: the loop range's start when a range is
    // set, else the playback start marker.
    double getPlayStartBeat() const;
    double getPlayStartMarker() const noexcept { return transport.playStartMarker; }
    bool isSpaceBarForHost() const noexcept { return playback.spaceBarDAW; }

    // The editor window's size, carried in the view state the roll hands back.
    void setHandedEditorSize (ViewState::EditorSize size) noexcept { handedEditorSize = size; }
    // A reference-audio analysis started: the roll repaints at its pace until it ends.
    void followAnalysis() { startTimer (100); }

    // The transport as the editor's timer sees it.
    void setTransport (double playPosition, bool playing);
    // The editor's timer calls this on every tick while playing and on the tick playback stops:
    // repaints what the transport moved since the tick before (everything below the playback bar
    // when the view follows it, the playhead's old and new strips and the lit keys when only it
    // moved, nothing when nothing moved).
    void repaintPlayback();
    double getPlayPosition() const noexcept { return transport.playPosition; }
    bool isTransportPlaying() const noexcept { return transport.isPlaying; }
    void setRecordingLength (double beats) { transport.recordingLength = beats; }

    int getFollowMode() const noexcept { return view.followMode; }
    void setFollowMode (int mode);
    bool isRevealMode() const noexcept { return appearance.revealMode; }
    void setRevealMode (bool reveal);

    // Which panels and dialogs cover the roll (the editor hides its status line under them).
    struct OpenPanels
    {
        bool design = false, help = false, preferences = false, cameraSettings = false;
        bool keyBindings = false, customColour = false, link = false, dialog = false;
        bool overlayPicture = false, oscilloscope = false;
        bool coversStatusLine() const
        {
            return design || help || preferences || cameraSettings || keyBindings || customColour || dialog;
        }
    };
    OpenPanels getOpenPanels() const;
    enum class Panel { design, preferences, cameraSettings, keyBindings, link };
    void openPanel (Panel panel);
    // Shows the help overlay again from its starting state and starts the timer at 33 ms.
    void resetHelpOverlay();

    // The notes the built-in synth sounds, bit n = note n; true when they changed.
    bool setSoundingKeys (const std::array<uint64_t, 2>& mask);

    const std::vector<SavedDesign>& getSavedDesigns() const noexcept { return noteDesign.savedDesigns; }
    void setSavedDesigns (std::vector<SavedDesign> designs) { noteDesign.savedDesigns = std::move (designs); }

    // The picture laid over the notes.
    void clearOverlayPicture();

    // The status line: where it may start in the lane tab bar, and the lane strip's height.
    float getStatusLineStartX() const noexcept { return view.laneTabControlsEndX; }

    // The undo and redo of the toolbar buttons and the File menu (the keys take the same course):
    // the open dialogs cancel first, then the step runs and the notes it took away leave the
    // selection.
    void undo();
    void redo();

    // The pattern length in beats (loop end, recorded length, or the notes rounded up to bars).
    double getTimelineLengthBeats() const;

    // Writes the notes as a MIDI file into the private temporary folder and returns it; an
    // empty File when there are no notes or the file could not be written.
    juce::File exportToTempMidiFile();

    // Called by the editor's timer
    void fadeHint();
    void showMaxPolyphonyHint();
    void showOutputDisabledHint();
    void showPauseDawHint();
    void processPendingLongPress();
    void updateHoldToGrab();
    ToolStatus getToolStatusText() const;
    void advanceOverlayAnimation();
    void toggleOscilloscope();

    //==============================================================================
    // Geometry (W and H are the component's width and height)
    RollGeometry geometry() const noexcept;
    float getRowHeight() const;
    float getPixelsPerBeat() const;
    float beatToX (double beat) const;
    double xToBeat (float x) const;
    float noteToY (int note) const;
    int yToNote (float y) const;
    int getLaneStripHeight() const;
    juce::Rectangle<float> getNoteAreaBounds() const;
    int computeTotalBeats();
    void autoScrollAtEdges (float x, float y);

    //==============================================================================
    // Hit testing and snapping
    int hitTestNote (float x, float y, bool bodyOnly, bool includeGhosts) const;
    std::pair<int, int> hitTestPitchPoint (float x, float y) const;
    int hitTestPitchHandle (int noteId, float x, float y, bool& isInHandle) const;
    std::pair<int, int> hitTestCurveSegment (float x, float y) const;
    std::pair<int, int> hitTestLfoCurveSegment (float x, float y) const;
    int hitTestSelectionHandle (float x, float y) const;
    double snapBeatToGrid (double beat, bool free) const;
    int snapNoteToScale (int pitch) const;

    // Shared edits
    void insertPitchPoint (int noteId, double time, double semitones);
    void selectNotesInRect (float x1, float y1, float x2, float y2, bool additive);
    // After an edit of the note's pitch curve: the pitch LFO dialog open on it takes its range and
    // base curve again. (The note's LFO regions follow their points in the store.)
    void reanchorPitchLfos (int noteId);
    // Adds the notes as they are (fresh ids), one undo step; nothing for an empty list.
    void pasteNotes (const std::vector<NoteData>& notesToPaste);
    // The release of a merge drag: adds the carried notes when it lands in the note area.
    void dropMergeNotes (juce::Point<float> position);

    void setScaleHighlight (bool enabled, int root, int mode);
    // The clock every timing rule reads (tests point it at one they move by hand).
    SystemPianoRollClock systemClock;
    const PianoRollClock* clock = &systemClock;

    //==============================================================================
    // State, by concern
    NoteStore& noteStore;
    KestreluneAudioProcessor* processor = nullptr; // the registry's key for this instance
    PianoRollProcessorLink* link = nullptr;
    ReferenceAudio* referenceAudio = nullptr;

    RollView view;
    RollTransport transport;
    RollAppearance appearance;
    RollSelection selection;
    RollGestures gestures;
    RollPanels panels;
    HintToast hint;
    RollHitBoxes hitBoxes;
    RollKeyboardState keys;
    RollEmbeddedPanels embedded;

    // Tools and remembered settings
    int currentTool = Tool::pencil;
    int editMode = 0; // 0 = pitch
    double defaultNoteLength = 1.0;
    RampSettings rampSettings;
    StrumSettings strumSettings;
    bool strumSettingsStored = false; // an applied strum left its settings for the quick strum
    JoinSettings joinSettings;
    ChopSettings lastChopSettings;
    bool chopSettingsSaved = false;
    PitchLfoRegion lastLfoSettings;
    bool lfoSettingsSaved = false;
    ViewState::EditorSize handedEditorSize; // carried through getViewState for the editor
    juce::String hoverStatusText, modeStatusText;

    // Pictures: the tool cursors, the drag cursors and the status line's tool icons.
    RollCursors cursors;

    // Floating children, each in a slot of its own (null while none is shown)
    struct Dialogs
    {
        std::unique_ptr<juce::Component> oscilloscope; // the keyboard and scale dialogs: floatingDialogs
    } dialogs;

    //==============================================================================
    // The expression lane, the playback bar and the picture overlay (PianoRollEditorLane.cpp).
    // Each keeps its own state; the adapters in the embedded slots build the panel's view from
    // the roll on every paint and press.
    ExpressionLaneState lane;
    ExpressionLaneGestures laneGestures { lane };
    PlaybackPanelState playback;
    ImageOverlayState imageOverlay;

    ExpressionLaneView makeLaneView() const;
    ExpressionLaneServices makeLaneServices();
    PlaybackPanelView makePlaybackView() const;
    ImageOverlayView makeOverlayView() const;
    // Loads a picture file as the overlay ("Import Image..."); false, with the overlay as it
    // was, when the file holds no readable picture.
    bool importOverlayPicture (const juce::File& file);
    // What a lane gesture asks afterwards: a re-read of the notes, a menu, a repaint.
    void applyLaneResult (const LaneGestureResult& result);
    void handlePlaybackAction (PlaybackPanel::Action action);

    // Keyboard, computer keyboard, space and count-in, stamp preview, file drops and the panels
    // drawn over the roll (PianoRollEditorKeys.cpp, PianoRollEditorPanels.cpp).
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;

    // The settings and key bindings the roll reads and writes: the process's own while these are
    // null (a test hands in others).
    AppSettings* settingsStore = nullptr;
    ShortcutManager* shortcutStore = nullptr;
    // The physical key state the computer keyboard and the stamp preview ask (tests hand in one).
    std::unique_ptr<KeyStateProvider> keyState;
    // Hands a space press to the host's window while "space to host" is on (empty: the platform's).
    std::function<void()> onForwardSpaceToHost;
    // Switches the computer keyboard on or off; held keys are released when it goes off.
    void setComputerKeyboardEnabled (bool enabled);
    void showKeyboardMidiDialog();
    void showScaleHighlightDialog();

    KeyboardCommandState keyCommands;     // clipboards and lane values between key presses
    ComputerKeyboardState computerKeyboard;
    CountInState countIn;
    StampPreviewState stampPreview;
    StampPanelSettings stampPanel;
    SettingsPanelsState settingsPanels;
    HelpCardState helpCard;
    KeyBindingPanelState keyBindingPanel;
    AudioScanPanelState audioScanPanel;
    DesignPanelState designPanel;
    NoteDesignEditorState noteDesign;
    FloatingDialogs floatingDialogs;

    // Mouse editing of the note area, its menus and the timer's deferred gestures
    // (PianoRollEditorMouse.cpp)
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float scaleFactor) override;
    // The wheel and the pinch as the gesture code sees them (tests drive them here).
    void wheelAt (const WheelInput& in);
    void pinchAt (juce::Point<float> position, float factor);
    // The view values the gestures read, taken from the roll's geometry, and written back.
    RollViewValues viewValues() const;
    void applyViewValues (const RollViewValues& values);
    // What the menu actions read and change: the roll's own members.
    RollEditContext editContext();
    // The right press's long hold and the hold to grab; the timers call this on every tick.
    void mouseTimerTick();
    // The perform take's sampling on the roll's own timer; true while a take records.
    bool performTimerTick();
    // Shows a menu; empty: the popup menu at the position. Tests record the menus instead.
    RollMenuPresenter showMenu;
    // Shows a menu at a position in the roll through showMenu, or as a popup when it is empty;
    // the result comes back later (0: dismissed).
    void presentMenu (const MenuModel& model, juce::Point<float> position, std::function<void (int)> onResult,
                      int minimumWidth = 0);
    // Shows a text prompt; empty: the prompt window. Tests answer the prompts instead.
    std::function<void (const TextPrompt&, std::function<juce::String (const juce::String&)> accept)> showPrompt;
    // The header's tools popup and its Start At Bar and Loop Count prompts (the playback bar
    // asks for them).
    void openToolsMenu (juce::Point<float> position);
    void promptStartBar();
    void promptLoopCount();
    // The generator dialogs and transforms the menus open (empty ones do nothing).
    RollDialogSeams dialogSeams;
    NoteList noteClipboard;
    double copiedPitch = -1.0;
    RollMouseGestures mouse { clock };

    // The wheel's other targets and the stamp's own length (PianoRollEditorMouse.cpp).
    // What a stamp click places (a drag places its own length, which then stays); every press
    // takes the focused note's length into it.
    double stampLengthBeats = 4.0;
    // Stamp-tool wheel movement not yet amounting to one step of the chord choice.
    float stampWheelAccumulator = 0.0f;
    // (end of the wheel and stamp-length block)

private:
    // An edit about to build new notes out of these (a copy, a cut) or to change them first
    // cancels the dialogs previewing them, so nothing it makes carries a preview past Cancel and
    // no edit lands on a preview.
    void settlePreviewsOf (const std::set<int>& ids);
    // The same for an edit beside what the LFO dialogs keep apart (RollDialogSeams::settleBesideLfo);
    // the roll shows the document again when anything closed.
    void settlePreviewsBesideLfo (const std::set<int>& ids);
    // Ghost painting settles each note it reaches before it paints it.
    GhostPaint::SettleNote ghostPaintSettle();
    // What a press may edit, for settling the previews under it.
    enum class PressReach
    {
        underOnly,         // the notes under the press (a double click, the middle button)
        underAndSelection, // and the whole selection when the press lands on it (pencil, point)
        selectionOnly      // the selection, when the press lands on it (the select tool)
    };
    // A press about to edit notes that open dialogs preview: those dialogs close as Cancel first,
    // newest first, and the roll shows the document again. The LFO dialogs keep their own points
    // apart and stay open; on the note the pitch LFO dialog edits, the press is that dialog's own
    // range drag, and of the dialogs over that note only those newer than it close. True when something closed and nothing of the notes pressed lies under the press any
    // more: the press was aimed at what a preview showed, and does nothing more.
    bool settlePreviewsUnderPress (const PointerEvent& e, PressReach reach, bool onSelectionHandle = false);
    // The wheel with the stamp tool steps the chord choice and re-voices a sounding preview.
    void wheelStampChord (const WheelInput& in);
    // At every press: the stamp's length follows the focused note.
    void takeStampLengthFromFocusedNote();

    bool mouseDownInNoteArea (const PointerEvent&);
    bool mouseDownOnRulerOrColumn (const PointerEvent&);
    bool rulerDrag (const PointerEvent&);
    bool performPress (const PointerEvent&);
    bool middlePress (const PointerEvent&);
    bool selectToolPress (const PointerEvent&, const NoteList& notes);
    void createNoteFromBrushStroke();
    bool stampToolPress (const PointerEvent&, const NoteList& notes);
    bool cameraToolPress (const PointerEvent&);
    void addPitchPointOnEmptyGround (const PointerEvent&, const NoteList& notes);
    void toggleNoteSelection (int id);
    bool highlightSelectPress (const PointerEvent&);
    void dragCameraPoint (const PointerEvent&);
    juce::Point<float> cameraPointPosition (const PitchPoint&) const;

    // The point tool's camera-path handles and "Add Pitch Points" on a selected note, and the
    // stamp's anchor following the pointer.
    bool pointToolPress (const PointerEvent&, const NoteList& notes);
    void dragCameraHandle (const PointerEvent&);
    void followStampCursor (juce::Point<float> position);

    // The timeline's length in beats at another horizontal zoom (the zoom gestures ask it).
    int timelineBeatsAtZoom (const RollViewValues& values);
    bool mouseDragInNoteArea (const PointerEvent&);
    bool mouseUpInNoteArea (const PointerEvent&);
    void endMouseGestures();
    void afterMouseEdit();
    void openNoteMenu (int noteId, juce::Point<float> position);
    void openPointMenu (int noteId, int pointIndex, juce::Point<float> position);
    void runRightPressAction (const RightPressAction& action);
    void presentPrompt (const TextPrompt& prompt, std::function<juce::String (const juce::String&)> accept);
    void promptSetPitch (const SetPitchPrompt& texts, std::function<juce::String (const juce::String&)> accept);
    // The menu items that open windows the roll owns (Set Pitch, Change Design).
    void openOwnWindowsForNoteMenu (int noteId, int result, bool multi);
    // The pencil's and point tool's presses: the hold to grab on a bent note's body and the
    // audition of a pressed point.
    void startSegmentHold (const NoteData& note, int fromPoint, juce::Point<float> position);
    void dragHeldSegment (const CurveDragContext& curve, const PointerEvent& e);
    void grabHeldNote();
    void auditionPressedPoint (const NoteList& notes, int noteId, int pointIndex);
    // (end of the mouse-editing block)

    // Press dispatch, keyboard column and release auditions.
    bool isInHeaderTopRow (juce::Point<float> position) const;
    bool doubleClickInNoteArea (const PointerEvent&);
    bool keyboardColumnDrag (const PointerEvent&);
    void releaseAuditions();

    // The right button in the note area, with every tool: what lies under the press decides.
    bool rightPressInNoteArea (const PointerEvent&);
    RightPressScene rightPressScene (const PointerEvent&, const NoteList& notes) const;
    void removeCameraPoint (int index);
    void openGhostNotePopup (int noteId, juce::Point<float> position);
    // The release of another button while the left one still paints a brush stroke.
    bool brushStrokeOutlivesRelease (const PointerEvent&) const;

    // Auto-scroll while dragging, and the box selection that stays on its content
    // (PianoRollAutoScroll.cpp)
    // Scrolls at the edges like autoScrollAtEdges and answers how far the content moved on
    // screen, for the drags that keep their press on the content.
    juce::Point<float> autoScrollKeepingContent (juce::Point<float> pointer);
    void startMarquee (juce::Point<float> pressPos);
    juce::Point<float> marqueeStartCorner() const;
    void dragMarquee (const PointerEvent&);
    void endMarquee (const PointerEvent&);
    void selectInMarquee (bool additive);
    // A note move or trim keeps the timeline (and so the pixels per beat) as it was at the press.
    bool noteDragHoldsTimeline() const noexcept;
    // (end of the auto-scroll block)

    //==============================================================================
    // Hover, cursors and status texts (PianoRollEditorHover.cpp)
public:
    // What a move without a button shows: the cursor, the status texts, the tooltip, the
    // crosshair guide and the hover highlights.
    void mouseHover (const PointerEvent&);
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    // The cursor of the current tool (the camera's is the crosshair).
    juce::MouseCursor getToolCursor() const;
    // The pencil's pitch point under the pointer as the last move found it.
    NoteIndexHit hoveredPoint { -1, -1 };

private:
    ToolStatusInputs toolTextInputs() const;
    HoverInputs hoverInputs (const PointerEvent&, const RollViewValues& values) const;
    void applyHover (const HoverDecision&);
    GestureCursorState gestureCursorState() const;
    // The cursor of the gesture a press armed or a drag carries on.
    void showGestureCursor();
    // The cursor a release sets back, read before the gesture records are cleared.
    void restoreToolCursor();
    void showCursor (RollCursor kind);
    // (end of the hover block)

private:
    enum class KeyPanel { none, settings, help, keyBindings, noteDesign, design, keyboardWarning, stamp, audioScan };
    bool keyPanelsPointerDown (const PointerEvent&);
    bool keyPanelsPointerDrag (const PointerEvent&);
    bool keyPanelsPointerUp (const PointerEvent&);
    // The panels drawn over the roll, each at its place in the paint order.
    void paintDesignPanels (juce::Graphics&); // the note design editor, then the design panel
    void paintKeyBindingPanel (juce::Graphics&);
    void paintHelpAndSettings (juce::Graphics&); // the help overlay, preferences, camera settings
    void paintSpectrogramLayer (juce::Graphics&);
    void paintAudioScanOverlays (juce::Graphics&);
    bool keysTimerTick(); // true while the count-in, stamp preview or a silence retry needs ticks
    void mirrorKeyStates();
    void revoiceStampAt (float y);
    void handleKeyRollAction (const KeyCommandResult&);
    // The oscilloscope opened by key follows the lowest selected id in its MIDI mode.
    void followLowestSelectedInScope();
    void runSpaceKey (const juce::KeyPress&);
    void playFromBeatByKey (double beat);
    void forwardSpaceToHost();
    SpectrogramView spectrogramView() const;
    StampPreviewSettings stampPreviewSettings() const;
    StampPreviewView stampPreviewView() const;
    StampGhostView stampGhostView() const;
    void paintStampLayers (juce::Graphics&);
    NoteDesignContext noteDesignContext (const NoteList& notes) const;
    DesignViewValues designViewValues() const;
    void applyDesignViewValues (const DesignViewValues&);
    AppSettings& rollSettings() const;
    ShortcutManager& rollShortcuts() const;

    std::unique_ptr<HostKeyForwarder> hostKeys;
    juce::Random keyRandom;
    KeyPanel pressedKeyPanel = KeyPanel::none;
    ScaleSettings scaleDialogSettings;
    //==============================================================================

public:

private:
    void installEmbeddedPanels();
    void showLaneMenu (const LaneMenu& menu);

    void paintLayers (juce::Graphics&);
    RollDragLights dragLights() const;
    void paintEmbedded (juce::Graphics&, RollEmbeddedPanel* panel, juce::Rectangle<float> area);
    void showHint (const juce::String& title, const juce::String& subtitle);
    RollEmbeddedPanel* embeddedPanelAt (juce::Point<float> position, juce::Rectangle<float>& area) const;

    RollPaintCache paintCache;
    // What playback showed at the last tick that asked, and where the next paint will put it.
    PlaybackFrame lastPlaybackFrame;
    PlaybackFrame playbackFrame() const;
    void undoOrRedo (bool redo);
    SnapshotPointer snapshot = std::make_shared<const NoteSnapshot>();
    uint64_t syncedChangeCount = ~uint64_t {};
    uint64_t syncedGeneration = 0; // the store's document generation at the last sync
    RollEmbeddedPanel* pressedPanel = nullptr;
    juce::Rectangle<float> pressedPanelArea;
    // The roll has the keyboard from the moment its window shows.
    TakesWindowFocus windowFocus { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollEditor)
};
