/*
 * Pins the wording and icons of the status line, toolbar descriptions, pencil hover hints and the
 * fading toast. ToolStatusInputs feeds toolStatusText, where hover text wins over mode text and
 * mode text over the tool's own line; toolDescription reads the same struct. For the pencil,
 * pencilHover first classifies what is under the pointer and pencilHoverHint turns that kind into
 * text. The toast's fade keeps its state in variables that the caller owns and passes in again on
 * each tick.
 */
#include "MouseTestSupport.h"

#include "pianoroll/interaction/StatusTexts.h"

#include <gtest/gtest.h>

namespace
{
TEST (StatusTexts, EachToolHasItsText)
{
    struct Row
    {
        int tool;
        int rightClickMode;
        bool recording;
        int wheelTarget;
        const char* text;
        int icon;
    };
    // Rows sharing a tool isolate one input. Right-click mode 1 swaps RDrag for RClick on tool 0
    // and appends the menu hint on tool 5. While recording, wheel target 0 drops the wheel part.
    // Tool 9 falls back to a pencil line with icon 0, though its wording differs from tool 0's.
    const Row rows[] = {
        { 0, 0, false, 0, "(V) Pencil  |  LClick: Draw  |  Alt+Drag: Set length  |  Shift+Click: Place pts  |  RDrag: Erase  |  Esc: Stop all notes", 0 },
        { 0, 1, false, 0, "(V) Pencil  |  LClick: Draw  |  Alt+Drag: Set length  |  Shift+Click: Place pts  |  RClick: Erase  |  Esc: Stop all notes", 0 },
        { 1, 0, false, 0, "(P) Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  RClick: Menu", 1 },
        { 2, 0, false, 0, "(E) Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete", 2 },
        { 3, 0, false, 0, "(C) Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free", 3 },
        { 4, 0, false, 0, "(B) Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify", 4 },
        { 5, 0, false, 0, "(S) Stamp  |  Click: Place  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Type [Triads > Major]  |  Shift: Inv", 5 },
        { 5, 1, false, 0, "(S) Stamp  |  Click: Place  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Type [Triads > Major]  |  Shift: Inv  |  Hold RClick: Menu", 5 },
        { 6, 0, false, 2, "Perform  |  Press Play, then click+drag to record sliding pitch  |  Scroll: Slide", 6 },
        { 6, 0, true, 3, "REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel  |  Wheel: 42%", 6 },
        { 6, 0, true, 0, "REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel", 6 },
        { 7, 0, false, 0, "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete", 7 },
        { 9, 0, false, 0, "(V) Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  Esc: Stop all notes", 0 },
    };
    for (const auto& r : rows)
    {
        ToolStatusInputs in;
        in.tool = r.tool;
        in.rightClickMode = r.rightClickMode;
        in.performRecording = r.recording;
        in.performWheelTarget = r.wheelTarget;
        // Shown as 42% in the recording row, so the percentage is cut off; rounding would give
        // 43%.
        in.performWheelValue = 0.429;
        // Set for every row, though only the stamp lines show the family and chord names.
        in.stampFamilyName = "Triads";
        in.stampChordName = "Major";
        in.keyText = defaultKey;
        const auto line = toolStatusText (in);
        EXPECT_EQ (line.text, r.text) << r.tool;
        EXPECT_EQ (line.iconTool, r.icon) << r.tool;
    }
}

TEST (StatusTexts, HoverAndModeTextsComeFirst)
{
    ToolStatusInputs in;
    in.tool = 4;
    in.modeText = "Drag: Trim start  |  Alt+Drag: Unsnapped";
    EXPECT_EQ (toolStatusText (in).text, in.modeText);
    // Tool 4 keeps its own icon beside a mode text, while tool 3 below does not.
    EXPECT_EQ (toolStatusText (in).iconTool, 4);
    in.tool = 3;
    EXPECT_EQ (toolStatusText (in).iconTool, 0); // the pencil's icon beside other tools' hints
    // modeText is still set here, so the match below shows that hover text takes precedence. An
    // icon of -1 matches none of the tools' icons.
    in.hoverText = "Loop Count  |  How many times Kestrelune loops during DAW playback";
    EXPECT_EQ (toolStatusText (in).text, in.hoverText);
    EXPECT_EQ (toolStatusText (in).iconTool, -1);
}

TEST (HintToast, FadesOutOverOneHundredAndEightyTwoTicks)
{
    const auto hint = maxPolyphonyHint();
    EXPECT_EQ (hint.title, "Max polyphony reached (15 voices)");
    EXPECT_EQ (outputDisabledHint().subtitle, "Right-click the loop bar to re-enable output");
    EXPECT_EQ (pauseDawHint().title, "Pause the DAW to use plugin playback");

    bool visible = true;
    float alpha = 1.0f, phase = 0.0f;
    const int expectedTicks = (int) std::ceil (1.0 / hintFadePerTick); // 182: about 6 s at 30 a second
    int ticks = 0;
    // The call that returns false ends the loop without being counted, and the fade adds up in
    // floats, so the total may differ from the computed count by one.
    while (fadeHintTick (visible, alpha, phase))
        ++ticks;
    EXPECT_NEAR (ticks, expectedTicks, 1);
    EXPECT_FALSE (visible);
    // Compared exactly: the fade has to finish on zero, not on a small remainder of its last step.
    EXPECT_EQ (alpha, 0.0f);
    // The phase advances 0.4 a tick, about 72.8 after 182 ticks; the wide tolerance absorbs the
    // rounding of that many float additions.
    EXPECT_NEAR (phase, 0.4f * (float) ticks, 1e-2f);
    EXPECT_FALSE (fadeHintTick (visible, alpha, phase)); // gone: nothing to repaint
}
} // namespace

#include "pianoroll/interaction/PointerHits.h"

namespace
{
TEST (StatusTexts, ToolbarDescriptionsCarryTheKeys)
{
    ToolStatusInputs in;
    in.keyText = defaultKey;
    in.stampFamilyName = "Triads";
    in.stampChordName = "Minor";
    EXPECT_EQ (toolDescription (in, 0), "(V) Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RDrag: Delete  |  RClick: Menu  |  Esc: Stop all notes");
    EXPECT_EQ (toolDescription (in, 5), "(S) Stamp [Triads > Minor]  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Chord  |  Ctrl+Scroll: Family  |  Shift+Scroll: Inversion");
    EXPECT_EQ (toolDescription (in, 6), "(T) Perform  |  Play then click+drag to record sliding pitch");
    // Removes the key of command 2 only and passes the others through. The whole "(T) " prefix
    // must then vanish, without leaving empty brackets or a leading space.
    in.keyText = [] (int command) { return command == 2 ? juce::String() : defaultKey (command); };
    EXPECT_EQ (toolDescription (in, 6), "Perform  |  Play then click+drag to record sliding pitch");
    // The altered keyText is still in use, but the pencil keeps its "(V)" because its key is not
    // command 2.
    in.rightClickMode = 1;
    EXPECT_EQ (toolDescription (in, 0), "(V) Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RClick: Erase  |  Hold RClick: Menu  |  Esc: Stop all notes");
}

TEST (StatusTexts, PencilHoverHintsFollowWhatIsUnderThePointer)
{
    NoteStore store;
    store.addNote (plainNote (60, 1.0, 2.0));
    // Covers beats 4 to 6. The middle point, at 0.5 of the two-beat length, lies on beat 5 and is
    // raised by 2 to pitch 66.
    store.addNote (bentNote (64, 4.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    const auto notes = store.getNotes();
    const auto view = handyView();
    EditSelection none;

    struct Row { float x, y; PointerHits::Hover::Kind kind; const char* hint; };
    // Two pixels before the end at beat 3 and one after the start at beat 1 fall in the edge
    // zones, while beat 2 is the plain body. On the bent note, beat 5 at pitch 66 is the point
    // itself; beat 4.5 at 65 is halfway up the rise, so it hits the segment.
    const Row rows[] = {
        { xOfBeat (3.0) - 2.0f, yOfPitch (60), PointerHits::Hover::endZone, "Drag: Extend/shorten  |  Alt+Drag: Unsnapped" },
        { xOfBeat (1.0) + 1.0f, yOfPitch (60), PointerHits::Hover::noteStart, "Drag: Trim start  |  Alt+Drag: Unsnapped" },
        { xOfBeat (2.0), yOfPitch (60), PointerHits::Hover::note, "(V) Pencil  |  Note: Drag to move  |  Shift+Drag: Duplicate  |  DblClick: Add pitch point" },
        { xOfBeat (5.0), yOfPitch (66), PointerHits::Hover::pitchPoint, "(V) Pencil  |  Pitch Point: Drag to bend  |  Alt/MidBtn+Drag: Bezier  |  Alt/MidBtn Click: Remove bezier  |  Ctrl+Drag: Free (unsnapped)" },
        { xOfBeat (4.5), yOfPitch (65), PointerHits::Hover::segment, "(V) Pencil  |  Segment: Hold+Drag to move note  |  Alt/MidBtn+Drag: Bend curve" },
        { xOfBeat (20.0), yOfPitch (50), PointerHits::Hover::nothing, "(V) Pencil  |  Click: Place note  |  DblClick note: Add pitch point" },
    };
    for (const auto& r : rows)
    {
        const auto hover = PointerHits::pencilHover (notes, view, none, 0.0, r.x, r.y);
        // Kind and text are checked separately, so a failure shows whether the hit test or the
        // wording went wrong.
        EXPECT_EQ (hover.kind, r.kind) << r.hint;
        EXPECT_EQ (pencilHoverHint (hover.kind, defaultKey), r.hint);
    }
}
} // namespace
