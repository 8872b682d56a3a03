/*
 * Passes key presses, key releases, focus loss, timer ticks and dropped files to free functions
 * and writes what they changed back into the editor. A key press works on a copy of the roll's
 * state: keyPressed fills keyCommands, handleKeyboardCommand edits it, and the result is copied
 * back before any dialog or sync runs. Held keys and the sounding stamp chord live in
 * computerKeyboard and stampPreview, and mirrorKeyStates has to follow a change to them because
 * painting reads the mirrored copies. Work that outlasts a key, such as the count-in, the stamp
 * preview and unsent note-offs, is carried on by keysTimerTick.
 */
#include "pianoroll/view/PianoRollEditor.h"

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "pianoroll/interaction/FileDrop.h"
#include "pianoroll/view/AudioScanPrompt.h"
#include "pianoroll/view/ImageOverlay.h"
#include "sound/ReferenceAudio.h"

// The roll's keyboard: the command table, the computer keyboard, the space key with its
// count-in and the stamp chord preview, and the files dropped on it. The logic lives in the
// interaction helpers; this file feeds them the roll's state and takes their answers back.

AppSettings& PianoRollEditor::rollSettings() const
{
    // A store handed to this editor wins; without one the shared instance is used. rollShortcuts
    // follows the same rule, so go through these two rather than calling getInstance directly.
    return settingsStore != nullptr ? *settingsStore : AppSettings::getInstance();
}

ShortcutManager& PianoRollEditor::rollShortcuts() const
{
    return shortcutStore != nullptr ? *shortcutStore : ShortcutManager::getInstance();
}

void PianoRollEditor::mirrorKeyStates()
{
    // The painters and the view state read the keyboard column's copy of the held keys and of
    // the sounding stamp chord.
    gestures.stampPreviewNotes = stampPreview.previewNotes;
    // The copy runs one way, from computerKeyboard to keys. The octave can also be changed on the
    // keys side, which is why callers that are about to use it load keys.keyboardOctave into
    // computerKeyboard first.
    keys.computerKeyboardEnabled = computerKeyboard.enabled;
    keys.keyboardOctave = computerKeyboard.octave;
    keys.heldComputerKeys = computerKeyboard.heldKeys;
    // The keyboard dialog, if there is one, is repainted from here, so callers only have to ask
    // for the roll's own repaint.
    if (auto* dialog = floatingDialogs.getKeyboardMidiDialog())
        dialog->repaint();
}

// The leading :: below is needed: inside the class the plain name finds this member and hides the
// free function that does the work.
void PianoRollEditor::setComputerKeyboardEnabled (bool enabled)
{
    // Load the octave before the call, because mirrorKeyStates copies it back afterwards. With 5
    // in keys and an older 4 in computerKeyboard, leaving this out would turn the 5 back into 4.
    computerKeyboard.octave = keys.keyboardOctave;
    ::setComputerKeyboardEnabled (computerKeyboard, link, enabled);
    mirrorKeyStates();
    if (! computerKeyboard.pendingSilenceChannels.empty())
        startTimer (33); // the refused note-offs go out as all-notes-off at the next ticks
    repaint();
}

//==============================================================================
bool PianoRollEditor::keyPressed (const juce::KeyPress& key)
{
    // s refers to a member that survives from key to key, so a field not refreshed here would
    // carry its value from the previous key. Each block below therefore reloads its part before
    // the command runs.
    auto& s = keyCommands;
    s.selection.focusedNoteId = selection.selectedNoteId;
    s.selection.noteIds = selection.selectedNoteIds;
    s.selection.pointKeys = selection.selectedPointKeys;
    s.selection.boxVisible = gestures.selectionBoxVisible;

    s.view.horizontalZoom = view.horizontalZoom;
    s.view.verticalZoom = view.verticalZoom;
    s.view.scrollBeat = view.scrollBeat;
    s.view.scrollRow = view.scrollRow;
    s.view.totalBeats = view.totalBeats;
    s.view.followMode = view.followMode;
    s.view.followedNoteId = view.followedNoteId;
    s.view.revealMode = appearance.revealMode;
    s.view.showNoteRunner = appearance.showNoteRunner;
    s.view.loopRangeActive = transport.loopRangeActive;
    s.view.draggingLoopRange = transport.draggingLoopRange;
    s.view.loopRangeStart = transport.loopRangeStart;
    s.view.loopRangeEnd = transport.loopRangeEnd;
    s.view.playStartMarker = transport.playStartMarker;

    s.tools.currentTool = currentTool;
    s.tools.performWheelTarget = gestures.performWheelTarget;
    s.tools.performWheelValue = gestures.performWheelValue;
    s.tools.chopSettingsSaved = chopSettingsSaved;
    s.tools.lfoSettingsSaved = lfoSettingsSaved;
    s.tools.strumSettingsSaved = strumSettingsStored;

    s.lane.expanded = lane.laneExpanded;
    s.lane.kind = lane.laneKind;
    s.lane.rangeActive = lane.laneSelection.active;
    s.lane.rangeT0 = lane.laneSelection.t0;
    s.lane.rangeT1 = lane.laneSelection.t1;
    s.lane.rangeNoteId = lane.laneSelection.noteId;
    s.lane.pasteCursorSet = lane.lanePasteCursor.set;
    s.lane.pasteCursorTime = lane.lanePasteCursor.time;
    s.lane.pasteCursorNoteId = lane.lanePasteCursor.noteId;
    s.lane.selectedPointKeys = lane.selectedLanePointKeys;
    s.lane.selectedPointsNoteId = lane.selectedLanePointsNoteId;
    s.designPanelVisible = designPanel.showDesignPanel;
    s.cameraSettingsPanelVisible = settingsPanels.cameraSettingsPanelVisible;

    // Mouse or panel code may have moved the octave since the last key, so it is taken over before
    // a key is turned into a pitch.
    computerKeyboard.octave = keys.keyboardOctave;

    // The initialisers follow the member order of KeyCommandEnv, and the empty braces are
    // placeholders for hooks set by name below. The hooks capture this editor, and env lives for
    // this one key only.
    KeyCommandEnv env { noteStore, rollShortcuts(), keyBindingPanel, noteDesign, noteClipboard, {}, link, {}, {}, {} };
    env.saveSettings = [this] { rollSettings().save(); };
    env.computerKeyboard = [this] (const juce::KeyPress& k, bool& changed)
    {
        // The outcome answers two questions. changed says whether the mirrored keys need
        // refreshing, and the return value says whether the key was taken; passOn is the only
        // outcome that lets it go on as unused.
        const auto outcome = computerKeyboardKeyDown (computerKeyboard, link, k, transport.playPosition);
        changed = outcome == ComputerKeyOutcome::changed;
        if (changed)
            mirrorKeyStates();
        return outcome != ComputerKeyOutcome::passOn;
    };
    // runSpaceKey reads the editor's members, not s, so it sees the state as it was before this
    // command. A change it made to a field held in s would be overwritten by the copy-back.
    env.spaceKey = [this] (const juce::KeyPress& k) { runSpaceKey (k); };
    env.beforeUndoOrRedo = [this, &s]
    {
        // The dialogs' cancels put their selection back; the key goes on from there.
        if (dialogSeams.cancelOpenDialogs)
            dialogSeams.cancelOpenDialogs();
        // The cancels change the editor's selection while s still holds the one from the key
        // press. Without this reload the undo would work on the old ids, and the copy-back would
        // then overwrite the restored selection.
        s.selection.focusedNoteId = selection.selectedNoteId;
        s.selection.noteIds = selection.selectedNoteIds;
        s.selection.pointKeys = selection.selectedPointKeys;
    };
    env.settlePreviewsOf = [this] (const std::set<int>& ids) { settlePreviewsOf (ids); };
    env.settlePreviewsOfPoints = [this] (const PitchPointKeys& points)
    {
        return ::settlePreviewsOfPoints (noteStore, dialogSeams, points);
    };
    env.settlePreviewsOfLanePoints = [this] (int noteId, ExpressionKind kind, const std::set<uint32_t>& keys)
    {
        return ::settlePreviewsOfLanePoints (noteStore, dialogSeams, noteId, kind, keys);
    };
    // Clears the records of sounding notes without being given the link, unlike focusLost, which
    // passes it on to silence them. The -1 values mean no note, since 0 is a valid MIDI note.
    env.forgetSoundingPreviews = [this]
    {
        forgetComputerKeys (computerKeyboard);
        forgetStampPreview (stampPreview);
        auto& audition = mouse.audition;
        audition.keyboardPreviewNote = -1;
        audition.dragPreviewNote = -1;
        audition.dragPreviewPitch = -1;
        mirrorKeyStates();
    };
    // Returns whether a take was actually running, so the caller can tell a dropped take from
    // nothing to drop. performRecording is not part of s, so setting it here survives the
    // copy-back.
    env.dropPerformTake = [this]
    {
        if (! gestures.performRecording)
            return false;
        mouse.performTake.cancel();
        gestures.performRecording = false;
        return true;
    };

    const auto result = handleKeyboardCommand (key, s, env);

    // The copy-back. A new field that a command may change needs a line here as well as in the
    // block above; one that is only loaded, such as the lane range, stays as the roll had it.
    selection.selectedNoteId = s.selection.focusedNoteId;
    selection.selectedNoteIds = s.selection.noteIds;
    selection.selectedPointKeys = s.selection.pointKeys;
    gestures.selectionBoxVisible = s.selection.boxVisible;

    view.horizontalZoom = s.view.horizontalZoom;
    view.verticalZoom = s.view.verticalZoom;
    view.scrollBeat = s.view.scrollBeat;
    view.scrollRow = s.view.scrollRow;
    view.totalBeats = s.view.totalBeats;
    view.followMode = s.view.followMode;
    view.followedNoteId = s.view.followedNoteId;
    appearance.revealMode = s.view.revealMode;
    appearance.showNoteRunner = s.view.showNoteRunner;
    transport.loopRangeActive = s.view.loopRangeActive;
    transport.draggingLoopRange = s.view.draggingLoopRange;
    transport.loopRangeStart = s.view.loopRangeStart;
    transport.loopRangeEnd = s.view.loopRangeEnd;
    transport.playStartMarker = s.view.playStartMarker;

    currentTool = s.tools.currentTool;
    gestures.performWheelTarget = s.tools.performWheelTarget;
    gestures.performWheelValue = s.tools.performWheelValue;
    chopSettingsSaved = s.tools.chopSettingsSaved;
    lfoSettingsSaved = s.tools.lfoSettingsSaved;

    lane.laneExpanded = s.lane.expanded;
    lane.laneKind = s.lane.kind;
    lane.selectedLanePointKeys = s.lane.selectedPointKeys;
    lane.selectedLanePointsNoteId = s.lane.selectedPointsNoteId;
    designPanel.showDesignPanel = s.designPanelVisible;
    settingsPanels.cameraSettingsPanelVisible = s.cameraSettingsPanelVisible;

    // Sync and action come after the copy-back, so they and the dialogs they open find the
    // selection, tool and view that the command left behind.
    if (result.syncNotes)
        syncNotesFromModel();
    handleKeyRollAction (result);
    if (result.repaint || result.used)
        repaint();

    // Escape is the roll's key even with nothing to close or silence: it never reaches the host.
    return result.used || key.getKeyCode() == juce::KeyPress::escapeKey;
}

// Carries out the one follow-up that the command asked for but could not do itself, mostly by
// opening a dialog or running a quick form through dialogSeams.
void PianoRollEditor::handleKeyRollAction (const KeyCommandResult& result)
{
    // A seam that nobody has set is skipped; calling an empty std::function would throw.
    const auto run = [] (const std::function<void()>& seam)
    {
        if (seam)
            seam();
    };
    auto& d = dialogSeams;

    switch (result.action)
    {
        case KeyRollAction::none: break;
        // The mode text still describes the previous tool, so it is emptied until the next hover
        // writes a new one. currentTool is already copied back, so getToolCursor returns the new
        // tool's cursor.
        case KeyRollAction::toolChanged: modeStatusText.clear(); setMouseCursor (getToolCursor()); break;
        case KeyRollAction::toggleOscilloscope:
            toggleOscilloscope();
            followLowestSelectedInScope();
            break;
        case KeyRollAction::showJoinSettingsDialog: run (d.showJoinSettingsDialog); break;
        case KeyRollAction::showPitchLfoDialog:
            // Checked by hand rather than through run, because this seam takes a request with the
            // note and the point range.
            if (d.showPitchLfoDialog)
            {
                LfoOpenRequest request;
                request.noteId = result.lfoNoteId;
                request.fromPoint = result.lfoFromPoint;
                request.toPoint = result.lfoToPoint;
                request.addMissingEnds = result.lfoAddsEnds;
                d.showPitchLfoDialog (request);
            }
            break;
        case KeyRollAction::showRampDialog: run (d.showRampDialog); break;
        case KeyRollAction::showStrumDialog: run (d.showStrumDialog); break;
        case KeyRollAction::showChopDialog: run (d.showChopDialog); break;
        case KeyRollAction::showUnisonDialog: run (d.showUnisonDialog); break;
        case KeyRollAction::showSimplifyPitchDialog: run (d.showSimplifyPitchDialog); break;
        case KeyRollAction::showSimplifyExpressionDialog: run (d.showSimplifyExpressionDialog); break;
        case KeyRollAction::joinSelectedPoints: run (d.joinSelectedPoints); break;
        case KeyRollAction::joinNotes: run (d.joinNotes); break;
        case KeyRollAction::applyQuickLfo: run (d.applyQuickLfo); break;
        case KeyRollAction::applyQuickRamp: run (d.applyQuickRamp); break;
        case KeyRollAction::applyQuickStrum: run (d.applyQuickStrum); break;
        case KeyRollAction::applyQuickChop: run (d.applyQuickChop); break;
        case KeyRollAction::resetNoteRunner: break;
    }
    // What the quick forms changed shows at once.
    if (result.action != KeyRollAction::none)
        syncNotesFromModel();
}

// Only releases matter here, as presses arrive through keyPressed. JUCE does not say which key
// went up, so the helper compares its held keys with keyState. The answer is false even after a
// release was handled, so the event still reaches other listeners.
bool PianoRollEditor::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown || keyState == nullptr)
        return false;

    if (computerKeyboardKeysUp (computerKeyboard, link, *keyState, transport.playPosition))
    {
        mirrorKeyStates();
        repaint();
    }
    return false;
}

// Once focus is gone, key releases go to another component and keyStateChanged would not hear
// them. Held computer keys, the stamp preview and the clicked keyboard note are silenced now, or
// they could hang.
void PianoRollEditor::focusLost (FocusChangeType)
{
    silenceOnFocusLost (computerKeyboard, stampPreview, mouse.audition.keyboardPreviewNote, link);
    mirrorKeyStates();
    repaint();
}

//==============================================================================
StampPreviewSettings PianoRollEditor::stampPreviewSettings() const
{
    // Built anew for each space key, tick and revoicing, so a changed chord, inversion or arpeggio
    // setting is seen by a chord that is already sounding.
    StampPreviewSettings s;
    s.family = stampPanel.stampFamily;
    s.chordIndex = stampPanel.stampChordIndex;
    s.inversion = stampPanel.stampInversion;
    s.lengthBeats = stampLengthBeats;
    s.cursorX = mouse.stampCursorX;
    s.cursorY = mouse.stampCursorY;
    s.arpEnabled = stampPanel.stampArpEnabled;
    s.arpRateIndex = stampPanel.stampArpRateIndex;
    s.arpTiming = stampPanel.stampArpTiming;
    s.arpPattern = stampPanel.stampArpPattern;
    s.arpGate = stampPanel.stampArpGate;
    s.bass = stampPanel.stampBass;
    s.includeBassInArp = stampPanel.stampIncludeBassInArp;
    return s;
}

// Gives the preview helpers coordinates and snapping without handing them the editor. The
// functions capture this, so the view is meant for the call it is built for.
StampPreviewView PianoRollEditor::stampPreviewView() const
{
    StampPreviewView v;
    v.yToNote = [this] (float y) { return yToNote (y); };
    // Snapping needs both the highlight and the lock. With either one off the function stays
    // empty, which tells the helper to leave pitches alone.
    if (appearance.scaleHighlight && appearance.scaleLock)
        v.snapNoteToScale = [this] (int note) { return snapNoteToScale (note); };
    v.snappedBeatAt = [this] (float x) { return snapBeatToGrid (xToBeat (x), false); };
    v.height = (float) getHeight();
    // A negative y means the pointer is not over the roll, so pointerY keeps its default instead
    // of being turned into a note.
    if (gestures.pointer.y >= 0.0f)
        v.pointerY = gestures.pointer.y;
    v.playStartMarker = transport.playStartMarker;
    v.rollPlaying = transport.isPlaying;
    v.rollPlayPosition = transport.playPosition;
    return v;
}

// handleSpaceKey decides between playback, count-in, stamp preview and the host; this method
// supplies the state and then carries out the hint, timer and repaint it asks for.
void PianoRollEditor::runSpaceKey (const juce::KeyPress& key)
{
    SpaceKeyView v;
    v.currentTool = currentTool;
    v.rollPlaying = transport.isPlaying;
    v.spaceBarDAW = playback.spaceBarDAW;
    v.loopRangeActive = transport.loopRangeActive;
    v.loopRangeStart = transport.loopRangeStart;
    v.loopRangeEnd = transport.loopRangeEnd;
    v.playStartMarker = transport.playStartMarker;
    v.followMode = view.followMode;
    v.followOffsetBeats = rollSettings().getFollowOffset();

    const auto result = handleSpaceKey (key, v, countIn, stampPreview, stampPreviewSettings(), stampPreviewView(), link,
                                        SpaceKeyHooks { [this] (double beat) { playFromBeatByKey (beat); },
                                                        [this] { forwardSpaceToHost(); } },
                                        clock->nowMs(), keyRandom);

    if (result.hint == SpaceKeyResult::Hint::outputDisabled)
        showOutputDisabledHint();
    else if (result.hint == SpaceKeyResult::Hint::pauseDaw)
        showPauseDawHint();
    mirrorKeyStates();
    // Zero means leave the timer as it is, not stop it, so a timer already running for something
    // else goes on.
    if (result.startTimerMs > 0)
        startTimer (result.startTimerMs);
    if (result.repaint)
        repaint();
}

// A set callback replaces the link entirely. With neither present the key has no effect.
void PianoRollEditor::playFromBeatByKey (double beat)
{
    if (onPlayFromBeat)
        onPlayFromBeat (beat);
    else if (link != nullptr)
        link->togglePlayback (beat);
}

// Tries the callback first, then a forwarder that is created on first use and kept. If none can be
// created, the space is dropped and creation is tried again at the next one.
void PianoRollEditor::forwardSpaceToHost()
{
    if (onForwardSpaceToHost)
    {
        onForwardSpaceToHost();
        return;
    }
    if (hostKeys == nullptr)
        hostKeys = createHostKeyForwarder();
    if (hostKeys != nullptr)
        hostKeys->forwardSpaceBar (*this);
}

// One step of everything the keyboard does over time. The result tells the caller whether the
// timer still has work, and it stays true while any one of the three jobs is open.
bool PianoRollEditor::keysTimerTick()
{
    // Read once, so that the count-in and the stamp preview work from the same instant within a
    // tick.
    const double now = clock->nowMs();
    const SpaceKeyHooks hooks { [this] (double beat) { playFromBeatByKey (beat); }, [this] { forwardSpaceToHost(); } };
    bool changed = countInTick (countIn, link, now, hooks);

    // The tick stands to the left of ||, so it runs even if the count-in has already set changed.
    // Written the other way round, a true changed would skip the call and the preview would stall
    // for that tick.
    if (keyState != nullptr)
        changed = stampPreviewTick (stampPreview, stampPreviewSettings(), stampPreviewView(), link, *keyState, now,
                                    currentTool == Tool::stamp, keyRandom)
                  || changed;

    // Called on its own line so the retry happens on each tick. Inside the return expression, an
    // active count-in would short-circuit it and the refused note-offs would wait until the
    // count-in ended.
    const bool silencePending = retryComputerKeyboardSilence (computerKeyboard, link);
    if (changed)
    {
        mirrorKeyStates();
        repaint();
    }

    return countIn.active || stampPreviewKeepsTimerRunning (stampPreview) || silencePending;
}

// Moves a sounding stamp chord to the pitch at y, which the caller passes in directly. Nothing is
// mirrored or repainted if the helper reports no change.
void PianoRollEditor::revoiceStampAt (float y)
{
    if (revoiceStampPreview (stampPreview, stampPreviewSettings(), stampPreviewView(), link, y))
    {
        mirrorKeyStates();
        repaint();
    }
}

//==============================================================================
bool PianoRollEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isInterestedInDroppedFiles (files);
}

// The drop position is ignored; the handler gets the scroll and zoom instead.
void PianoRollEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared before the files are looked at, so the highlight goes away even if nothing is taken.
    panels.fileDragHighlight = false;

    FileDropView v;
    v.scrollBeat = view.scrollBeat;
    v.horizontalZoom = view.horizontalZoom;
    v.verticalZoom = view.verticalZoom;
    v.hasReferenceAudio = referenceAudio != nullptr;

    // The handler works on the note store and the overlay itself. The switch only does the
    // follow-up for the kind of file that was taken.
    const auto result = handleFileDrop (files, noteStore, imageOverlay, v);
    switch (result.taken)
    {
        case FileDropResult::Taken::picture:
            // The drop loaded the picture straight into the overlay.
            repaint();
            break;

        case FileDropResult::Taken::audio:
        {
            // The prompt's callbacks can run after this method has returned, when the editor may
            // already be deleted. The SafePointer then reads as null and both callbacks do
            // nothing.
            juce::Component::SafePointer<PianoRollEditor> safeThis (this);
            // A host may report no tempo (0): the scan then aligns to 120.
            const double hostTempo = link != nullptr ? link->getBpm() : 0.0;
            // With no link the tempo goes in as a null pointer, while a link without a tempo
            // passes 0. The first callback looks up referenceAudio when it is called, so it does
            // not hold on to an old pointer.
            AudioScanPrompt::show (*this, result.audioFile, AudioScanPrompt::scanTempo (link != nullptr ? &hostTempo : nullptr),
                                   [safeThis]() -> ReferenceAudio* { return safeThis != nullptr ? safeThis->referenceAudio : nullptr; },
                                   [safeThis]
                                   {
                                       if (safeThis != nullptr)
                                           safeThis->followAnalysis();
                                   });
            break;
        }

        case FileDropResult::Taken::notes:
            notesReplaced();
            break;

        case FileDropResult::Taken::nothing:
            break;
    }

    // Checked after the switch because a message can come with any result, including a drop from
    // which nothing was taken.
    if (result.message.isNotEmpty())
        showHint (result.messageTitle, result.message);
    repaint();
}
