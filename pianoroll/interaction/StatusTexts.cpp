#include "pianoroll/interaction/StatusTexts.h"

HintText maxPolyphonyHint()
{
    return { "Max polyphony reached (15 voices)", "Some notes may be cut off -- reduce overlapping notes at the playhead" };
}

HintText outputDisabledHint()
{
    return { "Output is disabled", "Right-click the loop bar to re-enable output" };
}

HintText pauseDawHint()
{
    return { "Pause the DAW to use plugin playback", "Drag the playhead to set a start location" };
}

bool fadeHintTick (bool& visible, float& alpha, float& phase) noexcept
{
    if (! visible)
        return false;
    phase += 0.4f;
    alpha -= hintFadePerTick;
    if (alpha <= 0.0f)
    {
        alpha = 0.0f;
        visible = false;
    }
    return true;
}

StatusLine toolStatusText (const ToolStatusInputs& in)
{
    enum { pencil, point, select, cut, brush, stamp, perform, camera };
    // Shortcut commands of the tools, in tool order (pencil, point, select, cut, brush, stamp).
    static const int commands[] = { 0, 1, 3, 4, 5, 6 };

    if (in.hoverText.isNotEmpty())
        return { in.hoverText, -1 };
    if (in.modeText.isNotEmpty())
        return { in.modeText, in.tool == point ? point : (in.tool == brush ? brush : pencil) };

    const bool quickDelete = in.rightClickMode == 1;
    auto keyed = [&in] (int tool, const juce::String& fragment)
    {
        const auto key = in.keyText ? in.keyText (commands[tool]).toUpperCase() : juce::String();
        return "(" + key + fragment;
    };

    switch (in.tool)
    {
        case pencil:
            return { keyed (pencil, quickDelete ? ") Pencil  |  LClick: Draw  |  Alt+Drag: Set length  |  Shift+Click: Place pts  |  RClick: Erase  |  Esc: Stop all notes"
                                                : ") Pencil  |  LClick: Draw  |  Alt+Drag: Set length  |  Shift+Click: Place pts  |  RDrag: Erase  |  Esc: Stop all notes"),
                     pencil };
        case point: return { keyed (point, ") Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  RClick: Menu"), point };
        case select: return { keyed (select, ") Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete"), select };
        case cut: return { keyed (cut, ") Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free"), cut };
        case brush: return { keyed (brush, ") Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify"), brush };
        case stamp:
        {
            auto text = keyed (stamp, ") Stamp  |  Click: Place  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Type [")
                      + in.stampFamilyName + " > " + in.stampChordName + "]  |  Shift: Inv";
            if (quickDelete)
                text << "  |  Hold RClick: Menu";
            return { text, stamp };
        }
        case perform:
        {
            if (in.performRecording)
            {
                juce::String text ("REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel");
                if (in.performWheelTarget != 0)
                    text << "  |  Wheel: " << (int) (in.performWheelValue * 100.0) << "%";
                return { text, perform };
            }
            static const char* const wheel[] = { "", "  |  Scroll: Pressure", "  |  Scroll: Slide", "  |  Scroll: Pan" };
            juce::String text ("Perform  |  Press Play, then click+drag to record sliding pitch");
            if (in.performWheelTarget >= 1 && in.performWheelTarget <= 3)
                text << wheel[in.performWheelTarget];
            return { text, perform };
        }
        case camera: return { "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete", camera };
        default:
            return { "(V) Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  Esc: Stop all notes", pencil };
    }
}
