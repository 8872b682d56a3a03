/*
 * Follows the stamp tool from its preview to the notes it places. A view filled with round numbers
 * goes to the painter, which returns the ghost's notes and texts or nothing, and the label's box
 * is then worked out from that ghost. Another test paints a whole roll with and without the tool
 * and compares pixels. The last two click in a roll and read the store, so that placed notes are
 * held to the same rules as the ghost.
 */
#include "pianoroll/view/PianoRollEditor.h"
#include "pianoroll/view/StampGhost.h"

#include "generators/StampChords.h"
#include "tests/pianoroll/PanelTestSupport.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

// The stamp tool's ghost chord: what it shows, where its label goes, and that the roll paints it.
namespace
{
constexpr float rowHeight = 10.0f, pixelsPerBeat = 50.0f;

// By default the pointer is at beat (240 - 40) / 50 = 4 and on row 127 - 23 = 104, inside the note
// area.
StampGhostView ghostView (float hoverX = 240.0f, float hoverY = 300.0f)
{
    StampGhostView v;
    v.stampToolCurrent = true;
    v.hoverX = hoverX;
    v.hoverY = hoverY;
    v.noteArea = { 40.0f, 70.0f, 960.0f, 500.0f };
    v.componentWidth = 1000.0f;
    v.rowHeight = rowHeight;
    v.pixelsPerBeat = pixelsPerBeat;
    // Gives the top edge of a row, so note 60 starts at 70 + 10 * 67 = 740. The function below
    // goes the other way and drops the fraction, so a y inside the row gives its note.
    v.noteToY = [] (int note) { return 70.0f + rowHeight * (float) (127 - note); };
    v.yToNote = [] (float y) { return 127 - (int) ((y - 70.0f) / rowHeight); };
    v.snappedBeatAt = [] (float x) { return std::round ((x - 40.0f) / pixelsPerBeat); };
    v.accent = juce::Colour (0xff22c55e);
    return v;
}

// Keeps the order of the ghost's notes, so the comparisons also pin that the bass comes after the
// chord.
std::vector<std::pair<int, StampNote::Role>> pitchesOf (const StampGhost& g)
{
    std::vector<std::pair<int, StampNote::Role>> out;
    for (const auto& n : g.notes)
        out.push_back ({ n.noteNumber, n.role });
    return out;
}

TEST (StampGhost, NoneWithoutTheToolOrOverTheMarginsOrWhileANoteIsHeld)
{
    auto v = ghostView();
    // The unchanged view has to show a ghost, or the rows below would pass without proving
    // anything.
    ASSERT_TRUE (StampGhostPainter::ghostFor (v).has_value());
    struct Row
    {
        const char* name;
        std::function<void (StampGhostView&)> change;
    };
    // 39 and 69 lie one pixel outside the note area, which begins at x 40 and y 70.
    const Row rows[] = {
        { "other tool", [] (StampGhostView& w) { w.stampToolCurrent = false; } },
        { "keyboard column", [] (StampGhostView& w) { w.hoverX = 39.0f; } },
        { "header", [] (StampGhostView& w) { w.hoverY = 69.0f; } },
        { "press on a note", [] (StampGhostView& w) { w.editingNote = true; } },
    };
    for (const auto& row : rows)
    {
        // A new view for each row, so that one change does not carry over to the next.
        auto w = ghostView();
        row.change (w);
        EXPECT_FALSE (StampGhostPainter::ghostFor (w).has_value()) << row.name;
    }
}

TEST (StampGhost, BassSitsUnderTheChordAndSingleNotesHaveNone)
{
    auto v = ghostView (240.0f, 70.0f + rowHeight * (127 - 60) + 2.0f); // row 60, beat 4
    v.settings.stampBass = true;
    const auto major = StampGhostPainter::ghostFor (v);
    ASSERT_TRUE (major.has_value());
    EXPECT_EQ (major->root, 60);
    EXPECT_DOUBLE_EQ (major->startBeat, 4.0);
    using R = StampNote::Role;
    // The root stays on the pointer's row as the bass, and the triad goes up an octave, from 60,
    // 64, 67 to 72, 76, 79.
    EXPECT_EQ (pitchesOf (*major), (std::vector<std::pair<int, R>> { { 72, R::chord }, { 76, R::chord }, { 79, R::chord }, { 60, R::bass } }));

    // The bass switch is still on, yet a single note gets no bass and stays at 60.
    v.settings.stampFamily = 0;
    EXPECT_EQ (pitchesOf (*StampGhostPainter::ghostFor (v)), (std::vector<std::pair<int, R>> { { 60, R::chord } }));

    // "Octave" in its first inversion stacks both notes on one pitch: it is shown once.
    v.settings.stampBass = false;
    v.settings.stampFamily = 1;
    v.settings.stampChordIndex = 1;
    v.settings.stampInversion = 1;
    EXPECT_EQ (StampGhostPainter::ghostFor (v)->notes.size(), 1u);
}

TEST (StampGhost, ADragShorterThanAFifthOfABeatShowsTheRememberedLength)
{
    // The pointer is 0.1 beats past the start of the drag, below the limit of 0.2.
    auto v = ghostView (40.0f + 2.1f * pixelsPerBeat);
    v.dragging = true;
    v.dragStartBeat = 2.0;
    v.dragRootNote = 64;
    v.stampLength = 1.5;
    EXPECT_DOUBLE_EQ (StampGhostPainter::ghostFor (v)->lengthBeats, 1.5);
    v.hoverX = 40.0f + 5.0f * pixelsPerBeat;
    const auto dragged = StampGhostPainter::ghostFor (v);
    EXPECT_DOUBLE_EQ (dragged->lengthBeats, 3.0);
    // The root is the one the drag began on, although the pointer is over row 104.
    EXPECT_EQ (dragged->root, 64);
    EXPECT_EQ (dragged->hint, "Release to place | drag to set length");
}

TEST (StampGhost, LabelNamesRootChordInversionAndLength)
{
    auto v = ghostView (240.0f, 70.0f + rowHeight * (127 - 60) + 2.0f);
    v.settings.stampInversion = 1;
    v.stampLength = 4.0;
    const auto g = StampGhostPainter::ghostFor (v);
    EXPECT_EQ (g->description, "C4 Major (1st Inv) | 4.00b");
    EXPECT_EQ (g->prefix, juce::String::fromUTF8 ("Triads \xe2\x80\xba "));
    EXPECT_EQ (g->hint, "Scroll: Chord | Ctrl+Scroll: Family | Shift+Scroll: Inversion");

    // Five-note chords reach a fourth inversion, and it has a name.
    v.settings.stampFamily = 5;
    v.settings.stampChordIndex = 3;
    v.settings.stampInversion = 4;
    EXPECT_TRUE (StampGhostPainter::ghostFor (v)->description.contains ("So What (4th Inv)"));
}

TEST (StampGhost, LabelFlipsLeftNearTheRightEdgeAndDropsNearTheTop)
{
    auto v = ghostView (300.0f, 300.0f);
    auto box = StampGhostPainter::labelBounds (*StampGhostPainter::ghostFor (v), v);
    // The box starts 18 px right of the pointer and 46 px above it; being 42 px high, it ends 4 px
    // short of the pointer.
    EXPECT_EQ (box.getX(), 318.0f);
    EXPECT_EQ (box.getY(), 254.0f);
    EXPECT_EQ (box.getHeight(), 42.0f);

    v.hoverX = 990.0f;
    v.hoverY = 100.0f;
    box = StampGhostPainter::labelBounds (*StampGhostPainter::ghostFor (v), v);
    // The box now lies left of the pointer, its right edge 8 px away. Above the pointer it would
    // begin at 100 - 46 = 54, over the top of the note area at 70, so it goes 20 px below instead.
    EXPECT_EQ (box.getRight(), 982.0f);
    EXPECT_EQ (box.getY(), 120.0f);
}

TEST (StampGhostInRoll, PaintingTheRollShowsTheGhostChordAndItsLabel)
{
    // Declared first so that it is destroyed last: the roll is a component and needs JUCE running
    // for its whole life.
    juce::ScopedJuceInitialiser_GUI gui;
    NoteStore store;
    PianoRollEditor roll (store);
    // Turned off so that the help overlay cannot cover the pixels compared below.
    roll.helpCard.showHelpOverlay = false;
    roll.setSize (1000, 640);
    roll.currentTool = PianoRollEditor::Tool::stamp;

    // Hover over an empty row in the left half, away from the panel at the top right.
    const float x = roll.beatToX (2.0) + 3.0f;
    const float y = roll.noteToY (60) + roll.getRowHeight() * 0.5f;
    roll.pointerMove (PanelTest::at ({ x, y }, {}));

    auto paint = [&roll] {
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
        juce::Graphics g (image);
        roll.paintEntireComponent (g, true);
        return image;
    };
    // Painting also brings the hit boxes up to date, so the panel's place has to be read after it.
    const auto with = paint();
    // The panel is drawn at the top right while the stamp tool is current, and only then.
    EXPECT_EQ (roll.hitBoxes.stampPanel.getX(), 1000.0f - 388.0f);
    EXPECT_EQ (roll.hitBoxes.stampPanel.getY(), 76.0f);
    roll.currentTool = PianoRollEditor::Tool::pencil;
    const auto without = paint();
    EXPECT_TRUE (roll.hitBoxes.stampPanel.isEmpty());

    // Every chord row under the pointer is tinted; the label box sits above the pointer.
    const float ghostX = roll.beatToX (2.0) + roll.getPixelsPerBeat() * 1.0f;
    for (int note : { 60, 64, 67 })
    {
        const juce::Point<float> inside (ghostX, roll.noteToY (note) + roll.getRowHeight() * 0.5f);
        EXPECT_FALSE (PanelTest::near (PanelTest::pixel (with, inside), PanelTest::pixel (without, inside), 3)) << note;
    }
    // The label's corner is 18 px right of the pointer and 46 px above it; this point is 3 px in
    // and 38 px down, near the bottom left of the box.
    const juce::Point<float> labelPoint (x + 18.0f + 3.0f, y - 46.0f + 38.0f);
    EXPECT_TRUE (PanelTest::near (PanelTest::pixel (with, labelPoint), juce::Colour (0xff0f172a), 24));
}
} // namespace

#include "tests/pianoroll/RollMouseFixture.h"

namespace
{
// Sorted so that the store's order does not matter; a pitch placed twice would still appear twice.
std::vector<int> placedNumbers (const NoteStore& store)
{
    std::vector<int> out;
    for (const auto& n : store.getNotes())
        out.push_back (n.noteNumber);
    std::sort (out.begin(), out.end());
    return out;
}

// The panel's Bass toggle, then a click on an empty row: what the ghost showed is placed.
TEST_F (RollMouseFixture, StampWithBassPlacesTheRootUnderTheChordInOneSelectedStep)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    // The panel's place depends on the roll's width, so the button is looked up with that width.
    const auto bass = StampPanel::layout (roll->stampPanel, StampPanel::leftFor ((float) roll->getWidth())).bass.bounds;
    click (bass.getCentre());
    ASSERT_TRUE (roll->stampPanel.stampBass);
    // Switching the bass changes the panel and not the notes, so it leaves nothing to undo.
    EXPECT_EQ (store.undoDepth(), 0u);

    click (at (2.0, 60));
    EXPECT_EQ (placedNumbers (store), (std::vector<int> { 60, 72, 76, 79 }));
    for (const auto& n : store.getNotes())
    {
        EXPECT_EQ (n.velocity, 100);
        EXPECT_TRUE (roll->selection.selectedNoteIds.count (n.id) != 0);
    }
    // Four notes but one step, so a single undo takes back the whole chord.
    EXPECT_EQ (store.undoDepth(), 1u);
}

TEST_F (RollMouseFixture, StampOfAnOctaveInItsFirstInversionPlacesOnePitchOnce)
{
    roll->currentTool = PianoRollEditor::Tool::stamp;
    roll->stampPanel.stampFamily = 1;
    roll->stampPanel.stampChordIndex = 1; // Octave
    roll->stampPanel.stampInversion = 1;
    click (at (2.0, 60));
    // A second note on the same pitch would show here as 60, 60.
    EXPECT_EQ (placedNumbers (store), (std::vector<int> { 60 }));
}
} // namespace
