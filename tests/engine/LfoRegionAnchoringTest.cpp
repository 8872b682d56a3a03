/*
 * Checks that the LFO regions of a note stay on the curve points they were laid over while the
 * note is edited. The first tests call whereThePointsWent directly on two versions of a curve. The
 * others put a note from sceneNote into a NoteStore, edit it through the store or the storeedits
 * helpers, and compare the regions read back with the expected anchor indices, times, end values
 * and waves. Many of them run a table of rows, with a new store for each row, so one row's edit
 * can't affect the next. The last test edits a note while a preview of it is open.
 */
#include "engine/LfoRegionAnchoring.h"

#include "engine/Curves.h"
#include "engine/ExpressionLfo.h"
#include "engine/LfoGenerator.h"
#include "engine/NoteStore.h"
#include "engine/NoteStoreEditing.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"
#include "tests/support/StoreEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
//==============================================================================
// Where points went: a table of curve changes with the index each point should be found at. The
// curve is flat, as new notes' curves are, so only the points' keys can tell them apart.
TEST (LfoRegionAnchoring, PointsAreFoundAgainByTheirKeysWhateverTheirValues)
{
    // The keys 11 to 14 identify the points. All values are 0.5, so a match by value could not
    // tell one point from another.
    PointList four = { pt (0.0, 0.5), pt (0.25, 0.5), pt (0.5, 0.5), pt (1.0, 0.5) };
    for (size_t i = 0; i < four.size(); ++i)
        four[i].key = (uint32_t) (11 + i);
    // Works on a copy, so each row starts from the same four points with their keys.
    const auto changed = [&four] (const std::function<void (PointList&)>& change)
    {
        auto curve = four;
        change (curve);
        return curve;
    };
    // Key 0 on every point stands for a list whose points carry no identity, which leaves only
    // their number and order to go by.
    const auto keyless = [] (PointList curve)
    {
        for (auto& p : curve)
            p.key = 0;
        return curve;
    };

    // went has one entry for each point of the curve before the change: its index in after, or -1
    // if it is gone.
    struct Row
    {
        const char* what;
        PointList after;
        std::vector<int> went;
    };
    // Dragging point 1 to 0.6 gives the key order 11, 13, 12, 14, so went is 0, 2, 1, 3. The laid
    // copy gives 11, 13, 12, 13, 14: key 13 occurs twice, and the point must be found at index 3,
    // where its time is unchanged, not at the copy's index 1. Without keys, a list of equal length
    // is paired index by index, while one of another length matches nothing.
    const Row rows[] = {
        { "a point put in", changed ([] (PointList& c) { c.insert (c.begin() + 1, pt (0.1, 0.5)); }), { 0, 2, 3, 4 } },
        { "a point deleted", changed ([] (PointList& c) { c.erase (c.begin() + 1); }), { 0, -1, 1, 2 } },
        { "a point dragged past its neighbour",
          changed ([] (PointList& c) { c[1].time = 0.6; sortPointsByTime (c); }), { 0, 2, 1, 3 } },
        { "a point dragged onto its neighbour's place",
          changed ([] (PointList& c) { c[2].time = 0.25; sortPointsByTime (c); }), { 0, 1, 2, 3 } },
        { "a copy of a point laid before it", changed ([] (PointList& c) { auto copy = c[2]; copy.time = 0.1; c.insert (c.begin() + 1, copy); }),
          { 0, 2, 3, 4 } },
        { "every value changed", changed ([] (PointList& c) { for (auto& p : c) p.value += 0.2; }), { 0, 1, 2, 3 } },
        { "the list written anew with as many points", keyless (changed ([] (PointList& c) { c[1].value = 0.9; })), { 0, 1, 2, 3 } },
        { "the list written anew with a point fewer", keyless (changed ([] (PointList& c) { c.pop_back(); })), { -1, -1, -1, -1 } },
    };

    for (const auto& r : rows)
        EXPECT_EQ (whereThePointsWent (four, r.after), r.went) << r.what;
}

// Keys the store gave in runs far apart (a note pieced together from others) are found as well.
TEST (LfoRegionAnchoring, PointsWhoseKeysLieFarApartAreFoundAgain)
{
    // Even indices get the keys 5 to 43, odd ones keys just below 4000000000. The keys neither
    // rise along the curve nor fit a small table indexed by key.
    PointList curve;
    for (int i = 0; i < 40; ++i)
    {
        curve.push_back (pt (i / 39.0, 0.5));
        curve.back().key = (uint32_t) (i % 2 == 0 ? 5 + i : 4000000000u - (uint32_t) i);
    }
    // The first point dragged past every other one.
    auto after = curve;
    // The rotation moves the first point to the end and every other one down by one. Its time
    // becomes 1.0, equal to that of the point now before it, so the list is still in time order.
    std::rotate (after.begin(), after.begin() + 1, after.end());
    after.back().time = 1.0;

    // Point 0 is expected at index 39, and point i at i - 1 for the rest.
    std::vector<int> went (curve.size());
    went[0] = (int) curve.size() - 1;
    for (size_t i = 1; i < curve.size(); ++i)
        went[i] = (int) i - 1;
    EXPECT_EQ (whereThePointsWent (curve, after), went);
}

//==============================================================================
// A note of 12 pressure points with two pressure LFO regions over points 2..4 and 8..11, and a
// pitch curve of 12 points with a pitch region over points 1..3.
constexpr int pointCount = 12;

// Spreads the points evenly from 0 to 1 in note time, 1/11 apart: point 1 lies at about 0.0909,
// point 4 at 0.3636 and point 11 at exactly 1.
double pointTime (int i) { return (double) i / (pointCount - 1); }

// The note starts at beat 1 and is 4 beats long, so it ends at beat 5. The sines give neighbouring
// points different values, so an end value taken from the wrong point shows up in the tests.
NoteData sceneNote()
{
    NoteData note;
    note.noteNumber = 60;
    note.startBeat = 1.0;
    note.lengthBeats = 4.0;
    for (int i = 0; i < pointCount; ++i)
    {
        note.pressurePoints.push_back (pt (pointTime (i), 0.5 + 0.25 * std::sin (1.3 * i)));
        note.pitchPoints.push_back (pt (pointTime (i), 1.2 + 0.6 * std::sin (0.9 * i)));
    }
    note.pressureEdited = true;

    // Sets times, values and anchor indices from the same two points, so a region starts out in
    // agreement with its curve. A test that wants a disagreement has to make it itself.
    const auto pressureRegion = [&note] (int from, int to)
    {
        ExprLfoRegion r;
        r.type = ExpressionKind::pressure;
        r.t0 = pointTime (from);
        r.t1 = pointTime (to);
        r.v0 = note.pressurePoints[(size_t) from].value;
        r.v1 = note.pressurePoints[(size_t) to].value;
        r.anchorIndex0 = from;
        r.anchorIndex1 = to;
        r.cycles = 2.0;
        r.depth = 1.0;
        r.shapePoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, -1.0), pt (1.0, 0.0) };
        return r;
    };
    note.exprLfos = { pressureRegion (2, 4), pressureRegion (8, 11) };
    // The waves are generated last because they are computed from the finished regions.
    for (auto& r : note.exprLfos)
        r.generatedPoints = ExpressionLfo::generateExpressionLfoPoints (r);

    // Only times and values tie this region to points 1 and 3 here; no anchor indices are set for
    // it.
    PitchLfoRegion pitch;
    pitch.t0 = pointTime (1);
    pitch.t1 = pointTime (3);
    pitch.p0 = note.pitchPoints[1].value;
    pitch.p1 = note.pitchPoints[3].value;
    pitch.cycles = 2.0;
    pitch.depth = 1.0;
    pitch.shapePoints = note.exprLfos[0].shapePoints;
    const auto curve = note.pitchPoints;
    // The wave is laid over the pitch curve, which the callback evaluates from its own copy of the
    // points.
    pitch.generatedPoints = generateLfoPoints (pitch, [curve] (double t) { return evaluatePitchCurve (curve, t); });
    note.pitchLfos = { pitch };
    return note;
}

// Where one end of a region should lie: on the point with this index in the edited curve, or,
// with index -1, at this note time on no point.
struct EndOn
{
    // A row may give the index alone: { 3 } leaves freeTime at 0.0, which is not looked at unless
    // the index is negative.
    int index;
    double freeTime = 0.0;
};

// A failed ASSERT here returns from this helper only, so the caller goes on with its remaining
// checks. It keeps a wrong index from reading past the end of the curve.
template <typename Region>
void expectEnd (const Region& region, bool first, const PointList& curve, EndOn end, const std::string& what)
{
    const double t = first ? region.t0 : region.t1;
    if (end.index < 0)
    {
        EXPECT_NEAR (t, end.freeTime, 1.0e-9) << what;
        return;
    }
    ASSERT_LT (end.index, (int) curve.size()) << what;
    EXPECT_DOUBLE_EQ (t, curve[(size_t) end.index].time) << what;
}

// A region lies where it should with values and a wave of its own place.
void expectPressureRegion (const NoteData& note, size_t which, EndOn from, EndOn to, const std::string& what)
{
    ASSERT_GT (note.exprLfos.size(), which) << what;
    const auto& region = note.exprLfos[which];
    const auto& curve = note.pressurePoints;
    expectEnd (region, true, curve, from, what + " (start)");
    expectEnd (region, false, curve, to, what + " (end)");
    // An end on no point must also have the stored anchor -1, so the index of the expected end
    // serves for both cases.
    EXPECT_EQ (region.anchorIndex0, from.index) << what;
    EXPECT_EQ (region.anchorIndex1, to.index) << what;
    // Evaluating the curve at the region's own times covers both kinds of end: on a point it gives
    // the point's value, on a free end the value between its neighbours.
    EXPECT_DOUBLE_EQ (region.v0, evaluateExpressionCurve (curve, region.t0)) << what;
    EXPECT_DOUBLE_EQ (region.v1, evaluateExpressionCurve (curve, region.t1)) << what;
    ASSERT_FALSE (region.generatedPoints.empty()) << what;
    // The wave has to span the region exactly. A region that moved while its wave stayed behind
    // fails here.
    EXPECT_NEAR (region.generatedPoints.front().time, region.t0, 1.0e-9) << what;
    EXPECT_NEAR (region.generatedPoints.back().time, region.t1, 1.0e-9) << what;
}

// The four ends are the places expected after the edit, as indices in the edited curve, not in the
// scene's.
struct StoreEdit
{
    const char* what;
    std::function<void (NoteStore&, int id)> edit;
    EndOn region1From, region1To, region2From, region2To;
    // A point of neither region, dragged afterwards (its index once the edit is done).
    int otherPoint;
};

// Each row edits the pressure curve once, checks both regions, drags an unrelated point and then
// undoes. The regions must follow their points through insertion, deletion, reordering and
// replacement of the list.
TEST (LfoRegionAnchoring, ExpressionRegionsStayOnTheirPointsThroughEveryStoreEdit)
{
    const auto kind = ExpressionKind::pressure;
    // Writes the point's new time without sorting the list, keeping the keys. The expected indices
    // are those of the curve in time order.
    const auto movedPoint = [kind] (NoteStore& store, int id, int index, double time)
    {
        auto points = store.findNote (id)->pressurePoints;
        points[(size_t) index].time = time;
        store.setExpressionPoints (id, kind, points);
    };
    // A point put in at 0.0625 lies before point 1, so every anchor goes up by one; at 0.6 it lies
    // between points 6 and 7, so only region 2 is renumbered, from 8..11 to 9..12. Point 1 dragged
    // to 0.25 lands between points 2 and 3: region 1 then starts at index 1 and still ends at 4.
    // Region 2's start dragged to 0.5 passes points 7 and 6 and becomes index 6, while its end
    // stays at 11.
    const StoreEdit rows[] = {
        { "a point put in before both", [kind] (NoteStore& s, int id) { storeedits::addExpressionPoint (s, id, kind, 0.0625, 0.4); },
          { 3 }, { 5 }, { 9 }, { 12 }, 7 },
        { "a point put in between them", [kind] (NoteStore& s, int id) { storeedits::addExpressionPoint (s, id, kind, 0.6, 0.4); },
          { 2 }, { 4 }, { 9 }, { 12 }, 6 },
        { "point 1 deleted", [kind] (NoteStore& s, int id) { storeedits::deleteExpressionPoint (s, id, kind, 1); },
          { 1 }, { 3 }, { 7 }, { 10 }, 5 },
        { "point 3, inside region 1, deleted", [kind] (NoteStore& s, int id) { storeedits::deleteExpressionPoint (s, id, kind, 3); },
          { 2 }, { 3 }, { 7 }, { 10 }, 5 },
        { "point 4, region 1's end, deleted: its end stays", [kind] (NoteStore& s, int id) { storeedits::deleteExpressionPoint (s, id, kind, 4); },
          { 2 }, { -1, pointTime (4) }, { 7 }, { 10 }, 5 },
        { "point 1 dragged past point 2", [movedPoint] (NoteStore& s, int id) { movedPoint (s, id, 1, 0.25); },
          { 1 }, { 4 }, { 8 }, { 11 }, 6 },
        { "region 2's start dragged far left, past two points", [movedPoint] (NoteStore& s, int id) { movedPoint (s, id, 8, 0.5); },
          { 2 }, { 4 }, { 6 }, { 11 }, 5 },
        { "the curve replaced by one without points 0 and 1",
          [kind] (NoteStore& s, int id)
          {
              auto points = s.findNote (id)->pressurePoints;
              points.erase (points.begin(), points.begin() + 2);
              s.setExpressionPoints (id, kind, points);
          },
          { 0 }, { 2 }, { 6 }, { 9 }, 4 },
    };

    for (const auto& r : rows)
    {
        // The snapshot is taken before the edit and serves as the reference for the undo at the
        // end of the loop.
        NoteStore store;
        const int id = store.addNote (sceneNote());
        const auto before = store.documentSnapshot();

        store.pushUndoSnapshot();
        r.edit (store, id);
        expectPressureRegion (*store.findNote (id), 0, r.region1From, r.region1To, std::string (r.what) + ", region 1");
        expectPressureRegion (*store.findNote (id), 1, r.region2From, r.region2To, std::string (r.what) + ", region 2");

        // A later drag of a point of neither region leaves both where they are.
        const auto settled = *store.findNote (id);
        // The points are about 0.09 apart, so a drag by 0.01 changes no order and no index. The
        // comparison that follows is exact, since a region that is not concerned must not even be
        // rounded anew.
        storeedits::moveExpressionPoint (store, id, kind, r.otherPoint, settled.pressurePoints[(size_t) r.otherPoint].time + 0.01, 0.9);
        const auto after = *store.findNote (id);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ (after.exprLfos[i].t0, settled.exprLfos[i].t0) << r.what;
            EXPECT_EQ (after.exprLfos[i].t1, settled.exprLfos[i].t1) << r.what;
        }

        // The edit's undo step gives back the document as it was.
        store.undo();
        // The test pushes one undo snapshot, before the edit, so a single undo takes back the edit
        // and the later drag together.
        const auto undone = store.findNote (id);
        ASSERT_EQ (undone->exprLfos.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ (undone->exprLfos[i].t0, before->notes.front()->exprLfos[i].t0) << r.what;
            EXPECT_EQ (undone->exprLfos[i].anchorIndex0, before->notes.front()->exprLfos[i].anchorIndex0) << r.what;
        }
    }
}

// A region's times are fractions of the note's length, so they must change when a trim changes the
// note under points that keep their beats. Region 1 starts at 2/11, which is beat 1.727; in a note
// of 6 beats from beat 1 that same beat is the fraction 0.1212. A stretch does the reverse: the
// fraction stays and the beat moves.
TEST (LfoRegionAnchoring, RegionsKeepTheirBeatsWhenTheNoteIsRetimedAroundThem)
{
    struct Row
    {
        const char* what;
        std::function<void (NoteStore&, int)> retime;
        bool keepsBeats; // a trim keeps every point at its beat; a stretch keeps them in the note
    };
    const Row rows[] = {
        { "end trimmed later", [] (NoteStore& s, int id) { storeedits::trimNote (s, id, 1.0, 6.0); }, true },
        { "start trimmed earlier", [] (NoteStore& s, int id) { storeedits::trimNote (s, id, 0.5, 4.5); }, true },
        { "end resized", [] (NoteStore& s, int id) { s.resizeNote (id, 7.0); }, true },
        { "stretched", [] (NoteStore& s, int id) { s.setNoteLength (id, 8.0); }, false },
    };

    for (const auto& r : rows)
    {
        NoteStore store;
        const int id = store.addNote (sceneNote());
        const auto was = *store.findNote (id);
        r.retime (store, id);
        const auto now = *store.findNote (id);

        for (size_t i = 0; i < 2; ++i)
        {
            const auto& region = now.exprLfos[i];
            const auto& old = was.exprLfos[i];
            // Still on the same points, which lie where the retiming put them.
            ASSERT_GE (region.anchorIndex0, 0) << r.what;
            // No point is added or removed by these edits, so the indices must be the same as
            // before, whatever happens to the times.
            EXPECT_EQ (region.anchorIndex0, old.anchorIndex0) << r.what;
            EXPECT_EQ (region.anchorIndex1, old.anchorIndex1) << r.what;
            EXPECT_DOUBLE_EQ (region.t0, now.pressurePoints[(size_t) region.anchorIndex0].time) << r.what;
            EXPECT_DOUBLE_EQ (region.t1, now.pressurePoints[(size_t) region.anchorIndex1].time) << r.what;
            // Turns a time within the note into a beat, using the start and length of the note it
            // is given. Old and new times must each go with their own note.
            const auto beat = [] (const NoteData& n, double t) { return n.startBeat + n.lengthBeats * t; };
            if (r.keepsBeats)
            {
                EXPECT_NEAR (beat (now, region.t0), beat (was, old.t0), 1.0e-9) << r.what;
                // Looks at the last point of the wave instead of t1, so that a wave left at the
                // old fractions is noticed.
                EXPECT_NEAR (beat (now, region.generatedPoints.back().time), beat (was, old.t1), 1.0e-9) << r.what;
            }
            else
            {
                EXPECT_EQ (region.t0, old.t0) << r.what;
            }
        }
    }
}

// An end that lies on no point (its point was deleted) goes as the curve's points go: with the
// beats through a trim, with the note through a move or a stretch.
TEST (LfoRegionAnchoring, AnEndOnNoPointGoesAsTheCurveGoes)
{
    struct Row
    {
        const char* what;
        std::function<void (NoteStore&, int)> retime;
        bool keepsBeats;
    };
    // A move is in the second group because it changes only the start beat: the end's fraction of
    // the note stays, and its beat goes along with the note.
    const Row rows[] = {
        { "end trimmed later", [] (NoteStore& s, int id) { storeedits::trimNote (s, id, 1.0, 6.0); }, true },
        { "moved two beats later", [] (NoteStore& s, int id) { s.moveNote (id, 60, 3.0); }, false },
        { "stretched", [] (NoteStore& s, int id) { s.setNoteLength (id, 8.0); }, false },
    };

    for (const auto& r : rows)
    {
        NoteStore store;
        const int id = store.addNote (sceneNote());
        // Deleting point 4 leaves region 1's end free at 0.3636, which is beat 2.4545, while its
        // start remains on point 2. Each row therefore retimes a region with one end of each kind.
        storeedits::deleteExpressionPoint (store, id, ExpressionKind::pressure, 4);
        const auto was = *store.findNote (id);
        ASSERT_EQ (was.exprLfos[0].anchorIndex1, -1) << "region 1's end lies on no point";

        r.retime (store, id);
        const auto now = *store.findNote (id);
        const auto& region = now.exprLfos[0];
        EXPECT_EQ (region.anchorIndex1, -1) << r.what;
        if (r.keepsBeats)
            EXPECT_NEAR (now.startBeat + now.lengthBeats * region.t1, was.startBeat + was.lengthBeats * was.exprLfos[0].t1, 1.0e-9)
                << r.what;
        else
            EXPECT_DOUBLE_EQ (region.t1, was.exprLfos[0].t1) << r.what;
        // The start still lies on its point, so it is compared with that point's new time, not
        // with a calculated one.
        EXPECT_DOUBLE_EQ (region.t0, now.pressurePoints[(size_t) region.anchorIndex0].time) << r.what;
    }
}

// The pitch region ends on point 3 at 0.2727. Moves to 0.3027 and 0.3327 both stop short of point
// 4 at 0.3636, so the order of the points is kept and only the distance differs. The end must take
// over the point's time and its new value 2.0, while the start stays on point 1.
TEST (LfoRegionAnchoring, PitchRegionsFollowTheirPointsHoweverFarTheyMove)
{
    struct Row { const char* what; double movedTo; };
    const Row rows[] = { { "by 0.03", pointTime (3) + 0.03 }, { "by 0.06, past no point", pointTime (3) + 0.06 } };

    for (const auto& r : rows)
    {
        NoteStore store;
        const int id = store.addNote (sceneNote());
        store.setPitchPointPosition (id, 3, r.movedTo, 2.0);
        const auto note = store.findNote (id);
        const auto& region = note->pitchLfos[0];
        EXPECT_DOUBLE_EQ (region.t0, pointTime (1)) << r.what;
        EXPECT_DOUBLE_EQ (region.t1, r.movedTo) << r.what;
        EXPECT_DOUBLE_EQ (region.p1, 2.0) << r.what;
        ASSERT_FALSE (region.generatedPoints.empty()) << r.what;
        EXPECT_NEAR (region.generatedPoints.back().time, r.movedTo, 1.0e-9) << r.what;
    }
}

// A region keeps what it stored (its end values, anchors and wave, even where they disagree with
// its curve, as a document may hold them) unless its span moved or the curve under it changed; a
// point put in before it only renumbers its anchors.
TEST (LfoRegionAnchoring, ARegionTheEditDoesNotReachKeepsWhatItStored)
{
    const auto kind = ExpressionKind::pressure;
    // Gives the second pressure region and the pitch region values and waves that could not come
    // from their curves. Had the store recomputed them without need, the difference would show.
    const auto storedOddly = []
    {
        auto n = sceneNote();
        auto& r = n.exprLfos[1];
        r.v0 += 1.0e-15; // rounding away from the curve
        r.v1 = 0.123;    // nowhere near it
        // A wave of three points, and one of two for the pitch region below, are easily told from
        // generated ones.
        r.generatedPoints = { pt (r.t0, 0.2), pt (0.5 * (r.t0 + r.t1), 0.9), pt (r.t1, 0.4) };
        n.pitchLfos[0].p0 = 7.0;
        n.pitchLfos[0].generatedPoints = { pt (n.pitchLfos[0].t0, 1.0), pt (n.pitchLfos[0].t1, -1.0) };
        return n;
    };

    // The two flags say which region must be computed anew; one that is not reached must keep its
    // stored values bit for bit.
    struct Row
    {
        const char* what;
        std::function<void (NoteStore&, int)> edit;
        int anchorShift;       // how far the pressure region's anchors move
        bool pressureReached;  // the second pressure region's span or curve changed
        bool pitchReached;
    };
    // The point put in at 0.02 moves the second region's anchors from 8 and 11 to 9 and 12 and
    // changes nothing else in it. The dragged points keep their times and change only in value, so
    // a region is reached through its curve, not through its span. The last row changes beats and
    // velocity but no time within the note.
    const Row rows[] = {
        { "a point put in before every region", [kind] (NoteStore& s, int id) { storeedits::addExpressionPoint (s, id, kind, 0.02, 0.3); },
          1, false, false },
        { "a point of the first region dragged", [kind] (NoteStore& s, int id) { storeedits::moveExpressionPoint (s, id, kind, 3, pointTime (3), 0.95); },
          0, false, false },
        { "a pressure point inside the second region dragged", [kind] (NoteStore& s, int id) { storeedits::moveExpressionPoint (s, id, kind, 9, pointTime (9), 0.95); },
          0, true, false },
        { "a pitch point under the pitch region dragged", [] (NoteStore& s, int id) { s.setPitchPointPosition (id, 2, pointTime (2), 2.5); },
          0, false, true },
        { "the note moved, stretched and given a new velocity",
          [] (NoteStore& s, int id)
          {
              s.moveNote (id, 62, 3.0);
              s.setNoteLength (id, 8.0);
              s.setVelocity (id, 40);
          },
          0, false, false },
    };

    for (const auto& r : rows)
    {
        NoteStore store;
        const int id = store.addNote (storedOddly());
        // Taken after the note went into the store, so the comparison is with what the store held
        // just before the edit.
        const auto placed = *store.findNote (id);
        r.edit (store, id);
        const auto now = *store.findNote (id);

        const auto& was = placed.exprLfos[1];
        const auto& is = now.exprLfos[1];
        EXPECT_EQ (is.anchorIndex0, was.anchorIndex0 + r.anchorShift) << r.what;
        EXPECT_EQ (is.anchorIndex1, was.anchorIndex1 + r.anchorShift) << r.what;
        // Exact even for a reached region: none of the rows moves a region's ends, only the curve
        // under them.
        EXPECT_EQ (is.t0, was.t0) << r.what;
        EXPECT_EQ (is.t1, was.t1) << r.what;
        if (r.pressureReached)
        {
            // The stored oddities must be gone: v1 was 0.123 and is now read from the curve at t1.
            EXPECT_EQ (is.v0, evaluateExpressionCurve (now.pressurePoints, is.t0)) << r.what << ": its values are the curve's again";
            EXPECT_EQ (is.v1, evaluateExpressionCurve (now.pressurePoints, is.t1)) << r.what;
            EXPECT_TRUE (samePoints (is.generatedPoints, ExpressionLfo::generateExpressionLfoPoints (is))) << r.what;
        }
        else
        {
            // The offset of 1.0e-15 in v0 is why this is an exact comparison; a tolerance such as
            // 1.0e-9 would not notice that the value had been read from the curve again.
            EXPECT_EQ (is.v0, was.v0) << r.what << ": the stored values stay";
            EXPECT_EQ (is.v1, was.v1) << r.what;
            EXPECT_TRUE (samePoints (is.generatedPoints, was.generatedPoints)) << r.what;
        }

        const auto& pitchWas = placed.pitchLfos[0];
        const auto& pitchIs = now.pitchLfos[0];
        if (r.pitchReached)
        {
            EXPECT_EQ (pitchIs.p0, evaluatePitchCurve (now.pitchPoints, pitchIs.t0)) << r.what;
            // The stored pitch wave has just two points, so a larger number shows that it was
            // generated again.
            EXPECT_GT (pitchIs.generatedPoints.size(), pitchWas.generatedPoints.size()) << r.what << ": its wave made again";
        }
        else
        {
            EXPECT_EQ (pitchIs.p0, pitchWas.p0) << r.what;
            EXPECT_TRUE (samePoints (pitchIs.generatedPoints, pitchWas.generatedPoints)) << r.what;
        }
    }
}

// One updateNote both changes the curve and rewrites region 1. The region whose fields the edit
// changed is taken as written, even though its old points are still there at indices 3 and 5; the
// region it left alone is carried along.
TEST (LfoRegionAnchoring, RegionsAnEditWritesItselfAreLeftAsItWroteThem)
{
    NoteStore store;
    const int id = store.addNote (sceneNote());
    auto note = *store.findNote (id);
    // The new point at 0.05 comes before point 1, so region 2's start belongs at index 9, although
    // the note passed in still says 8.
    note.pressurePoints.insert (note.pressurePoints.begin() + 1, pt (0.05, 0.3));
    auto& written = note.exprLfos[0];
    written.t0 = 0.5;
    written.t1 = 0.6;
    // With both anchors at -1 the written region lies on no points, so its times 0.5 and 0.6 are
    // all that places it.
    written.anchorIndex0 = written.anchorIndex1 = -1;
    store.updateNote (id, note);

    const auto stored = store.findNote (id);
    EXPECT_EQ (stored->exprLfos[0].t0, 0.5) << "the edit's own region";
    EXPECT_EQ (stored->exprLfos[0].anchorIndex0, -1);
    EXPECT_EQ (stored->exprLfos[1].anchorIndex0, 9) << "the other one follows its points";
}

// Two regions arrive with the same key 7 and the pitch region with none set by the scene. The
// store has to resolve the duplicate and fill in the missing key when the note is added, as a
// shared key could not tell the two regions apart.
TEST (LfoRegionAnchoring, EveryRegionTheStoreHoldsHasAKeyOfItsOwn)
{
    NoteStore store;
    auto note = sceneNote();
    note.exprLfos[1].key = 7;
    note.exprLfos[0].key = 7;
    const int id = store.addNote (note);
    const auto stored = store.findNote (id);
    EXPECT_NE (stored->exprLfos[0].key, 0);
    EXPECT_NE (stored->exprLfos[0].key, stored->exprLfos[1].key);
    EXPECT_NE (stored->pitchLfos[0].key, 0);
}

//==============================================================================
// An edit beside an open preview of the note: the document (Cancel, a save meanwhile) holds the
// regions where the edit left them, without the preview's points.
TEST (LfoRegionAnchoring, AnEditBesideAPreviewCarriesTheRegionsIntoTheDocument)
{
    const auto kind = ExpressionKind::pressure;
    struct Row
    {
        const char* what;
        std::function<void (NoteStore&, int)> edit;
        EndOn region1From, region1To, region2From, region2To;
    };
    // The expected indices count in the document's curve, where points 0 and 1 are back in place
    // of the five preview points. The point added at 0.6 is index 7 there, but index 10 in the
    // curve the preview shows.
    const Row rows[] = {
        { "a point put in between the regions", [kind] (NoteStore& s, int id) { storeedits::addExpressionPoint (s, id, kind, 0.6, 0.4); },
          { 2 }, { 4 }, { 9 }, { 12 } },
        { "region 2's start deleted", [kind] (NoteStore& s, int id)
          {
              // Found where the preview shows it: the preview laid 5 points in place of points 0 and 1.
              storeedits::deleteExpressionPoint (s, id, kind, 8 - 2 + 5);
          },
          { 2 }, { 4 }, { -1, pointTime (8) }, { 10 } },
    };

    for (const auto& r : rows)
    {
        NoteStore store;
        const int id = store.addNote (sceneNote());
        // Only the address of this variable matters: it identifies the preview's owner in the
        // open, write and cancel calls, so it has to outlive them.
        const char owner = 0;
        ASSERT_TRUE (store.openPreview (&owner, store.documentGeneration()));

        // The preview lays five points of its own in place of points 0 and 1.
        const auto kept = *store.findNote (id);
        auto shown = kept;
        auto& curve = shown.pressurePoints;
        curve.erase (curve.begin(), curve.begin() + 2);
        // Counts down because each point is put in at the front, which leaves them in rising time
        // from 0 to pointTime (1).
        for (int k = 4; k >= 0; --k)
            curve.insert (curve.begin(), pt (pointTime (1) * k / 4.0, 0.1 * k));
        // Describes how to get from the shown curve back to the kept one: the 5 points from index
        // 0 stand in for the 2 points saved in stretch. The shown curve has 12 - 2 + 5 = 15
        // points, and old point 8 is at index 11.
        CurveSplice splice;
        splice.expression = kind;
        splice.at = 0;
        splice.count = 5;
        splice.stretch.assign (kept.pressurePoints.begin(), kept.pressurePoints.begin() + 2);
        PreviewStep step;
        step.written = { shown };
        step.edit.changed[id] = { kept, shown, splice };
        ASSERT_TRUE (store.writePreview (&owner, store.documentGeneration(), step));

        r.edit (store, id);
        // Taken while the preview is still open, so it stands for a save made meanwhile; the note
        // read after the cancel is the other view of the document. Both must hold the same
        // regions.
        const auto saved = store.documentSnapshot();
        store.cancelPreview (&owner);

        const auto cancelled = store.findNote (id);
        EXPECT_EQ (cancelled->pressurePoints.front().time, 0.0) << r.what;
        // The second point tells the curves apart: it lies at 0.0909 in the document, but at a
        // quarter of that among the preview's points. The first point is at 0.0 in both.
        EXPECT_EQ (cancelled->pressurePoints[1].time, pointTime (1)) << r.what << ": the preview's points left";
        for (const auto* note : { cancelled.get(), saved->notes.front().get() })
        {
            expectPressureRegion (*note, 0, r.region1From, r.region1To, std::string (r.what) + ", region 1");
            expectPressureRegion (*note, 1, r.region2From, r.region2To, std::string (r.what) + ", region 2");
        }
    }
}
} // namespace
