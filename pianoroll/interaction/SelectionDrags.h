#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"

#include <map>

// Moving the selection by whole grid steps and rows, copying it first when Shift was held at
// the press (once the pointer is 5 px away; the originals stay). One undo step, taken at the
// first change.
class SelectionMoveDrag
{
public:
    void press (const NoteList& notes, const EditSelection& selection, juce::Point<float> pressPos, bool shiftCopy);
    void drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e, EditSelection& selection);
    bool isActive() const noexcept { return active; }
    void end() { active = false; }
    // While the view scrolls under the drag, the press moves with the content by `shift` pixels,
    // so the notes keep up with the pointer.
    void shiftPress (juce::Point<float> shift) noexcept { pressPos += shift; }
    // A Shift press that has not yet copied anything (the pointer is still near the press).
    bool waitingToCopy() const noexcept { return duplicateArmed; }

    // Run before the Shift copy is made (as NoteMoveDrag::beforeCopy).
    BeforeCopy beforeCopy;

private:
    bool active = false, duplicateArmed = false;
    UndoOnce<NoteStore> undo;
    juce::Point<float> pressPos;
    PositionsAtPress positionsAtPress;
};

// The selection box's extent: beats across, fractional pitches up and down.
struct SelectionBox
{
    double minBeat = 0.0, maxBeat = 0.0, minPitch = 0.0, maxPitch = 0.0;
};

// Scaling the selection by one of the box's eight handles (0 top-left, clockwise to 7 left):
// times and pitches of every selected note are mapped from the box at the press to the new one.
// One undo step, taken at the first change.
class BoxScaleDrag
{
public:
    void press (const NoteList& notes, const EditSelection& selection, int handle, const SelectionBox& box);
    void drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e);
    bool isActive() const noexcept { return active; }
    void end() { active = false; }

private:
    bool active = false;
    UndoOnce<NoteStore> undo;
    int handle = -1;
    SelectionBox startBox;
    std::map<int, NoteData> notesAtPress;
};
