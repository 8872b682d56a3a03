#pragma once

#include "engine/NoteStore.h"
#include "pianoroll/view/ImageOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Files dropped on the piano roll, taken in by kind: a picture becomes the tracing overlay (an
// animated GIF keeps its animation), an audio file is offered for a spectrogram scan, a MIDI or
// ".mpe" note file replaces the notes in one undo step. A picture wins over an audio file and
// an audio file over a note file, whatever their order in the drop. Every file goes through the
// same checked readers as the File menu's commands. Message thread only.

enum class DroppedFileKind
{
    other,
    picture, // .png .jpg .jpeg .bmp .gif
    audio,   // .wav .mp3 .ogg .flac .aiff .aif
    notes    // .mid .midi .mpe
};

// By the extension after the last ".", letter case ignored.
DroppedFileKind classifyDroppedFile (const juce::File& file);

// Whether a drag holds at least one file the piano roll takes.
bool isInterestedInDroppedFiles (const juce::StringArray& paths);

// What the drop handler reads of the piano roll.
struct FileDropView
{
    float scrollBeat = 0.0f; // the first visible beat: where a picture is anchored
    float horizontalZoom = 2.0f, verticalZoom = 5.12f;
    bool hasReferenceAudio = false; // audio files are passed over without one
};

struct FileDropResult
{
    enum class Taken
    {
        nothing,
        picture, // the overlay now shows the picture: repaint
        audio,   // ask the "Scan Audio" question about `audioFile` (AudioScanPrompt)
        notes    // the store's notes were replaced (one undo step)
    };

    Taken taken = Taken::nothing;
    juce::File audioFile;
    size_t notesTaken = 0;
    // What to tell the user: when nothing was taken but a dropped file could not be read, or
    // when a note file was taken only in part. Empty when there is nothing to say.
    juce::String messageTitle;
    juce::String message;
};

// Takes in the dropped files. A picture goes into the overlay (anchored at the first visible
// beat, fixed to the current zoom); only a note file touches the store: one undo snapshot, then
// the whole document replaced in one change. A file that cannot be read changes nothing.
FileDropResult handleFileDrop (const juce::StringArray& paths, NoteStore& store, ImageOverlayState& overlay,
                               const FileDropView& view);
