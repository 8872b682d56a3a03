/*
 * Checks what each edit does to a stored note, and whether it leaves a change waiting for the
 * audio side. The fixture tests start from one settled note, apply store calls by id and read the
 * note back. The split tests mostly work on bare notes through `splitNoteAtBeat`, comparing both
 * halves with the whole at the same beats, by curve readings and once by the pitch bends of a
 * rendering. Because point times run from 0 to 1 over the note, much of the expected data is a
 * beat converted to the new start and length.
 */
#include "engine/ChopExpansion.h"
#include "engine/Curves.h"
#include "engine/LfoGenerator.h"
#include "engine/LfoRegionAnchoring.h"
#include "engine/MpeRenderer.h"
#include "engine/NoteStore.h"
#include "engine/NoteSplitting.h"
#include "engine/NoteStoreEditing.h"
#include "tests/support/ExactReading.h"
#include "tests/support/NoteEquality.h"
#include "tests/support/Points.h"
#include "tests/support/StoreEdits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Compares times, values and the x of both handles. Handle y and the broken flag are not compared,
// so a test that cares about them needs its own check. The size assertion keeps the loop within
// both lists, but it returns from this helper alone: the calling test runs on after a mismatch.
void expectPoints (const PointList& actual, const PointList& expected, const std::string& what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_NEAR (actual[i].time, expected[i].time, 1e-9) << what << " point " << i;
        EXPECT_NEAR (actual[i].value, expected[i].value, 1e-9) << what << " point " << i;
        EXPECT_NEAR (actual[i].handleInX, expected[i].handleInX, 1e-9) << what << " point " << i;
        EXPECT_NEAR (actual[i].handleOutX, expected[i].handleOutX, 1e-9) << what << " point " << i;
    }
}

// One note in a store, with the audio thread's flag already taken, so each test can see
// whether its operation changed the note and raised `dirty`.
class EditFixture : public ::testing::Test
{
protected:
    // Many tests rely on these three points: index 3 is the first one past the end, and the gaps
    // leave room to move a point. Adding the note itself leaves a change waiting, so without the
    // `settle` at the end a test could not tell its own change from this one.
    void SetUp() override
    {
        NoteData note;
        note.startBeat = 0;
        note.lengthBeats = 1;
        note.pitchPoints = { pt (0.1, 1), pt (0.5, 2), pt (0.9, 3) };
        id = store.addNote (note);
        settle();
    }

    // Call this again after preparing edits inside a test, just before the operation whose signal
    // is to be checked. The assertion confirms that pulling the changes left none waiting.
    void settle()
    {
        storeedits::pullChangedNotes (store, audio);
        ASSERT_FALSE (storeedits::takesAWaitingChange (store));
    }

    // Looks the note up at each call and dereferences the result unchecked, so it must not be used
    // once a test has split, removed or replaced the note: `findNote` then gives null.
    const NoteData& note() { return *store.findNote (id); }

    NoteStore store;
    NoteList audio;
    int id = 0;
};

//==============================================================================
struct NeutralCase
{
    // Becomes part of the test's name through the generator at the end of the suite, so it must be
    // unique and made of letters, digits or underscores.
    const char* name;
    std::function<void (NoteStore&, int)> op; // given the note's id
    bool missingId;                             // true: unknown id; false: known id with a bad index
    // Whether a change is left waiting even though no note differs. Removing or replacing an
    // unknown id does so; the other cases stay silent.
    bool setsDirty;
};

// `WithParamInterface` adds `GetParam` without a second `::testing::Test` base, which
// `TestWithParam` would bring in beside the one from `EditFixture`.
class NeutralOperations : public EditFixture, public ::testing::WithParamInterface<NeutralCase> {};

// Runs one operation that has nothing valid to act on and compares the whole note list around it.
// The store holds a single note, so `id + 100` is unknown, and the size check also catches an
// operation that would add a note.
TEST_P (NeutralOperations, UnknownIdsAndBadIndicesChangeNothing)
{
    const auto& c = GetParam();
    // A copy taken before the operation; the store's own note could not serve as the reference for
    // itself.
    const auto before = store.getNotes();
    c.op (store, c.missingId ? id + 100 : id);

    EXPECT_EQ (storeedits::takesAWaitingChange (store), c.setsDirty);
    const auto after = store.getNotes();
    ASSERT_EQ (after.size(), before.size());
    EXPECT_EQ (after[0].id, before[0].id);
    EXPECT_EQ (after[0].noteNumber, before[0].noteNumber);
    EXPECT_EQ (after[0].velocity, before[0].velocity);
    EXPECT_EQ (after[0].lengthBeats, before[0].lengthBeats);
    expectPoints (after[0].pitchPoints, before[0].pitchPoints, "pitch");
    expectPoints (after[0].pressurePoints, before[0].pressurePoints, "pressure");
    EXPECT_EQ (after[0].pitchLfos.size(), before[0].pitchLfos.size());
    EXPECT_EQ (after[0].pressureEdited, before[0].pressureEdited);
}

// The fixture's note has three pitch points and no regions, so point index 3 and region index 0
// are the first ones out of range. Some operations also check their return value inside the
// lambda: -1, a pair of -1, false or an empty result stands for nothing done. The last case
// differs from the rest: its index 1 is valid and the flag does change, but `expectPoints` does
// not look at that flag, so what it checks is that no change is left waiting.
INSTANTIATE_TEST_SUITE_P (
    NoteStoreEditing, NeutralOperations,
    ::testing::Values (
        NeutralCase { "removeMissing", [] (NoteStore& s, int i) { s.removeNote (i); }, true, true },
        NeutralCase { "replaceMissing", [] (NoteStore& s, int i) { NoteList none; s.replaceNotes ({ i }, none); }, true, true },
        NeutralCase { "moveMissing", [] (NoteStore& s, int i) { s.moveNote (i, 10, 2); }, true, false },
        NeutralCase { "resizeMissing", [] (NoteStore& s, int i) { s.resizeNote (i, 2); }, true, false },
        NeutralCase { "trimMissing", [] (NoteStore& s, int i) { storeedits::trimNote (s, i, 0.5, 0.5); }, true, false },
        NeutralCase { "splitMissing", [] (NoteStore& s, int i) { EXPECT_EQ (s.splitNote (i, 0.5), std::make_pair (-1, -1)); }, true, false },
        NeutralCase { "velocityMissing", [] (NoteStore& s, int i) { s.setVelocity (i, 5); }, true, false },
        NeutralCase { "updateMissing", [] (NoteStore& s, int i) { s.updateNote (i, NoteData {}); }, true, false },
        NeutralCase { "addPointMissing", [] (NoteStore& s, int i) { s.addPitchPoint (i, 0.3, 1); }, true, false },
        NeutralCase { "mergeMissing", [] (NoteStore& s, int i) { EXPECT_EQ (s.mergePitchPoints (i, { 0, 1 }), -1); }, true, false },
        NeutralCase { "normalizeMissing", [] (NoteStore& s, int i) { EXPECT_FALSE (s.normalizePitchOffset (i)); }, true, false },
        NeutralCase { "bakeChopMissing", [] (NoteStore& s, int i) { EXPECT_TRUE (s.bakeChop (i).empty()); }, true, false },
        NeutralCase { "movePointPastEnd", [] (NoteStore& s, int i) { s.movePitchPoint (i, 3, 0.5, 9); }, false, false },
        NeutralCase { "movePointNegative", [] (NoteStore& s, int i) { s.movePitchPoint (i, -1, 0.5, 9); }, false, false },
        NeutralCase { "positionPastEnd", [] (NoteStore& s, int i) { s.setPitchPointPosition (i, 3, 0.5, 9); }, false, false },
        NeutralCase { "deletePointPastEnd", [] (NoteStore& s, int i) { s.deletePitchPoint (i, 3); }, false, false },
        NeutralCase { "handlesPastEnd", [] (NoteStore& s, int i) { s.setPitchPointHandles (i, 7, 1, 1, 1, 1); }, false, false },
        NeutralCase { "resetHandlesPastEnd", [] (NoteStore& s, int i) { s.resetPitchPointHandles (i, 3); }, false, false },
        NeutralCase { "mergeIndexPastEnd", [] (NoteStore& s, int i) { EXPECT_EQ (s.mergePitchPoints (i, { 1, 3 }), -1); }, false, false },
        NeutralCase { "mergeOneIndex", [] (NoteStore& s, int i) { EXPECT_EQ (s.mergePitchPoints (i, { 1 }), -1); }, false, false },
        NeutralCase { "removeLfoPastEnd", [] (NoteStore& s, int i) { s.removePitchLfo (i, 0); }, false, false },
        NeutralCase { "bakeLfoPastEnd", [] (NoteStore& s, int i) { s.bakePitchLfo (i, 0); }, false, false },
        NeutralCase { "removeExprLfoPastEnd", [] (NoteStore& s, int i) { s.removeExprLfo (i, 0); }, false, false },
        NeutralCase { "handlesBrokenIsSilent", [] (NoteStore& s, int i) { s.setPitchPointHandlesBroken (i, 1, true); }, false, false }),
    [] (const ::testing::TestParamInfo<NeutralCase>& p) { return std::string (p.param.name); });

//==============================================================================
TEST_F (EditFixture, ValuesAreClampedWhereTheStoreLimitsThem)
{
    // One input goes to both setters, whose lower limits differ: 0 becomes velocity 1 but stays
    // release velocity 0. In MIDI a note-on with velocity 0 counts as a note-off. Both stop at
    // 127.
    struct Case { int in, velocity, release; };
    const Case cases[] = { { 0, 1, 0 }, { -5, 1, 0 }, { 64, 64, 64 }, { 200, 127, 127 } };
    for (const auto& c : cases)
    {
        store.setVelocity (id, c.in);
        store.setReleaseVelocity (id, c.in);
        EXPECT_EQ (note().velocity, c.velocity) << c.in;
        EXPECT_EQ (note().releaseVelocity, c.release) << c.in;
    }

    // The note number is held within 0 to 127 and the start at 0 or later, each on its own: 200
    // becomes 127 while the start of 2.5 is taken unchanged.
    store.moveNote (id, -3, -1);
    EXPECT_EQ (note().noteNumber, 0);
    EXPECT_EQ (note().startBeat, 0.0);
    store.moveNote (id, 200, 2.5);
    EXPECT_EQ (note().noteNumber, 127);
    EXPECT_EQ (note().startBeat, 2.5);

    // A length of 0 becomes the shortest one allowed, 1/64 beat. Setting the length this way
    // stretches or squeezes the curves with the note, where `resizeNote` keeps points at their
    // beats.
    store.setNoteLength (id, 0.0);
    EXPECT_EQ (note().lengthBeats, 1.0 / 64.0);
    EXPECT_NEAR (note().pitchPoints[1].time, 0.5, 1e-12); // curves keep their note times
    EXPECT_TRUE (storeedits::takesAWaitingChange (store));
}

// Sets up one curve of each kind: pitch with handles, an edited slide, a pressure curve that
// differs from its default without being marked edited, and an untouched pan. What a resize does
// to an expression curve depends on that mark.
TEST_F (EditFixture, ResizeKeepsPointsAtTheirBeats)
{
    PointList pitch { pt (0.5, 2, -0.2, 1, 0.4, -1) };
    store.setPitchPoints (id, pitch);
    store.setExpressionPoints (id, ExpressionKind::slide, { pt (0.5, 0.2), pt (1, 0.8) }); // edited; pressure and pan never edited
    // Writes the points straight into the note, so `pressureEdited` stays false as it would not
    // through `setExpressionPoints`.
    storeedits::editNoteWithUndo (store, id, [] (NoteData& n) { n.pressurePoints = { pt (0.5, 0.3) }; return true; });
    PitchLfoRegion region;
    region.t0 = 0.2;
    region.t1 = 0.8;
    region.generatedPoints = { pt (0.4, 1, -0.1, 0, 0.1, 0) };
    storeedits::addPitchLfo (store, id, region);

    // Doubling the length halves every note time: the point at 0.5 goes to 0.25 and its handle x
    // from -0.2 to -0.1, while values and handle y stay. The region's ends and generated points
    // scale alike. The unedited pressure is not rescaled but returns to its flat default of 1.
    store.resizeNote (id, 2.0);
    const auto& n = note();
    EXPECT_EQ (n.lengthBeats, 2.0);
    expectPoints (n.pitchPoints, { pt (0.25, 2, -0.1, 1, 0.2, -1) }, "pitch");
    // Checked on its own because `expectPoints` leaves handle y out.
    EXPECT_EQ (n.pitchPoints[0].handleInY, 1.0);
    expectPoints (n.pressurePoints, { pt (0, 1.0), pt (1, 1.0) }, "pressure back to default");
    expectPoints (n.slidePoints, { pt (0.25, 0.2), pt (0.5, 0.8) }, "edited slide keeps beats");
    expectPoints (n.panPoints, { pt (0, 0.5), pt (1, 0.5) }, "pan");
    EXPECT_NEAR (n.pitchLfos[0].t0, 0.1, 1e-12);
    EXPECT_NEAR (n.pitchLfos[0].t1, 0.4, 1e-12);
    expectPoints (n.pitchLfos[0].generatedPoints, { pt (0.2, 1, -0.05, 0, 0.05, 0) }, "generated");

    // The slide points lie at beats 0.5 and 1. With the note ending at beat 0.5, the first is at
    // time 1 and the second falls outside and is dropped.
    store.resizeNote (id, 0.5); // the curve ends where the note now does, on its point there
    expectPoints (note().slidePoints, { pt (1, 0.2) }, "shrunk slide");
}

// `trimNote` takes the new start and the new length. Moving the start must shift the curves the
// other way within the note, so that what was heard at a beat is still heard there.
TEST_F (EditFixture, TrimMovesEitherEdgeKeepingBeats)
{
    store.setPitchPoints (id, { pt (0.25, 1, -0.1, 0, 0.1, 0), pt (0.75, 2) });
    storeedits::editNoteWithUndo (store, id, [] (NoteData& n) { n.pressurePoints = { pt (0.25, 0.2), pt (0.75, 0.6) }; return true; }); // never edited: still remapped

    // Must be a copy: the trim changes the stored note, and the readings below need the curve from
    // before it.
    const auto whole = note();
    storeedits::trimNote (store, id, 0.5, 0.5);
    const auto& n = note();
    EXPECT_EQ (n.startBeat, 0.5);
    EXPECT_EQ (n.lengthBeats, 0.5);
    // The curves start where the note now does, on what they played there, and play what they
    // played wherever the note still lies.
    ASSERT_EQ (n.pitchPoints.size(), 2u);
    // The new start cuts the segment between 0.25 and 0.75, so a point is made at time 0 to hold
    // its value there. The old point at beat 0.75 becomes (0.75 - 0.5) / 0.5 = 0.5.
    EXPECT_EQ (n.pitchPoints[0].time, 0.0);
    EXPECT_EQ (n.pitchPoints[1].time, 0.5);
    for (const double beat : { 0.5, 0.57, 0.68, 0.81, 0.93 })
        EXPECT_NEAR (n.pitchOffsetAtBeat (beat), whole.pitchOffsetAtBeat (beat), 1.0e-4) << "at beat " << beat;
    // Halfway between 0.2 and 0.6 the curve read 0.4, which becomes the first point. Unlike a
    // resize, a trim keeps a pressure curve that is not marked edited.
    expectPoints (n.pressurePoints, { pt (0, 0.4), pt (0.5, 0.6) }, "pressure");

    storeedits::trimNote (store, id, -4, 0); // start at least 0, length at least 1/64
    EXPECT_EQ (note().startBeat, 0.0);
    EXPECT_EQ (note().lengthBeats, 1.0 / 64.0);
}

//==============================================================================
TEST_F (EditFixture, SplitRefusesCutsNearTheEnds)
{
    // The note now spans beats 2 to 3. Cuts up to 0.01 beat from either end are refused, 2.01 and
    // 2.99 included, as are the ends themselves and a beat beyond the note.
    store.moveNote (id, 60, 2.0);
    // Moving the note left a change waiting, which would hide whether the refused splits raise
    // one.
    settle();
    for (const double beat : { 2.0, 2.005, 2.01, 2.99, 2.995, 3.0, 5.0 })
        EXPECT_EQ (store.splitNote (id, beat), std::make_pair (-1, -1)) << beat;
    EXPECT_FALSE (storeedits::takesAWaitingChange (store));
    EXPECT_NE (store.findNote (id), nullptr);
}

// Follows a split through the store: the whole leaves, and two notes with fresh, consecutive ids
// take its place after the unrelated note. The cut at beat 3 is the middle of a note from 2 to 4,
// so each straight curve is divided at its mean: pitch 0 to 12 at 6, pressure 0.2 to 1 at 0.6.
TEST (NoteStoreSplit, MiddleCutDividesEveryCurveAndKeepsVelocities)
{
    NoteStore store;
    NoteData whole;
    whole.noteNumber = 62;
    whole.startBeat = 2;
    whole.lengthBeats = 2;
    whole.velocity = 90;
    whole.releaseVelocity = 30;
    whole.ghosted = true;
    whole.pitchPoints = { pt (0, 0), pt (1, 12) };
    whole.pressurePoints = { pt (0, 0.2), pt (1, 1.0) };
    whole.pressureEdited = true;
    const int other = store.createNote (40, 0, 1);
    const int id = store.addNote (whole);

    const auto [left, right] = store.splitNote (id, 3.0);
    EXPECT_EQ (right, left + 1);
    EXPECT_GT (left, id);
    EXPECT_EQ (store.findNote (id), nullptr);

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].id, other);
    EXPECT_EQ (notes[1].id, left);
    EXPECT_EQ (notes[2].id, right);

    const auto& l = notes[1];
    const auto& r = notes[2];
    EXPECT_EQ (l.startBeat, 2.0);
    EXPECT_EQ (l.lengthBeats, 1.0);
    EXPECT_EQ (r.startBeat, 3.0);
    EXPECT_EQ (r.lengthBeats, 1.0);
    expectPoints (l.pitchPoints, { pt (0, 0), pt (1, 6) }, "left pitch");
    expectPoints (r.pitchPoints, { pt (0, 6), pt (1, 12) }, "right pitch");
    expectPoints (l.pressurePoints, { pt (0, 0.2), pt (1, 0.6) }, "left pressure");
    expectPoints (r.pressurePoints, { pt (0, 0.6), pt (1, 1.0) }, "right pressure");
    // Everything that is not a curve or a position is copied to both halves. `slideEdited` was
    // false and must not become true merely because the slide curve was divided.
    for (const auto* half : { &l, &r })
    {
        EXPECT_EQ (half->noteNumber, 62);
        EXPECT_EQ (half->velocity, 90);
        EXPECT_EQ (half->releaseVelocity, 30);
        EXPECT_TRUE (half->ghosted);
        EXPECT_TRUE (half->pressureEdited);
        EXPECT_FALSE (half->slideEdited);
    }
}

// Straight curves with no handles, so the halves can be held to 1e-9. Each curve puts its points
// elsewhere, which makes one cut meet several situations at once.
TEST (NoteStoreSplit, HalvesSoundAsTheWholeDid)
{
    NoteData whole;
    whole.startBeat = 1;
    whole.lengthBeats = 4;
    whole.pitchPoints = { pt (0, 0), pt (0.2, 3), pt (0.6, -2), pt (0.7, -2.0005), pt (1, 5) };
    whole.pressurePoints = { pt (0, 0.1), pt (0.45, 0.9), pt (1, 0.4) };
    whole.slidePoints = { pt (0.3, 0.7), pt (0.8, 0.2) };
    whole.panPoints = { pt (0, 0.5), pt (1, 0.5) };

    // In note time these cuts are 0.125, 0.325, 0.45, 0.675 and 0.85. The third lands on a
    // pressure point, the fourth inside the nearly flat pitch segment from 0.6 to 0.7, and the
    // first and last lie outside the span of the slide points.
    for (const double cut : { 1.5, 2.3, 2.8, 3.7, 4.4 })
    {
        NoteData left, right;
        ASSERT_TRUE (splitNoteAtBeat (whole, cut, left, right)) << cut;
        for (double beat = 1.0; beat <= 5.0; beat += 0.05)
        {
            // A beat exactly at the cut belongs to the right half, which starts there.
            const auto& half = beat < cut ? left : right;
            EXPECT_NEAR (half.pitchOffsetAtBeat (beat), whole.pitchOffsetAtBeat (beat), 1e-9) << cut << " @" << beat;
            EXPECT_NEAR (half.pressureAtBeat (beat), whole.pressureAtBeat (beat), 1e-9) << cut << " @" << beat;
            EXPECT_NEAR (half.slideAtBeat (beat), whole.slideAtBeat (beat), 1e-9) << cut << " @" << beat;
            EXPECT_NEAR (half.panAtBeat (beat), whole.panAtBeat (beat), 1e-9) << cut << " @" << beat;
        }
    }
}

TEST (NoteStoreSplit, PointsNearTheCutAreDroppedAndTheBentSegmentDividedExactly)
{
    // The cut at 0.25 falls in the bent segment from 0.2 into the point at 0.2505, which lies
    // within the cut's reach and goes to neither half.
    NoteData whole;
    whole.pitchPoints = { pt (0.2, 1, -0.1, 0, 0.02, 2), pt (0.2505, 9, -0.01, 0.5, 0, 0), pt (0.6, 3, -0.15, 0, 0, 0) };
    NoteData left, right;
    ASSERT_TRUE (splitNoteAtBeat (whole, 0.25, left, right));
    // Each half keeps one original point and gains one at the cut. On the left, 0.2 / 0.25 = 0.8
    // and the handle -0.1 / 0.25 = -0.4; on the right, the handle -0.15 / 0.75 = -0.2.
    ASSERT_EQ (left.pitchPoints.size(), 2u);
    ASSERT_EQ (right.pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (left.pitchPoints[0].time, 0.8);
    EXPECT_DOUBLE_EQ (left.pitchPoints[0].handleInX, -0.4);
    EXPECT_EQ (left.pitchPoints[1].time, 1.0);
    EXPECT_EQ (right.pitchPoints[0].time, 0.0);
    EXPECT_DOUBLE_EQ (right.pitchPoints[1].handleInX, -0.2);
    // Both halves meet on the whole's bend at the cut, and the left one traces it, read to the last
    // digit (the program's evaluators solve a bend's time within 1e-4 of its segment, and would read
    // two cuts of one bend apart by up to that share of its rise).
    EXPECT_NEAR (left.pitchPoints[1].value, exactreading::pitch (whole.pitchPoints, 0.25), 1e-9);
    EXPECT_NEAR (right.pitchPoints[0].value, exactreading::pitch (whole.pitchPoints, 0.25), 1e-9);
    for (const double t : { 0.05, 0.13, 0.21, 0.237, 0.249 })
        EXPECT_NEAR (exactreading::pitch (left.pitchPoints, t / 0.25), exactreading::pitch (whole.pitchPoints, t), 1e-9) << t;

    // A curve without points gets none at the cut either, so empty curves stay empty in both
    // halves.
    NoteData bare, l2, r2;
    ASSERT_TRUE (splitNoteAtBeat (bare, 0.5, l2, r2));
    EXPECT_TRUE (l2.pitchPoints.empty() && r2.pitchPoints.empty() && l2.pressurePoints.empty());
}

//==============================================================================
TEST_F (EditFixture, PitchPointMovesStayBetweenTheirNeighbours)
{
    // An inner point keeps 0.001 away from each neighbour: 0.95 is held at 0.9 - 0.001 = 0.899,
    // and 0 at 0.1 + 0.001 = 0.101. The first point is bounded by 0 on its free side and the last
    // by 1. The value is taken as given.
    struct Case { int index; double time, expected; };
    const Case cases[] = {
        { 1, 0.95, 0.899 }, { 1, 0.0, 0.101 }, { 1, 0.3, 0.3 }, { 0, -0.5, 0.0 }, { 2, 1.5, 1.0 },
    };
    for (const auto& c : cases)
    {
        // Puts the points back before each case, since the limits come from where the neighbours
        // currently are.
        store.setPitchPoints (id, { pt (0.1, 1), pt (0.5, 2), pt (0.9, 3) });
        store.movePitchPoint (id, c.index, c.time, 7);
        EXPECT_NEAR (note().pitchPoints[static_cast<size_t> (c.index)].time, c.expected, 1e-12) << c.index << " " << c.time;
        EXPECT_EQ (note().pitchPoints[static_cast<size_t> (c.index)].value, 7.0);
    }

    // Neighbours closer than 0.002: the lower limit wins whichever way the point is moved.
    store.setPitchPoints (id, { pt (0.5, 0), pt (0.5005, 1), pt (0.501, 2) });
    // The lower limit is 0.501 and the upper one 0.5, so the range is empty. The result, 0.501,
    // coincides with the next point's time but does not pass it.
    store.movePitchPoint (id, 1, 0.9, 1);
    EXPECT_NEAR (note().pitchPoints[1].time, 0.501, 1e-12);
}

// Unlike `movePitchPoint`, this setter neither stops at neighbours nor sorts, so the list can be
// left out of order and the index still names the same point. The time is still held within 0 to
// 1: 1.7 becomes 1.
TEST_F (EditFixture, DirectPositionIgnoresNeighboursAndOrder)
{
    store.setPitchPointPosition (id, 0, 0.95, 4);
    expectPoints (note().pitchPoints, { pt (0.95, 4), pt (0.5, 2), pt (0.9, 3) }, "unsorted");
    store.setPitchPointPosition (id, 1, 1.7, 4);
    EXPECT_EQ (note().pitchPoints[1].time, 1.0);
}

TEST_F (EditFixture, PointAddsAndSetsSortByTime)
{
    store.addPitchPoint (id, 0.3, 50); // pitch values unchecked
    expectPoints (note().pitchPoints, { pt (0.1, 1), pt (0.3, 50), pt (0.5, 2), pt (0.9, 3) }, "pitch");

    // Setting a whole list sorts it and marks the curve as edited, but leaves values outside 0 to
    // 1 untouched.
    store.setExpressionPoints (id, ExpressionKind::pan, { pt (0.8, 1.5), pt (0.2, -0.3) }); // whole lists are taken as they are
    EXPECT_TRUE (note().panEdited);
    expectPoints (note().panPoints, { pt (0.2, -0.3), pt (0.8, 1.5) }, "pan");

}

// The flag argument picks the handle: true for the incoming one, false for the outgoing one.
// Setting one leaves the other alone.
TEST_F (EditFixture, HandleEditsAndTheBrokenFlag)
{
    store.setPitchPointHandle (id, 1, true, -0.1, 0.5);
    store.setPitchPointHandle (id, 1, false, 0.2, -0.5);
    expectPoints ({ note().pitchPoints[1] }, { pt (0.5, 2, -0.1, 0.5, 0.2, -0.5) }, "handles");
    EXPECT_EQ (note().pitchPoints[1].handleOutY, -0.5);
    // Clears what the handle edits left waiting, so the check below sees the effect of the broken
    // flag by itself.
    settle();

    store.setPitchPointHandlesBroken (id, 1, true);
    EXPECT_TRUE (note().pitchPoints[1].handlesBroken);
    EXPECT_FALSE (storeedits::takesAWaitingChange (store));

    // Takes away the handles and the broken flag together, and unlike setting the flag it leaves a
    // change waiting.
    store.resetPitchPointHandles (id, 1);
    EXPECT_FALSE (note().pitchPoints[1].hasHandles());
    EXPECT_FALSE (note().pitchPoints[1].handlesBroken);
    EXPECT_TRUE (storeedits::takesAWaitingChange (store));
}

// The listed points are removed and one point at their mean time and value is put in; the return
// value is that point's index in the new list. Points 1 and 2, at 0.2 and 0.4, become one at 0.3,
// with value (2 + 4) / 2 = 3.
TEST_F (EditFixture, MergeReplacesPointsByTheirMean)
{
    store.setPitchPoints (id, { pt (0.0, 0), pt (0.2, 2), pt (0.4, 4), pt (0.9, 1) });
    EXPECT_EQ (store.mergePitchPoints (id, { 1, 2 }), 1);
    expectPoints (note().pitchPoints, { pt (0.0, 0), pt (0.3, 3), pt (0.9, 1) }, "merged");

    // Unsorted and repeated indices still remove each listed point once (the mean counts every
    // index given).
    store.setPitchPoints (id, { pt (0.0, 0), pt (0.2, 2), pt (0.4, 4), pt (0.9, 3) });
    // Index 3 counts twice in the mean: time (0.9 + 0 + 0.9) / 3 = 0.6 and value (3 + 0 + 3) / 3 =
    // 2. Two points remain before it, hence index 2.
    EXPECT_EQ (store.mergePitchPoints (id, { 3, 0, 3 }), 2);
    expectPoints (note().pitchPoints, { pt (0.2, 2), pt (0.4, 4), pt (0.6, 2) }, "unsorted indices");

    store.setPitchPoints (id, { pt (0.5, 0), pt (0.6, 2) });
    EXPECT_EQ (store.mergePitchPoints (id, { 0, 1 }), 0); // nothing remains before the mean
    expectPoints (note().pitchPoints, { pt (0.55, 1) }, "all merged");
}

TEST_F (EditFixture, ShiftMovesThePitchCurveAndTheWavesRidingIt)
{
    // A region over the points 0.1 .. 0.9, its wave riding the curve.
    PitchLfoRegion region;
    region.t0 = 0.1;
    region.t1 = 0.9;
    region.p0 = 1.0;
    region.p1 = 3.0;
    region.shapePoints = { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, -1.0), pt (1.0, 0.0) };
    // A copy, captured by value below, so the wave is generated from the curve as it stands here.
    const auto curve = note().pitchPoints;
    region.generatedPoints = generateLfoPoints (region, [curve] (double t) { return evaluatePitchCurve (curve, t); });
    storeedits::addPitchLfo (store, id, region);
    // Also a copy, to compare with the region after the shift has changed the stored one.
    const auto before = note().pitchLfos[0];

    store.shiftPitchPoints (id, -1.5);
    expectPoints (note().pitchPoints, { pt (0.1, -0.5), pt (0.5, 0.5), pt (0.9, 1.5) }, "pitch");
    const auto& after = note().pitchLfos[0];
    EXPECT_EQ (after.t0, 0.1);
    EXPECT_EQ (after.t1, 0.9);
    // The centre line and the generated points drop by the same 1.5 as the curve, while the
    // region's span stays. If one of them were left behind, the wave would no longer ride the
    // curve.
    EXPECT_DOUBLE_EQ (after.p0, before.p0 - 1.5);
    ASSERT_EQ (after.generatedPoints.size(), before.generatedPoints.size());
    for (size_t i = 0; i < after.generatedPoints.size(); ++i)
        EXPECT_NEAR (after.generatedPoints[i].value, before.generatedPoints[i].value - 1.5, 1.0e-9) << i;
}

// Normalizing rounds the offset at the start to whole semitones, adds that to the note number and
// takes it off the curve, so the sounding pitch is unchanged. An offset of 2.6 on note 60 gives 63
// with -0.4 left over.
TEST (NoteStoreNormalize, WholeSemitoneOffsetAtTheStartMovesIntoTheNote)
{
    // `changed` is both the expected return value and whether a change must be waiting. Halves
    // round away from zero, so -2.5 moves the note by -3 and leaves 0.5. Nothing happens when the
    // new number would pass 127 (126 + 3), when the offset rounds to 0, when the first point lies
    // after the start, or when there are no points.
    struct Case { const char* name; int noteNumber; PointList points; bool changed; int newNote; double firstValue; };
    const Case cases[] = {
        { "roundsUp", 60, { pt (0, 2.6), pt (1, 2.6) }, true, 63, -0.4 },
        { "halfAwayFromZero", 60, { pt (0, -2.5), pt (1, 0) }, true, 57, 0.5 },
        { "wouldLeaveRange", 126, { pt (0, 3.0) }, false, 126, 3.0 },
        { "smallOffset", 60, { pt (0, 0.4) }, false, 60, 0.4 },
        { "curveStartsLater", 60, { pt (0.5, 5.0) }, false, 60, 5.0 },
        { "noPoints", 60, {}, false, 60, 0.0 },
    };
    for (const auto& c : cases)
    {
        NoteStore store;
        NoteData n;
        n.noteNumber = c.noteNumber;
        n.pitchPoints = c.points;
        PitchLfoRegion region;
        region.p0 = 3;
        region.p1 = 4;
        region.generatedPoints = { pt (0.5, 3) };
        n.pitchLfos = { region };
        const int id = store.addNote (n);
        NoteList audio;
        // Takes the change left by adding the note, so the check after normalizing speaks for that
        // call alone.
        storeedits::pullChangedNotes (store, audio);

        EXPECT_EQ (store.normalizePitchOffset (id), c.changed) << c.name;
        EXPECT_EQ (storeedits::takesAWaitingChange (store), c.changed) << c.name;
        const auto& stored = *store.findNote (id);
        EXPECT_EQ (stored.noteNumber, c.newNote) << c.name;
        if (! c.points.empty())
        {
            EXPECT_NEAR (stored.pitchPoints[0].value, c.firstValue, 1e-12) << c.name;
        }
        // Regions must follow the curve by the same amount: in `roundsUp` the shift is 3 and `p0`
        // goes from 3 to 0. In the refused cases the shift is 0, so the same lines check that the
        // region was left alone.
        const double shift = c.newNote - c.noteNumber;
        EXPECT_NEAR (stored.pitchLfos[0].p0, 3 - shift, 1e-12) << c.name;
        EXPECT_NEAR (stored.pitchLfos[0].p1, 4 - shift, 1e-12) << c.name;
        EXPECT_NEAR (stored.pitchLfos[0].generatedPoints[0].value, 3 - shift, 1e-12) << c.name;
    }
}

//==============================================================================
TEST_F (EditFixture, AddingARegionDropsOnlyTheOnesItOverlaps)
{
    // Regions that merely touch do not overlap. The one from 0.2 to 0.5 meets the first at 0.2 and
    // leaves it, but shares 0.4 to 0.5 with the second, which is dropped. The new region goes to
    // the end of the list.
    const auto region = [] (double t0, double t1) { PitchLfoRegion r; r.t0 = t0; r.t1 = t1; return r; };
    storeedits::addPitchLfo (store, id, region (0.0, 0.2));
    storeedits::addPitchLfo (store, id, region (0.4, 0.8));
    storeedits::addPitchLfo (store, id, region (0.2, 0.5));
    ASSERT_EQ (note().pitchLfos.size(), 2u);
    EXPECT_EQ (note().pitchLfos[0].t1, 0.2);
    EXPECT_EQ (note().pitchLfos[1].t0, 0.2);

    // For expression regions, overlap counts within one type: the new pressure region drops the
    // older pressure region but not the slide region over the same time.
    const auto expr = [] (ExpressionKind type, double t0, double t1) { ExprLfoRegion r; r.type = type; r.t0 = t0; r.t1 = t1; return r; };
    storeedits::addExprLfo (store, id, expr (ExpressionKind::pressure, 0.0, 0.5));
    storeedits::addExprLfo (store, id, expr (ExpressionKind::slide, 0.0, 0.5));
    storeedits::addExprLfo (store, id, expr (ExpressionKind::pressure, 0.3, 0.6));
    ASSERT_EQ (note().exprLfos.size(), 2u);
    EXPECT_EQ (note().exprLfos[0].type, ExpressionKind::slide);
    EXPECT_EQ (note().exprLfos[1].t0, 0.3);

    // Removing by index moves the later regions down, so index 0 now names the pressure region.
    store.removeExprLfo (id, 0);
    EXPECT_EQ (note().exprLfos[0].type, ExpressionKind::pressure);
    store.removePitchLfo (id, 0);
    EXPECT_EQ (note().pitchLfos[0].t0, 0.2);
}

TEST_F (EditFixture, BakingARegionWritesItsCurveIn)
{
    store.setPitchPoints (id, { pt (0.1, 1), pt (0.25, 2), pt (0.5, 3), pt (0.9, 4) });
    PitchLfoRegion region;
    region.t0 = 0.25;
    region.t1 = 0.75;
    // Given out of order to show that baking leaves the pitch curve sorted.
    region.generatedPoints = { pt (0.7, 8), pt (0.3, 7) };
    storeedits::addPitchLfo (store, id, region);
    // The points at 0.25 and 0.5 lie within the region, its start included, and give way to the
    // generated ones. Those at 0.1 and 0.9 lie outside and stay.
    store.bakePitchLfo (id, 0);
    EXPECT_TRUE (note().pitchLfos.empty());
    expectPoints (note().pitchPoints, { pt (0.1, 1), pt (0.3, 7), pt (0.7, 8), pt (0.9, 4) }, "baked");

    // An empty region has nothing to put in place of the curve, so baking it must not erase the
    // points beneath it; all four remain.
    storeedits::addPitchLfo (store, id, PitchLfoRegion {}); // no generated points: only removed
    store.bakePitchLfo (id, 0);
    EXPECT_TRUE (note().pitchLfos.empty());
    EXPECT_EQ (note().pitchPoints.size(), 4u);
}

// Clearing discards the settings as well as leaving the chop off, so switching it on again starts
// from the defaults. Clearing colours, by contrast, keeps their values.
TEST_F (EditFixture, ClearingTheChopGivesBackItsDefaults)
{
    ChopSettings chop;
    chop.slices = 3;
    chop.gap = 0.3;
    chop.slicePositions = { 0, 0.3, 0.6, 1 };
    storeedits::setChopSettings (store, id, chop);
    store.clearChop (id);
    EXPECT_FALSE (note().chopEnabled);
    EXPECT_EQ (note().chop.slices, 4);
    EXPECT_EQ (note().chop.gap, 0.1);
    EXPECT_TRUE (note().chop.followCurve);
    EXPECT_TRUE (note().chop.slicePositions.empty());
}

TEST_F (EditFixture, FlagsAndColours)
{
    store.setGhosted (id, true);
    store.setNoteColours (id, 0xff112233u, 0xff445566u);
    // Stored as given, negative values included; no limit is applied here.
    store.setLineWidth (id, -3.0f);
    store.setPointColour (id, 0xffef4444u);
    EXPECT_TRUE (note().ghosted);
    EXPECT_TRUE (note().customColour);
    EXPECT_EQ (note().colourB, 0xff445566u);
    EXPECT_EQ (note().lineWidth, -3.0f);
    EXPECT_TRUE (note().customPointColour);

    // Lowers the two flags and leaves the colour values in place, so a reader must check the flag
    // before using a colour.
    store.clearNoteColours (id);
    store.clearPointColour (id);
    EXPECT_FALSE (note().customColour);
    EXPECT_EQ (note().colourA, 0xff112233u); // kept for later
    EXPECT_FALSE (note().customPointColour);
    EXPECT_EQ (note().pointColour, 0xffef4444u);
}

// The ids to remove may include unknown ones, such as 999, which are passed over. The incoming
// list is changed in place: its notes receive the next free ids.
TEST_F (EditFixture, ReplaceGivesTheCallersNotesTheirIds)
{
    const int other = store.createNote (50, 0, 1);
    NoteList incoming (2);
    incoming[1].slidePoints = { pt (0.5, 0.9) };

    const auto ids = store.replaceNotes ({ id, 999 }, incoming);
    EXPECT_EQ (ids, (std::set<int> { other + 1, other + 2 }));
    EXPECT_EQ (incoming[0].id, other + 1);
    EXPECT_EQ (incoming[1].id, other + 2);
    // The first incoming note had no pressure points and was given the default pair. The second
    // keeps the single slide point it came with, so only empty curves are filled.
    EXPECT_EQ (incoming[0].pressurePoints.size(), 2u);
    EXPECT_EQ (incoming[1].slidePoints.size(), 1u);

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].id, other);
    EXPECT_EQ (notes[2].id, other + 2);
}

// The id argument decides which note is updated. The id inside the passed data, 77 here, is
// ignored, so the note can still be found under its old one.
TEST_F (EditFixture, UpdateKeepsTheStoredId)
{
    NoteData changed = note();
    changed.id = 77;
    changed.velocity = 12;
    store.updateNote (id, changed);
    EXPECT_EQ (note().id, id);
    EXPECT_EQ (note().velocity, 12);
    EXPECT_TRUE (storeedits::takesAWaitingChange (store));
}
} // namespace

//==============================================================================
namespace
{
// A vibrato over [t0, t1] of note time: `cycles` sine cycles of `depth` semitones around a
// straight centre line from p0 to p1, as generated points, every third one a bezier point.
PitchLfoRegion vibrato (double t0, double t1, double p0, double p1, double cycles, double depth)
{
    PitchLfoRegion region;
    region.t0 = t0;
    region.t1 = t1;
    region.p0 = p0;
    region.p1 = p1;
    region.cycles = cycles;
    region.depth = depth;
    // These three curves do not shape the points below, which come straight from the sine formula.
    // They give the region settings that a split has to carry along.
    region.shapePoints = { pt (0, 0), pt (0.25, 1), pt (0.75, -1), pt (1, 0) };
    region.depthPoints = { pt (0, 0.5), pt (1, 1) };
    region.speedPoints = { pt (0, 1), pt (0.5, 2), pt (1, 1) };

    const int steps = 40;
    const double pi = 3.14159265358979323846;
    for (int k = 0; k <= steps; ++k)
    {
        const double u = (double) k / steps;
        const double t = t0 + u * (t1 - t0);
        const double value = p0 + (p1 - p0) * u + depth * std::sin (2.0 * pi * cycles * u);
        if (k % 3 == 1)
        {
            // The handles reach 0.3 of a step to either side: for a region from 0.05 to 0.15 that
            // is 0.3 * 0.1 / 40 = 0.00075 of note time.
            const double dx = 0.3 * (t1 - t0) / steps;
            // The slope of the value against note time. The sine is written in u, which runs 0 to
            // 1 over the region, so both terms are divided by t1 - t0. Handles along this slope
            // let the curve pass through the point without a corner.
            const double slope = (p1 - p0) / (t1 - t0) + depth * 2.0 * pi * cycles / (t1 - t0) * std::cos (2.0 * pi * cycles * u);
            region.generatedPoints.push_back (pt (t, value, -dx, -dx * slope, dx, dx * slope));
        }
        else
        {
            region.generatedPoints.push_back (pt (t, value));
        }
    }
    return region;
}

// The pitch (semitones from the note number) an MPE renderer gives the sounding note at the
// end of each 64-sample block, read back from the pitch bends it sends; NaN while none sounds.
std::vector<double> renderedPitch (const NoteList& notes, double endBeat)
{
    constexpr int blockSize = 64;
    constexpr double bendRange = 48.0;
    // At 120 beats per minute two beats pass per second, so a block covers 64 / 48000 * 2 =
    // 0.00267 beats.
    const double blockBeats = blockSize / 48000.0 * 2.0; // 120 beats per minute

    MpeRenderer renderer;
    renderer.prepare (48000.0);
    // Must be the same range as used to turn bends back into semitones at the end; otherwise the
    // pitches read would be scaled wrongly.
    renderer.setPitchBendRange ((int32_t) bendRange);

    // MIDI channels are numbered from 1 to 16, so slot 0 goes unused. 8192 is the centre of the
    // 14-bit bend, meaning no offset.
    std::array<int, 17> bend {};
    bend.fill (8192);
    int sounding = -1;
    std::vector<double> pitch;

    for (int block = 0; block * blockBeats < endBeat; ++block)
    {
        // Worked out from the block number instead of summed up, so that rounding does not build
        // up and each block begins exactly where the one before ended.
        const double start = block * blockBeats;
        juce::MidiBuffer out;
        renderer.renderBlock (out, notes, start, start + blockBeats, blockSize, true);

        for (const auto meta : out)
        {
            // Bends are kept for every channel, since one may arrive before the note-on it belongs
            // to. A note-off counts only on the sounding channel, so where one half hands over to
            // the other, a late note-off of the first does not silence the second.
            const auto m = meta.getMessage();
            if (m.isPitchWheel())
                bend[(size_t) m.getChannel()] = m.getPitchWheelValue();
            else if (m.isNoteOn())
                sounding = m.getChannel();
            else if (m.isNoteOff() && m.getChannel() == sounding)
                sounding = -1;
        }

        // A bend of 8533 reads as 341 / 8192 * 48, about 2 semitones.
        pitch.push_back (sounding < 0 ? std::nan ("") : (bend[(size_t) sounding] - 8192) / 8192.0 * bendRange);
    }
    return pitch;
}
} // namespace

// Compares the whole with its halves in two ways: by the curve each note reports at a beat, and by
// the bends actually sent. The second also covers the hand-over from the left note to the right
// one at the cut.
TEST (NoteStoreSplit, AVibratoRendersTheSamePitchBeforeAndAfterTheSplit)
{
    NoteData whole;
    whole.id = 1;
    whole.startBeat = 1.0;
    whole.lengthBeats = 4.0;
    whole.pitchPoints = { pt (0, 0), pt (0.5, 2), pt (1, -1) };
    whole.pitchLfos.push_back (vibrato (0.05, 0.15, 0.1, 0.3, 1.0, 0.5));
    whole.pitchLfos.push_back (vibrato (0.2, 0.8, 0.4, 1.2, 6.0, 1.5));

    // Cuts inside the long vibrato, inside the short one, and between them.
    for (const double cut : { 2.3, 3.7, 1.3, 1.7 })
    {
        SCOPED_TRACE (cut);
        NoteData left, right;
        ASSERT_TRUE (splitNoteAtBeat (whole, cut, left, right));
        // The halves are rendered together, and the renderer tells notes apart by id, so each
        // needs its own.
        left.id = 2;
        right.id = 3;

        // Curve readings at every beat, and the pitch bends of a rendering.
        for (double beat = 1.0; beat < 5.0; beat += 0.0173)
        {
            const auto& half = beat < cut ? left : right;
            EXPECT_NEAR (half.pitchOffsetAtBeat (beat), whole.pitchOffsetAtBeat (beat), 1e-3) << "@" << beat;
        }

        // Rendering runs half a beat past the note's end at 5, so the silence after it is compared
        // too.
        const auto before = renderedPitch ({ whole }, 5.5);
        const auto after = renderedPitch ({ left, right }, 5.5);
        ASSERT_EQ (before.size(), after.size());
        // The smallest pitch step a bend can express, about 0.006 semitones. Two steps are
        // allowed, as each rendering rounds to this grid.
        const double bendStep = 48.0 / 8192.0;
        for (size_t i = 0; i < before.size(); ++i)
        {
            // NaN compares unequal even to itself, so silence needs its own check. A block silent
            // only after the split still fails, because NaN is not near any number.
            if (std::isnan (before[i]))
                EXPECT_TRUE (std::isnan (after[i])) << "block " << i;
            else
                EXPECT_NEAR (after[i], before[i], 2 * bendStep) << "block " << i;
        }
    }
}

// First compares readings for three cuts, then looks closely at how one region is divided. The
// pressure region has bezier points and is allowed 1e-3; the pan region is made of straight
// segments and must agree to 1e-9.
TEST (NoteStoreSplit, ExpressionRegionsPlayTheSameOnTheirHalf)
{
    NoteData whole;
    whole.startBeat = 0.0;
    whole.lengthBeats = 2.0;
    whole.pressurePoints = { pt (0, 0.2), pt (0.4, 0.8), pt (1, 0.4) };
    whole.panPoints = { pt (0, 0.5), pt (1, 0.5) };
    whole.pressureEdited = true;

    ExprLfoRegion swell;
    swell.type = ExpressionKind::pressure;
    swell.t0 = 0.1;
    swell.t1 = 0.6;
    swell.v0 = 0.3;
    swell.v1 = 0.7;
    swell.anchorIndex0 = 0;
    swell.anchorIndex1 = 2;
    for (int k = 0; k <= 20; ++k)
    {
        const double u = k / 20.0;
        const double value = 0.5 + 0.4 * std::sin (6.0 * u);
        swell.generatedPoints.push_back (k % 4 == 2 ? pt (0.1 + 0.5 * u, value, -0.005, 0.01, 0.005, -0.01)
                                                    : pt (0.1 + 0.5 * u, value));
    }
    ExprLfoRegion sway;
    sway.type = ExpressionKind::pan;
    sway.t0 = 0.7;
    sway.t1 = 0.95;
    sway.generatedPoints = { pt (0.7, 0.2), pt (0.8, 0.9), pt (0.95, 0.1) };
    whole.exprLfos = { swell, sway };

    // In note time the cuts are 0.25 and 0.45, both inside the pressure region, and 0.75, inside
    // the pan region.
    for (const double cut : { 0.5, 0.9, 1.5 })
    {
        SCOPED_TRACE (cut);
        NoteData left, right;
        ASSERT_TRUE (splitNoteAtBeat (whole, cut, left, right));
        for (double beat = 0.0; beat < 2.0; beat += 0.0071)
        {
            const auto& half = beat < cut ? left : right;
            EXPECT_NEAR (half.pressureAtBeat (beat), whole.pressureAtBeat (beat), 1e-3) << "@" << beat;
            EXPECT_NEAR (half.panAtBeat (beat), whole.panAtBeat (beat), 1e-9) << "@" << beat;
        }
    }

    // Cut inside the swell at note time 0.25, the note keyed as the store keys it: each part keeps
    // the region's settings and where it lies in the region's wave. Its end at the cut lies on a
    // point of its own holding the centre line there, beside the half's cut point, which keeps the
    // curve's value.
    keyPointsAnew (whole);
    keyRegionEnds (whole);
    NoteData left, right;
    ASSERT_TRUE (splitNoteAtBeat (whole, 0.5, left, right));
    ASSERT_EQ (left.exprLfos.size(), 1u);
    // The pan region lies wholly after the cut, so the right half holds it beside its part of the
    // pressure region.
    ASSERT_EQ (right.exprLfos.size(), 2u);
    const auto& l = left.exprLfos[0];
    const auto& r = right.exprLfos[0];
    // The cut lies 0.3 of the way through the region, so the centre line there is 0.3 + 0.4 * 0.3
    // = 0.42, the end of the left part and the start of the right.
    const double share = (0.25 - 0.1) / 0.5;
    EXPECT_NEAR (l.t0, 0.1 / 0.25, 1e-12);
    EXPECT_NEAR (l.t1, 1.0, 1e-12);
    EXPECT_NEAR (r.t0, 0.0, 1e-12);
    EXPECT_NEAR (r.t1, (0.6 - 0.25) / 0.75, 1e-12);
    EXPECT_NEAR (l.v1, 0.3 + 0.4 * share, 1e-12);
    EXPECT_NEAR (r.v0, 0.3 + 0.4 * share, 1e-12);
    EXPECT_EQ (l.cycles, swell.cycles) << "each part keeps the whole's settings";
    EXPECT_EQ (r.cycles, swell.cycles);
    EXPECT_EQ (l.waveBefore, 0.0);
    // The wave outside a part is counted in that part's own length: the left part is 0.3 of the
    // region with 0.7 after it, so `waveAfter` is 0.7 / 0.3, about 2.33. For the right part
    // `waveBefore` is 0.3 / 0.7, about 0.43.
    EXPECT_NEAR (l.waveAfter * share, 1.0 - share, 1e-12) << "the rest of the wave lies after the left part";
    EXPECT_NEAR (r.waveBefore * (1.0 - share), share, 1e-12) << "and its start before the right part";
    EXPECT_EQ (r.waveAfter, 0.0);
    // The uncut ends, at 0.1 and 0.6 in the whole, lie on none of the pressure points at 0, 0.4
    // and 1, and so carry -1 for no anchor.
    EXPECT_EQ (l.anchorIndex0, -1);
    EXPECT_EQ (r.anchorIndex1, -1);
    // Checked before use as an index, since -1 cast to `size_t` would reach far outside the list.
    ASSERT_GE (l.anchorIndex1, 0);
    ASSERT_GE (r.anchorIndex0, 0);
    const auto& leftEnd = left.pressurePoints[(size_t) l.anchorIndex1];
    const auto& rightStart = right.pressurePoints[(size_t) r.anchorIndex0];
    EXPECT_EQ (leftEnd.time, 1.0);
    EXPECT_EQ (leftEnd.value, l.v1);
    EXPECT_EQ (rightStart.time, 0.0);
    EXPECT_EQ (rightStart.value, r.v0);
    // Read just short of the end, because at time 1 itself two points meet, the anchor on the
    // centre line and the cut point on the curve.
    EXPECT_NEAR (evaluateExpressionCurve (left.pressurePoints, 0.999), evaluateExpressionCurve (whole.pressurePoints, 0.25 * 0.999), 1e-12)
        << "the left half's curve runs into the cut as the whole's did";
    EXPECT_EQ (right.exprLfos[1].type, ExpressionKind::pan);
}

// A region on one side of the cut is re-timed exactly as trimming the note to that half would.
TEST (NoteStoreSplit, RegionsOnOneSideAreRetimedAsATrim)
{
    // The cut at 0.4 falls in the gap between the regions, so neither is divided: 0.1 to 0.3
    // becomes 0.25 to 0.75 in the left half, and 0.6 to 0.9 becomes 0.333 to 0.833 in the right.
    NoteData whole;
    whole.startBeat = 2.0;
    whole.lengthBeats = 4.0;
    whole.pitchLfos = { vibrato (0.1, 0.3, 0, 1, 2, 1), vibrato (0.6, 0.9, 1, 0, 3, 2) };
    const double cut = 3.6; // note time 0.4

    NoteData left, right;
    ASSERT_TRUE (splitNoteAtBeat (whole, cut, left, right));

    auto trimmedLeft = whole;
    trimKeepingBeats (trimmedLeft, 2.0, cut - 2.0);
    auto trimmedRight = whole;
    trimKeepingBeats (trimmedRight, cut, 6.0 - cut);

    // A region the trim leaves no span of in the note goes.
    ASSERT_EQ (left.pitchLfos.size(), 1u);
    ASSERT_EQ (right.pitchLfos.size(), 1u);
    ASSERT_EQ (trimmedLeft.pitchLfos.size(), 1u);
    ASSERT_EQ (trimmedRight.pitchLfos.size(), 1u);
    // Each region is put into an otherwise default note, so `sameNote` judges the region alone and
    // not other differences between a half and a trimmed note.
    NoteData expectedLeft, expectedRight, actualLeft, actualRight;
    expectedLeft.pitchLfos = { trimmedLeft.pitchLfos[0] };
    expectedRight.pitchLfos = { trimmedRight.pitchLfos[0] };
    actualLeft.pitchLfos = left.pitchLfos;
    actualRight.pitchLfos = right.pitchLfos;
    EXPECT_TRUE (sameNote (actualLeft, expectedLeft));
    EXPECT_TRUE (sameNote (actualRight, expectedRight));
}

TEST (NoteStoreSplit, ChopSettingsAndLooksGoToBothHalves)
{
    NoteData whole;
    whole.startBeat = 1.0;
    whole.lengthBeats = 4.0;
    whole.customColour = true;
    whole.colourA = 0xff112233u;
    whole.colourB = 0xff445566u;
    whole.lineWidth = 2.5f;
    whole.customPointColour = true;
    whole.pointColour = 0xffef4444u;
    whole.chopEnabled = true;
    whole.chop.slices = 4;
    whole.chop.gap = 0.2;
    whole.chop.followCurve = false;
    whole.chop.slicePositions = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    whole.chop.velocityPoints = { pt (0, 1), pt (1, 0.2) };
    whole.chop.gapPoints = { pt (0, 0.5), pt (0.5, 1), pt (1, 0) };
    whole.chop.speedPoints = { pt (0, 1), pt (1, 3) };

    const double cut = 3.4; // note time 0.6
    NoteData left, right;
    ASSERT_TRUE (splitNoteAtBeat (whole, cut, left, right));

    for (const auto* half : { &left, &right })
    {
        EXPECT_TRUE (half->customColour);
        EXPECT_EQ (half->colourA, whole.colourA);
        EXPECT_EQ (half->colourB, whole.colourB);
        EXPECT_EQ (half->lineWidth, whole.lineWidth);
        EXPECT_TRUE (half->customPointColour);
        EXPECT_EQ (half->pointColour, whole.pointColour);
        EXPECT_TRUE (half->chopEnabled);
        EXPECT_EQ (half->chop.gap, whole.chop.gap);
        EXPECT_FALSE (half->chop.followCurve);
    }

    // The slice boundaries stay at their beats (2, 3 and 4), the cut bounding the slice it
    // divides on both sides.
    const std::vector<double> leftCuts { 0.0, 0.25 / 0.6, 0.5 / 0.6, 1.0 };
    const std::vector<double> rightCuts { 0.0, 0.15 / 0.4, 1.0 };
    ASSERT_EQ (left.chop.slicePositions.size(), leftCuts.size());
    ASSERT_EQ (right.chop.slicePositions.size(), rightCuts.size());
    for (size_t i = 0; i < leftCuts.size(); ++i)
        EXPECT_NEAR (left.chop.slicePositions[i], leftCuts[i], 1e-12) << i;
    for (size_t i = 0; i < rightCuts.size(); ++i)
        EXPECT_NEAR (right.chop.slicePositions[i], rightCuts[i], 1e-12) << i;
    EXPECT_EQ (left.chop.slices, 3);
    EXPECT_EQ (right.chop.slices, 2);

    // The chop curves give the same values at the same beats.
    for (double beat = 1.0; beat < 5.0; beat += 0.03)
    {
        const auto& half = beat < cut ? left : right;
        // The same beat as a time in the whole and in the half: beat 3 is 0.5 of the whole and 2 /
        // 2.4 = 0.833 of the left half.
        const double t = (beat - whole.startBeat) / whole.lengthBeats;
        const double u = (beat - half.startBeat) / half.lengthBeats;
        EXPECT_NEAR (evaluateCurveLinear (half.chop.velocityPoints, u), evaluateCurveLinear (whole.chop.velocityPoints, t), 1e-9);
        EXPECT_NEAR (evaluateCurveLinear (half.chop.gapPoints, u), evaluateCurveLinear (whole.chop.gapPoints, t), 1e-9);
        EXPECT_NEAR (evaluateCurveLinear (half.chop.speedPoints, u), evaluateCurveLinear (whole.chop.speedPoints, t), 1e-9);
    }

    // An unchopped note's halves stay unchopped.
    NoteData plain, l2, r2;
    ASSERT_TRUE (splitNoteAtBeat (plain, 0.5, l2, r2));
    EXPECT_FALSE (l2.chopEnabled || r2.chopEnabled);
    EXPECT_TRUE (l2.chop.slicePositions.empty() && r2.chop.slicePositions.empty());
}
