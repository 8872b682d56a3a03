/*
 * Moves or scales the selected notes while the pointer drags. Each class records the notes at
 * `press`, and every `drag` computes the result from that record rather than from the store, so
 * repeated events do not add up rounding or clamping. `press` must come first, since `drag` does
 * nothing while inactive, and it also readies a new undo step.
 */
#include "pianoroll/interaction/SelectionDrags.h"

#include <cmath>

void SelectionMoveDrag::press (const NoteList& notes, const EditSelection& selection, juce::Point<float> p, bool shiftCopy)
{
    active = true;
    undo.reset();
    duplicateArmed = shiftCopy;
    pressPos = p;
    positionsAtPress.clear();
    for (const auto& n : notes)
        if (selection.selectedNoteIds.count (n.id) > 0)
            positionsAtPress[n.id] = { n.noteNumber, n.startBeat };
}

void SelectionMoveDrag::drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e, EditSelection& selection)
{
    if (! active)
        return;

    if (duplicateArmed)
    {
        if (e.position.getDistanceFrom (pressPos) < 5.0f)
            return;
        // The snapshot precedes the copies, so undoing removes them too. Afterwards
        // `positionsAtPress` holds the copies, and the code below moves those.
        undo.before (store);
        copyDraggedNotes (store, positionsAtPress, selection, beforeCopy);
        duplicateArmed = false;
    }

    // The distance is snapped, not the note: a step of 0.25 takes a note from 1.1 to 1.35.
    const double beats = view.snapBeat (view.xToBeat (e.position.x) - view.xToBeat (pressPos.x), e.isAlt());
    const int rows = view.yToNote (e.position.y) - view.yToNote (pressPos.y);
    // Once something has changed, a zero distance must still be applied to bring the notes back.
    if (! undo.taken && rows == 0 && std::abs (beats) < 1.0e-12)
        return;
    undo.before (store);
    for (const auto& [id, position] : positionsAtPress)
        store.moveNote (id, juce::jlimit (0, 127, position.first + rows), std::max (0.0, position.second + beats));
}

void BoxScaleDrag::press (const NoteList& notes, const EditSelection& selection, int h, const SelectionBox& box)
{
    active = true;
    undo.reset();
    handle = h;
    startBox = box;
    notesAtPress.clear();
    for (const auto& n : notes)
        if (selection.selectedNoteIds.count (n.id) > 0)
            notesAtPress[n.id] = n;
}

void BoxScaleDrag::drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e)
{
    if (! active || handle < 0 || handle > 7)
        return;

    const double W = startBox.maxBeat - startBox.minBeat, H = startBox.maxPitch - startBox.minPitch;
    const double b = view.snapBeat (view.xToBeat (e.position.x), e.isCtrl()); // Ctrl frees the time here
    // Inverts the row layout: at `scrollRow` 40 with 20 px rows, y 110 gives 127 - (2 + 40) = 85.
    const double p = 127.0 - ((e.position.y - 70.0f) / view.rowHeight() + view.scrollRow);

    // Corner handles match two of these tests, side handles one. The opposite edge stays put, and
    // the limits keep the box from turning over.
    auto box = startBox;
    if (handle == 0 || handle == 6 || handle == 7)
        box.minBeat = std::min (b, startBox.maxBeat - 1.0 / 64.0);
    if (handle >= 2 && handle <= 4)
        box.maxBeat = std::max (b, startBox.minBeat + 1.0 / 64.0);
    if (handle <= 2)
        box.maxPitch = std::max (p, startBox.minPitch + 1.0);
    if (handle >= 4 && handle <= 6)
        box.minPitch = std::min (p, startBox.maxPitch - 1.0);

    const double newW = std::max (0.25, box.maxBeat - box.minBeat);
    const double newH = std::max (1.0, box.maxPitch - box.minPitch);
    const double k = H > 0.001 ? newH / H : 1.0;

    undo.before (store);
    for (const auto& [id, n] : notesAtPress)
    {
        // In a box from 4 to 8, beat 6 is 0.5; widened to 4 to 12, it lands on 8. A box without
        // extent would divide by zero, hence the fallbacks.
        const double tx = W > 0.001 ? (n.startBeat - startBox.minBeat) / W : 0.0;
        const double ty = H > 0.001 ? (n.noteNumber - startBox.minPitch) / H : 0.5;
        store.moveNote (id, juce::jlimit (0, 127, (int) std::round (ty * newH + box.minPitch)), std::max (0.0, tx * newW + box.minBeat));
        store.setNoteLength (id, std::max (1.0 / 64.0, newW / std::max (0.001, W) * n.lengthBeats));
        // Bends grow with the box's height; point times stay as they are.
        if (std::abs (k - 1.0) > 0.001 && ! n.pitchPoints.empty())
        {
            auto points = n.pitchPoints;
            for (auto& pt : points)
            {
                pt.value *= k;
                pt.handleInY *= k;
                pt.handleOutY *= k;
            }
            store.setPitchPoints (id, points);
        }
    }
}
