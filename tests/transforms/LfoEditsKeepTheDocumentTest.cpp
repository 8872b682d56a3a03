#include "tests/transforms/TransformsTestSupport.h"

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteStoreEditing.h"
#include "generators/WaveformShapes.h"
#include "pianoroll/view/ExpressionLaneGeometry.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>
#include <functional>

// The pitch and expression LFO edits while other things happen to the document: what a save and
// an undo step hold meanwhile, other regions edited beside the open one, the note retimed under
// it, the dialog asked for again, and ranges it cannot open on. Driven through the roll's keys,
// menus and pointer functions over a real store. Each table row runs in a lambda of its own, so a
// failed precondition ends that row only.
namespace
{
using namespace transformtest;

bool near (double a, double b) { return std::abs (a - b) < 1.0e-9; }

bool samePoints (const PointList& a, const PointList& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const PitchPoint& p, const PitchPoint& q)
    {
        return near (p.time, q.time) && near (p.value, q.value) && near (p.handleInX, q.handleInX) && near (p.handleInY, q.handleInY)
            && near (p.handleOutX, q.handleOutX) && near (p.handleOutY, q.handleOutY);
    });
}

bool sameRegion (const PitchLfoRegion& a, const PitchLfoRegion& b)
{
    return near (a.t0, b.t0) && near (a.t1, b.t1) && near (a.p0, b.p0) && near (a.p1, b.p1) && near (a.cycles, b.cycles)
        && near (a.depth, b.depth) && samePoints (a.generatedPoints, b.generatedPoints);
}

bool sameRegion (const ExprLfoRegion& a, const ExprLfoRegion& b)
{
    return a.type == b.type && near (a.t0, b.t0) && near (a.t1, b.t1) && near (a.cycles, b.cycles) && near (a.depth, b.depth)
        && samePoints (a.generatedPoints, b.generatedPoints);
}

template <typename Region>
bool sameRegions (const std::vector<Region>& a, const std::vector<Region>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const Region& p, const Region& q) { return sameRegion (p, q); });
}

// The note as the user sees it: timing, curves, edited flags and regions (region keys aside).
::testing::AssertionResult sameNote (const NoteData& a, const NoteData& b)
{
    if (! near (a.startBeat, b.startBeat) || ! near (a.lengthBeats, b.lengthBeats) || a.noteNumber != b.noteNumber)
        return ::testing::AssertionFailure() << "timing or number differs";
    if (! samePoints (a.pitchPoints, b.pitchPoints))
        return ::testing::AssertionFailure() << "pitch curve differs (" << a.pitchPoints.size() << " / " << b.pitchPoints.size() << " points)";
    for (const auto kind : { ExpressionKind::pressure, ExpressionKind::slide, ExpressionKind::pan })
        if (! samePoints (a.expressionPoints (kind), b.expressionPoints (kind)))
            return ::testing::AssertionFailure() << "expression curve " << (int) kind << " differs";
    if (a.pressureEdited != b.pressureEdited || a.slideEdited != b.slideEdited || a.panEdited != b.panEdited)
        return ::testing::AssertionFailure() << "edited flags differ";
    if (! sameRegions (a.pitchLfos, b.pitchLfos) || ! sameRegions (a.exprLfos, b.exprLfos))
        return ::testing::AssertionFailure() << "regions differ";
    return ::testing::AssertionSuccess();
}

NoteData bent (int pitch, double start, double length, PointList points)
{
    auto n = makeNote (pitch, start, length);
    n.pitchPoints = std::move (points);
    return n;
}

// A sine LFO over [t0, t1] of the curve, generated on it.
PitchLfoRegion regionOver (const PointList& curve, double t0, double t1, double cycles = 2.0)
{
    PitchLfoRegion region;
    region.t0 = t0;
    region.t1 = t1;
    region.p0 = evaluatePitchCurve (curve, t0);
    region.p1 = evaluatePitchCurve (curve, t1);
    region.cycles = cycles;
    region.shapePoints = makeSineShape();
    region.generatedPoints = generateLfoPoints (region, [curve] (double t) { return evaluatePitchCurve (curve, t); });
    return region;
}

struct LfoScene : TransformWorld
{
    LfoScene()
    {
        roll->lane.laneExpanded = true;
        roll->lane.laneKind = ExpressionLaneState::pressure;
    }

    LFODialog* pitchDialog() const { return transforms->pitchLfo.dialog(); }
    LFODialog* expressionDialog() const { return transforms->expressionLfo.dialog(); }
    LFODialog* anyDialog() const { return pitchDialog() != nullptr ? pitchDialog() : expressionDialog(); }
    const NoteData& stored (int id) const { return *store.findNote (id); }

    // Where note time t of the note lies on its curve as the roll shows it now.
    juce::Point<float> onCurve (int id, double t) const
    {
        const auto& n = stored (id);
        return spot (n.startBeat + t * n.lengthBeats, n.noteNumber + n.pitchOffsetAt (t));
    }

    bool noteMenu (int id, double t, int item)
    {
        rightClick (onCurve (id, t));
        return choose (item);
    }

    juce::Point<float> lanePlace (int id, double t, double v) const
    {
        const auto view = roll->makeLaneView();
        const auto content = ExpressionLane::contentBounds (roll->lane, roll->getWidth(), roll->getHeight());
        return ExpressionLane::pointCentre (ExpressionLane::noteSpan (view, stored (id)), pt (t, v), content);
    }

    // "Add LFO..." of the lane's point popup over two selected points of the pressure curve.
    bool addExpressionLfo (int id, int from, int to)
    {
        roll->syncNotesFromModel();
        selectLanePoints (roll->lane, roll->noteStore, id, { from, to });
        const auto& p = stored (id).pressurePoints[(size_t) from];
        rightClick (lanePlace (id, p.time, p.value));
        return choose (4);
    }

    // A left drag of the pencil from one place of the roll to another.
    void drag (juce::Point<float> from, juce::Point<float> to, int mods = 0)
    {
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods);
        roll->pointerDown (pointer (from.x, from.y, left, from));
        roll->pointerDrag (pointer (to.x, to.y, left, from));
        roll->pointerUp (pointer (to.x, to.y, left, from));
    }

    NoteData noteIn (const NoteList& notes, int id) const { return *findNoteIn (notes, id); }
    NoteList documentAsSaved() const { return toNoteList (store.documentSnapshot()->notes); }
};

//==============================================================================
// Whatever saves while an LFO edit is open stores the document as Cancel leaves it, and an undo
// step that another edit takes meanwhile holds no preview either.
struct OpenedEdit
{
    const char* name;
    std::function<NoteData()> note;           // the note the edit opens on
    std::function<void (LfoScene&, int id)> open;
};

PointList bentCurve() { return { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) }; }

NoteData pressured (bool withRegion)
{
    auto n = makeNote (60, 1.0, 4.0);
    n.pressurePoints = { pt (0.0, 0.5), pt (0.5, 0.8), pt (1.0, 0.5) };
    if (withRegion)
    {
        n.pressureEdited = true;
        n.exprLfos = { pressureRegionOver (n.pressurePoints, 0, 1, 3.0, 2.0) };
    }
    return n;
}

std::vector<OpenedEdit> openedEdits()
{
    return {
        { "a pitch LFO from the L key", [] { return bent (60, 1.0, 2.0, bentCurve()); },
          [] (LfoScene& s, int id)
          {
              s.select ({ id });
              s.key ('l');
          } },
        { "Edit LFO... of a pitch region",
          []
          {
              auto n = bent (60, 1.0, 2.0, bentCurve());
              n.pitchLfos = { regionOver (n.pitchPoints, 0.0, 0.5) };
              return n;
          },
          [] (LfoScene& s, int id) { s.noteMenu (id, 0.2, NoteMenuItem::editLfo); } },
        { "a pitch LFO on a note of one point, which gains its end", [] { return bent (60, 1.0, 2.0, { pt (0.5, 2.0) }); },
          [] (LfoScene& s, int id)
          {
              s.select ({ id });
              s.key ('l', juce::ModifierKeys::ctrlModifier);
          } },
        { "an expression LFO from the lane", [] { return pressured (false); },
          [] (LfoScene& s, int id)
          {
              s.select ({ id });
              s.addExpressionLfo (id, 0, 1);
          } },
        { "Edit LFO of an expression region", [] { return pressured (true); },
          [] (LfoScene& s, int id)
          {
              s.select ({ id });
              s.roll->syncNotesFromModel();
              s.rightClick (s.lanePlace (id, 0.25, 0.6));
              s.choose (1);
          } },
    };
}

TEST (LfoEditWhileOpen, ASaveAndAnotherEditsUndoStepHoldTheDocumentAsCancelLeavesIt)
{
    for (const auto& row : openedEdits())
    {
        SCOPED_TRACE (row.name);
        [&] {
            LfoScene s;
            const int other = s.add (makeNote (66, 8.0, 1.0));
            const int id = s.add (row.note());
            const auto original = s.stored (id);
            row.open (s, id);
            drainMessages();
            ASSERT_NE (s.anyDialog(), nullptr);
            s.anyDialog()->depthSlider.setValue (5.0, juce::sendNotificationSync);
            ASSERT_FALSE (sameNote (s.stored (id), original)) << "the preview shows in the note";

            const auto saved = s.documentAsSaved();

            // Another note dragged one beat later: one undo step, taken while the preview shows.
            const auto depth = s.store.undoDepth();
            s.drag (spot (8.5, 66), spot (9.5, 66));
            ASSERT_NEAR (s.stored (other).startBeat, 9.0, 1.0e-9);
            ASSERT_EQ (s.store.undoDepth(), depth + 1);

            ASSERT_NE (s.anyDialog(), nullptr);
            press (s.anyDialog()->cancelButton);
            EXPECT_EQ (s.anyDialog(), nullptr);
            EXPECT_TRUE (sameNote (s.stored (id), s.noteIn (saved, id))) << "the save held what Cancel leaves";
            EXPECT_TRUE (sameNote (s.stored (id), original));

            s.roll->undo();
            EXPECT_NEAR (s.stored (other).startBeat, 8.0, 1.0e-9);
            EXPECT_TRUE (sameNote (s.stored (id), original)) << "the undo step held no preview";
        }();
    }
}

//==============================================================================
// The edit holds its region by identity: another region of the note deleted or baked meanwhile
// stays deleted or baked, Cancel gives the edited region its points back and Apply replaces
// only it.
TEST (LfoEditWhileOpen, ARegionDeletedOrBakedBesideTheEditedOneStaysSo)
{
    struct Row
    {
        const char* name;
        int besideItem; // what the note menu does to the first region
        bool apply;
    };
    const Row rows[] = {
        { "delete, then Cancel", NoteMenuItem::deleteLfo, false },
        { "delete, then Apply", NoteMenuItem::deleteLfo, true },
        { "bake, then Cancel", NoteMenuItem::bakeLfo, false },
        { "bake, then Apply", NoteMenuItem::bakeLfo, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        [&] {
            LfoScene s;
            const PointList curve { pt (0.0, 0.0), pt (1.0 / 3.0, 1.0), pt (2.0 / 3.0, 0.0), pt (1.0, 1.0) };
            auto n = bent (60, 1.0, 3.0, curve);
            n.pitchLfos = { regionOver (curve, 0.0, 0.3), regionOver (curve, 1.0 / 3.0, 2.0 / 3.0, 3.0),
                            regionOver (curve, 2.0 / 3.0, 1.0) };
            const int id = s.add (n);

            // What the first region's menu row does on its own.
            auto expected = s.stored (id);
            if (row.besideItem == NoteMenuItem::bakeLfo)
                bakePitchLfoRegion (expected, 0);
            else
                expected.pitchLfos.erase (expected.pitchLfos.begin());

            ASSERT_TRUE (s.noteMenu (id, 0.5, NoteMenuItem::editLfo)); // the middle region
            ASSERT_NE (s.pitchDialog(), nullptr);
            s.pitchDialog()->depthSlider.setValue (5.0, juce::sendNotificationSync);
            ASSERT_TRUE (s.noteMenu (id, 0.15, row.besideItem));
            ASSERT_NE (s.pitchDialog(), nullptr);

            if (! row.apply)
            {
                press (s.pitchDialog()->cancelButton);
                EXPECT_TRUE (sameNote (s.stored (id), expected));
                return;
            }
            press (s.pitchDialog()->applyButton);
            const auto& after = s.stored (id);
            EXPECT_TRUE (samePoints (after.pitchPoints, expected.pitchPoints));
            ASSERT_EQ (after.pitchLfos.size(), 2u);
            EXPECT_TRUE (sameRegion (after.pitchLfos[0], expected.pitchLfos[1])) << "the last region stays";
            const auto& edited = after.pitchLfos[1];
            EXPECT_NEAR (edited.t0, 1.0 / 3.0, 1.0e-9);
            EXPECT_NEAR (edited.t1, 2.0 / 3.0, 1.0e-9);
            EXPECT_DOUBLE_EQ (edited.depth, 5.0);
            EXPECT_FALSE (edited.generatedPoints.empty());
        }();
    }
}

// An expression region baked while an expression LFO is open on the same curve stays baked.
TEST (LfoEditWhileOpen, AnExpressionRegionBakedBesideTheOpenEditStaysBaked)
{
    for (const bool apply : { false, true })
    {
        SCOPED_TRACE (apply ? "Apply" : "Cancel");
        [&] {
            LfoScene s;
            auto n = makeNote (60, 1.0, 4.0);
            n.pressurePoints = { pt (0.0, 0.5), pt (0.25, 0.5), pt (0.5, 0.5), pt (0.75, 0.7), pt (1.0, 0.5) };
            n.pressureEdited = true;
            const auto region = pressureRegionOver (n.pressurePoints, 0, 1, 3.0, 2.0);
            n.exprLfos = { region };
            const int id = s.add (n);
            s.select ({ id });

            PointList baked = region.generatedPoints;
            for (const auto& p : n.pressurePoints)
                if (p.time > region.t1 + 1.0e-4)
                    baked.push_back (p);

            ASSERT_TRUE (s.addExpressionLfo (id, 2, 4));
            drainMessages();
            ASSERT_NE (s.expressionDialog(), nullptr);
            s.expressionDialog()->depthSlider.setValue (5.0, juce::sendNotificationSync);
            s.rightClick (s.lanePlace (id, 0.125, 0.5));
            ASSERT_TRUE (s.choose (2));
            ASSERT_TRUE (s.stored (id).exprLfos.empty());
            ASSERT_NE (s.expressionDialog(), nullptr);

            press (apply ? s.expressionDialog()->applyButton : s.expressionDialog()->cancelButton);
            EXPECT_TRUE (samePoints (s.stored (id).pressurePoints, baked));
            EXPECT_EQ (s.stored (id).exprLfos.size(), apply ? 1u : 0u);
        }();
    }
}

//==============================================================================
// Cancel gives back everything the opening took: the end point it added, and the generated points
// of the region whose range the new end point completed; the step goes again.
TEST (LfoEditWhileOpen, CancelAfterTheOpeningAddedAnEndPointGivesTheRegionItsPointsBack)
{
    struct Row
    {
        const char* name;
        std::function<void (LfoScene&, int id)> open;
    };
    const Row rows[] = {
        { "Ctrl+L", [] (LfoScene& s, int id) { s.select ({ id }); s.key ('l', juce::ModifierKeys::ctrlModifier); } },
        { "the tools popup", [] (LfoScene& s, int id) { s.select ({ id }); s.roll->openToolsMenu ({ 20.0f, 20.0f }); s.choose (ToolsMenuItem::lfo); } },
        { "the note menu", [] (LfoScene& s, int id) { s.noteMenu (id, 0.5, NoteMenuItem::lfo); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        [&] {
            LfoScene s;
            const PointList curve { pt (0.0, 0.0) };
            auto n = bent (60, 1.0, 2.0, curve);
            n.pitchLfos = { regionOver ({ pt (0.0, 0.0), pt (1.0, 0.0) }, 0.0, 1.0, 3.0) };
            const int id = s.add (n);
            const auto original = s.stored (id);
            const auto depth = s.store.undoDepth();

            row.open (s, id);
            ASSERT_NE (s.pitchDialog(), nullptr);
            EXPECT_DOUBLE_EQ (s.pitchDialog()->cyclesSlider.getValue(), 3.0) << "the dialog edits the region";
            drainMessages();
            EXPECT_TRUE (sameNote (s.noteIn (s.documentAsSaved(), id), original));

            ASSERT_NE (s.pitchDialog(), nullptr);
            press (s.pitchDialog()->cancelButton);
            EXPECT_TRUE (sameNote (s.stored (id), original));
            EXPECT_EQ (s.store.undoDepth(), depth);
        }();
    }
}

//==============================================================================
// Asked for again on the curve being edited, the dialog opens on the points the user clicked:
// the request counts them on the previewed curve, as the roll and the lane show it.
TEST (LfoEditWhileOpen, AskedForAgainOnTheCurveBeingEditedItOpensOnThePointsClicked)
{
    struct Row
    {
        const char* name;
        bool expression;
        std::function<void (LfoScene&, int id)> first, again;
        double t0, t1; // the range it opens on again
    };
    const Row rows[] = {
        { "the note menu's LFO... on the other segment", false,
          [] (LfoScene& s, int id) { s.noteMenu (id, 0.25, NoteMenuItem::lfo); },
          [] (LfoScene& s, int id) { s.noteMenu (id, 0.75, NoteMenuItem::lfo); }, 0.5, 1.0 },
        { "Ctrl+L again over the whole curve", false,
          [] (LfoScene& s, int id)
          {
              s.select ({ id });
              selectPitchPoints (s.roll->selection, s.roll->noteStore, { { id, 0 }, { id, 1 } });
              s.key ('l', juce::ModifierKeys::ctrlModifier);
          },
          [] (LfoScene& s, int) { s.roll->selection.selectedPointKeys.clear(); s.key ('l', juce::ModifierKeys::ctrlModifier); },
          0.0, 1.0 },
        { "the lane's Add LFO... again over the whole curve", true,
          [] (LfoScene& s, int id) { s.select ({ id }); s.addExpressionLfo (id, 0, 1); },
          [] (LfoScene& s, int id) { s.addExpressionLfo (id, 0, (int) s.stored (id).pressurePoints.size() - 1); },
          0.0, 1.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        [&] {
            LfoScene s;
            auto n = bent (60, 1.0, 4.0, { pt (0.0, 0.0), pt (0.5, 2.0), pt (1.0, 0.0) });
            n.pressurePoints = { pt (0.0, 0.5), pt (0.5, 0.8), pt (1.0, 0.5) };
            const int id = s.add (n);
            const auto original = s.stored (id);

            row.first (s, id);
            drainMessages();
            ASSERT_NE (s.anyDialog(), nullptr);
            ASSERT_FALSE (sameNote (s.stored (id), original)) << "the preview shows in the note";

            row.again (s, id);
            auto* d = row.expression ? s.expressionDialog() : s.pitchDialog();
            ASSERT_NE (d, nullptr);
            EXPECT_DOUBLE_EQ (d->t0, row.t0);
            EXPECT_DOUBLE_EQ (d->t1, row.t1);
            drainMessages();
            ASSERT_NE (s.anyDialog(), nullptr);
            press (s.anyDialog()->cancelButton);
            EXPECT_TRUE (sameNote (s.stored (id), original));
        }();
    }
}

//==============================================================================
// A note trimmed or resized under the open dialog keeps every point at its beat through Cancel
// and Apply, and an applied region spans the range's points where they now are.
TEST (LfoEditWhileOpen, ANoteRetimedUnderTheDialogKeepsItsPointsAtTheirBeats)
{
    struct Row
    {
        const char* name;
        juce::Point<float> from, to;
    };
    // The note runs from beat 2 for 4 beats; its peak lies at beat 4, its last point at beat 5.
    const Row gestures[] = {
        { "the end trimmed from beat 6 to beat 10", spot (5.6, 60), spot (10.0, 60) },
        { "the first point dragged from beat 2 to beat 0", spot (2.0, 60), spot (0.0, 60) },
        { "the last point dragged from beat 5 to beat 8", spot (5.0, 60), spot (8.0, 60) },
    };
    for (const auto& gesture : gestures)
        for (const bool apply : { false, true })
        {
            SCOPED_TRACE (juce::String (gesture.name) + (apply ? ", then Apply" : ", then Cancel"));
            [&] {
                LfoScene s;
                const int id = s.add (bent (60, 2.0, 4.0, { pt (0.0, 0.0), pt (0.5, 3.0), pt (0.75, 0.0) }));
                s.select ({ id });
                s.key ('l', juce::ModifierKeys::ctrlModifier);
                drainMessages();
                ASSERT_NE (s.pitchDialog(), nullptr);
                s.pitchDialog()->depthSlider.setValue (1.0, juce::sendNotificationSync);

                s.drag (gesture.from, gesture.to);
                ASSERT_FALSE (near (s.stored (id).startBeat, 2.0) && near (s.stored (id).lengthBeats, 4.0)) << "the note moved";
                drainMessages();
                ASSERT_NE (s.pitchDialog(), nullptr);
                press (apply ? s.pitchDialog()->applyButton : s.pitchDialog()->cancelButton);

                const auto& n = s.stored (id);
                const auto beatOf = [&n] (double t) { return n.startBeat + t * n.lengthBeats; };
                const auto peak = std::find_if (n.pitchPoints.begin(), n.pitchPoints.end(), [] (const PitchPoint& p) { return p.value == 3.0; });
                ASSERT_NE (peak, n.pitchPoints.end());
                EXPECT_NEAR (beatOf (peak->time), 4.0, 1.0e-9);
                ASSERT_GE (n.pitchPoints.size(), 3u);
                EXPECT_LE (n.pitchPoints.size(), 4u) << "no generated point stayed in the curve";
                if (! apply)
                {
                    EXPECT_TRUE (n.pitchLfos.empty());
                    return;
                }
                ASSERT_EQ (n.pitchLfos.size(), 1u);
                EXPECT_NEAR (n.pitchLfos[0].t0, n.pitchPoints[0].time, 1.0e-9);
                EXPECT_NEAR (n.pitchLfos[0].t1, n.pitchPoints[2].time, 1.0e-9);
                ASSERT_FALSE (n.pitchLfos[0].generatedPoints.empty());
                EXPECT_NEAR (n.pitchLfos[0].generatedPoints.front().time, n.pitchPoints[0].time, 1.0e-9);
            }();
        }
}

// A note moved in time under the open dialog (its length unchanged) keeps its curve as it is in
// the note: Cancel gives back the curve unchanged, Apply lays the region where the range is.
TEST (LfoEditWhileOpen, ANoteMovedUnderTheDialogKeepsItsCurve)
{
    for (const bool apply : { false, true })
    {
        SCOPED_TRACE (apply ? "Apply" : "Cancel");
        [&] {
            LfoScene s;
            const PointList curve { pt (0.0, 0.0), pt (0.5, 3.0), pt (0.75, 0.0) };
            const int id = s.add (bent (60, 2.0, 4.0, curve));
            s.select ({ id });
            s.key ('l', juce::ModifierKeys::ctrlModifier);
            drainMessages();
            ASSERT_NE (s.pitchDialog(), nullptr);
            s.pitchDialog()->depthSlider.setValue (1.0, juce::sendNotificationSync);

            // The Select tool drags the selected note two beats later.
            s.key ('e');
            const auto from = spot (3.0, 60.0 + s.stored (id).pitchOffsetAt (0.25));
            s.pressAt (from);
            s.dragTo (from + juce::Point<float> (60.0f, 0.0f));
            s.dragTo (from + juce::Point<float> (120.0f, 0.0f));
            s.releaseAt (from + juce::Point<float> (120.0f, 0.0f));
            ASSERT_DOUBLE_EQ (s.stored (id).startBeat, 4.0) << "the note moved";
            ASSERT_DOUBLE_EQ (s.stored (id).lengthBeats, 4.0);
            s.pitchDialog()->depthSlider.setValue (2.0, juce::sendNotificationSync);
            ASSERT_NE (s.pitchDialog(), nullptr);
            press (apply ? s.pitchDialog()->applyButton : s.pitchDialog()->cancelButton);

            const auto& n = s.stored (id);
            EXPECT_TRUE (samePoints (n.pitchPoints, curve));
            if (! apply)
            {
                EXPECT_TRUE (n.pitchLfos.empty());
                return;
            }
            ASSERT_EQ (n.pitchLfos.size(), 1u);
            EXPECT_DOUBLE_EQ (n.pitchLfos[0].t0, 0.0);
            EXPECT_DOUBLE_EQ (n.pitchLfos[0].t1, 0.75);
        }();
    }
}

//==============================================================================
// "Edit LFO..." on a region with fewer than two pitch points inside it has no range to open on:
// nothing opens and the region keeps its LFO.
TEST (LfoEditWhileOpen, EditLfoOnARegionWithoutTwoPointsInsideOpensNothing)
{
    const std::pair<const char*, PointList> rows[] = {
        { "no point inside", { pt (0.0, 0.0), pt (1.0, 0.0) } },
        { "one point inside", { pt (0.0, 0.0), pt (0.45, 1.0), pt (1.0, 0.0) } },
    };
    for (const auto& row : rows)
    {
        const auto& curve = row.second;
        SCOPED_TRACE (row.first);
        [&] {
            LfoScene s;
            auto n = bent (60, 1.0, 4.0, curve);
            n.pitchLfos = { regionOver (curve, 0.3, 0.6) };
            const int id = s.add (n);
            const auto original = s.stored (id);
            const auto depth = s.store.undoDepth();

            ASSERT_TRUE (s.noteMenu (id, 0.4, NoteMenuItem::editLfo));
            drainMessages();
            EXPECT_EQ (s.pitchDialog(), nullptr);
            EXPECT_TRUE (sameNote (s.stored (id), original));
            EXPECT_EQ (s.store.undoDepth(), depth);
        }();
    }
}

// The note menu's "LFO..." on a curve of one point adds only the end it lacks, as the keys do.
TEST (LfoEditWhileOpen, TheNoteMenusLfoOnACurveOfOnePointAddsOnlyTheMissingEnd)
{
    const std::pair<PitchPoint, PointList> rows[] = {
        { pt (0.5, 2.0), { pt (0.0, 0.0), pt (0.5, 2.0) } },
        { pt (0.0, 2.0), { pt (0.0, 2.0), pt (1.0, 0.0) } },
    };
    for (const auto& row : rows)
    {
        const auto& point = row.first;
        const auto& expected = row.second;
        SCOPED_TRACE (point.time);
        [&] {
            LfoScene s;
            const int id = s.add (bent (60, 1.0, 2.0, { point }));
            const auto original = s.stored (id);

            ASSERT_TRUE (s.noteMenu (id, 0.75, NoteMenuItem::lfo)); // off the point, whose own menu it would open
            ASSERT_NE (s.pitchDialog(), nullptr);
            EXPECT_TRUE (samePoints (s.stored (id).pitchPoints, expected));
            EXPECT_DOUBLE_EQ (s.pitchDialog()->t0, expected[0].time);
            EXPECT_DOUBLE_EQ (s.pitchDialog()->t1, expected[1].time);
            press (s.pitchDialog()->cancelButton);
            EXPECT_TRUE (sameNote (s.stored (id), original));
        }();
    }
}

// The preview's own points are not the user's to grab: a press on the note's end point drags the
// end point (the note grows with it) even where a preview point lies within reach before it.
TEST (LfoEditWhileOpen, ThePressOnTheEndPointTakesItNotAPreviewPointBesideIt)
{
    LfoScene s;
    const int id = s.add (bent (60, 1.0, 2.0, { pt (0.0, 0.0), pt (1.0, 0.0) }));
    s.select ({ id });
    s.key ('l', juce::ModifierKeys::ctrlModifier);
    drainMessages();
    ASSERT_NE (s.pitchDialog(), nullptr);
    s.pitchDialog()->cyclesSlider.setValue (8.0, juce::sendNotificationSync);

    const auto end = spot (3.0, 60);
    const auto& shown = s.stored (id).pitchPoints;
    ASSERT_TRUE (std::any_of (shown.begin(), shown.end() - 1, [&] (const PitchPoint& p)
                              { return end.getDistanceFrom (spot (1.0 + 2.0 * p.time, 60 + p.value)) < 10.0f; }))
        << "a preview point lies within reach of the end point";

    s.drag (end, spot (4.0, 60));
    EXPECT_NEAR (s.stored (id).lengthBeats, 3.0, 1.0e-9);
    ASSERT_NE (s.pitchDialog(), nullptr);
    EXPECT_DOUBLE_EQ (s.pitchDialog()->t1, 1.0);

    press (s.pitchDialog()->cancelButton);
    EXPECT_TRUE (samePoints (s.stored (id).pitchPoints, { pt (0.0, 0.0), pt (1.0, 0.0) }));
}
} // namespace
