#pragma once

#include "engine/NoteData.h"
#include "engine/NoteSequence.h"

#include <set>
#include <utility>

// What the piano roll tells its oscilloscope about the notes it may follow.

// The frequency in Hz of the note with this id at the playhead beat, its pitch curve included
// (taken at the clamped note time outside the note); 0 when no note has the id.
float noteFrequencyAtBeat (NoteSequence notes, int noteId, double playheadBeat);

// The note to follow as (id, note number): the last clicked note when it still exists, else the
// smallest selected id whose note exists, else (-1, -1).
std::pair<int, int> noteToFollow (NoteSequence notes, int selectedNoteId, const std::set<int>& selectedNoteIds);
