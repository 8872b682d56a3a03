#pragma once

#include "pianoroll/interaction/PointerEvent.h"
#include "pianoroll/interaction/RollViewValues.h"

#include "engine/NoteStore.h"

#include <functional>
#include <map>

// Trimming notes by an edge: the start moves both edges (curves keep their beats), the end
// resizes. With two or more notes selected and the pressed one among them, all of them move by
// the same amount. Every step is made from the notes as the press found them, so a drag gives
// what one move to where it ends gives, however many pointer events it took; an edge back over
// the beat it was pressed on, or a note left at its pressed span, is the note as pressed. One
// undo step, taken at the first change: a click on an edge leaves none, and neither does a drag
// that left every note as it was.
class TrimDrag
{
public:
    // `pressX` is where the button went down, in the view as it is now.
    void press (NoteStore& store, const NoteList& notes, int noteId, bool fromStart, const EditSelection& selection,
                const RollViewValues& view, float pressX);
    void drag (NoteStore& store, const RollViewValues& view, const PointerEvent& e);

    // Gives the bent notes whose curve now ends short of the note an end point at the pitch
    // their curve holds there, lets an LFO dialog open on one follow it (`reanchorPitchLfos`), and
    // returns the next default note length.
    double release (NoteStore& store, const std::function<void (int)>& reanchorPitchLfos, double defaultNoteLength);

    bool isActive() const noexcept { return active; }
    int trimmedNoteId() const noexcept { return noteId; }
    bool trimsStart() const noexcept { return fromStart; }

private:
    // Every note the trim touched is, bit for bit, the note its press found.
    bool leftAsPressed (const NoteStore& store) const;

    bool active = false, fromStart = false;
    UndoOnce<NoteStore> undo;
    int noteId = -1;
    double pressBeat = 0.0;               // the beat under the press, which a scroll or zoom leaves
    uint64_t generation = 0;              // the document the press found
    std::map<int, NoteData> notesAtPress; // by id: the pressed note and the group trimmed with it
};
