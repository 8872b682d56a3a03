// The mouse editing of the note area: presses, drags and releases of the Pencil, Point and Cut
// tools and of the right button, the double click, the wheel and the pinch, the menus and the
// timer's deferred gestures. The gestures themselves are plain objects in pianoroll/interaction;
// this file hands them the roll's state and re-syncs and repaints after each edit.

#include "pianoroll/view/PianoRollEditor.h"

#include "pianoroll/interaction/BrushAndBoxes.h"
#include "pianoroll/interaction/HeaderAndRuler.h"
#include "pianoroll/interaction/PencilPress.h"
#include "pianoroll/interaction/PointToolPress.h"
#include "pianoroll/interaction/PressedNotes.h"
#include "pianoroll/interaction/PromptWindows.h"
#include "pianoroll/interaction/RollHitTesting.h"
#include "pianoroll/interaction/WheelTargets.h"

#include "generators/BrushStrokeFit.h"

#include "settings/AppSettings.h"
#include "settings/ShortcutManager.h"
#include "ui/ThemeManager.h"

#include <algorithm>
#include <cmath>

//==============================================================================
RollViewValues PianoRollEditor::viewValues() const
{
    const auto g = geometry();
    RollViewValues v;
    v.width = g.width;
    v.height = g.height;
    v.horizontalZoom = g.horizontalZoom;
    v.verticalZoom = g.verticalZoom;
    v.scrollBeat = g.scrollBeat;
    v.scrollRow = g.scrollRow;
    v.totalBeats = g.totalBeats;
    v.laneStripHeight = g.laneStripHeight;
    v.tripletGrid = appearance.tripletGrid;
    v.scaleHighlight = appearance.scaleHighlight;
    v.scaleLock = appearance.scaleLock;
    v.scaleRoot = appearance.scaleRoot;
    v.scaleMode = appearance.scaleMode;
    return v;
}

void PianoRollEditor::applyViewValues (const RollViewValues& v)
{
    view.horizontalZoom = v.horizontalZoom;
    view.verticalZoom = v.verticalZoom;
    view.scrollBeat = v.scrollBeat;
    view.scrollRow = v.scrollRow;
    view.totalBeats = v.totalBeats;
}

RollEditContext PianoRollEditor::editContext()
{
    return { noteStore, selection, noteClipboard, copiedPitch, view.followMode, view.followedNoteId,
             transport.playStartMarker, dialogSeams, &mouse.lfoDialog };
}

void PianoRollEditor::afterMouseEdit()
{
    syncNotesFromModel();
    repaint();
}

void PianoRollEditor::presentMenu (const MenuModel& model, juce::Point<float> position, std::function<void (int)> onResult,
                                   int minimumWidth)
{
    if (showMenu)
    {
        showMenu (model, position, std::move (onResult));
        return;
    }
    const auto screen = localPointToGlobal (position.roundToInt());
    showMenuModelAsync (*this, model,
                        juce::PopupMenu::Options().withTargetScreenArea ({ screen.x, screen.y, 1, 1 })
                                                  .withMinimumWidth (minimumWidth),
                        std::move (onResult));
}

//==============================================================================
// Menus. Each callback comes back later (the menus are asynchronous) through a safe pointer, so
// a roll closed meanwhile is never touched.
void PianoRollEditor::openNoteMenu (int noteId, juce::Point<float> position)
{
    const auto notes = noteStore.getNotes();
    if (findNoteIn (notes, noteId) == nullptr)
        return;

    const auto values = viewValues();
    NoteMenuState state;
    state.notes = &notes;
    state.selection = &selection;
    state.clipboardEmpty = noteClipboard.empty();
    state.copiedPitch = copiedPitch;
    state.followMode = view.followMode;
    state.followedNoteId = view.followedNoteId;
    state.offerFollowNote = rollSettings().cameraRightClickFollow;
    state.keyText = [this] (int command) { return rollShortcuts().getKeyText (command); };

    juce::Component::SafePointer<PianoRollEditor> safe (this);
    if (selection.selectedNoteIds.size() > 1 && selection.selectedNoteIds.count (noteId) != 0)
    {
        presentMenu (buildMultiNoteMenu (state), position, [safe, noteId] (int result)
        {
            if (auto* roll = safe.getComponent())
            {
                auto c = roll->editContext();
                handleMultiNoteMenuResult (c, noteId, result);
                roll->afterMouseEdit();
                roll->openOwnWindowsForNoteMenu (noteId, result, true);
            }
        });
        return;
    }

    if (findNoteIn (notes, noteId)->ghosted)
    {
        openGhostNotePopup (noteId, position);
        return;
    }

    const auto context = noteMenuContextFor (notes, noteId, position.x, values);
    presentMenu (buildNoteContextMenu (state, context), position, [safe, context] (int result)
    {
        if (auto* roll = safe.getComponent())
        {
            auto c = roll->editContext();
            handleNoteMenuResult (c, context, result);
            roll->afterMouseEdit();
            roll->openOwnWindowsForNoteMenu (context.noteId, result, false);
        }
    });
}

void PianoRollEditor::openGhostNotePopup (int noteId, juce::Point<float> position)
{
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    presentMenu (buildGhostNotePopup(), position, [safe, noteId] (int result)
    {
        if (auto* roll = safe.getComponent())
        {
            auto c = roll->editContext();
            handleGhostPopupResult (c, noteId, result);
            roll->afterMouseEdit();
        }
    });
}

void PianoRollEditor::openPointMenu (int noteId, int pointIndex, juce::Point<float> position)
{
    const auto pressed = pitchPointKeys (noteStore, { { noteId, pointIndex } });
    if (pressed.empty() || ! selection.isPointSelected (noteId, pressed.begin()->second))
        selection.selectedPointKeys = pressed;
    const auto points = selection.selectedPointKeys;

    juce::Component::SafePointer<PianoRollEditor> safe (this);
    presentMenu (buildPointMenu (selectedPitchPoints (noteStore, points), copiedPitch, noteId), position, [safe, points, noteId] (int result)
    {
        if (auto* roll = safe.getComponent())
        {
            auto c = roll->editContext();
            handlePointMenuResult (c, points, result, noteId);
            roll->afterMouseEdit();
            if (result == PointMenuItem::setPitch)
                roll->promptSetPitch (setPitchPromptForPoints (roll->noteStore.getNotes(), selectedPitchPoints (roll->noteStore, points)),
                                      [safe, points] (const juce::String& text)
                                      {
                                          auto* r = safe.getComponent();
                                          if (r == nullptr)
                                              return juce::String();
                                          const auto refusal = acceptSetPitchForPoints (r->noteStore, points, text, r->dialogSeams);
                                          r->afterMouseEdit();
                                          return refusal;
                                      });
        }
    });
}

void PianoRollEditor::openOwnWindowsForNoteMenu (int noteId, int result, bool multi)
{
    const bool setPitch = multi ? result == MultiNoteMenuItem::setPitch : result == NoteMenuItem::setPitch;
    const bool changeDesign = multi ? result == MultiNoteMenuItem::changeDesign : result == NoteMenuItem::changeDesign;
    const auto notes = noteStore.getNotes();

    if (setPitch)
    {
        // The clicked note, or the whole selection when the note belongs to it.
        auto targets = selection.selectedNoteIds;
        if (targets.count (noteId) == 0)
            targets = { noteId };
        const auto texts = targets.size() > 1 ? setPitchPromptForSelection (notes, targets)
                                              : setPitchPromptForNote (notes, noteId);
        juce::Component::SafePointer<PianoRollEditor> safe (this);
        promptSetPitch (texts, [safe, targets] (const juce::String& text)
        {
            auto* roll = safe.getComponent();
            if (roll == nullptr)
                return juce::String();
            const auto refusal = acceptSetPitchForNotes (roll->noteStore, targets, text, roll->dialogSeams);
            roll->afterMouseEdit();
            return refusal;
        });
    }
    else if (changeDesign)
    {
        NoteDesignEditor::open (noteDesign, noteId, noteDesignContext (notes));
        repaint();
    }
}

void PianoRollEditor::presentPrompt (const TextPrompt& prompt, std::function<juce::String (const juce::String&)> accept)
{
    if (showPrompt)
        showPrompt (prompt, std::move (accept));
    else
        showTextPrompt (*this, prompt, std::move (accept));
}

void PianoRollEditor::promptSetPitch (const SetPitchPrompt& texts, std::function<juce::String (const juce::String&)> accept)
{
    TextPrompt prompt;
    prompt.title = texts.title;
    prompt.message = texts.message;
    prompt.editorName = "pitch";
    prompt.initialText = texts.initialText;
    prompt.editorLabel = "Note + Cents";
    prompt.associateWithOwner = true;
    prompt.returnAndEscapeKeys = true;
    presentPrompt (prompt, std::move (accept));
}

namespace
{
// The header's prompts stand alone (no owner window, no label, plain OK and Cancel buttons);
// their answers still reach the roll only while it exists.
TextPrompt headerTextPrompt (const HeaderPrompt& texts)
{
    TextPrompt prompt;
    prompt.title = texts.title;
    prompt.message = texts.message;
    prompt.editorName = texts.editorName;
    prompt.initialText = texts.initialText;
    return prompt;
}
} // namespace

void PianoRollEditor::promptStartBar()
{
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    presentPrompt (headerTextPrompt (startAtBarPrompt (playback.loopStartBar)), [safe] (const juce::String& text)
    {
        const auto result = acceptHeaderValue (text);
        if (auto* roll = safe.getComponent(); roll != nullptr && result.ok)
        {
            roll->playback.loopStartBar = result.value;
            roll->repaint();
        }
        return result.error;
    });
}

void PianoRollEditor::promptLoopCount()
{
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    presentPrompt (headerTextPrompt (loopCountPrompt (playback.loopCount)), [safe] (const juce::String& text)
    {
        const auto result = acceptHeaderValue (text);
        if (auto* roll = safe.getComponent(); roll != nullptr && result.ok)
        {
            roll->playback.loopCount = result.value;
            roll->repaint();
        }
        return result.error;
    });
}

void PianoRollEditor::openToolsMenu (juce::Point<float> position)
{
    ToolsMenuState state;
    state.hasSelection = ! selection.selectedNoteIds.empty();
    for (const auto& n : noteStore.getNotes())
        state.anyGhosted = state.anyGhosted || n.ghosted;
    state.tripletGrid = appearance.tripletGrid;
    state.scaleHighlight = appearance.scaleHighlight;
    state.computerKeyboard = keys.computerKeyboardEnabled;
    state.keyText = [this] (int command) { return rollShortcuts().getKeyText (command); };

    // It drops from the button's bottom-left corner, at least 150 px wide.
    const juce::Point<float> corner { std::trunc (position.x), std::trunc (position.y) };
    juce::Component::SafePointer<PianoRollEditor> safe (this);
    presentMenu (buildToolsMenu (state), corner, [safe] (int result)
    {
        if (auto* roll = safe.getComponent())
        {
            auto c = roll->editContext();
            handleToolsMenuResult (c, roll->appearance.tripletGrid, result);
            roll->afterMouseEdit();
            if (result == ToolsMenuItem::scaleHighlight)
                roll->showScaleHighlightDialog();
            else if (result == ToolsMenuItem::computerKeyboard)
                roll->showKeyboardMidiDialog();
        }
    }, 150);
}

void PianoRollEditor::runRightPressAction (const RightPressAction& action)
{
    switch (action.kind)
    {
        case RightPressAction::deleteNote:
            if (dialogSeams.settleBesideLfo)
                dialogSeams.settleBesideLfo ({ action.noteId });
            quickDeleteNote (noteStore, selection, action.noteId);
            afterMouseEdit();
            break;
        case RightPressAction::deletePoint:
        {
            // The point pressed is looked for again once the previews over its note are gone:
            // a point only a preview showed is not deleted from the document.
            const auto owners = noteStore.previewOwners();
            settlePreviewsOf ({ action.noteId });
            int index = action.pointIndex;
            if (noteStore.previewOwners() != owners)
            {
                syncNotesFromModel();
                const auto point = hitTestPitchPoint (action.position.x, action.position.y);
                index = point.first == action.noteId ? point.second : -1;
            }
            if (index >= 0)
                quickDeletePoint (noteStore, selection, action.noteId, index);
            afterMouseEdit();
            break;
        }
        case RightPressAction::openNoteMenu:
            openNoteMenu (action.noteId, action.position);
            break;
        case RightPressAction::openPointMenu:
            openPointMenu (action.noteId, action.pointIndex, action.position);
            break;
        case RightPressAction::none:
            break;
    }
}

//==============================================================================
// Presses on previewed notes
bool PianoRollEditor::settlePreviewsUnderPress (const PointerEvent& e, PressReach reach, bool onSelectionHandle)
{
    const auto owners = noteStore.previewOwners();
    if (owners.empty())
        return false;

    const auto g = geometry();
    const auto under = notesUnderPress (g, viewNotes(), selection, e.position);
    auto edited = reach == PressReach::underOnly ? under : notesAPressMayEdit (under, selection, onSelectionHandle);
    if (reach == PressReach::selectionOnly)
    {
        // The select tool edits only a selection it lands on; anywhere else it draws a box.
        const bool onSelection = onSelectionHandle
                              || std::any_of (under.begin(), under.end(), [this] (int id) { return selection.isNoteSelected (id); });
        if (! onSelection)
            return false;
        for (const int id : under)
            if (! selection.isNoteSelected (id))
                edited.erase (id);
    }
    // "Add Pitch Points" on empty ground reaches out from the focused note.
    if (under.empty() && currentTool == Tool::pencil && selection.selectedNoteId >= 0
        && rollShortcuts().isModifierDown (ModifierAction::addPitchPoints, e.mods))
        edited.insert (selection.selectedNoteId);
    if (edited.empty())
        return false;

    const auto& lfo = mouse.lfoDialog;
    const auto lfoNote = std::find_if (edited.begin(), edited.end(), [&lfo] (int id) { return lfo.isOpenOn (id); });
    if (lfoNote != edited.end())
    {
        auto others = edited;
        others.erase (*lfoNote);
        if (dialogSeams.settleForPitchLfoRange)
            dialogSeams.settleForPitchLfoRange (others);
    }
    else if (dialogSeams.settleBesideLfo)
    {
        dialogSeams.settleBesideLfo (edited);
    }

    if (noteStore.previewOwners() == owners)
        return false;
    syncNotesFromModel();
    repaint();
    if (under.empty())
        return false;
    const auto now = notesUnderPress (g, viewNotes(), selection, e.position);
    return std::none_of (under.begin(), under.end(), [&now] (int id) { return now.count (id) != 0; });
}

//==============================================================================
// The press
bool PianoRollEditor::mouseDownInNoteArea (const PointerEvent& e)
{
    mouse.audition.link = link;

    // The header's top row beside the tool icons swallows what its controls did not take.
    if (isInHeaderTopRow (e.position))
        return true;

    // The middle button pans (or bends a curve) wherever it lands below the header's controls:
    // over the ruler and the keyboard column too.
    if (e.mods.isMiddleButtonDown())
        return middlePress (e);

    if (mouseDownOnRulerOrColumn (e))
        return true;
    if (! getNoteAreaBounds().contains (e.position))
        return false;

    // A double click adds or deletes pitch points whatever the tool (the right button's paints
    // ghost states instead).
    if (e.clicks > 1 && ! e.isRight())
        return doubleClickInNoteArea (e);

    if (e.isRight())
        return rightPressInNoteArea (e);

    if (currentTool == Tool::perform && ! e.isRight())
        return performPress (e);

    const bool pencilOrPoint = currentTool == Tool::pencil || currentTool == Tool::point;
    const bool selectLeft = currentTool == Tool::select && ! e.isRight();
    const bool brushLeft = currentTool == Tool::brush && ! e.isRight();
    const bool stampLeft = currentTool == Tool::stamp && ! e.isRight();
    if (currentTool == Tool::camera)
    {
        endMouseGestures();
        return cameraToolPress (e);
    }
    if (! pencilOrPoint && currentTool != Tool::cut && ! selectLeft && ! brushLeft && ! stampLeft)
        return false;

    // A release that never arrived leaves no gesture behind.
    endMouseGestures();

    syncNotesFromModel();
    if (currentTool != Tool::cut && ! brushLeft)
    {
        const bool boxShown = selectLeft || (currentTool == Tool::pencil && gestures.selectionBoxVisible);
        const bool onHandle = boxShown && hitTestSelectionHandle (e.position.x, e.position.y) >= 0;
        if (settlePreviewsUnderPress (e, selectLeft ? PressReach::selectionOnly : PressReach::underAndSelection, onHandle))
            return true;
    }
    const auto notes = noteStore.getNotes();
    const auto values = viewValues();

    if (selectLeft)
        return selectToolPress (e, notes);

    if (stampLeft)
        mouse.stampEditingNote = hitTestNote (e.position.x, e.position.y, false, false) >= 0;

    if ((stampLeft || brushLeft) && rollShortcuts().isModifierDown (ModifierAction::highlightSelect, e.mods))
        return highlightSelectPress (e);

    if (stampLeft)
        return stampToolPress (e, notes);

    if (brushLeft)
    {
        // The stroke sounds its nearest note and bends it as it goes; the release makes the note.
        mouse.brushing = true;
        mouse.brush.points.clear();
        mouse.brush.sample (values, e.position, false);
        mouse.audition.start ((int) std::round (mouse.brush.points.back().second));
        gestures.brushStroke = { true, mouse.brush.points };
        repaint();
        return true;
    }

    if (currentTool == Tool::cut)
    {
        mouse.cutting = true;
        const auto start = cutLineEnd (values, e.position, e.isAlt(), e.isShift());
        gestures.cutLine = { true, start, start };
        repaint();
        return true;
    }

    // The pencil's selection box: its handles scale the selection, its notes move it.
    const int noteUnderBox = hitTestNote (e.position.x, e.position.y, false, false);
    if (currentTool == Tool::pencil && gestures.selectionBoxVisible)
    {
        if (const int handle = hitTestSelectionHandle (e.position.x, e.position.y); handle >= 0)
        {
            const auto b = getSelectionBounds (notes, selection.selectedNoteIds);
            mouse.boxScale.press (notes, selection, handle, { b.minBeat, b.maxBeat, b.minPitch, b.maxPitch });
            return true;
        }
        if (noteUnderBox < 0)
            gestures.selectionBoxVisible = false;
    }

    const bool highlight = rollShortcuts().isModifierDown (ModifierAction::highlightSelect, e.mods);
    if (currentTool == Tool::pencil && ! highlight
        && rollShortcuts().isModifierDown (ModifierAction::addPitchPoints, e.mods)
        && hitTestNote (e.position.x, e.position.y, false, false) < 0 && hitTestPitchPoint (e.position.x, e.position.y).first < 0)
    {
        addPitchPointOnEmptyGround (e, notes);
        afterMouseEdit();
        return true;
    }

    if (currentTool == Tool::point && pointToolPress (e, notes))
        return true;

    const auto& lfoEdit = mouse.lfoDialog;
    const auto press = decidePencilPress (notes, values, selection, e,
                                          { currentTool == Tool::point, highlight, gestures.selectionBoxVisible,
                                            [&lfoEdit] (int id, int index) { return lfoEdit.isPreviewPoint (id, index); } });

    // A selected note under the box moves the whole selection, unless the press is on an edge
    // that trims or on a curve's end handle.
    if (currentTool == Tool::pencil && gestures.selectionBoxVisible && selection.selectedNoteIds.count (noteUnderBox) != 0
        && press.kind != PencilPress::endTrim && press.kind != PencilPress::curveExtend)
    {
        mouse.selectionMove.press (notes, selection, e.position, e.isShift());
        selection.selectedNoteId = noteUnderBox;
        return true;
    }

    const bool pressedWasSelected = selection.isNoteSelected (press.noteId);
    if (const auto* focused = findNoteIn (notes, press.focusNoteId))
    {
        selection.selectedNoteId = focused->id;
        defaultNoteLength = std::max (0.125, focused->lengthBeats);
    }

    switch (press.kind)
    {
        case PencilPress::ignored:
            return true;

        case PencilPress::handleDrag:
            selection.selectedNoteId = press.noteId;
            if (press.breakHandles)
            {
                mouse.firstDragUndo.before (noteStore);
                noteStore.setPitchPointHandlesBroken (press.noteId, press.index, true);
            }
            mouse.handleDrag.press (press.noteId, press.index, press.inHandle, false, e.position);
            mouse.handleNoteId = press.noteId;
            mouse.handlePointIndex = press.index;
            break;

        case PencilPress::resetHandles:
            noteStore.pushUndoSnapshot();
            noteStore.resetPitchPointHandles (press.noteId, press.index);
            break;

        case PencilPress::pullHandles:
            // The drag pulls a new pair out of the point; its undo step comes with the first change.
            selection.selectedNoteId = press.noteId;
            mouse.handleDrag.press (press.noteId, press.index, false, true, e.position);
            mouse.handleNoteId = press.noteId;
            mouse.handlePointIndex = press.index;
            break;

        case PencilPress::segmentBend:
            // The point tool straightens a segment Alt-pressed twice in quick succession; the
            // pencil bends it again.
            if (mouse.segmentClicks.press (*clock, e.position) && currentTool == Tool::point)
            {
                noteStore.pushUndoSnapshot();
                noteStore.setPitchPointHandle (press.noteId, press.index, false, 0.0, 0.0);
                noteStore.setPitchPointHandle (press.noteId, press.index + 1, true, 0.0, 0.0);
                reanchorPitchLfos (press.noteId);
                break;
            }
            // Otherwise the undo step comes with the first drag event: a click bends nothing.
            mouse.segmentBend.press (press.noteId, press.index, e.position);
            break;

        case PencilPress::pointMove:
            selection.selectedNoteId = press.noteId;
            if (currentTool == Tool::pencil)
                selection.selectedPointKeys.clear();
            mouse.pointMove.press (notes, press.noteId, press.index, e.position, selectedPitchPoints (notes, selection.selectedPointKeys),
                                   currentTool == Tool::point);
            auditionPressedPoint (notes, press.noteId, press.index);
            break;

        case PencilPress::startTrim:
        case PencilPress::endTrim:
            // A note outside a group of two or more becomes the selection.
            selection.selectedNoteId = press.noteId;
            if (selection.selectedNoteIds.size() < 2 || selection.selectedNoteIds.count (press.noteId) == 0)
                selection.selectedNoteIds = { press.noteId };
            mouse.trim.press (noteStore, notes, press.noteId, press.kind == PencilPress::startTrim, selection, viewValues(),
                              e.pressPosition.x);
            break;

        case PencilPress::curveExtend:
            // The curve-end click is committed at the release.
            mouse.curveExtendNoteId = press.noteId;
            break;

        case PencilPress::marquee:
        case PencilPress::pointMarquee:
            startMarquee (e.position);
            if (! e.isShift() && press.kind == PencilPress::pointMarquee)
                selection.selectedPointKeys.clear(); // a box of points leaves the notes selected
            else if (! e.isShift())
                selectNotesInRect (e.position.x, e.position.y, e.position.x, e.position.y, false);
            break;

        case PencilPress::newNote:
            if (! mouse.newNote.press (noteStore, notes, values, e, defaultNoteLength, selection, mouse.audition))
                return true;
            break;

        case PencilPress::shiftOnNote:
        {
            const auto* note = findNoteIn (notes, press.noteId);
            PendingShiftPoint point;
            point.set = press.shiftPoint;
            point.noteId = press.noteId;
            point.time = juce::jlimit (0.0, 1.0, (e.position.x - values.beatToX (note->startBeat))
                                                   / (values.pixelsPerBeat() * note->lengthBeats));
            point.semitones = values.deltaYToSemitones (e.position.y - values.rowCentre (note->noteNumber));
            mouse.noteMove.press (notes, press.noteId, e.position, selection);
            mouse.noteMove.armShiftCopy (notes, selection, point);
            break;
        }

        case PencilPress::noteMove:
        {
            if (! pressedWasSelected)
                selection.selectedNoteIds = { press.noteId };
            selection.selectedNoteId = press.noteId;
            mouse.noteMove.press (notes, press.noteId, e.position, selection);
            const auto* note = findNoteIn (notes, press.noteId);
            if (press.audition && note != nullptr)
                mouse.audition.start (note->noteNumber, press.auditionWheel);
            if (press.holdSegment && note != nullptr)
                startSegmentHold (*note, press.index, e.position);
            break;
        }
    }

    afterMouseEdit();
    return true;
}

// The select tool: the box's handles scale the selection, a selected note moves it (copies it
// with Shift), anything else starts a box selection. The drags take their undo step at their
// first change, so a click leaves none.
bool PianoRollEditor::selectToolPress (const PointerEvent& e, const NoteList& notes)
{
    if (const int handle = hitTestSelectionHandle (e.position.x, e.position.y); handle >= 0)
    {
        const auto b = getSelectionBounds (notes, selection.selectedNoteIds);
        mouse.boxScale.press (notes, selection, handle, { b.minBeat, b.maxBeat, b.minPitch, b.maxPitch });
        return true;
    }

    const int id = hitTestNote (e.position.x, e.position.y, false, false);
    if (id >= 0 && selection.selectedNoteIds.count (id) != 0)
    {
        mouse.selectionMove.press (notes, selection, e.position, e.isShift());
        return true;
    }

    startMarquee (e.position);
    if (! e.isShift())
        selection.clear();
    repaint();
    return true;
}

// A selected note leaves the selection (the focus moves to the lowest one left); another joins
// it and takes the focus.
void PianoRollEditor::toggleNoteSelection (int id)
{
    auto& ids = selection.selectedNoteIds;
    if (ids.count (id) != 0)
    {
        ids.erase (id);
        if (selection.selectedNoteId == id)
            selection.selectedNoteId = ids.empty() ? -1 : *ids.begin();
    }
    else
    {
        ids.insert (id);
        selection.selectedNoteId = id;
    }
}

// "Highlight Select" with the brush or the stamp: a note is added to the selection or taken out
// of it; empty ground starts a box selection (emptying the selection first unless Shift).
bool PianoRollEditor::highlightSelectPress (const PointerEvent& e)
{
    const int id = hitTestNote (e.position.x, e.position.y, false, false);
    if (id >= 0)
        toggleNoteSelection (id);
    else
    {
        if (! e.isShift())
            selection.selectedNoteIds.clear();
        startMarquee (e.position);
    }
    repaint();
    return true;
}

// The stamp tool: empty ground places the chord at the release (its length follows the
// pointer); Shift on a note adds it to the selection or takes it out; a note moves, together with
// the selection it belongs to.
bool PianoRollEditor::stampToolPress (const PointerEvent& e, const NoteList& notes)
{
    const auto values = viewValues();
    const int id = hitTestNote (e.position.x, e.position.y, false, false);
    if (id < 0 || findNoteIn (notes, id) == nullptr)
    {
        mouse.stampPlacing = true;
        mouse.stampBeat = std::max (0.0, values.snapBeat (values.xToBeat (e.position.x), false));
        mouse.stampNote = values.yToNote (e.position.y);
        repaint();
        return true;
    }

    auto& ids = selection.selectedNoteIds;
    if (e.isShift())
    {
        if (selection.selectedNoteId >= 0 && ids.count (id) == 0)
            ids.insert (selection.selectedNoteId);
        toggleNoteSelection (id);
        repaint();
        return true;
    }

    selection.selectedNoteId = id;
    if (ids.size() >= 2 && ids.count (id) != 0)
        mouse.selectionMove.press (notes, selection, e.position, false);
    else
    {
        ids = { id };
        mouse.noteMove.press (notes, id, e.position, selection);
    }
    repaint();
    return true;
}

// The camera path is view state: its edits take no undo step.
juce::Point<float> PianoRollEditor::cameraPointPosition (const PitchPoint& p) const
{
    return ::cameraPointPosition (geometry(), p);
}

// The camera tool: the left button grabs the first point near the press or inserts one in time
// order and drags it (its right button is rightPressInNoteArea's).
bool PianoRollEditor::cameraToolPress (const PointerEvent& e)
{
    auto& path = view.cameraPath;
    for (int i = 0; i < (int) path.size(); ++i)
        if (cameraPointPosition (path[(size_t) i]).getDistanceFrom (e.position) <= 12.0f)
        {
            gestures.cameraDragIndex = i;
            mouse.cameraDragging = true;
            repaint();
            return true;
        }

    const auto values = viewValues();
    PitchPoint point;
    point.time = std::max (0.0, values.snapBeat (values.xToBeat (e.position.x), e.isAlt()));
    point.value = (getNoteAreaBounds().getCentreY() - e.position.y) / getRowHeight();
    const auto at = std::find_if (path.begin(), path.end(), [&] (const PitchPoint& p) { return p.time >= point.time; });
    gestures.cameraDragIndex = (int) (path.insert (at, point) - path.begin());
    mouse.cameraDragging = true;
    repaint();
    return true;
}

// The dragged point follows the pointer; the path stays in time order and the point is found
// again after the sort.
void PianoRollEditor::dragCameraPoint (const PointerEvent& e)
{
    auto& path = view.cameraPath;
    const int index = gestures.cameraDragIndex;
    if (index < 0 || index >= (int) path.size())
        return;

    const auto values = viewValues();
    const double beat = std::max (0.0, values.snapBeat (std::max (0.0, values.xToBeat (e.position.x)), e.isAlt()));
    const double value = (getNoteAreaBounds().getCentreY() - e.position.y) / getRowHeight();
    path[(size_t) index].time = beat;
    path[(size_t) index].value = value;
    std::stable_sort (path.begin(), path.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    for (int i = 0; i < (int) path.size(); ++i)
        if (std::abs (path[(size_t) i].time - beat) < 0.0001 && std::abs (path[(size_t) i].value - value) < 0.0001)
        {
            gestures.cameraDragIndex = i;
            break;
        }
    repaint();
}

// The point tool's presses before the pencil's: the camera path's points and handles (a note's
// handle without a point under it comes first), then "Add Pitch Points" on a selected note,
// after the handles, the points and Alt's segments have had their turn.
bool PianoRollEditor::pointToolPress (const PointerEvent& e, const NoteList& notes)
{
    const float x = e.position.x, y = e.position.y;
    bool noteHandleWithoutPoint = false;
    if (hitTestPitchPoint (x, y).first < 0)
        for (const auto& n : notes)
        {
            bool isIn = false;
            if (hitTestPitchHandle (n.id, x, y, isIn) >= 0)
            {
                noteHandleWithoutPoint = true;
                break;
            }
        }

    if (! noteHandleWithoutPoint && mouse.cameraHandle.press (view.cameraPath, geometry(), e.position))
    {
        gestures.cameraHandleDrag.pointIndex = mouse.cameraHandle.pointIndex();
        repaint();
        return true;
    }

    const bool addDown = rollShortcuts().isModifierDown (ModifierAction::addPitchPoints, e.mods);
    if (const auto point = pointToolAddedPitchPoint (notes, viewValues(), selection, e, addDown))
    {
        noteStore.pushUndoSnapshot();
        insertPitchPoint (point->noteId, point->time, point->semitones);
        afterMouseEdit();
        return true;
    }
    return false;
}

// A camera handle follows the pointer (on one axis with Shift); the point it belongs to stays
// highlighted while it does.
void PianoRollEditor::dragCameraHandle (const PointerEvent& e)
{
    if (mouse.cameraHandle.drag (view.cameraPath, geometry(), e.position, e.isShift()))
        repaint();
}

void PianoRollEditor::followStampCursor (juce::Point<float> position)
{
    mouse.stampCursorX = position.x;
    mouse.stampCursorY = position.y;
}

// "Add Pitch Points" on empty ground: the focused note's curve reaches out to the press (the note
// lengthens when the press lies past its end); with no focused note a one-beat note with a
// first point starts there. Times are not snapped.
void PianoRollEditor::addPitchPointOnEmptyGround (const PointerEvent& e, const NoteList& notes)
{
    const auto values = viewValues();
    const double beat = std::max (0.0, values.xToBeat (e.position.x));
    if (selection.selectedNoteId < 0)
    {
        noteStore.pushUndoSnapshot();
        const int id = noteStore.createNote (values.snapNote (values.yToNote (e.position.y)), beat, 1.0);
        if (id < 0)
            return;
        selection.selectedNoteId = id;
        noteStore.addPitchPoint (id, 0.0, 0.0);
        return;
    }

    const auto* note = findNoteIn (notes, selection.selectedNoteId);
    if (note == nullptr)
        return;

    const int id = note->id;
    double semitones = values.deltaYToSemitones (e.position.y - values.rowCentre (note->noteNumber));
    if (! e.isCtrl())
        semitones = values.snapOffsetToScale (semitones, note->noteNumber);
    noteStore.pushUndoSnapshot();
    if (note->startBeat + note->lengthBeats < beat)
        noteStore.resizeNote (id, beat - note->startBeat);
    syncNotesFromModel();
    if (const auto now = noteStore.findNote (id))
    {
        const double time = juce::jlimit (0.0, 1.0, (beat - now->startBeat) / now->lengthBeats);
        insertPitchPoint (id, time, semitones);
    }
}

bool PianoRollEditor::mouseDownOnRulerOrColumn (const PointerEvent& e)
{
    const auto values = viewValues();

    // The tool icons in the header, with either button.
    if (const int tool = toolIconAt (getWidth(), e.position.x, e.position.y); tool >= 0)
    {
        currentTool = tool;
        setMouseCursor (getToolCursor());
        repaint();
        return true;
    }

    const auto area = getNoteAreaBounds();
    const float rulerTop = (float) PianoRollLayout::headerHeight - 26.0f;

    // The ruler: the playback start marker, the loop end or the loop range.
    if (e.position.x >= area.getX() && e.position.y >= rulerTop && e.position.y < area.getY())
    {
        // A double click there clears the loop range; without one it is a press like the first.
        if (e.clicks > 1 && transport.loopRangeActive)
        {
            const auto notes = noteStore.getNotes();
            DoubleClickContext c { noteStore, notes, values, selection, false,
                                   transport.loopRangeActive, transport.loopRangeStart, transport.loopRangeEnd, {} };
            handleDoubleClick (c, e);
            repaint();
            return true;
        }

        const auto ruler = rulerPressAt (values, e, currentTool, getTimelineLengthBeats());
        switch (ruler.kind)
        {
            case RulerPress::loopRange:
                transport.draggingLoopRange = true;
                transport.loopRangeAnchor = ruler.beat;
                transport.loopRangeStart = transport.loopRangeEnd = ruler.beat;
                transport.loopRangeActive = false;
                break;
            case RulerPress::loopEnd:
                mouse.draggingLoopEnd = true;
                break;
            case RulerPress::startMarker:
                transport.playStartMarker = ruler.beat;
                transport.draggingStartMarker = true;
                break;
        }
        repaint();
        return true;
    }

    // The keyboard column sounds the row's note until the release; without a processor it is
    // silent and nothing is redrawn.
    if (e.position.x < area.getX() && e.position.y >= area.getY() && e.position.y < area.getBottom())
    {
        if (link != nullptr)
        {
            auditionKeyboardRow (*link, mouse.audition.keyboardPreviewNote, yToNote (e.position.y));
            repaint();
        }
        return true;
    }
    return false;
}

bool PianoRollEditor::isInHeaderTopRow (juce::Point<float> p) const
{
    const float w = (float) getWidth();
    const bool inToolIconZone = p.x >= w - 264.0f && p.x <= w - 6.0f && p.y >= 0.0f && p.y < 40.0f;
    return p.y >= 0.0f && p.y < (float) PianoRollLayout::playbackBarHeight && ! inToolIconZone;
}

// The double click of any tool: deletes the pitch point under it, straightens a segment with
// Alt, or adds a point to a selected note.
bool PianoRollEditor::doubleClickInNoteArea (const PointerEvent& e)
{
    endMouseGestures();
    syncNotesFromModel();
    if (settlePreviewsUnderPress (e, PressReach::underOnly))
        return true;
    const auto notes = noteStore.getNotes();
    const auto values = viewValues();
    DoubleClickContext c { noteStore, notes, values, selection, false,
                           transport.loopRangeActive, transport.loopRangeStart, transport.loopRangeEnd,
                           [this] (int id, double time, double value) { insertPitchPoint (id, time, value); } };
    handleDoubleClick (c, e);
    afterMouseEdit();
    return true;
}

// Dragging along the keyboard column plays the rows it passes (a glissando).
bool PianoRollEditor::keyboardColumnDrag (const PointerEvent& e)
{
    if (mouse.audition.keyboardPreviewNote < 0 || link == nullptr || e.position.x >= (float) PianoRollLayout::keyboardWidth)
        return false;
    if (glideKeyboardRow (*link, mouse.audition.keyboardPreviewNote, yToNote (e.position.y)))
        repaint();
    return true;
}

bool PianoRollEditor::rulerDrag (const PointerEvent& e)
{
    const auto values = viewValues();
    if (transport.draggingStartMarker)
        transport.playStartMarker = values.snapBeat (std::max (0.0, values.xToBeat (e.position.x)), e.isAlt());
    else if (transport.draggingLoopRange)
    {
        const auto [start, end] = loopRangeFrom (values, transport.loopRangeAnchor, e.position.x, e.isAlt());
        transport.loopRangeStart = start;
        transport.loopRangeEnd = end;
        transport.loopRangeActive = end > start;
    }
    else if (mouse.draggingLoopEnd)
    {
        transport.loopEndBeat = loopEndBeatAt (values, e.position.x);
        transport.loopEndManual = true;
    }
    else
        return false;
    repaint();
    return true;
}

bool PianoRollEditor::middlePress (const PointerEvent& e)
{
    endMouseGestures();
    syncNotesFromModel();
    if (settlePreviewsUnderPress (e, PressReach::underOnly))
        return true;
    const float x = e.position.x, y = e.position.y;

    // A point: straightened when it has handles, else the drag pulls a new pair out of it.
    if (const auto point = hitTestPitchPoint (x, y); point.first >= 0)
    {
        const auto note = noteStore.findNote (point.first);
        if (note != nullptr && note->pitchPoints[(size_t) point.second].hasHandles())
        {
            noteStore.pushUndoSnapshot();
            noteStore.resetPitchPointHandles (point.first, point.second);
        }
        else
        {
            selection.selectedNoteId = point.first;
            mouse.handleDrag.press (point.first, point.second, false, true, e.position);
            mouse.handleNoteId = point.first;
            mouse.handlePointIndex = point.second;
            mouse.middlePress = true;
        }
        afterMouseEdit();
        return true;
    }

    auto segment = hitTestCurveSegment (x, y);
    if (segment.first < 0)
        segment = hitTestLfoCurveSegment (x, y);
    if (segment.first < 0)
    {
        mouse.pan.press (viewValues(), e.position);
        mouse.panning = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return true;
    }

    const auto [noteId, index] = segment;
    if (mouse.middleSegmentClicks.press (*clock, e.position))
    {
        // A second middle click on the segment makes it straight again.
        noteStore.pushUndoSnapshot();
        noteStore.setPitchPointHandle (noteId, index, false, 0.0, 0.0);
        noteStore.setPitchPointHandle (noteId, index + 1, true, 0.0, 0.0);
        reanchorPitchLfos (noteId);
    }
    else
        mouse.segmentBend.press (noteId, index, e.position); // its first drag event takes the undo step
    afterMouseEdit();
    return true;
}

bool PianoRollEditor::performPress (const PointerEvent& e)
{
    if (! transport.isPlaying)
        return true;

    const auto values = viewValues();
    double pitch = continuousPitchAt (values, e.position.y);
    if (values.scaleLocked() && ! e.isCtrl())
        pitch = values.snapNote ((int) std::round (pitch));
    mouse.performTake.start (transport.playPosition, pitch, gestures.performWheelValue);
    gestures.performRecording = true;
    if (link != nullptr)
    {
        const int note = juce::jlimit (0, 127, (int) std::round (pitch));
        link->queueUiMidiMessage (juce::MidiMessage::noteOn (16, note, (juce::uint8) 100));
        mouse.audition.dragPreviewNote = note;
    }
    startTimer (33);
    repaint();
    return true;
}

bool PianoRollEditor::performTimerTick()
{
    if (! gestures.performRecording)
        return false;
    if (transport.isPlaying)
    {
        PerformTake::Tick t;
        t.position = transport.playPosition;
        t.pointer = gestures.pointer;
        t.lockToNote = juce::ModifierKeys::currentModifiers.isShiftDown()
                    || juce::ModifierKeys::currentModifiers.isRightButtonDown();
        t.wheel = gestures.performWheelValue;
        t.wheelTarget = gestures.performWheelTarget;
        t.timelineLength = getTimelineLengthBeats();
        t.soundingNote = mouse.audition.dragPreviewNote;
        if (mouse.performTake.tick (noteStore, viewValues(), t, link))
            syncNotesFromModel();
    }
    return true;
}

GhostPaint::SettleNote PianoRollEditor::ghostPaintSettle()
{
    // A ghost state is no LFO's: those dialogs stay open.
    return [this] (int noteId) { settlePreviewsBesideLfo ({ noteId }); };
}

//==============================================================================
// The right button in the note area, with every tool
bool PianoRollEditor::rightPressInNoteArea (const PointerEvent& e)
{
    // Pressed while the left button paints a brush stroke, the right button only keeps the
    // stroke level (the drag reads it); the stroke goes on. A stroke whose release never came
    // (the left button is up) is stale and is reset below like any other gesture.
    if (mouse.brushing && e.mods.isLeftButtonDown())
        return true;

    // A release that never arrived leaves no gesture behind.
    endMouseGestures();
    syncNotesFromModel();
    const auto notes = noteStore.getNotes();

    if (e.clicks > 1)
    {
        // The first note reached decides ghost or audible; the drag gives every note it
        // crosses the same state.
        mouse.ghostPaint.press (noteStore, hitTestNote (e.position.x, e.position.y, false, true), ghostPaintSettle());
        mouse.ghostPainting = true;
        setMouseCursor (cursors.eraseCursor);
        afterMouseEdit();
        return true;
    }

    const auto scene = rightPressScene (e, notes);
    const auto plan = planRightPress (scene);
    const int mode = scene.rightClickMode;
    switch (plan.kind)
    {
        case RightPressPlan::deleteAtPress:
            if (settlePreviewsUnderPress (e, PressReach::underOnly))
                return true;
            // The note goes at once; the drag erases on within the same undo step.
            if (mouse.erase.eraseAt (noteStore, selection, plan.noteId, false))
                syncNotesFromModel();
            mouse.erasing = true;
            setMouseCursor (cursors.eraseCursor);
            break;

        case RightPressPlan::ghostPopup:
            openGhostNotePopup (plan.noteId, e.position);
            return true;

        case RightPressPlan::multiNoteMenu:
            openNoteMenu (plan.noteId, e.position);
            return true;

        case RightPressPlan::deselect:
            selection.clear();
            break;

        case RightPressPlan::removeCameraPoint:
            removeCameraPoint (plan.cameraPoint);
            break;

        case RightPressPlan::onPoint:
            if (const auto pressed = pitchPointKeys (noteStore, { { plan.noteId, plan.pointIndex } });
                pressed.empty() || ! selection.isPointSelected (plan.noteId, pressed.begin()->second))
                selection.selectedPointKeys = pressed;
            selection.selectedNoteId = plan.noteId;
            mouse.rightPress.pressOnPoint (plan.noteId, plan.pointIndex, e.position, mode);
            break;

        case RightPressPlan::onNote:
            if (! selection.isNoteSelected (plan.noteId))
            {
                selection.selectedNoteIds = { plan.noteId };
                selection.selectedNoteId = plan.noteId;
            }
            mouse.rightPress.pressOnNote (plan.noteId, e.position, mode);
            break;

        case RightPressPlan::emptyGround:
            selection.clear();
            if (plan.cameraPoint >= 0)
                removeCameraPoint (plan.cameraPoint);
            else
            {
                // The right-button drag erases what it passes.
                mouse.erasing = true;
                setMouseCursor (cursors.eraseCursor);
            }
            break;
    }
    repaint();
    return true;
}

RightPressScene PianoRollEditor::rightPressScene (const PointerEvent& e, const NoteList& notes) const
{
    const float x = e.position.x, y = e.position.y;
    RightPressScene s;
    s.rightClickMode = rollSettings().getRightClickMode();
    s.stampTool = currentTool == Tool::stamp;
    s.cutTool = currentTool == Tool::cut;
    s.cameraTool = currentTool == Tool::camera;
    s.noteUnder = hitTestNote (x, y, false, false);
    s.lfoWaveNote = hitTestLfoCurveSegment (x, y).first;
    if (const auto* ghost = findNoteIn (notes, hitTestNote (x, y, false, true)); ghost != nullptr && ghost->ghosted)
        s.ghostUnder = ghost->id;
    s.pointUnder = hitTestPitchPoint (x, y);
    std::vector<juce::Point<float>> cameraPoints;
    for (const auto& p : view.cameraPath)
        cameraPoints.push_back (cameraPointPosition (p));
    s.nearCameraPoint = nearestPointWithin (cameraPoints, e.position, 14.0f);
    s.selectedNoteIds = selection.selectedNoteIds;
    if (s.selectedNoteIds.size() >= 2)
        s.insideSelectionBox = rightPressSelectionBox (geometry(), getSelectionBounds (notes, s.selectedNoteIds))
                                   .contains (e.position);
    return s;
}

// The camera path is view state: removing a point takes no undo step.
void PianoRollEditor::removeCameraPoint (int index)
{
    auto& path = view.cameraPath;
    if (index < 0 || index >= (int) path.size())
        return;
    path.erase (path.begin() + index);
    gestures.cameraDragIndex = -1;
}

// Another button came up while the left one still paints: the stroke is not over.
bool PianoRollEditor::brushStrokeOutlivesRelease (const PointerEvent& e) const
{
    return mouse.brushing && e.heldAfter.isLeftButtonDown();
}

//==============================================================================
// The drags
bool PianoRollEditor::mouseDragInNoteArea (const PointerEvent& e)
{
    if (rulerDrag (e))
        return true;
    if (keyboardColumnDrag (e))
        return true;
    if (gestures.performRecording)
        return true; // the timer samples the pointer

    if (gestures.marquee.active && currentTool == Tool::point)
    {
        dragMarquee (e);
        return true;
    }

    if (mouse.cameraHandle.isActive())
    {
        dragCameraHandle (e);
        return true;
    }

    // The stamp's preview and the length the release places follow the pointer.
    if (mouse.stampPlacing && currentTool == Tool::stamp)
    {
        followStampCursor (e.position);
        repaint();
    }

    if (! mouse.anyActive() && mouse.curveExtendNoteId < 0)
        return false;

    const auto values = viewValues();
    CurveDragContext curve { noteStore, values, link, &mouse.audition.dragPreviewNote, &mouse.audition.dragPreviewPitch,
                             &mouse.lfoDialog };

    if (mouse.rightPress.isPending())
        mouse.rightPress.drag (e.dragDistance());

    if (mouse.panning)
    {
        auto moved = values;
        mouse.pan.drag (moved, e, [this] (const RollViewValues& v) { return timelineBeatsAtZoom (v); });
        applyViewValues (moved);
        repaint();
        return true;
    }

    // The curve-end handle dragged more than 4 px becomes an end trim of its note (of the whole
    // selection when the note belongs to it); a click stays a click, committed at the release.
    if (mouse.curveExtendNoteId >= 0 && e.dragDistance() > 4.0f)
    {
        const auto notes = noteStore.getNotes();
        if (findNoteIn (notes, mouse.curveExtendNoteId) != nullptr)
            mouse.trim.press (noteStore, notes, mouse.curveExtendNoteId, false, selection, values, e.pressPosition.x);
        mouse.curveExtendNoteId = -1;
    }

    if (mouse.cutting)
    {
        gestures.cutLine.end = cutLineEnd (values, e.position, e.isAlt(), e.isShift());
    }
    else if (mouse.cameraDragging)
        dragCameraPoint (e);
    else if (mouse.brushing)
    {
        // Near the edges the view scrolls first, so the stroke reaches past them. The right button
        // or Shift keeps the stroke level on its nearest whole note.
        autoScrollAtEdges (e.position.x, e.position.y);
        if (mouse.brush.sample (viewValues(), e.position, e.mods.isRightButtonDown() || e.isShift()) && link != nullptr)
            mouse.brush.auditionBend (*link, mouse.audition.dragPreviewNote);
        gestures.brushStroke.points = mouse.brush.points;
        repaint();
        return true;
    }
    else if (mouse.boxScale.isActive())
        mouse.boxScale.drag (noteStore, values, e);
    else if (mouse.selectionMove.isActive())
    {
        // At the edges the view scrolls on and the press goes with the content, so the notes keep
        // up with the pointer (a copy still waiting for its first 5 px scrolls nothing).
        mouse.selectionMove.drag (noteStore, values, e, selection);
        if (! mouse.selectionMove.waitingToCopy())
            mouse.selectionMove.shiftPress (autoScrollKeepingContent (e.position));
    }
    else if (mouse.newNote.isActive())
        mouse.newNote.drag (noteStore, values, e, mouse.audition);
    else if (mouse.segmentDrag.isActive())
        dragHeldSegment (curve, e);
    else if (mouse.noteMove.isActive())
    {
        mouse.noteMove.drag (noteStore, values, e, mouse.audition, selection);
        // At the edges the view scrolls on and the press goes with the content, so the notes (or
        // their Shift copies) keep up with the pointer.
        if (! mouse.noteMove.waitingToCopy())
            mouse.noteMove.shiftPress (autoScrollKeepingContent (e.position));
    }
    else if (mouse.trim.isActive())
        mouse.trim.drag (noteStore, values, e);
    else if (mouse.pointMove.isActive())
    {
        mouse.firstDragUndo.before (noteStore);
        mouse.pointMove.drag (curve, e);
        // The value is measured from the press height, which goes with the content.
        mouse.pointMove.shiftPress ({ 0.0f, autoScrollKeepingContent (e.position).y });
    }
    else if (mouse.handleDrag.isActive())
    {
        mouse.firstDragUndo.before (noteStore);
        mouse.handleDrag.drag (curve, e, selectedPitchPoints (noteStore, selection.selectedPointKeys));
    }
    else if (mouse.segmentBend.isActive())
    {
        mouse.firstDragUndo.before (noteStore);
        mouse.segmentBend.drag (curve, e);
        autoScrollAtEdges (e.position.x, e.position.y);
    }
    else if (mouse.ghostPainting)
        mouse.ghostPaint.reach (noteStore, hitTestNote (e.position.x, e.position.y, false, true), ghostPaintSettle());
    else if (mouse.erasing)
    {
        // Only a note's body erases, and ghosts are passed over.
        const int id = hitTestNote (e.position.x, e.position.y, true, false);
        mouse.erase.eraseAt (noteStore, selection, id);
    }

    afterMouseEdit();
    return true;
}

//==============================================================================
// The release
bool PianoRollEditor::mouseUpInNoteArea (const PointerEvent& e)
{
    releaseAuditions();

    if (transport.draggingStartMarker || transport.draggingLoopRange || mouse.draggingLoopEnd)
    {
        if (transport.draggingLoopRange)
            selectNotesInLoopRange (noteStore.getNotes(), transport.loopRangeStart, transport.loopRangeEnd,
                                    transport.playStartMarker, selection);
        transport.draggingStartMarker = transport.draggingLoopRange = mouse.draggingLoopEnd = false;
        afterMouseEdit();
        return true;
    }

    if (gestures.performRecording)
    {
        const auto values = viewValues();
        mouse.performTake.release (noteStore, transport.playPosition, continuousPitchAt (values, e.position.y),
                                   gestures.performWheelValue, gestures.performWheelTarget,
                                   getTimelineLengthBeats(), selection);
        gestures.performRecording = false;
        afterMouseEdit();
        return true;
    }

    if (gestures.marquee.active && currentTool == Tool::point)
    {
        endMarquee (e);
        return true;
    }

    if (mouse.cameraHandle.isActive())
    {
        mouse.audition.releaseAll();
        endMouseGestures();
        repaint();
        return true;
    }

    const bool extending = mouse.curveExtendNoteId >= 0;
    if (! mouse.anyActive() && ! extending)
        return false;
    restoreToolCursor();

    const auto values = viewValues();

    if (brushStrokeOutlivesRelease (e))
    {
        // Like every release it silences the audition; the stroke itself goes on.
        mouse.audition.releaseAll();
        return true;
    }

    if (mouse.rightPress.isPending())
    {
        const auto action = mouse.rightPress.release();
        if (action.kind != RightPressAction::none)
            mouse.erasing = false;
        runRightPressAction (action);
    }

    if (mouse.cutting)
    {
        // The halves are new notes: the notes are cut as the document keeps them.
        commitCutLine (noteStore, noteStore.getNotes(), values, gestures.cutLine, selection,
                       [this] (const std::set<int>& crossed) { settlePreviewsOf (crossed); });
    }
    if (mouse.brushing)
        createNoteFromBrushStroke();
    if (mouse.stampPlacing)
    {
        // The placement puts down what the ghost shows: both read the stamp panel through one mapping.
        auto stamp = stampPlacementOf (stampPanel);
        stamp.lengthBeats = stampLengthBeats;
        placeStampChord (noteStore, values, stamp, mouse.stampBeat, mouse.stampNote, e.position.x, defaultNoteLength, selection);
        stampLengthBeats = stamp.lengthBeats;
    }
    if (mouse.newNote.isActive())
        defaultNoteLength = mouse.newNote.release (noteStore, defaultNoteLength);
    if (mouse.noteMove.isActive())
        mouse.noteMove.release (noteStore, [this] (int id, double t, double v) { insertPitchPoint (id, t, v); });
    if (mouse.trim.isActive())
        defaultNoteLength = mouse.trim.release (noteStore, [this] (int id) { reanchorPitchLfos (id); }, defaultNoteLength);
    if (mouse.handleDrag.isActive())
        resetHandlesOnMiddleClick (noteStore, mouse.handleNoteId, mouse.handlePointIndex, e.dragDistance(),
                                   mouse.middlePress);
    if (extending)
        curveEndClickNote (noteStore, values, e, selection);
    // A point, handle or segment drag that leaves the notes as it found them leaves no undo step.
    if (mouse.pointMove.isActive() || mouse.handleDrag.isActive() || mouse.segmentBend.isActive())
        noteStore.withdrawUndoSnapshotIfUnchanged (mouse.firstDragUndo.step);

    endMouseGestures();
    afterMouseEdit();
    return true;
}

// Nearly every release ends the auditions: the keyboard column's note, the dragged note (its
// bend centred first), then All Sound Off and All Notes Off on channel 16 even when nothing
// sounded.
void PianoRollEditor::releaseAuditions()
{
    mouse.audition.link = link;
    const bool keyboardSounded = link != nullptr && mouse.audition.keyboardPreviewNote >= 0;
    mouse.audition.releaseAll();
    if (keyboardSounded)
        repaint();
}

void PianoRollEditor::endMouseGestures()
{
    mouse.noteMove.end();
    mouse.pointMove.end();
    mouse.handleDrag.end();
    mouse.segmentBend.end();
    mouse.segmentDrag.end();
    mouse.selectionMove.end();
    mouse.boxScale.end();
    mouse.holdToGrab.cancel();
    mouse.heldNoteGrabbed = false;
    gestures.segmentHold = {};
    mouse.rightPress.reset();
    mouse.erase.end();
    mouse.firstDragUndo.reset();
    mouse.erasing = false;
    mouse.panning = false;
    mouse.ghostPainting = false;
    mouse.middlePress = false;
    mouse.curveExtendNoteId = -1;
    if (mouse.cutting)
        gestures.cutLine = {};
    mouse.cutting = false;
    mouse.brushing = false;
    mouse.stampPlacing = false;
    mouse.stampEditingNote = false;
    mouse.cameraDragging = false;
    gestures.cameraDragIndex = -1;
    mouse.cameraHandle.end();
    gestures.cameraHandleDrag = {};
    mouse.brush.points.clear();
    gestures.brushStroke = {};
}

// The brush's stroke becomes one selected note with a fitted pitch curve. A stroke too short to
// fit leaves nothing, not even an undo step.
void PianoRollEditor::createNoteFromBrushStroke()
{
    const auto values = viewValues();
    const auto fitted = fitBrushStroke (mouse.brush.points, [values] (double beat) { return values.snapBeat (beat, false); });
    if (! fitted.has_value())
        return;

    NoteData note;
    note.startBeat = fitted->startBeat;
    note.lengthBeats = fitted->lengthBeats;
    note.noteNumber = fitted->noteNumber;
    note.pitchPoints = fitted->points;
    noteStore.pushUndoSnapshot();
    const int id = noteStore.addNote (note);
    selection.selectedNoteIds = { id };
    selection.selectedNoteId = id;
}

//==============================================================================
// The timer's deferred gestures
void PianoRollEditor::mouseTimerTick()
{
    if (mouse.rightPress.isPending())
    {
        const auto action = mouse.rightPress.tick();
        if (action.kind != RightPressAction::none)
        {
            // The menu opens once, after the tick: a closed roll in between opens nothing.
            mouse.erasing = false;
            juce::Component::SafePointer<PianoRollEditor> safe (this);
            if (showMenu)
                runRightPressAction (action);
            else
                callAsyncWhileAlive (*this, [safe, action]
                {
                    if (auto* roll = safe.getComponent())
                        roll->runRightPressAction (action);
                });
        }
    }

    if (mouse.holdToGrab.isActive())
    {
        if (mouse.holdToGrab.update())
            grabHeldNote();
        repaint(); // the hold's progress ring
    }
}

//==============================================================================
// Pressing a bent note's body: the segment under the press follows the drag, unless the press
// is held still for 400 ms first, which grabs the whole note (the ring shows how far the hold
// has come).
void PianoRollEditor::startSegmentHold (const NoteData& note, int fromPoint, juce::Point<float> position)
{
    mouse.segmentDrag.press (note, fromPoint, position);
    if (! mouse.segmentDrag.isActive())
        return;
    mouse.holdToGrab.arm();
    gestures.segmentHold = { true, true, note.id, fromPoint, fromPoint + 1, position, clock->nowMs() };
    selection.selectedPointKeys.clear();
    for (const uint32_t key : curvePointKeys (note.pitchPoints, { fromPoint, fromPoint + 1 }))
        selection.selectedPointKeys.insert ({ note.id, key });
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

// The first drag that bends the segment ends the hold; its markers stay until the release.
void PianoRollEditor::dragHeldSegment (const CurveDragContext& curve, const PointerEvent& e)
{
    if (mouse.segmentDrag.drag (curve, e))
    {
        mouse.holdToGrab.cancel();
        gestures.segmentHold.active = false;
    }
    // At the edges the view scrolls on and the press goes with the content.
    mouse.segmentDrag.shiftPress (autoScrollKeepingContent (e.position));
}

// The hold completed: the segment drag gives way (with anything it changed) to the note move
// that the press armed beside it, and the selection box shows.
void PianoRollEditor::grabHeldNote()
{
    mouse.segmentDrag.takeBack (noteStore);
    mouse.segmentDrag.end();
    gestures.segmentHold = {};
    gestures.selectionBoxVisible = true;
    mouse.heldNoteGrabbed = true;
    setMouseCursor (cursors.grabCursor);
    afterMouseEdit();
}

// A pressed pitch point sounds its note bent to the point's pitch.
void PianoRollEditor::auditionPressedPoint (const NoteList& notes, int noteId, int pointIndex)
{
    const auto* note = findNoteIn (notes, noteId);
    if (note == nullptr || pointIndex < 0 || pointIndex >= (int) note->pitchPoints.size() || mouse.audition.link == nullptr)
        return;
    const double value = note->pitchPoints[(size_t) pointIndex].value;
    mouse.audition.start (note->noteNumber, auditionBendValue (value));
    mouse.audition.dragPreviewPitch = note->noteNumber + (int) std::round (value);
}

//==============================================================================
// Wheel and pinch
void PianoRollEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    WheelInput in;
    in.position = e.position;
    in.deltaX = wheel.deltaX;
    in.deltaY = wheel.deltaY;
    in.smooth = wheel.isSmooth;
    in.ctrl = e.mods.isCommandDown();
    in.alt = e.mods.isAltDown();
    in.shift = e.mods.isShiftDown();
    wheelAt (in);
}

void PianoRollEditor::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    pinchAt (e.position, scaleFactor);
}

int PianoRollEditor::timelineBeatsAtZoom (const RollViewValues& v)
{
    const auto before = view.horizontalZoom;
    view.horizontalZoom = v.horizontalZoom;
    const int beats = computeTotalBeats();
    view.horizontalZoom = before;
    return beats;
}

void PianoRollEditor::wheelAt (const WheelInput& in)
{
    WheelScene scene;
    scene.keyBindingPanelVisible = keyBindingPanel.keyBindingPanelVisible;
    scene.performRecording = gestures.performRecording;
    scene.performTool = currentTool == Tool::perform;
    scene.performWheelTarget = gestures.performWheelTarget;
    scene.stampTool = currentTool == Tool::stamp;

    switch (chooseWheelTarget (in, scene))
    {
        case WheelTarget::nothing:
            return;
        case WheelTarget::keyBindingList:
            keyBindingPanel.keyBindingScroll = scrollKeyBindingList (
                keyBindingPanel.keyBindingScroll, in.deltaY,
                KeyBindingPanel::maxScroll (keyBindingPanel, rollShortcuts(), (float) getWidth(), (float) getHeight()));
            repaint();
            return;
        case WheelTarget::performValue:
            gestures.performWheelValue = stepPerformWheelValue (gestures.performWheelValue, in.deltaY);
            repaint();
            return;
        case WheelTarget::stampChord:
            wheelStampChord (in);
            return;
        case WheelTarget::view:
            break;
    }

    auto values = viewValues();
    const bool changed = applyWheel (values, in, AppSettings::getInstance().trackpadScrollSpeed,
                                     [this] (const RollViewValues& v) { return timelineBeatsAtZoom (v); });
    if (changed)
    {
        applyViewValues (values);
        repaint();
    }
}

void PianoRollEditor::wheelStampChord (const WheelInput& in)
{
    StampChoice choice { stampPanel.stampFamily, stampPanel.stampChordIndex, stampPanel.stampInversion, stampWheelAccumulator };
    const bool stepped = choice.wheel (in.deltaY, in.ctrl, in.shift);
    stampWheelAccumulator = choice.wheelAccumulator;
    if (stepped)
    {
        stampPanel.stampFamily = choice.family;
        stampPanel.stampChordIndex = choice.chordIndex;
        stampPanel.stampInversion = choice.inversion;
        // A chord that sounds changes with the choice, on the row under the stamp.
        if (revoiceStampPreviewForNewChord (stampPreview, stampPreviewSettings(), stampPreviewView(), link))
            mirrorKeyStates();
    }
    repaint();
}

void PianoRollEditor::takeStampLengthFromFocusedNote()
{
    if (const auto focused = noteStore.findNote (selection.selectedNoteId))
        stampLengthBeats = focused->lengthBeats;
}

void PianoRollEditor::pinchAt (juce::Point<float> position, float factor)
{
    auto values = viewValues();
    applyPinch (values, position, factor);
    applyViewValues (values);
    repaint();
}
