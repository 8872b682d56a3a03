#include "tests/transforms/EntryPointScene.h"

#include "pianoroll/interaction/RollHitTesting.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "tests/support/SelectedPoints.h"

#include <map>

// The presses and drags that an open dialog lets through (an LFO dialog stays open while the user
// edits beside its own points) or that pass by a settle (the dialogs previewing the note close as
// Cancel first), under each dialog, against the same gesture with no dialog open: a host save
// right after it, the notes after Cancel, after Apply, one Ctrl+Z and redo. The gestures are the
// lane's (a point, a handle, a new point, the right button with and without Alt on handles and
// points, a box of points then Delete) and the pencil's on a pitch point. A gesture is aimed at a
// point the document has where the dialog's preview shows it, beside the LFO dialog's own points;
// the other world makes it on the same point of the document. A second table makes the gestures
// that reach the open pitch LFO's own range: its note retimed, its bounding points dragged.
//
// An LFO dialog still open after the gesture is applied in the other world too, opened as the
// user opened it once the gesture is made: Apply gives the edit and then the dialog's region. A
// press on the lane that closed a preview which changed what the lane showed of the note was
// aimed at that preview and does nothing more (the rule of the left button), so its other world
// makes no gesture.
namespace
{
using namespace entrypoints;

// The entry-point table's scene, its main note given handles on pressure point 6 (beside both
// pressure regions, over points 2..4 and 8..11) and pitch LFO regions over points 1..3 and 6..9: an
// LFO dialog over the first region of either curve leaves the second beside it.
void shapeMainNote (NoteData& n)
{
    n.pressurePoints[6].handleInY = -0.2;
    n.pressurePoints[6].handleOutY = 0.2;
    n.pitchLfos = { pitchRegionOver (n.pitchPoints, 1, 3), pitchRegionOver (n.pitchPoints, 6, 9) };
}

void buildBesideScene (EntryWorld& w) { buildScene (w, shapeMainNote); }

//==============================================================================
// The dialogs open while the gesture is made, oldest first.
struct Column
{
    const char* name;
    std::vector<PreviewingDialog> dialogs;
};

const PreviewingDialog& previewing (const char* name)
{
    for (const auto& d : previewingDialogs())
        if (juce::String (d.name) == name)
            return d;
    throw std::logic_error (name);
}

bool isLfo (const PreviewingDialog& d) { return d.dialog == &pitchLfo() || d.dialog == &expressionLfo(); }

const std::vector<Column>& columns()
{
    static const std::vector<Column> all {
        // Ctrl+L over two selected pitch points.
        { "PitchLfoOverTwoPoints", { { "PitchLfoOverTwoPoints", [] (EntryWorld& w)
                                       {
                                           w.select ({ w.ids.main });
                                           selectPitchPoints (w.roll->selection, w.roll->noteStore, { { w.ids.main, 1 }, { w.ids.main, 3 } });
                                           w.key ('l', ctrl);
                                       },
                                       &pitchLfo() } } },
        { "PitchLfoEditingARegion", { previewing ("PitchLfoEditingARegion") } },
        { "ExpressionLfo", { previewing ("ExpressionLfo") } },
        // "Edit LFO" of the first pressure region, from the lane's region menu.
        { "ExpressionLfoEditingARegion", { { "ExpressionLfoEditingTheFirstRegion", [] (EntryWorld& w)
                                             {
                                                 w.select ({ w.ids.main });
                                                 const auto note = *w.store.findNote (w.ids.main);
                                                 const auto& region = note.exprLfos.front();
                                                 w.rightClick (laneRegionPlace (w, note, 0.5 * (region.t0 + region.t1)));
                                                 w.choose (1);
                                             },
                                             &expressionLfo() } } },
        { "SimplifyPressure", { previewing ("SimplifyPressure") } },
        { "SimplifyPitch", { previewing ("SimplifyPitch") } },
        { "Strum", { previewing ("Strum") } },
        { "Ramp", { previewing ("Ramp") } },
        { "RampOverTheExpressionLfo", { previewing ("ExpressionLfo"), previewing ("Ramp") } },
    };
    return all;
}

// The columns under which a press on the lane is spent: the dialog it closes changed what the
// lane showed of the note.
const std::map<std::string, const char*> laneShowsAPreview {
    { "SimplifyPressure", "the lane shows the simplified pressure curve" },
};

//==============================================================================
// What a gesture presses, on the main note as the world shows it.
enum class Part
{
    point,     // a point of the curve
    handle,    // the out-handle of a point
    ground,    // the lane between a point and the next, low
    box,       // from beside a point to beside the next: a box around both
    pitchPoint // a pitch point, with the pencil
};

// The handles the pressed point must have for the gesture to mean what it says.
enum class Handles { any, with, without };

struct Gesture
{
    const char* name;
    Part part;
    std::vector<int> preferred;  // the document's points tried first
    int mods;                    // the button and keys held
    Handles handles;
    juce::Point<float> move;     // how far it drags (none: a click)
    bool settles = true;         // false: it only opens a menu, and the dialogs stay
};

constexpr int leftButton = juce::ModifierKeys::leftButtonModifier;
constexpr int rightButton = juce::ModifierKeys::rightButtonModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// Beside an open expression LFO, a drag of a point, of a handle or of a new point and a right
// click on a handle leave the note's other regions where they were; Alt and the right button on a
// point under simplify leave the user's curve whole; a pitch point dragged beside an open pitch LFO
// takes the note's other pitch region along.
const Gesture gestures[] = {
    { "LaneDragOfAPoint", Part::point, { 6 }, leftButton, Handles::any, { 0.0f, 20.0f } },
    { "LaneDragOfAHandle", Part::handle, { 6 }, leftButton, Handles::with, { 15.0f, 0.0f } },
    { "NewLanePointDragged", Part::ground, { 6 }, leftButton, Handles::any, { 0.0f, -10.0f } },
    { "RightClickOnAHandle", Part::handle, { 6 }, rightButton, Handles::with, {} },
    { "RightDragOfAHandle", Part::handle, { 6 }, rightButton, Handles::with, { 15.0f, 0.0f } },
    // Alt and the right button on a point pull handles out of it, or take its handles away.
    { "AltRightClickOnAPoint", Part::point, { 0, 5 }, rightButton | alt, Handles::without, {} },
    { "AltRightDragOfAPoint", Part::point, { 0, 5 }, rightButton | alt, Handles::without, { 12.0f, 0.0f } },
    { "AltRightClickOnAPointWithHandles", Part::point, { 6 }, rightButton | alt, Handles::with, {} },
    { "RightClickOnAPoint", Part::point, { 6, 5 }, rightButton, Handles::any, {}, false },
    { "BoxOverTwoPointsThenDelete", Part::box, { 5 }, leftButton | ctrl, Handles::any, {} },
    { "PitchPointDrag", Part::pitchPoint, { 7 }, leftButton, Handles::any, { 0.0f, -30.0f } },
};

//==============================================================================
// Where the gesture's point is in a world: the main note as the world shows it, and the index in
// its curve of the document's point the gesture is aimed at (-1: not shown there).
const PointList& curveOf (const NoteData& n, const Gesture& g) { return g.part == Part::pitchPoint ? n.pitchPoints : n.pressurePoints; }

int shownIndexOf (const EntryWorld& w, const Gesture& g, int documentIndex)
{
    const auto document = documentNote (w, w.ids.main);
    const auto shown = w.store.findNote (w.ids.main);
    if (! document.has_value() || shown == nullptr || documentIndex < 0 || documentIndex >= (int) curveOf (*document, g).size())
        return -1;
    return indexAt (curveOf (*shown, g), curveOf (*document, g)[(size_t) documentIndex]);
}

// Where a point's handle ends show on the lane (in, out).
std::pair<juce::Point<float>, juce::Point<float>> laneHandlePlaces (const EntryWorld& w, const NoteData& note, const PitchPoint& p)
{
    const auto view = w.roll->makeLaneView();
    const auto content = ExpressionLane::contentBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight());
    const auto span = ExpressionLane::noteSpan (view, note);
    const auto at = lanePointPlace (w, note, p);
    return { at + juce::Point<float> ((float) p.handleInX * span.width(), -(float) p.handleInY * content.getHeight()),
             at + juce::Point<float> ((float) p.handleOutX * span.width(), -(float) p.handleOutY * content.getHeight()) };
}

// What a lane press at a place takes, as the lane tries it: a handle end within 10 px (in-handles
// first, point by point), else the nearest point within 10 px. (-1, false) for neither.
std::pair<int, bool> laneTakes (const EntryWorld& w, juce::Point<float> at)
{
    const auto note = *w.store.findNote (w.ids.main);
    const auto& curve = note.pressurePoints;
    for (int k = 0; k < (int) curve.size(); ++k)
    {
        const auto& p = curve[(size_t) k];
        const auto [in, out] = laneHandlePlaces (w, note, p);
        if ((! (p.handleInX == 0.0 && p.handleInY == 0.0) && in.getDistanceFrom (at) < 10.0f)
            || (! (p.handleOutX == 0.0 && p.handleOutY == 0.0) && out.getDistanceFrom (at) < 10.0f))
            return { k, true };
    }
    int nearest = -1;
    float best = 10.0f;
    for (int k = 0; k < (int) curve.size(); ++k)
        if (const float d = lanePointPlace (w, note, curve[(size_t) k]).getDistanceFrom (at); d < best)
        {
            best = d;
            nearest = k;
        }
    return { nearest, false };
}

// Where the press lands, and for a box where it is released.
std::pair<juce::Point<float>, juce::Point<float>> pressPlaces (const EntryWorld& w, const Gesture& g, int shown)
{
    const auto note = *w.store.findNote (w.ids.main);
    const auto& curve = curveOf (note, g);
    const auto& p = curve[(size_t) shown];
    switch (g.part)
    {
        case Part::point: return { lanePointPlace (w, note, p), {} };
        case Part::handle: return { laneHandlePlaces (w, note, p).second, {} };
        case Part::pitchPoint: return { pitchPointPlace (w, note, p), {} };
        case Part::ground: return { lanePointPlace (w, note, pt (0.5 * (p.time + curve[(size_t) shown + 1].time), 0.1)), {} };
        case Part::box:
        {
            const auto a = lanePointPlace (w, note, p), b = lanePointPlace (w, note, curve[(size_t) shown + 1]);
            const juce::Point<float> margin (12.0f, 12.0f);
            return { juce::Point<float> (std::min (a.x, b.x), std::min (a.y, b.y)) - margin,
                     juce::Point<float> (std::max (a.x, b.x), std::max (a.y, b.y)) + margin };
        }
    }
    return {};
}

// The range of the LFO dialog open on the curve the gesture presses (none: -1, -1).
std::pair<double, double> lfoRangeOn (const EntryWorld& w, const Gesture& g)
{
    const auto* d = g.part == Part::pitchPoint ? w.transforms->pitchLfo.dialog() : w.transforms->expressionLfo.dialog();
    return d != nullptr ? std::pair<double, double> { d->t0, d->t1 } : std::pair<double, double> { -1.0, -1.0 };
}

// The document's point (or, for a segment, its first point) the gesture reaches in this world as
// the roll and the lane show it: shown at the document's place, beside the LFO dialog's own
// points, and taken by the roll for what the gesture means. -1 when there is none.
int aimOf (EntryWorld& w, const Gesture& g)
{
    w.roll->syncNotesFromModel();
    const auto document = documentNote (w, w.ids.main);
    if (! document.has_value())
        return -1;
    const auto& curve = curveOf (*document, g);
    std::vector<int> tried = g.preferred;
    for (int k = 0; k < (int) curve.size(); ++k)
        tried.push_back (k);

    const bool segment = g.part == Part::ground || g.part == Part::box;
    const auto [from, to] = lfoRangeOn (w, g);
    for (const int k : tried)
    {
        const int last = segment ? k + 1 : k;
        const int shown = shownIndexOf (w, g, k);
        if (last >= (int) curve.size() || shown < 0 || (segment && shownIndexOf (w, g, last) != shown + 1))
            continue;
        if (from >= 0.0 && curve[(size_t) last].time >= from - 1.0e-9 && curve[(size_t) k].time <= to + 1.0e-9)
            continue; // the dialog's own range
        const bool withHandles = curveOf (*w.store.findNote (w.ids.main), g)[(size_t) shown].hasHandles();
        if ((g.handles == Handles::with && ! withHandles) || (g.handles == Handles::without && withHandles))
            continue;

        const auto press = pressPlaces (w, g, shown).first;
        if (g.part == Part::pitchPoint)
        {
            if (inNoteArea (w, press) && w.roll->hitTestPitchPoint (press.x, press.y) == std::pair<int, int> { w.ids.main, shown })
                return k;
            continue;
        }
        const auto taken = laneTakes (w, press);
        const auto expected = segment ? std::pair<int, bool> { -1, false } : std::pair<int, bool> { shown, g.part == Part::handle };
        if (taken == expected)
            return k;
    }
    return -1;
}

// The gesture, aimed at the document's point `k` as this world shows it.
void make (EntryWorld& w, const Gesture& g, int k)
{
    w.roll->syncNotesFromModel();
    const int shown = shownIndexOf (w, g, k);
    ASSERT_GE (shown, 0) << "the aimed point shows";
    const auto [press, release] = pressPlaces (w, g, shown);
    const auto mods = juce::ModifierKeys (g.mods);
    const auto end = g.part == Part::box ? release : press + g.move;
    w.roll->pointerDown (pointer (press.x, press.y, mods, press));
    if (end != press)
    {
        const auto half = (press + end) * 0.5f;
        w.roll->pointerDrag (pointer (half.x, half.y, mods, press));
        w.roll->pointerDrag (pointer (end.x, end.y, mods, press));
    }
    w.roll->pointerUp (pointer (end.x, end.y, mods, press));
    drainMessages();
    if (g.part == Part::box)
        ASSERT_TRUE (w.key (juce::KeyPress::deleteKey));
    drainMessages();
}

//==============================================================================
void focusOnTheMainNote (EntryWorld& w)
{
    w.select ({ w.ids.main });
    w.roll->lane.selectedLanePointKeys.clear();
    w.roll->lane.selectedLanePointsNoteId = -1;
    w.roll->currentTool = PianoRollEditor::Tool::pencil;
    w.roll->syncNotesFromModel();
}

void openAndTurn (EntryWorld& w, const PreviewingDialog& d)
{
    d.open (w);
    drainMessages();
    ASSERT_TRUE (d.dialog->isOpen (w)) << d.name << " opened";
    d.dialog->turn (w);
    drainMessages();
}

// Apply of whatever is still open, the newest first.
void applyWhatIsOpen (EntryWorld& w, const Column& column)
{
    for (auto d = column.dialogs.rbegin(); d != column.dialogs.rend(); ++d)
        if (d->dialog->isOpen (w))
        {
            d->dialog->apply (w);
            drainMessages();
        }
}

void cancelWhatIsOpen (EntryWorld& w, const Column& column)
{
    for (auto d = column.dialogs.rbegin(); d != column.dialogs.rend(); ++d)
        if (d->dialog->isOpen (w))
        {
            d->dialog->cancel (w);
            drainMessages();
        }
}

enum class Ending { cancel, apply };

// What is left of a world: a host save right after the gesture, the notes once what is open is
// cancelled or applied and a host save then, after one Ctrl+Z and after redo.
struct Outcome
{
    NoteList saved, ended, savedEnded, undone, redone;
};

Outcome finish (EntryWorld& w, const Column& column, Ending ending, const std::function<void()>& reopen = {})
{
    Outcome o;
    o.saved = savedByTheHost (w);
    if (reopen)
        reopen();
    if (ending == Ending::apply)
        applyWhatIsOpen (w, column);
    else
        cancelWhatIsOpen (w, column);
    o.ended = byPlace (w.store.getNotes());
    o.savedEnded = savedByTheHost (w);
    stepHistory (w, false);
    o.undone = byPlace (w.store.getNotes());
    stepHistory (w, true);
    o.redone = byPlace (w.store.getNotes());
    return o;
}

// The gesture under the column's dialogs.
Outcome underTheDialogs (const Column& column, const Gesture& g, int k, Ending ending)
{
    EntryWorld w;
    buildBesideScene (w);
    for (const auto& d : column.dialogs)
        openAndTurn (w, d);
    focusOnTheMainNote (w);
    make (w, g, k);

    // The LFO dialogs stay; the others close before an edit, and stay for a press that opens a menu.
    for (const auto& d : column.dialogs)
        EXPECT_EQ (d.dialog->isOpen (w), isLfo (d) || ! g.settles) << d.name << " open after the gesture";
    return finish (w, column, ending);
}

// The same gesture with no dialog open (nothing when the press is spent); to compare with Apply,
// the dialogs left open are opened afterwards as the user opened them, and applied.
Outcome alone (const Column& column, const Gesture& g, int k, Ending ending, bool spent)
{
    EntryWorld a;
    buildBesideScene (a);
    focusOnTheMainNote (a);
    if (! spent)
        make (a, g, k);
    return finish (a, column, ending, [&]
    {
        if (ending == Ending::apply)
            for (const auto& d : column.dialogs)
                if (isLfo (d) || ! g.settles)
                    openAndTurn (a, d);
    });
}

void expectTheSame (const Outcome& shown, const Outcome& expected, Ending ending)
{
    const char* end = ending == Ending::apply ? "after Apply" : "after Cancel";
    EXPECT_TRUE (sameNotes (shown.saved, expected.saved)) << "a host save right after the gesture";
    EXPECT_TRUE (sameNotes (shown.ended, expected.ended)) << "the notes " << end;
    EXPECT_TRUE (sameNotes (shown.undone, expected.undone)) << "one Ctrl+Z " << end;
    EXPECT_TRUE (sameNotes (shown.redone, expected.redone)) << "redo " << end;
}

//==============================================================================
// Where no point of the document shows, beside the dialog's own, for the gesture to take, and why.
// The table fails when one of these becomes reachable, or another one is out of reach.
const std::map<std::pair<std::string, std::string>, const char*> outOfReach {
    { { "LaneDragOfAHandle", "SimplifyPressure" }, "the simplified curve's points have no handles" },
    { { "RightClickOnAHandle", "SimplifyPressure" }, "the simplified curve's points have no handles" },
    { { "RightDragOfAHandle", "SimplifyPressure" }, "the simplified curve's points have no handles" },
    { { "AltRightClickOnAPointWithHandles", "SimplifyPressure" }, "the simplified curve's points have no handles" },
    { { "NewLanePointDragged", "SimplifyPressure" }, "no two neighbouring points of the document are neighbours on the simplified curve" },
    { { "BoxOverTwoPointsThenDelete", "SimplifyPressure" }, "no two neighbouring points of the document are neighbours on the simplified curve" },
};

class EditsBesideOpenDialogs : public ::testing::TestWithParam<std::tuple<const Gesture*, const Column*>>
{
};

TEST_P (EditsBesideOpenDialogs, LeaveTheDocumentAsTheSameGestureWithNoDialogOpen)
{
    const auto& g = *std::get<0> (GetParam());
    const auto& column = *std::get<1> (GetParam());
    const auto listed = outOfReach.find ({ g.name, column.name });

    int k = -1;
    {
        EntryWorld w;
        buildBesideScene (w);
        for (const auto& d : column.dialogs)
            openAndTurn (w, d);
        if (HasFatalFailure())
            return;
        focusOnTheMainNote (w);
        k = aimOf (w, g);
    }
    if (k < 0)
    {
        EXPECT_NE (listed, outOfReach.end()) << g.name << " finds nothing beside " << column.name << " to press";
        return;
    }
    EXPECT_EQ (listed, outOfReach.end()) << "listed as out of reach, yet reached";

    const auto previewShown = laneShowsAPreview.find (column.name);
    const bool spent = g.part != Part::pitchPoint && g.settles && g.part != Part::box && previewShown != laneShowsAPreview.end();
    for (const auto ending : { Ending::cancel, Ending::apply })
    {
        SCOPED_TRACE (std::string (g.name) + " on the document's point " + std::to_string (k) + " under " + column.name
                      + (ending == Ending::apply ? ", then Apply" : ", then Cancel")
                      + (spent ? std::string (" (spent: ") + previewShown->second + ")" : std::string()));
        const auto shown = underTheDialogs (column, g, k, ending);
        if (HasFatalFailure())
            return;
        expectTheSame (shown, alone (column, g, k, ending, spent), ending);
    }
}

std::string caseName (const ::testing::TestParamInfo<EditsBesideOpenDialogs::ParamType>& info)
{
    return std::string (std::get<0> (info.param)->name) + "Under" + std::get<1> (info.param)->name;
}

INSTANTIATE_TEST_SUITE_P (Table, EditsBesideOpenDialogs,
                          ::testing::Combine (::testing::ValuesIn (pointersTo (gestures)), ::testing::ValuesIn (pointersTo (columns()))),
                          caseName);

//==============================================================================
// The open pitch LFO's own range edited beside the dialog: the note retimed under it (its last
// pitch point dragged right, its first one dragged left, the note stretched by the select tool's
// box) or the range's bounding points dragged (as a group by the point tool, pressed at another
// point; with a segment of the note's body). Against the same gesture with no dialog open, the
// LFO opened afterwards on the same points as the user opened it: the document a host saves while
// the dialog is open, Apply (the region over the range's points where they are now, its wave
// between them), a host save after it, Cancel, one Ctrl+Z and redo. The two worlds retime points
// by sums of their own, so they are compared within rounding.
struct OwnRange
{
    const char* name;
    int from, to; // the main note's pitch points it spans
};

const OwnRange insideTheNote { "OverPoints1To3", 1, 3 };
const OwnRange atItsEnd { "OverTheLastPoints", 9, 11 };

struct OwnRangeEdit
{
    const char* name;
    int tool;
    // Makes the gesture on the main note as the world shows it.
    std::function<void (EntryWorld&, const OwnRange&)> make;
};

// A left press, a drag halfway and on, and the release.
void leftDrag (EntryWorld& w, juce::Point<float> from, juce::Point<float> to)
{
    w.pressAt (from);
    w.dragTo ((from + to) * 0.5f);
    w.dragTo (to);
    w.releaseAt (to);
    drainMessages();
}

// Where the document's pitch point `k` of the main note shows now, preview included.
juce::Point<float> shownPitchPoint (EntryWorld& w, int k)
{
    w.roll->syncNotesFromModel();
    const auto document = documentNote (w, w.ids.main);
    const auto& shown = *w.store.findNote (w.ids.main);
    const int index = indexAt (shown.pitchPoints, document->pitchPoints[(size_t) k]);
    EXPECT_GE (index, 0) << "the document's point " << k << " shows";
    return pitchPointPlace (w, shown, shown.pitchPoints[(size_t) std::max (0, index)]);
}

const OwnRangeEdit ownRangeEdits[] = {
    { "LastPointDraggedTwoBeatsRight", PianoRollEditor::Tool::pencil, [] (EntryWorld& w, const OwnRange&)
      {
          const auto from = shownPitchPoint (w, 11);
          leftDrag (w, from, from + juce::Point<float> (2.0f * w.roll->getPixelsPerBeat(), 0.0f));
      } },
    { "FirstPointDraggedHalfABeatLeft", PianoRollEditor::Tool::pencil, [] (EntryWorld& w, const OwnRange&)
      {
          const auto from = shownPitchPoint (w, 0);
          leftDrag (w, from, from - juce::Point<float> (0.5f * w.roll->getPixelsPerBeat(), 0.0f));
      } },
    { "NoteStretchedByTheSelectBox", PianoRollEditor::Tool::select, [] (EntryWorld& w, const OwnRange&)
      {
          const auto box = selectionBoxEdges (w.roll->geometry(), getSelectionBounds (w.store.getNotes(), { w.ids.main }));
          const juce::Point<float> from (box.getRight(), box.getCentreY());
          leftDrag (w, from, from + juce::Point<float> (2.0f * w.roll->getPixelsPerBeat(), 0.0f));
      } },
    // The range's bounding points selected (as Ctrl+L left them), and point 5 pressed.
    { "OwnPointsDraggedAsAGroup", PianoRollEditor::Tool::point, [] (EntryWorld& w, const OwnRange&)
      {
          const auto from = shownPitchPoint (w, 5);
          leftDrag (w, from, from + juce::Point<float> (-40.0f, -30.0f));
      } },
    // The segment from the range's last point on, or, at the note's end, the one up to its first.
    { "SegmentOfAnOwnPointDragged", PianoRollEditor::Tool::pencil, [] (EntryWorld& w, const OwnRange& r)
      {
          w.roll->syncNotesFromModel();
          const auto document = *documentNote (w, w.ids.main);
          const int a = r.to + 1 < (int) document.pitchPoints.size() ? r.to : r.from - 1;
          const double t = 0.5 * (document.pitchPoints[(size_t) a].time + document.pitchPoints[(size_t) a + 1].time);
          const auto from = bodyPlace (w, w.ids.main, t);
          ASSERT_TRUE (from.has_value()) << "the segment shows";
          leftDrag (w, *from, *from + juce::Point<float> (60.0f, -40.0f));
      } },
};

struct OwnRangeRow
{
    const OwnRangeEdit* edit;
    const OwnRange* range;
};

// Every edit with the range inside the note and at its end, but the last point dragged under a
// range that ends on it: a drag of the range's own end point, which the retiming tests of the
// LFO edits cover.
const OwnRangeRow ownRangeRows[] = {
    { &ownRangeEdits[0], &insideTheNote },
    { &ownRangeEdits[1], &insideTheNote },
    { &ownRangeEdits[1], &atItsEnd },
    { &ownRangeEdits[2], &insideTheNote },
    { &ownRangeEdits[2], &atItsEnd },
    { &ownRangeEdits[3], &insideTheNote },
    { &ownRangeEdits[3], &atItsEnd },
    { &ownRangeEdits[4], &insideTheNote },
    { &ownRangeEdits[4], &atItsEnd },
};

// The pitch LFO as the user opens it over the range: its points selected, Ctrl+L, the depth set.
Column ownRangeColumn (const OwnRange& r)
{
    return { r.name, { { r.name, [&r] (EntryWorld& w)
                         {
                             w.select ({ w.ids.main });
                             selectPitchPoints (w.roll->selection, w.roll->noteStore, { { w.ids.main, r.from }, { w.ids.main, r.to } });
                             w.key ('l', ctrl);
                         },
                         &pitchLfo() } } };
}

void makeOwnRangeEdit (EntryWorld& w, const OwnRangeRow& row)
{
    w.roll->currentTool = row.edit->tool;
    w.roll->syncNotesFromModel();
    row.edit->make (w, *row.range);
}

Outcome ownRangeEditedUnderTheDialog (const OwnRangeRow& row, Ending ending, int& mainId)
{
    const auto column = ownRangeColumn (*row.range);
    EntryWorld w;
    buildScene (w);
    mainId = w.ids.main;
    openAndTurn (w, column.dialogs.front());
    makeOwnRangeEdit (w, row);
    EXPECT_TRUE (pitchLfo().isOpen (w)) << "the LFO dialog stays open";
    return finish (w, column, ending);
}

Outcome ownRangeEditedAlone (const OwnRangeRow& row, Ending ending)
{
    const auto column = ownRangeColumn (*row.range);
    EntryWorld a;
    buildScene (a);
    a.select ({ a.ids.main });
    selectPitchPoints (a.roll->selection, a.roll->noteStore, { { a.ids.main, row.range->from }, { a.ids.main, row.range->to } });
    makeOwnRangeEdit (a, row);
    return finish (a, column, ending, [&]
    {
        if (ending == Ending::apply)
            openAndTurn (a, column.dialogs.front());
    });
}

// `b` takes `a`'s numbers wherever the two lie within rounding of each other, so that an exact
// comparison then names what really differs.
void alignWithinRounding (const NoteList& a, NoteList& b)
{
    const auto near = [] (double x, double& y) { if (std::abs (x - y) <= 1.0e-9) y = x; };
    const auto points = [&near] (const PointList& p, PointList& q)
    {
        for (size_t i = 0; i < std::min (p.size(), q.size()); ++i)
            for (auto field : { &PitchPoint::time, &PitchPoint::value, &PitchPoint::handleInX, &PitchPoint::handleInY,
                                &PitchPoint::handleOutX, &PitchPoint::handleOutY })
                near (p[i].*field, q[i].*field);
    };
    for (size_t n = 0; n < std::min (a.size(), b.size()); ++n)
    {
        const auto& x = a[n];
        auto& y = b[n];
        near (x.startBeat, y.startBeat);
        near (x.lengthBeats, y.lengthBeats);
        points (x.pitchPoints, y.pitchPoints);
        for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
            points (x.expressionPoints (kind), y.expressionPoints (kind));
        for (size_t r = 0; r < std::min (x.pitchLfos.size(), y.pitchLfos.size()); ++r)
        {
            for (auto field : { &PitchLfoRegion::t0, &PitchLfoRegion::t1, &PitchLfoRegion::p0, &PitchLfoRegion::p1 })
                near (x.pitchLfos[r].*field, y.pitchLfos[r].*field);
            points (x.pitchLfos[r].generatedPoints, y.pitchLfos[r].generatedPoints);
        }
        for (size_t r = 0; r < std::min (x.exprLfos.size(), y.exprLfos.size()); ++r)
        {
            for (auto field : { &ExprLfoRegion::t0, &ExprLfoRegion::t1, &ExprLfoRegion::v0, &ExprLfoRegion::v1 })
                near (x.exprLfos[r].*field, y.exprLfos[r].*field);
            points (x.exprLfos[r].generatedPoints, y.exprLfos[r].generatedPoints);
        }
    }
}

::testing::AssertionResult sameWithinRounding (const NoteList& a, NoteList b)
{
    alignWithinRounding (a, b);
    return sameNotes (a, b);
}

// The region Apply made (the dialog's depth) lies over the range's points of the applied note (at
// `place` in the notes, which a saved state numbers anew): its span and end values are theirs and
// its wave runs from the one to the other.
void expectTheRegionOnItsPoints (const NoteList& notes, size_t place, const OwnRange& r)
{
    ASSERT_LT (place, notes.size());
    const auto* n = &notes[place];
    ASSERT_LT (r.to, (int) n->pitchPoints.size());
    const auto region = std::find_if (n->pitchLfos.begin(), n->pitchLfos.end(), [] (const PitchLfoRegion& q) { return q.depth == 5.0; });
    ASSERT_NE (region, n->pitchLfos.end()) << "the applied region";
    const auto& a = n->pitchPoints[(size_t) r.from];
    const auto& b = n->pitchPoints[(size_t) r.to];
    EXPECT_NEAR (region->t0, a.time, 1.0e-9);
    EXPECT_NEAR (region->t1, b.time, 1.0e-9);
    EXPECT_NEAR (region->p0, a.value, 1.0e-9);
    EXPECT_NEAR (region->p1, b.value, 1.0e-9);
    ASSERT_GE (region->generatedPoints.size(), 2u);
    EXPECT_NEAR (region->generatedPoints.front().time, a.time, 1.0e-9);
    EXPECT_NEAR (region->generatedPoints.back().time, b.time, 1.0e-9);
}

class PitchLfoOwnRangeEdited : public ::testing::TestWithParam<const OwnRangeRow*>
{
};

TEST_P (PitchLfoOwnRangeEdited, LeavesTheDocumentAsTheSameGestureWithTheLfoAppliedAfterIt)
{
    const auto& row = *GetParam();
    for (const auto ending : { Ending::cancel, Ending::apply })
    {
        SCOPED_TRACE (ending == Ending::apply ? "then Apply" : "then Cancel");
        int mainId = -1;
        const auto shown = ownRangeEditedUnderTheDialog (row, ending, mainId);
        if (HasFatalFailure())
            return;
        const auto expected = ownRangeEditedAlone (row, ending);
        EXPECT_TRUE (sameWithinRounding (expected.saved, shown.saved)) << "a host save while the dialog is open";
        EXPECT_TRUE (sameWithinRounding (expected.ended, shown.ended)) << "the notes after the ending";
        EXPECT_TRUE (sameWithinRounding (expected.savedEnded, shown.savedEnded)) << "a host save after the ending";
        EXPECT_TRUE (sameWithinRounding (expected.undone, shown.undone)) << "one Ctrl+Z after the ending";
        EXPECT_TRUE (sameWithinRounding (expected.redone, shown.redone)) << "redo";
        if (ending == Ending::apply)
        {
            const auto* applied = findNoteIn (shown.ended, mainId);
            ASSERT_NE (applied, nullptr);
            const auto place = (size_t) (applied - shown.ended.data());
            for (const auto* notes : { &shown.ended, &shown.savedEnded, &shown.redone })
                expectTheRegionOnItsPoints (*notes, place, *row.range);
            EXPECT_TRUE (sameWithinRounding (shown.saved, shown.undone)) << "one Ctrl+Z after Apply gives the edit alone";
        }
        else
        {
            EXPECT_FALSE (sameWithinRounding (expected.saved, expected.undone)) << "the gesture changed the document";
            EXPECT_TRUE (sameWithinRounding (shown.saved, shown.ended)) << "Cancel gives the edit alone";
        }
    }
}

std::string ownRangeCaseName (const ::testing::TestParamInfo<const OwnRangeRow*>& info)
{
    return std::string (info.param->edit->name) + info.param->range->name;
}

INSTANTIATE_TEST_SUITE_P (Table, PitchLfoOwnRangeEdited, ::testing::ValuesIn (pointersTo (ownRangeRows)), ownRangeCaseName);
} // namespace
