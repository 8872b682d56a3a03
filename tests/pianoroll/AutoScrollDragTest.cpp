// Drags held at the edges of the note area: the view scrolls by a fixed step per drag event and
// what is dragged or boxed stays on the content, driven through the roll's pointer functions.
//
// The roll is 1960 x 570 with the lane strip collapsed (34 px), so the note area runs from x 40
// to 1960 and from y 70 to 536, at 60 px a beat (a quarter-beat grid) and 20 px a row. A pointer
// 60 px deep into an edge zone scrolls at full speed: x 40 (left), x 1960 (right), y 70 (top)
// and y 536 (bottom) give 0.35 beat or 0.3 row per event. The timeline is 64 beats at zoom 2,
// so the view scrolls from beat 0 to 32 and from row 0 to 128 - 128 / 5.12 = 103.

#include "tests/pianoroll/RollMouseFixture.h"
#include "tests/support/SelectedPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
constexpr float beatStep = 0.35f; // per event at full depth
constexpr float rowStep = 0.3f;

// Full-depth positions in each edge zone.
constexpr float leftEdge = 40.0f, rightEdge = 1960.0f, topEdge = 70.0f, bottomEdge = 536.0f;

double quarterSnapped (double beat) { return std::round (beat * 4.0) / 4.0; }

class AutoScrollDrag : public RollMouseFixture
{
protected:
    void SetUp() override { scrollTo (8.0f, 55.0f); }

    void scrollTo (float beat, float row)
    {
        auto v = roll->viewValues();
        v.scrollBeat = beat;
        v.scrollRow = row;
        roll->applyViewValues (v);
    }

    float scrollBeat() const { return roll->viewValues().scrollBeat; }
    float scrollRow() const { return roll->viewValues().scrollRow; }

    int addNote (const NoteData& note)
    {
        const int id = store.addNote (note);
        roll->syncNotesFromModel();
        return id;
    }

    const NoteData& noteById (int id)
    {
        notesRead = store.getNotes();
        const auto* n = findNoteIn (notesRead, id);
        EXPECT_NE (n, nullptr);
        static const NoteData none;
        return n != nullptr ? *n : none;
    }

    NoteList notesRead;
};

// With the view at beat 8 and row 55 (note 72 on the top row), note 60 from beat 12 lies at
// x 280..340 with its row from y 310 to 330; the press at (310, 321) takes it by its middle.
const juce::Point<float> notePress { 310.0f, 321.0f };

//==============================================================================
TEST_F (AutoScrollDrag, ANoteHeldAtAnEdgeScrollsTheViewAndKeepsUpWithTheContent)
{
    // The press moves with the content by each event's scroll, so the n-th event measures the
    // drag from a press that lies (n - 1) steps further along: beats (x - 310) / 60 plus
    // (n - 1) x 0.35, snapped to the quarter grid; rows -(y - 321) / 20 less (n - 1) x 0.3,
    // rounded.
    struct Case { const char* name; juce::Point<float> pointer; float beatsPerEvent, rowsPerEvent; };
    const Case cases[] = {
        { "right", { rightEdge, 321.0f }, beatStep, 0.0f },
        { "left", { leftEdge, 321.0f }, -beatStep, 0.0f },
        { "top", { 310.0f, topEdge }, 0.0f, -rowStep },
        { "bottom", { 310.0f, bottomEdge }, 0.0f, rowStep },
        { "bottom right", { rightEdge, bottomEdge }, beatStep, rowStep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store.replaceAll ({});
        scrollTo (8.0f, 55.0f);
        const int id = addNote (plainNote (60, 12.0, 1.0));
        const auto undoBefore = store.undoDepth();

        press (notePress);
        for (int n = 1; n <= 6; ++n)
        {
            SCOPED_TRACE (n);
            drag (c.pointer);
            const double beats = (c.pointer.x - notePress.x) / 60.0 + c.beatsPerEvent * (n - 1);
            const double rows = -(c.pointer.y - notePress.y) / 20.0 - c.rowsPerEvent * (n - 1);
            const auto& note = noteById (id);
            EXPECT_DOUBLE_EQ (note.startBeat, quarterSnapped (12.0 + beats));
            EXPECT_EQ (note.noteNumber, 60 + (int) std::round (rows));
            EXPECT_NEAR (scrollBeat(), 8.0f + c.beatsPerEvent * n, 1.0e-4);
            EXPECT_NEAR (scrollRow(), 55.0f + c.rowsPerEvent * n, 1.0e-4);
        }
        release (c.pointer);
        EXPECT_EQ (store.undoDepth(), undoBefore + 1) << "the scrolled drag is still one undo step";
    }
}

TEST_F (AutoScrollDrag, CopiesAndSelectionMovesKeepUpWithTheContentToo)
{
    // A Shift copy of one note, and a selection of two notes moved or Shift-copied through the
    // select tool: after the copy is made, each event measures from a press that moved with the
    // content, as for a plain note move. The originals of a copy stay where they were.
    struct Case { const char* name; bool selectTool, shift; };
    const Case cases[] = {
        { "Shift copy of a note", false, true },
        { "selection move", true, false },
        { "Shift copy of a selection", true, true },
    };
    const auto right = juce::Point<float> { rightEdge, 321.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store.replaceAll ({});
        scrollTo (8.0f, 55.0f);
        roll->currentTool = c.selectTool ? PianoRollEditor::Tool::select : PianoRollEditor::Tool::pencil;
        const int first = addNote (plainNote (60, 12.0, 1.0));
        const int second = c.selectTool ? addNote (plainNote (62, 13.0, 1.0)) : -1;
        if (c.selectTool)
            roll->selection.selectedNoteIds = { first, second };
        const std::map<int, double> startsAtPress { { first, 12.0 }, { second, 13.0 } };
        const auto mods = c.shift ? withLeft (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

        press (notePress, mods);
        for (int n = 1; n <= 4; ++n)
        {
            SCOPED_TRACE (n);
            drag (right, mods);
            const double beats = quarterSnapped ((rightEdge - notePress.x) / 60.0 + beatStep * (n - 1));
            const auto notes = store.getNotes();
            ASSERT_EQ (notes.size(), (c.selectTool ? 2u : 1u) * (c.shift ? 2u : 1u));
            for (const auto& note : notes)
            {
                const bool original = startsAtPress.count (note.id) != 0;
                if (c.shift && original)
                    EXPECT_DOUBLE_EQ (note.startBeat, startsAtPress.at (note.id)) << "an original of a copy stays";
                else // the rows stay, so the pitch tells which note this one moved or copied
                    EXPECT_DOUBLE_EQ (note.startBeat, (note.noteNumber == 60 ? 12.0 : 13.0) + beats);
            }
            EXPECT_NEAR (scrollBeat(), 8.0f + beatStep * n, 1.0e-4);
        }
        release (right, mods);
        roll->selection.clear();
    }
}

TEST_F (AutoScrollDrag, AtTheScrollLimitsTheViewAndTheDraggedNoteStayPut)
{
    // The view already at a limit: the edge scrolls nothing, so every event moves the note to
    // the same place. The note lies 4 beats and 12 rows into the view.
    struct Case { const char* name; float beat, row; juce::Point<float> pointer; };
    const Case cases[] = {
        { "left at beat 0", 0.0f, 55.0f, { leftEdge, 321.0f } },
        { "right at beat 32", 32.0f, 55.0f, { rightEdge, 321.0f } },
        { "top at row 0", 8.0f, 0.0f, { 310.0f, topEdge } },
        { "bottom at row 103", 8.0f, 103.0f, { 310.0f, bottomEdge } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store.replaceAll ({});
        scrollTo (c.beat, c.row);
        const int number = 127 - (int) c.row - 12;
        const double start = c.beat + 4.0;
        const int id = addNote (plainNote (number, start, 1.0));

        press (notePress);
        const double movedStart = std::max (0.0, quarterSnapped (start + (c.pointer.x - notePress.x) / 60.0));
        const int movedNumber = juce::jlimit (0, 127, number + (int) std::round (-(c.pointer.y - notePress.y) / 20.0));
        for (int n = 1; n <= 4; ++n)
        {
            SCOPED_TRACE (n);
            drag (c.pointer);
            EXPECT_FLOAT_EQ (scrollBeat(), c.beat);
            EXPECT_FLOAT_EQ (scrollRow(), c.row);
            EXPECT_DOUBLE_EQ (noteById (id).startBeat, movedStart);
            EXPECT_EQ (noteById (id).noteNumber, movedNumber);
        }
        release (c.pointer);
    }
}

TEST_F (AutoScrollDrag, PaintingDuringANoteMoveKeepsTheTimelineAndSoThePixelsPerBeat)
{
    // At beat 31 the paint would grow the timeline to 68 beats (4 past the view's right edge),
    // which would change the pixels per beat under the drag; it waits for the release.
    juce::Image image (juce::Image::ARGB, 1960, 570, true);
    auto paint = [&] { juce::Graphics g (image); roll->paintEntireComponent (g, true); };

    scrollTo (31.0f, 55.0f);
    const int id = addNote (plainNote (60, 35.0, 1.0));
    press (notePress);
    const auto right = juce::Point<float> { rightEdge, 321.0f };
    for (int n = 1; n <= 4; ++n)
    {
        SCOPED_TRACE (n);
        drag (right);
        paint();
        EXPECT_EQ (roll->viewValues().totalBeats, 64);
        EXPECT_FLOAT_EQ (roll->getPixelsPerBeat(), 60.0f);
        // Scrolled 0.35 a step up to the limit of 64 - 32 beats.
        EXPECT_NEAR (scrollBeat(), std::min (32.0f, 31.0f + beatStep * n), 1.0e-4);
    }
    EXPECT_GT (noteById (id).startBeat, 35.0);
    release (right);
    paint();
    EXPECT_GT (roll->viewValues().totalBeats, 64) << "after the release the paint grows the timeline again";
}

TEST_F (AutoScrollDrag, TrimsAndNewNotesLeaveTheViewWhereItIs)
{
    const auto right = juce::Point<float> { rightEdge, 321.0f };
    struct Case { const char* name; juce::Point<float> press; };
    const Case cases[] = {
        { "end trim", { 338.0f, 321.0f } }, // 2 px inside the end of the note at beat 12..13
        { "new note", { 310.0f, 421.0f } }, // empty ground, five rows below
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store.replaceAll ({});
        scrollTo (8.0f, 55.0f);
        addNote (plainNote (60, 12.0, 1.0));
        press (c.press);
        for (int n = 0; n < 3; ++n)
            drag ({ right.x, c.press.y });
        EXPECT_FLOAT_EQ (scrollBeat(), 8.0f);
        release ({ right.x, c.press.y });
    }
}

//==============================================================================
TEST_F (AutoScrollDrag, APitchPointHeldAtTheBottomFollowsTheContentDownwards)
{
    // The middle point of a two-beat note at beat 12 sits at (340, 320). Its value is measured
    // from the press height, which rises 0.3 row (6 px) with every event's scroll.
    const int id = addNote (bentNote (60, 12.0, 2.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } }));
    roll->selection.selectedNoteId = id;
    roll->selection.selectedNoteIds = { id };

    const juce::Point<float> point { 340.0f, 320.0f };
    press (point);
    for (int n = 1; n <= 6; ++n)
    {
        SCOPED_TRACE (n);
        drag ({ point.x, bottomEdge });
        const auto& note = noteById (id);
        ASSERT_EQ (note.pitchPoints.size(), 3u);
        EXPECT_DOUBLE_EQ (note.pitchPoints[1].time, 0.5);
        EXPECT_DOUBLE_EQ (note.pitchPoints[1].value, std::round (-(bottomEdge - point.y) / 20.0 - rowStep * (n - 1)));
        EXPECT_NEAR (scrollRow(), 55.0f + rowStep * n, 1.0e-4);
    }
    release ({ point.x, bottomEdge });
}

TEST_F (AutoScrollDrag, ASegmentDragHeldAtTheRightEdgeKeepsUpWithTheContent)
{
    // A bent note's body drags its segment: both points move right by the grid-snapped drag
    // from a press that moves with the content; the note keeps its start and reaches to where
    // its last point went.
    const int id = addNote (bentNote (60, 12.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }));
    press ({ 310.0f, 320.0f });
    const auto right = juce::Point<float> { rightEdge, 320.0f };
    for (int n = 1; n <= 5; ++n)
    {
        SCOPED_TRACE (n);
        drag (right);
        const double beats = quarterSnapped ((rightEdge - 310.0f) / 60.0 + beatStep * (n - 1));
        EXPECT_DOUBLE_EQ (noteById (id).startBeat, 12.0);
        EXPECT_DOUBLE_EQ (noteById (id).lengthBeats, 1.0 + beats);
        EXPECT_NEAR (scrollBeat(), 8.0f + beatStep * n, 1.0e-4);
    }
    release (right);
}

//==============================================================================
// The box starts at beat 10.1 on note 68's row (press at x 166, y 160 with the view at beat 8,
// row 55) and is dragged into the bottom-right corner for six events: the view ends at beat
// 10.1 and row 56.8. The start then lies at x 40 and at the top of row 68, y 70 + 20 x (59 -
// 56.8) = 114; the end, the pointer at (1960, 536), at beat 42.1 and pitch 46.9.
class AutoScrollBox : public AutoScrollDrag
{
protected:
    static constexpr int dragEvents = 6;
    const juce::Point<float> boxPress { 166.0f, 160.0f };
    const juce::Point<float> corner { rightEdge, bottomEdge };

    void boxAndRelease (juce::ModifierKeys mods)
    {
        press (boxPress, mods);
        for (int n = 0; n < dragEvents; ++n)
            drag (corner, mods);

        // The drawn box starts on its content too.
        const auto& m = roll->gestures.marquee;
        EXPECT_TRUE (m.active);
        EXPECT_NEAR (m.startPos.x, 40.0f, 0.01f);
        EXPECT_NEAR (m.startPos.y, 114.0f, 0.01f);
        EXPECT_NEAR (scrollBeat(), 8.0f + beatStep * dragEvents, 1.0e-4);
        EXPECT_NEAR (scrollRow(), 55.0f + rowStep * dragEvents, 1.0e-4);

        release (corner, mods);
        EXPECT_FALSE (roll->gestures.marquee.active);
    }
};

TEST_F (AutoScrollBox, ABoxSelectionAfterScrollingSelectsTheNotesUnderTheContentAnchoredBox)
{
    struct Case { const char* name; int tool; juce::ModifierKeys mods; bool showsSelectionBox; };
    const Case cases[] = {
        { "select tool", PianoRollEditor::Tool::select, juce::ModifierKeys::leftButtonModifier, false },
        { "pencil with Highlight Select", PianoRollEditor::Tool::pencil, withLeft (juce::ModifierKeys::ctrlModifier), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store.replaceAll ({});
        scrollTo (8.0f, 55.0f);
        roll->selection.clear();
        roll->gestures.selectionBoxVisible = false;
        roll->currentTool = c.tool;

        const int insideStart = addNote (plainNote (67, 10.5, 1.0)); // right of the start, below its row top
        const int pastOldEdge = addNote (plainNote (50, 41.0, 1.0)); // beyond beat 40, the right edge at the press
        addNote (plainNote (60, 9.0, 1.0));                           // ends before beat 10.1
        addNote (plainNote (70, 20.0, 1.0));                          // above note 68's row
        addNote (plainNote (60, 43.0, 1.0));                          // starts after beat 42.1
        addNote (plainNote (45, 30.0, 1.0));                          // its row lies below y 536

        boxAndRelease (c.mods);
        EXPECT_EQ (roll->selection.selectedNoteIds, (std::set<int> { insideStart, pastOldEdge }));
        EXPECT_EQ (roll->gestures.selectionBoxVisible, c.showsSelectionBox);
    }
}

TEST_F (AutoScrollBox, ThePointToolBoxesThePitchPointsUnderTheContentAnchoredBox)
{
    roll->currentTool = PianoRollEditor::Tool::point;
    const int insideStart = addNote (bentNote (67, 10.5, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }));
    const int before = addNote (bentNote (60, 9.0, 1.0, { { 0.5, 0.0 } }));     // beat 9.5: left of the box
    const int pastOldEdge = addNote (bentNote (50, 40.5, 1.0, { { 0.5, 0.0 } })); // beat 41
    const int above = addNote (bentNote (66, 20.0, 1.0, { { 0.5, 3.0 } }));       // pitch 69: above the box

    boxAndRelease (withLeft (juce::ModifierKeys::ctrlModifier));
    const std::set<std::pair<int, int>> expected { { insideStart, 0 }, { insideStart, 1 }, { pastOldEdge, 0 } };
    const auto boxed = selectedPitchPoints (roll->noteStore, roll->selection.selectedPointKeys);
    EXPECT_EQ (boxed, expected);
    EXPECT_EQ (boxed.count ({ before, 0 }), 0u);
    EXPECT_EQ (boxed.count ({ above, 0 }), 0u);
}
} // namespace
