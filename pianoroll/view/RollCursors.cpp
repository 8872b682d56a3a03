/*
 * Builds the roll's cursors and status icons once, then answers lookups from that set. A tool
 * number is first turned into a cursor kind, so tools and hover results share one switch. The tool
 * constants index both the pictures and the arrays, so their order must match.
 */
#include "pianoroll/view/RollCursors.h"

#include "ui/ThemeManager.h"
#include "ui/ToolPictures.h"

namespace
{
// The tools in the roll's numbering, which the pictures share.
using namespace ToolPictures;

// The hot spot of the grab picture's fingertips, (24, 6) of its 64 pixels, in the 24-pixel
// cursor; the default when the picture is missing.
juce::Point<int> grabHotSpot (const juce::Image& picture)
{
    if (! picture.isValid())
        return { 6, 2 };
    // Scales the fingertip from 64 pixels to the 24-pixel cursor: 24 * 24 / 64 is 9 and 6 * 24 /
    // 64 is 2.25, so a 64-pixel picture gives (9, 2). Adding 0.5 rounds to the nearest pixel. The
    // validity test above also prevents a division by zero.
    return { (int) (576.0 / picture.getWidth() + 0.5), (int) (144.0 / picture.getHeight() + 0.5) };
}
} // namespace

juce::MouseCursor RollCursors::forTool (int tool) const
{
    return cursorFor (toolCursorKind (tool));
}

juce::MouseCursor RollCursors::cursorFor (RollCursor kind) const
{
    switch (kind)
    {
        case RollCursor::pointingHand: return juce::MouseCursor::PointingHandCursor;
        case RollCursor::draggingHand: return juce::MouseCursor::DraggingHandCursor;
        case RollCursor::upDownResize: return juce::MouseCursor::UpDownResizeCursor;
        case RollCursor::crosshair: return juce::MouseCursor::CrosshairCursor;
        case RollCursor::pencil: return toolCursors[pencil];
        case RollCursor::point: return toolCursors[point];
        case RollCursor::select: return toolCursors[ToolPictures::select];
        case RollCursor::cut: return toolCursors[cut];
        case RollCursor::brush: return toolCursors[brush];
        case RollCursor::stamp: return toolCursors[stamp];
        case RollCursor::perform: return toolCursors[perform];
        case RollCursor::grab: return grabCursor;
        case RollCursor::trim: return trimCursor;
        case RollCursor::move: return moveCursor;
        case RollCursor::erase: return eraseCursor;
        // `keep` has no picture of its own; a caller that wants the present cursor left alone must
        // test for it before asking.
        case RollCursor::keep:
        case RollCursor::normal: break;
    }
    return juce::MouseCursor::NormalCursor;
}

RollCursors makeRollCursors()
{
    RollCursors c;

    // Relies on the tools from pencil to brush having consecutive numbers.
    for (int tool = pencil; tool <= brush; ++tool)
        c.statusIcons[(size_t) tool] = getToolPicture (tool);
    c.statusIcons[stamp] = getStampStatusPicture();
    c.statusIcons[perform] = {};
    // The skin's colour is read here once; a later skin change shows only after the set is built
    // again.
    c.statusIcons[camera] = makeCameraStatusPicture (juce::Colour (ThemeManager::getInstance().getCurrentSkin().header));

    // The two numbers are the hot spot, the pixel of the picture that counts as the pointer
    // position.
    c.toolCursors[pencil] = makeCursor (getToolPicture (pencil), 3, 3);
    c.toolCursors[point] = makeCursor (getToolPicture (point), 4, 4);
    c.toolCursors[ToolPictures::select] = makeCursor (getSelectCursorPicture(), 3, 0);
    c.toolCursors[cut] = makeCursor (getToolPicture (cut), 2, 4);
    c.toolCursors[brush] = makeCursor (getToolPicture (brush), 10, 8);
    c.toolCursors[stamp] = makeCursor (getStampCursorPicture(), 3, 0);
    // Copies the brush's cursor, so it must come after that one is made.
    c.toolCursors[perform] = c.toolCursors[brush];

    c.eraseCursor = makeCursor (getEraseCursorPicture(), 9, 2);
    const auto grab = getGrabCursorPicture();
    const auto hotSpot = grabHotSpot (grab);
    c.grabCursor = makeCursor (grab, hotSpot.x, hotSpot.y);
    c.trimCursor = makeCursor (getTrimCursorPicture(), 12, 12);
    c.moveCursor = makeCursor (makeMoveCursorPicture(), 12, 12);
    return c;
}
