#pragma once

#include "engine/NoteSequence.h"
#include "pianoroll/view/PianoRollGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

// What playback shows on the roll at one editor tick, besides what an edit or a gesture repaints
// itself: where the view stands once it has followed the transport, where the playhead is, the
// keys it lights, and the few things that can change with no one asking for a repaint.
struct PlaybackFrame
{
    bool playing = false;
    RollGeometry geometry;           // the view as the next paint will leave it
    double playPosition = 0.0;
    std::array<uint64_t, 2> litKeys {}; // the keyboard keys the notes at the playhead light
    uint64_t notesChangeCount = 0;   // the note store's change count
    uint64_t linkedChangeCount = 0;  // the instance registry's change count
    int overlayFrame = 0;            // the picture overlay's animation frame
    bool hostDisabled = false;
    bool movesEveryPaint = false;    // shake, reveal, the note runner or a recording: redrawn each tick
};

// Bit n set when a note that is not a ghost sounds note n at the position (start included, end
// not): the keys the keyboard column lights while playing.
std::array<uint64_t, 2> keysSoundingAt (NoteSequence notes, double position) noexcept;

// Where the roll must be repainted to go from showing `before` to showing `now`: nothing when
// neither the view, the notes nor the playhead moved; the playhead's old and new strips and the
// keyboard column when only the playhead moved; below the playback bar when the view moved;
// everything when anything else changed.
juce::RectangleList<int> playbackRepaintArea (const PlaybackFrame& before, const PlaybackFrame& now);
