#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"
#include "pianoroll/view/PianoRollProcessorLink.h"

#include "engine/NoteStore.h"

#include <functional>
#include <map>

// The auditions that a press starts and a drag changes, all on channel 16.
struct Audition
{
    PianoRollProcessorLink* link = nullptr; // null: silent
    int dragPreviewNote = -1;
    int dragPreviewPitch = -1;
    int keyboardPreviewNote = -1;

    // Sounds `note` (velocity 80) with the pitch wheel at `pitchWheel` (centred unless given),
    // ending the one that sounded before.
    void start (int note, int pitchWheel = 8192);
    // Moves the sounding note to `note` when it differs.
    void moveTo (int note);

    // What every release does: ends the sounding notes, then All Sound Off and All Notes Off
    // on channel 16 whether or not anything sounded.
    void releaseAll();
};

// A pencil press on an empty row: a new note at the snapped beat with the last note length,
// selected and sounding; dragging moves it (Alt: sets its length); the release keeps the length
// for the next note. One undo step.
class NewNoteDrag
{
public:
    // False when the row still sounds there (the press is refused and nothing changes).
    bool press (NoteStore& store, const NoteList& notes, const RollViewValues& view, const PointerEvent& e,
                double defaultNoteLength, EditSelection& selection, Audition& audition);
    void drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e, Audition& audition);
    // Returns the new default note length (unchanged unless the length was dragged).
    double release (const NoteStore& store, double defaultNoteLength);

    bool isActive() const noexcept { return noteId >= 0; }

    // The note the press made; -1 before it and after the release.
    int noteId = -1;

private:
    bool lengthChanged = false;
};

// Dragging notes by their bodies: the pressed note, or the whole selection when it holds more
// than one note; Ctrl bends by the fraction of a semitone beyond the whole rows. The undo step is
// taken at the first change, so a click that moves nothing leaves no step.
// A Shift press on a note: a pitch point where it was pressed, unless the drag goes on to copy.
struct PendingShiftPoint
{
    bool set = false;
    int noteId = -1;
    double time = 0.0;      // 0..1 in the note
    double semitones = 0.0; // from the row centre, not rounded
};

class NoteMoveDrag
{
public:
    void press (const NoteList& notes, int noteId, juce::Point<float> pressPos, const EditSelection& selection);

    // Shift held at the press: the pressed note joins the selection, and once the pointer is
    // 5 px away the selection is copied (one undo step) and the copies move instead.
    void armShiftCopy (const NoteList& notes, EditSelection& selection, const PendingShiftPoint& point);

    void drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e, Audition& audition,
               EditSelection& selection);

    // The release: a Shift press that copied nothing adds its pitch point (one undo step);
    // `insertPitchPoint` adds it the piano roll's way. True when it added one.
    bool release (NoteStore& store, const std::function<void (int, double, double)>& insertPitchPoint);

    void end() { active = false; }
    bool isActive() const noexcept { return active; }

    // While the view scrolls under the drag, the press moves with the content by `shift` pixels,
    // so the notes keep up with the pointer.
    void shiftPress (juce::Point<float> shift) noexcept { pressPos += shift; }
    // A Shift press that has not yet copied anything (the pointer is still near the press).
    bool waitingToCopy() const noexcept { return duplicateArmed; }

    // Run before the Shift copy is made (the roll cancels the dialogs previewing the originals,
    // so that no copy carries a preview past its Cancel).
    BeforeCopy beforeCopy;

private:
    bool active = false;
    UndoOnce<NoteStore> undo;
    int noteId = -1;
    juce::Point<float> pressPos;
    PositionsAtPress positionsAtPress;
    double fineOffset = 0.0;
    bool duplicateArmed = false, duplicated = false;
    PendingShiftPoint shiftPoint;
    int firstPointRounded = 0; // the pressed note's first pitch point, rounded, for the audition
};
