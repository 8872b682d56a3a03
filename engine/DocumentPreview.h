#pragma once

#include "engine/CurveSplice.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/NoteData.h"
#include "engine/NoteSequence.h"

#include <map>
#include <optional>
#include <set>

// A dialog that previews in place leaves notes in the store that the user has not accepted. What
// its preview changed is a value, PreviewEdit, from which the store builds the document as the
// dialog's Cancel would leave it, on any state of the notes: what the preview put in leaves, what
// it took out or changed comes back, on the notes that still exist, and every other edit stays.
// Values only (never the dialog, the roll or the store), so a save on a host's thread may run a
// revert, and a revert replaces only the notes it changes, so unchanged notes stay shared.

// Small steps that reverts are made of.
namespace PreviewReverts
{
// Takes out the notes with these ids.
void removeNotes (SharedNoteList& notes, const std::set<int>& ids);

// One note's own changes taken back: `kept` is the note as the document holds it, `written` as
// the preview left it and `current` as it is now. Each part of the note that the preview changed
// and nobody changed since goes back to `kept`; a part changed since (the user edited the
// previewed note) stays as it is now. Start and length go back each on its own: a note moved
// since keeps the move, a note resized since keeps its new length. A note's LFO regions go back
// one by one (an edited region found by its key), and an expression curve's edited flag only with
// its curve. With a splice, the curve it lies in gives back only the preview's own points when
// the user edited that curve beside them.
NoteData takeBackChanges (const NoteData& current, const NoteData& kept, const NoteData& written,
                          const CurveSplice* splice = nullptr);
} // namespace PreviewReverts

// Everything an open dialog's preview changed in the document: the notes it added, the notes it
// took out (they come back with their own ids unless a note of that id is there) and each note it
// changed in place (it gets back what the preview changed of it). Notes that are gone stay gone.
struct PreviewEdit
{
    struct Changed
    {
        NoteData kept;    // the note as the document holds it: what Cancel gives back
        NoteData written; // the note as the preview left it in the store
        std::optional<CurveSplice> splice; // an LFO's points in one of its curves
    };

    std::set<int> added;            // notes the preview put into the store
    NoteList takenOut;              // notes the dialog took out of the store
    std::map<int, Changed> changed; // notes the preview changed in place, by id

    bool empty() const noexcept { return added.empty() && takenOut.empty() && changed.empty(); }

    // The note as Cancel would leave it: itself when the preview did not change it.
    NoteData keptNote (const NoteData& current) const;

    // Cancel's change to any state of the notes.
    void revert (SharedNoteList& notes) const;

    // `older`, a preview opened before this one, was cancelled beneath it: what this one keeps
    // becomes what `older`'s Cancel left, so that taking this one back too gives the document as
    // if neither had opened. Only the notes this one holds move: the notes `older` added drop out
    // of it (nothing of them is left to give back), and the notes `older` took out stay out of it.
    // True when anything this preview holds changed.
    bool rebaseThrough (const PreviewEdit& older);

    // True when the preview changed this note in place (a note it only added is not counted).
    bool changesInPlace (int id) const { return changed.count (id) != 0; }
    // True when the preview changed this note in place or took it out.
    bool changesOrTakesOut (int id) const;
    // The ids of every note the preview added, changed in place or took out.
    std::set<int> noteIds() const;
};

// One step of a preview, which the store writes in one change together with the edit: every save
// and undo step sees both or neither.
struct PreviewStep
{
    std::set<int> removed; // notes taken out of the store
    NoteList written;      // written over the stored notes of their ids (ids no stored note has are skipped)
    NoteList added;        // put into the store: each gets its id here and its default curves
    PreviewEdit edit;      // the preview's whole edit after this step; the new notes' ids join `added`
    // What the step did to the written notes' curves, where the dialog knows it (a resample that
    // already holds what each LFO region plays leaves the regions as it wrote them).
    CurveChangeKind kind = CurveChangeKind::unsaid;
};
