/*
 * Handles the pencil's mouse gestures on notes: drawing a new note, and moving or copying existing
 * ones, with a preview sounding on MIDI channel 16. A gesture runs as press, any number of drags,
 * then release. NewNoteDrag takes its undo snapshot at the press, since the note is created there,
 * while NoteMoveDrag waits until something really changes, so a plain click leaves no undo step.
 * Audition remembers the sounding preview note between calls, and releaseAll silences it.
 */
#include "pianoroll/interaction/PencilGestures.h"

#include "pianoroll/interaction/PitchCurveDrags.h"
#include "pianoroll/interaction/RollHitTesting.h"

#include <cmath>

void Audition::start (int note, int pitchWheel)
{
    if (link == nullptr)
        return;
    // One preview note sounds at a time, so the old one must end before its number is overwritten,
    // or nothing would remember to stop it.
    if (dragPreviewNote >= 0)
        link->queueUiMidiMessage (juce::MidiMessage::noteOff (16, dragPreviewNote, (juce::uint8) 0));
    dragPreviewNote = note;
    // The wheel goes first so that the note starts at its bend instead of jumping to it.
    link->queueUiMidiMessage (juce::MidiMessage::pitchWheel (16, pitchWheel));
    link->queueUiMidiMessage (juce::MidiMessage::noteOn (16, note, (juce::uint8) 80));
}

void Audition::moveTo (int note)
{
    // Drag events that stay in the same row don't strike the note again.
    if (link != nullptr && note != dragPreviewNote)
        start (note);
}

void Audition::releaseAll()
{
    if (link != nullptr)
    {
        if (keyboardPreviewNote >= 0)
            link->queueUiMidiMessage (juce::MidiMessage::noteOff (16, keyboardPreviewNote, (juce::uint8) 0));
        if (dragPreviewNote >= 0)
        {
            // The wheel returns to its centre, 8192, so the bend of this preview doesn't carry
            // over to the next note on the channel.
            link->queueUiMidiMessage (juce::MidiMessage::pitchWheel (16, 8192));
            link->queueUiMidiMessage (juce::MidiMessage::noteOff (16, dragPreviewNote, (juce::uint8) 0));
        }
        // Controllers 120 (all sound off) and 123 (all notes off) also end notes that the two
        // fields no longer track.
        link->queueUiMidiMessage (juce::MidiMessage::controllerEvent (16, 120, 0));
        link->queueUiMidiMessage (juce::MidiMessage::controllerEvent (16, 123, 0));
        keyboardPreviewNote = -1;
        dragPreviewNote = -1;
    }
    dragPreviewPitch = -1;
}

//==============================================================================
bool NewNoteDrag::press (NoteStore& store, const NoteList& notes, const RollViewValues& view, const PointerEvent& e,
                         double defaultNoteLength, EditSelection& selection, Audition& audition)
{
    // This part of the selection is cleared even when the press is then refused on an occupied
    // row; selectedNoteIds changes only once a note is made.
    selection.selectedNoteId = -1;
    selection.selectedPointKeys.clear();
    const double beat = std::max (0.0, view.snapBeat (view.xToBeat (e.position.x), e.isAlt()));
    const int pitch = view.snapNote (view.yToNote (e.position.y));
    if (isRowOccupiedAt (notes, pitch, beat))
        return false;

    // Taken after the refusal above and before the note exists: a refused press adds no undo step,
    // and undo removes the new note.
    store.pushUndoSnapshot();
    noteId = store.createNote (pitch, beat, std::max (0.125, defaultNoteLength));
    lengthChanged = false;
    selection.selectedNoteId = noteId;
    selection.selectedNoteIds = { noteId };
    audition.start (pitch);
    return true;
}

void NewNoteDrag::drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e, Audition& audition)
{
    const auto note = store.findNote (noteId);
    if (note == nullptr)
        return;

    // Alt turns the drag from moving the note into resizing it from its fixed start; Shift as well
    // frees the length from the grid. On a 1/4-beat grid, a pointer 0.1 beat past the start gives
    // max(0.25, 0.1) = 0.25. A pointer left of the start gives a negative length, which the lower
    // bounds catch.
    if (e.isAlt())
    {
        const bool free = e.isShift();
        const double beat = view.snapBeat (view.xToBeat (e.position.x), free);
        const double s = note->startBeat;
        const double length = free ? std::max (1.0 / 16.0, beat - s)
                                   : std::max (1.0 / 16.0, view.snapBeat (std::max (view.snapBeat (0.25, false), beat - s), false));
        store.resizeNote (noteId, length);
        lengthChanged = true;
        return;
    }

    const double beat = view.snapBeat (view.xToBeat (e.position.x), false);
    const int n = view.snapNote (view.yToNote (e.position.y));
    store.moveNote (noteId, n, std::max (0.0, beat));
    audition.moveTo (n);
}

double NewNoteDrag::release (const NoteStore& store, double defaultNoteLength)
{
    // Only a resize changes the default length; a moved note, or one no longer in the store, hands
    // back the old value. A note freely resized to 0.0625 beat keeps that length, but the next
    // default becomes 0.125.
    if (lengthChanged)
        if (const auto note = store.findNote (noteId))
            defaultNoteLength = std::max (0.125, note->lengthBeats);
    noteId = -1;
    lengthChanged = false;
    return defaultNoteLength;
}

//==============================================================================
void NoteMoveDrag::press (const NoteList& notes, int id, juce::Point<float> pos, const EditSelection& selection)
{
    active = true;
    undo.reset();
    noteId = id;
    pressPos = pos;
    fineOffset = 0.0;
    duplicateArmed = duplicated = false;
    shiftPoint = {};
    // Drags work from these recorded positions, not from where the last event left the notes, so
    // rounding and clamping don't build up.
    positionsAtPress.clear();
    firstPointRounded = 0;
    for (const auto& n : notes)
    {
        if (n.id == id)
        {
            positionsAtPress[n.id] = { n.noteNumber, n.startBeat };
            // Kept for the audition, which adds it to the row to get the pitch heard at the note's
            // start.
            if (! n.pitchPoints.empty())
                firstPointRounded = (int) std::round (n.pitchPoints.front().value);
        }
        else if (selection.selectedNoteIds.size() > 1 && selection.selectedNoteIds.count (n.id) > 0)
        {
            positionsAtPress[n.id] = { n.noteNumber, n.startBeat };
        }
    }
}

// Must follow press, which resets what is armed here. It leaves two outcomes open: a drag of 5
// pixels or more makes copies, and a release before that adds the pitch point.
void NoteMoveDrag::armShiftCopy (const NoteList& notes, EditSelection& selection, const PendingShiftPoint& point)
{
    if (! selection.isNoteSelected (noteId))
    {
        if (selection.selectedNoteId >= 0)
            selection.selectedNoteIds.insert (selection.selectedNoteId);
        selection.selectedNoteIds.insert (noteId);
    }
    selection.selectedNoteId = noteId;
    duplicateArmed = true;
    shiftPoint = point;
    // press records other notes only from a selection of several, so the positions are taken again
    // for the selection as it has now grown.
    for (const auto& n : notes)
        if (selection.selectedNoteIds.count (n.id) > 0)
            positionsAtPress[n.id] = { n.noteNumber, n.startBeat };
}

bool NoteMoveDrag::release (NoteStore& store, const std::function<void (int, double, double)>& insertPitchPoint)
{
    // A drag that made copies has cleared both shiftPoint and duplicateArmed, so a point is added
    // only when the pointer never went far enough. The note is looked up again because it may be
    // gone by now.
    const bool addPoint = active && shiftPoint.set && duplicateArmed && store.findNote (shiftPoint.noteId) != nullptr;
    if (addPoint)
    {
        store.pushUndoSnapshot();
        if (insertPitchPoint)
            insertPitchPoint (shiftPoint.noteId, shiftPoint.time, shiftPoint.semitones);
    }
    active = false;
    duplicateArmed = duplicated = false;
    shiftPoint = {};
    positionsAtPress.clear();
    return addPoint;
}

void NoteMoveDrag::drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e, Audition& audition,
                         EditSelection& selection)
{
    if (! active)
        return;

    if (duplicateArmed)
    {
        if (e.position.getDistanceFrom (pressPos) < 5.0f)
            return;
        // Snapshot before the copies are made, so that undo takes them away too.
        undo.before (store);
        const auto copyOf = copyDraggedNotes (store, positionsAtPress, selection, beforeCopy);
        // From here the drag follows the copy of the pressed note. If there is none, the id of -1
        // finds no position below and the drag does nothing.
        const auto pressedCopy = copyOf.find (noteId);
        noteId = pressedCopy != copyOf.end() ? pressedCopy->second : -1;
        selection.selectedNoteId = noteId;
        duplicateArmed = false;
        duplicated = true;
        shiftPoint = {};
    }

    const auto pressed = positionsAtPress.find (noteId);
    if (pressed == positionsAtPress.end())
        return;

    const double semitones = view.deltaYToSemitones (e.position.y - pressPos.y);
    int rows;
    double fraction = 0.0;
    if (e.isCtrl())
    {
        // Ctrl splits the movement into the nearest row and a remainder from -0.5 up to 0.5: 2.7
        // semitones become 3 rows and -0.3.
        rows = (int) std::floor (semitones + 0.5);
        fraction = semitones - rows;
    }
    else
    {
        rows = (int) std::round (semitones);
    }

    const double beats = view.deltaSnapped (pressed->second.second,
                                            (double) (e.position.x - pressPos.x) / view.pixelsPerBeat(), e.isAlt());
    // shiftPitchPoints adds to the curve, so only the change since the last event is passed: going
    // from 0.2 to 0.3 shifts by 0.1. Letting go of Ctrl makes the fraction 0, and the step takes
    // the earlier shift back.
    const double step = fraction - fineOffset;

    // Nothing moved yet: a click, or a wobble within the press row and grid step.
    if (! undo.taken && rows == 0 && std::abs (beats) < 1.0e-9 && std::abs (step) <= 0.0001)
        return;
    // Once the snapshot is taken, the exit above no longer applies, so dragging back to the press
    // position really returns the notes there.
    undo.before (store);

    for (const auto& [id, position] : positionsAtPress)
    {
        // The limit works per note: 126 and 120 moved up 5 rows reach 127 and 125 before snapping,
        // which narrows the interval. Dragging back restores it.
        const int number = view.snapNote (juce::jlimit (0, 127, position.first + rows));
        store.moveNote (id, number, std::max (0.0, position.second + beats));
        // Fresh copies move by whole rows and keep their curves as copied.
        if (! duplicated && std::abs (step) > 0.0001)
            store.shiftPitchPoints (id, step);
    }
    fineOffset = fraction;

    if (positionsAtPress.size() == 1 && audition.link != nullptr && audition.dragPreviewNote >= 0)
    {
        // The held preview note is bent, not struck again. With 60 sounding, a note pressed at 60,
        // moved up 2 rows and with a first point of 1 gives 63, a bend of 3 semitones, provided
        // snapping leaves row 62 alone.
        const int sounding = view.snapNote (juce::jlimit (0, 127, pressed->second.first + rows)) + firstPointRounded;
        audition.link->queueUiMidiMessage (juce::MidiMessage::pitchWheel (16, auditionBendValue (sounding - audition.dragPreviewNote)));
        audition.dragPreviewPitch = sounding;
    }
}
