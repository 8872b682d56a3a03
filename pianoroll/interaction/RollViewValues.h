#pragma once

#include "pianoroll/view/PianoRollGeometry.h"
#include "pianoroll/view/RollState.h"
#include "pianoroll/view/ScaleDefinitions.h"

#include "engine/Curves.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

// The view values that the mouse gestures read: the component's size, zoom, scroll, grid and
// scale lock. The piano roll fills one from its own members before handing an event over, so
// the gestures stay plain functions of what is on screen.
struct RollViewValues : RollGeometry
{
    RollViewValues() noexcept
    {
        width = 1000;
        height = 640;
    }

    bool tripletGrid = false;
    bool scaleHighlight = false;
    bool scaleLock = false;
    int scaleRoot = 0;
    int scaleMode = 0;

    // The same view as the roll's geometry, for the roll's hit tests.
    RollGeometry geometry() const noexcept { return *this; }

    float rowCentre (int note) const noexcept { return noteToY (note) + rowHeight() * 0.5f; }

    // Alt frees the grid (callers pass it as `free`).
    double snapBeat (double beat, bool free) const noexcept
    {
        return free ? beat : snapBeatToSteps (beat, gridStepsPerBeat (pixelsPerBeat(), tripletGrid));
    }

    // Moves `beat` by `delta` so that it lands on the grid: snap(reference + delta) - reference.
    double deltaSnapped (double reference, double delta, bool free) const noexcept
    {
        return free ? delta : snapBeat (reference + delta, false) - reference;
    }

    bool scaleLocked() const noexcept { return scaleHighlight && scaleLock; }
    int snapNote (int note) const noexcept { return scaleLocked() ? snapToScale (note, scaleRoot, scaleMode) : note; }

    // A pitch offset from `noteNumber` moved onto the scale: rounded to the nearest whole
    // semitone (halves away from zero, for negative offsets too), then snapped. Every gesture
    // that scale-snaps an offset goes through here so they all round alike.
    double snapOffsetToScale (double offset, int noteNumber) const noexcept
    {
        if (! scaleLocked())
            return offset;
        return (double) (snapNote ((int) std::round (offset) + noteNumber) - noteNumber);
    }
};

// What is selected in the piano roll: the roll's own selection, which the gestures and menu
// actions edit in place.
using EditSelection = RollSelection;

// One undo snapshot for a whole gesture, taken just before its first change, so a gesture that
// changes nothing leaves no step.
template <typename Store>
struct UndoOnce
{
    bool taken = false;
    // The entry pushed, so that a gesture taken back can withdraw it.
    decltype (std::declval<Store&>().pushUndoSnapshot()) step {};

    void before (Store& store)
    {
        if (! taken)
        {
            step = store.pushUndoSnapshot();
            taken = true;
        }
    }
    void reset() noexcept
    {
        taken = false;
        step = {};
    }
};

// Where each dragged note was at the press: id -> (note number, start beat).
using PositionsAtPress = std::map<int, std::pair<int, double>>;

// Run with the ids of the notes about to be copied, before the copies are made.
using BeforeCopy = std::function<void (const std::set<int>& originals)>;

// Copies the dragged notes (the Shift copy): the copies take their originals' press positions
// and become the selection. Returns the copy of each original, by the original's id.
template <typename Store>
std::map<int, int> copyDraggedNotes (Store& store, PositionsAtPress& positions, EditSelection& selection,
                                     const BeforeCopy& beforeCopy = {})
{
    if (beforeCopy)
    {
        std::set<int> originals;
        for (const auto& entry : positions)
            originals.insert (entry.first);
        beforeCopy (originals);
    }

    PositionsAtPress copies;
    std::map<int, int> copyOf;
    for (const auto& [id, position] : positions)
        if (const auto original = store.findNote (id))
        {
            const int copy = store.addNote (*original);
            copies[copy] = position;
            copyOf[id] = copy;
        }
    positions = std::move (copies);
    selection.selectedNoteIds.clear();
    for (const auto& entry : positions)
        selection.selectedNoteIds.insert (entry.first);
    selection.selectedNoteId = selection.selectedNoteIds.empty() ? -1 : *selection.selectedNoteIds.begin();
    return copyOf;
}

// Finds a note by id in a list; null when it is not there.
inline const NoteData* findNoteIn (const NoteList& notes, int id) noexcept
{
    for (const auto& n : notes)
        if (n.id == id)
            return &n;
    return nullptr;
}
