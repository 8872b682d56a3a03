#include "tests/transforms/WavePartGestures.h"

#include "engine/Curves.h"
#include "engine/NoteEquality.h"
#include "engine/NoteStoreEditing.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// A part whose settings change in "Edit LFO..." plays its piece of the whole wave laid with the
// new settings over the whole's stretch, up to its cut ends: what the same note uncut, laid with
// those settings, plays there. In the preview, after Apply, after Ctrl+Z and Ctrl+Y, after its far
// point dragged away and back and after the host's save and load. The other piece plays as before.
namespace
{
using namespace entrypoints;

// A curve of eight points at note times 0, .2, .29, .46, .57, .71, .85 and 1, off any pattern.
PointList eightPoints (std::initializer_list<double> values)
{
    const double times[] = { 0.0, 0.2, 0.29, 0.46, 0.57, 0.71, 0.85, 1.0 };
    PointList curve;
    size_t i = 0;
    for (const double v : values)
        curve.push_back (pt (times[i++], v));
    return curve;
}

const PointList laneCurve = eightPoints ({ 0.3, 0.42, 0.55, 0.47, 0.63, 0.52, 0.58, 0.45 });
const PointList pitchCurve = eightPoints ({ 0.0, 0.6, 1.3, 0.9, 1.7, 1.2, 1.4, 0.0 });

// A change a user makes in the LFO dialog.
using DialogChange = std::function<void (LFODialog&)>;

DialogChange cyclesTo (double cycles)
{
    return [cycles] (LFODialog& d) { d.cyclesSlider.setValue (cycles, juce::sendNotificationSync); };
}

DialogChange depthTo (double depth)
{
    return [depth] (LFODialog& d) { d.depthSlider.setValue (depth, juce::sendNotificationSync); };
}

// The shape icon at `index` pressed (0 sine, 1 triangle, 2 saw, 3 square).
DialogChange shapeIcon (int index)
{
    return [index] (LFODialog& d) { press (d.shapeIconButtons[(size_t) index]); };
}

DialogChange speedRising()
{
    return [] (LFODialog& d) { d.speedCanvas.setPoints ({ pt (0.0, 1.0), pt (1.0, 2.0) }); };
}

DialogChange depthFalling()
{
    return [] (LFODialog& d) { d.depthEnvCanvas.setPoints ({ pt (0.0, 1.0), pt (1.0, 0.15) }); };
}

struct SettingChange
{
    const char* name;
    Curve curve;
    double depth, cycles;
    double cutBeat;
    bool leftPiece;
    DialogChange change;
};

const SettingChange settingChanges[] = {
    { "PanCycles", Curve::pan, 2.1, 2.7, 9.874, true, cyclesTo (3.1) },
    { "PitchDepth", Curve::pitch, 0.9, 3.3, 8.158, false, depthTo (1.6) },
    { "PressureSpeed", Curve::pressure, 2.1, 2.7, 8.63, true, speedRising() },
    { "PitchSaw", Curve::pitch, 0.9, 3.3, 7.41, true, shapeIcon (2) },
    { "SlideDepthEnvelope", Curve::slide, 2.3, 3.3, 6.29, false, depthFalling() },
    { "PanTriangleOnTheRight", Curve::pan, 2.1, 2.7, 5.37, false, shapeIcon (1) },
};

// The fixture's note on beats 1..13 with an LFO over points 1..6 (beats 3.4..11.2) laid through
// "Add LFO..." (or Ctrl+L), then `extra` applied in the dialog before Apply.
int noteWithItsLfo (EntryWorld& w, const SettingChange& c, const DialogChange& extra)
{
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, c.curve, 1.0, 12.0, c.curve == Curve::pitch ? pitchCurve : laneCurve);
    focus (w, id, laneFor (c.curve));
    const auto note = stored (w, id);
    if (c.curve == Curve::pitch)
    {
        selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, 1 }, { id, 6 } });
        EXPECT_TRUE (w.key ('l', ctrl));
    }
    else
    {
        selectLanePoints (w.roll->lane, w.roll->noteStore, id, { 1, 6 });
        w.rightClick (lanePointPlace (w, note, pointsOf (note, c.curve)[1]));
        EXPECT_TRUE (w.choose (4)) << "the point popup offers Add LFO...";
    }
    drainMessages();
    auto* dialog = shown<LFODialog> (w);
    EXPECT_NE (dialog, nullptr);
    if (dialog == nullptr)
        return id;
    dialog->depthSlider.setValue (c.depth, juce::sendNotificationSync);
    dialog->cyclesSlider.setValue (c.cycles, juce::sendNotificationSync);
    if (extra)
        extra (*dialog);
    press (dialog->applyButton);
    drainMessages();
    return id;
}

// The note of the store with this id.
NoteData noteOf (const EntryWorld& w, int id)
{
    const auto n = w.store.findNote (id);
    EXPECT_NE (n, nullptr) << "note " << id;
    return n != nullptr ? *n : NoteData {};
}

// The piece plays what `expected` plays over [from, to] (beats), away from those ends.
void expectPlaysAs (const NoteData& piece, const NoteData& expected, Curve c, double from, double to, const std::string& after)
{
    const double tolerance = c == Curve::pitch ? 0.002 : 1.0e-4;
    for (int k = 1; k < 240; ++k)
    {
        const double beat = from + (to - from) * (k + 0.37) / 241.0;
        EXPECT_NEAR (exactlyPlays (piece, c, beat), exactlyPlays (expected, c, beat), tolerance) << after << ", at beat " << beat;
    }
}

class ASettingChangedOnAPart : public ::testing::TestWithParam<const SettingChange*>
{
};

TEST_P (ASettingChangedOnAPart, PlaysItsPieceOfTheWholeLaidWithIt)
{
    const auto& c = *GetParam();

    // What the note plays uncut, its LFO laid with the changed setting.
    EntryWorld oracleWorld;
    const auto uncut = noteOf (oracleWorld, noteWithItsLfo (oracleWorld, c, c.change));

    EntryWorld w;
    const int id = noteWithItsLfo (w, c, {});
    const auto whole = noteOf (w, id);
    ASSERT_EQ (whole.pitchLfos.size() + whole.exprLfos.size(), 1u);
    cutDownThrough (w, whole, c.cutBeat, altHeld);
    const auto left = noteStartingAt (w, whole.startBeat);
    ASSERT_TRUE (left.has_value() && left->lengthBeats < whole.lengthBeats) << "the note was cut";
    const auto right = noteStartingAt (w, left->startBeat + left->lengthBeats);
    ASSERT_TRUE (right.has_value());
    const auto changed = c.leftPiece ? *left : *right;
    const auto other = c.leftPiece ? *right : *left;
    const auto part = partOf (changed, c.curve);
    ASSERT_TRUE (part.has_value());
    const double from = changed.startBeat + changed.lengthBeats * part->t0;
    const double to = changed.startBeat + changed.lengthBeats * part->t1;

    ASSERT_TRUE (openEditLfo (w, changed.id, c.curve));
    auto* dialog = shown<LFODialog> (w);
    c.change (*dialog);
    drainMessages();
    // The preview ties the wave to the range's point at its far end (where the region, applied, holds
    // its wave's last value): it shows what Apply keeps over the half of the part by its cut end.
    const double middle = 0.5 * (from + to);
    expectPlaysAs (noteOf (w, changed.id), uncut, c.curve, c.leftPiece ? middle : from, c.leftPiece ? to : middle, "the preview");
    press (dialog->applyButton);
    drainMessages();
    expectPlaysAs (noteOf (w, changed.id), uncut, c.curve, from, to, "Apply");
    EXPECT_TRUE (Exactly::same (noteOf (w, other.id), other)) << "the other piece is as it was";

    w.key ('z', ctrl);
    w.key ('y', ctrl);
    drainMessages();
    expectPlaysAs (noteOf (w, changed.id), uncut, c.curve, from, to, "Ctrl+Z and Ctrl+Y");

    // Its far point, where its own end lies on a point of the curve, dragged away and back.
    const auto now = noteOf (w, changed.id);
    const int far = indexOfKey (pointsOf (now, c.curve), c.leftPiece ? part->key0 : part->key1);
    ASSERT_GE (far, 0);
    focus (w, changed.id, laneFor (c.curve));
    const auto at = placeOf (w, now, c.curve, far);
    const int mods = c.curve == Curve::pitch ? (altHeld | ctrlHeld) : altHeld;
    outAndBackVertically (w, at, 17.0f, mods, 3);
    expectPlaysAs (noteOf (w, changed.id), uncut, c.curve, from, to, "the far point dragged away and back");

    // A load gives the notes ids anew, in the document's order.
    const auto order = [] (const EntryWorld& world, int noteId)
    {
        const auto notes = world.store.getNotes();
        return std::find_if (notes.begin(), notes.end(), [noteId] (const NoteData& n) { return n.id == noteId; }) - notes.begin();
    };
    const auto changedAt = order (w, changed.id), otherAt = order (w, other.id);
    saveAndLoad (w);
    const auto loaded = w.store.getNotes();
    ASSERT_LT (std::max (changedAt, otherAt), (std::ptrdiff_t) loaded.size());
    expectPlaysAs (loaded[(size_t) changedAt], uncut, c.curve, from, to, "the save and load");
    expectPlaysAs (loaded[(size_t) otherAt], other, c.curve, other.startBeat, other.startBeat + other.lengthBeats,
                   "the other piece after all that");
}

INSTANTIATE_TEST_SUITE_P (Table, ASettingChangedOnAPart, ::testing::ValuesIn (pointersTo (settingChanges)),
                          [] (const ::testing::TestParamInfo<const SettingChange*>& row) { return std::string (row.param->name); });

// Applied as it opens, the dialog keeps what the part plays at its cut end bit for bit, even once the
// curve beneath the part has moved beside the cut (its far point dragged up): nothing it does moves
// the wave at a cut end while its settings stay.
TEST (ASettingKept, KeepsThePartsCutEndBitForBit)
{
    const SettingChange c { "", Curve::pressure, 2.1, 2.7, 8.63, true, {} };
    EntryWorld w;
    const int id = noteWithItsLfo (w, c, {});
    cutDownThrough (w, noteOf (w, id), c.cutBeat, altHeld);
    const auto left = noteStartingAt (w, 1.0);
    ASSERT_TRUE (left.has_value());
    const auto part = partOf (*left, c.curve);
    ASSERT_TRUE (part.has_value());
    ASSERT_TRUE (raise (w, left->id, c.curve, indexOfKey (pointsOf (*left, c.curve), part->key0), 12.0f, altHeld));
    const auto raised = noteOf (w, left->id);
    ASSERT_TRUE (editLfoUnchanged (w, left->id, c.curve));
    const auto after = noteOf (w, left->id);
    ASSERT_EQ (after.exprLfos.size(), 1u);
    EXPECT_EQ (after.exprLfos.front().waveAtEnd, raised.exprLfos.front().waveAtEnd);
    EXPECT_TRUE (Exactly::same (after.exprLfos.front().generatedPoints, raised.exprLfos.front().generatedPoints));
}
} // namespace

namespace
{
using namespace entrypoints;

// A pressure curve just above the lane's floor under an LFO deep enough to reach below it: the wave's
// points are held to the lane's range, and a bend between two of them dips below the floor, where
// the lane plays its floor.
const PointList nearTheFloor = { pt (0.0, 0.03), pt (0.2, 0.02),  pt (0.29, 0.04), pt (0.46, 0.03),
                                 pt (0.57, 0.05), pt (0.71, 0.02), pt (0.85, 0.03), pt (1.0, 0.04) };

// The first beat, stepping by an odd fraction of a beat, where the wave of the note's pressure region
// bends below the floor by more than `below`.
std::optional<double> beatBelowTheFloor (const NoteData& note, double below)
{
    const auto& r = note.exprLfos.front();
    const auto& wave = r.generatedPoints;
    for (double beat = note.startBeat + note.lengthBeats * r.t0 + 0.5; beat < note.startBeat + note.lengthBeats * r.t1 - 0.5; beat += 0.0173)
    {
        const double t = (beat - note.startBeat) / note.lengthBeats;
        for (size_t i = 0; i + 1 < wave.size(); ++i)
            if (wave[i].time <= t && t <= wave[i + 1].time && CurveSegment::between (wave[i], wave[i + 1]).valueAt (t) < -below)
                return beat;
    }
    return std::nullopt;
}

enum class LaidAgainBy
{
    farDrag,
    editLfo,
    loadThenFarDrag
};

class APartBelowTheFloor : public ::testing::TestWithParam<LaidAgainBy>
{
};

// Its end at the cut keeps what the wave played there, below the floor included, through whatever
// lays it again: it plays what the whole played.
TEST_P (APartBelowTheFloor, KeepsItsCutEndWhenLaidAgain)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pressure, 1.0, 12.0, nearTheFloor);
    layLfo (w, id, Curve::pressure, 1, 6, { 2.3, 2.7 });
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    const auto beat = beatBelowTheFloor (whole, 0.02);
    ASSERT_TRUE (beat.has_value()) << "the wave bends below the floor somewhere";
    cutDownThrough (w, whole, *beat, altHeld);
    auto left = noteStartingAt (w, whole.startBeat);
    ASSERT_TRUE (left.has_value() && left->lengthBeats < whole.lengthBeats);
    ASSERT_LT (left->exprLfos.front().generatedPoints.back().value, -0.02) << "the left part's wave ends below the floor";

    const auto part = *partOf (*left, Curve::pressure);
    const auto farPoint = [&] (const NoteData& piece) { return indexOfKey (piece.pressurePoints, part.key0); };
    switch (GetParam())
    {
        case LaidAgainBy::farDrag:
            focus (w, left->id, laneFor (Curve::pressure));
            outAndBackVertically (w, placeOf (w, *left, Curve::pressure, farPoint (*left)), 15.0f, altHeld, 2);
            break;
        case LaidAgainBy::editLfo: ASSERT_TRUE (editLfoUnchanged (w, left->id, Curve::pressure)); break;
        case LaidAgainBy::loadThenFarDrag:
        {
            saveAndLoad (w);
            left = noteStartingAt (w, whole.startBeat);
            ASSERT_TRUE (left.has_value());
            focus (w, left->id, laneFor (Curve::pressure));
            outAndBackVertically (w, placeOf (w, *left, Curve::pressure, farPoint (*left)), 15.0f, altHeld, 2);
            break;
        }
    }
    const auto after = noteStartingAt (w, whole.startBeat);
    ASSERT_TRUE (after.has_value());
    const double from = whole.startBeat + whole.lengthBeats * whole.exprLfos.front().t0;
    for (int k = 1; k <= 400; ++k)
    {
        const double b = from + (*beat - from) * (k - 0.41) / 400.0;
        EXPECT_NEAR (exactlyPlays (*after, Curve::pressure, b), exactlyPlays (whole, Curve::pressure, b), 1.0e-4) << "at beat " << b;
    }
}

INSTANTIATE_TEST_SUITE_P (Ways, APartBelowTheFloor,
                          ::testing::Values (LaidAgainBy::farDrag, LaidAgainBy::editLfo, LaidAgainBy::loadThenFarDrag));
} // namespace

namespace
{
using namespace entrypoints;

// An LFO laid over a part from the lane's point menu starts on the curve as drawn, never on the
// point the part keeps of its own at the piece's edge, and takes that point with the part it
// replaces: a grid cut at 4.25 through pressure and slide regions on a note on beats 1..9, then
// on the right piece's lane the points from its start (both points at the edge among them)
// selected, "Add LFO...", Apply; then "Delete LFO".
class AnLfoOverAPart : public ::testing::TestWithParam<Curve>
{
};

TEST_P (AnLfoOverAPart, StartsOnTheDrawnCurve)
{
    const Curve c = GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto note = makeNote (60, 1.0, 8.0);
    note.pressurePoints = eightPoints ({ 0.3, 0.42, 0.55, 0.47, 0.63, 0.52, 0.58, 0.45 });
    note.slidePoints = eightPoints ({ 0.64, 0.51, 0.33, 0.47, 0.29, 0.58, 0.41, 0.5 });
    note.pressureEdited = note.slideEdited = true;
    const int id = w.add (note);
    layLfo (w, id, Curve::pressure, 1, 6, { 2.3, 2.7 });
    layLfo (w, id, Curve::slide, 1, 5, { 1.9, 3.3 });
    if (HasFatalFailure())
        return;
    cutDownThrough (w, stored (w, id), 4.25);
    const auto right = noteStartingAt (w, 4.25);
    ASSERT_TRUE (right.has_value()) << "a grid cut at 4.25";
    const auto kind = kindOf (c);
    const auto& curve = pointsOf (*right, c);
    ASSERT_GE (curve.size(), 4u);
    ASSERT_EQ (curve[0].time, 0.0);
    ASSERT_EQ (curve[1].time, 0.0) << "the part's own point beside the cut point";
    // What the curve as drawn holds at the piece's start: its points but the part's own.
    const double drawnAtStart = evaluateCurve (withoutOwnPoints (*right, kind), 0.0);

    focus (w, right->id, laneFor (c));
    selectLanePoints (w.roll->lane, w.roll->noteStore, right->id, { 0, 1, 2, 3 });
    w.rightClick (lanePointPlace (w, *right, curve[2]));
    ASSERT_TRUE (w.choose (4)) << "the point popup offers Add LFO...";
    drainMessages();
    auto* dialog = shown<LFODialog> (w);
    ASSERT_NE (dialog, nullptr);
    dialog->depthSlider.setValue (1.3, juce::sendNotificationSync);
    press (dialog->applyButton);
    drainMessages();

    const auto laid = stored (w, right->id);
    const auto region = std::find_if (laid.exprLfos.begin(), laid.exprLfos.end(), [kind] (const ExprLfoRegion& r) { return r.type == kind; });
    ASSERT_NE (region, laid.exprLfos.end());
    EXPECT_EQ (region->t0, 0.0);
    EXPECT_EQ (region->v0, drawnAtStart) << "the region starts where the drawn curve does";
    const auto own = ownPointsOf (laid);
    EXPECT_TRUE (std::none_of (own.begin(), own.end(), [kind] (const OwnPoint& o) { return o.type == kind; }))
        << "the replaced part's own point went with it";
    EXPECT_EQ (pointsOf (laid, c).size(), curve.size() - 1);

    // Deleted, the region leaves the curve as drawn.
    const auto regionIndex = (int) (region - laid.exprLfos.begin());
    w.roll->lane.laneKind = laneFor (c);
    w.rightClick (laneGroundPlace (w, laid, c, region->t0, region->t1));
    ASSERT_TRUE (w.choose (3)) << "the region popup offers Delete LFO";
    drainMessages();
    const auto deleted = stored (w, right->id);
    EXPECT_EQ ((int) deleted.exprLfos.size(), (int) laid.exprLfos.size() - 1) << "region " << regionIndex << " deleted";
    EXPECT_TRUE (Exactly::same (pointsOf (deleted, c), withoutOwnPoints (*right, kind)));
}

INSTANTIATE_TEST_SUITE_P (Lanes, AnLfoOverAPart, ::testing::Values (Curve::pressure, Curve::slide));
} // namespace
