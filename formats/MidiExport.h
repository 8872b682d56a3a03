#pragma once

#include "engine/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// The plain MIDI file of the document that the piano roll writes for "Export MIDI" and for
// dragging the notes into the host: format 1, one track, 480 ticks per quarter note, every
// note on channel 1, no tempo. A note with a pitch curve becomes a chain of plain notes, one
// per run of equal rounded pitch sampled every 0.05 beat. Ghosted notes are left out.

constexpr int exportTicksPerQuarterNote = 480;

// The file name of the temporary export, kept so that a host sees the same name every time.
extern const char* const tempMidiExportFileName; // "Kestrelune_export.mid"

// beat x 480, truncated toward zero, kept inside the range a MIDI file can carry (negative and
// non-finite beats give tick 0).
int beatToExportTick (double beat) noexcept;

// The note-on and note-off events of all notes in time order, time stamps in ticks. At one tick
// the notes that end there let go first, then come the notes of no length (each note-on followed
// by its own note-off), then the notes that start there; within each of these the events keep
// the order in which the notes were made.
juce::MidiMessageSequence buildExportMidiSequence (const NoteList& notes);

// The sequence as the only track of a file at 480 ticks per quarter note.
juce::MidiFile buildExportMidiFile (const NoteList& notes);

// Writes the notes as a format-1 MIDI file to exactly `target`, through a hidden temporary
// file beside it that then replaces the target in one step.
juce::Result writeExportMidiFile (const NoteList& notes, const juce::File& target);

// The temporary export file inside the user's private temporary folder.
juce::Result getTempMidiExportFile (juce::File& file);

// Writes the notes into the temporary export file and returns its full path; an empty string
// when there are no notes (nothing is written then) or when the file could not be written
// (the reason goes to `error`).
juce::String exportNotesToTempMidiFile (const NoteList& notes, juce::String* error = nullptr);

// Copies the written export to the user's chosen target, replacing the target in one step;
// a target that is the export itself is left alone.
juce::Result saveMidiExportAs (const juce::File& exported, const juce::File& target);
