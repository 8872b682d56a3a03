#pragma once

#include "pianoroll/interaction/RollHover.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The roll's mouse cursors and the status line's tool icons, built once when the roll is made.
// A picture that cannot be made gives the normal cursor or an empty icon, never a failure.
struct RollCursors
{
    std::array<juce::MouseCursor, 7> toolCursors; // pencil to perform; perform uses the brush's
    juce::MouseCursor eraseCursor, grabCursor, moveCursor, trimCursor;
    std::array<juce::Image, 8> statusIcons;       // pencil to camera; perform's is empty

    // The cursor that shows the current tool: its own for point to perform, the standard
    // crosshair for the camera, the pencil's for the pencil and any other value.
    juce::MouseCursor forTool (int tool) const;
    // The picture of a cursor kind; the normal cursor for `keep`.
    juce::MouseCursor cursorFor (RollCursor kind) const;
};

// Builds every cursor and icon; the camera's lens takes the current skin's header colour.
RollCursors makeRollCursors();
