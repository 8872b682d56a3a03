/*
 * Checks the piano roll's menus in two ways: what rows a menu offers, and what choosing a row
 * does. Menus are built as data and flattened to text, so a whole menu is compared with a literal
 * list. Chosen rows go straight to the result handlers, which act through a context on a store, a
 * selection, a clipboard and replaceable dialog hooks. The tests then read back the notes, the
 * selection and the undo depth. A note's setup takes no undo step, so the depth counts just the
 * steps of the action under test.
 */
#include "MouseTestSupport.h"

#include "engine/NoteStoreEditing.h"

#include "pianoroll/interaction/NoteActions.h"
#include "pianoroll/interaction/NoteMenus.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

namespace
{
// One line per row: the id and text, with [off] for a disabled row and [x] for a ticked one.
std::vector<std::string> lines (const MenuModel& model, const std::string& indent = {})
{
    std::vector<std::string> out;
    for (const auto& row : model)
    {
        // Separators are handled first because they print neither id nor state; only the indent is
        // kept, so one inside a submenu still shows its depth.
        if (row.separator)
        {
            out.push_back (indent + "---");
            continue;
        }
        // A row that opens a submenu prints neither its id nor its enabled or ticked state, so a
        // change to those on such a row goes unnoticed in these lists. Its inner rows follow at
        // once, two spaces further in.
        if (! row.submenu.empty())
        {
            out.push_back (indent + "> " + row.text.toStdString());
            for (auto& inner : lines (row.submenu, indent + "  "))
                out.push_back (inner);
            continue;
        }
        out.push_back (indent + std::to_string (row.id) + " " + row.text.toStdString()
                       + (row.enabled ? "" : " [off]") + (row.ticked ? " [x]" : ""));
    }
    return out;
}

// Gathers what the note menus read into one state, taken from the live editor fields at the moment
// of the call. Change the selection, clipboard or followed note first and build the state
// afterwards, since the clipboard flag, copied pitch and follow fields are copied.
struct MenuWorld : EditWorld
{
    NoteMenuState menuState (const NoteList& notes)
    {
        NoteMenuState s;
        // Only the address is kept, so the caller holds the list in a named variable that outlives
        // the state; a temporary would be gone by the next statement.
        s.notes = &notes;
        s.selection = &selection;
        s.clipboardEmpty = clipboard.empty();
        s.copiedPitch = copiedPitch;
        s.followMode = followMode;
        s.followedNoteId = followedNoteId;
        s.keyText = defaultKey;
        return s;
    }
};

TEST (NoteContextMenu, PlainUnselectedNoteShowsTheBasicItems)
{
    MenuWorld w;
    const int id = w.store.addNote (plainNote (60, 1.0, 2.0));
    const auto notes = w.store.getNotes();
    // The note has no pitch points, yet the context still names a segment, 0 to 1. Those indices
    // refer to end points that do not exist yet, which is what addEndpoints reports.
    const auto context = noteMenuContextFor (notes, id, xOfBeat (1.5), handyView());

    EXPECT_EQ (context.fromPoint, 0);
    EXPECT_EQ (context.toPoint, 1);
    EXPECT_TRUE (context.addEndpoints);
    EXPECT_EQ (context.lfoRegionIndex, -1);

    // Paste and Paste Pitch are off because the clipboard is empty and no pitch was copied. The
    // note is in no selection, so the labels count one note.
    const std::vector<std::string> expected {
        "8 LFO...  (Ctrl+L)", "---",
        "23 Chop...  (Ctrl+K)", "---",
        "1 Delete 1 note", "16 Copy  (Ctrl+C)", "17 Cut  (Ctrl+X)", "18 Paste  (Ctrl+V) [off]", "---",
        "2 Arpeggiate 1 note", "---",
        "4 Ghost 1 note", "---",
        "5 Follow Note", "---",
        "6 Change Design...", "---",
        "9 Simplify Pitch Points  (Ctrl+Q)", "10 Set Pitch...", "14 Copy Pitch", "15 Paste Pitch [off]", "---",
        "13 Detuned Unison...  (U)", "---",
        "25 Align Note-On  (N) [off]",
    };
    EXPECT_EQ (lines (buildNoteContextMenu (w.menuState (notes), context)), expected);
}

TEST (NoteContextMenu, BentChoppedNoteInAnLfoRegionWithASelectionShowsEveryItem)
{
    MenuWorld w;
    // Each property set on this note brings its own rows: the chop gives 20 to 22 in place of the
    // single Chop row, the custom colour gives Reset Color, and the LFO region gives the three
    // rows at the top.
    auto bent = bentNote (60, 0.0, 4.0, { { 0.25, 0.0 }, { 0.5, 1.0 }, { 0.75, 0.0 } });
    bent.chopEnabled = true;
    bent.customColour = true;
    PitchLfoRegion region;
    // The press at beat 2.0 of a four-beat note is t = 0.5, which lies between 0.4 and 0.7, so the
    // context finds region 0.
    region.t0 = 0.4;
    region.t1 = 0.7;
    bent.pitchLfos.push_back (region);
    const int id = w.store.addNote (bent);
    auto ghost = plainNote (64, 0.0, 1.0);
    ghost.ghosted = true;
    const int ghostId = w.store.addNote (ghost);
    const int other = w.store.addNote (plainNote (67, 0.0, 1.0));
    // One ghosted note among the three is enough to turn the row into "Unghost 3 notes", although
    // the pressed note itself is not ghosted.
    w.selection.selectedNoteIds = { id, ghostId, other };
    w.clipboard.push_back (plainNote (60, 0.0, 1.0));
    w.copiedPitch = 62.5;
    w.followMode = 3;
    // The pressed note is the one being followed, so row 5 keeps its id but reads "Stop Following
    // Note".
    w.followedNoteId = id;

    const auto notes = w.store.getNotes();
    const auto context = noteMenuContextFor (notes, id, xOfBeat (2.0), handyView());
    EXPECT_EQ (context.fromPoint, 0);
    EXPECT_EQ (context.toPoint, 1); // t = 0.5 lies on point 1: the first segment that holds it
    EXPECT_EQ (context.lfoRegionIndex, 0);

    const std::vector<std::string> expected {
        "11 Edit LFO...", "12 Bake LFO to Points", "27 Delete LFO", "---",
        "8 LFO...  (Ctrl+L)", "---",
        "20 Edit Chop...", "21 Bake Chop", "22 Delete Chop", "---",
        "1 Delete 3 notes", "16 Copy  (Ctrl+C)", "17 Cut  (Ctrl+X)", "18 Paste  (Ctrl+V)", "---",
        "2 Arpeggiate 3 notes", "3 Tune 3 notes (JI)", "---",
        "4 Unghost 3 notes", "---",
        "5 Stop Following Note", "---",
        "6 Change Design (3 notes)...", "7 Reset Color", "---",
        "9 Simplify Pitch Points  (Ctrl+Q)", "10 Set Pitch...", "14 Copy Pitch", "15 Paste Pitch", "---",
        "13 Detuned Unison...  (U)", "---",
        "25 Align Note-On  (N)", "---",
        "26 Convert to Standard MIDI",
    };
    EXPECT_EQ (lines (buildNoteContextMenu (w.menuState (notes), context)), expected);
}

TEST (NoteContextMenu, PressOutsideThePointsTakesTheWholeCurve)
{
    NoteStore store;
    const int id = store.addNote (bentNote (60, 0.0, 4.0, { { 0.25, 0.0 }, { 0.5, 1.0 }, { 0.75, 0.0 } }));
    const auto notes = store.getNotes();
    struct Row { double beat; int from, to; };
    // The points lie at beats 1, 2 and 3. Beat 1.5 falls between points 0 and 1, and 2.4 between 1
    // and 2; beats 0.2 and 3.9 fall before the first and after the last, so they give the full
    // range 0 to 2.
    for (const Row& r : { Row { 0.2, 0, 2 }, Row { 1.5, 0, 1 }, Row { 2.4, 1, 2 }, Row { 3.9, 0, 2 } })
    {
        const auto c = noteMenuContextFor (notes, id, xOfBeat (r.beat), handyView());
        EXPECT_EQ (c.fromPoint, r.from) << r.beat;
        EXPECT_EQ (c.toPoint, r.to) << r.beat;
    }
    // An id that is not in the list gives -1 as the first point, so a caller can tell it from a
    // real range.
    EXPECT_EQ (noteMenuContextFor (notes, 999, 100.0f, handyView()).fromPoint, -1);
}

TEST (MultiNoteMenu, ListsTheSelectionActions)
{
    MenuWorld w;
    const int a = w.store.addNote (plainNote (60, 0.0, 1.0));
    const int b = w.store.addNote (bentNote (62, 1.0, 1.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }));
    const int c = w.store.addNote (plainNote (64, 2.0, 1.0));
    w.selection.selectedNoteIds = { a, b, c };
    const auto notes = w.store.getNotes();

    // Row ids belong to one menu: 14 is Copy here but Copy Pitch in the single-note menu, and 16
    // is Paste here but Copy there. A result must therefore go to the handler of the menu that
    // produced it.
    const std::vector<std::string> expected {
        "1 Delete 3 notes", "14 Copy  (Ctrl+C)", "15 Cut  (Ctrl+X)", "16 Paste  (Ctrl+V) [off]", "---",
        "2 Arpeggiate 3 notes", "13 Strum 3 notes  (Ctrl+G)", "3 Join 3 notes  (J)", "4 Tune 3 notes", "---",
        "5 Ghost 3 notes", "---",
        "6 Simplify Pitch Points  (Ctrl+Q)", "9 Set Pitch...", "---",
        "7 Change Design (3 notes)...", "8 Reset Color", "---",
        "10 Detuned Unison...  (U)", "---",
        "11 Flip Vertical", "12 Flip Horizontal (Reverse)", "20 Chop...  (K)", "---",
        "21 Convert to Standard MIDI",
    };
    EXPECT_EQ (lines (buildMultiNoteMenu (w.menuState (notes))), expected);
}

TEST (LanePopups, GhostSegmentAndPointPopups)
{
    EXPECT_EQ (lines (buildGhostNotePopup()), (std::vector<std::string> { "1 Unghost Note", "2 Delete Note" }));
    EXPECT_EQ (lines (buildExpressionSegmentPopup()), (std::vector<std::string> { "1 Add LFO..." }));

    auto note = plainNote (60, 0.0, 1.0);
    PitchPoint p;
    p.value = 0.5;
    note.pressurePoints = { p, p, p };

    // With one point and a clip value of -1.0 there is a copy row and neither a paste nor an LFO
    // row. The point's value of 0.5 is shown as 64.
    EXPECT_EQ (lines (buildExpressionPointPopup (&note, 1, { 1 }, -1.0)),
               (std::vector<std::string> { "1 Delete 1 point", "---", "2 Copy value (64)" }));
    // A clip value of 0.5 brings the paste row, again shown as 64, and the three selected points
    // bring the LFO row.
    EXPECT_EQ (lines (buildExpressionPointPopup (&note, 1, { 0, 1, 2 }, 0.5)),
               (std::vector<std::string> { "1 Delete 3 points", "---", "3 Paste value (64) to 3 points", "---", "4 Add LFO..." }));
}

TEST (ToolsMenu, GeneratorItemsNeedASelection)
{
    ToolsMenuState s;
    s.keyText = defaultKey;
    // With nothing selected the generator rows are disabled rather than left out, so the menu
    // keeps its layout. Join Settings stays enabled, as it needs no selection.
    const std::vector<std::string> none {
        "10 Ramp  (R / Ctrl+R) [off]", "11 Strum  (G / Ctrl+G) [off]", "15 LFO  (L / Ctrl+L) [off]",
        "16 Chop  (K / Ctrl+K) [off]", "18 Detuned Unison  (U) [off]", "20 Rhythm Gate [off]",
        "12 Join Settings  (J / Ctrl+J)", "---",
        "19 Unghost All Notes [off]", "13 Scale Highlight",
        "> Grid Division", "  1 Quad (1/4 beat) [x]", "  2 Triplet (1/3 beat)",
        "14 Computer Keyboard",
    };
    EXPECT_EQ (lines (buildToolsMenu (s)), none);

    // Sets all five flags at once. The triplet flag moves the tick inside the submenu, while scale
    // highlight and computer keyboard show their state as "(On)" in the text and not as a tick.
    s.hasSelection = s.anyGhosted = s.tripletGrid = s.scaleHighlight = s.computerKeyboard = true;
    const std::vector<std::string> all {
        "10 Ramp  (R / Ctrl+R)", "11 Strum  (G / Ctrl+G)", "15 LFO  (L / Ctrl+L)",
        "16 Chop  (K / Ctrl+K)", "18 Detuned Unison  (U)", "20 Rhythm Gate",
        "12 Join Settings  (J / Ctrl+J)", "---",
        "19 Unghost All Notes", "13 Scale Highlight  (On)",
        "> Grid Division", "  1 Quad (1/4 beat)", "  2 Triplet (1/3 beat) [x]",
        "14 Computer Keyboard  (On)",
    };
    EXPECT_EQ (lines (buildToolsMenu (s)), all);
}

TEST (PointMenu, CountsPointsAndOffersAnLfoOnOneNote)
{
    EXPECT_EQ (lines (buildPointMenu ({ { 1, 0 } }, -1.0)),
               (std::vector<std::string> { "1 Delete Point", "---", "2 Set Pitch...", "3 Copy Pitch", "4 Paste Pitch [off]", "5 Tune Points..." }));
    EXPECT_EQ (lines (buildPointMenu ({ { 1, 1 }, { 1, 4 } }, 60.0)),
               (std::vector<std::string> { "1 Delete 2 Points", "---", "2 Set Pitch...", "3 Copy Pitch", "4 Paste Pitch", "5 Tune Points...", "6 Add LFO..." }));
    // The six rows are Delete, the separator and rows 2 to 5; an LFO runs along the curve of a
    // single note, so row 6 is absent.
    EXPECT_EQ (buildPointMenu ({ { 1, 1 }, { 2, 4 } }, 60.0).size(), 6u); // two notes: no LFO

    // The range runs from the lowest to the highest selected index, so points 2 and 3 are covered
    // although they are not selected.
    const auto range = pointMenuLfoRange ({ { 7, 1 }, { 7, 4 } });
    EXPECT_TRUE (range.offered);
    EXPECT_EQ (range.noteId, 7);
    EXPECT_EQ (range.fromIndex, 1);
    EXPECT_EQ (range.toIndex, 4);
}

TEST (MenuModel, ConvertsToAPopupMenuInOrder)
{
    ToolsMenuState s;
    s.keyText = defaultKey;
    const auto menu = toPopupMenu (buildToolsMenu (s));
    // Without its recursive option the iterator stays on the top level, so the two grid rows
    // inside the submenu are not visited.
    juce::PopupMenu::MenuItemIterator it (menu);
    std::vector<int> ids;
    while (it.next())
        ids.push_back (it.getItem().isSeparator ? -1 : it.getItem().itemID);
    // Here -1 marks a separator, and 0 is the id of the Grid Division row, which opens a submenu
    // and cannot be chosen itself.
    EXPECT_EQ (ids, (std::vector<int> { 10, 11, 15, 16, 18, 20, 12, -1, 19, 13, 0, 14 }));
}

//==============================================================================
TEST (NoteMenuActions, ConvertToStandardMidiSplitsAtTheFirstSampleAfterAStep)
{
    MenuWorld w;
    // The jump ends at t = 0.501, beat 1.002 of this two-beat note. The sample at beat 1.0 still
    // reads 0 semitones and the one at 1.05 reads 3, which gives pitches 60 and 63.
    auto bent = bentNote (60, 0.0, 2.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 0.501, 3.0 }, { 1.0, 3.0 } });
    bent.velocity = 90;
    bent.customColour = true;
    bent.colourA = 0xff112233;
    const int id = w.store.addNote (bent);
    // A bystander that is neither pressed nor selected: the conversion must leave it alone, and
    // its id keeps it out of the list of new notes below.
    const int plain = w.store.addNote (plainNote (50, 0.0, 1.0));
    const auto before = w.store.getNotes();

    auto c = w.context();
    // The braces hold the note id, fromPoint, toPoint, addEndpoints and lfoRegionIndex. With an
    // empty selection the action falls on the pressed note.
    handleNoteMenuResult (c, NoteMenuContext { id, 0, 1, false, -1 }, NoteMenuItem::convertToMidi);

    std::vector<NoteData> made;
    for (const auto& n : w.store.getNotes())
        if (n.id != plain)
            made.push_back (n);
    // Stops the test here if the count is wrong, because the checks below index both notes.
    ASSERT_EQ (made.size(), 2u);
    // Samples every 0.05 beat: the step at beat 1.0 first shows at the sample at 1.05.
    EXPECT_EQ (made[0].noteNumber, 60);
    EXPECT_NEAR (made[0].startBeat, 0.0, 1e-9);
    EXPECT_NEAR (made[0].lengthBeats, 1.05, 1e-9);
    EXPECT_EQ (made[1].noteNumber, 63);
    EXPECT_NEAR (made[1].startBeat, 1.05, 1e-9);
    EXPECT_NEAR (made[1].startBeat + made[1].lengthBeats, 2.0, 1e-9);
    for (const auto& n : made)
    {
        EXPECT_TRUE (n.pitchPoints.empty());
        EXPECT_EQ (n.velocity, 90);
        EXPECT_TRUE (n.customColour);
        EXPECT_EQ (n.colourA, 0xff112233u);
    }
    EXPECT_EQ (w.selection.selectedNoteIds, (std::set<int> { made[0].id, made[1].id }));
    EXPECT_EQ (w.selection.selectedNoteId, made[0].id);

    // One undo must bring back the old note and remove both new ones. That nothing is left to undo
    // shows the conversion took a single step.
    w.store.undo();
    EXPECT_EQ (w.store.getNotes().size(), before.size());
    EXPECT_FALSE (w.store.canUndo());
}

TEST (NoteMenuActions, BakeChopSimplifiesBusySlicesAndSelectsThem)
{
    MenuWorld w;
    auto busy = plainNote (60, 0.0, 4.0);
    // Alternates 0 and 1 over 41 points, so each slice gets a dense curve that simplifying has
    // something to do with.
    for (int i = 0; i <= 40; ++i)
    {
        PitchPoint p;
        p.time = i / 40.0;
        p.value = (i % 2 == 0) ? 0.0 : 1.0;
        busy.pitchPoints.push_back (p);
    }
    busy.chopEnabled = true;
    busy.chop.slices = 2;
    busy.chop.slicePositions = { 0.0, 0.5, 1.0 };
    const int id = w.store.addNote (busy);

    // The slices as baking alone makes them, for the point counts before simplifying.
    NoteStore twin;
    // The same note is baked in a separate store, which gives the unsimplified counts without
    // touching the store or undo history under test.
    const int twinId = twin.addNote (busy);
    std::vector<size_t> rawCounts;
    for (int sliceId : twin.bakeChop (twinId))
        rawCounts.push_back (twin.findNote (sliceId)->pitchPoints.size());
    ASSERT_GE (rawCounts.size(), 2u);

    auto c = w.context();
    handleNoteMenuResult (c, NoteMenuContext { id, 0, 1, false, -1 }, NoteMenuItem::bakeChop);

    EXPECT_EQ (w.selection.selectedNoteIds.size(), rawCounts.size());
    EXPECT_EQ (w.selection.selectedNoteId, *w.selection.selectedNoteIds.begin());
    size_t i = 0;
    for (int sliceId : w.selection.selectedNoteIds)
    {
        const auto count = w.store.findNote (sliceId)->pitchPoints.size();
        // Counts are paired by position: the set walks its ids upwards, so this relies on bakeChop
        // returning slice ids in rising order.
        const size_t raw = rawCounts[i++];
        // Slices of up to six points must stay as they are. Above that the limit is a third of the
        // raw count, held between 4 and 10, plus one: 21 raw points give 7, so at most 8 may
        // remain.
        if (raw <= 6)
            EXPECT_EQ (count, raw);
        else
            EXPECT_LE (count, (size_t) juce::jlimit (4, 10, (int) raw / 3) + 1) << raw;
    }
    // Baking and simplifying share one undo step, so a single undo restores the whole note with
    // its 41 points.
    w.store.undo();
    ASSERT_EQ (w.store.getNotes().size(), 1u);
    EXPECT_EQ (w.store.getNotes()[0].pitchPoints.size(), 41u);
}

TEST (NoteMenuActions, CopyThenPasteLandsAtTheMarkerAsTheNewSelection)
{
    MenuWorld w;
    const int a = w.store.addNote (plainNote (60, 3.0, 1.0));
    const int b = w.store.addNote (plainNote (62, 4.0, 0.5));
    w.selection.selectedNoteIds = { a, b };

    auto c = w.context (8.0);
    handleMultiNoteMenuResult (c, a, MultiNoteMenuItem::copy);
    EXPECT_EQ (w.store.undoDepth(), 0u); // copying changes nothing
    handleMultiNoteMenuResult (c, a, MultiNoteMenuItem::paste);

    const auto notes = w.store.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    // The earliest copied note lands on the marker and the other keeps its distance: starts 3.0
    // and 4.0 both shift by 5 beats, to 8.0 and 9.0.
    EXPECT_DOUBLE_EQ (notes[2].startBeat, 8.0);
    EXPECT_DOUBLE_EQ (notes[3].startBeat, 9.0);
    EXPECT_EQ (w.selection.selectedNoteIds, (std::set<int> { notes[2].id, notes[3].id }));
    EXPECT_EQ (w.selection.selectedNoteId, notes[2].id);
    // Both pasted notes belong to one step, so one undo removes them together.
    EXPECT_EQ (w.store.undoDepth(), 1u);
}

TEST (NoteMenuActions, ResetColourIsOneUndoStep)
{
    MenuWorld w;
    auto coloured = plainNote (60, 0.0, 1.0);
    coloured.customColour = true;
    const int id = w.store.addNote (coloured);
    auto c = w.context();
    handleNoteMenuResult (c, NoteMenuContext { id, 0, 1, true, -1 }, NoteMenuItem::resetColour);
    EXPECT_FALSE (w.store.findNote (id)->customColour);
    w.store.undo();
    EXPECT_TRUE (w.store.findNote (id)->customColour);
}

TEST (NoteMenuActions, LfoOnAPlainNoteAsksTheDialogForItsEndPoints)
{
    MenuWorld w;
    const int id = w.store.addNote (plainNote (60, 0.0, 1.0));
    LfoOpenRequest seen;
    auto c = w.context();
    // Replaces the dialog with a recorder, so the test sees the request without opening a window.
    // It captures by reference, so the request variable must outlive the context.
    c.seams.showPitchLfoDialog = [&seen] (const LfoOpenRequest& r) { seen = r; };

    handleNoteMenuResult (c, NoteMenuContext { id, 0, 1, true, -1 }, NoteMenuItem::lfo);
    EXPECT_EQ (seen.noteId, id);
    EXPECT_EQ (seen.fromPoint, 0);
    EXPECT_EQ (seen.toPoint, 1);
    EXPECT_TRUE (seen.addMissingEnds);
    // The dialog adds them with its preview: the menu row changes nothing and takes no step.
    EXPECT_TRUE (w.store.findNote (id)->pitchPoints.empty());
    EXPECT_EQ (w.store.undoDepth(), 0u);

    // The tools popup's LFO does the same.
    MenuWorld t;
    PitchPoint middle;
    middle.time = 0.5;
    auto one = plainNote (60, 0.0, 1.0);
    one.pitchPoints = { middle };
    const int tid = t.store.addNote (one);
    // Sets only the single selected id and leaves the set empty; the handler has to put that note
    // into the set itself, as checked below.
    t.selection.selectedNoteId = tid;
    auto tc = t.context();
    tc.seams.showPitchLfoDialog = [&seen] (const LfoOpenRequest& r) { seen = r; };
    bool triplet = false;
    handleToolsMenuResult (tc, triplet, ToolsMenuItem::lfo);
    EXPECT_EQ (t.selection.selectedNoteIds, std::set<int> { tid });
    EXPECT_EQ (seen.noteId, tid);
    EXPECT_EQ (seen.fromPoint, 0);
    EXPECT_EQ (seen.toPoint, 1);
    // The note still has one point although the request names point 1: the indices count the end
    // that the dialog will add.
    EXPECT_EQ (t.store.findNote (tid)->pitchPoints.size(), 1u);
    EXPECT_EQ (t.store.undoDepth(), 0u);
    EXPECT_TRUE (seen.addMissingEnds);
}

TEST (NoteMenuActions, PointMenuDeleteShortensANoteThatLostItsLastPoint)
{
    MenuWorld w;
    const int id = w.store.addNote (bentNote (60, 0.0, 2.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 2.0 } }));
    auto c = w.context();
    selectPitchPoints (w.selection, w.store, { { id, 2 } });
    handlePointMenuResult (c, w.selection.selectedPointKeys, PointMenuItem::deletePoints);
    const auto note = w.store.findNote (id);
    // With the point at t = 1.0 gone, the last one left is at 0.5 of two beats, so the note now
    // ends at beat 1.0. Times are fractions of the length, so that point is rescaled from 0.5 to
    // 1.0 and keeps its beat.
    EXPECT_DOUBLE_EQ (note->lengthBeats, 1.0);
    ASSERT_EQ (note->pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (note->pitchPoints[1].time, 1.0);
    EXPECT_TRUE (w.selection.selectedPointKeys.empty());
    EXPECT_EQ (w.store.undoDepth(), 1u);
}

TEST (NoteMenuActions, CopyAndPastePitchBetweenPoints)
{
    MenuWorld w;
    const int a = w.store.addNote (bentNote (60, 0.0, 1.0, { { 0.0, 2.5 }, { 1.0, 0.0 } }));
    const int b = w.store.addNote (bentNote (64, 2.0, 1.0, { { 0.0, 0.0 }, { 0.6, 0.0 }, { 1.0, 0.0 } }));
    auto c = w.context();
    handlePointMenuResult (c, pitchPointKeys (w.store, { { a, 0 } }), PointMenuItem::copyPitch);
    // The copied pitch is absolute, note number plus bend: 60 + 2.5.
    EXPECT_DOUBLE_EQ (w.copiedPitch, 62.5);
    handlePointMenuResult (c, pitchPointKeys (w.store, { { b, 1 } }), PointMenuItem::pastePitch);
    // Pasting turns the absolute pitch back into a bend from the target's own note number, 62.5 -
    // 64 = -1.5, and leaves the point's time alone.
    EXPECT_DOUBLE_EQ (w.store.findNote (b)->pitchPoints[1].value, -1.5);
    EXPECT_DOUBLE_EQ (w.store.findNote (b)->pitchPoints[1].time, 0.6);
}

TEST (NoteMenuActions, GhostPopupUnghostsAndSelects)
{
    MenuWorld w;
    auto ghost = plainNote (60, 0.0, 1.0);
    ghost.ghosted = true;
    const int id = w.store.addNote (ghost);
    // A leftover selection that the action must replace, not add to.
    w.selection.selectedNoteIds = { 99 };
    auto c = w.context();
    // 1 is the id of the "Unghost Note" row in the popup.
    handleGhostPopupResult (c, id, 1);
    EXPECT_FALSE (w.store.findNote (id)->ghosted);
    EXPECT_EQ (w.selection.selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (w.selection.selectedNoteId, id);
}

TEST (NoteMenuActions, ExpressionPointDeleteKeepsTwoPoints)
{
    MenuWorld w;
    auto n = plainNote (60, 0.0, 1.0);
    for (double t : { 0.0, 0.3, 0.6, 1.0 })
    {
        PitchPoint p;
        p.time = t;
        p.value = t;
        n.pressurePoints.push_back (p);
    }
    const int id = w.store.addNote (n);
    auto c = w.context();
    double clip = -1.0;
    const auto pressed = curvePointKeys (w.store.findNote (id)->pressurePoints, { 1, 2, 3 });
    // A separate copy, because the handler clears the lane selection it is given while the pressed
    // keys are still needed as input.
    auto laneSel = pressed;
    int laneNote = id;
    handleExpressionPointPopupResult (c.store, c.seams.showExpressionLfoDialog, {}, id, 1, pressed, clip, laneSel, laneNote, 1);
    const auto& curve = w.store.findNote (id)->pressurePoints;
    ASSERT_EQ (curve.size(), 2u);
    // Deleting runs from the highest index down, so the points at 0.0 and 0.3 survive; running
    // upwards would have left 0.0 and 1.0 instead.
    EXPECT_DOUBLE_EQ (curve[1].time, 0.3); // points 3 and 2 went; the curve stops at two
    EXPECT_TRUE (laneSel.empty());
    // The lane's note id is reset along with its point selection, so the two stay in step.
    EXPECT_EQ (laneNote, -1);

    // From two points nothing is deleted and no step is taken.
    const auto depth = w.store.undoDepth();
    handleExpressionPointPopupResult (c.store, c.seams.showExpressionLfoDialog, {}, id, 1,
                                      curvePointKeys (w.store.findNote (id)->pressurePoints, { 0 }), clip, laneSel, laneNote, 1);
    EXPECT_EQ (w.store.undoDepth(), depth);
}
} // namespace

namespace
{
TEST (NoteMenuActions, NoteMenuLfoOnAOnePointCurveAddsTheMissingEnd)
{
    EditWorld w;
    PitchPoint middle;
    middle.time = 0.5;
    middle.value = 1.0;
    auto n = plainNote (60, 0.0, 1.0);
    n.pitchPoints = { middle };
    const int id = w.store.addNote (n);
    LfoOpenRequest seen;
    auto c = w.context();
    c.seams.showPitchLfoDialog = [&seen] (const LfoOpenRequest& r) { seen = r; };
    handleNoteMenuResult (c, NoteMenuContext { id, 0, 1, true, -1 }, NoteMenuItem::lfo);
    // The point lies after 0.01: only the start is to be added, and the bend stays as it was.
    EXPECT_TRUE (seen.addMissingEnds);
    // The note was stored with one point, so the requested range 0 to 1 fits only this extended
    // list, where the added start is 0 and the old point becomes 1.
    const auto ended = withLfoEndPoints (w.store.findNote (id)->pitchPoints);
    ASSERT_EQ (ended.size(), 2u);
    EXPECT_DOUBLE_EQ (ended[0].time, 0.0);
    EXPECT_DOUBLE_EQ (ended[1].time, 0.5);
    EXPECT_DOUBLE_EQ (ended[1].value, 1.0);
    EXPECT_EQ (seen.fromPoint, 0);
    EXPECT_EQ (seen.toPoint, 1);
    EXPECT_EQ (w.store.undoDepth(), 0u);
}
} // namespace
