#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "engine/InstanceRegistry.h"
#include "engine/Processor.h"
#include "formats/MidiExport.h"
#include "pianoroll/view/OscilloscopeFeeds.h"
#include "pianoroll/view/PianoRollGeometry.h"
#include "pianoroll/view/ScaleDefinitions.h"
#include "sound/Oscilloscope.h"
#include "sound/ReferenceAudio.h"

using namespace PianoRollLayout;

PianoRollEditor::PianoRollEditor (NoteStore& store)
    : noteStore (store)
{
    setWantsKeyboardFocus (true);

    showHelpOverlay = AppSettings::getInstance().getShowQuickStartOnOpen();
    if (showHelpOverlay)
        startTimer (33); // its first tick repaints
}

PianoRollEditor::~PianoRollEditor()
{
    stopTimer();

    // Nobody reads the scope's ring once its window is gone.
    if (oscilloscope != nullptr && processor != nullptr)
        processor->scopeEnabled = false;

    // Floating children go before the members they might read.
    for (auto* slot : { &simplifyDialog, &chopDialog, &scaleHighlightDialog, &keyboardMidiDialog, &oscilloscope })
    {
        if (*slot != nullptr)
            removeChildComponent (slot->get());
        slot->reset();
    }
}

//==============================================================================
void PianoRollEditor::resized()
{
    // Every layout is computed from the bounds while painting and hit testing.
}

//==============================================================================
void PianoRollEditor::syncNotesFromModel()
{
    syncedChangeCount = noteStore.changeCount();
    noteStore.getNotes (notes);

    if (processor != nullptr)
        InstanceRegistry::getInstance().publishNotes (processor, notes);
}

double PianoRollEditor::getTimelineLengthBeats() const
{
    const bool recording = isPlaying.load()
                           && ((processor != nullptr && processor->recordMpe.load()) || performRecording);

    return timelineLengthFor (loopEndManual, loopEndBeat, recording ? recordingLength : 0.0, notes);
}

juce::File PianoRollEditor::exportToTempMidiFile()
{
    const auto storeNotes = noteStore.getNotes();
    if (storeNotes.empty())
        return {};

    juce::String error;
    const auto path = exportNotesToTempMidiFile (storeNotes, &error);
    if (path.isEmpty())
    {
        DBG ("MIDI export failed: " << error);
        return {};
    }

    return juce::File (path);
}

//==============================================================================
bool PianoRollEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    // Dropped files are not taken yet: the drop handling of pictures, audio and note files
    // belongs with the rest of the interaction.
    return false;
}

void PianoRollEditor::filesDropped (const juce::StringArray&, int, int)
{
}

//==============================================================================
ViewState PianoRollEditor::getViewState() const
{
    ViewState state;
    state.editor = handedEditorSize;
    state.viewport = { scrollBeat, scrollRow, horizontalZoom, verticalZoom, followMode };
    state.loop = { loopEndBeat, loopEndManual };
    state.scale = { scaleHighlight, scaleRoot, scaleMode, scaleLock, scalePredictor };
    state.join = { joinTransitionLength, joinRandomize, joinRandomMin, joinRandomMax };
    state.display = { noteWidthFactor, pitchPointSize, playheadColor, playheadOpacity, spaceBarDAW, cleanUi, revealMode };
    state.grid = { tripletGrid, gridVisible, gridOpacity };
    state.tools = { currentTool, editMode, playStartMarker, laneHeight, defaultNoteLength, keyboardOctave };
    state.ramp = { rampSettings.depth, rampSettings.time, rampSettings.extendMidi, rampSettings.atEnd };
    state.strum = { strumSettings.amount, strumSettings.direction, strumSettings.keepEnds };
    return state;
}

void PianoRollEditor::setViewState (const ViewState& state)
{
    handedEditorSize = state.editor;
    scrollBeat = state.viewport.scrollBeat;
    scrollRow = state.viewport.scrollRow;
    horizontalZoom = state.viewport.zoomX;
    verticalZoom = state.viewport.zoomY;
    followMode = state.viewport.follow;
    loopEndBeat = state.loop.endBeat;
    loopEndManual = state.loop.endManual;
    setScaleHighlight (state.scale.highlight, state.scale.root, state.scale.mode);
    scaleLock = state.scale.lock;
    scalePredictor = state.scale.predictor;
    joinTransitionLength = state.join.length;
    joinRandomize = state.join.randomize;
    joinRandomMin = state.join.randomMin;
    joinRandomMax = state.join.randomMax;
    noteWidthFactor = state.display.noteWidthFactor;
    pitchPointSize = state.display.pitchPointSize;
    playheadColor = state.display.playheadColour;
    playheadOpacity = state.display.playheadOpacity;
    spaceBarDAW = state.display.spaceBarToHost;
    cleanUi = state.display.cleanInterface;
    revealMode = state.display.reveal;
    tripletGrid = state.grid.triplet;
    gridVisible = state.grid.visible;
    gridOpacity = state.grid.opacity;
    currentTool = state.tools.tool;
    editMode = state.tools.editMode;
    playStartMarker = state.tools.playStartMarker;
    laneHeight = state.tools.expressionLaneHeight;
    defaultNoteLength = state.tools.noteLength;
    keyboardOctave = state.tools.keyboardOctave;
    rampSettings.depth = state.ramp.depth;
    rampSettings.time = state.ramp.time;
    rampSettings.extendMidi = state.ramp.extendMidi;
    rampSettings.atEnd = state.ramp.atEnd;
    strumSettings.amount = state.strum.amount;
    strumSettings.direction = state.strum.direction;
    strumSettings.keepEnds = state.strum.keepEnds;
    repaint();
}

//==============================================================================
void PianoRollEditor::undo()
{
    if (! noteStore.canUndo())
        return;
    noteStore.undo();
    syncNotesFromModel();
    repaint();
}

void PianoRollEditor::redo()
{
    if (! noteStore.canRedo())
        return;
    noteStore.redo();
    syncNotesFromModel();
    repaint();
}

//==============================================================================
bool PianoRollEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCommandDown() && (key.getKeyCode() == 'Z' || key.getKeyCode() == 'z'))
    {
        if (mods.isShiftDown())
            redo();
        else
            undo();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        if (outputEnabledSwitch != nullptr && ! outputEnabledSwitch->load())
        {
            showOutputDisabledHint();
            return true;
        }

        // With the Space option on, the host's transport answers the space bar: the key goes
        // up to the editor window, which hands it to the host's window.
        if (spaceBarDAW)
            return false;

        if (hostPlaying != nullptr && hostPlaying->load())
        {
            showPauseDawHint();
            return true;
        }

        if (onPlayFromBeat)
            onPlayFromBeat (getPlaybackStartBeat());

        return true;
    }

    return false;
}

//==============================================================================
void PianoRollEditor::timerCallback()
{
    repaint();

    const bool analysing = referenceAudio != nullptr && referenceAudio->isAnalyzing();
    const bool keysSounding = soundingKeysMask[0] != 0 || soundingKeysMask[1] != 0;

    if (! analysing && ! keysSounding)
        stopTimer();
}

//==============================================================================
float PianoRollEditor::getRowHeight() const
{
    return rowHeightFor (getHeight(), verticalZoom);
}

float PianoRollEditor::getPixelsPerBeat() const
{
    return pixelsPerBeatFor (getWidth(), totalBeats, horizontalZoom);
}

float PianoRollEditor::beatToX (double beat) const
{
    return beatToXFor (beat, getPixelsPerBeat(), scrollBeat);
}

double PianoRollEditor::xToBeat (float x) const
{
    return xToBeatFor (x, getPixelsPerBeat(), scrollBeat);
}

float PianoRollEditor::noteToY (int note) const
{
    return noteToYFor (note, getRowHeight(), scrollRow);
}

int PianoRollEditor::yToNote (float y) const
{
    return yToNoteFor (y, getRowHeight(), scrollRow);
}

int PianoRollEditor::getLaneStripHeight() const
{
    if (! laneExpanded)
        return laneTabBarHeight;

    return laneHeight + laneTabBarHeight + (laneKind == LaneKind::velocity ? 0 : laneHeaderHeight);
}

juce::Rectangle<float> PianoRollEditor::getNoteAreaBounds() const
{
    return { (float) keyboardWidth, (float) headerHeight,
             (float) (getWidth() - keyboardWidth),
             (float) (getHeight() - getLaneStripHeight() - headerHeight) };
}

int PianoRollEditor::computeTotalBeats()
{
    int result = timelineBeatsFor (latestNoteEnd (notes), horizontalZoom, scrollBeat);

    if (! AppSettings::getInstance().getAutoExpandTimeline())
    {
        if (result > maxTotalBeats)
            maxTotalBeats = result;
        else
            result = maxTotalBeats;
    }

    return result;
}

double PianoRollEditor::snapBeatToGrid (double beat, bool free) const
{
    if (free)
        return beat;

    return snapBeatToSteps (beat, gridStepsPerBeat (getPixelsPerBeat(), tripletGrid));
}

int PianoRollEditor::snapNoteToScale (int pitch) const
{
    if (scaleHighlight && scaleLock)
        return snapToScale (pitch, scaleRoot, scaleMode);

    return pitch;
}

juce::Rectangle<int> PianoRollEditor::getDesignEditorBounds() const
{
    const int w = 300;
    const int h = juce::jmin (getHeight() - 20,
                              480 + 25 * (int) savedDesigns.size() + (namingDesign ? 24 : 0));
    return { (getWidth() - w) / 2, (getHeight() - h) / 2, w, h };
}

//==============================================================================
void PianoRollEditor::setScaleHighlight (bool enabled, int root, int mode)
{
    scaleHighlight = enabled;
    scaleRoot = root;
    scaleMode = mode;
    repaint();
}

void PianoRollEditor::showHint (const juce::String& title, const juce::String& subtitle)
{
    hintTitle = title;
    hintSubtitle = subtitle;
    hintVisible = true;
    hintAlpha = 1.0f;
    hintPhase = 0.0f;
    repaint();
}

void PianoRollEditor::fadeHint()
{
    if (! hintVisible)
        return;

    hintPhase += 0.4f;
    hintAlpha -= 0.0055f;

    if (hintAlpha <= 0.0f)
    {
        hintAlpha = 0.0f;
        hintVisible = false;
    }

    repaint();
}

void PianoRollEditor::showMaxPolyphonyHint()
{
    showHint ("Max polyphony reached (15 voices)",
              "Some notes may be cut off -- reduce overlapping notes at the playhead");
}

void PianoRollEditor::showOutputDisabledHint()
{
    showHint ("Output is disabled", "Right-click the loop bar to re-enable output");
}

void PianoRollEditor::showPauseDawHint()
{
    showHint ("Pause the DAW to use plugin playback", "Drag the playhead to set a start location");
}

void PianoRollEditor::processPendingLongPress()
{
    // Long presses are armed by presses in the note area; while the note area takes no
    // presses nothing is ever pending.
}

void PianoRollEditor::updateHoldToGrab()
{
    // Hold to grab follows a press on a pitch-curve segment; see processPendingLongPress.
}

PianoRollEditor::ToolStatus PianoRollEditor::getToolStatusText() const
{
    auto keyed = [] (int command, const char* fragment)
    {
        return "(" + ShortcutManager::getInstance().getKeyText (command).toUpperCase() + fragment;
    };

    if (hoverStatusText.isNotEmpty())
        return { hoverStatusText, {} };

    if (modeStatusText.isNotEmpty())
        return { modeStatusText, {} };

    const bool rightClickMenu = AppSettings::getInstance().getRightClickMode() == 1;

    switch (currentTool)
    {
        case Tool::pencil:
            return { keyed (ShortcutCommand::toolPencil,
                            rightClickMenu ? ") Pencil  |  LClick: Draw  |  Alt+Drag: Set length  |  Shift+Click: Place pts  |  RClick: Erase  |  Esc: Stop all notes"
                                           : ") Pencil  |  LClick: Draw  |  Alt+Drag: Set length  |  Shift+Click: Place pts  |  RDrag: Erase  |  Esc: Stop all notes"),
                     {} };
        case Tool::point:
            return { keyed (ShortcutCommand::toolPoint, ") Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  RClick: Menu"), {} };
        case Tool::select:
            return { keyed (ShortcutCommand::toolSelect, ") Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete"), {} };
        case Tool::cut:
            return { keyed (ShortcutCommand::toolCut, ") Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free"), {} };
        case Tool::brush:
            return { keyed (ShortcutCommand::toolBrush, ") Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify"), {} };
        case Tool::stamp:
        {
            juce::String text = keyed (ShortcutCommand::toolStamp, ") Stamp  |  Click: Place  |  Shift+Space/Hold Space: Preview active chord  |  Shift: Inv");
            if (rightClickMenu)
                text << "  |  Hold RClick: Menu";
            return { text, {} };
        }
        case Tool::perform:
        {
            if (performRecording)
            {
                juce::String text ("REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel");
                if (performWheelTarget != 0)
                    text << "  |  Wheel: " << (int) (performWheelValue * 100.0) << "%";
                return { text, {} };
            }

            static const char* const wheelTargets[] = { "", "  |  Scroll: Pressure", "  |  Scroll: Slide", "  |  Scroll: Pan" };
            juce::String text ("Perform  |  Press Play, then click+drag to record sliding pitch");
            if (performWheelTarget >= 1 && performWheelTarget <= 3)
                text << wheelTargets[performWheelTarget];
            return { text, {} };
        }
        case Tool::camera:
            return { "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete", {} };
        default:
            return { "(V) Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  Esc: Stop all notes", {} };
    }
}

void PianoRollEditor::advanceOverlayAnimation()
{
    if (overlayFrames.empty() || ! overlayShown)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // The first tick after a drop only starts the clock: the counter's time since start-up
    // is no frame's elapsed time.
    const auto elapsed = overlayLastTick == 0 ? 0u : now - overlayLastTick;
    overlayLastTick = now;
    overlayElapsedMs += (double) elapsed;

    if (overlayFrameIndex < 0 || overlayFrameIndex >= (int) overlayFrames.size())
        overlayFrameIndex = 0;

    const int delay = overlayFrames[(size_t) overlayFrameIndex].delayMs;
    const double delayMs = delay <= 0 ? 100.0 : (double) delay;

    if (overlayElapsedMs >= delayMs)
    {
        overlayElapsedMs -= delayMs;
        overlayFrameIndex = (overlayFrameIndex + 1) % (int) overlayFrames.size();
        overlayImage = overlayFrames[(size_t) overlayFrameIndex].image;
    }
}

void PianoRollEditor::toggleOscilloscope()
{
    if (oscilloscope != nullptr)
    {
        if (auto* scope = dynamic_cast<Oscilloscope*> (oscilloscope.get()))
        {
            scope->active = false;
            scope->stopTimer();
        }

        if (processor != nullptr)
            processor->scopeEnabled = false;

        oscilloscope->setVisible (false);
        removeChildComponent (oscilloscope.get());
        oscilloscope.reset();
        repaint();
        return;
    }

    if (processor == nullptr)
        return;

    auto scope = std::make_unique<Oscilloscope> (*processor);
    scope->sampleRate = processor->getSampleRate();
    scope->bpm = processor->currentBpm.load();

    const int width = juce::jmin (420, getWidth() - 80);
    const int centreX = 40 + (getWidth() - 40) / 2;
    scope->setBounds (centreX - width / 2, 100, width, 220);

    // The scope owns these and is deleted by onClose, so the toggle is its last action.
    scope->onClose = [this] { toggleOscilloscope(); };
    scope->getNoteFrequency = [this] (int id) { return noteFrequencyAtBeat (notes, id, playheadBeat.load()); };
    scope->getLearnNote = [this] { return noteToFollow (notes, selectedNoteId, selectedNoteIds); };

    if (selectedNoteId >= 0)
    {
        scope->setMidiNoteId (selectedNoteId);
        const auto followed = noteToFollow (notes, selectedNoteId, {});
        if (followed.first >= 0)
            scope->setNoteFrequency (440.0f * std::pow (2.0f, (float) (followed.second - 69) / 12.0f));
    }

    auto* shown = scope.get();
    oscilloscope = std::move (scope);
    addAndMakeVisible (*shown);
    shown->active = true;
    processor->scopeEnabled = true;
    shown->startTimer (33);
    shown->toFront (false);
    repaint();
}

void PianoRollEditor::resetHelpOverlay()
{
    showHelpOverlay = true;
    helpDemoNotes.clear();
    helpDemoCount = 0;
    helpDragIndex = -1;
    helpDragging = false;
    helpDragMoved = false;
    startTimer (33);
}

double PianoRollEditor::getPlaybackStartBeat() const
{
    double start = (loopRangeActive && loopRangeEnd > loopRangeStart) ? loopRangeStart : playStartMarker;

    const double offset = AppSettings::getInstance().getFollowOffset();
    if (followMode != FollowMode::off && offset > 0.0)
        start = juce::jmax (0.0, start - offset);

    return start;
}
