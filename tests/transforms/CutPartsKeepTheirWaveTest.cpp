#include "tests/transforms/WavePartGestures.h"

#include <cmath>
#include <optional>

// A region the cut tool goes through leaves each piece a part that is its piece of the whole's
// wave, and stays so: an edit that lays a part again (a drag of its far point or of a point under
// it, "Edit LFO..." applied unchanged, the host's save and load) gives back the same wave, moved
// only as its ends moved, wherever the cut fell in the wave's cycle. The curve beneath a region
// is the user's: the cut leaves it as drawn, so "Delete LFO" on a piece gives what it gives before
// the cut, and a Join of the pieces plays the whole's curve.
namespace
{
using namespace entrypoints;

//==============================================================================
// A note on beats 1..13 whose curve (a lane curve or the pitch curve) has points at these note
// times; the region lies over points 1 and 7 (beats 4 and 10) with points under it at beats 4.6,
// 5.2, 7, 8.8 and 9.4. Four cycles over six beats: a cycle is 1.5 beats.
const double pointTimes[] = { 0.0, 0.25, 0.3, 0.35, 0.5, 0.65, 0.7, 0.75, 1.0 };
const double laneValues[] = { 0.3, 0.4, 0.55, 0.5, 0.8, 0.7, 0.65, 0.6, 0.5 };
const double pitchValues[] = { 0.0, 1.0, 1.6, 1.9, 2.5, 2.2, 1.8, 1.5, 0.0 };
constexpr int regionFrom = 1, regionTo = 7;

int noteWithCurve (EntryWorld& w, Curve c)
{
    PointList curve;
    for (size_t i = 0; i < std::size (pointTimes); ++i)
        curve.push_back (pt (pointTimes[i], c == Curve::pitch ? pitchValues[i] : laneValues[i]));
    return noteWithPoints (w, c, 1.0, 12.0, curve);
}

// The LFO over the region's two points, its depth set and, where asked, its speed rising.
void layLfo (EntryWorld& w, int id, Curve c, double depth, bool speedRising = false)
{
    entrypoints::layLfo (w, id, c, regionFrom, regionTo, { depth, 0.0, speedRising });
}

//==============================================================================
// The cut at a quarter, a third and 0.57 of a cycle in (beats 5.875, 6 and 7.855; 0.57 off the
// grid, with Alt), late in the region (3.57 cycles in, beat 9.355), and with a speed rising from
// 1 to 2, which puts beat 6.5 1.34 cycles in.
struct WaveCut
{
    const char* name;
    Curve curve;
    double cutBeat;
    bool alt;
    bool speedRising = false;
};

const WaveCut waveCuts[] = {
    { "PressureAQuarterIn", Curve::pressure, 5.875, false },
    { "SlideAThirdIn", Curve::slide, 6.0, false },
    { "PanAt057OfACycle", Curve::pan, 7.855, true },
    { "PressureAt057LateInTheRegion", Curve::pressure, 9.355, true },
    { "PressureWithARisingSpeed", Curve::pressure, 6.5, false, true },
    { "PitchAQuarterIn", Curve::pitch, 5.875, false },
    { "PitchAThirdIn", Curve::pitch, 6.0, false },
    { "PitchAt057OfACycle", Curve::pitch, 7.855, true },
};

// What a piece played beside the cut: 0.01 and 0.05 beat from it on the piece's side.
struct Beside
{
    double beats[2];
    double values[2];
};

Beside besideTheCut (const NoteData& piece, Curve c, double cutBeat, bool onLeft)
{
    const double sign = onLeft ? -1.0 : 1.0;
    Beside b { { cutBeat + sign * 0.01, cutBeat + sign * 0.05 }, {} };
    for (int i = 0; i < 2; ++i)
        b.values[i] = plays (piece, c, b.beats[i]);
    return b;
}

void expectPlays (const NoteData& piece, Curve c, const Beside& played, const char* after)
{
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR (plays (piece, c, played.beats[i]), played.values[i], 0.02)
            << "after " << after << ", at beat " << played.beats[i];
}

// The cut tool from above the bent curve to below the note's row; where the left piece (starting
// on beat 1) now ends, or 0 when nothing starts there.
double cutTheWhole (EntryWorld& w, const NoteData& whole, const WaveCut& c)
{
    const float row = w.roll->noteToY (whole.noteNumber);
    cutDownThrough (w, c.cutBeat, w.roll->noteToY (whole.noteNumber + 4) - 15.0f, row + w.roll->getRowHeight() + 15.0f,
                    c.alt ? juce::ModifierKeys::altModifier : 0);
    const auto left = noteStartingAt (w, 1.0);
    return left.has_value() ? left->startBeat + left->lengthBeats : 0.0;
}

class PartsKeepTheirWaveTest : public ::testing::TestWithParam<const WaveCut*>
{
};

TEST_P (PartsKeepTheirWaveTest, EachPiecePlaysItsPieceOfTheWaveThroughEditsThatLayItAgain)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithCurve (w, c.curve);
    layLfo (w, id, c.curve, c.curve == Curve::pitch ? 0.8 : 2.5, c.speedRising);
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_TRUE (partOf (whole, c.curve).has_value()) << "the LFO lies on the curve";

    const double cutBeat = cutTheWhole (w, whole, c);
    ASSERT_NEAR (cutBeat, c.cutBeat, c.alt ? 0.01 : 1.0e-9);
    ASSERT_TRUE (noteStartingAt (w, cutBeat).has_value()) << "the note was cut";

    Beside playedAtTheCut[2];
    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece" : "the right piece");
        const auto cut = *noteStartingAt (w, onLeft ? 1.0 : cutBeat);
        const auto played = playedAtTheCut[onLeft ? 0 : 1] = besideTheCut (cut, c.curve, cutBeat, onLeft);
        expectPlays (whole, c.curve, played, "the cut (what the whole played there)");
        const auto part = partOf (cut, c.curve);
        ASSERT_TRUE (part.has_value()) << "the piece holds a part of the region";
        const auto& curve = pointsOf (cut, c.curve);

        // Its far end's point, and the point under it farthest from the cut (the curve under a
        // pitch part next to the cut is the wave's base there).
        const int far = indexOfKey (curve, onLeft ? part->key0 : part->key1);
        ASSERT_GE (far, 0) << "the part's far end lies on a point";
        int under = -1;
        for (int i = 0; i < (int) curve.size(); ++i)
            if (curve[(size_t) i].time > part->t0 && curve[(size_t) i].time < part->t1 && (under < 0 || ! onLeft))
                under = i;
        ASSERT_GE (under, 0) << "a point lies under the part";

        ASSERT_TRUE (raise (w, cut.id, c.curve, far));
        expectPlays (stored (w, cut.id), c.curve, played, "its far point was raised");
        w.key ('z', ctrl);
        drainMessages();

        ASSERT_TRUE (raise (w, cut.id, c.curve, under));
        expectPlays (stored (w, cut.id), c.curve, played, "a point under it was raised");
        w.key ('z', ctrl);
        drainMessages();

        ASSERT_TRUE (openEditLfo (w, cut.id, c.curve));
        expectPlays (stored (w, cut.id), c.curve, played, "Edit LFO... opened (its preview)");
        press (shown<LFODialog> (w)->applyButton);
        drainMessages();
        const auto edited = stored (w, cut.id);
        ASSERT_TRUE (partOf (edited, c.curve).has_value()) << "Edit LFO... kept the part";
        expectPlays (edited, c.curve, played, "Edit LFO... applied unchanged");
    }

    // The host's save and load, then the far points raised again: laid from what the document
    // kept.
    juce::MemoryBlock block;
    w.processor.getStateInformation (block);
    w.processor.setStateInformation (block.getData(), (int) block.getSize());
    drainMessages();
    w.roll->syncNotesFromModel();
    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece, loaded" : "the right piece, loaded");
        const auto loaded = noteStartingAt (w, onLeft ? 1.0 : cutBeat);
        ASSERT_TRUE (loaded.has_value());
        const auto& played = playedAtTheCut[onLeft ? 0 : 1];
        expectPlays (*loaded, c.curve, played, "the save and load");
        const auto part = partOf (*loaded, c.curve);
        ASSERT_TRUE (part.has_value());
        const int far = indexOfKey (pointsOf (*loaded, c.curve), onLeft ? part->key0 : part->key1);
        ASSERT_GE (far, 0);
        ASSERT_TRUE (raise (w, loaded->id, c.curve, far));
        expectPlays (stored (w, loaded->id), c.curve, played, "the save and load and its far point raised");
    }
}


// A part's own end is no cut: raised, the part rides the raised point up to that end as the whole
// does under the same raise, its last instant included, never the curve its whole rode before
// there.
TEST_P (PartsKeepTheirWaveTest, APartsOwnEndRaisedPlaysWhatTheWholeRaisedTheSamePlays)
{
    const auto& c = *GetParam();
    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece" : "the right piece");
        EntryWorld w, uncut;
        for (auto* world : { &w, &uncut })
        {
            world->roll->view.horizontalZoom = 4.0f;
            layLfo (*world, noteWithCurve (*world, c.curve), c.curve, c.curve == Curve::pitch ? 0.8 : 2.5, c.speedRising);
            if (HasFatalFailure())
                return;
        }
        const auto whole = uncut.store.getNotes().front();
        const double cutBeat = cutTheWhole (w, whole, c);
        const auto piece = noteStartingAt (w, onLeft ? 1.0 : cutBeat);
        ASSERT_TRUE (piece.has_value() && piece->lengthBeats < whole.lengthBeats) << "the note was cut";
        const auto part = partOf (*piece, c.curve);
        ASSERT_TRUE (part.has_value());
        const uint32_t key = onLeft ? part->key0 : part->key1;
        const int far = indexOfKey (pointsOf (*piece, c.curve), key);
        ASSERT_GE (far, 0);
        const double farBeat = piece->startBeat + pointsOf (*piece, c.curve)[(size_t) far].time * piece->lengthBeats;

        ASSERT_TRUE (raise (w, piece->id, c.curve, far, 11.0f));
        ASSERT_TRUE (raise (uncut, whole.id, c.curve, onLeft ? regionFrom : regionTo, 11.0f));
        const auto raised = stored (w, piece->id);
        const auto wholeRaised = stored (uncut, whole.id);
        ASSERT_EQ (pointsOf (raised, c.curve)[(size_t) far].value, pointsOf (wholeRaised, c.curve)[(size_t) (onLeft ? regionFrom : regionTo)].value)
            << "the same raise";
        // A lane part rides the chord between its own ends, which the cut end holds: the same as
        // the whole's only on the raised end, where a wave its speed ends early never comes. The
        // pitch curve beneath is the same under both.
        const auto& wave = raised.exprLfos.empty() ? raised.pitchLfos.front().generatedPoints : raised.exprLfos.front().generatedPoints;
        ASSERT_FALSE (wave.empty());
        const bool waveReachesTheEnd = std::abs ((onLeft ? wave.front() : wave.back()).time - pointsOf (raised, c.curve)[(size_t) far].time) < 1.0e-9;
        const double inward = onLeft ? 1.0 : -1.0;
        for (const double d : { 0.0, 0.0013, 0.0171, 0.093 })
        {
            if (c.curve != Curve::pitch && (d > 0.0 || ! waveReachesTheEnd))
                break;
            const double beat = farBeat + inward * d;
            EXPECT_NEAR (exactlyPlays (raised, c.curve, beat), exactlyPlays (wholeRaised, c.curve, beat), 1.0e-6) << "at beat " << beat;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, PartsKeepTheirWaveTest, ::testing::ValuesIn (pointersTo (waveCuts)),
                          [] (const ::testing::TestParamInfo<const WaveCut*>& info) { return std::string (info.param->name); });

//==============================================================================
// The curve beneath: the same cuts through a lane LFO, then "Delete LFO" from the region popup of
// each piece gives the notes "Delete LFO" before the cut gives, and a Join of the pieces plays
// the whole's curve.
struct CurveUnderACut
{
    const char* name;
    Curve curve;
    double cutBeat;
    bool alt;
};

const CurveUnderACut curvesUnderACut[] = {
    { "PressureAQuarterIn", Curve::pressure, 5.875, false },
    { "SlideAThirdIn", Curve::slide, 6.0, false },
    { "PanAt057OfACycle", Curve::pan, 7.855, true },
    { "PressureAt057LateInTheRegion", Curve::pressure, 9.355, true },
};

// Every 100th of a beat and the note's two ends, from `from` to `to`.
std::vector<double> beatsOver (double from, double to)
{
    std::vector<double> beats;
    for (double beat = std::ceil (from * 100.0) / 100.0; beat < to; beat += 0.01)
        beats.push_back (beat);
    beats.push_back (from);
    beats.push_back (to);
    return beats;
}

// The whole's curve as the user drew it: the note without its region.
NoteData curveBeneath (NoteData whole)
{
    whole.exprLfos.clear();
    return whole;
}

// The cut tool through the note, and its two pieces (empty when it did not cut).
std::pair<std::optional<NoteData>, std::optional<NoteData>> cutInTwo (EntryWorld& w, const NoteData& whole, const CurveUnderACut& c)
{
    cutDownThrough (w, whole, c.cutBeat, c.alt ? juce::ModifierKeys::altModifier : 0);
    const auto left = noteStartingAt (w, whole.startBeat);
    if (! left.has_value() || left->lengthBeats >= whole.lengthBeats)
        return {};
    return { left, noteStartingAt (w, left->startBeat + left->lengthBeats) };
}

::testing::AssertionResult deleteLfo (EntryWorld& w, int id)
{
    focus (w, id, laneOf (ExpressionKind::pressure));
    const auto note = stored (w, id);
    if (note.exprLfos.size() != 1)
        return ::testing::AssertionFailure() << "the note holds " << note.exprLfos.size() << " regions";
    w.roll->lane.laneKind = laneOf (note.exprLfos.front().type);
    w.rightClick (laneRegionPlace (w, note, 0.5 * (note.exprLfos.front().t0 + note.exprLfos.front().t1)));
    if (! w.choose (3))
        return ::testing::AssertionFailure() << "the region popup offers no Delete LFO";
    drainMessages();
    if (! stored (w, id).exprLfos.empty())
        return ::testing::AssertionFailure() << "the region is still there";
    return ::testing::AssertionSuccess();
}

// The two pieces selected and joined (J): one note, with no region, playing the whole's curve
// beneath its region.
void expectTheJoinPlaysTheCurveBeneath (EntryWorld& w, const NoteData& whole, int left, int right, ExpressionKind kind)
{
    w.select ({ left, right });
    ASSERT_TRUE (w.key ('j'));
    drainMessages();
    ASSERT_EQ (w.store.getNotes().size(), 1u) << "the pieces were joined";
    const auto joined = w.store.getNotes().front();
    EXPECT_TRUE (joined.exprLfos.empty());
    const auto beneath = curveBeneath (whole);
    for (const double beat : beatsOver (whole.startBeat, whole.startBeat + whole.lengthBeats))
        EXPECT_NEAR (joined.expressionAtBeat (kind, beat), beneath.expressionAtBeat (kind, beat), 0.001) << "joined, at beat " << beat;
}

class CurveBeneathAPartTest : public ::testing::TestWithParam<const CurveUnderACut*>
{
protected:
    // The row's note with an LFO of this depth laid on its curve, and the cut through it.
    void layAndCut (EntryWorld& w, double depth)
    {
        const auto& c = *GetParam();
        w.roll->view.horizontalZoom = 4.0f;
        const int id = noteWithCurve (w, c.curve);
        layLfo (w, id, c.curve, depth);
        if (HasFatalFailure())
            return;
        whole = stored (w, id);
        std::tie (left, right) = cutInTwo (w, whole, c);
        ASSERT_TRUE (left.has_value() && right.has_value()) << "the note was cut";
    }

    NoteData whole;
    std::optional<NoteData> left, right;
};

TEST_P (CurveBeneathAPartTest, DeleteLfoOnThePiecesGivesWhatItGivesBeforeTheCut)
{
    const auto& c = *GetParam();
    const auto kind = kindOf (c.curve);

    // Delete LFO before the cut.
    EntryWorld before;
    before.roll->view.horizontalZoom = 4.0f;
    const int first = noteWithCurve (before, c.curve);
    layLfo (before, first, c.curve, 2.5);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE (deleteLfo (before, first));
    const auto [leftOfBare, rightOfBare] = cutInTwo (before, stored (before, first), c);
    ASSERT_TRUE (leftOfBare.has_value() && rightOfBare.has_value()) << "the bare note was cut";

    // And after it.
    EntryWorld w;
    layAndCut (w, 2.5);
    if (HasFatalFailure())
        return;
    ASSERT_EQ (right->startBeat, rightOfBare->startBeat) << "both cut at one beat";
    ASSERT_TRUE (deleteLfo (w, left->id));
    ASSERT_TRUE (deleteLfo (w, right->id));

    const auto beneath = curveBeneath (whole);
    const double cutBeat = right->startBeat;
    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece" : "the right piece");
        const auto piece = stored (w, onLeft ? left->id : right->id);
        EXPECT_TRUE (sameNote (piece, onLeft ? *leftOfBare : *rightOfBare)) << "the note Delete LFO gives before the cut";
        for (const double beat : onLeft ? beatsOver (whole.startBeat, cutBeat) : beatsOver (cutBeat, whole.startBeat + whole.lengthBeats))
            EXPECT_NEAR (piece.expressionAtBeat (kind, beat), beneath.expressionAtBeat (kind, beat), 0.001) << "at beat " << beat;
    }
    expectTheJoinPlaysTheCurveBeneath (w, whole, left->id, right->id, kind);
}

// A Join of the pieces with their parts still on them.
TEST_P (CurveBeneathAPartTest, AJoinOfThePiecesPlaysTheWholesCurve)
{
    EntryWorld w;
    layAndCut (w, 2.5);
    if (HasFatalFailure())
        return;
    expectTheJoinPlaysTheCurveBeneath (w, whole, left->id, right->id, kindOf (GetParam()->curve));
}

// A region of depth 0 plays no wave: each piece plays the whole's curve beneath it, at the instant
// of the cut too, where each piece holds its part's own point stacked on the cut point: the left
// piece's last instant plays what played right before it, the right piece's first instant (its
// note-on) what plays right after.
TEST_P (CurveBeneathAPartTest, ARegionOfDepthZeroPlaysTheWholeEvenAtTheCut)
{
    EntryWorld w;
    layAndCut (w, 0.0);
    if (HasFatalFailure())
        return;
    ASSERT_EQ (whole.exprLfos.size(), 1u);
    ASSERT_EQ (left->exprLfos.size() + right->exprLfos.size(), 2u) << "each piece holds a part of it";
    const auto kind = kindOf (GetParam()->curve);
    const double cutBeat = right->startBeat;
    for (const double beat : beatsOver (whole.startBeat, whole.startBeat + whole.lengthBeats))
    {
        const auto& piece = beat < cutBeat ? *left : *right;
        EXPECT_NEAR (piece.expressionAtBeat (kind, beat), whole.expressionAtBeat (kind, beat), 0.001) << "at beat " << beat;
    }
    EXPECT_NEAR (left->expressionAtBeat (kind, cutBeat), whole.expressionAtBeat (kind, cutBeat), 0.001) << "the left piece's last instant";
}

INSTANTIATE_TEST_SUITE_P (Table, CurveBeneathAPartTest, ::testing::ValuesIn (pointersTo (curvesUnderACut)),
                          [] (const ::testing::TestParamInfo<const CurveUnderACut*>& info) { return std::string (info.param->name); });
} // namespace
