#pragma once

#include "engine/NoteData.h"
#include "engine/SavedDesign.h"
#include "pianoroll/view/PointSelection.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class KestreluneAudioProcessor;

// The piano roll's state, one small data-only struct per concern. PianoRollEditor holds one of
// each; the painters, hit tests and gesture helpers read and write them through plain functions.

// What part of the document is on screen, how it follows the transport, and the lane strip.
struct RollView
{
    float horizontalZoom = 2.0f;
    float verticalZoom = 5.12f;
    float scrollBeat = 0.0f; // first visible beat
    float scrollRow = 55.0f; // rows hidden above the top
    int totalBeats = 64;
    int maxTotalBeats = 64;  // the high-water mark of the timeline while auto-expand is off

    int followMode = 0;      // PianoRollEditor::FollowMode
    int followedNoteId = -1;
    PointList cameraPath;    // time in beats, value in rows from row 55
    float shakeRows = 0.0f;  // the camera shake in scrollRow since the last paint

    // The lane's own state is ExpressionLaneState; this is only where its tab bar's controls end.
    float laneTabControlsEndX = 100.0f; // where the lane tab bar's controls end, as last painted
};

// The transport as the editor's timer last saw it, and the playback settings of the header.
struct RollTransport
{
    double playPosition = 0.0;
    bool isPlaying = false;

    double playStartMarker = 0.0;
    bool draggingStartMarker = false;
    bool loopRangeActive = false;
    double loopRangeStart = 0.0;
    double loopRangeEnd = 0.0;
    bool draggingLoopRange = false;
    double loopRangeAnchor = 0.0;

    // The start bar, loop count and space-key target are the playback bar's (PlaybackPanelState).
    double loopEndBeat = -1.0;
    bool loopEndManual = false;
    int playbackMode = 0;
    int triggerNote = -1;
    double recordingLength = 0.0; // beats recorded so far while recording

    bool countInActive = false;
    int countInRemaining = 0;
    double countInStartBeat = 0.0;
    int64_t countInNextTickMs = 0;
    double countInIntervalMs = 500.0;
    bool countInViaDaw = false;
};

// How the roll looks: grid, note bands, playhead and the scale highlight.
struct RollAppearance
{
    bool gridVisible = true;
    float gridOpacity = 0.5f;
    bool tripletGrid = false;
    float noteWidthFactor = 0.35f;
    float pitchPointSize = 14.0f;
    uint32_t playheadColour = 0xfffbbf24u;
    float playheadOpacity = 1.0f;
    bool cleanUi = false;
    bool revealMode = false;
    bool flatBackground = false;
    bool showNoteRunner = false;

    bool scaleHighlight = false;
    int scaleRoot = 0; // 0..11, clamped wherever it is read
    int scaleMode = 0; // index of the scale table, clamped wherever it is read
    bool scalePredictor = false;
    bool scaleLock = false;
};

// The focused note, the selected notes and the selected pitch points.
struct RollSelection
{
    int selectedNoteId = -1;
    std::set<int> selectedNoteIds;
    PitchPointKeys selectedPointKeys; // (note id, point key): selectedPitchPoints finds them

    bool isNoteSelected (int id) const { return id == selectedNoteId || selectedNoteIds.count (id) != 0; }
    bool isPointSelected (int id, uint32_t key) const { return key != 0 && selectedPointKeys.count ({ id, key }) != 0; }

    void clear()
    {
        selectedNoteId = -1;
        selectedNoteIds.clear();
        selectedPointKeys.clear();
    }

    // Forgets a note that is gone (deleted, split, replaced).
    void forget (int id)
    {
        if (selectedNoteId == id)
            selectedNoteId = -1;
        selectedNoteIds.erase (id);
        for (auto it = selectedPointKeys.begin(); it != selectedPointKeys.end();)
            it = it->first == id ? selectedPointKeys.erase (it) : std::next (it);
    }
};

// A sample of a perform take: where the pointer painted pitch at the playhead.
struct PerformSample
{
    double beat = 0.0;
    double pitch = 0.0; // fractional note number
    double wheel = 0.0;
};

// The records of the gesture in progress, as the press arms them and the release clears them,
// and the hover marks that the painters show.
struct RollGestures
{
    // The box selection: its start is kept as a beat and a row as well, so the box stays on its
    // content while the view scrolls under the drag.
    struct Marquee
    {
        bool active = false;
        juce::Point<float> startPos, endPos;
        double startBeat = 0.0;
        int startNote = 0;
    };
    // The cut line: the beats its ends stand on, kept exactly (a grid's beat read back from its
    // pixel would be a rounding off it), and the pitches at their heights. It lies on the content
    // it was drawn over, so a view moved under the held button moves it too, and it cuts where it
    // shows.
    struct CutLine
    {
        struct End
        {
            double beat = 0.0;
            double pitch = 0.0; // a fractional note number: a whole one is its row's centre
        };
        bool active = false;
        End start, end;
    };
    struct BrushStroke { bool active = false; std::vector<std::pair<double, double>> points; }; // (beat, pitch)
    struct CameraHandleDrag { int pointIndex = -1; };
    struct SegmentHold
    {
        bool active = false, pending = false;
        int noteId = -1, firstIndex = -1, secondIndex = -1;
        juce::Point<float> pressPosition;
        double pressTimeMs = 0.0;
    };

    Marquee marquee;
    CutLine cutLine;
    BrushStroke brushStroke;
    int cameraDragIndex = -1;
    CameraHandleDrag cameraHandleDrag;
    SegmentHold segmentHold;
    bool selectionBoxVisible = false;

    bool crosshairVisible = false;
    float crosshairX = 0.0f, crosshairY = 0.0f;
    bool curveExtendHandleHover = false;
    int appendMarkerHoverNoteId = -1;
    juce::Point<float> pointer { -1.0f, -1.0f }; // last pointer position over the roll

    bool performRecording = false;
    int performWheelTarget = 0;     // 0 none, 1 pressure, 2 slide, 3 pan
    double performWheelValue = 0.0; // 0..1
    std::vector<PerformSample> performTrail;

    std::vector<int> stampPreviewNotes;
};

// The link panel, the merge drag and the drop highlight. The other panels over the roll keep
// their state in their own structs (SettingsPanels.h, HelpOverlay.h, DesignPanel.h ...).
struct RollPanels
{
    bool linkPanelVisible = false;
    bool fileDragHighlight = false;

    std::set<KestreluneAudioProcessor*> hiddenLinkedInstances;
    int linkRefreshCounter = 0;

    bool mergeDragActive = false;
    KestreluneAudioProcessor* mergeSourceProcessor = nullptr; // compared only, never followed
    juce::String mergeSourceName;
    uint32_t mergeColour = 0;
    juce::Point<float> mergeDragPosition;
    NoteList mergeNotes;
};

// The hint toast that rises and fades over the roll.
struct HintToast
{
    bool visible = false;
    float alpha = 0.0f;
    float phase = 0.0f;
    juce::String title, subtitle;
};

// The rectangles that presses test, as the painters last laid them out.
struct RollHitBoxes
{
    juce::Rectangle<float> helpButton, linkButton, keyBindingButton;
    juce::Rectangle<float> keyboardWarning;
    juce::Rectangle<float> scanPanel, analysisCancel;
    juce::Rectangle<float> imagePanel;
    juce::Rectangle<float> stampPanel; // as last painted; empty while another tool is current
    juce::Rectangle<float> linkPanel, linkPanelClose;
    std::vector<std::pair<KestreluneAudioProcessor*, juce::Rectangle<float>>> linkRows; // eye toggles
    std::array<juce::Rectangle<float>, 7> toolIcons {};
    // Where the expression lane, the playback panel and the image-overlay panel sit, for the
    // panels that draw themselves there.
    juce::Rectangle<float> expressionLane, playbackPanel;
};

// Computer-keyboard MIDI and the keyboard column's lights.
struct RollKeyboardState
{
    bool computerKeyboardEnabled = false;
    int keyboardOctave = 3;
    std::map<int, int> heldComputerKeys; // key code to note
    std::array<uint64_t, 2> soundingKeysMask {}; // notes the built-in synth sounds, bit n = note n
};
