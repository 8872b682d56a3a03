#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"

#include <functional>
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

// Puts the notes back with their own ids: a note of the same id is replaced where it stands,
// the others are appended in the given order.
void putBackNotes (SharedNoteList& notes, const NoteList& originals);

// Runs `edit` on a copy of the note with the id, which replaces it when `edit` returns true;
// false when there is no such note or nothing changed.
bool editNote (SharedNoteList& notes, int id, const std::function<bool (NoteData&)>& edit);
} // namespace PreviewReverts
