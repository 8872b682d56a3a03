#pragma once

#include "engine/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// Reading a Standard MIDI File into plain notes for the Import and Merge commands.
//
// A note takes its key, position, length and note-on velocity from the file; channels, bends,
// controllers and aftertouch are left behind, so the notes get the default release velocity
// and expression curves. Positions come from the file's ticks per quarter note, so notes after
// a tempo change stay on their quarter-note grid. SMPTE-timed files have no quarter notes; they
// are read through seconds at the first tempo of the first track (120 BPM without one).

struct MidiImportResult
{
    NoteList notes;         // in the order in which the notes ended, track by track
    juce::String error;     // empty when the file could be read
    bool truncated = false; // notes beyond maxNotes were left out
};

namespace MidiImportLimits
{
constexpr size_t maxFileBytes = 200u * 1024u * 1024u; // the framework's own reading limit
constexpr size_t maxNotes = 100000;
} // namespace MidiImportLimits

// The length of one of a parsed file's ticks in beats, from its division word: one over its
// ticks per quarter note, or for SMPTE timing the tick's seconds at the first tempo of the first
// track (120 BPM without one). Nothing when the division is unusable.
std::optional<double> midiBeatsPerTick (const juce::MidiFile& file);

// Notes of a parsed file whose event times are still in ticks, timed by the file's division
// word (ticks per quarter note, or negative for SMPTE). A note struck again in its own track
// before its note-off ends where it is struck again. A note shorter than 0.01 beat, one of no
// length included, gets 0.25 beat; so does a note struck at the tick of a note-off that found
// no note of its key open, when nothing else ends it (the framework's reader puts the note-offs
// of a tick before its note-ons, so that is how a note of no length arrives).
MidiImportResult readMidiNotes (const juce::MidiFile& file);

// Parses Standard MIDI File bytes and reads their notes.
MidiImportResult readMidiNotes (const void* data, size_t numBytes);

MidiImportResult readMidiNotesFromFile (const juce::File& file);

// The Import and Merge commands' reader: ".mpe" (letter case ignored) as an MPE JSON note
// file, every other file as a Standard MIDI File. An empty list when nothing could be read;
// the reason, when there is one, goes to `error`. `truncated` is set when the file held more
// notes or curve points than the readers take, so that the rest was left out.
NoteList readNoteFile (const juce::File& file, juce::String* error = nullptr, bool* truncated = nullptr);

// What the user is told about a note file whose rest was left out (readNoteFile's `truncated`):
// the file's name and how much of such a file is read.
juce::String noteFileTruncatedMessage (const juce::File& file);
