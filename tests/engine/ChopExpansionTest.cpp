/*
 * Pins down how expandChoppedNotes turns a note with slice positions into separate shorter notes,
 * and how NoteStore::bakeChop makes those same slices permanent. The expansion cases start from
 * one small chopped note, change a single setting and compare the resulting slices with values
 * worked out by hand or read back from the source note. The bake cases run a note through a store
 * and use the expansion's result as the reference, so playback and baking have to agree. Slice
 * positions and curve times are fractions of the note from 0 to 1, while starts and lengths are in
 * beats.
 */
#include "engine/ChopExpansion.h"
#include "engine/Curves.h"
#include "engine/NoteStore.h"
#include "tests/support/Points.h"
#include "tests/support/StoreEdits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

NoteData chopped (std::vector<double> positions, double gap = 0.0)
{
    NoteData n;
    n.id = 7;
    n.startBeat = 4;
    n.lengthBeats = 2;
    n.chopEnabled = true;
    n.chop.gap = gap;
    n.chop.slicePositions = std::move (positions);
    return n;
}

// Compares times and values exactly, without a tolerance, and does not look at curve handles. The
// size check has to be an ASSERT because the loop indexes both lists by the length of the first;
// it leaves only this helper, so the calling test carries on.
void expectSamePoints (const PointList& a, const PointList& b, const std::string& what)
{
    ASSERT_EQ (a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].time, b[i].time) << what << " " << i;
        EXPECT_EQ (a[i].value, b[i].value) << what << " " << i;
    }
}

TEST (ChopExpansion, SlicesStartAtTheirBoundariesAndLeaveTheGapSilent)
{
    // The gap is a share of each slice's own width. Each half of the 2-beat note lasts 1 beat, and
    // a gap of 0.1 leaves 0.9 of it sounding. The next slice still starts on its boundary, at beat
    // 5, not where the previous sound ended.
    NoteData n = chopped ({ 0, 0.5, 1 }, 0.1);
    n.velocity = 87;
    const auto out = expandChoppedNotes (NoteList { n });
    ASSERT_EQ (out.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_DOUBLE_EQ (out[i].startBeat, 4.0 + static_cast<double> (i));
        EXPECT_NEAR (out[i].lengthBeats, 0.9, 1e-12);
        EXPECT_EQ (out[i].velocity, 87);
        EXPECT_EQ (out[i].noteNumber, 60);
        EXPECT_TRUE (out[i].pitchPoints.empty());
        EXPECT_TRUE (out[i].pressurePoints.empty());
        EXPECT_TRUE (out[i].slidePoints.empty());
        EXPECT_TRUE (out[i].panPoints.empty());
        EXPECT_FALSE (out[i].chopEnabled);
    }
}

TEST (ChopExpansion, SoundingShareNeverFallsBelowOnePercentOfTheNote)
{
    // expectedShare is the sounding part as a fraction of the whole note, so the check multiplies
    // it by the note's 2 beats.
    struct Case { const char* name; double gap; PointList gapCurve; double expectedShare; };
    // Every slice is 0.25 of the note wide. A gap of 0.4 scaled by a curve value of 0.5 becomes
    // 0.2 and leaves 0.25 * 0.8. A curve value of 3 counts as 1, so the gap stays 0.4. A lone
    // point at 0 would remove the gap if it were used, but 0.25 * 0.6 shows that it is not. A gap
    // of 1 would leave nothing, and the floor of 0.01 takes over, which is 0.02 beats here.
    const Case cases[] = {
        { "fullGap", 1.0, {}, 0.01 },
        { "gapCurveHalves", 0.4, { pt (0, 0.5), pt (1, 0.5) }, 0.25 * 0.8 },
        { "gapCurveAboveOneClamps", 0.4, { pt (0, 3), pt (1, 3) }, 0.25 * 0.6 },
        { "singleGapPointIgnored", 0.4, { pt (0, 0) }, 0.25 * 0.6 },
    };
    for (const auto& c : cases)
    {
        NoteData n = chopped ({ 0, 0.25, 0.5, 0.75, 1 }, c.gap);
        n.chop.gapPoints = c.gapCurve;
        for (const auto& slice : expandChoppedNotes (NoteList { n }))
            EXPECT_NEAR (slice.lengthBeats, c.expectedShare * 2.0, 1e-12) << c.name;
    }
}

TEST (ChopExpansion, NotesThatAreNotSlicedPlayAsTheyAre)
{
    // One position is a single boundary and encloses no slice, so the note passes through whole
    // even though chopEnabled is still set.
    NoteData single = chopped ({ 0.5 });
    NoteData off = chopped ({ 0, 0.5, 1 });
    off.chopEnabled = false;
    off.pitchPoints = { pt (0, 1) };
    const auto out = expandChoppedNotes (NoteList { single, off });
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].lengthBeats, 2.0);
    EXPECT_TRUE (out[0].chopEnabled);
    EXPECT_EQ (out[1].id, 7);
    EXPECT_EQ (out[1].pitchPoints.size(), 1u);
}

// The renderer tells notes apart by id: neighbouring notes cut into many slices must not share
// one, nor may a slice take a note's id, and the same list always plays under the same ids.
TEST (ChopExpansion, SliceIdsAreDistinctForEverySliceCount)
{
    // The counts run from a few slices to well over a thousand, so an id scheme that reserves a
    // fixed block of ids per note would run into its neighbour's block at some point.
    for (const size_t slices : { 3u, 64u, 101u, 1024u, 1500u })
    {
        std::vector<double> positions;
        for (size_t i = 0; i <= slices; ++i)
            positions.push_back ((double) i / (double) slices);

        NoteData first = chopped (positions);
        NoteData second = chopped (positions);
        // Adjacent ids are the hardest case for keeping the slices of two notes apart.
        second.id = first.id + 1;
        NoteData plain;
        plain.id = 1;

        const NoteList notes { first, second, plain };
        const auto out = expandChoppedNotes (notes);
        ASSERT_EQ (out.size(), 2 * slices + 1) << slices;

        std::set<int> ids;
        for (size_t i = 0; i < 2 * slices; ++i)
        {
            // Slice ids are negative, which keeps them clear of the positive ids that the notes in
            // this list carry.
            EXPECT_LT (out[i].id, 0) << slices << " slices, slice " << i;
            ids.insert (out[i].id);
        }
        EXPECT_EQ (ids.size(), 2 * slices) << slices;
        EXPECT_EQ (out.back().id, plain.id);

        // A second expansion must give identical ids, so they may depend only on the input and not
        // on a counter that survives between calls.
        const auto again = expandChoppedNotes (notes);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i].id, again[i].id) << slices << " slices, note " << i;
    }
}

TEST (ChopExpansion, FollowedPitchCurveResolutionGrowsWithTheSlice)
{
    struct Case { const char* name; std::vector<double> positions; size_t points; };
    // The counts fit 128 steps across a whole note plus the end point: 0.5 * 128 + 1 = 65 and 1 *
    // 128 + 1 = 129. A tenth of the note would need only about 14 points, so the minimum of 17
    // applies.
    const Case cases[] = {
        { "half", { 0, 0.5, 1 }, 65 },
        { "tenth", { 0, 0.1, 1 }, 17 },
        { "whole", { 0, 1 }, 129 },
    };
    for (const auto& c : cases)
    {
        NoteData n = chopped (c.positions);
        n.pitchPoints = { pt (0, 0), pt (1, 12) };
        EXPECT_EQ (expandChoppedNotes (NoteList { n })[0].pitchPoints.size(), c.points) << c.name;
    }
}

TEST (ChopExpansion, SlicePitchFollowsOrJoinsTheNotesPitch)
{
    // Each slice is 0.5 wide and a gap of 0.2 leaves 0.4 of the note sounding. That is why a
    // slice's own time t maps back to a + 0.4 * t below.
    NoteData n = chopped ({ 0, 0.5, 1 }, 0.2);
    n.pitchPoints = { pt (0, 0), pt (0.3, 5), pt (1, -1) };
    PitchLfoRegion region;
    // The region lies inside the second slice. Expected values come from pitchOffsetAt, so
    // whatever the region adds there must already be in the sampled points, since the slice itself
    // carries no pitchLfos.
    region.t0 = 0.6;
    region.t1 = 0.7;
    region.generatedPoints = { pt (0, 9), pt (1, 9) };
    n.pitchLfos = { region };

    const auto followed = expandChoppedNotes (NoteList { n });
    for (size_t i = 0; i < followed.size(); ++i)
    {
        const double a = 0.5 * static_cast<double> (i);
        for (const auto& p : followed[i].pitchPoints)
            EXPECT_NEAR (p.value, n.pitchOffsetAt (a + p.time * 0.4), 1e-12) << i << " @" << p.time;
    }
    EXPECT_TRUE (followed[1].pitchLfos.empty());

    // Without followCurve a slice gets just two points, joining the note's pitch at the slice
    // start (0.5) to its pitch where the sound ends (0.5 + 0.4 = 0.9), not at the next boundary.
    n.chop.followCurve = false;
    const auto straight = expandChoppedNotes (NoteList { n });
    ASSERT_EQ (straight[1].pitchPoints.size(), 2u);
    EXPECT_NEAR (straight[1].pitchPoints[0].value, n.pitchOffsetAt (0.5), 1e-12);
    EXPECT_NEAR (straight[1].pitchPoints[1].value, n.pitchOffsetAt (0.9), 1e-12);
}

TEST (ChopExpansion, VelocityCurveScalesEachSliceAtItsMiddle)
{
    struct Case { const char* name; PointList curve; int expected; };
    // The curve value scales the default velocity of 100. 0.625 gives 62.5, which must become 63;
    // rounding half to even would give 62. Zero is raised to 1, because a MIDI note-on with
    // velocity 0 means note-off. A single point counts for the whole note here, unlike in the gap
    // curve.
    const Case cases[] = {
        { "zeroGivesOne", { pt (0, 0), pt (1, 0) }, 1 },
        { "roundsHalfAway", { pt (0, 0.625), pt (1, 0.625) }, 63 },
        { "aboveOneClamps", { pt (0, 2), pt (1, 2) }, 100 },
        { "singlePoint", { pt (0.9, 0.5) }, 50 },
        { "interpolated", { pt (0, 0), pt (1, 1) }, 25 }, // first slice's middle is 0.25
    };
    for (const auto& c : cases)
    {
        NoteData n = chopped ({ 0, 0.5, 1 });
        n.chop.velocityPoints = c.curve;
        EXPECT_EQ (expandChoppedNotes (NoteList { n })[0].velocity, c.expected) << c.name;
    }
}

TEST (ChopExpansion, ExpressionCurvesAreRetimedIntoEachSlice)
{
    NoteData n = chopped ({ 0, 0.5, 1 });
    n.pressurePoints = { pt (0, 0), pt (0.25, 1), pt (1, 0.4) };
    n.pressureEdited = true;
    n.releaseVelocity = 12;
    n.ghosted = true;
    n.customColour = true;
    ExprLfoRegion region;
    n.exprLfos = { region };

    const auto out = expandChoppedNotes (NoteList { n });
    // The peak at 0.25 of the note is halfway through the first slice, so its time becomes 0.5. A
    // point is added at the cut with the curve's value there, 1 - 0.6 / 3 = 0.8, and the second
    // slice starts from the same value, so the curve does not jump between slices.
    expectSamePoints (out[0].pressurePoints, { pt (0, 0), pt (0.5, 1), pt (1, evaluateCurveLinear (n.pressurePoints, 0.5)) }, "slice 0");
    expectSamePoints (out[1].pressurePoints, { pt (0, evaluateCurveLinear (n.pressurePoints, 0.5)), pt (1, 0.4) }, "slice 1");
    EXPECT_TRUE (out[1].slidePoints.empty());
    EXPECT_TRUE (out[1].pressureEdited);
    EXPECT_EQ (out[1].releaseVelocity, 12);
    EXPECT_TRUE (out[1].ghosted);
    EXPECT_FALSE (out[1].customColour);
    EXPECT_TRUE (out[1].exprLfos.empty());
}

TEST (ChopExpansion, LinearCurveReaderIgnoresHandles)
{
    PitchPoint curved = pt (0, 0);
    curved.handleOutX = 0.3;
    curved.handleOutY = 4;
    struct Case { const char* name; PointList points; double x, expected; };
    // Halfway cases are plain interpolation: 0.25 of the way from 0 to 10 is 2.5, whatever the
    // handles say. The last row has a segment only 0.00005 long; interpolating would give 1 + 8 *
    // 0.4 = 4.2, but such a short segment reads as its left value, 1. Outside the points the
    // nearest end value holds.
    const Case cases[] = {
        { "empty", {}, 0.5, 0.0 },
        { "beforeFirst", { pt (0.2, 3), pt (1, 5) }, 0.1, 3.0 },
        { "afterLast", { pt (0, 3), pt (0.6, 5) }, 0.9, 5.0 },
        { "handlesIgnored", { curved, pt (1, 10) }, 0.25, 2.5 },
        { "shortSegmentReadsLeft", { pt (0, 0), pt (0.5, 1), pt (0.50005, 9), pt (1, 9) }, 0.50002, 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (evaluateCurveLinear (c.points, c.x), c.expected, 1e-12) << c.name;
}

TEST (ChopExpansion, RefillingACallersListReusesItsStorage)
{
    NoteData plain;
    plain.id = 3;
    plain.pitchPoints = { pt (0, 0), pt (1, 2) };
    plain.pressurePoints = { pt (0, 1), pt (1, 1) };
    NoteData n = chopped ({ 0, 0.25, 0.5, 1 });
    n.pitchPoints = { pt (0, 0), pt (1, 12) };
    n.pressurePoints = { pt (0, 0.2), pt (1, 0.9) };
    const NoteList notes { plain, n };

    NoteList out;
    expandChoppedNotes (notes, out);
    ASSERT_EQ (out.size(), 4u);

    // Addresses are recorded in pairs, pitch at 2 * i and pressure at 2 * i + 1. Both curves are
    // filled in on both notes, so each slot owns a real buffer whose address can be compared after
    // the refill.
    std::vector<const void*> storage;
    for (const auto& note : out)
    {
        storage.push_back (note.pitchPoints.data());
        storage.push_back (note.pressurePoints.data());
    }
    const void* listStorage = out.data();

    expandChoppedNotes (notes, out);
    EXPECT_EQ (out.data(), listStorage);
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ (out[i].pitchPoints.data(), storage[2 * i]) << i;
        EXPECT_EQ (out[i].pressurePoints.data(), storage[2 * i + 1]) << i;
    }

    // Reused slots must hold the same result as a newly built list, with nothing left from the
    // earlier fill.
    const auto fresh = expandChoppedNotes (notes);
    ASSERT_EQ (fresh.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
        EXPECT_EQ (fresh[i].id, out[i].id);
        EXPECT_EQ (fresh[i].startBeat, out[i].startBeat);
        expectSamePoints (fresh[i].pitchPoints, out[i].pitchPoints, "pitch");
        expectSamePoints (fresh[i].pressurePoints, out[i].pressurePoints, "pressure");
    }

    // A slot that held a slice and now holds a plain note gets the plain note whole.
    expandChoppedNotes (NoteList { n, plain }, out);
    // The three slices now take slots 0 to 2, and the plain note lands in slot 3, which held the
    // slice from 0.5 to 1 before.
    ASSERT_EQ (out.size(), 4u);
    EXPECT_EQ (out[3].id, 3);
    EXPECT_EQ (out[3].lengthBeats, 1.0);
    expectSamePoints (out[3].pitchPoints, plain.pitchPoints, "plain after slices");
}

TEST (ChopExpansion, DamagedSlicePositionsStayBounded)
{
    // Positions are out of order and far outside 0 to 1. The point count grows with slice width,
    // so without an upper limit a width of 1.0e12 would ask for an enormous list.
    NoteData n = chopped ({ 0, 1.0e12, -5, 0.5 });
    n.pitchPoints = { pt (0, 1) };
    for (const auto& slice : expandChoppedNotes (NoteList { n }))
    {
        EXPECT_LE (slice.pitchPoints.size(), 129u);
        EXPECT_GE (slice.pitchPoints.size(), 17u);
    }
}

//==============================================================================
TEST (ChopBake, UnchoppedNoteIsLeftAlone)
{
    NoteStore store;
    NoteData n = chopped ({ 0, 0.5, 1 });
    n.chopEnabled = false;
    const int id = store.addNote (n);
    NoteList audio;
    // Takes the change left by addNote first, so that a change found waiting later could only come
    // from bakeChop.
    storeedits::pullChangedNotes (store, audio);

    EXPECT_TRUE (store.bakeChop (id).empty());
    EXPECT_FALSE (storeedits::takesAWaitingChange (store));
    EXPECT_NE (store.findNote (id), nullptr);
}

TEST (ChopBake, BakedSlicesKeepWhatPlaybackPlayed)
{
    NoteStore store;
    const int before = store.createNote (50, 0, 1);
    NoteData n = chopped ({ 0, 0.3, 0.6, 1 }, 0.2);
    n.velocity = 80;
    n.chop.velocityPoints = { pt (0, 0.5), pt (1, 1) };
    n.pitchPoints = { pt (0, 0), pt (1, 7) };
    n.customColour = true;
    n.colourA = 0xff010203u;
    n.lineWidth = 2.5f;
    n.customPointColour = true;
    n.pointColour = 0xffef4444u;
    const int id = store.addNote (n); // also gains the default expression curves
    // The note is read back after adding because the store has changed it; editing the old copy
    // and passing it to updateNote would lose those curves.
    n = *store.findNote (id);
    n.pressurePoints = { pt (0, 0.1), pt (0.5, 0.9), pt (1, 0.3) };
    store.updateNote (id, n);

    // The reference slices must be taken before baking, since bakeChop removes the source note
    // from the store.
    const auto played = expandChoppedNotes (NoteList { *store.findNote (id) });
    const auto ids = store.bakeChop (id);
    // Baked slices get fresh ids following the source note's, in slice order, instead of the
    // negative ids used for playback.
    EXPECT_EQ (ids, (std::set<int> { id + 1, id + 2, id + 3 }));
    EXPECT_EQ (store.findNote (id), nullptr);

    const auto notes = store.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[0].id, before);
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& baked = notes[i + 1];
        const auto& slice = played[i];
        EXPECT_EQ (baked.id, id + 1 + static_cast<int> (i));
        EXPECT_EQ (baked.startBeat, slice.startBeat);
        EXPECT_EQ (baked.lengthBeats, slice.lengthBeats);
        EXPECT_EQ (baked.velocity, slice.velocity);
        expectSamePoints (baked.pitchPoints, slice.pitchPoints, "pitch");
        expectSamePoints (baked.pressurePoints, slice.pressurePoints, "pressure");
        expectSamePoints (baked.slidePoints, slice.slidePoints, "slide");
        expectSamePoints (baked.panPoints, slice.panPoints, "pan");
        // Steps of 0.125 are exact in binary, so the loop reaches 1.0 and also checks the very end
        // of each slice.
        for (double u = 0; u <= 1.0; u += 0.125)
        {
            const double beat = slice.startBeat + u * slice.lengthBeats;
            EXPECT_EQ (baked.pressureAtBeat (beat), slice.pressureAtBeat (beat));
        }
        // Baked notes keep the source's colours and line width, whereas slices expanded for
        // playback come out with customColour off.
        EXPECT_TRUE (baked.customColour);
        EXPECT_EQ (baked.colourA, 0xff010203u);
        EXPECT_EQ (baked.lineWidth, 2.5f);
        EXPECT_TRUE (baked.customPointColour);
        EXPECT_EQ (baked.pointColour, 0xffef4444u);
        EXPECT_FALSE (baked.chopEnabled);
    }
}
} // namespace
