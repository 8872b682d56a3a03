/*
 * Routes pointer input, playback updates, undo and panel state through the piano roll component.
 * The notes live in the store, while the hit tests here read a snapshot of them, so an edit has to
 * be followed by syncNotesFromModel before the roll sees it. A press is offered to the key panels,
 * the link panel, the buttons, the embedded panels and last the note area, and a panel that takes
 * it also gets the drag and the release. Positions come from a geometry built on demand from
 * bounds and view. During playback, repaintPlayback compares two frames to find the areas to
 * repaint.
 */
#include "pianoroll/view/PianoRollEditor.h"

#include "generators/ChopDialog.h"
#include "generators/SimplifyDialog.h"
#include "pianoroll/interaction/StatusTexts.h"

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "engine/InstanceRegistry.h"
#include "engine/Processor.h"
#include "formats/MidiExport.h"
#include "pianoroll/interaction/RollHitTesting.h"
#include "pianoroll/interaction/RollPointEditing.h"
#include "pianoroll/view/FollowMotion.h"
#include "pianoroll/view/OscilloscopeFeeds.h"
#include "pianoroll/view/RollPainting.h"
#include "pianoroll/view/ScaleDefinitions.h"
#include "sound/Oscilloscope.h"
#include "sound/ReferenceAudio.h"

using namespace PianoRollLayout;

PianoRollEditor::PianoRollEditor (NoteStore& store)
    : noteStore (store), cursors (makeRollCursors())
{
    setWantsKeyboardFocus (true);
    setMouseCursor (cursors.forTool (Tool::pencil));
    installEmbeddedPanels();
    keyState = createKeyStateProvider();

    // A Shift drag copies notes: the copies are made of the notes as the document keeps them.
    mouse.noteMove.beforeCopy = mouse.selectionMove.beforeCopy = [this] (const std::set<int>& originals)
    { settlePreviewsOf (originals); };

    helpCard.showHelpOverlay = AppSettings::getInstance().getShowQuickStartOnOpen();
    if (helpCard.showHelpOverlay)
        startTimer (33); // its first tick repaints
}

PianoRollEditor::~PianoRollEditor()
{
    // Stopped first, so that no tick can reach timerCallback while the dialogs and members are
    // being taken down.
    stopTimer();

    // Nobody reads the scope's ring once its window is gone.
    if (dialogs.oscilloscope != nullptr && link != nullptr)
        link->setScopeEnabled (false);

    // Floating children go before the members they might read.
    if (dialogs.oscilloscope != nullptr)
        removeChildComponent (dialogs.oscilloscope.get());
    dialogs.oscilloscope.reset();
}

// Does nothing while the hook is unset, so the roll can also run with no dialogs connected to it.
void PianoRollEditor::settlePreviewsOf (const std::set<int>& ids)
{
    if (dialogSeams.settlePreviewsOf)
        dialogSeams.settlePreviewsOf (ids, nullptr);
}

// The preview owners are taken before and after the hook runs: if they differ, settling has
// changed the store and the snapshot is taken again. With no previews or no ids there is nothing
// to settle, and it leaves early.
void PianoRollEditor::settlePreviewsBesideLfo (const std::set<int>& ids)
{
    const auto owners = noteStore.previewOwners();
    if (owners.empty() || ids.empty() || ! dialogSeams.settleBesideLfo)
        return;
    dialogSeams.settleBesideLfo (ids);
    if (noteStore.previewOwners() != owners)
        syncNotesFromModel();
}

void PianoRollEditor::resized()
{
    // Every layout is computed from the bounds while painting and hit testing.
}

// Keeps the addresses without taking ownership. The link must still be valid when the editor is
// destroyed, because the destructor calls it if an oscilloscope is open. The processor and the
// reference audio may be null, and the code that uses them checks for that.
void PianoRollEditor::attachProcessor (PianoRollProcessorLink& linkToUse, KestreluneAudioProcessor* processorToUse,
                                       ReferenceAudio* referenceAudioToUse)
{
    link = &linkToUse;
    processor = processorToUse;
    referenceAudio = referenceAudioToUse;
}

//==============================================================================
void PianoRollEditor::syncNotesFromModel()
{
    // Read before the snapshot, so a change that came between the two lines would cost one more
    // sync in repaintPlayback instead of being missed.
    syncedChangeCount = noteStore.changeCount();
    snapshot = noteStore.snapshot();

    if (const auto generation = noteStore.documentGeneration(); generation != syncedGeneration)
    {
        // Stored at once, so that one replaced document posts one message however many syncs
        // follow.
        syncedGeneration = generation;
        // The open dialogs close from the message loop: this may run inside paint, and a dialog
        // leaves the roll when it closes.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PianoRollEditor> (this)]
        {
            // The message runs later, when the editor may already be gone; the safe pointer is
            // null in that case.
            if (safe != nullptr && safe->dialogSeams.documentReplaced)
                safe->dialogSeams.documentReplaced();
        });
    }

    // Publishing is part of the sync, so the registry holds the same notes this roll shows. The
    // processor is the key they are filed under, so without one there is nothing to publish.
    if (processor != nullptr)
        InstanceRegistry::getInstance().publishNotes (processor, snapshot->notes);
}

// Ids chosen in the old notes may name other notes, or none, in the new ones. The note selection,
// the lane points and the lane range are therefore dropped before the new snapshot is taken; -1
// stands for no note.
void PianoRollEditor::notesReplaced()
{
    selection.clear();
    lane.selectedLanePointKeys.clear();
    lane.selectedLanePointsNoteId = -1;
    lane.laneSelection.active = false;
    lane.laneSelection.noteId = -1;
    syncNotesFromModel();
    repaint();
}

// Gives the notes of the last sync, not those of the store, so the hit tests and measurements made
// between two syncs agree with each other.
NoteSequence PianoRollEditor::viewNotes() const noexcept
{
    return NoteSequence (snapshot->notes);
}

double PianoRollEditor::getTimelineLengthBeats() const
{
    // Recording counts only while the transport runs, whether it comes from the link's MPE capture
    // or from a performance played into the roll.
    const bool recording = transport.isPlaying
                           && ((link != nullptr && link->isRecordingMpe()) || gestures.performRecording);

    return timelineLengthBeatsFor (viewNotes(), transport.loopEndManual, transport.loopEndBeat, transport.isPlaying,
                                   recording, transport.recordingLength);
}

// Exports the store's notes, not the snapshot, so edits not yet synced are included. An empty File
// is returned both when there are no notes and when the export fails, and the reason for a failure
// goes to the debug log alone.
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

void PianoRollEditor::pasteNotes (const std::vector<NoteData>& notesToPaste)
{
    if (notesToPaste.empty())
        return;

    // One undo snapshot before the loop makes the whole paste a single undo step. The early return
    // above keeps an empty paste from adding a step that changes nothing.
    noteStore.pushUndoSnapshot();
    for (const auto& note : notesToPaste)
        noteStore.addNote (note);
    syncNotesFromModel();
    repaint();
}

void PianoRollEditor::dropMergeNotes (juce::Point<float> position)
{
    panels.mergeDragActive = false;
    // The left and top edges count as inside, the right and bottom ones do not. In an 800 by 600
    // roll with a lane strip of 100, a drop at (40, 499) is merged and one at (40, 500) is not.
    const bool inNoteArea = position.x >= 40.0f && position.y >= 70.0f && position.x < (float) getWidth()
                            && position.y < (float) (getHeight() - getLaneStripHeight());
    if (inNoteArea && ! panels.mergeNotes.empty())
        pasteNotes (panels.mergeNotes);
    // Cleared after the paste, which reads this very list, and also when the drop missed, so
    // releasing outside the note area cancels the merge.
    panels.mergeNotes.clear();
    repaint();
}

//==============================================================================
void PianoRollEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    panels.fileDragHighlight = true;
    repaint();
}

void PianoRollEditor::fileDragExit (const juce::StringArray&)
{
    panels.fileDragHighlight = false;
    repaint();
}

//==============================================================================
ViewState PianoRollEditor::getViewState() const
{
    // The braces below fill each group by position. A field added or moved in ViewState has to be
    // matched here and in setViewState, or a value of a convertible type lands in the wrong place
    // without an error.
    ViewState state;
    // This is the size setViewState was handed, not the component's present bounds, so it comes
    // back unchanged.
    state.editor = handedEditorSize;
    state.viewport = { view.scrollBeat, view.scrollRow, view.horizontalZoom, view.verticalZoom, view.followMode };
    state.loop = { transport.loopEndBeat, transport.loopEndManual };
    state.scale = { appearance.scaleHighlight, appearance.scaleRoot, appearance.scaleMode, appearance.scaleLock, appearance.scalePredictor };
    state.join = { joinSettings.length, joinSettings.randomize, joinSettings.randomMin, joinSettings.randomMax };
    state.display = { appearance.noteWidthFactor, appearance.pitchPointSize, appearance.playheadColour,
                      appearance.playheadOpacity, playback.spaceBarDAW, appearance.cleanUi, appearance.revealMode };
    state.grid = { appearance.tripletGrid, appearance.gridVisible, appearance.gridOpacity };
    state.tools = { currentTool, editMode, transport.playStartMarker, lane.laneHeight, defaultNoteLength, keys.keyboardOctave };
    state.ramp = { rampSettings.depth, rampSettings.time, rampSettings.extendMidi, rampSettings.atEnd };
    state.strum = { strumSettings.amount, strumSettings.direction, strumSettings.keepEnds };
    return state;
}

void PianoRollEditor::setViewState (const ViewState& state)
{
    handedEditorSize = state.editor;
    view.scrollBeat = state.viewport.scrollBeat;
    view.scrollRow = state.viewport.scrollRow;
    view.horizontalZoom = state.viewport.zoomX;
    view.verticalZoom = state.viewport.zoomY;
    view.followMode = state.viewport.follow;
    transport.loopEndBeat = state.loop.endBeat;
    transport.loopEndManual = state.loop.endManual;
    // Goes through the setter because that one clamps the root and the mode; the lock and the
    // predictor flag are plain values and are stored directly.
    setScaleHighlight (state.scale.highlight, state.scale.root, state.scale.mode);
    appearance.scaleLock = state.scale.lock;
    appearance.scalePredictor = state.scale.predictor;
    joinSettings = { state.join.length, state.join.randomize, state.join.randomMin, state.join.randomMax };
    appearance.noteWidthFactor = state.display.noteWidthFactor;
    appearance.pitchPointSize = state.display.pitchPointSize;
    appearance.playheadColour = state.display.playheadColour;
    appearance.playheadOpacity = state.display.playheadOpacity;
    playback.spaceBarDAW = state.display.spaceBarToHost;
    appearance.cleanUi = state.display.cleanInterface;
    appearance.revealMode = state.display.reveal;
    appearance.tripletGrid = state.grid.triplet;
    appearance.gridVisible = state.grid.visible;
    appearance.gridOpacity = state.grid.opacity;
    currentTool = state.tools.tool;
    editMode = state.tools.editMode;
    transport.playStartMarker = state.tools.playStartMarker;
    lane.laneHeight = state.tools.expressionLaneHeight;
    defaultNoteLength = state.tools.noteLength;
    // The live octave takes the document's, so the next mirror of the keyboard state keeps it.
    keys.keyboardOctave = computerKeyboard.octave = state.tools.keyboardOctave;
    rampSettings.depth = state.ramp.depth;
    rampSettings.time = state.ramp.time;
    rampSettings.extendMidi = state.ramp.extendMidi;
    rampSettings.atEnd = state.ramp.atEnd;
    strumSettings.amount = state.strum.amount;
    strumSettings.direction = state.strum.direction;
    strumSettings.keepEnds = state.strum.keepEnds;
    repaint();
}

PianoRollEditor::PlaybackSettings PianoRollEditor::getPlaybackSettings() const
{
    return { playback.loopStartBar, playback.loopCount, transport.playbackMode, transport.triggerNote,
             transport.loopRangeActive, transport.loopRangeStart, transport.loopRangeEnd };
}

// Stores the values as they come and does not repaint. A loop range that is empty or reversed is
// kept too; getPlayStartBeat is where such a range is passed over.
void PianoRollEditor::setPlaybackSettings (const PlaybackSettings& s)
{
    playback.loopStartBar = s.loopStartBar;
    playback.loopCount = s.loopCount;
    transport.playbackMode = s.playbackMode;
    transport.triggerNote = s.triggerNote;
    transport.loopRangeActive = s.loopRangeActive;
    transport.loopRangeStart = s.loopRangeStart;
    transport.loopRangeEnd = s.loopRangeEnd;
}

// An active range from 4 to 8 starts playback at beat 4. A range from 8 to 8, or one that is
// switched off, falls back to the start marker.
double PianoRollEditor::getPlayStartBeat() const
{
    const bool useRange = transport.loopRangeActive && transport.loopRangeEnd > transport.loopRangeStart;
    return useRange ? transport.loopRangeStart : transport.playStartMarker;
}

// Stores the transport without repainting; the next repaintPlayback finds the move by comparing
// frames.
void PianoRollEditor::setTransport (double playPosition, bool playing)
{
    transport.playPosition = playPosition;
    transport.isPlaying = playing;
}

// Works on a copy of the view, so it can foresee the scroll and zoom of the next paint and still
// leave the editor as it was.
PlaybackFrame PianoRollEditor::playbackFrame() const
{
    // The view as the next paint leaves it: the timeline taken again, then the follow motion.
    RollView next = view;
    // While a note is moved, trimmed or dragged by a segment the timeline keeps its length, so the
    // copied total stands.
    if (! noteDragHoldsTimeline())
    {
        // The same calculation as in computeTotalBeats, and the two have to stay in step. That
        // method also records a new maximum; here it is only read: with a maximum of 64, a fresh
        // result of 48 becomes 64 and one of 80 stays 80.
        next.totalBeats = timelineBeatsFor (latestNoteEnd (viewNotes()), view.horizontalZoom, view.scrollBeat);
        if (! AppSettings::getInstance().getAutoExpandTimeline())
            next.totalBeats = std::max (next.totalBeats, view.maxTotalBeats);
    }
    const auto& settings = AppSettings::getInstance();
    applyFollowMotion (next, transport, viewNotes(), { settings.getCameraFollowSmoothing(), 0.0f, 0.0 });

    PlaybackFrame f;
    f.playing = transport.isPlaying;
    // Starts from the present geometry for the size and the lane strip, then takes the five values
    // the foreseen view may have changed.
    f.geometry = geometry();
    f.geometry.horizontalZoom = next.horizontalZoom;
    f.geometry.verticalZoom = next.verticalZoom;
    f.geometry.scrollBeat = next.scrollBeat;
    f.geometry.scrollRow = next.scrollRow;
    f.geometry.totalBeats = next.totalBeats;
    f.playPosition = transport.playPosition;
    if (transport.isPlaying)
        f.litKeys = keysSoundingAt (viewNotes(), transport.playPosition);
    // The counters stand for the notes themselves: comparing two numbers shows that this roll's
    // notes or the linked ones changed, without comparing the notes.
    f.notesChangeCount = syncedChangeCount;
    f.linkedChangeCount = InstanceRegistry::getInstance().changeCount();
    f.overlayFrame = imageOverlay.overlayFrameIndex;
    f.hostDisabled = link != nullptr && link->isHostDisabled();
    const bool following = view.followMode != FollowMode::off && transport.isPlaying;
    // These can change the picture while the other fields stay equal: camera shake while
    // following, the reveal during playback, the note runner on a selected note, and a recording
    // in progress.
    f.movesEveryPaint = (following && settings.getCameraShakeAmount() > 0.0f) || (appearance.revealMode && transport.isPlaying)
                        || (appearance.showNoteRunner && selection.selectedNoteId >= 0) || gestures.performRecording
                        || (link != nullptr && link->isRecordingMpe());
    return f;
}

void PianoRollEditor::repaintPlayback()
{
    // The notes as the next paint will show them.
    if (noteStore.changeCount() != syncedChangeCount)
        syncNotesFromModel();

    // The sync above has to come first, since the frame is built from the snapshot. The old frame
    // is needed for the comparison, so it is replaced only after the areas are known.
    const auto now = playbackFrame();
    const auto area = playbackRepaintArea (lastPlaybackFrame, now);
    lastPlaybackFrame = now;
    for (const auto& r : area)
        repaint (r);
}

void PianoRollEditor::setFollowMode (int mode)
{
    // Out-of-range modes are pulled to the nearest end: 7 becomes 3 and -1 becomes 0.
    view.followMode = juce::jlimit (0, 3, mode);
    // Switching off also forgets the followed note, so a later switch back on does not begin with
    // an old id.
    if (view.followMode == FollowMode::off)
        view.followedNoteId = -1;
    repaint();
}

void PianoRollEditor::setRevealMode (bool reveal)
{
    appearance.revealMode = reveal;
    repaint();
}

PianoRollEditor::OpenPanels PianoRollEditor::getOpenPanels() const
{
    // A closed dialog may be a null slot or a hidden component, so both are tested, the pointer
    // first.
    const auto shows = [] (const std::unique_ptr<juce::Component>& dialog)
    {
        return dialog != nullptr && dialog->isVisible();
    };

    OpenPanels open;
    open.design = designPanel.showDesignPanel || noteDesign.noteDesignEditorOpen;
    open.help = helpCard.showHelpOverlay;
    open.preferences = settingsPanels.preferencesPanelVisible;
    open.cameraSettings = settingsPanels.cameraSettingsPanelVisible;
    open.keyBindings = keyBindingPanel.keyBindingPanelVisible;
    // A negative role means no custom colour is being chosen, since 0 is already a valid role.
    open.customColour = designPanel.customColourRole >= 0;
    open.link = panels.linkPanelVisible;
    // The chop and simplify dialogs, which the transforms put over the roll, cover the status line.
    for (auto* child : getChildren())
        open.dialog = open.dialog
                      || (child->isVisible() && (dynamic_cast<ChopDialog*> (child) != nullptr || dynamic_cast<SimplifyDialog*> (child) != nullptr));
    open.overlayPicture = imageOverlay.overlayShown;
    open.oscilloscope = shows (dialogs.oscilloscope);
    return open;
}

void PianoRollEditor::openPanel (Panel panel)
{
    switch (panel)
    {
        case Panel::design: designPanel.showDesignPanel = true; break;
        case Panel::preferences: settingsPanels.preferencesPanelVisible = true; break;
        case Panel::cameraSettings: settingsPanels.cameraSettingsPanelVisible = true; break;
        case Panel::keyBindings: keyBindingPanel.keyBindingPanelVisible = true; break;
        case Panel::link: panels.linkPanelVisible = true; break;
    }
    repaint();
}

// Returns true only when the mask has changed. It does not repaint, so the result is what tells
// the caller that the keys look different. The two 64-bit words have room for 128 keys.
bool PianoRollEditor::setSoundingKeys (const std::array<uint64_t, 2>& mask)
{
    if (mask == keys.soundingKeysMask)
        return false;
    keys.soundingKeysMask = mask;
    return true;
}

void PianoRollEditor::clearOverlayPicture()
{
    ImageOverlay::clear (imageOverlay);
    hitBoxes.imagePanel = {}; // presses no longer reach the image panel
    repaint();
}

//==============================================================================
void PianoRollEditor::undo()
{
    undoOrRedo (false);
}

void PianoRollEditor::redo()
{
    undoOrRedo (true);
}

void PianoRollEditor::undoOrRedo (bool redo)
{
    if (! undoOrRedoDocument (noteStore, redo, dialogSeams.cancelOpenDialogs))
        return;
    // The restored document may lack notes that were selected, so their ids and pitch points are
    // dropped before the sync and the repaint can use them.
    forgetMissingNotes (noteStore, selection.selectedNoteIds, selection.selectedNoteId, selection.selectedPointKeys);
    syncNotesFromModel();
    repaint();
}

//==============================================================================
//==============================================================================
void PianoRollEditor::mouseDown (const juce::MouseEvent& e) { pointerDown (PointerEvent::from (e)); }
void PianoRollEditor::mouseDrag (const juce::MouseEvent& e) { pointerDrag (PointerEvent::from (e)); }
void PianoRollEditor::mouseUp (const juce::MouseEvent& e) { pointerUp (PointerEvent::from (e)); }
void PianoRollEditor::mouseMove (const juce::MouseEvent& e) { pointerMove (PointerEvent::from (e)); }

void PianoRollEditor::mouseExit (const juce::MouseEvent&)
{
    // A position outside the bounds stands for a pointer that has left the roll.
    gestures.pointer = { -1.0f, -1.0f };
    gestures.crosshairVisible = false;
}

// The slots are tested in the order listed, so where they overlap the image panel wins over the
// playback bar and the lane comes last. The area is written only on a hit, and it is the panel's
// own rectangle, not its press bounds, which the panel works out for itself. With a height of 400
// and a strip of 100, the lane's rectangle starts at y = 300.
RollEmbeddedPanel* PianoRollEditor::embeddedPanelAt (juce::Point<float> position, juce::Rectangle<float>& area) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto strip = (float) getLaneStripHeight();
    const std::pair<RollEmbeddedPanel*, juce::Rectangle<float>> slots[] = {
        { embedded.imageOverlayPanel.get(), hitBoxes.imagePanel },
        { embedded.playbackPanel.get(), { 0.0f, 0.0f, w, (float) playbackBarHeight } },
        { embedded.expressionLane.get(), { 0.0f, h - strip, w, strip } },
    };
    for (const auto& [panel, rect] : slots)
        if (panel != nullptr && panel->getPressBounds (rect).contains (position))
        {
            area = rect;
            return panel;
        }
    return nullptr;
}

void PianoRollEditor::pointerDown (const PointerEvent& e)
{
    // Taken before anything can return, so the roll has the keyboard after a press no matter which
    // part uses it.
    grabKeyboardFocus();
    gestures.pointer = e.position;
    takeStampLengthFromFocusedNote();

    // From here on, whatever uses the press returns, so the order of the checks is their priority.
    // Moving one changes what wins where two areas overlap.
    if (keyPanelsPointerDown (e))
        return;

    // The link panel and its button first: they float over everything else.
    if (panels.linkPanelVisible && processor != nullptr)
    {
        // Laid out again from the present instances on each press, so a row always belongs to the
        // summary beside it.
        const auto layout = layoutLinkPanel (getWidth(), InstanceRegistry::getInstance().getInstanceSummaries (processor));
        if (layout.close.contains (e.position))
        {
            panels.linkPanelVisible = false;
            repaint();
            return;
        }
        // The eye is tested before the preview, so a press on it toggles that instance and does
        // not start carrying its notes.
        for (const auto& [summary, row] : layout.rows)
        {
            if (linkRowEyeBounds (row).contains (e.position))
            {
                auto& hidden = panels.hiddenLinkedInstances;
                if (hidden.count (summary.processor) != 0)
                    hidden.erase (summary.processor);
                else
                    hidden.insert (summary.processor);
                repaint();
                return;
            }
            if (linkRowPreviewBounds (row).contains (e.position))
            {
                // Carry that instance's notes: dropped on the note area they are merged here.
                panels.linkPanelVisible = false;
                panels.mergeDragActive = true;
                panels.mergeSourceProcessor = summary.processor;
                panels.mergeSourceName = summary.name;
                panels.mergeColour = summary.colour;
                panels.mergeDragPosition = e.position;
                panels.mergeNotes.clear();
                // The registry takes the instances to leave out, not the one wanted. Listing the
                // others here makes the call below return the notes of the pressed row alone.
                std::set<KestreluneAudioProcessor*> excluded;
                for (const auto& other : InstanceRegistry::getInstance().getInstanceSummaries (processor))
                    if (other.processor != summary.processor)
                        excluded.insert (other.processor);
                // The notes are copied, so what is carried no longer depends on the source
                // instance, which may change or close before the drop.
                for (const auto& linkedNote : InstanceRegistry::getInstance().getLinkedNotes (processor, excluded))
                    panels.mergeNotes.push_back (*linkedNote.note);
                repaint();
                return;
            }
        }
        // Inside the panel a press does nothing more; outside it closes the panel and is spent.
        if (! layout.panel.contains (e.position))
        {
            panels.linkPanelVisible = false;
            repaint();
        }
        return;
    }

    // With the help card up this button is skipped, and the press goes on to the checks below,
    // beginning with the help button.
    if (! helpCard.showHelpOverlay && hitBoxes.linkButton.contains (e.position))
    {
        panels.linkPanelVisible = ! panels.linkPanelVisible;
        repaint();
        return;
    }

    // The help button opens the help card and, pressed again, closes it.
    if (hitBoxes.helpButton.contains (e.position))
    {
        if (helpCard.showHelpOverlay)
            helpCard.showHelpOverlay = false;
        else
            resetHelpOverlay();
        repaint();
        return;
    }

    if (hitBoxes.keyBindingButton.contains (e.position))
    {
        if (keyBindingPanel.keyBindingPanelVisible)
            keyBindingPanel.close();
        else
            keyBindingPanel.keyBindingPanelVisible = true;
        repaint();
        return;
    }

    juce::Rectangle<float> area;
    if (auto* panel = embeddedPanelAt (e.position, area))
        if (panel->pointerDown (e, area))
        {
            // The panel and its rectangle are kept for the whole gesture. Drag and release go to
            // them even when the pointer leaves the panel or the layout changes on the way.
            pressedPanel = panel;
            pressedPanelArea = area;
            repaint();
            return;
        }

    mouseDownInNoteArea (e);
    showGestureCursor();
}

void PianoRollEditor::pointerDrag (const PointerEvent& e)
{
    gestures.pointer = e.position;

    if (keyPanelsPointerDrag (e))
        return;

    // A panel that took the press keeps the drag, so the note area underneath does not react to
    // it.
    if (pressedPanel != nullptr)
    {
        pressedPanel->pointerDrag (e, pressedPanelArea);
        repaint();
        return;
    }

    if (panels.mergeDragActive)
    {
        panels.mergeDragPosition = e.position;
        repaint();
        return;
    }

    showGestureCursor();
    // The gestures on notes come before the marquee, which gets the drag only when none of them
    // used it.
    if (mouseDragInNoteArea (e))
        return;

    if (gestures.marquee.active)
        dragMarquee (e);
}

void PianoRollEditor::pointerUp (const PointerEvent& e)
{
    if (keyPanelsPointerUp (e))
    {
        releaseAuditions();
        return;
    }

    if (pressedPanel != nullptr)
    {
        // The lane's resize, paste-cursor, range and box drags end before the auditions do.
        const auto& l = lane;
        // Read before the lane handles the release, because that may reset these flags and the
        // answer would be lost.
        const bool endsBeforeAuditions = pressedPanel == embedded.expressionLane.get()
            && (l.laneResizeDrag.active || l.lanePasteCursor.dragging || l.laneSelection.dragging || l.laneMarquee.active);
        pressedPanel->pointerUp (e, pressedPanelArea);
        // Cleared once the panel has had its release, so the next drag is not sent to it.
        pressedPanel = nullptr;
        if (! endsBeforeAuditions)
            releaseAuditions();
        repaint();
        return;
    }

    if (panels.mergeDragActive)
    {
        dropMergeNotes (e.position);
        return;
    }

    if (mouseUpInNoteArea (e))
        return;

    if (gestures.marquee.active)
        endMarquee (e);
}

void PianoRollEditor::pointerMove (const PointerEvent& e)
{
    gestures.pointer = e.position;
    revoiceStampAt (e.position.y);
    mouseHover (e);
    // The other tools repaint from the hover handling when they need to; with this one each move
    // repaints.
    if (currentTool == Tool::perform)
        repaint();
}

//==============================================================================
void PianoRollEditor::timerCallback()
{
    // Every 8th tick the other instances' notes are drawn again; they do not keep the timer alive.
    if (processor != nullptr && ++panels.linkRefreshCounter >= 8)
    {
        // At an interval of 33 ms, eight ticks come to 264 ms, or about four refreshes a second.
        panels.linkRefreshCounter = 0;
        if (panels.linkPanelVisible || InstanceRegistry::getInstance().countOtherInstances (processor) > 0)
            repaint();
    }

    if (helpCard.showHelpOverlay)
        repaint();

    // The stamp preview and the count-in repaint when they change.
    const bool keysBusy = keysTimerTick();

    // A true result keeps the timer running, since the return skips the stop at the end. The keys
    // have had their tick by then, so a performance does not hold them up.
    if (performTimerTick())
    {
        if (transport.isPlaying && currentTool == Tool::perform)
            repaint();
        return;
    }

    // The analysis keeps the timer alive too, so the roll goes on repainting until it is done.
    if (referenceAudio != nullptr && referenceAudio->isAnalyzing())
    {
        repaint();
        return;
    }

    const bool keysSounding = keys.soundingKeysMask[0] != 0 || keys.soundingKeysMask[1] != 0;
    if (keysSounding || keysBusy)
        return;

    // Nothing needs ticks any more, so the timer stops itself. New work that relies on it has to
    // call startTimer and return before this point while it is busy. The last repaint shows the
    // state after the final tick.
    stopTimer();
    repaint();
}

//==============================================================================
RollGeometry PianoRollEditor::geometry() const noexcept
{
    // Built from the bounds and the view on each call, so a resize, scroll or zoom takes effect at
    // once and no cached layout can go stale.
    RollGeometry g;
    g.width = getWidth();
    g.height = getHeight();
    g.horizontalZoom = view.horizontalZoom;
    g.verticalZoom = view.verticalZoom;
    g.scrollBeat = view.scrollBeat;
    g.scrollRow = view.scrollRow;
    g.totalBeats = view.totalBeats;
    g.laneStripHeight = ExpressionLane::stripHeight (lane);
    return g;
}

// Each of these conversions builds its own geometry; code that converts many positions in a loop
// can take geometry() once and use that.
float PianoRollEditor::getRowHeight() const { return geometry().rowHeight(); }
float PianoRollEditor::getPixelsPerBeat() const { return geometry().pixelsPerBeat(); }
float PianoRollEditor::beatToX (double beat) const { return geometry().beatToX (beat); }
double PianoRollEditor::xToBeat (float x) const { return geometry().xToBeat (x); }
float PianoRollEditor::noteToY (int note) const { return geometry().noteToY (note); }
int PianoRollEditor::yToNote (float y) const { return geometry().yToNote (y); }
int PianoRollEditor::getLaneStripHeight() const { return ExpressionLane::stripHeight (lane); }
juce::Rectangle<float> PianoRollEditor::getNoteAreaBounds() const { return geometry().noteArea(); }

// With automatic expansion off the timeline grows but does not shrink: after a result of 64, a
// later 48 still gives 64. That maximum is stored in the view, which is why this method is not
// const. With expansion on, the fresh result is returned and the maximum is left alone.
int PianoRollEditor::computeTotalBeats()
{
    int result = timelineBeatsFor (latestNoteEnd (viewNotes()), view.horizontalZoom, view.scrollBeat);

    if (! AppSettings::getInstance().getAutoExpandTimeline())
    {
        if (result > view.maxTotalBeats)
            view.maxTotalBeats = result;
        else
            result = view.maxTotalBeats;
    }

    return result;
}

void PianoRollEditor::autoScrollAtEdges (float x, float y)
{
    ::autoScrollAtEdges (view.scrollBeat, view.scrollRow, x, y, geometry());
}

//==============================================================================
int PianoRollEditor::hitTestNote (float x, float y, bool bodyOnly, bool includeGhosts) const
{
    // The leading colons pick the free function; without them the name would find this member
    // again. The same holds for the wrappers below.
    return ::hitTestNote (geometry(), viewNotes(), selection, x, y, bodyOnly, includeGhosts);
}

std::pair<int, int> PianoRollEditor::hitTestPitchPoint (float x, float y) const { return ::hitTestPitchPoint (geometry(), viewNotes(), selection, x, y); }

int PianoRollEditor::hitTestPitchHandle (int noteId, float x, float y, bool& isInHandle) const
{
    return ::hitTestPitchHandle (geometry(), viewNotes(), noteId, x, y, isInHandle);
}

std::pair<int, int> PianoRollEditor::hitTestCurveSegment (float x, float y) const { return ::hitTestCurveSegment (geometry(), viewNotes(), x, y); }
std::pair<int, int> PianoRollEditor::hitTestLfoCurveSegment (float x, float y) const { return ::hitTestLfoCurveSegment (geometry(), viewNotes(), x, y); }
int PianoRollEditor::hitTestSelectionHandle (float x, float y) const { return ::hitTestSelectionHandle (geometry(), viewNotes(), selection, x, y); }

// The pixels per beat go in with the beat, so the grid step can depend on the zoom; the free flag
// is handed on to let a caller ask for an unsnapped beat.
double PianoRollEditor::snapBeatToGrid (double beat, bool free) const
{
    return ::snapBeatToGrid (beat, getPixelsPerBeat(), appearance.tripletGrid, free);
}

int PianoRollEditor::snapNoteToScale (int pitch) const
{
    return ::snapNoteToScale (pitch, appearance);
}

void PianoRollEditor::insertPitchPoint (int noteId, double time, double semitones)
{
    ::insertPitchPoint (noteStore, viewNotes(), noteId, time, semitones);
}

void PianoRollEditor::selectNotesInRect (float x1, float y1, float x2, float y2, bool additive)
{
    ::selectNotesInRect (geometry(), viewNotes(), selection, x1, y1, x2, y2, additive);
}

void PianoRollEditor::reanchorPitchLfos (int noteId)
{
    // Synced before the dialogs are told, so that whatever they redraw from the roll already shows
    // the new timing.
    syncNotesFromModel();
    // The note's regions stay on their points in the store, whatever wrote the curve; the LFO
    // dialog open on the note follows its points: its preview is in the curve, and the region it
    // edits is hidden while it is open.
    if (auto& lfo = mouse.lfoDialog; lfo.isOpenOn (noteId))
    {
        // The note is read from the store and may be gone; the dialog then keeps its timing but is
        // refreshed all the same.
        if (const auto note = noteStore.findNote (noteId))
            lfo.followTiming (*note);
        lfo.refresh();
    }
    // So does an expression LFO dialog open on it.
    if (dialogSeams.noteRetimedBesideLfo)
        dialogSeams.noteRetimedBesideLfo (noteId);
}

//==============================================================================
void PianoRollEditor::setScaleHighlight (bool enabled, int root, int mode)
{
    appearance.scaleHighlight = enabled;
    appearance.scaleRoot = clampScaleRoot (root);
    appearance.scaleMode = clampScaleMode (mode);
    repaint();
}

void PianoRollEditor::showHint (const juce::String& title, const juce::String& subtitle)
{
    hint.title = title;
    hint.subtitle = subtitle;
    // Alpha and phase start over with the text, so a hint that arrives while another is fading
    // appears at full strength.
    hint.visible = true;
    hint.alpha = 1.0f;
    hint.phase = 0.0f;
    repaint();
}

void PianoRollEditor::fadeHint()
{
    // The tick changes the three values in place, and its result decides whether a repaint is
    // worth it.
    if (fadeHintTick (hint.visible, hint.alpha, hint.phase))
        repaint();
}

void PianoRollEditor::showMaxPolyphonyHint()
{
    const auto h = maxPolyphonyHint();
    showHint (h.title, h.subtitle);
}

void PianoRollEditor::showOutputDisabledHint()
{
    const auto h = outputDisabledHint();
    showHint (h.title, h.subtitle);
}

void PianoRollEditor::showPauseDawHint()
{
    const auto h = pauseDawHint();
    showHint (h.title, h.subtitle);
}

// This and updateHoldToGrab run the same mouse tick, so a caller that uses both in one step runs
// it twice.
void PianoRollEditor::processPendingLongPress()
{
    mouseTimerTick();
}

void PianoRollEditor::updateHoldToGrab()
{
    mouseTimerTick();
}

PianoRollEditor::ToolStatus PianoRollEditor::getToolStatusText() const
{
    auto in = toolTextInputs();
    in.hoverText = hoverStatusText;
    in.modeText = modeStatusText;
    const auto line = toolStatusText (in);
    // A negative tool index means the line has no icon, and an empty image is returned in its
    // place; any other value is used as an index into the status icons.
    return { line.text, line.iconTool >= 0 ? cursors.statusIcons[(size_t) line.iconTool] : juce::Image() };
}

void PianoRollEditor::advanceOverlayAnimation()
{
    // The test for a shown overlay comes first, so the animation of a hidden one is not advanced.
    if (imageOverlay.overlayShown && ImageOverlay::advanceAnimation (imageOverlay, clock->nowMs()))
        repaint();
}

// Closes the scope if there is one, otherwise builds it. Opening and closing mirror each other:
// the link's scope feed, the timer, the active flag and the place among the children are switched
// on at the end and off again here.
void PianoRollEditor::toggleOscilloscope()
{
    if (dialogs.oscilloscope != nullptr)
    {
        if (auto* scope = dynamic_cast<Oscilloscope*> (dialogs.oscilloscope.get()))
        {
            scope->active = false;
            scope->stopTimer();
        }

        if (link != nullptr)
            link->setScopeEnabled (false);

        dialogs.oscilloscope->setVisible (false);
        removeChildComponent (dialogs.oscilloscope.get());
        dialogs.oscilloscope.reset();
        repaint();
        return;
    }

    // The scope needs the processor to be built and the link for its feed and rates, so without
    // either the call does nothing.
    if (processor == nullptr || link == nullptr)
        return;

    auto scope = std::make_unique<Oscilloscope> (*processor);
    scope->sampleRate = link->getSampleRate();
    scope->bpm = link->getBpm();

    // Centred in the space right of x = 40. A roll 1000 wide gives a width of 420 and a centre of
    // 520, so the left edge is at 310; a roll 400 wide gives 320, 220 and 60.
    const int width = juce::jmin (420, getWidth() - 80);
    const int centreX = 40 + (getWidth() - 40) / 2;
    scope->setBounds (centreX - width / 2, 100, width, 220);

    // The scope lives in a slot of this component and is removed before it; the callbacks
    // still check that the roll is there.
    juce::Component::SafePointer<PianoRollEditor> safeThis (this);
    scope->onClose = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->toggleOscilloscope();
    };
    // Looked up when the scope asks, so it gets the notes and the play position of that moment,
    // pitch curve included.
    scope->getNoteFrequency = [safeThis] (int id)
    {
        return safeThis == nullptr ? 0.0f : noteFrequencyAtBeat (safeThis->viewNotes(), id, safeThis->transport.playPosition);
    };
    scope->getLearnNote = [safeThis]
    {
        return safeThis == nullptr ? std::pair<int, int> { -1, -1 }
                                   : noteToFollow (safeThis->viewNotes(), safeThis->selection.selectedNoteId,
                                                   safeThis->selection.selectedNoteIds);
    };

    if (selection.selectedNoteId >= 0)
    {
        scope->setMidiNoteId (selection.selectedNoteId);
        // The empty set leaves the clicked note as the one candidate. If it no longer exists the
        // id is -1 and no frequency is set.
        const auto followed = noteToFollow (viewNotes(), selection.selectedNoteId, {});
        // The starting frequency comes from the note number alone, without the pitch curve: note
        // 60 gives 440 * 2^(-9/12), about 261.6 Hz.
        if (followed.first >= 0)
            scope->setNoteFrequency (440.0f * std::pow (2.0f, (float) (followed.second - 69) / 12.0f));
    }

    // The plain pointer is taken before the move, which leaves the unique pointer empty. The
    // dialog slot is the owner from then on, as adding a child does not transfer ownership.
    auto* shown = scope.get();
    dialogs.oscilloscope = std::move (scope);
    addAndMakeVisible (*shown);
    shown->active = true;
    link->setScopeEnabled (true);
    shown->startTimer (33);
    shown->toFront (false);
    repaint();
}

// The cast gives null for an empty slot as well, so a closed scope and an empty selection both end
// here without effect.
void PianoRollEditor::followLowestSelectedInScope()
{
    auto* scope = dynamic_cast<Oscilloscope*> (dialogs.oscilloscope.get());
    if (scope == nullptr || selection.selectedNoteIds.empty())
        return;

    // The set is ordered, so its first element is the smallest id.
    const int lowest = *selection.selectedNoteIds.begin();
    scope->setMidiNoteId (lowest);
    // The -1 passes over the last clicked note, and the lowest selected one is looked up in its
    // place.
    const auto followed = noteToFollow (viewNotes(), -1, { lowest });
    if (followed.first >= 0)
        scope->setNoteFrequency (440.0f * std::pow (2.0f, (float) (followed.second - 69) / 12.0f));
}

void PianoRollEditor::resetHelpOverlay()
{
    helpCard.showHelpOverlay = true;
    // The timer may have stopped itself since the card was last shown, so it is started again.
    startTimer (33);
}
