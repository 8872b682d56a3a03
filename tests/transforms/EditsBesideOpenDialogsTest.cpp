#include "tests/transforms/EntryPointScene.h"

#include "pianoroll/view/ExpressionLaneGeometry.h"

#include <map>

// The presses and drags that an open dialog lets through (an LFO dialog stays open while the user
// edits beside its own points) or that pass by a settle (the dialogs previewing the note close as
// Cancel first), under each dialog, against the same gesture with no dialog open: a host save
// right after it, the notes after Cancel, after Apply, one Ctrl+Z and redo. The gestures are the
// lane's (a point, a handle, a new point, the right button with and without Alt on handles and
// points, a box of points then Delete) and the pencil's on a pitch point. A gesture is aimed at a
// point the document has where the dialog's preview shows it, beside the LFO dialog's own points;
// the other world makes it on the same point of the document.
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
                                           w.roll->selection.selectedPoints = { { w.ids.main, 1 }, { w.ids.main, 3 } };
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
    w.roll->lane.selectedLanePoints.clear();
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
// cancelled or applied, after one Ctrl+Z and after redo.
struct Outcome
{
    NoteList saved, ended, undone, redone;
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
} // namespace
