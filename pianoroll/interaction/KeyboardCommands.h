#pragma once

#include "settings/ShortcutManager.h"
#include "engine/NoteStore.h"
#include "pianoroll/view/KeyBindingPanel.h"
#include "pianoroll/view/NoteDesignEditor.h"
#include "pianoroll/view/PianoRollProcessorLink.h"
#include "pianoroll/view/PointSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

// The piano roll's keyboard vocabulary: the configurable single-key commands of the shortcut
// manager, the fixed editing keys, typing into the key-binding panel and into a new design's
// name, Escape, and the hand-over to the computer keyboard and the space key. The keys live in
// a table (keyCommandTable, in the order they are tried); each command is a function acting on
// the note store and on the value structs below, which the piano roll holds or feeds in. What
// only the component can do (open a dialog, run a quick transform, change the cursor) comes
// back as an action for it. Message thread only.

// The selection: `focusedNoteId` is the note the user last pressed (-1 none).
struct KeySelection
{
    int focusedNoteId = -1;
    std::set<int> noteIds;
    PitchPointKeys pointKeys; // (note id, pitch point key)
    bool boxVisible = false;
};

// The lane's range clipboard. The note clipboard is the piano roll's one `noteClipboard`, which
// its note menus share (KeyCommandEnv).
struct KeyClipboards
{
    PointList lane;        // a lane range, times 0..1 over the copied span
    int laneKind = 0;
    double laneSpan = 0.0; // the copied range's length in note time
};

// The expression lane: its kind (0 velocity, 1 pressure, 2 slide, 3 pan), the range selected on
// it, the paste cursor and the selected expression points of one note.
struct KeyLaneValues
{
    bool expanded = false;
    int kind = 0;
    bool rangeActive = false;
    double rangeT0 = 0.0, rangeT1 = 0.0;
    int rangeNoteId = -1;
    bool pasteCursorSet = false;
    double pasteCursorTime = 0.0;
    int pasteCursorNoteId = -1;
    std::set<uint32_t> selectedPointKeys;
    int selectedPointsNoteId = -1;
};

struct KeyViewValues
{
    float horizontalZoom = 2.0f, verticalZoom = 5.12f;
    float scrollBeat = 0.0f, scrollRow = 55.0f;
    int totalBeats = 64;
    int followMode = 0;
    int followedNoteId = -1;
    bool revealMode = false;
    bool showNoteRunner = false;
    bool loopRangeActive = false;
    bool draggingLoopRange = false;
    double loopRangeStart = 0.0, loopRangeEnd = 0.0;
    double playStartMarker = 0.0;
};

struct KeyToolValues
{
    int currentTool = 0;  // the piano roll's tool numbers: pencil 0 ... camera 7
    int previousTool = 0; // the tool before the last switch to the pencil by key
    int performWheelTarget = 0;
    double performWheelValue = 0.0;
    bool strumSettingsSaved = false, chopSettingsSaved = false, lfoSettingsSaved = false;
};

struct KeyboardCommandState
{
    KeySelection selection;
    KeyClipboards clipboards;
    KeyLaneValues lane;
    KeyViewValues view;
    KeyToolValues tools;
    bool designPanelVisible = false;
    bool cameraSettingsPanelVisible = false;
};

// Everything a key may act on besides the state.
struct KeyCommandEnv
{
    NoteStore& store;
    ShortcutManager& shortcuts;
    KeyBindingPanelState& bindingPanel;  // the panel the keys type into and rebind from
    NoteDesignEditorState& design;       // a new saved design's name is typed into it
    NoteList& noteClipboard;              // Ctrl+C/X/V; starts relative to the earliest copied start
    std::function<void()> saveSettings;   // writes settings.json after a key-binding change
    PianoRollProcessorLink* link = nullptr;
    // The computer-keyboard step: true when it used the key (repaint when `changed`).
    std::function<bool (const juce::KeyPress&, bool& changed)> computerKeyboard;
    std::function<void (const juce::KeyPress&)> spaceKey;
    std::function<void()> forgetSoundingPreviews; // Escape: the processor silences everything
    // Escape: drops the perform take that records, if any (what its loop wraps stored stays);
    // true when there was one.
    std::function<bool()> dropPerformTake;
    // Runs before an undo or redo (the roll cancels its open dialogs) and may change the selection.
    std::function<void()> beforeUndoOrRedo;
    // Runs before a command changes these notes or builds new ones out of them (a copy, a
    // duplicate): the dialogs whose previews changed them are cancelled, so no edit lands on a
    // preview and no copy carries one past Cancel.
    std::function<void (const std::set<int>& noteIds)> settlePreviewsOf;
    // The same before an edit of pitch points; gives back the points still to edit, by their
    // indices in the curves the cancels leave (a point only a preview showed is not there).
    std::function<std::set<std::pair<int, int>> (const PitchPointKeys& points)> settlePreviewsOfPoints;
    // The same before an edit of points of one expression curve (settlePreviewsOfLanePoints);
    // gives back the indices still to edit.
    std::function<std::set<int> (int noteId, ExpressionKind kind, const std::set<uint32_t>& keys)> settlePreviewsOfLanePoints;
};

// Undoes (or redoes) the last edit of the document: `cancelDialogs` runs first, so that what is
// undone is an edit, not an open dialog's preview. False, with nothing run, when there is nothing
// to undo.
bool undoOrRedoDocument (NoteStore& store, bool redo, const std::function<void()>& cancelDialogs);

// Drops from a selection the notes the store no longer holds, with their points: an undo or redo
// that took notes away leaves none of them selected.
void forgetMissingNotes (const NoteStore& store, std::set<int>& noteIds, int& focusedNoteId,
                         PitchPointKeys& points);

// The commands of the table.
enum class KeyCommand
{
    undo, redo, selectAll,
    quickRamp, rampDialog, simplify, normalise,
    strum, strumDialog, chop, chopDialog, unison,
    joinSelectedPoints,
    copy, cut, paste, deselectAll, duplicate,
    toolPoint, toolPencil, toolSelect, toolCut, toolBrush, toolStamp, toolPerform,
    performWheel, toggleHelp, cycleFollow, zoomToFit, space,
    deleteSelection, nudge,
    join, joinSettings, lfo, lfoDialog, openLfoDialog,
    toggleOscilloscope, toggleReveal, toggleNoteRunner
};

// What sets a command off.
struct KeyTrigger
{
    enum class Kind
    {
        fixedKey,         // keyCode with exactly `modifiers` (or any, with anyModifiers)
        text,             // one of two text characters, without Ctrl
        shortcut,         // the shortcut manager's command `shortcutId`
        shortcutWithCtrl  // that command's key with exactly Ctrl
    };

    Kind kind = Kind::fixedKey;
    int keyCode = 0;          // upper-case letters, as normaliseKeyCode gives them
    int modifiers = 0;        // juce::ModifierKeys flags
    bool anyModifiers = false;
    juce::juce_wchar text1 = 0, text2 = 0;
    int shortcutId = -1;
};

struct KeyCommandEntry
{
    KeyCommand command;
    KeyTrigger trigger;
    int amount = 0; // the semitone step of a nudge (negative down)
};

// The table, in the order the keys are tried.
const std::vector<KeyCommandEntry>& keyCommandTable();

// Whether a press sets the trigger off.
bool keyTriggerMatches (const KeyTrigger&, const juce::KeyPress&, const ShortcutManager&);

// What the piano roll does after a command.
enum class KeyRollAction
{
    none,
    toolChanged,          // empty modeStatusText, set the tool's cursor
    joinSelectedPoints, joinNotes, showJoinSettingsDialog,
    showPitchLfoDialog,   // on lfoNoteId from point lfoFromPoint to lfoToPoint
    applyQuickLfo,
    applyQuickRamp, showRampDialog,
    showStrumDialog, applyQuickStrum,
    showChopDialog, applyQuickChop,
    showUnisonDialog,
    showSimplifyPitchDialog, showSimplifyExpressionDialog,
    toggleOscilloscope,   // then follow the lowest selected note in the oscilloscope
    resetNoteRunner       // the runner was toggled: zero its animation
};

struct KeyCommandResult
{
    bool used = false;      // false: offer the key to the enclosing components
    bool repaint = false;
    bool syncNotes = false; // re-copy the store's notes into the view
    KeyRollAction action = KeyRollAction::none;
    int lfoNoteId = -1, lfoFromPoint = -1, lfoToPoint = -1;
    // The dialog adds the end points a curve of fewer than two lacks (LfoOpenRequest).
    bool lfoAddsEnds = false;
};

// A key while a design name is typed in the note design editor: Escape drops the name, Return
// saves the design under it (or "Design " and its number), Backspace takes a character back,
// and a printable character is added up to 20; every key is used.
KeyCommandResult designNamingKey (const juce::KeyPress&, NoteDesignEditorState&);

// The piano roll's keyPressed.
KeyCommandResult handleKeyboardCommand (const juce::KeyPress&, KeyboardCommandState&, KeyCommandEnv&);

// The text the key-binding capture shows when a key moves from another command.
juce::String unboundKeyStatus (const juce::String& otherCommandName, juce::juce_wchar key);
