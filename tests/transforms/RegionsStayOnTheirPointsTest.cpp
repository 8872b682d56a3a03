#include "tests/transforms/EntryPointScene.h"

#include "engine/ExpressionLfo.h"
#include "generators/RampDialog.h"
#include "generators/SimplifyDialog.h"
#include "generators/StrumDialog.h"
#include "tests/support/SelectedPoints.h"

// Every entry point that changes a curve's points, with no dialog open (or a dialog whose Apply
// rewrites the curve): the main note's LFO regions stay on the points the user placed them on.
// The scene's main note (C 60, beats 1..5) has twelve pressure points with regions over points
// 2..4 and 8..11, and twelve pitch points with a region over points 6..8. Each row checks the
// regions right after the edit, after a drag of another point, after "Edit LFO..." and an unchanged
// Apply, after a save and reload, and that one Ctrl+Z gives back exactly the document before.
namespace
{
using namespace entrypoints;

//==============================================================================
// Where a region's end should lie once the edit is done.
struct EndOn
{
    enum Kind
    {
        scenePoint, // on the point that was the scene's point `index`, at its beat
        free,       // on no point, where it was (at its beat)
        nearest     // the curve was rewritten: on a point within 0.05 of where it was, else where it was
    };
    Kind kind;
    int index = -1;

    static EndOn on (int i) { return { scenePoint, i }; }
};

const EndOn freeEnd { EndOn::free };
const EndOn nearestEnd { EndOn::nearest };

struct RegionsWanted
{
    EndOn pressure1From, pressure1To, pressure2From, pressure2To, pitchFrom, pitchTo;
    bool firstPressureRegionBaked = false; // the edit baked it into the curve
};

const RegionsWanted untouched { EndOn::on (2), EndOn::on (4), EndOn::on (8), EndOn::on (11), EndOn::on (6), EndOn::on (8) };

double beatOf (const NoteData& note, double t) { return note.startBeat + note.lengthBeats * t; }

// The point of `curve` (of `note`) at the beat and value the scene's point stood at; -1 for none.
int scenePointIn (const NoteData& note, const PointList& curve, const NoteData& scene, const PointList& sceneCurve, int index)
{
    const auto& p = sceneCurve[(size_t) index];
    for (int i = 0; i < (int) curve.size(); ++i)
        if (std::abs (beatOf (note, curve[(size_t) i].time) - beatOf (scene, p.time)) < 1.0e-6
            && std::abs (curve[(size_t) i].value - p.value) < 1.0e-7)
            return i;
    return -1;
}

// Where an end lies (note time) and the point it lies on, as the rule of the row wants them.
std::pair<double, int> wantedEnd (const NoteData& note, const PointList& curve, const NoteData& scene,
                                  const PointList& sceneCurve, double sceneT, EndOn end)
{
    const double here = (beatOf (scene, sceneT) - note.startBeat) / note.lengthBeats;
    switch (end.kind)
    {
        case EndOn::scenePoint:
        {
            const int i = scenePointIn (note, curve, scene, sceneCurve, end.index);
            return { i >= 0 ? curve[(size_t) i].time : -1.0, i };
        }
        case EndOn::free:
            return { here, -1 };
        case EndOn::nearest:
        {
            int best = -1;
            for (int i = 0; i < (int) curve.size(); ++i)
                if (std::abs (curve[(size_t) i].time - here) <= 0.05
                    && (best < 0 || std::abs (curve[(size_t) i].time - here) < std::abs (curve[(size_t) best].time - here)))
                    best = i;
            return { best >= 0 ? curve[(size_t) best].time : here, best };
        }
    }
    return { -1.0, -1 };
}

::testing::AssertionResult pressureRegionLies (const NoteData& note, const NoteData& scene, size_t which, size_t sceneWhich,
                                               EndOn from, EndOn to)
{
    if (note.exprLfos.size() <= which)
        return ::testing::AssertionFailure() << "pressure region " << which << " is gone";
    const auto& r = note.exprLfos[which];
    const auto& sceneRegion = scene.exprLfos[sceneWhich];
    const auto a = wantedEnd (note, note.pressurePoints, scene, scene.pressurePoints, sceneRegion.t0, from);
    const auto b = wantedEnd (note, note.pressurePoints, scene, scene.pressurePoints, sceneRegion.t1, to);
    if (a.first < 0.0 || b.first < 0.0)
        return ::testing::AssertionFailure() << "the scene's point is gone from the curve";
    if (std::abs (r.t0 - a.first) > 1.0e-9 || std::abs (r.t1 - b.first) > 1.0e-9)
        return ::testing::AssertionFailure() << "pressure region " << which << " spans " << r.t0 << ".." << r.t1 << ", wanted "
                                             << a.first << ".." << b.first;
    if (r.anchorIndex0 != a.second || r.anchorIndex1 != b.second)
        return ::testing::AssertionFailure() << "pressure region " << which << " names points " << r.anchorIndex0 << ".."
                                             << r.anchorIndex1 << ", wanted " << a.second << ".." << b.second;
    if (std::abs (r.v0 - evaluateExpressionCurve (note.pressurePoints, r.t0)) > 1.0e-9
        || std::abs (r.v1 - evaluateExpressionCurve (note.pressurePoints, r.t1)) > 1.0e-9)
        return ::testing::AssertionFailure() << "pressure region " << which << " keeps end values of another place";
    const auto wave = ExpressionLfo::generateExpressionLfoPoints (r);
    if (! sameCurveWithinRounding (r.generatedPoints, wave) || wave.empty())
        return ::testing::AssertionFailure() << "pressure region " << which << "'s wave is not of its place";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pitchRegionLies (const NoteData& note, const NoteData& scene, EndOn from, EndOn to)
{
    if (note.pitchLfos.empty())
        return ::testing::AssertionFailure() << "the pitch region is gone";
    // The scene's region, found by where it lay (a quick LFO may have added another).
    const auto& sceneRegion = scene.pitchLfos.front();
    const auto a = wantedEnd (note, note.pitchPoints, scene, scene.pitchPoints, sceneRegion.t0, from);
    const auto b = wantedEnd (note, note.pitchPoints, scene, scene.pitchPoints, sceneRegion.t1, to);
    for (const auto& r : note.pitchLfos)
    {
        if (std::abs (r.t0 - a.first) > 1.0e-9 || std::abs (r.t1 - b.first) > 1.0e-9)
            continue;
        if (std::abs (r.p0 - evaluatePitchCurve (note.pitchPoints, r.t0)) > 1.0e-9
            || std::abs (r.p1 - evaluatePitchCurve (note.pitchPoints, r.t1)) > 1.0e-9)
            return ::testing::AssertionFailure() << "the pitch region keeps end values of another place";
        if (r.generatedPoints.empty() || std::abs (r.generatedPoints.front().time - r.t0) > 1.0e-9
            || std::abs (r.generatedPoints.back().time - r.t1) > 1.0e-9)
            return ::testing::AssertionFailure() << "the pitch region's wave lies elsewhere";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no pitch region spans " << a.first << ".." << b.first;
}

::testing::AssertionResult regionsLie (const NoteData& note, const NoteData& scene, const RegionsWanted& wanted)
{
    if (wanted.firstPressureRegionBaked)
    {
        if (note.exprLfos.size() != 1)
            return ::testing::AssertionFailure() << note.exprLfos.size() << " pressure regions, wanted the second alone";
    }
    else if (auto r = pressureRegionLies (note, scene, 0, 0, wanted.pressure1From, wanted.pressure1To); ! r)
    {
        return r;
    }
    const size_t second = wanted.firstPressureRegionBaked ? 0 : 1;
    if (auto r = pressureRegionLies (note, scene, second, 1, wanted.pressure2From, wanted.pressure2To); ! r)
        return r;
    return pitchRegionLies (note, scene, wanted.pitchFrom, wanted.pitchTo);
}

// The regions of a note the same within rounding (span, values, anchors, generated points).
::testing::AssertionResult sameRegions (const NoteData& a, const NoteData& b)
{
    const auto near = [] (double x, double y) { return std::abs (x - y) <= 1.0e-7; };
    if (a.exprLfos.size() != b.exprLfos.size() || a.pitchLfos.size() != b.pitchLfos.size())
        return ::testing::AssertionFailure() << "a different number of regions";
    for (size_t i = 0; i < a.exprLfos.size(); ++i)
    {
        const auto& x = a.exprLfos[i];
        const auto* y = &b.exprLfos[i];
        // "Edit LFO..." puts the edited region last: found by its span.
        for (const auto& r : b.exprLfos)
            if (near (r.t0, x.t0) && r.type == x.type)
                y = &r;
        if (! near (x.t0, y->t0) || ! near (x.t1, y->t1) || ! near (x.v0, y->v0) || ! near (x.v1, y->v1)
            || x.anchorIndex0 != y->anchorIndex0 || x.anchorIndex1 != y->anchorIndex1
            || ! sameCurveWithinRounding (x.generatedPoints, y->generatedPoints))
            return ::testing::AssertionFailure() << "pressure region " << i << ": " << x.t0 << ".." << x.t1 << " vs " << y->t0
                                                 << ".." << y->t1;
    }
    for (size_t i = 0; i < a.pitchLfos.size(); ++i)
    {
        const auto& x = a.pitchLfos[i];
        const auto& y = b.pitchLfos[i];
        if (! near (x.t0, y.t0) || ! near (x.t1, y.t1) || ! near (x.p0, y.p0) || ! near (x.p1, y.p1)
            || ! sameCurveWithinRounding (x.generatedPoints, y.generatedPoints))
            return ::testing::AssertionFailure() << "pitch region " << i << ": " << x.t0 << ".." << x.t1 << " vs " << y.t0
                                                 << ".." << y.t1;
    }
    return ::testing::AssertionSuccess();
}

//==============================================================================
// Gestures on the main note, as the roll shows it.
NoteData mainNote (const EntryWorld& w) { return *w.store.findNote (w.ids.main); }

void focusOnTheMain (EntryWorld& w, int tool = PianoRollEditor::Tool::pencil)
{
    w.select ({ w.ids.main });
    w.roll->lane.selectedLanePointKeys.clear();
    w.roll->lane.selectedLanePointsNoteId = -1;
    w.roll->currentTool = tool;
    w.roll->syncNotesFromModel();
}

void click (EntryWorld& w, juce::Point<float> at, int mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    auto e = pointer (at.x, at.y, juce::ModifierKeys (mods), at);
    e.clicks = clicks;
    w.roll->pointerDown (e);
    w.roll->pointerUp (e);
    drainMessages();
}

void drag (EntryWorld& w, juce::Point<float> from, juce::Point<float> to, int mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto m = juce::ModifierKeys (mods);
    w.roll->pointerDown (pointer (from.x, from.y, m, from));
    for (int step = 1; step <= 4; ++step)
    {
        const auto at = from + (to - from) * ((float) step / 4.0f);
        w.roll->pointerDrag (pointer (at.x, at.y, m, from));
    }
    w.roll->pointerUp (pointer (to.x, to.y, m, from));
    drainMessages();
}

juce::Point<float> lanePoint (const EntryWorld& w, int index)
{
    const auto note = mainNote (w);
    return lanePointPlace (w, note, note.pressurePoints[(size_t) index]);
}

// A right click on a lane point selects it and opens its menu.
void rightClickLanePoint (EntryWorld& w, int index)
{
    w.rightClick (lanePoint (w, index));
    drainMessages();
}

juce::Point<float> pitchPoint (const EntryWorld& w, int index)
{
    const auto note = mainNote (w);
    return pitchPointPlace (w, note, note.pitchPoints[(size_t) index]);
}

template <typename Dialog>
void applyShown (EntryWorld& w)
{
    drainMessages();
    auto* d = shown<Dialog> (w);
    ASSERT_NE (d, nullptr) << "the dialog opened";
    press (d->applyButton);
    drainMessages();
}

//==============================================================================
struct Row
{
    const char* name;
    std::function<void (EntryWorld&)> edit;
    RegionsWanted wanted;
    int otherPoint; // a pressure point of the scene in neither region, dragged afterwards
};

const Row rows[] = {
    // Item 1: a click on the lane between points 0 and 1 puts a point in before both regions.
    { "LaneClickLeftOfTheRegions",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          const auto note = mainNote (w);
          click (w, lanePointPlace (w, note, pt (0.5 * (note.pressurePoints[0].time + note.pressurePoints[1].time), 0.1)));
      },
      untouched, 6 },
    { "DeleteKeyOnALanePoint",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          rightClickLanePoint (w, 1);
          w.menus.clear();
          ASSERT_TRUE (w.key (juce::KeyPress::deleteKey));
      },
      untouched, 6 },
    { "PointMenuDeleteRow",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          rightClickLanePoint (w, 1);
          ASSERT_TRUE (w.choose (1));
          drainMessages();
      },
      untouched, 6 },
    { "BoxOverPoints0And1ThenDelete",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          const auto a = lanePoint (w, 0), b = lanePoint (w, 1);
          const juce::Point<float> margin (8.0f, 8.0f);
          drag (w, juce::Point<float> (std::min (a.x, b.x), std::min (a.y, b.y)) - margin,
                juce::Point<float> (std::max (a.x, b.x), std::max (a.y, b.y)) + margin,
                juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
          ASSERT_EQ (selectedLanePoints (w.roll->lane, w.store), (std::set<int> { 0, 1 }));
          ASSERT_TRUE (w.key (juce::KeyPress::deleteKey));
      },
      untouched, 6 },
    // Region 1's own end point deleted: the end stays where it was (no point within 0.05).
    { "ItsEndPointDeleted",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          rightClickLanePoint (w, 4);
          ASSERT_TRUE (w.choose (1));
          drainMessages();
      },
      { EndOn::on (2), freeEnd, EndOn::on (8), EndOn::on (11), EndOn::on (6), EndOn::on (8) }, 6 },
    { "LanePointDraggedPastItsNeighbour",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          w.roll->lane.laneSnap = false;
          const auto note = mainNote (w);
          const auto from = lanePoint (w, 1);
          drag (w, from, { lanePointPlace (w, note, pt (0.25, 0.0)).x, from.y });
          ASSERT_NEAR (mainNote (w).pressurePoints[2].time, 0.25, 0.01) << "point 1 passed point 2";
      },
      untouched, 6 },
    { "LanePointsPasted",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          auto& clip = w.roll->keyCommands.clipboards;
          clip.lane = { pt (0.0, 0.9), pt (0.5, 0.1), pt (1.0, 0.9) };
          clip.laneKind = ExpressionLaneState::pressure;
          clip.laneSpan = 0.05;
          // Pasted where playback starts: note time 0.02 of the main note, before point 1.
          w.roll->transport.playStartMarker = 1.0 + 4.0 * 0.02;
          ASSERT_TRUE (w.key ('v', ctrl));
          ASSERT_EQ (mainNote (w).pressurePoints.size(), 15u) << "three points pasted";
      },
      untouched, 6 },
    // The pitch curve: a double click adds a point, another on a point deletes it, and the point
    // tool's Delete deletes the selected points.
    { "PitchCurveDoubleClickAddsAPoint",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          const auto note = mainNote (w);
          const double t = 0.5 * (note.pitchPoints[2].time + note.pitchPoints[3].time);
          click (w, placeOnNote (w, note, t), juce::ModifierKeys::leftButtonModifier, 2);
          ASSERT_EQ (mainNote (w).pitchPoints.size(), 13u);
      },
      untouched, 6 },
    { "PitchPointDoubleClickDeletesIt",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          click (w, pitchPoint (w, 3), juce::ModifierKeys::leftButtonModifier, 2);
          ASSERT_EQ (mainNote (w).pitchPoints.size(), 11u);
      },
      untouched, 6 },
    { "PointToolAddsAPoint",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w, PianoRollEditor::Tool::point);
          const auto note = mainNote (w);
          const double t = 0.5 * (note.pitchPoints[2].time + note.pitchPoints[3].time);
          click (w, placeOnNote (w, note, t), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
          ASSERT_EQ (mainNote (w).pitchPoints.size(), 13u);
      },
      untouched, 6 },
    // A right press on a pitch point selects it (and opens its menu, left unanswered); Delete.
    { "PitchPointSelectedThenDeleteKey",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w, PianoRollEditor::Tool::point);
          w.rightClick (pitchPoint (w, 3));
          drainMessages();
          w.menus.clear();
          ASSERT_EQ (selectedPitchPoints (w.store, w.roll->selection.selectedPointKeys).count ({ w.ids.main, 3 }), 1u);
          ASSERT_TRUE (w.key (juce::KeyPress::deleteKey));
          ASSERT_EQ (mainNote (w).pitchPoints.size(), 11u);
      },
      untouched, 6 },
    // The dialogs whose Apply rewrites a curve.
    { "SimplifyPressureApplied",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          w.key ('q', ctrl);
          applyShown<SimplifyDialog> (w);
      },
      { EndOn::on (2), EndOn::on (4), EndOn::on (8), EndOn::on (11), EndOn::on (6), EndOn::on (8) }, -1 },
    { "SimplifyPitchApplied",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          w.roll->lane.laneKind = ExpressionLaneState::velocity;
          w.key ('q', ctrl);
          w.roll->lane.laneKind = ExpressionLaneState::pressure;
          applyShown<SimplifyDialog> (w);
      },
      { EndOn::on (2), EndOn::on (4), EndOn::on (8), EndOn::on (11), freeEnd, freeEnd }, 6 },
    { "RampApplied",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          w.key ('r', ctrl);
          applyShown<RampDialog> (w);
      },
      { EndOn::on (2), EndOn::on (4), EndOn::on (8), EndOn::on (11), nearestEnd, nearestEnd }, 6 },
    { "FirstRegionBakedFromItsMenu",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          const auto note = mainNote (w);
          const auto& region = note.exprLfos.front();
          w.rightClick (laneRegionPlace (w, note, 0.5 * (region.t0 + region.t1)));
          ASSERT_TRUE (w.choose (2));
          drainMessages();
      },
      { nearestEnd, nearestEnd, EndOn::on (8), EndOn::on (11), EndOn::on (6), EndOn::on (8), true }, 6 },
    { "QuickLfoOverPitchPoints1And3",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w, PianoRollEditor::Tool::point);
          selectPitchPoints (w.roll->selection, w.roll->noteStore, { { w.ids.main, 1 }, { w.ids.main, 3 } });
          ASSERT_TRUE (w.key ('l'));
          ASSERT_EQ (mainNote (w).pitchLfos.size(), 2u) << "the quick LFO added a region";
      },
      untouched, 6 },
    // Item 4: the strum keeps the notes' ends and every point at its beat; so does a trim.
    { "StrumApplied",
      [] (EntryWorld& w)
      {
          const auto rich = w.ids.rich();
          w.select ({ rich.begin(), rich.end() });
          w.key ('g', ctrl);
          drainMessages();
          auto* d = shown<StrumDialog> (w);
          ASSERT_NE (d, nullptr);
          // Down: the highest note first, the main note (the lowest) latest.
          d->direction = strumDown;
          d->amountSlider.setValue (0.5, juce::sendNotificationSync);
          applyShown<StrumDialog> (w);
          ASSERT_GT (mainNote (w).startBeat, 1.1) << "the strum moved the main note's start";
          ASSERT_NEAR (mainNote (w).startBeat + mainNote (w).lengthBeats, 5.0, 1.0e-9) << "and kept its end";
      },
      untouched, 6 },
    { "NoteEndTrimmedLater",
      [] (EntryWorld& w)
      {
          focusOnTheMain (w);
          const auto note = mainNote (w);
          const auto end = placeOnNote (w, note, 0.995);
          drag (w, end, { w.roll->beatToX (7.0), end.y });
          ASSERT_NEAR (mainNote (w).lengthBeats, 6.0, 0.05) << "the note's end moved";
      },
      untouched, 6 },
};

// A lane drag of a point of neither region: the regions stay as they are.
void dragAnotherPoint (EntryWorld& w, const NoteData& scene, int scenePoint)
{
    const auto note = mainNote (w);
    const int index = scenePointIn (note, note.pressurePoints, scene, scene.pressurePoints, scenePoint);
    ASSERT_GE (index, 0);
    focusOnTheMain (w);
    const auto from = lanePoint (w, index);
    drag (w, from, from + juce::Point<float> (0.0f, 15.0f));
}

// "Edit LFO..." of a pressure region from the lane's region menu, then Apply unchanged. The
// dialog spans two points of the curve: a region is reopened where both its ends lie on points
// (one whose end point was deleted has an end on none, and reopens on the points inside it).
// False when no region lies so.
bool editARegionUnchanged (EntryWorld& w)
{
    focusOnTheMain (w);
    const auto note = mainNote (w);
    const auto found = std::find_if (note.exprLfos.begin(), note.exprLfos.end(),
                                     [] (const ExprLfoRegion& r) { return r.anchorIndex0 >= 0 && r.anchorIndex1 >= 0; });
    if (found == note.exprLfos.end())
        return false;
    const auto& region = *found;
    w.rightClick (laneRegionPlace (w, note, 0.5 * (region.t0 + region.t1)));
    EXPECT_TRUE (w.choose (1));
    drainMessages();
    auto* d = w.transforms->expressionLfo.dialog();
    EXPECT_NE (d, nullptr);
    if (d != nullptr)
        press (d->applyButton);
    drainMessages();
    return true;
}

class RegionsStayOnTheirPoints : public ::testing::TestWithParam<const Row*>
{
};

TEST_P (RegionsStayOnTheirPoints, ThroughTheEditAndWhatFollows)
{
    const auto& row = *GetParam();
    EntryWorld w;
    buildScene (w);
    const auto scene = mainNote (w);
    const auto before = byId (w.store.getNotes());

    row.edit (w);
    if (HasFatalFailure())
        return;
    w.roll->syncNotesFromModel();
    const auto edited = mainNote (w);
    EXPECT_TRUE (regionsLie (edited, scene, row.wanted)) << "right after the edit";

    // Saved and read back: the same regions.
    {
        const auto saved = savedByTheHost (w);
        const auto found = std::find_if (saved.begin(), saved.end(), [&edited] (const NoteData& n)
                                         { return n.noteNumber == 60 && std::abs (n.startBeat - edited.startBeat) < 1.0e-9; });
        ASSERT_NE (found, saved.end());
        EXPECT_TRUE (sameRegions (*found, edited)) << "after a save and reload";
    }

    // One Ctrl+Z gives back the document as it was.
    w.key ('z', ctrl);
    drainMessages();
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), before)) << "one Ctrl+Z";
    w.key ('z', ctrl | shift);
    drainMessages();
    EXPECT_TRUE (sameRegions (mainNote (w), edited)) << "redo";

    // Another point dragged: the regions stay.
    if (row.otherPoint >= 0)
    {
        dragAnotherPoint (w, scene, row.otherPoint);
        EXPECT_TRUE (sameRegions (mainNote (w), edited)) << "after a drag of another point";
    }

    // "Edit LFO..." then an unchanged Apply: the region stays where it is.
    const auto beforeEdit = mainNote (w);
    if (editARegionUnchanged (w))
        EXPECT_TRUE (sameRegions (mainNote (w), beforeEdit)) << "after \"Edit LFO...\" and an unchanged Apply";
    else
        EXPECT_TRUE (std::none_of (beforeEdit.exprLfos.begin(), beforeEdit.exprLfos.end(),
                                   [] (const ExprLfoRegion& r) { return r.anchorIndex0 >= 0 && r.anchorIndex1 >= 0; }));
}

std::string rowName (const ::testing::TestParamInfo<const Row*>& info) { return info.param->name; }

INSTANTIATE_TEST_SUITE_P (EntryPoints, RegionsStayOnTheirPoints, ::testing::ValuesIn (pointersTo (rows)), rowName);
} // namespace
