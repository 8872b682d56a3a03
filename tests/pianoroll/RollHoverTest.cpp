// The hover without a button held (cursor, status texts, tooltip, crosshair guide, highlights),
// the modifier keys and the cursors of the gestures: first as plain decisions over a table of
// positions, tools and modifiers, then wired through the roll's pointer functions.

#include "generators/StampChords.h"
#include "pianoroll/interaction/RollHover.h"
#include "settings/ShortcutManager.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "tests/pianoroll/RollMouseFixture.h"

#include <gtest/gtest.h>

namespace
{
// The order is part of the contract: these values are assigned to currentTool, index the roll's
// toolCursors and statusIcons, and match the toolbar positions given to iconX, as with cut at 3
// and stamp at 5.
enum { pencil, point, selectTool, cut, brush, stamp, perform, camera };

// The texts the status line shows, with the default keys (V pencil, P point, T perform, E select, C cut,
// B brush, S stamp).
const char* const pencilNoteText = "(V) Pencil  |  Note: Drag to move  |  Shift+Drag: Duplicate  |  DblClick: Add pitch point";
// Shown by the pencil when nothing under the pointer can be grabbed. The tests compare whole
// strings, so the spacing around the bars counts as well.
const char* const pencilEmptyText = "(V) Pencil  |  Click: Place note  |  DblClick note: Add pitch point";
const char* const pencilPointText = "(V) Pencil  |  Pitch Point: Drag to bend  |  Alt/MidBtn+Drag: Bezier  |  Alt/MidBtn Click: Remove bezier  |  Ctrl+Drag: Free (unsnapped)";
const char* const pencilSegmentText = "(V) Pencil  |  Segment: Hold+Drag to move note  |  Alt/MidBtn+Drag: Bend curve";
// The two edge texts carry no key or tool name, unlike the pencil texts above.
const char* const endZoneText = "Drag: Extend/shorten  |  Alt+Drag: Unsnapped";
const char* const startZoneText = "Drag: Trim start  |  Alt+Drag: Unsnapped";

// Two notes on the handy view: a plain C5 (60) over beats 1..3 and an E5 (64) over beats 4..6
// bent up two semitones in its middle and back.
struct HoverWorld
{
    // inputs() hands out pointers to view and selection, so a HoverWorld must outlive the inputs
    // taken from it, and a later change to either member shows through inputs already made.
    NoteList notes;
    RollViewValues view = handyView();
    EditSelection selection;
    int plainId = 1, bentId = 2;

    // Ids are set through back() straight after the push, while the new note is still the last
    // one. They must differ, since focus, selection and hits all name notes by id.
    HoverWorld()
    {
        notes.push_back (plainNote (60, 1.0, 2.0));
        notes.back().id = plainId;
        notes.push_back (bentNote (64, 4.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
        notes.back().id = bentId;
    }

    // Gives the state of a roll with no panel open, no guide shown and the lane collapsed; a test
    // then changes only the fields it is about.
    HoverInputs inputs (float x, float y, int tool, juce::ModifierKeys mods = {}) const
    {
        HoverInputs in;
        in.position = { x, y };
        in.tool = tool;
        in.shift = mods.isShiftDown();
        // isCommandDown goes with the ctrl constant below, which is JUCE's commandModifier: the
        // Ctrl key on Windows and Linux, the Command key on macOS.
        in.ctrl = mods.isCommandDown();
        in.alt = mods.isAltDown();
        in.view = &view;
        in.notes = notes;
        in.selection = &selection;
        // Beat 0 is at x 40 and a beat is 60 px wide: 40 + 60 * 10 = 640. The marker thus stands
        // clear of both notes, which end at x 400 at the latest.
        in.playStartMarker = 10.0;      // x 640
        in.timelineLengthBeats = 16.0;  // x 1000
        in.texts.keyText = defaultKey;
        // The two names come back inside the stamp icon's text as [Triads > Major].
        in.texts.stampFamilyName = "Triads";
        in.texts.stampChordName = "Major";
        in.lane.top = 570.0f - 34.0f;   // collapsed strip
        return in;
    }
};

constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto ctrl = juce::ModifierKeys::commandModifier;
constexpr auto alt = juce::ModifierKeys::altModifier;

// The x of tool icon i in the 1960-px roll: 1960 - 264 + 37 i, 36 wide.
float iconX (int i) { return 1960.0f - 264.0f + 37.0f * (float) i + 18.0f; }

TEST (RollHover, PositionsToolsAndModifiersGiveTheirCursorAndTexts)
{
    HoverWorld w;
    // Only the plain note is selected, which is what parts the two select-tool rows: the grab over
    // it, the tool's own cursor over the bent note.
    w.selection.selectedNoteIds = { w.plainId };

    // mods holds JUCE modifier flags. An empty text is an expectation too: the decision must leave
    // that text empty, not merely be ignored.
    struct Row
    {
        const char* name;
        float x, y;
        int tool;
        int mods;
        RollCursor cursor;
        const char* hoverText;
        const char* modeText;
    };
    // Both are row centres. A bent note's curve leaves its row, so rows that aim at the curve work
    // out their own y.
    const float y60 = yOfPitch (60), y64 = yOfPitch (64);
    // Header hints are expected in hoverText and note hints in modeText. Positions on the bent
    // note follow its curve: beat 5 is t 0.5, where the point lifts 64 to 66, and beat 4.5 is
    // halfway there, at 65. The gap between two icons is 1 px wide, from 36 to 37 px after the
    // first icon's left edge, so 36.5 hits no icon yet keeps the pointing hand.
    const Row rows[] = {
        // The toolbar: each icon's description, whatever the tool.
        { "pencil icon", iconX (0), 20.0f, cut, 0, RollCursor::pointingHand,
          "(V) Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RDrag: Delete  |  RClick: Menu  |  Esc: Stop all notes", "" },
        { "cut icon", iconX (3), 20.0f, pencil, 0, RollCursor::pointingHand, "(C) Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free", "" },
        { "stamp icon", iconX (5), 20.0f, pencil, 0, RollCursor::pointingHand,
          "(S) Stamp [Triads > Major]  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Chord  |  Ctrl+Scroll: Family  |  Shift+Scroll: Inversion", "" },
        { "perform icon", iconX (6), 20.0f, pencil, 0, RollCursor::pointingHand, "(T) Perform  |  Play then click+drag to record sliding pitch", "" },
        { "between two icons", 1960.0f - 264.0f + 36.5f, 20.0f, pencil, 0, RollCursor::pointingHand, "", "" },
        { "bare header", 600.0f, 20.0f, pencil, 0, RollCursor::normal, "", "" },
        // The ruler: a pointing hand, the grab over the pencil's start-marker handle.
        { "ruler", 700.0f, 55.0f, pencil, 0, RollCursor::pointingHand, "", "" },
        { "ruler, start marker", 640.0f, 65.0f, pencil, 0, RollCursor::grab, "", "" },
        { "ruler, start marker, point tool", 640.0f, 65.0f, point, 0, RollCursor::pointingHand, "", "" },
        // The pencil, in its order of hits.
        { "plain note's end zone", xOfBeat (3.0) - 2.0f, y60, pencil, 0, RollCursor::trim, "", endZoneText },
        { "plain note's start zone", xOfBeat (1.0) + 1.0f, y60, pencil, 0, RollCursor::trim, "", startZoneText },
        { "plain note's body", xOfBeat (2.0), y60, pencil, 0, RollCursor::grab, "", pencilNoteText },
        { "pitch point", xOfBeat (5.0), yOfPitch (66), pencil, 0, RollCursor::grab, "", pencilPointText },
        { "curve segment", xOfBeat (4.5), yOfPitch (65), pencil, 0, RollCursor::grab, "", pencilSegmentText },
        { "start marker's line", 641.0f, 400.0f, pencil, 0, RollCursor::grab, "", "" },
        { "empty ground", xOfBeat (20.0), yOfPitch (50), pencil, 0, RollCursor::pencil, "", pencilEmptyText },
        // The point tool: the grab over a note, its own cursor elsewhere, the crosshair cursor
        // over a note's append marker (8 to 28 px right of its last point).
        { "point tool on a note", xOfBeat (2.0), y60, point, 0, RollCursor::grab, "", "" },
        { "point tool on empty ground", xOfBeat (20.0), yOfPitch (50), point, 0, RollCursor::point, "", "" },
        { "point tool on the append marker", xOfBeat (6.0) + 15.0f, y64, point, 0, RollCursor::crosshair, "", "" },
        { "point tool just short of the marker", xOfBeat (6.0) + 6.0f, y64 - 30.0f, point, 0, RollCursor::point, "", "" },
        // The select tool: the grab over a selected note only.
        { "select tool on a selected note", xOfBeat (2.0), y60, selectTool, 0, RollCursor::grab, "", "" },
        { "select tool on another note", xOfBeat (5.0), y64, selectTool, 0, RollCursor::select, "", "" },
        { "cut tool", xOfBeat (2.0), y60, cut, 0, RollCursor::cut, "", "" },
        { "brush on a note", xOfBeat (2.0), y60, brush, 0, RollCursor::grab, "", "" },
        { "brush on empty ground", xOfBeat (20.0), y60, brush, 0, RollCursor::brush, "", "" },
        { "stamp on a note", xOfBeat (2.0), y60, stamp, 0, RollCursor::grab, "", "" },
        { "stamp on empty ground", xOfBeat (20.0), y60, stamp, 0, RollCursor::stamp, "", "" },
        { "perform", xOfBeat (2.0), y60, perform, 0, RollCursor::perform, "", "" },
        { "camera", xOfBeat (2.0), y60, camera, 0, RollCursor::crosshair, "", "" },
        // The collapsed lane strip's toggle.
        { "lane toggle, pencil", 60.0f, 550.0f, pencil, 0, RollCursor::pointingHand, "", "" },
    };

    for (const auto& r : rows)
    {
        const auto d = decideHover (w.inputs (r.x, r.y, r.tool, juce::ModifierKeys (r.mods)));
        // All three results are compared for each row, so a hint that turns up in the wrong text
        // field fails even if its wording is right.
        EXPECT_EQ (d.cursor, r.cursor) << r.name;
        EXPECT_EQ (d.hoverText, juce::String (r.hoverText)) << r.name;
        EXPECT_EQ (d.modeText, juce::String (r.modeText)) << r.name;
    }
}

TEST (RollHover, TheHeaderControlsNameThemselvesUnderAPointingHand)
{
    HoverWorld w;
    // The position is a placeholder; the loop moves it to the centre of the control under test.
    auto in = w.inputs (0.0f, 0.0f, pencil);
    const juce::Rectangle<float> startBar (100, 10, 40, 20), startMinus (145, 10, 20, 20), loop (200, 10, 40, 20),
        output (300, 10, 40, 20), space (400, 10, 40, 20), grid (10, 10, 30, 20);
    // One kind may own several rectangles: the bar field and its minus button are both entered as
    // startBar and must give the same text.
    in.panels.headerControls = { { { HeaderControl::startBar, startBar }, { HeaderControl::startBar, startMinus },
                                   { HeaderControl::loopCount, loop }, { HeaderControl::output, output },
                                   { HeaderControl::spaceBar, space }, { HeaderControl::gridSettings, grid } } };

    struct Row { juce::Rectangle<float> over; bool spaceBarDAW, triplet; const char* text; };
    // The space bar's text changes its order with the setting, naming the active mode first. The
    // grid's text follows the view's triplet flag.
    const Row rows[] = {
        { startBar, false, false, "Start At Bar  |  Sets when Kestrelune's playback begins relative to the DAW timeline" },
        { startMinus, false, false, "Start At Bar  |  Sets when Kestrelune's playback begins relative to the DAW timeline" },
        { loop, false, false, "Loop Count  |  How many times Kestrelune loops during DAW playback" },
        { output, false, false, "Toggle MIDI output ON/OFF  |  Mutes all note playback when OFF" },
        { space, true, false, "DAW: Space triggers DAW transport *MAY NOT WORK FOR ALL DAWS  |  PLUGIN: Space plays in-plugin preview" },
        { space, false, false, "PLUGIN: Space plays in-plugin preview  |  DAW: Space triggers DAW transport *MAY NOT WORK FOR ALL DAWS" },
        { grid, false, true, "Grid settings  |  Current: Triplet (1/3)" },
        { grid, false, false, "Grid settings  |  Current: Quad (1/4)" },
    };
    for (const auto& r : rows)
    {
        in.position = r.over.getCentre();
        in.panels.spaceBarDAW = r.spaceBarDAW;
        // The view is changed after the inputs were made. This works because in.view points at
        // w.view and is not a copy of it.
        w.view.tripletGrid = r.triplet;
        const auto d = decideHover (in);
        EXPECT_EQ (d.hoverText, juce::String (r.text));
        EXPECT_EQ (d.cursor, RollCursor::pointingHand) << r.text;
        // No value means the decision does not touch the tooltip, which differs from an empty
        // string, the value that clears it.
        EXPECT_FALSE (d.tooltip.has_value()) << "the header never reaches the ruler's tooltip";
    }
}

TEST (RollHover, TheLoopEndTooltipShowsWithinTwelvePixelsOfTheTimelineEnd)
{
    HoverWorld w;
    struct Row { float x, y; const char* tooltip; };
    // The timeline ends at x 1000. 988 and 1012 are exactly 12 px away and still count, 1013 does
    // not, and the height must be the ruler's too.
    const Row rows[] = {
        { 1000.0f, 55.0f, "Loop End" },
        { 1012.0f, 45.0f, "Loop End" },
        { 988.0f, 69.0f, "Loop End" },
        { 1013.0f, 55.0f, "" },
        { 1000.0f, 75.0f, "" }, // below the ruler, in the note area
    };
    for (const auto& r : rows)
    {
        const auto d = decideHover (w.inputs (r.x, r.y, pencil));
        // ASSERT leaves the test at once, so the next line never dereferences an empty optional.
        // Outside the zone a value is still expected, an empty string, so that a tooltip shown
        // earlier goes away.
        ASSERT_TRUE (d.tooltip.has_value()) << r.x << ", " << r.y;
        EXPECT_EQ (*d.tooltip, juce::String (r.tooltip)) << r.x << ", " << r.y;
    }
}

TEST (RollHover, TheCurveEndHandleOfTheFocusedNoteIsGrabbedAndLit)
{
    HoverWorld w;
    // The handle: a square of side min(20, row height - 2) = 18 whose left edge lies 6 px after
    // the note's end and whose centre is at the curve's end value (0 here: the row centre).
    const float x = xOfBeat (6.0) + 6.0f + 9.0f, y = yOfPitch (64);

    auto d = decideHover (w.inputs (x, y, pencil));
    // The flag is expected to hold false and not to be empty, so a handle lit by an earlier move
    // is put out again.
    EXPECT_EQ (d.curveExtendHandleHover, std::optional<bool> (false)) << "not focused: no handle";
    EXPECT_EQ (d.cursor, RollCursor::pencil);

    // The focus is selectedNoteId. selectedNoteIds stays empty here, so the handle depends on the
    // focus alone and not on a selection.
    w.selection.selectedNoteId = w.bentId;
    d = decideHover (w.inputs (x, y, pencil));
    EXPECT_EQ (d.curveExtendHandleHover, std::optional<bool> (true));
    EXPECT_EQ (d.cursor, RollCursor::grab);
    EXPECT_TRUE (d.modeText.isEmpty());
}

TEST (RollHover, ThePencilRemembersThePitchPointUnderIt)
{
    HoverWorld w;
    auto d = decideHover (w.inputs (xOfBeat (5.0), yOfPitch (66), pencil));
    // The hit is a pair of note id and point index; 1 is the middle of the bent note's three
    // points.
    EXPECT_EQ (d.hoveredPoint, std::optional<NoteIndexHit> (NoteIndexHit { w.bentId, 1 }));
    d = decideHover (w.inputs (xOfBeat (20.0), yOfPitch (50), pencil));
    // Leaving the point yields a pair of -1 and not an empty optional, so the remembered point is
    // overwritten.
    EXPECT_EQ (d.hoveredPoint, std::optional<NoteIndexHit> (NoteIndexHit { -1, -1 }));
}

TEST (RollHover, ThePointToolsAppendMarkerAndGuide)
{
    HoverWorld w;
    // The bent note's last point: (beat 6, row centre of 64).
    const float px = xOfBeat (6.0), py = yOfPitch (64);
    // The vertical reach is 0.7 of a 20 px row, that is 14 px: 13 px below the point still hits,
    // and 15 px in the last check misses. Sideways the marker begins at 8 px and still counts at
    // 28, but not at 29.
    EXPECT_EQ (decideHover (w.inputs (px + 8.0f, py + 13.0f, point)).appendMarkerNoteId, std::optional<int> (w.bentId));
    EXPECT_EQ (decideHover (w.inputs (px + 28.0f, py, point)).appendMarkerNoteId, std::optional<int> (w.bentId));
    EXPECT_EQ (decideHover (w.inputs (px + 29.0f, py, point)).appendMarkerNoteId, std::optional<int> (-1));
    EXPECT_EQ (decideHover (w.inputs (px + 15.0f, py + 15.0f, point)).appendMarkerNoteId, std::optional<int> (-1))
        << "more than 0.7 rows (14 px) away";

    // The guide: Ctrl snaps its x to the quarter-beat grid, Alt puts its y on the row's centre.
    const float x = xOfBeat (2.1), y = yOfPitch (50) + 4.0f;
    struct Row { int mods; bool shown; float gx, gy; };
    // Without Ctrl or Alt the point tool has no guide. With either of them the guide shows, and
    // each key snaps one axis only.
    const Row rows[] = {
        { 0, false, 0.0f, 0.0f },
        { ctrl, true, xOfBeat (2.0), y },
        { alt, true, x, yOfPitch (50) },
        { ctrl | alt, true, xOfBeat (2.0), yOfPitch (50) },
    };
    for (const auto& r : rows)
    {
        auto in = w.inputs (x, y, point, juce::ModifierKeys (r.mods));
        // The guide counts as already shown, so the row without modifiers tests hiding it and not
        // merely leaving it hidden.
        in.crosshairVisible = true;
        const auto d = decideHover (in);
        ASSERT_TRUE (d.crosshairVisible.has_value());
        EXPECT_EQ (*d.crosshairVisible, r.shown) << r.mods;
        EXPECT_EQ (d.repaint, r.shown) << "hiding the point tool's guide does not repaint";
        // A hidden guide has no position worth checking; the zeros in its row only fill the table.
        if (r.shown)
        {
            EXPECT_FLOAT_EQ (d.crosshairX, r.gx) << r.mods;
            EXPECT_FLOAT_EQ (d.crosshairY, r.gy) << r.mods;
        }
    }
}

TEST (RollHover, TheCutToolsGuideSnapsUnlessAltAndTakesTheRowWithShift)
{
    HoverWorld w;
    // The same off-grid position as for the point tool, but the keys work differently here: x
    // snaps without any key, and Alt releases it.
    const float x = xOfBeat (2.1), y = yOfPitch (50) + 4.0f;
    struct Row { int mods; bool shown; float gx, gy; };
    // Alt alone hides the guide, as nothing would be snapped. Shift puts y on the row centre, and
    // together with Alt the guide returns with a free x of beat 2.1.
    const Row rows[] = {
        { 0, true, xOfBeat (2.0), y },
        { shift, true, xOfBeat (2.0), yOfPitch (50) },
        { alt, false, 0.0f, 0.0f },
        { alt | shift, true, x, yOfPitch (50) },
    };
    for (const auto& r : rows)
    {
        const auto d = decideHover (w.inputs (x, y, cut, juce::ModifierKeys (r.mods)));
        ASSERT_TRUE (d.crosshairVisible.has_value());
        EXPECT_EQ (*d.crosshairVisible, r.shown) << r.mods;
        EXPECT_EQ (d.cursor, RollCursor::cut);
        if (r.shown)
        {
            EXPECT_FLOAT_EQ (d.crosshairX, r.gx) << r.mods;
            EXPECT_FLOAT_EQ (d.crosshairY, r.gy) << r.mods;
        }
    }

    // Another tool clears a guide left shown, with a repaint.
    auto in = w.inputs (x, y, brush);
    in.crosshairVisible = true;
    const auto d = decideHover (in);
    EXPECT_EQ (d.crosshairVisible, std::optional<bool> (false));
    EXPECT_TRUE (d.repaint);
}

TEST (RollHover, SelectionBoxHandlesShowAPointingHand)
{
    HoverWorld w;
    w.selection.selectedNoteIds = { w.plainId };
    // The corner is taken from the function that gives the box its edges, not from fixed numbers,
    // so the test follows the box if its inset changes.
    const auto box = selectionBoxEdges (w.view.geometry(), getSelectionBounds (w.notes, w.selection.selectedNoteIds));
    const auto corner = box.getTopLeft();

    EXPECT_EQ (decideHover (w.inputs (corner.x, corner.y, selectTool)).cursor, RollCursor::pointingHand);
    auto in = w.inputs (corner.x, corner.y, pencil);
    // The corner also lies on the plain note, so the pencil may answer with one of its note
    // cursors. The check leaves open which and only rules out the handle's hand.
    EXPECT_NE (decideHover (in).cursor, RollCursor::pointingHand) << "the pencil's handles show only with the box";
    in.selectionBoxVisible = true;
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pointingHand);
}

TEST (RollHover, TheExpandedLaneNamesItsKindAndItsSelection)
{
    HoverWorld w;
    // Builds inputs for a lane opened at y 400: tabs at 407 to 427, the header row at 434 to 452,
    // and the values below that. x 700 is clear of the one tab that is placed.
    auto make = [&w] (float y, int tool)
    {
        auto in = w.inputs (700.0f, y, tool);
        in.lane.expanded = true;
        in.lane.top = 400.0f;
        in.lane.headerRow = { 40.0f, 434.0f, 1920.0f, 18.0f };
        in.lane.tabs[0] = { 104.0f, 407.0f, 80.0f, 20.0f };
        return in;
    };

    struct Row
    {
        const char* name;
        float y;
        int kind;
        bool focused;
        int points;
        RollCursor cursor;
        const char* text;
    };
    // The y picks the zone: 403 is on the edge that resizes, 440 in the header row, 480 among the
    // values. Kinds run from 0 for velocity to 3 for pan. The count of selected points shows in
    // the text with three selected, while one gives the general hint. Velocity has no ruler, so
    // its header row acts like the lane itself.
    const Row rows[] = {
        { "resize edge", 403.0f, 0, false, 0, RollCursor::upDownResize, "" },
        { "velocity", 480.0f, 0, false, 0, RollCursor::pencil, "Velocity  |  Click/Drag: Set velocity  |  Ctrl+A: Select all" },
        { "pressure without a note", 480.0f, 1, false, 0, RollCursor::pencil, "Pressure (Z)  |  Select a note to edit expression" },
        { "slide, one point", 480.0f, 2, true, 1, RollCursor::pencil,
          "Slide (Y)  |  Click: Add point  |  Drag point: Move  |  Ctrl+Click: Select multi  |  RClick: Add LFO (2+ pts)  |  Ruler: Time select" },
        { "pan, three points", 480.0f, 3, true, 3, RollCursor::pencil,
          "Pan (X)  |  3 pts selected  |  RClick: Add LFO  |  Del: Delete  |  Ctrl+C: Copy  |  Drag: Move" },
        { "header row", 440.0f, 1, true, 0, RollCursor::pointingHand,
          "Ruler  |  LClick: Set paste cursor  |  RDrag: Select range  |  Ctrl+C: Copy selection" },
        { "header row of the velocity lane", 440.0f, 0, true, 0, RollCursor::pencil,
          "Velocity  |  Click/Drag: Set velocity  |  Ctrl+A: Select all" },
    };
    for (const auto& r : rows)
    {
        auto in = make (r.y, pencil);
        in.lane.kind = r.kind;
        in.lane.noteFocused = r.focused;
        in.lane.selectedPoints = r.points;
        const auto d = decideHover (in);
        EXPECT_EQ (d.cursor, r.cursor) << r.name;
        EXPECT_EQ (d.modeText, juce::String (r.text)) << r.name;
    }

    // The tab bar: a pointing hand over a tab and left of the tabs; elsewhere the pencil goes on.
    auto in = make (415.0f, pencil);
    in.position.x = 120.0f;
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pointingHand);
    in.position.x = 60.0f;
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pointingHand);
    in.position.x = 700.0f;
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pencil);

    // Only the pencil and the camera read the lanes.
    in = make (480.0f, camera);
    EXPECT_EQ (decideHover (in).cursor, RollCursor::crosshair);
    // The camera keeps its crosshair but still gets the lane's text, whereas the brush gets
    // neither cursor nor text from the lane.
    EXPECT_TRUE (decideHover (in).modeText.startsWith ("Velocity"));
    in = make (480.0f, brush);
    EXPECT_TRUE (decideHover (in).modeText.isEmpty());
}

TEST (RollHover, PanelsAndButtonsOverTheRollComeFirst)
{
    HoverWorld w;
    const auto over = xOfBeat (2.0);
    const auto overY = yOfPitch (60); // over a note: the pencil would grab

    auto in = w.inputs (over, overY, pencil);
    // The button is a 10 px square centred on the pointer, right above the note, so the hand
    // proves that buttons are asked before notes.
    in.panels.buttons = { { over - 5.0f, overY - 5.0f, 10.0f, 10.0f } };
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pointingHand);

    in = w.inputs (over, overY, pencil);
    // Inputs are taken afresh for each panel, so a flag set for one block cannot hide the effect
    // of the next. The card surrounds the pointer; inside it the plain cursor shows unless a
    // control of the card is hit.
    in.panels.helpShown = true;
    in.panels.helpCard = { over - 50.0f, overY - 50.0f, 100.0f, 100.0f };
    EXPECT_EQ (decideHover (in).cursor, RollCursor::normal);
    in.panels.overHelpControl = true;
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pointingHand);

    in = w.inputs (over, overY, pencil);
    // No rectangle is given: open preferences take the whole roll. The one exception tested is the
    // button that customizes the shortcuts, which needs its bounds set.
    in.panels.preferencesShown = true;
    auto d = decideHover (in);
    EXPECT_EQ (d.cursor, RollCursor::normal);
    EXPECT_TRUE (d.modeText.isEmpty()) << "no other hover while the preferences are open";
    in.panels.customizeShortcuts = { over - 5.0f, overY - 5.0f, 10.0f, 10.0f };
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pointingHand);

    in = w.inputs (over, overY, pencil);
    // The open camera settings suppress the grab over the note without the pointer being compared
    // with a rectangle set here.
    in.panels.cameraSettingsShown = true;
    EXPECT_EQ (decideHover (in).cursor, RollCursor::normal);

    in = w.inputs (over, overY, pencil);
    const juce::Rectangle<float> row (over - 100.0f, overY - 20.0f, 200.0f, 40.0f), eye (over - 5.0f, overY - 5.0f, 10.0f, 10.0f);
    // The eye comes first in the pair and lies inside the row, so it must be tested before it: on
    // the eye the hand points, elsewhere in the row it offers a drag.
    in.panels.linkRows = { { eye, row } };
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pointingHand);
    // 50 px to the right is off the eye, which reaches 5 px from its centre, but within the row,
    // which reaches 100. The next 100 px down leave the row and land on empty ground, hence the
    // pencil.
    in.position.x += 50.0f;
    EXPECT_EQ (decideHover (in).cursor, RollCursor::draggingHand);
    in.position.y += 100.0f;
    EXPECT_EQ (decideHover (in).cursor, RollCursor::pencil) << "outside the rows the tools decide";
}

TEST (RollHover, ModifierKeysChangeThePencilsCursorAndHideThePointToolsGuide)
{
    struct Row { int tool; bool crosshair, ctrl, alt; RollCursor cursor; bool hide; };
    // The pencil swaps its cursor with Ctrl alone. For the point tool the guide goes only if it
    // was shown and neither Ctrl nor Alt is still down; the cut tool's guide is left alone. keep
    // means that the cursor is not touched.
    const Row rows[] = {
        { pencil, false, true, false, RollCursor::select, false },
        { pencil, false, false, false, RollCursor::pencil, false },
        { point, true, false, false, RollCursor::keep, true },
        { point, true, true, false, RollCursor::keep, false },
        { point, true, false, true, RollCursor::keep, false },
        { point, false, false, false, RollCursor::keep, false },
        { cut, true, false, false, RollCursor::keep, false },
    };
    for (const auto& r : rows)
    {
        // The function gets no position, so it can be called on a key press, when the mouse has
        // not moved.
        const auto d = decideModifierChange (r.tool, r.crosshair, r.ctrl, r.alt);
        EXPECT_EQ (d.cursor, r.cursor) << r.tool << r.ctrl;
        EXPECT_EQ (d.hideCrosshair, r.hide) << r.tool << r.crosshair << r.ctrl << r.alt;
    }
}

TEST (RollHover, EachGestureShowsItsCursorAndTheReleaseSetsTheToolsBack)
{
    // during is the cursor while the button is held, after the one set on release. Both are read
    // from the same state, so the release decision needs the gesture's flags as they were before
    // being cleared.
    struct Row
    {
        const char* name;
        GestureCursorState s;
        RollCursor during, after;
    };
    // Starts from a default state and lets the given function raise a single flag, so each row
    // tests one gesture on its own. The function's parameter is auto because every lambda in the
    // table has its own type.
    auto with = [] (int tool, auto set)
    {
        GestureCursorState s;
        s.tool = tool;
        set (s);
        return s;
    };
    // The tool's own cursor does not always return: moving a selection with the pencil ends on the
    // select cursor, and panning with the camera ends on the pencil, though dragging a camera
    // point goes back to the crosshair. Where after is keep, the release sets no cursor. The
    // select tool's box changes nothing, unlike the brush's highlight box.
    const Row rows[] = {
        { "note move", with (pencil, [] (auto& s) { s.noteMove = true; }), RollCursor::move, RollCursor::pencil },
        { "new note", with (pencil, [] (auto& s) { s.newNote = true; }), RollCursor::move, RollCursor::pencil },
        { "trim", with (point, [] (auto& s) { s.trim = true; }), RollCursor::trim, RollCursor::point },
        { "point move", with (point, [] (auto& s) { s.pointMove = true; }), RollCursor::grab, RollCursor::point },
        { "selection move, pencil", with (pencil, [] (auto& s) { s.selectionMove = true; }), RollCursor::move, RollCursor::select },
        { "camera point", with (camera, [] (auto& s) { s.cameraDrag = true; }), RollCursor::grab, RollCursor::crosshair },
        { "ghost painting", with (brush, [] (auto& s) { s.ghostPainting = true; }), RollCursor::erase, RollCursor::brush },
        { "erasing", with (pencil, [] (auto& s) { s.erasing = true; }), RollCursor::erase, RollCursor::keep },
        { "pan, cut tool", with (cut, [] (auto& s) { s.panning = true; }), RollCursor::draggingHand, RollCursor::cut },
        { "pan, camera tool", with (camera, [] (auto& s) { s.panning = true; }), RollCursor::draggingHand, RollCursor::pencil },
        { "curve-end handle", with (pencil, [] (auto& s) { s.curveExtend = true; }), RollCursor::draggingHand, RollCursor::keep },
        { "segment hold", with (pencil, [] (auto& s) { s.segmentHold = true; }), RollCursor::crosshair, RollCursor::keep },
        { "hold grabbed", with (pencil, [] (auto& s) { s.holdGrabbed = true; }), RollCursor::grab, RollCursor::keep },
        { "highlight box, brush", with (brush, [] (auto& s) { s.marquee = true; }), RollCursor::select, RollCursor::keep },
        { "select tool's box", with (selectTool, [] (auto& s) { s.marquee = true; }), RollCursor::keep, RollCursor::keep },
        { "nothing", with (pencil, [] (auto&) {}), RollCursor::keep, RollCursor::keep },
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ (gestureCursor (r.s), r.during) << r.name;
        EXPECT_EQ (releaseCursor (r.s), r.after) << r.name;
    }
}

//==============================================================================
// Through the roll
class RollHoverWiring : public RollMouseFixture
{
protected:
    // The default key bindings and right-button mode, whatever other tests left behind.
    void SetUp() override
    {
        // The roll is only lent these two stores: it gets their addresses, and they stay members
        // of home.
        roll->settingsStore = &home.settings;
        roll->shortcutStore = &home.shortcuts;
    }
    // The roll goes before the settings it was given.
    void TearDown() override { roll.reset(); }

    // Goes through the roll's own pointerMove, so the decision and its effect on cursor, texts and
    // tooltip are tested together.
    void move (float x, float y, juce::ModifierKeys mods = {}) { roll->pointerMove (pointer (x, y, mods)); }

    // The standard cursor types passed by some tests convert to MouseCursor on the way in.
    bool cursorIs (const juce::MouseCursor& expected) const { return roll->getMouseCursor() == expected; }

    // A member of the derived class is destroyed before those of its base, where roll is held.
    // Without the reset in TearDown the roll would outlive the stores it points to.
    PanelTest::SettingsHome home;
};

TEST_F (RollHoverWiring, TheHoverSetsTheToolsCursorAndTheHintsInTheStatusLine)
{
    store.createNote (60, 1.0, 2.0);
    // The note is made in the store, so the roll has to take it over before a hover can find it.
    roll->syncNotesFromModel();

    move (xOfBeat (20.0), yOfPitch (50));
    EXPECT_TRUE (cursorIs (roll->cursors.toolCursors[pencil]));
    EXPECT_EQ (roll->getToolStatusText().text, pencilEmptyText);

    move (xOfBeat (2.0), yOfPitch (60));
    EXPECT_TRUE (cursorIs (roll->cursors.grabCursor));
    EXPECT_TRUE (roll->hoverStatusText.isEmpty()) << "the note area's hints are mode texts";
    EXPECT_EQ (roll->modeStatusText, pencilNoteText);
    EXPECT_EQ (roll->getToolStatusText().text, pencilNoteText);
    // getPixelData returns a pointer to shared image data, so this asks for the very same image
    // and not for one that looks alike.
    EXPECT_EQ (roll->getToolStatusText().icon.getPixelData(), roll->cursors.statusIcons[pencil].getPixelData());

    move (xOfBeat (3.0) - 2.0f, yOfPitch (60));
    EXPECT_TRUE (cursorIs (roll->cursors.trimCursor));

    // The toolbar's icons name their tools, without an icon beside the text.
    move (iconX (3), 20.0f);
    EXPECT_EQ (roll->getToolStatusText().text, "(C) Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free");
    // The icon beside the text stands for the active tool, while the text here speaks of the tool
    // under the pointer, so none is shown.
    EXPECT_FALSE (roll->getToolStatusText().icon.isValid());
    EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor));

    // A press on the icon takes the tool and its cursor; the next move keeps it.
    roll->pointerDown (pointer (iconX (3), 20.0f));
    roll->pointerUp (pointer (iconX (3), 20.0f));
    EXPECT_EQ (roll->currentTool, cut);
    EXPECT_TRUE (cursorIs (roll->cursors.toolCursors[cut]));
    move (xOfBeat (20.0), yOfPitch (50));
    EXPECT_TRUE (cursorIs (roll->cursors.toolCursors[cut]));
    // With no modifier held the cut tool shows its guide on a plain move, so the flag must have
    // reached the gesture state. The camera check below relies on it being set.
    EXPECT_TRUE (roll->gestures.crosshairVisible);
    EXPECT_TRUE (roll->getToolStatusText().text.endsWith (") Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free"));

    // The tool is changed directly, without a click, which leaves the guide up. The next move has
    // to take it down.
    roll->currentTool = camera;
    move (xOfBeat (20.0), yOfPitch (50));
    EXPECT_TRUE (cursorIs (juce::MouseCursor::CrosshairCursor));
    EXPECT_FALSE (roll->gestures.crosshairVisible) << "the camera shows no guide";
}

TEST_F (RollHoverWiring, TheRulerShowsAPointingHandAndTheLoopEndTooltip)
{
    // The end is asked from the roll, so the test does not rest on a fixed timeline length. 5 px
    // past it is within the 12 px reach, 100 px before it is not.
    const float loopEndX = roll->beatToX (roll->getTimelineLengthBeats());
    move (loopEndX + 5.0f, 55.0f);
    EXPECT_EQ (roll->getTooltip(), "Loop End");
    EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor));
    move (loopEndX - 100.0f, 55.0f);
    // The tooltip set by the first move must be gone, while the pointing hand stays because the
    // pointer has not left the ruler.
    EXPECT_TRUE (roll->getTooltip().isEmpty());
    EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor));
}

TEST_F (RollHoverWiring, TheHeadersControlsTellWhatTheyDo)
{
    // The bounds are placed by hand, so the position does not depend on the header's layout. x 520
    // is inside 500 to 560, and x 700 is over bare header, where the text must be cleared again.
    roll->playback.playbackToggleBounds = { 500.0f, 10.0f, 60.0f, 24.0f };
    move (520.0f, 20.0f);
    EXPECT_EQ (roll->getToolStatusText().text, "Toggle MIDI output ON/OFF  |  Mutes all note playback when OFF");
    EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor));
    move (700.0f, 20.0f);
    EXPECT_TRUE (roll->hoverStatusText.isEmpty());
    EXPECT_TRUE (cursorIs (juce::MouseCursor::NormalCursor));
}

TEST_F (RollHoverWiring, TheStampsStatusLineNamesItsChord)
{
    // No pointer move is made: the status line is put together when asked for, from the current
    // tool and the panel's choice.
    roll->currentTool = stamp;
    roll->stampPanel.stampFamily = 3;
    roll->stampPanel.stampChordIndex = 1;
    // The names come from the same chord tables the roll uses, so renaming a chord does not break
    // the test. Only the text around them is fixed.
    const auto family = juce::String (stampFamilyName (3)), chord = juce::String (stampChordAt (3, 1).name);
    const auto text = roll->getToolStatusText().text;
    EXPECT_TRUE (text.contains ("Scroll: Type [" + family + " > " + chord + "]  |  Shift: Inv")) << text;
    EXPECT_EQ (roll->getToolStatusText().icon.getPixelData(), roll->cursors.statusIcons[stamp].getPixelData());
}

TEST_F (RollHoverWiring, ModifierKeysAndTheKeyboardChangeTheCursor)
{
    // No move comes before this, so the key alone must change the cursor.
    roll->modifierKeysChanged (juce::ModifierKeys (ctrl));
    EXPECT_TRUE (cursorIs (roll->cursors.toolCursors[selectTool]));
    roll->modifierKeysChanged ({});
    EXPECT_TRUE (cursorIs (roll->cursors.toolCursors[pencil]));
    // The call before set the pencil cursor, so a wrong switch to the select cursor would show
    // here. Ctrl is the same as in the first call; only the held left button differs.
    roll->modifierKeysChanged (withLeft (ctrl));
    EXPECT_TRUE (cursorIs (roll->cursors.toolCursors[pencil])) << "a held button keeps the gesture's cursor";

    roll->currentTool = point;
    // The guide has to be up before its removal can be tested, and Ctrl is what shows it for the
    // point tool. It also snaps x from beat 2.1 to 2.0.
    move (xOfBeat (2.1), yOfPitch (50), juce::ModifierKeys (ctrl));
    EXPECT_TRUE (roll->gestures.crosshairVisible);
    EXPECT_FLOAT_EQ (roll->gestures.crosshairX, xOfBeat (2.0));
    roll->modifierKeysChanged ({});
    EXPECT_FALSE (roll->gestures.crosshairVisible);
}

TEST_F (RollHoverWiring, AMoveShowsTheMoveCursorAndTheReleaseTheToolsAgain)
{
    const int id = store.createNote (60, 1.0, 2.0);
    roll->syncNotesFromModel();

    // Both ends are on the same row, so only the time changes: two beats to the right take the
    // start from 1.0 to 3.0.
    const auto from = juce::Point<float> (xOfBeat (2.0), yOfPitch (60)), to = juce::Point<float> (xOfBeat (4.0), yOfPitch (60));
    // The last argument is where the button went down. It stays the same through the drag and the
    // release, so the distance is measured from the press.
    roll->pointerDown (pointer (from.x, from.y, juce::ModifierKeys::leftButtonModifier, from));
    // The move cursor comes with the press, before any drag.
    EXPECT_TRUE (cursorIs (roll->cursors.moveCursor));
    roll->pointerDrag (pointer (to.x, to.y, juce::ModifierKeys::leftButtonModifier, from));
    EXPECT_TRUE (cursorIs (roll->cursors.moveCursor));
    roll->pointerUp (pointer (to.x, to.y, juce::ModifierKeys::leftButtonModifier, from));
    EXPECT_TRUE (cursorIs (roll->cursors.toolCursors[pencil]));
    EXPECT_DOUBLE_EQ (store.findNote (id)->startBeat, 3.0);

    // The end zone trims with the trim cursor.
    roll->pointerDown (pointer (xOfBeat (5.0) - 2.0f, yOfPitch (60), juce::ModifierKeys::leftButtonModifier, { xOfBeat (5.0) - 2.0f, yOfPitch (60) }));
    EXPECT_TRUE (cursorIs (roll->cursors.trimCursor));
    roll->pointerUp (pointer (xOfBeat (5.0) - 2.0f, yOfPitch (60)));
    EXPECT_TRUE (cursorIs (roll->cursors.toolCursors[pencil]));
}
} // namespace
