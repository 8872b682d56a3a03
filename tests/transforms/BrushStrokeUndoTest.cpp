#include "tests/transforms/WhatPlays.h"

#include "generators/SimplifyDialog.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// A brush stroke on an empty row beside a note whose pan curve the user drew point by point and
// whose LFO's part holds its own points: Ctrl+Z gives back the document as it stood before the
// stroke, every curve of the other note point for point, and Ctrl+Y the stroke's note beside it.
// With a dialog open over the pan curve (the LFO dialog over some of its points, Simplify over the
// whole curve), the stroke leaves the dialog open and Ctrl+Z closes it first: the document is then
// as it stood before the dialog opened.
namespace
{
using namespace entrypoints;

enum class OpenOver
{
    nothing,
    anLfoDialog,
    simplify
};

struct BrushCase
{
    const char* name;
    OpenOver open;
};

const BrushCase brushCases[] = {
    { "NoDialogOpen", OpenOver::nothing },
    { "AnLfoDialogOpenOverThePan", OpenOver::anLfoDialog },
    { "SimplifyOpenOverThePan", OpenOver::simplify },
};

// A note on beats 1..9 whose pan curve has fourteen drawn points, a pan LFO over points 4..9, cut
// at beat 6.3 through the LFO: the left piece holds a part ending on a point of its own.
int drawnPanNote (EntryWorld& w)
{
    PointList pan;
    for (int i = 0; i < 14; ++i)
        pan.push_back (pt ((i + 0.37 * (i % 3 == 1)) / 13.37, 0.5 + 0.31 * std::sin (i * 1.13)));
    pan.back().time = 1.0;
    const int id = noteWithPoints (w, Curve::pan, 1.0, 8.0, pan);
    layLfo (w, id, Curve::pan, 4, 9, { 1.7, 2.3 });
    cutDownThrough (w, stored (w, id), 6.3, altHeld);
    const auto left = noteStartingAt (w, 1.0);
    return left.has_value() ? left->id : -1;
}

void openOverThePan (EntryWorld& w, int id, OpenOver open)
{
    focus (w, id, laneFor (Curve::pan));
    if (open == OpenOver::anLfoDialog)
    {
        selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 1, 3 });
        w.rightClick (lanePointPlace (w, stored (w, id), stored (w, id).panPoints[1]));
        ASSERT_TRUE (w.choose (4)) << "the point popup offers Add LFO...";
        drainMessages();
        ASSERT_NE (shown<LFODialog> (w), nullptr);
        shown<LFODialog> (w)->depthSlider.setValue (2.9, juce::sendNotificationSync);
    }
    else if (open == OpenOver::simplify)
    {
        w.key ('q', ctrl);
        drainMessages();
        ASSERT_NE (shown<SimplifyDialog> (w), nullptr);
        shown<SimplifyDialog> (w)->pointsSlider.setValue (3.0, juce::sendNotificationSync);
    }
}

bool aDialogIsOpen (const EntryWorld& w) { return shown<LFODialog> (w) != nullptr || shown<SimplifyDialog> (w) != nullptr; }

class ABrushStrokeUndone : public ::testing::TestWithParam<const BrushCase*>
{
};

TEST_P (ABrushStrokeUndone, GivesBackTheDocumentAsItStoodBeforeTheStroke)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = drawnPanNote (w);
    if (HasFatalFailure())
        return;
    ASSERT_GE (id, 0) << "the note was cut";
    const auto beforeTheStroke = w.store.getNotes();
    ASSERT_GE (stored (w, id).panPoints.size(), 9u);
    ASSERT_FALSE (stored (w, id).exprLfos.empty()) << "the piece holds a part";

    openOverThePan (w, id, c.open);
    if (HasFatalFailure())
        return;
    const bool opened = c.open != OpenOver::nothing;
    EXPECT_EQ (aDialogIsOpen (w), opened);

    // The brush along an empty row above the note, from beat 2.3 to 4.1.
    w.select ({});
    w.roll->currentTool = PianoRollEditor::Tool::brush;
    const float y = w.roll->noteToY (71) + 0.5f * w.roll->getRowHeight();
    leftDrag (w, { w.roll->beatToX (2.3), y }, { w.roll->beatToX (4.1), y - 6.0f }, 0, 8);
    ASSERT_EQ (w.store.getNotes().size(), beforeTheStroke.size() + 1) << "the stroke made a note";
    const auto strokesNote = w.store.getNotes().back();
    EXPECT_EQ (aDialogIsOpen (w), opened) << "the stroke leaves an open dialog open";

    w.key ('z', ctrl);
    drainMessages();
    EXPECT_FALSE (aDialogIsOpen (w));
    EXPECT_TRUE (sameNotes (beforeTheStroke, w.store.getNotes(), CompareIds::yes)) << dumpOf (w.store.getNotes());

    w.key ('y', ctrl);
    drainMessages();
    auto redone = w.store.getNotes();
    ASSERT_EQ (redone.size(), beforeTheStroke.size() + 1) << "Ctrl+Y gives back the stroke's note";
    EXPECT_TRUE (sameNotes ({ strokesNote }, { redone.back() }, CompareIds::yes));
    redone.pop_back();
    EXPECT_TRUE (sameNotes (beforeTheStroke, redone, CompareIds::yes)) << dumpOf (redone);
}

INSTANTIATE_TEST_SUITE_P (Table, ABrushStrokeUndone, ::testing::ValuesIn (pointersTo (brushCases)),
                          [] (const ::testing::TestParamInfo<const BrushCase*>& info) { return std::string (info.param->name); });
} // namespace
