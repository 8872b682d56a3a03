#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace juce { class MidiFile; }

// Notes and label taken from one audition message.
struct AuditionUpdate
{
    NoteList notes;
    juce::String name;
};

// Decodes one audition message: a JSON object of "type" "AUDITION_UPDATE" whose "payload"
// holds a base64 Standard MIDI File under "data" and a label under "name". Returns nothing
// when the message is malformed in any way or the file yields no notes.
std::optional<AuditionUpdate> decodeAuditionMessage (const juce::String& messageText);

// Reads a Standard MIDI File from memory and turns it into notes; an unreadable file or one
// without a track gives an empty list.
NoteList notesFromMidiFileBytes (const void* data, std::size_t numBytes);

// Turns the notes of every track into NoteData, timed in beats of the file's ticks per
// quarter note (960 for a frame-based file); tempo and velocities are not taken over.
NoteList notesFromMidiFile (const juce::MidiFile& file);
