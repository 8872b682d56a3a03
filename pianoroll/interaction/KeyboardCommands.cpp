/*
 * Turns a key press into an edit of the notes, a change of the view or tool state, or an action
 * for the caller to perform. handleKeyboardCommand offers the press in turn to the binding panel,
 * the design name field, the Escape handling and the computer keyboard, and then walks
 * keyCommandTable, where run executes a matching entry. The KeyCommandResult says whether the
 * press was used and whether to repaint, sync the notes or start an action. Commands that edit
 * close the previews of the notes concerned first, then read the store again and push an undo
 * snapshot before changing it.
 */
#include "pianoroll/interaction/KeyboardCommands.h"

#include "pianoroll/interaction/NoteActions.h"
#include "engine/CurveSplice.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteStoreEditing.h"
#include "platform/KeyState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace
{
// The piano roll's tool numbers.
namespace Tools
{
// rulerPressAt tests these numbers as literals (2 for the range, 0 and 1 with the right button),
// so renumbering here has to be carried over there.
constexpr int pencil = 0, point = 1, select = 2, cut = 3, brush = 4, stamp = 5, perform = 6;
}

// Limits the raw flags to keyboard modifiers, since they can also carry mouse button bits that
// would break the exact comparisons in keyTriggerMatches.
constexpr int keyboardModifierMask = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                     | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
// JUCE's command modifier is Cmd on macOS and Ctrl on other desktop systems, so one table entry
// serves both.
constexpr int ctrl = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

int heldModifiers (const juce::KeyPress& key)
{
    return key.getModifiers().getRawFlags() & keyboardModifierMask;
}

bool isKey (const juce::KeyPress& key, int code)
{
    // Only the pressed key is normalised here, so `code` must already be in normalised form; the
    // Ctrl shortcut match normalises its bound key before calling.
    return normaliseKeyCode (key.getKeyCode()) == code;
}

bool isEscape (const juce::KeyPress& key) { return isKey (key, juce::KeyPress::escapeKey); }
bool isBackspace (const juce::KeyPress& key) { return isKey (key, juce::KeyPress::backspaceKey); }
bool isDelete (const juce::KeyPress& key) { return isKey (key, juce::KeyPress::deleteKey); }

// Leaves kind at KeyTrigger's default, so these triggers depend on that default being fixedKey.
// The modifiers must match exactly unless anyModifiers is set.
KeyTrigger fixed (int keyCode, int modifiers)
{
    KeyTrigger t;
    t.keyCode = keyCode;
    t.modifiers = modifiers;
    return t;
}

KeyTrigger anyMods (int keyCode)
{
    auto t = fixed (keyCode, 0);
    t.anyModifiers = true;
    return t;
}

// Matches the typed character instead of the key, with two accepted forms such as 'w' and 'W'.
// Passing 'n' twice accepts the lower-case letter only.
KeyTrigger text (juce::juce_wchar a, juce::juce_wchar b)
{
    KeyTrigger t;
    t.kind = KeyTrigger::Kind::text;
    t.text1 = a;
    t.text2 = b;
    return t;
}

KeyTrigger shortcut (int id)
{
    KeyTrigger t;
    t.kind = KeyTrigger::Kind::shortcut;
    t.shortcutId = id;
    return t;
}

// Stores the id and not the key, so a rebinding moves the plain shortcut and its Ctrl variant
// together.
KeyTrigger shortcutCtrl (int id)
{
    KeyTrigger t;
    t.kind = KeyTrigger::Kind::shortcutWithCtrl;
    t.shortcutId = id;
    return t;
}

// A used result ends the search through the table even when nothing changed; pass false for
// repaint when the press has no visible effect.
KeyCommandResult used (bool repaint = true)
{
    KeyCommandResult r;
    r.used = true;
    r.repaint = repaint;
    return r;
}

// The action is only recorded here. Opening the dialog or applying the quick edit is left to the
// caller that receives the result.
KeyCommandResult withAction (KeyRollAction action)
{
    auto r = used();
    r.action = action;
    return r;
}

// For commands after which the caller's notes may be out of date, including those where only
// closing a preview changed the store.
KeyCommandResult synced()
{
    auto r = used();
    r.syncNotes = true;
    return r;
}

// Leaves the press unused, so handleKeyboardCommand goes on to later table entries with a matching
// trigger.
KeyCommandResult passOn()
{
    return {};
}

// Any value other than 1 or 2 gives pan, so callers check laneIsExpression before relying on the
// answer.
ExpressionKind laneExpressionKind (int laneKind)
{
    return laneKind == 1 ? ExpressionKind::pressure : laneKind == 2 ? ExpressionKind::slide : ExpressionKind::pan;
}

bool laneIsExpression (const KeyLaneValues& lane)
{
    return lane.expanded && lane.kind >= 1 && lane.kind <= 3;
}

// The notes of the selection in store order.
NoteList selectedNotes (const NoteStore& store, const std::set<int>& ids)
{
    // Walking the store instead of the ids gives store order and silently skips ids whose note no
    // longer exists.
    NoteList out;
    for (const auto& note : store.getNotes())
        if (ids.count (note.id) > 0)
            out.push_back (note);
    return out;
}

// The value of an expression curve at t, straight lines between points, handles ignored.
double straightLineValue (const PointList& curve, double t)
{
    // An empty curve reads as the middle value 0.5. Outside its points a curve holds its first or
    // last value.
    if (curve.empty())
        return 0.5;
    if (t <= curve.front().time)
        return curve.front().value;
    if (t >= curve.back().time)
        return curve.back().value;
    for (size_t i = 1; i < curve.size(); ++i)
    {
        const auto& a = curve[i - 1];
        const auto& b = curve[i];
        if (t <= b.time)
        {
            const double span = b.time - a.time;
            // Between (0, 0.2) and (0.5, 0.6), t = 0.25 gives 0.4. Two points at the same time
            // would divide by zero, so the later one's value is taken.
            return span <= 0.0 ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
        }
    }
    return curve.back().value;
}

//==============================================================================
KeyCommandResult bindingPanelKey (const juce::KeyPress& key, KeyCommandEnv& env)
{
    auto& panel = env.bindingPanel;
    const auto c = key.getTextCharacter();

    if (panel.keyBindingCustomising && panel.keyBindingCapturing)
    {
        // Escape leaves the capture only; customising stays on, and a second Escape is needed to
        // leave that.
        if (isEscape (key))
        {
            panel.keyBindingCapturing = false;
            panel.keyBindingStatus = {};
            return used();
        }

        // Only an alt key can be removed this way. While a main key is captured, Delete and
        // Backspace go on to the character test below.
        if (panel.keyBindingCaptureAlt && (isDelete (key) || isBackspace (key)))
        {
            env.shortcuts.clearAltKey (panel.keyBindingCaptureCommand);
            panel.keyBindingStatus = "Removed alt key";
            if (env.saveSettings)
                env.saveSettings();
            panel.keyBindingCapturing = false;
            return used();
        }

        // Accepts printable ASCII without the space. Other keys are swallowed while the capture
        // waits, so they cannot set off a command.
        if (c < 33 || c > 126)
            return used (false);

        // Asked before the key is assigned, while the other command still holds it, so that the
        // status can name the command that loses it.
        const auto conflict = env.shortcuts.findKeyConflict (panel.keyBindingCaptureCommand, c);
        if (! conflict.valid)
            return used (false); // the capture keeps waiting

        panel.keyBindingStatus = conflict.conflict ? unboundKeyStatus (conflict.commandName, c) : juce::String();
        if (panel.keyBindingCaptureAlt)
            env.shortcuts.setAltKey (panel.keyBindingCaptureCommand, c);
        else
            env.shortcuts.setKey (panel.keyBindingCaptureCommand, c);
        if (env.saveSettings)
            env.saveSettings();
        panel.keyBindingCapturing = false;
        return used();
    }

    // While customising without a capture, keys other than Escape are swallowed, so typing neither
    // searches nor edits notes.
    if (panel.keyBindingCustomising)
    {
        if (isEscape (key))
        {
            panel.keyBindingCustomising = panel.keyBindingCapturing = false;
            panel.keyBindingStatus = {};
        }
        return used();
    }

    // These characters close the panel, so they can never become part of the search text.
    if (c == '/' || c == '?' || isEscape (key))
    {
        panel.close();
        return used();
    }

    if (isBackspace (key))
    {
        panel.keyBindingSearch = panel.keyBindingSearch.dropLastCharacters (1);
        // The search decides what is listed, so a scroll position from the old text is not kept.
        panel.keyBindingScroll = 0.0f;
        return used();
    }

    // Unlike the key capture, the search accepts a space, so the range starts at 32.
    if (c >= 32 && c <= 126)
    {
        panel.keyBindingSearch += juce::String::charToString (c);
        panel.keyBindingScroll = 0.0f;
        return used();
    }

    return used (false);
}

//==============================================================================
KeyCommandResult undoOrRedo (KeyboardCommandState& s, const KeyCommandEnv& env, bool redo)
{
    if (! undoOrRedoDocument (env.store, redo, env.beforeUndoOrRedo))
        return used(); // used even with nothing to undo
    s.selection.focusedNoteId = -1;
    forgetMissingNotes (env.store, s.selection.noteIds, s.selection.focusedNoteId, s.selection.pointKeys);
    return synced();
}

KeyCommandResult selectAll (KeyboardCommandState& s, NoteStore& store)
{
    const auto notes = store.getNotes();
    auto& sel = s.selection;

    // With the Point tool this selects pitch points: those of the selected notes, or of all notes
    // when none is selected. The note selection itself stays as it is.
    if (s.tools.currentTool == Tools::point)
    {
        const auto owners = sel.noteIds;
        sel.pointKeys.clear();
        for (const auto& note : notes)
            if (owners.empty() || owners.count (note.id) > 0)
                for (const auto& p : note.pitchPoints)
                    sel.pointKeys.insert ({ note.id, p.key });
        return used();
    }

    sel.noteIds.clear();
    // Ghosted notes are left out, so a following delete or nudge of the selection does not touch
    // them.
    for (const auto& note : notes)
        if (! note.ghosted)
            sel.noteIds.insert (note.id);
    if (! notes.empty())
        sel.focusedNoteId = notes.front().id;
    sel.boxVisible = true;
    return used();
}

// Before a command edits these notes or copies them: the dialogs previewing them close first.
void settleBeforeEditing (const KeyCommandEnv& env, const std::set<int>& ids)
{
    // With no ids there is nothing to settle, and without the hook the edit simply goes ahead.
    if (env.settlePreviewsOf && ! ids.empty())
        env.settlePreviewsOf (ids);
}

// The selected pitch points still to edit once the dialogs previewing them closed, by their
// indices in the curves as the document keeps them.
std::set<std::pair<int, int>> settlePointsBeforeEditing (const KeyCommandEnv& env, const PitchPointKeys& points)
{
    // The selection holds point keys, while deleting and moving need indices. Closing a preview
    // can change the curve, so indices worked out before it must not be reused.
    return env.settlePreviewsOfPoints ? env.settlePreviewsOfPoints (points) : selectedPitchPoints (env.store, points);
}

// The focused note counts only when the selection is empty. nudge differs: it adds the focused
// note to the selection.
std::vector<int> targetsOrFocused (const KeySelection& sel)
{
    if (! sel.noteIds.empty())
        return { sel.noteIds.begin(), sel.noteIds.end() };
    if (sel.focusedNoteId >= 0)
        return { sel.focusedNoteId };
    return {};
}

KeyCommandResult normalise (KeyboardCommandState& s, NoteStore& store)
{
    const auto targets = targetsOrFocused (s.selection);
    if (targets.empty())
        return passOn();

    store.pushUndoSnapshot();
    bool changed = false;
    for (int id : targets)
        changed = store.normalizePitchOffset (id) || changed;

    // When no note changed, the key still counts as used, but neither a repaint nor a sync is
    // asked for.
    auto r = used (changed);
    r.syncNotes = changed;
    return r;
}

void copyNotes (const KeyboardCommandState& s, const NoteStore& store, NoteList& clipboard)
{
    clipboard = clipboardCopiesOf (store.getNotes(), s.selection.noteIds);
}

// Decides between the two clipboards: an active range on an open expression lane copies the curve,
// anything else copies the selected notes.
bool laneCopyApplies (const KeyboardCommandState& s)
{
    return s.lane.rangeActive && s.lane.rangeNoteId >= 0 && laneIsExpression (s.lane);
}

void laneCopy (KeyboardCommandState& s, const NoteStore& store)
{
    // The range may have been dragged from right to left, so its ends are put in order first.
    const double a = std::min (s.lane.rangeT0, s.lane.rangeT1);
    const double b = std::max (s.lane.rangeT0, s.lane.rangeT1);
    const auto note = store.findNote (s.lane.rangeNoteId);
    // A missing note, an empty range or an empty curve returns before the clipboard is touched, so
    // the earlier clip stays available.
    if (note == nullptr || a >= b)
        return;

    const auto& curve = note->expressionPoints (laneExpressionKind (s.lane.kind));
    if (curve.empty())
        return;

    PointList clip;
    PitchPoint first;
    first.time = 0.0;
    // The range rarely starts or ends on a point, so both edges get an interpolated one. The clip
    // therefore always covers 0 to 1.
    first.value = straightLineValue (curve, a);
    clip.push_back (first);

    for (const auto& p : curve)
        if (p.time > a && p.time < b)
        {
            auto mapped = p;
            // Times become fractions of the range: from 0.2 to 0.6, a point at 0.3 is stored as
            // 0.25.
            mapped.time = (p.time - a) / (b - a);
            // The clipboard holds values, never which point they came from: a pasted copy is a
            // point of its own, and a region whose point the paste replaced loses that point.
            mapped.key = 0;
            clip.push_back (mapped);
        }

    PitchPoint last;
    last.time = 1.0;
    last.value = straightLineValue (curve, b);
    clip.push_back (last);

    s.clipboards.lane = std::move (clip);
    s.clipboards.laneKind = s.lane.kind;
    // Keeps the copied width, so a paste without a range can restore the clip at its original
    // share of the note.
    s.clipboards.laneSpan = b - a;
}

// This is also the precondition of lanePaste, which dereferences the focused note without a check.
bool lanePasteApplies (const KeyboardCommandState& s, const NoteStore& store)
{
    return ! s.clipboards.lane.empty() && laneIsExpression (s.lane) && s.selection.focusedNoteId >= 0
           && store.findNote (s.selection.focusedNoteId) != nullptr;
}

KeyCommandResult lanePaste (KeyboardCommandState& s, NoteStore& store)
{
    const int id = s.selection.focusedNoteId;
    // Takes a copy, so the curve read below does not depend on the stored note while the store is
    // edited.
    const NoteData note = *store.findNote (id);
    const auto kind = laneExpressionKind (s.lane.kind);
    store.pushUndoSnapshot();

    double e, f;
    // The target is chosen in order: a range on this note, then the paste cursor if it was set on
    // this note, then the playback marker's place within the note.
    if (s.lane.rangeActive && s.lane.rangeNoteId == id)
    {
        e = std::min (s.lane.rangeT0, s.lane.rangeT1);
        f = std::max (s.lane.rangeT0, s.lane.rangeT1);
    }
    else
    {
        if (s.lane.pasteCursorSet && s.lane.pasteCursorNoteId == id)
            e = s.lane.pasteCursorTime;
        else
            e = note.lengthBeats > 0.0 ? juce::jlimit (0.0, 1.0, (s.view.playStartMarker - note.startBeat) / note.lengthBeats)
                                       : 0.0;
        // With the marker at beat 5 and a note from 4 to 8, the paste starts at 0.25, and a clip
        // 0.4 wide ends at 0.65. Clips of 0.01 or less get a width of 0.2, and the end never
        // passes the note's end.
        const double span = s.clipboards.laneSpan;
        f = std::min (1.0, e + (span > 0.01 ? span : 0.2));
    }

    PointList curve;
    // Points inside the target, both edges included, make way for the clip; those outside keep
    // their keys and handles.
    for (const auto& p : note.expressionPoints (kind))
        if (p.time < e || p.time > f)
            curve.push_back (p);

    // The pasted points are points of their own, however many of the curve's they replace.
    auto pasted = s.clipboards.lane;
    keyAsNewPoints (pasted);
    for (const auto& clipPoint : pasted)
    {
        auto placed = clipPoint;
        // Maps the clip's 0 to 1 onto the target: with 0.25 to 0.65, a clip time of 0.5 lands at
        // 0.45.
        placed.time = juce::jlimit (0.0, 1.0, e + (f - e) * clipPoint.time);
        if (clipPoint.hasHandles())
        {
            placed.handleInX *= (f - e);
            placed.handleOutX *= (f - e);
        }

        // A point already within 0.001 takes the new value, so no two points crowd one time. The
        // search includes points pasted just before, which matters when the target is narrow.
        auto near = std::find_if (curve.begin(), curve.end(),
                                  [&] (const PitchPoint& p) { return std::abs (p.time - placed.time) <= 0.001; });
        if (near != curve.end())
            near->value = placed.value;
        else
            curve.push_back (placed);
    }

    // Pasted points were appended behind the kept ones, so the curve has to be put back into time
    // order before it is stored.
    std::stable_sort (curve.begin(), curve.end(), [] (const PitchPoint& x, const PitchPoint& y) { return x.time < y.time; });
    store.setExpressionPoints (id, kind, curve);
    return synced();
}

KeyCommandResult cut (KeyboardCommandState& s, NoteStore& store, NoteList& clipboard)
{
    // Returns before copying, so a cut with nothing selected leaves the clipboard as it was.
    if (s.selection.noteIds.empty())
        return used();

    copyNotes (s, store, clipboard);
    store.pushUndoSnapshot();
    for (int id : s.selection.noteIds)
        store.removeNote (id);
    s.selection.noteIds.clear();
    s.selection.focusedNoteId = -1;
    s.selection.pointKeys.clear();
    return synced();
}

// Adds the notes, each moved by `offset`, and selects them (the first focused).
void addAndSelect (KeyboardCommandState& s, NoteStore& store, const NoteList& notes, double offset)
{
    s.selection.noteIds.clear();
    s.selection.focusedNoteId = -1;
    // Each note is taken by value, so the shift does not reach the clipboard or the caller's list.
    for (auto note : notes)
    {
        note.startBeat += offset;
        const int id = store.addNote (note);
        // The new ids replace the old selection, so repeating a duplicate carries on from the
        // latest copies.
        s.selection.noteIds.insert (id);
        if (s.selection.focusedNoteId < 0)
            s.selection.focusedNoteId = id;
    }
}

KeyCommandResult paste (KeyboardCommandState& s, NoteStore& store, const NoteList& clipboard)
{
    if (clipboard.empty())
        return used();

    store.pushUndoSnapshot();
    // The marker is added to the stored starts, so these act as offsets: a clipboard note at 1.5
    // pasted with the marker at 8 starts at 9.5.
    addAndSelect (s, store, clipboard, s.view.playStartMarker);
    return synced();
}

KeyCommandResult deselectAll (KeyboardCommandState& s)
{
    s.selection.focusedNoteId = -1;
    s.selection.noteIds.clear();
    s.selection.pointKeys.clear();
    s.selection.boxVisible = false;
    // Also ends the loop range and a drag of it still in progress, so duplicate falls back to the
    // extent of the notes.
    s.view.loopRangeActive = false;
    s.view.draggingLoopRange = false;
    return used();
}

KeyCommandResult duplicate (KeyboardCommandState& s, NoteStore& store)
{
    // Held by value, so the notes being added cannot disturb the list being copied.
    const auto copies = selectedNotes (store, s.selection.noteIds);
    if (copies.empty())
        return used();

    double offset;
    if (s.view.loopRangeActive && s.view.loopRangeStart < s.view.loopRangeEnd)
    {
        // An active loop range sets the distance whatever the notes' length: a range of 0 to 4
        // moves a one-beat note by 4, which repeats a pattern together with its rests.
        offset = s.view.loopRangeEnd - s.view.loopRangeStart;
    }
    else
    {
        double earliest = copies.front().startBeat, latest = copies.front().startBeat + copies.front().lengthBeats;
        for (const auto& n : copies)
        {
            earliest = std::min (earliest, n.startBeat);
            latest = std::max (latest, n.startBeat + n.lengthBeats);
        }
        // Without a range the copies follow directly: notes covering 1 to 4 move by 3, so the
        // first copy starts at 4.
        offset = latest - earliest;
    }

    store.pushUndoSnapshot();
    addAndSelect (s, store, copies, offset);
    return synced();
}

KeyCommandResult switchTool (KeyboardCommandState& s, int tool)
{
    // Only a switch to the pencil records the tool being left; switches between other tools keep
    // the earlier value.
    if (tool == Tools::pencil)
        s.tools.previousTool = s.tools.currentTool;
    s.tools.currentTool = tool;
    return withAction (KeyRollAction::toolChanged);
}

KeyCommandResult zoomToFit (KeyboardCommandState& s, const NoteStore& store)
{
    const auto all = store.getNotes();
    if (all.empty())
        return used();

    // The limits start reversed, so the first note counted sets all four. If no note counts they
    // stay reversed, and the check after the loop returns without changing the view.
    double minStart = 1.0e300, maxEnd = -1.0e300;
    int lowest = INT_MAX, highest = INT_MIN;
    for (const auto& n : all)
    {
        if (! s.selection.noteIds.empty() && s.selection.noteIds.count (n.id) == 0)
            continue;
        minStart = std::min (minStart, n.startBeat);
        maxEnd = std::max (maxEnd, n.startBeat + n.lengthBeats);
        lowest = std::min (lowest, n.noteNumber);
        highest = std::max (highest, n.noteNumber);
        for (const auto& p : n.pitchPoints)
        {
            // Converting an infinite or NaN value to int is undefined, so such points are passed
            // over.
            if (! std::isfinite (p.value))
                continue;
            // Bends widen the range by whole rows: a point at +2.5 on note 60 counts up to 63. The
            // result is held within 0 to 127.
            lowest = std::min (lowest, std::max (0, n.noteNumber + (int) std::floor (p.value)));
            highest = std::max (highest, std::min (127, n.noteNumber + (int) std::ceil (p.value)));
        }
    }

    // Written as a negation so that a NaN extent is refused too.
    if (! (maxEnd > minStart) || highest < lowest)
        return used();

    auto& v = s.view;
    // Leaves a beat on either side: notes from 4 to 12 in a total of 64 give 64 / 10 = 6.4, and
    // the scroll starts at 3.
    v.horizontalZoom = (float) juce::jlimit (0.1, 64.0, v.totalBeats / (maxEnd - minStart + 2.0));
    // Leaves two rows above and below: notes 60 to 67 need 8 rows, and 12 are shown. Row 0 is note
    // 127, so note 67 is row 60 and the scroll starts at 58.
    v.verticalZoom = (float) juce::jlimit (1.0, 32.0, 128.0 / (highest - lowest + 5));
    v.scrollBeat = (float) std::max (0.0, minStart - 1.0);
    const float visibleRows = 128.0f / v.verticalZoom;
    v.scrollRow = juce::jlimit (0.0f, std::max (0.0f, 128.0f - visibleRows), (float) (125 - highest));
    return used();
}

// Tries the most specific selection first: points of the open expression lane, then pitch points
// with the Point tool, then whole notes.
KeyCommandResult deleteSelection (KeyboardCommandState& s, NoteStore& store, const KeyCommandEnv& env)
{
    auto& lane = s.lane;
    if (laneIsExpression (lane) && ! lane.selectedPointKeys.empty())
    {
        if (const auto shown = store.findNote (lane.selectedPointsNoteId))
        {
            const auto kind = laneExpressionKind (lane.kind);
            // The points as the document keeps them: one only a preview showed is not there to
            // delete once the preview is cancelled.
            const auto indices = env.settlePreviewsOfLanePoints
                                   ? env.settlePreviewsOfLanePoints (lane.selectedPointsNoteId, kind, lane.selectedPointKeys)
                                   : selectedCurvePoints (shown->expressionPoints (kind), lane.selectedPointKeys);
            // Looked up again because closing a preview may have removed the note that `shown`
            // points to.
            const auto note = store.findNote (lane.selectedPointsNoteId);
            if (note == nullptr || indices.empty())
            {
                // Nothing is left to delete, so no undo step is taken, but the notes are synced
                // because a preview may have been withdrawn.
                lane.selectedPointKeys.clear();
                lane.selectedPointsNoteId = -1;
                return synced();
            }
            auto curve = note->expressionPoints (kind);
            if (curve.size() > 2)
            {
                store.pushUndoSnapshot();
                // Goes from the back, so that an erase does not shift the indices still to come;
                // this relies on their ascending order. The size is tested at each erase, so two
                // points remain even when all were selected.
                for (auto it = indices.rbegin(); it != indices.rend(); ++it)
                    if (curve.size() > 2 && *it >= 0 && *it < (int) curve.size())
                        curve.erase (curve.begin() + *it);
                store.setExpressionPoints (lane.selectedPointsNoteId, kind, curve);
                lane.selectedPointKeys.clear();
                lane.selectedPointsNoteId = -1;
                return synced();
            }
        }
    }

    auto& sel = s.selection;
    if (s.tools.currentTool == Tools::point && ! sel.pointKeys.empty())
    {
        const auto points = settlePointsBeforeEditing (env, sel.pointKeys);
        if (points.empty())
            return synced();
        // One undo step for the whole deletion.
        store.pushUndoSnapshot();
        // The set is ordered by note and then by index, so going backwards deletes a note's higher
        // indices first: with 1 and 3 selected, removing 3 leaves 1 valid.
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            store.deletePitchPoint (it->first, it->second);
        sel.pointKeys.clear();
        return synced();
    }

    const auto targets = targetsOrFocused (sel);
    if (targets.empty())
        return used();

    settleBeforeEditing (env, { targets.begin(), targets.end() });
    // Asked after the previews closed. If the targets existed only in a preview, no empty undo
    // step is left behind.
    const bool anyExists = std::any_of (targets.begin(), targets.end(),
                                        [&] (int id) { return store.findNote (id) != nullptr; });
    if (anyExists)
        store.pushUndoSnapshot();
    for (int id : targets)
        store.removeNote (id);

    sel.noteIds.clear();
    sel.focusedNoteId = -1;
    sel.pointKeys.clear();
    return synced();
}

// Moves selected pitch points by `step` in value when the Point tool has any, else whole notes by
// `step` rows. The table passes 1 or 12, negative for down.
KeyCommandResult nudge (KeyboardCommandState& s, NoteStore& store, int step, const KeyCommandEnv& env)
{
    auto& sel = s.selection;
    if (s.tools.currentTool == Tools::point && ! sel.pointKeys.empty())
    {
        const auto points = settlePointsBeforeEditing (env, sel.pointKeys);
        if (points.empty())
            return synced();
        store.pushUndoSnapshot();
        // Reads from a list fetched before the moves, so the loop does not walk data that
        // movePitchPoint is changing.
        const auto notes = store.getNotes();
        for (const auto& [id, index] : points)
            for (const auto& n : notes)
                if (n.id == id && index >= 0 && index < (int) n.pitchPoints.size())
                {
                    const auto& p = n.pitchPoints[(size_t) index];
                    store.movePitchPoint (id, index, p.time, p.value + step);
                }
        return synced();
    }

    std::set<int> targets = sel.noteIds;
    if (sel.focusedNoteId >= 0)
        targets.insert (sel.focusedNoteId);

    // With nothing selected every note moves.
    std::set<int> moved = targets;
    if (moved.empty())
        for (const auto& n : store.snapshot()->notes)
            moved.insert (n->id);
    settleBeforeEditing (env, moved);

    // The moves are collected first and carried out only once they have all passed the range
    // check. With +12, a note at 120 would reach 132, so the whole group stays and no undo step is
    // taken.
    std::vector<std::pair<int, NoteData>> moves;
    for (const auto& n : store.getNotes())
        if (targets.empty() || targets.count (n.id) > 0)
        {
            if (n.noteNumber + step < 0 || n.noteNumber + step > 127)
                return used(); // one would leave the range: nothing moves
            moves.push_back ({ n.id, n });
        }

    if (moves.empty())
        return used();

    store.pushUndoSnapshot();
    for (const auto& [id, n] : moves)
        store.moveNote (id, n.noteNumber + step, n.startBeat);
    return synced();
}

// Prepares the pitch LFO dialog for one note. With openOnly it works only on a curve that already
// has two points; otherwise the dialog may add the missing ends itself.
KeyCommandResult lfoCommand (KeyboardCommandState& s, NoteStore& store, bool openOnly)
{
    auto& sel = s.selection;
    // The focused note becomes a real selection and stays selected afterwards.
    if (sel.noteIds.empty() && sel.focusedNoteId >= 0)
        sel.noteIds.insert (sel.focusedNoteId);
    if (sel.noteIds.empty())
        return used();

    // The set is ordered, so with several notes selected the dialog opens for the one with the
    // lowest id.
    const int id = *sel.noteIds.begin();
    auto note = store.findNote (id);
    if (note == nullptr)
        return used();

    auto result = used();
    if (openOnly && note->pitchPoints.size() < 2)
        return result;
    // The dialog adds the end points a curve of fewer than two lacks, with its preview; the range
    // counts the points with them.
    result.lfoAddsEnds = ! openOnly;

    const int count = (int) withLfoEndPoints (note->pitchPoints).size();
    // The range starts as the whole curve, counted with the end points the dialog would add.
    int from = 0, to = count - 1;

    std::vector<int> chosen;
    for (const auto& [noteId, index] : selectedPitchPoints (store, sel.pointKeys))
        if (noteId == id)
            chosen.push_back (index);
    // Exactly two selected points of this note narrow the range, in whichever order they come:
    // indices 5 and 2 give 2 to 5. Any other count leaves the whole curve.
    if (! openOnly && chosen.size() == 2 && note->pitchPoints.size() >= 2)
    {
        from = std::min (chosen[0], chosen[1]);
        to = std::max (chosen[0], chosen[1]);
    }

    result.action = KeyRollAction::showPitchLfoDialog;
    result.lfoNoteId = id;
    result.lfoFromPoint = from;
    result.lfoToPoint = to;
    return result;
}

bool selectionNotEmpty (const KeyboardCommandState& s)
{
    return ! s.selection.noteIds.empty();
}

// Without a selection the press is still used, so it does not go on to another command or out to
// the caller.
KeyCommandResult withSelection (const KeyboardCommandState& s, KeyRollAction action)
{
    return selectionNotEmpty (s) ? withAction (action) : used();
}

KeyCommandResult run (const KeyCommandEntry& entry, KeyboardCommandState& s, KeyCommandEnv& env,
                      const juce::KeyPress& key)
{
    auto& store = env.store;
    auto& sel = s.selection;
    const auto pointToolWithPoints = [&s, &store, &sel]
    {
        // Counts the points that still resolve to one in the store, not the selected keys, so
        // stale keys cannot make up a pair.
        return s.tools.currentTool == Tools::point && selectedPitchPoints (store, sel.pointKeys).size() > 1;
    };

    switch (entry.command)
    {
        case KeyCommand::undo: return undoOrRedo (s, env, false);
        case KeyCommand::redo: return undoOrRedo (s, env, true);
        case KeyCommand::selectAll: return selectAll (s, store);
        case KeyCommand::quickRamp: return withSelection (s, KeyRollAction::applyQuickRamp);
        case KeyCommand::rampDialog: return withSelection (s, KeyRollAction::showRampDialog);
        case KeyCommand::simplify:
            if (sel.noteIds.empty() && sel.focusedNoteId < 0)
                return used();
            return withAction (s.lane.kind >= 1 && s.lane.kind <= 3 ? KeyRollAction::showSimplifyExpressionDialog
                                                                    : KeyRollAction::showSimplifyPitchDialog);
        case KeyCommand::normalise:
        {
            const auto targets = targetsOrFocused (sel);
            // Closing the previews may remove targets, so normalise gathers its own list
            // afterwards instead of taking this one.
            settleBeforeEditing (env, { targets.begin(), targets.end() });
            return normalise (s, store);
        }
        case KeyCommand::strum:
            // Until settings have been saved, the quick key opens the dialog, so there is
            // something to apply the next time. Chop works the same way.
            return withSelection (s, s.tools.strumSettingsSaved ? KeyRollAction::applyQuickStrum : KeyRollAction::showStrumDialog);
        case KeyCommand::strumDialog: return withSelection (s, KeyRollAction::showStrumDialog);
        case KeyCommand::chop:
            return withSelection (s, s.tools.chopSettingsSaved ? KeyRollAction::applyQuickChop : KeyRollAction::showChopDialog);
        case KeyCommand::chopDialog: return withSelection (s, KeyRollAction::showChopDialog);
        case KeyCommand::unison: return withSelection (s, KeyRollAction::showUnisonDialog);
        case KeyCommand::joinSelectedPoints:
            // Passing on lets the later join entry, which has the same shortcut, take the press
            // for whole notes.
            return pointToolWithPoints() ? withAction (KeyRollAction::joinSelectedPoints) : passOn();
        case KeyCommand::copy:
            if (laneCopyApplies (s))
            {
                // The preview closes before the copy, so the clipboard receives the document's
                // curve and not the previewed one.
                settleBeforeEditing (env, { s.lane.rangeNoteId });
                laneCopy (s, store);
            }
            else
            {
                settleBeforeEditing (env, s.selection.noteIds);
                copyNotes (s, store, env.noteClipboard);
            }
            return used();
        case KeyCommand::cut:
            settleBeforeEditing (env, s.selection.noteIds);
            return cut (s, store, env.noteClipboard);
        case KeyCommand::paste:
            // Pasting notes only adds new ones, so no preview has to close for it.
            if (! lanePasteApplies (s, store))
                return paste (s, store, env.noteClipboard);
            settleBeforeEditing (env, { sel.focusedNoteId });
            // Tested a second time because settling may have removed the focused note, which
            // lanePaste dereferences.
            return lanePasteApplies (s, store) ? lanePaste (s, store) : used();
        case KeyCommand::deselectAll: return deselectAll (s);
        case KeyCommand::duplicate:
            settleBeforeEditing (env, s.selection.noteIds);
            return duplicate (s, store);
        case KeyCommand::toolPoint: return switchTool (s, Tools::point);
        case KeyCommand::toolPencil: return switchTool (s, Tools::pencil);
        case KeyCommand::toolSelect: return switchTool (s, Tools::select);
        case KeyCommand::toolCut: return switchTool (s, Tools::cut);
        case KeyCommand::toolBrush: return switchTool (s, Tools::brush);
        case KeyCommand::toolStamp: return switchTool (s, Tools::stamp);
        case KeyCommand::toolPerform: return switchTool (s, Tools::perform);
        case KeyCommand::performWheel:
            if (s.tools.currentTool != Tools::perform)
                return passOn();
            // Cycles through 0, 1, 2 and 3 and back to 0. The value is reset, so an amount set for
            // one target does not carry over to the next.
            s.tools.performWheelTarget = (s.tools.performWheelTarget + 1) % 4;
            s.tools.performWheelValue = 0.0;
            return used();
        case KeyCommand::toggleHelp:
            // In practice this opens the panel: while it is visible, handleKeyboardCommand sends
            // the keys to bindingPanelKey and never reaches this case. The search, category and
            // scroll start afresh.
            env.bindingPanel.keyBindingPanelVisible = ! env.bindingPanel.keyBindingPanelVisible;
            env.bindingPanel.keyBindingSearch = {};
            env.bindingPanel.keyBindingCategory = 0;
            env.bindingPanel.keyBindingScroll = 0.0f;
            return used();
        case KeyCommand::cycleFollow:
            if (s.view.followMode != 0)
            {
                s.view.followMode = 0;
                // Any mode other than 0 switches off, and the followed note is forgotten so that
                // the next start does not resume with it.
                s.view.followedNoteId = -1;
            }
            else
            {
                s.view.followMode = 1;
            }
            return used();
        case KeyCommand::zoomToFit: return zoomToFit (s, store);
        case KeyCommand::space:
            // The key itself is handed over because the trigger accepts any modifiers, which
            // leaves telling them apart to the callback.
            if (env.spaceKey)
                env.spaceKey (key);
            return used (false);
        case KeyCommand::deleteSelection: return deleteSelection (s, store, env);
        case KeyCommand::nudge: return nudge (s, store, entry.amount, env);
        case KeyCommand::join:
            if (pointToolWithPoints())
                return withAction (KeyRollAction::joinSelectedPoints);
            return sel.noteIds.size() > 1 ? withAction (KeyRollAction::joinNotes) : used();
        case KeyCommand::joinSettings: return withAction (KeyRollAction::showJoinSettingsDialog);
        case KeyCommand::lfo:
            if (! s.tools.lfoSettingsSaved)
                return lfoCommand (s, store, false);
            // withSelection looks only at the selection, so a merely focused note has to be added
            // before it is asked.
            if (sel.noteIds.empty() && sel.focusedNoteId >= 0)
                sel.noteIds.insert (sel.focusedNoteId);
            return withSelection (s, KeyRollAction::applyQuickLfo);
        case KeyCommand::lfoDialog: return lfoCommand (s, store, false);
        case KeyCommand::openLfoDialog: return lfoCommand (s, store, true);
        case KeyCommand::toggleOscilloscope: return withAction (KeyRollAction::toggleOscilloscope);
        case KeyCommand::toggleReveal:
            s.view.revealMode = ! s.view.revealMode;
            return used();
        case KeyCommand::toggleNoteRunner:
            s.view.showNoteRunner = ! s.view.showNoteRunner;
            // The reset is requested when switching off as well as on, so the runner does not
            // resume from old state.
            return withAction (KeyRollAction::resetNoteRunner);
    }
    return passOn();
}
} // namespace

// Every press is reported as used while a name is typed, so letters do not set off tool shortcuts
// and Backspace does not delete notes.
KeyCommandResult designNamingKey (const juce::KeyPress& key, NoteDesignEditorState& design)
{
    constexpr int longestName = 20;
    const auto c = key.getTextCharacter();

    if (isEscape (key))
    {
        design.namingDesign = false;
        design.designNameInput = {};
        return used();
    }

    if (isKey (key, juce::KeyPress::returnKey))
    {
        NoteDesignEditor::commitNewDesign (design);
        return used();
    }

    if (isBackspace (key))
    {
        design.designNameInput = design.designNameInput.dropLastCharacters (1);
        return used();
    }

    // Takes printable ASCII up to 20 characters; further characters are swallowed without effect.
    if (c >= 32 && c <= 126 && design.designNameInput.length() < longestName)
        design.designNameInput += juce::String::charToString (c);
    return used();
}

bool undoOrRedoDocument (NoteStore& store, bool redo, const std::function<void()>& cancelDialogs)
{
    // A lambda because the answer is needed twice: before the dialogs close, to decide whether the
    // key does anything, and after, when the step may be gone. The function returns true even if
    // the cancel used it up.
    const auto possible = [&] { return redo ? store.canRedo() : store.canUndo(); };
    if (! possible())
        return false;

    if (cancelDialogs)
        cancelDialogs();
    // A cancel may have withdrawn the only step: it was the dialog's own.
    if (possible())
    {
        if (redo)
            store.redo();
        else
            store.undo();
    }
    return true;
}

void forgetMissingNotes (const NoteStore& store, std::set<int>& noteIds, int& focusedNoteId,
                         PitchPointKeys& points)
{
    // The ids are gathered once, so testing each selected note and point is a set lookup instead
    // of a walk through the notes.
    std::set<int> held;
    for (const auto& note : store.snapshot()->notes)
        held.insert (note->id);
    const auto gone = [&held] (int id) { return held.count (id) == 0; };

    // erase returns the next iterator, so the loop header must not advance as well.
    for (auto it = noteIds.begin(); it != noteIds.end();)
        it = gone (*it) ? noteIds.erase (it) : std::next (it);
    for (auto it = points.begin(); it != points.end();)
        it = gone (it->first) ? points.erase (it) : std::next (it);
    if (focusedNoteId >= 0 && gone (focusedNoteId))
        focusedNoteId = -1;
}

const std::vector<KeyCommandEntry>& keyCommandTable()
{
    using C = KeyCommand;
    namespace S = ShortcutCommand;
    // The order matters: the first matching entry whose result is used takes the press.
    // joinSelectedPoints must stay before join, as both answer to quickJoin and the first passes
    // on when there are not enough points.
    static const std::vector<KeyCommandEntry> table {
        { C::undo, fixed ('Z', ctrl) },
        { C::redo, fixed ('Z', ctrl | shift) },
        { C::redo, fixed ('Y', ctrl) },
        { C::selectAll, fixed ('A', ctrl) },
        { C::quickRamp, shortcut (S::quickRamp) },
        { C::rampDialog, shortcutCtrl (S::quickRamp) },
        { C::simplify, fixed ('Q', ctrl) },
        { C::normalise, text ('n', 'n') },
        { C::strum, shortcut (S::strum) },
        { C::strumDialog, shortcutCtrl (S::strum) },
        { C::chop, shortcut (S::chop) },
        { C::chopDialog, shortcutCtrl (S::chop) },
        { C::unison, shortcut (S::unison) },
        { C::joinSelectedPoints, shortcut (S::quickJoin) },
        { C::copy, fixed ('C', ctrl) },
        { C::cut, fixed ('X', ctrl) },
        { C::paste, fixed ('V', ctrl) },
        { C::deselectAll, fixed ('D', ctrl) },
        { C::duplicate, fixed ('B', ctrl) },
        { C::toolPoint, shortcut (S::toolPoint) },
        { C::toolPencil, shortcut (S::toolPencil) },
        { C::toolSelect, shortcut (S::toolSelect) },
        { C::toolCut, shortcut (S::toolCut) },
        { C::toolBrush, shortcut (S::toolBrush) },
        { C::toolStamp, shortcut (S::toolStamp) },
        { C::toolPerform, shortcut (S::toolPerform) },
        { C::performWheel, text ('w', 'W') },
        { C::toggleHelp, shortcut (S::toggleHelp) },
        { C::cycleFollow, shortcut (S::cycleFollow) },
        { C::zoomToFit, shortcut (S::zoomToFit) },
        { C::space, anyMods (juce::KeyPress::spaceKey) },
        { C::deleteSelection, anyMods (juce::KeyPress::deleteKey) },
        { C::deleteSelection, anyMods (juce::KeyPress::backspaceKey) },
        { C::nudge, fixed (juce::KeyPress::upKey, ctrl), 12 },
        { C::nudge, fixed (juce::KeyPress::upKey, shift), 1 },
        { C::nudge, fixed (juce::KeyPress::downKey, ctrl), -12 },
        { C::nudge, fixed (juce::KeyPress::downKey, shift), -1 },
        { C::join, shortcut (S::quickJoin) },
        { C::joinSettings, shortcutCtrl (S::quickJoin) },
        { C::lfo, shortcut (S::quickLFO) },
        { C::lfoDialog, shortcutCtrl (S::quickLFO) },
        { C::openLfoDialog, shortcut (S::openLFODialog) },
        { C::toggleOscilloscope, shortcut (S::toggleOscilloscope) },
        { C::toggleReveal, shortcut (S::toggleReveal) },
        { C::toggleNoteRunner, fixed ('R', ctrl | shift) },
    };
    return table;
}

bool keyTriggerMatches (const KeyTrigger& trigger, const juce::KeyPress& key, const ShortcutManager& shortcuts)
{
    const int mods = heldModifiers (key);

    switch (trigger.kind)
    {
        case KeyTrigger::Kind::fixedKey:
            // Modifiers are compared exactly, which keeps undo on Ctrl+Z apart from redo on
            // Ctrl+Shift+Z.
            return isKey (key, trigger.keyCode) && (trigger.anyModifiers || mods == trigger.modifiers);

        case KeyTrigger::Kind::text:
        {
            const auto c = key.getTextCharacter();
            // Shift is allowed, since it is how an upper-case letter is typed, but Ctrl is
            // refused. The zero test keeps a press without a character from matching an unset
            // text.
            return (mods & ctrl) == 0 && c != 0 && (c == trigger.text1 || c == trigger.text2);
        }

        case KeyTrigger::Kind::shortcut:
            return shortcuts.matches (trigger.shortcutId, key);

        case KeyTrigger::Kind::shortcutWithCtrl:
        {
            const int bound = shortcuts.getBinding (trigger.shortcutId).key;
            // A binding without a key is 0 and never matches. Ctrl has to be the only modifier
            // held.
            return bound != 0 && mods == ctrl && isKey (key, normaliseKeyCode (bound));
        }
    }
    return false;
}

KeyCommandResult handleKeyboardCommand (const juce::KeyPress& key, KeyboardCommandState& s, KeyCommandEnv& env)
{
    // The open panel takes the press whatever it answers, so keys it does not use cannot reach the
    // notes behind it.
    if (env.bindingPanel.keyBindingPanelVisible)
        return bindingPanelKey (key, env);

    if (env.design.noteDesignEditorOpen && env.design.namingDesign)
        return designNamingKey (key, env.design);

    // Escape does one thing per press, in this order: drop a recording take, close the design
    // panel, close the camera panel, stop all sound.
    if (isEscape (key))
    {
        const auto stopAllSound = [&env]
        {
            // Without a link nothing can be stopped, so Escape stays unused here and goes on to
            // the handlers below.
            if (env.link == nullptr)
                return false;
            env.link->requestPanic();
            // The panic ends the preview notes too, so the record of them has to go as well.
            if (env.forgetSoundingPreviews)
                env.forgetSoundingPreviews();
            return true;
        };

        // A take that records is what Escape cancels first; its note stops sounding with it.
        if (env.dropPerformTake && env.dropPerformTake())
        {
            // The result is ignored: dropping the take already used the press, with or without a
            // link.
            stopAllSound();
            return used();
        }
        if (s.designPanelVisible)
        {
            s.designPanelVisible = false;
            return used();
        }
        if (s.cameraSettingsPanelVisible)
        {
            s.cameraSettingsPanelVisible = false;
            return used();
        }
        if (stopAllSound())
            return used();
    }

    // Comes before the table, so a key the computer keyboard accepts plays its note instead of
    // running the shortcut on the same key.
    if (env.computerKeyboard)
    {
        bool changed = false;
        if (env.computerKeyboard (key, changed))
            return used (changed);
    }

    for (const auto& entry : keyCommandTable())
    {
        if (! keyTriggerMatches (entry.trigger, key, env.shortcuts))
            continue;

        auto result = run (entry, s, env, key);
        // An unused result does not end the search, which is how two entries can share a trigger
        // and divide its cases between them.
        if (result.used)
            return result;
    }

    return passOn();
}

juce::String unboundKeyStatus (const juce::String& otherCommandName, juce::juce_wchar key)
{
    // For a command named Chop and the key c this reads: Unbound "Chop" (was C).
    return "Unbound \"" + otherCommandName + "\" (was " + juce::String::charToString (key).toUpperCase() + ")";
}
