#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"

#include <functional>
#include <map>
#include <set>

// A dialog that previews in place leaves notes in the store that the user has not accepted. Its
// revert takes any state of the document's notes to what the dialog's Cancel would leave of it:
// it takes out what the preview put in and puts back what the dialog took or changed, on the
// captured notes that still exist, and leaves every other edit alone. It holds values only
// (never the dialog, the roll or the store), so a save on a host's thread may run it, and it
// replaces only the notes it changes, so unchanged notes stay shared.
using PreviewRevert = std::function<void (SharedNoteList& notes)>;

// Small steps that reverts are made of.
namespace PreviewReverts
{
// Takes out the notes with these ids.
void removeNotes (SharedNoteList& notes, const std::set<int>& ids);

// Runs `edit` on a copy of the note with the id, which replaces it when `edit` returns true;
// false when there is no such note or nothing changed.
bool editNote (SharedNoteList& notes, int id, const std::function<bool (NoteData&)>& edit);

// One note's own changes taken back: `kept` is the note as the document holds it, `written` as
// the preview left it and `current` as it is now. Each part of the note that the preview changed
// and nobody changed since goes back to `kept`; a part changed since (the user edited the
// previewed note) stays as it is now. A note moved in time since keeps the move: its span goes
// back to the kept length at the kept start shifted by the move.
NoteData takeBackChanges (const NoteData& current, const NoteData& kept, const NoteData& written);
} // namespace PreviewReverts

// Everything an open dialog's preview changed in the document, and its revert: the notes the
// preview added leave, the notes the dialog took out come back with their own ids (unless a note
// of that id is there), and each note changed in place gets back what the preview changed of it
// (PreviewReverts::takeBackChanges). Notes that are gone stay gone. A value: the dialog renews
// it at every preview and registers a copy with the store.
struct PreviewEdit
{
    struct Changed
    {
        NoteData kept;    // the note as the document holds it: what Cancel gives back
        NoteData written; // the note as the preview left it in the store
    };

    std::set<int> added;            // notes the preview put into the store
    NoteList takenOut;              // notes the dialog took out of the store
    std::map<int, Changed> changed; // notes the preview changed in place, by id

    bool empty() const noexcept { return added.empty() && takenOut.empty() && changed.empty(); }

    // The note as Cancel would leave it: itself when the preview did not change it.
    NoteData keptNote (const NoteData& current) const;

    // Cancel's change to any state of the notes.
    void revert (SharedNoteList& notes) const;

    // A revert holding a copy of this edit, for the store.
    PreviewRevert asRevert() const;
};
