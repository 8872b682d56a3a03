/*
 * Builds the wording for hint toasts, the status line, tool tooltips and the expression lane from
 * state the caller passes in. Nothing is kept between calls: the toast's fade lives in variables
 * the caller owns and hands to fadeHintTick by reference. Shortcut letters are looked up through
 * the caller's keyText at each call, so a rebound key shows the next time a text is built.
 * toolStatusText and toolDescription each hold their own mapping from tool to shortcut command,
 * and pencilHoverHint uses command 0 directly, so renumbering a command means changing all three.
 */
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

// Starting from an alpha of 1.0, the 182nd call is the one that hides the hint, since 181 steps
// take off 0.9955. Phase only grows here; it is neither wrapped nor reset.
bool fadeHintTick (bool& visible, float& alpha, float& phase) noexcept
{
    if (! visible)
        return false;
    phase += 0.4f;
    alpha -= hintFadePerTick;
    if (alpha <= 0.0f)
    {
        // Alpha is clamped so that no negative opacity reaches the caller. This last call still
        // returns true, which gives the caller one more repaint to clear the hint from the screen.
        alpha = 0.0f;
        visible = false;
    }
    return true;
}

// Picks the text by priority: hover text first, then mode text, then the tool's own line.
StatusLine toolStatusText (const ToolStatusInputs& in)
{
    // These values must match the numbering of in.tool, and the first six also index the commands
    // table below.
    enum { pencil, point, selecting, cut, brush, stamp, perform, camera };
    // Shortcut commands of the tools, in tool order (pencil, point, select, cut, brush, stamp).
    static const int commands[] = { 0, 1, 3, 4, 5, 6 };

    if (in.hoverText.isNotEmpty())
        return { in.hoverText, -1 };
    // Only point and brush keep their own icon beside a mode text; any other tool shows the
    // pencil's.
    if (in.modeText.isNotEmpty())
        return { in.modeText, in.tool == point ? point : (in.tool == brush ? brush : pencil) };

    const bool quickDelete = in.rightClickMode == 1;
    // Valid only for pencil to stamp, because commands has six entries; perform and camera
    // therefore build their lines without it. Each fragment starts with the closing bracket, so
    // key "b" and ") Brush" give "(B) Brush".
    auto keyed = [&in] (int tool, const juce::String& fragment)
    {
        // The test keeps an unset callback from being called; the brackets then stay empty, as in
        // "() Pencil".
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
        case selecting: return { keyed (selecting, ") Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete"), selecting };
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
                // While recording, any nonzero wheel target adds the percentage. The cast cuts
                // toward zero, so 0.756 shows as 75%.
                if (in.performWheelTarget != 0)
                    text << "  |  Wheel: " << (int) (in.performWheelValue * 100.0) << "%";
                return { text, perform };
            }
            // Indexed by performWheelTarget; the empty entry 0 keeps targets 1 to 3 lined up, and
            // the range check below guards the lookup.
            static const char* const wheel[] = { "", "  |  Scroll: Pressure", "  |  Scroll: Slide", "  |  Scroll: Pan" };
            juce::String text ("Perform  |  Press Play, then click+drag to record sliding pitch");
            if (in.performWheelTarget >= 1 && in.performWheelTarget <= 3)
                text << wheel[in.performWheelTarget];
            return { text, perform };
        }
        case camera: return { "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete", camera };
        // Reached only by a tool number outside 0 to 7.
        default:
            return { "(V) Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  Esc: Stop all notes", pencil };
    }
}

juce::String toolDescription (const ToolStatusInputs& in, int tool)
{
    // Takes a command number, not a tool number: tool 2 (select) asks for command 3, because
    // command 2 belongs to perform, which is tool 6.
    auto key = [&in] (int command) { return in.keyText ? in.keyText (command).toUpperCase() : juce::String(); };
    switch (tool)
    {
        case 0:
            return "(" + key (0) + (in.rightClickMode == 1
                                        ? ") Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RClick: Erase  |  Hold RClick: Menu  |  Esc: Stop all notes"
                                        : ") Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RDrag: Delete  |  RClick: Menu  |  Esc: Stop all notes");
        case 1: return "(" + key (1) + ") Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  RClick: Menu";
        case 2: return "(" + key (3) + ") Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete";
        case 3: return "(" + key (4) + ") Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free";
        case 4: return "(" + key (5) + ") Brush  |  Click+Drag: Paint  |  +RClick: Note lock  |  Ctrl+Q: Reduce pts";
        case 5:
            return "(" + key (6) + ") Stamp [" + in.stampFamilyName + " > " + in.stampChordName
                 + "]  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Chord  |  Ctrl+Scroll: Family  |  Shift+Scroll: Inversion";
        case 6:
        {
            const auto k = key (2);
            const juce::String rest ("Perform  |  Play then click+drag to record sliding pitch");
            // Without a shortcut the brackets are dropped altogether, unlike the other tools,
            // whose brackets stay even when empty.
            return k.isNotEmpty() ? "(" + k + ") " + rest : rest;
        }
        default: return {};
    }
}

juce::String pencilHoverHint (int hoverKind, const ShortcutKeyText& keyText)
{
    // Built before the switch, though kinds 1 and 3 (the note's two edges) return their drag hint
    // without it.
    const auto k = "(" + (keyText ? keyText (0).toUpperCase() : juce::String()) + ") Pencil  |  ";
    switch (hoverKind)
    {
        case 1: return "Drag: Extend/shorten  |  Alt+Drag: Unsnapped";
        case 2: return k + "Pitch Point: Drag to bend  |  Alt/MidBtn+Drag: Bezier  |  Alt/MidBtn Click: Remove bezier  |  Ctrl+Drag: Free (unsnapped)";
        case 3: return "Drag: Trim start  |  Alt+Drag: Unsnapped";
        case 4: return k + "Segment: Hold+Drag to move note  |  Alt/MidBtn+Drag: Bend curve";
        case 5: return k + "Note: Drag to move  |  Shift+Drag: Duplicate  |  DblClick: Add pitch point";
        case 6:
        case 7: return {};
        // Takes kind 0, nothing under the pointer, and any unknown kind as well.
        default: return k + "Click: Place note  |  DblClick note: Add pitch point";
    }
}

juce::String headerControlTooltip (HeaderControl control, bool spaceBarDAW, bool tripletGrid)
{
    switch (control)
    {
        case HeaderControl::startBar: return "Start At Bar  |  Sets when Kestrelune's playback begins relative to the DAW timeline";
        case HeaderControl::loopCount: return "Loop Count  |  How many times Kestrelune loops during DAW playback";
        case HeaderControl::output: return "Toggle MIDI output ON/OFF  |  Mutes all note playback when OFF";
        case HeaderControl::spaceBar:
            // Both modes are always explained; the one in force comes first.
            return spaceBarDAW ? "DAW: Space triggers DAW transport *MAY NOT WORK FOR ALL DAWS  |  PLUGIN: Space plays in-plugin preview"
                               : "PLUGIN: Space plays in-plugin preview  |  DAW: Space triggers DAW transport *MAY NOT WORK FOR ALL DAWS";
        case HeaderControl::gridSettings:
            // The first literal is wrapped in a String because two plain C strings cannot be
            // joined with +.
            return juce::String ("Grid settings  |  Current: ") + (tripletGrid ? "Triplet (1/3)" : "Quad (1/4)");
        case HeaderControl::none: break;
    }
    return {};
}

juce::String laneRulerHint()
{
    return "Ruler  |  LClick: Set paste cursor  |  RDrag: Select range  |  Ctrl+C: Copy selection";
}

juce::String laneHint (int laneKind, bool noteFocused, int selectedLanePoints)
{
    static const char* const names[] = { "Velocity", "Pressure (Z)", "Slide (Y)", "Pan (X)" };
    // Kind 0 and anything out of range get the velocity hint, so names is read below only with an
    // index from 1 to 3.
    if (laneKind < 1 || laneKind > 3)
        return "Velocity  |  Click/Drag: Set velocity  |  Ctrl+A: Select all";

    juce::String text (names[laneKind]);
    // Checked before the point count, so without a focused note the selection count has no effect
    // on the hint.
    if (! noteFocused)
        return text + "  |  Select a note to edit expression";
    // Covers no point or a single one, since the LFO command offered below needs at least two.
    // With three selected on lane 2 the text begins "Slide (Y)  |  3 pts selected".
    if (selectedLanePoints < 2)
        return text + "  |  Click: Add point  |  Drag point: Move  |  Ctrl+Click: Select multi  |  RClick: Add LFO (2+ pts)  |  Ruler: Time select";
    return text + "  |  " + juce::String (selectedLanePoints) + " pts selected  |  RClick: Add LFO  |  Del: Delete  |  Ctrl+C: Copy  |  Drag: Move";
}
