#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The piano roll's tool pictures, drawn in code: the status-line icons, the cursor pictures and
// the header's tool buttons. Each is made once and kept in the framework's image cache, so a
// second call costs a lookup.
//
// Glyphs are designed on a 24-unit square, the size of a mouse cursor, so a cursor's hot spot is
// a point of the design: the pencil's tip, the arrow's point, the blades' meeting point.
namespace ToolPictures
{
// The roll's tools, in the roll's own numbering.
enum Glyph : int { pencil = 0, point = 1, select = 2, cut = 3, brush = 4, stamp = 5, perform = 6, camera = 7 };

// A 64 x 64 light glyph with a dark rim on a transparent ground, for tools pencil to brush:
// the tool's status-line icon and the picture its cursor is scaled from. Stamp and perform
// have pictures of their own below; any other value gives an empty image.
juce::Image getToolPicture (int tool);

// The stamp's status-line icon: a rubber stamp, 49 x 55.
juce::Image getStampStatusPicture();

// The camera's status-line icon, 32 x 32: a white body, a lens in `lensColour` (the skin's
// header colour) ringed in half-transparent white, and the viewfinder bump on top. Made afresh
// on every call, since the colour follows the skin.
juce::Image makeCameraStatusPicture (juce::Colour lensColour);

// 64 x 64 pictures of the cursors that belong to no tool: the eraser, the grabbing hand (its
// fingertips at (24, 6)), the trim arrows (centred), and the stamp tool's arrow with a stamp.
juce::Image getEraseCursorPicture();
juce::Image getGrabCursorPicture();
juce::Image getTrimCursorPicture();
juce::Image getStampCursorPicture();
juce::Image getSelectCursorPicture();

// The move cursor's picture, 24 x 24: a white cross of arrows centred at (12, 12).
juce::Image makeMoveCursorPicture();

// The header's tool buttons, 35 x 32, for tools pencil (0) to perform (6): a lit plate for the
// current tool, the bare glyph for the others. Any other tool gives an empty image.
inline constexpr int toolButtonWidth = 35;
inline constexpr int toolButtonHeight = 32;
juce::Image getToolButtonPicture (int tool, bool active);

// A cursor from a picture scaled to 24 x 24 with high-quality resampling, the hot spot given
// in the 24-pixel image; the normal cursor when the picture is empty.
juce::MouseCursor makeCursor (const juce::Image& picture, int hotSpotX, int hotSpotY);
} // namespace ToolPictures
