/*
 * Tells clicks, holds and drags apart by comparing the clock with the time of the press, and
 * carries out the deletes that follow. A right press sets one pending flag, which drag may cancel
 * and which tick or release turns into an action for the caller to perform. The delete functions
 * check that their target exists before they touch the undo history, then drop what they removed
 * from the selection.
 */
#include "pianoroll/interaction/DeferredGestures.h"

// The two choices, mode and target, pick exactly one of the four pending flags. An index of -1
// means the press is on the note itself.
void RightButtonPress::arm (int id, int index, juce::Point<float> pos, bool quickDelete)
{
    reset();
    noteId = id;
    pointIndex = index;
    position = pos;
    pressMs = clock.nowMs();
    const bool onPoint = index >= 0;
    notePending = quickDelete && ! onPoint;
    pointPending = quickDelete && onPoint;
    noteMenuPending = ! quickDelete && ! onPoint;
    pointMenuPending = ! quickDelete && onPoint;
}

void RightButtonPress::pressOnNote (int id, juce::Point<float> pos, int mode)
{
    arm (id, -1, pos, mode == RightClickMode::quickDelete);
}

void RightButtonPress::pressOnPoint (int id, int index, juce::Point<float> pos, int mode)
{
    // A negative index would make arm treat the press as one on the note, so it is raised to 0.
    arm (id, std::max (0, index), pos, mode == RightClickMode::quickDelete);
}

void RightButtonPress::drag (float distance)
{
    if (distance <= menuDragLimit)
        return;
    // Moving turns a menu request into a drag; a quick-delete hold on a note stays armed.
    noteMenuPending = false;
    pointMenuPending = false;
    pointPending = false;
}

RightPressAction RightButtonPress::tick()
{
    RightPressAction a;
    a.noteId = noteId;
    a.pointIndex = pointIndex;
    a.position = position;
    const bool held = clock.nowMs() - pressMs >= longPressMs;

    if (notePending && held)
    {
        // Cleared before the action is returned, so neither the next tick nor the release opens
        // the menu again.
        notePending = false;
        a.kind = RightPressAction::openNoteMenu;
    }
    else if (pointPending && held)
    {
        pointPending = false;
        a.kind = RightPressAction::openPointMenu;
    }
    return a;
}

RightPressAction RightButtonPress::release()
{
    RightPressAction a;
    a.noteId = noteId;
    a.pointIndex = pointIndex;
    a.position = position;
    // Covers a hold that no tick has seen yet: a release at 249 ms deletes, one at 250 ms opens
    // the menu.
    const bool quick = clock.nowMs() - pressMs < longPressMs;

    if (notePending)
        a.kind = quick ? RightPressAction::deleteNote : RightPressAction::openNoteMenu;
    else if (pointPending)
        a.kind = quick ? RightPressAction::deletePoint : RightPressAction::openPointMenu;
    else if (pointMenuPending)
        a.kind = RightPressAction::openPointMenu;
    else if (noteMenuPending)
        a.kind = RightPressAction::openNoteMenu;

    reset();
    return a;
}

void RightButtonPress::reset()
{
    notePending = pointPending = noteMenuPending = pointMenuPending = false;
    noteId = pointIndex = -1;
}

void quickDeleteNote (NoteStore& store, EditSelection& selection, int noteId)
{
    if (store.findNote (noteId) == nullptr)
        return;
    store.pushUndoSnapshot();
    store.removeNote (noteId);
    if (selection.selectedNoteId == noteId)
        selection.selectedNoteId = -1;
    selection.selectedNoteIds.erase (noteId);
}

void quickDeletePoint (NoteStore& store, EditSelection& selection, int noteId, int pointIndex)
{
    const auto note = store.findNote (noteId);
    if (note == nullptr || pointIndex < 0 || pointIndex >= (int) note->pitchPoints.size())
        return;
    const bool wasLast = pointIndex == (int) note->pitchPoints.size() - 1;
    // The selection names points by key, not by index, and the key has to be read while the point
    // still exists.
    const uint32_t key = note->pitchPoints[(size_t) pointIndex].key;
    store.pushUndoSnapshot();
    store.deletePitchPoint (noteId, pointIndex);
    // Point times are fractions of the note's length: in a 2 beat note whose new last point is at
    // 0.75, the length becomes 1.5 beats. With no point left, this step is skipped.
    if (wasLast)
        if (const auto after = store.findNote (noteId); after != nullptr && ! after->pitchPoints.empty())
            store.resizeNote (noteId, std::max (1.0 / 64.0, after->lengthBeats * after->pitchPoints.back().time));
    selection.selectedPointKeys.erase ({ noteId, key });
}

bool EraseStroke::eraseAt (NoteStore& store, EditSelection& selection, int noteId, bool clearSelectedPoints)
{
    if (noteId < 0 || store.findNote (noteId) == nullptr)
        return false;
    undo.before (store);
    store.removeNote (noteId);
    if (selection.selectedNoteId == noteId)
        selection.selectedNoteId = -1;
    selection.selectedNoteIds.erase (noteId);
    auto& points = selection.selectedPointKeys;
    if (clearSelectedPoints)
        points.clear();
    else
        for (auto it = points.begin(); it != points.end();)
            it = it->first == noteId ? points.erase (it) : std::next (it);
    return true;
}

bool HoldToGrab::update()
{
    if (! active || clock.nowMs() - pressMs < holdMs)
        return false;
    // Disarmed as it fires, so later ticks return false until arm is called again.
    active = false;
    return true;
}
