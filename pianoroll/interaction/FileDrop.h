#pragma once

#include "engine/NoteStore.h"
#include "formats/GifDecoder.h"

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

// A dropped picture and the overlay settings it comes with: anchored at the first visible beat
// and note 60, unscaled, half opaque, fixed to the zoom at the time of the drop.
struct DroppedPicture
{
    juce::Image image;             // the still picture, or the first frame of an animation
    std::vector<GifFrame> frames;  // two or more for an animated GIF, else empty
    float anchorBeat = 0.0f;
    float anchorNote = 60.0f;
    float scaleW = 1.0f, scaleH = 1.0f;
    float opacity = 0.5f;
    float dropHorizontalZoom = 2.0f, dropVerticalZoom = 5.12f;
};

struct FileDropResult
{
    enum class Taken
    {
        nothing,
        picture, // show `picture` as the overlay (start its animation at frame 0)
        audio,   // ask the "Scan Audio" question about `audioFile` (AudioScanPrompt)
        notes    // the store's notes were replaced (one undo step)
    };

    Taken taken = Taken::nothing;
    DroppedPicture picture;
    juce::File audioFile;
    size_t notesTaken = 0;
    // When nothing was taken but a dropped file could not be read: what to tell the user.
    juce::String message;
};

// Takes in the dropped files. Only a note file touches the store: one undo snapshot, then the
// whole document replaced in one change. A file that cannot be read changes nothing.
FileDropResult handleFileDrop (const juce::StringArray& paths, NoteStore& store, const FileDropView& view);
