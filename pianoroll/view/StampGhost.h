#pragma once

#include "pianoroll/interaction/StampPlacement.h"
#include "pianoroll/view/StampPanel.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

// The stamp tool's ghost: the chord a click (or the drag under way) would place, drawn under
// the pointer as translucent rectangles, with a small label naming the chord and the length.
// It draws from the same notes the placement creates.

// What the ghost reads of the piano roll, fed at every paint.
struct StampGhostView
{
    bool stampToolCurrent = false;
    bool editingNote = false;   // a stamp press that landed on a note is held
    float hoverX = -1.0f, hoverY = -1.0f;
    bool dragging = false;      // a stamp press on empty ground is held
    double dragStartBeat = 0.0;
    int dragRootNote = 60;
    double stampLength = 4.0;
    StampPanelSettings settings;

    juce::Rectangle<float> noteArea;
    float componentWidth = 0.0f;
    float rowHeight = 1.0f;
    float pixelsPerBeat = 1.0f;
    double scrollBeat = 0.0;
    std::function<float (int)> noteToY;
    std::function<int (float)> yToNote;
    std::function<double (float)> snappedBeatAt; // the grid-snapped beat under an x
    std::function<int (int)> snapNoteToScale;    // empty: notes stay as they are
    juce::Colour accent;
};

// What the ghost shows.
struct StampGhost
{
    int root = 60;
    double startBeat = 0.0, lengthBeats = 0.0;
    std::vector<StampNote> notes;
    juce::String hint, prefix, description;
};

// What the stamp panel's choice places (its length aside): the ghost and the release read it.
StampPlacementSettings stampPlacementOf (const StampPanelSettings&);

namespace StampGhostPainter
{
// The ghost for the view; nothing unless the stamp tool is current, no press on a note is held
// and the pointer lies right of the keyboard column and below the header.
std::optional<StampGhost> ghostFor (const StampGhostView&);

// Where the label box goes: right of the pointer, or left of it near the right edge; above it,
// or below it near the top.
juce::Rectangle<float> labelBounds (const StampGhost&, const StampGhostView&);

void paint (juce::Graphics&, const StampGhostView&);
} // namespace StampGhostPainter
