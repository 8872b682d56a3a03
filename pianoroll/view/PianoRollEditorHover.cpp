// What the roll shows while no button is held (the cursor, the status texts, the tooltip, the
// crosshair guide and the hover highlights) and the cursor of each gesture. The decisions are
// the plain functions of RollHover.h; this file hands them the roll's state and applies them.

#include "pianoroll/view/PianoRollEditor.h"

#include "engine/InstanceRegistry.h"
#include "generators/StampChords.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "pianoroll/view/RollPainting.h"

// Takes a fresh snapshot for the status texts on every call, so a changed tool, wheel target or
// stamp chord shows up at the next hover without any notification.
ToolStatusInputs PianoRollEditor::toolTextInputs() const
{
    ToolStatusInputs in;
    in.tool = currentTool;
    in.rightClickMode = rollSettings().getRightClickMode();
    in.performRecording = gestures.performRecording;
    in.performWheelTarget = gestures.performWheelTarget;
    in.performWheelValue = gestures.performWheelValue;
    in.stampFamilyName = stampFamilyName (stampPanel.stampFamily);
    in.stampChordName = stampChordAt (stampPanel.stampFamily, stampPanel.stampChordIndex).name;
    auto* shortcuts = &rollShortcuts();
    // The lambda leaves this method inside the returned struct, so it captures the pointer by
    // value; a reference to the local would dangle. The shortcut store itself has to outlive the
    // inputs.
    in.keyText = [shortcuts] (int command) { return shortcuts->getKeyText (command); };
    return in;
}

// Collects what decideHover needs into one struct, so the decision itself never reaches into the
// editor. The struct is not self-contained: view points at the caller's values and selection at
// the member, so use it at once and do not store it.
HoverInputs PianoRollEditor::hoverInputs (const PointerEvent& e, const RollViewValues& values) const
{
    HoverInputs in;
    in.position = e.position;
    in.tool = currentTool;
    in.shift = e.isShift();
    in.ctrl = e.isCtrl();
    in.alt = e.isAlt();
    in.view = &values;
    in.notes = viewNotes();
    in.selection = &selection;
    in.playStartMarker = transport.playStartMarker;
    in.timelineLengthBeats = getTimelineLengthBeats();
    in.selectionBoxVisible = gestures.selectionBoxVisible;
    in.crosshairVisible = gestures.crosshairVisible;
    in.texts = toolTextInputs();

    auto& p = in.panels;
    // A control's value field and its minus and plus buttons are separate rectangles under one
    // HeaderControl, so the pointer over any of the three start bar rectangles gives the same
    // answer.
    p.headerControls = { { { HeaderControl::startBar, playback.startBarValueBounds },
                           { HeaderControl::startBar, playback.startBarMinusBounds },
                           { HeaderControl::startBar, playback.startBarPlusBounds },
                           { HeaderControl::loopCount, playback.loopCountValueBounds },
                           { HeaderControl::loopCount, playback.loopCountMinusBounds },
                           { HeaderControl::loopCount, playback.loopCountPlusBounds },
                           { HeaderControl::output, playback.playbackToggleBounds },
                           { HeaderControl::spaceBar, playback.spaceToggleBounds },
                           { HeaderControl::gridSettings, playback.gridMenuButtonBounds } } };
    p.spaceBarDAW = playback.spaceBarDAW;
    p.buttons = { hitBoxes.linkButton, hitBoxes.helpButton, hitBoxes.keyBindingButton, hitBoxes.keyboardWarning };
    // The customise button counts as a target only while the key binding panel is open and not yet
    // in customising mode; otherwise its stored bounds would still react to the pointer.
    if (keyBindingPanel.keyBindingPanelVisible && ! keyBindingPanel.keyBindingCustomising)
        p.buttons.push_back (keyBindingPanel.keyBindingCustomizeButtonBounds);
    p.helpShown = helpCard.showHelpOverlay;
    p.helpCard = helpCard.helpOverlayBounds;
    p.overHelpControl = HelpOverlay::isOverControl (e.position, helpCard);
    p.preferencesShown = settingsPanels.preferencesPanelVisible;
    p.customizeShortcuts = settingsPanels.customizeShortcutsButtonBounds;
    p.cameraSettingsShown = settingsPanels.cameraSettingsPanelVisible;
    // The link rows are laid out anew from the current instance summaries rather than read from
    // stored bounds. Without a processor, or with the panel closed, linkRows stays empty.
    if (panels.linkPanelVisible && processor != nullptr)
        for (const auto& [summary, row] : layoutLinkPanel (getWidth(), InstanceRegistry::getInstance().getInstanceSummaries (processor)).rows)
            p.linkRows.push_back ({ linkRowEyeBounds (row), row });

    auto& l = in.lane;
    l.expanded = lane.laneExpanded;
    l.kind = lane.laneKind;
    l.top = ExpressionLane::stripTop (lane, getHeight());
    l.headerRow = ExpressionLane::headerBounds (lane, getWidth(), getHeight());
    l.tabs = ExpressionLane::layoutTabBar (lane, getWidth(), getHeight()).tabHits;
    l.noteFocused = selection.selectedNoteId >= 0;
    l.selectedPoints = 0;
    // Selected lane points count only if they belong to the focused note and the lane shows a
    // curve kind. With points selected on note 5 while note 7 is focused, the two ids differ and
    // the count stays 0.
    if (lane.isCurveKind() && lane.selectedLanePointsNoteId == selection.selectedNoteId)
        if (const auto note = noteStore.findNote (selection.selectedNoteId))
            l.selectedPoints = (int) selectedCurvePoints (note->expressionPoints (ExpressionLaneState::expressionKindOf (lane.laneKind)),
                                                          lane.selectedLanePointKeys).size();
    return in;
}

void PianoRollEditor::mouseHover (const PointerEvent& e)
{
    if (currentTool == Tool::stamp)
    {
        // The ghost chord follows the pointer.
        followStampCursor (e.position);
        repaint();
    }
    // Held in a local because the hover inputs keep its address; it has to live until decideHover
    // has returned.
    const auto values = viewValues();
    applyHover (decideHover (hoverInputs (e, values)));
}

// Writes a decision into the roll and repaints only if something visible differs. The two texts
// are always replaced, while an empty optional means that the decision has no say there and the
// current state stays.
void PianoRollEditor::applyHover (const HoverDecision& d)
{
    // The comparison has to come before the two assignments below, or the texts would always look
    // unchanged.
    bool changed = d.repaint || d.hoverText != hoverStatusText || d.modeText != modeStatusText;
    hoverStatusText = d.hoverText;
    modeStatusText = d.modeText;

    if (d.tooltip.has_value() && *d.tooltip != getTooltip())
        setTooltip (*d.tooltip);

    if (d.crosshairVisible.has_value())
    {
        // Position matters only while the guide is shown. When it is hidden, the last x and y are
        // kept and a moving pointer causes no repaint on its account.
        changed = changed || (*d.crosshairVisible && (d.crosshairX != gestures.crosshairX || d.crosshairY != gestures.crosshairY));
        gestures.crosshairVisible = *d.crosshairVisible;
        if (*d.crosshairVisible)
        {
            gestures.crosshairX = d.crosshairX;
            gestures.crosshairY = d.crosshairY;
        }
    }
    if (d.curveExtendHandleHover.has_value())
    {
        changed = changed || *d.curveExtendHandleHover != gestures.curveExtendHandleHover;
        gestures.curveExtendHandleHover = *d.curveExtendHandleHover;
    }
    if (d.appendMarkerNoteId.has_value())
    {
        changed = changed || *d.appendMarkerNoteId != gestures.appendMarkerHoverNoteId;
        gestures.appendMarkerHoverNoteId = *d.appendMarkerNoteId;
    }
    if (d.hoveredPoint.has_value())
    {
        changed = changed || *d.hoveredPoint != hoveredPoint;
        hoveredPoint = *d.hoveredPoint;
    }

    // The cursor does not feed into changed, because swapping it needs no repaint of the roll.
    showCursor (d.cursor);
    if (changed)
        repaint();
}

// Handles a modifier pressed or released while the pointer rests, when no hover event would arrive
// to update the cursor.
void PianoRollEditor::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // While a button is held the gesture's own cursor stays.
    if (mods.isAnyMouseButtonDown())
        return;
    const auto d = decideModifierChange (currentTool, gestures.crosshairVisible, mods.isCommandDown(), mods.isAltDown());
    // This path can only hide the guide. It has no pointer position to place one at, so showing it
    // is left to applyHover.
    if (d.hideCrosshair)
    {
        gestures.crosshairVisible = false;
        repaint();
    }
    showCursor (d.cursor);
}

juce::MouseCursor PianoRollEditor::getToolCursor() const
{
    return cursors.forTool (currentTool);
}

// RollCursor::keep leaves whatever cursor is set, so a decision without an opinion does not reset
// it.
void PianoRollEditor::showCursor (RollCursor kind)
{
    if (kind != RollCursor::keep)
        setMouseCursor (cursors.cursorFor (kind));
}

// Several flags can be true together: holdGrabbed requires an active noteMove, so both are set
// during a grabbed hold. Code that reads the state has to test the narrower flag first to tell
// them apart.
GestureCursorState PianoRollEditor::gestureCursorState() const
{
    GestureCursorState s;
    s.tool = currentTool;
    s.panning = mouse.panning;
    s.curveExtend = mouse.curveExtendNoteId >= 0;
    s.erasing = mouse.erasing;
    s.ghostPainting = mouse.ghostPainting;
    s.segmentHold = mouse.holdToGrab.isActive();
    s.holdGrabbed = mouse.heldNoteGrabbed && mouse.noteMove.isActive();
    s.pointMove = mouse.pointMove.isActive();
    s.trim = mouse.trim.isActive();
    s.selectionMove = mouse.selectionMove.isActive();
    s.newNote = mouse.newNote.isActive();
    s.noteMove = mouse.noteMove.isActive();
    s.cameraDrag = mouse.cameraDragging;
    s.marquee = gestures.marquee.active;
    return s;
}

void PianoRollEditor::showGestureCursor()
{
    showCursor (gestureCursor (gestureCursorState()));
}

// Uses the same snapshot as showGestureCursor but asks releaseCursor instead. The flags are read
// at the moment of the call, so a gesture still marked active is seen as active.
void PianoRollEditor::restoreToolCursor()
{
    showCursor (releaseCursor (gestureCursorState()));
}
