#include "tests/transforms/DialogCases.h"
#include "tests/support/SelectedPoints.h"

// The expression lane's point and region menus, Delete of the points an LFO dialog was opened on,
// ghost painting and the knife over notes that open dialogs preview, in the user's own steps: the document they leave (a host save right after the
// edit, the notes once the dialog is cancelled, one Ctrl+Z and redo) is what the same edit gives
// with no dialog open, and an edit of a note a dialog made goes with that dialog's Cancel.
namespace
{
using namespace dialogcases;

// A pressure LFO region over points 8 to 11 of the selected twelve-point pressure curve.
void withARegionOverTheLastFourPoints (TransformWorld& w)
{
    selectedPressureWiggle (w);
    const int id = w.roll->selection.selectedNoteId;
    auto n = *w.store.findNote (id);
    n.exprLfos = { pressureRegionOver (n.pressurePoints, 8, 11) };
    w.store.updateNote (id, n);
    w.roll->syncNotesFromModel();
}

int focused (const TransformWorld& w) { return w.roll->selection.selectedNoteId; }

// The simplify dialog on the focused note's pressure curve, down to four points.
void simplifyToFourPoints (DocumentWorld& w)
{
    w.key ('q', ctrl);
    drainMessages();
    ASSERT_TRUE (simplify().isOpen (w));
    shown<SimplifyDialog> (w)->pointsSlider.setValue (4.0, juce::sendNotificationSync);
    ASSERT_EQ (w.store.findNote (focused (w))->pressurePoints.size(), 4u) << "the lane shows four points";
}

// A right press on a lane point as the lane shows it, then a row of the menu that opens.
void lanePointRow (TransformWorld& w, int shownIndex, int row)
{
    const auto note = *w.store.findNote (focused (w));
    const int index = shownIndex < 0 ? (int) note.pressurePoints.size() + shownIndex : shownIndex;
    w.rightClick (lanePlace (w, note.id, note.pressurePoints[(size_t) index]));
    ASSERT_TRUE (w.choose (row)) << "the lane point's menu offers the row";
}

// A right press on the lane inside the note's region, low, away from its points, then a row.
void laneRegionRow (DocumentWorld& w, int row)
{
    const auto note = *w.store.findNote (focused (w));
    const auto& region = note.exprLfos.front();
    w.rightClick (lanePlace (w, note.id, pt (region.t0 + 0.4 * (region.t1 - region.t0), 0.02)));
    ASSERT_TRUE (w.choose (row)) << "the region's menu offers the row";
}

// Ghost painting: a right double click at `from`, dragged along the row to `to`.
void ghostPaint (TransformWorld& w, juce::Point<float> from, juce::Point<float> to)
{
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    auto press = pointer (from.x, from.y, right, from);
    press.clicks = 2;
    w.roll->pointerDown (press);
    for (int i = 1; i <= 20; ++i)
    {
        const auto at = from + (to - from) * ((float) i / 20.0f);
        w.roll->pointerDrag (pointer (at.x, at.y, right, from));
    }
    w.roll->pointerUp (pointer (to.x, to.y, right, from));
}

// The knife (the cut tool, Alt held) straight down through a place.
void knifeThrough (TransformWorld& w, juce::Point<float> at)
{
    w.key ('c');
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const auto from = at.translated (0.0f, -45.0f), to = at.translated (0.0f, 45.0f);
    w.roll->pointerDown (pointer (from.x, from.y, mods, from));
    w.roll->pointerDrag (pointer (at.x, at.y, mods, from));
    w.roll->pointerDrag (pointer (to.x, to.y, mods, from));
    w.roll->pointerUp (pointer (to.x, to.y, mods, from));
}

void cancelWhateverIsOpen (DocumentWorld& w)
{
    for (const auto* d : { &simplify(), &rhythmGate(), &arpeggio(), &unison() })
        if (d->isOpen (w))
            d->cancel (w);
    drainMessages();
}

//==============================================================================
struct Case
{
    const char* name;
    std::function<void (TransformWorld&)> setUp; // the notes, selected
    std::function<void (DocumentWorld&)> dialog; // the dialog that previews, opened and turned
    std::function<void (DocumentWorld&)> edit;   // the user's edit, as the roll shows the notes
    // What the document holds after the edit, from the notes before it (the same edit with no
    // dialog open, or nothing where it reached only the dialog's own notes).
    std::function<NoteList (const NoteList& before)> expected;
};

PointList withoutPoint (PointList curve, size_t index)
{
    curve.erase (curve.begin() + (std::ptrdiff_t) index);
    return curve;
}

NoteList withPressure (NoteList notes, int number, const PointList& curve)
{
    for (auto& n : notes)
        if (n.noteNumber == number)
            n.pressurePoints = curve;
    return notes;
}

const NoteData& noteAt (const NoteList& notes, int number)
{
    return *std::find_if (notes.begin(), notes.end(), [number] (const NoteData& n) { return n.noteNumber == number; });
}

// The region baked with no dialog open: its generated points in place of the curve's points
// within its span.
NoteList baked (NoteList notes)
{
    for (auto& n : notes)
        if (! n.exprLfos.empty())
        {
            const auto region = n.exprLfos.front();
            PointList curve;
            for (const auto& p : n.pressurePoints)
                if (p.time < region.t0 - 1.0e-4)
                    curve.push_back (p);
            curve.insert (curve.end(), region.generatedPoints.begin(), region.generatedPoints.end());
            for (const auto& p : n.pressurePoints)
                if (p.time > region.t1 + 1.0e-4)
                    curve.push_back (p);
            n.pressurePoints = curve;
            n.exprLfos.clear();
        }
    return notes;
}

const Case cases[] = {
    { "LanePointMenuDeletesTheFirstPointUnderSimplify", selectedPressureWiggle, simplifyToFourPoints,
      [] (DocumentWorld& w) { lanePointRow (w, 0, 1); },
      [] (const NoteList& before) { return withPressure (before, 60, withoutPoint (noteAt (before, 60).pressurePoints, 0)); } },
    { "LanePointMenuDeletesTheLastPointUnderSimplify", selectedPressureWiggle, simplifyToFourPoints,
      [] (DocumentWorld& w) { lanePointRow (w, -1, 1); },
      [] (const NoteList& before) { return withPressure (before, 60, withoutPoint (noteAt (before, 60).pressurePoints, 11)); } },
    { "LanePointMenuPastesAValueUnderSimplify",
      [] (TransformWorld& w)
      {
          selectedPressureWiggle (w);
          lanePointRow (w, 3, 2); // "Copy value" of point 3, before the dialog opens
      },
      simplifyToFourPoints, [] (DocumentWorld& w) { lanePointRow (w, 0, 3); },
      [] (const NoteList& before)
      {
          auto curve = noteAt (before, 60).pressurePoints;
          curve[0].value = curve[3].value;
          return withPressure (before, 60, curve);
      } },
    { "LaneRegionMenuBakesUnderSimplify", withARegionOverTheLastFourPoints, simplifyToFourPoints,
      [] (DocumentWorld& w) { laneRegionRow (w, 2); }, baked },
    // "Add LFO..." over two selected points: the selection stays on them while the preview lays
    // its points between them, so Delete takes the two points the user chose.
    { "DeleteOfTheLanePointsAnLfoOpenedOn", selectedPressureWiggle,
      [] (DocumentWorld& w)
      {
          const int id = focused (w);
          const auto chosen = w.store.findNote (id)->pressurePoints;
          selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 2, 3 });
          lanePointRow (w, 2, 4);
          drainMessages();
          ASSERT_TRUE (expressionLfo().isOpen (w));
          expressionLfo().turn (w);
          // The lane highlights the preview's points that stand where the chosen ones are.
          const auto& shown = w.store.findNote (id)->pressurePoints;
          ASSERT_GT (shown.size(), chosen.size()) << "the preview lays points between them";
          EXPECT_EQ (pointsAtTheSamePlaces (shown, selectedLanePoints (w.roll->lane, w.store), chosen), (std::set<int> { 2, 3 }));
      },
      [] (DocumentWorld& w) { ASSERT_TRUE (w.key (juce::KeyPress::deleteKey)); },
      [] (const NoteList& before)
      {
          return withPressure (before, 60, withoutPoint (withoutPoint (noteAt (before, 60).pressurePoints, 3), 2));
      } },
    // The same for two pitch points selected with the point tool and Ctrl+L over them.
    { "DeleteOfThePitchPointsAnLfoOpenedOn", [] (TransformWorld& w) { addAndSelect (w, { wiggle (60, 0, 4, 6) }); },
      [] (DocumentWorld& w)
      {
          const int id = focused (w);
          w.roll->currentTool = PianoRollEditor::Tool::point;
          selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, 1 }, { id, 3 } });
          w.key ('l', ctrl);
          drainMessages();
          ASSERT_TRUE (pitchLfo().isOpen (w));
          pitchLfo().turn (w);
      },
      [] (DocumentWorld& w) { ASSERT_TRUE (w.key (juce::KeyPress::deleteKey)); },
      [] (NoteList notes)
      {
          for (auto& n : notes)
              if (n.noteNumber == 60)
                  n.pitchPoints = withoutPoint (withoutPoint (n.pitchPoints, 3), 1);
          return notes;
      } },
    { "GhostPaintingAcrossTheRhythmGate",
      [] (TransformWorld& w)
      {
          w.add (makeNote (60, 0, 2));
          w.select ({ w.add (makeNote (60, 2, 2)) });
          w.add (makeNote (60, 4, 2));
      },
      [] (DocumentWorld& w)
      {
          w.roll->openToolsMenu ({ 20.0f, 20.0f });
          ASSERT_TRUE (w.choose (ToolsMenuItem::rhythmGate));
          drainMessages();
          rhythmGate().turn (w); // gap 40
      },
      [] (DocumentWorld& w) { ghostPaint (w, spot (1.0, 60), spot (3.0, 60)); },
      [] (NoteList notes)
      {
          for (auto& n : notes)
              if (n.noteNumber == 60 && n.startBeat < 3.0)
                  n.ghosted = true;
          return notes;
      } },
    { "KnifeThroughAnArpeggiosFirstNote", arpeggio().setUp,
      [] (DocumentWorld& w)
      {
          arpeggio().open (w);
          drainMessages();
          arpeggio().turn (w); // rate 4
      },
      [] (DocumentWorld& w) { knifeThrough (w, spot (1.1, 60)); }, [] (const NoteList& before) { return before; } },
    { "KnifeThroughAUnisonsVoices", unison().setUp,
      [] (DocumentWorld& w)
      {
          w.key ('u');
          drainMessages();
          unison().turn (w);
      },
      [] (DocumentWorld& w) { knifeThrough (w, spot (2.0, 60)); }, [] (const NoteList& before) { return before; } },
};

class EditOverAPreview : public ::testing::TestWithParam<Case>
{
};

TEST_P (EditOverAPreview, LeavesTheDocumentAsTheSameEditWithNoDialogOpen)
{
    const auto& c = GetParam();
    DocumentWorld w;
    afterTheUsersDrag (w, c.setUp);
    const auto before = byPlace (w.store.getNotes());
    const auto expected = byPlace (c.expected (before));

    c.dialog (w);
    drainMessages();
    ASSERT_FALSE (w.shownDialogs().empty()) << "a dialog previews";
    if (HasFatalFailure())
        return;
    c.edit (w);
    drainMessages();
    if (HasFatalFailure())
        return;

    EXPECT_TRUE (sameNotes (savedByTheHost (w), expected)) << "a host save right after the edit";
    cancelWhateverIsOpen (w);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), expected)) << "the notes once the dialog is cancelled";
    stepHistory (w, false);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), before)) << "one Ctrl+Z";
    stepHistory (w, true);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), expected)) << "redo";
}

std::string caseName (const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P (Cases, EditOverAPreview, ::testing::ValuesIn (cases), caseName);
} // namespace
