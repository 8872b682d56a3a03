#pragma once

#include "pianoroll/interaction/PianoRollClock.h"
#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"

// The right button's two modes, as the preferences store them.
namespace RightClickMode
{
enum : int { contextMenu = 0, quickDelete = 1 };
}

// What the right-button press asks the piano roll to do now.
struct RightPressAction
{
    enum Kind { none, deleteNote, deletePoint, openNoteMenu, openPointMenu };
    Kind kind = none;
    int noteId = -1;
    int pointIndex = -1;
    juce::Point<float> position; // where the press was: the menus open there
};

// A right press on a note or pitch point, from the press to its release. In Quick Delete mode a
// release within 250 ms deletes and a longer hold opens the menu (whichever of the timer and the
// release sees it first, once); in Context Menu mode the release opens the menu unless the
// pointer moved more than 4 px, which turns the press into an erase drag.
class RightButtonPress
{
public:
    static constexpr double longPressMs = 250.0;
    static constexpr float menuDragLimit = 4.0f;

    explicit RightButtonPress (const PianoRollClock& c) : clock (c) {}

    void pressOnNote (int noteId, juce::Point<float> position, int rightClickMode);
    void pressOnPoint (int noteId, int pointIndex, juce::Point<float> position, int rightClickMode);

    // Every drag event, with the distance from the press.
    void drag (float distanceFromPress);

    // The timers' check (both the piano roll's and the editor's call it); opens a held menu once.
    RightPressAction tick();

    RightPressAction release();
    void reset();

    bool isPending() const noexcept { return notePending || pointPending || noteMenuPending || pointMenuPending; }

private:
    void arm (int noteId, int pointIndex, juce::Point<float> position, bool quickDelete);

    const PianoRollClock& clock;
    bool notePending = false, pointPending = false;  // quick delete, timing
    bool noteMenuPending = false, pointMenuPending = false; // context menu, opens at release
    int noteId = -1, pointIndex = -1;
    juce::Point<float> position;
    double pressMs = 0.0;
};

// Quick deletes, each one undo step. Deleting a curve's last point makes the note end at its new
// last point (at least 1/64 beat).
void quickDeleteNote (NoteStore& store, EditSelection& selection, int noteId);
void quickDeletePoint (NoteStore& store, EditSelection& selection, int noteId, int pointIndex);

// Right-button erase painting: one undo step for the whole stroke, taken at the first note it
// erases, and none when it erases nothing.
class EraseStroke
{
public:
    // Erases the note under the pointer (-1 none); true when one was erased. The stamp's quick
    // delete at the press keeps the selected pitch points of the other notes.
    bool eraseAt (NoteStore& store, EditSelection& selection, int noteId, bool clearSelectedPoints = true);
    void end() { undo.reset(); }

private:
    UndoOnce<NoteStore> undo;
};

// Holding a press on a bent note's body still: after 400 ms the press grabs the whole note
// instead of dragging the segment under it (the piano roll takes back anything the segment drag
// changed). A drag that bends the segment first ends the hold.
class HoldToGrab
{
public:
    static constexpr double holdMs = 400.0;

    explicit HoldToGrab (const PianoRollClock& c) : clock (c) {}

    void arm() { active = true; pressMs = clock.nowMs(); }
    void cancel() { active = false; }       // a drag or release before the hold completes
    bool isActive() const noexcept { return active; }

    // The editor timer's check: true once, on the tick that completes the hold.
    bool update();

private:
    const PianoRollClock& clock;
    bool active = false;
    double pressMs = 0.0;
};
