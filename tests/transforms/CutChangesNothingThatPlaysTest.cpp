#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteEquality.h"
#include "engine/NoteStoreEditing.h"
#include "engine/WaveParts.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// A cut changes nothing that plays, and a region laid again from what it keeps plays what it
// played: a bent curve is divided exactly where the cut lies, a part laid again beside a turn of
// the curve (a drag of its far point away and back, "Edit LFO..." applied as it opens, a save and
// load) plays its piece of the whole's wave, a part's far end moved never moves it at its cut end
// nor against the drag, a part's own point goes with it, and a reversed region laid again stays
// reversed. All through the roll's gestures, at values off the special points of each curve.
namespace
{
using namespace entrypoints;

constexpr int alt = altHeld;

// Two readings of one bend agree within this: the evaluators solve a bend's time within 1e-4 of
// its segment, each reading on its own, and the bends here rise a few semitones over a segment.
constexpr double pitchTolerance = 0.001;
constexpr double laneTolerance = 0.001;

double toleranceFor (Curve c) { return c == Curve::pitch ? pitchTolerance : laneTolerance; }

// The beats to compare two notes at over [from, to]: every 100th of a beat, and right beside `at`.
std::vector<double> beatsAround (double from, double to, double at)
{
    std::vector<double> beats;
    for (double beat = std::ceil (from * 100.0) / 100.0; beat < to; beat += 0.01)
        beats.push_back (beat);
    for (const double d : { 0.0, 1.0e-6, 0.001, 0.01, 0.05 })
        for (const double b : { at - d, at + d })
            if (b >= from && b <= to)
                beats.push_back (b);
    return beats;
}

// The note of the store starting at `beat` within rounding.
NoteData noteAt (const EntryWorld& w, double beat)
{
    const auto n = noteStartingAt (w, beat);
    EXPECT_TRUE (n.has_value()) << "a note starts at " << beat;
    return n.value_or (NoteData {});
}

// The cut tool with Alt down through `beat` across the note's row and the curve above it; the
// two pieces (the left one starting where the note did).
std::pair<NoteData, NoteData> altCut (EntryWorld& w, const NoteData& whole, double beat)
{
    const float row = w.roll->noteToY (whole.noteNumber);
    cutDownThrough (w, beat, w.roll->noteToY (whole.noteNumber + 4) - 15.0f, row + w.roll->getRowHeight() + 15.0f, alt);
    const auto left = noteAt (w, whole.startBeat);
    EXPECT_LT (left.lengthBeats, whole.lengthBeats) << "the note was cut";
    return { left, noteAt (w, left.startBeat + left.lengthBeats) };
}

// The beats the whole's regions on the curve end at: a region that ends mid-cycle jumps back to the
// curve beneath there, and a drag of its end point away and back leaves it a hair off where it was.
std::vector<double> regionEndsOf (const NoteData& whole, Curve c)
{
    std::vector<double> ends;
    const auto add = [&] (double t0, double t1)
    {
        for (const double t : { t0, t1 })
            ends.push_back (whole.startBeat + whole.lengthBeats * t);
    };
    for (const auto& r : whole.pitchLfos)
        if (c == Curve::pitch)
            add (r.t0, r.t1);
    for (const auto& r : whole.exprLfos)
        if (c != Curve::pitch && r.type == kindOf (c))
            add (r.t0, r.t1);
    return ends;
}

// Each piece plays what the whole played on its side of the cut (the left piece at the cut's very
// instant too), but right at the whole's region ends.
void expectPiecesPlayTheWhole (const NoteData& whole, const NoteData& left, const NoteData& right, Curve c, const char* after)
{
    const double cut = right.startBeat;
    const auto ends = regionEndsOf (whole, c);
    for (const double beat : beatsAround (whole.startBeat, whole.startBeat + whole.lengthBeats, cut))
    {
        if (std::any_of (ends.begin(), ends.end(), [beat] (double end) { return std::abs (beat - end) < 1.0e-4; }))
            continue;
        const auto& piece = beat < cut ? left : right;
        EXPECT_NEAR (plays (piece, c, beat), plays (whole, c, beat), toleranceFor (c)) << after << ", at beat " << beat;
    }
    EXPECT_NEAR (plays (left, c, cut), plays (whole, c, cut), toleranceFor (c)) << after << ", the left piece's last instant";
}

// A point of the piece dragged `pixels` up and back to where it was pressed in `moves` moves each
// way, and released there.
void awayAndBack (EntryWorld& w, int id, Curve c, int index, float pixels, int mods, int moves)
{
    focus (w, id, laneFor (c));
    const auto piece = stored (w, id);
    outAndBackVertically (w, placeOf (w, piece, c, index), pixels, mods, moves);
}

// The index of the point a piece's part ends on away from the cut.
int farPointOf (const NoteData& piece, Curve c, bool leftPiece)
{
    const auto part = partOf (piece, c);
    return part.has_value() ? indexOfKey (pointsOf (piece, c), leftPiece ? part->key0 : part->key1) : -1;
}

//==============================================================================
// A bent curve with no region, cut at odd fractions of its length: a glide 0 -> 2 -> 0 semitones
// drawn with handles (out 0.15/1.5 at its start, level handles of 0.15 at its top, in -0.15/1.5
// at its end), and the same shape on the lanes.
PointList glide (double low, double high, double rise)
{
    return { pt (0.0, low, 0.0, 0.0, 0.15, rise), pt (0.5, high, -0.15, 0.0, 0.15, 0.0), pt (1.0, low, -0.15, rise, 0.0, 0.0) };
}

struct BentCut
{
    const char* name;
    Curve curve;
    double fraction;
};

const BentCut bentCuts[] = {
    { "PitchAt013", Curve::pitch, 0.13 },    { "PitchAt029", Curve::pitch, 0.29 },       { "PitchAt037", Curve::pitch, 0.37 },
    { "PitchAt061", Curve::pitch, 0.61 },    { "PitchAt083", Curve::pitch, 0.83 },       { "PressureAt013", Curve::pressure, 0.13 },
    { "SlideAt061", Curve::slide, 0.61 },    { "PanAt083", Curve::pan, 0.83 },
};

class ABentCurveCut : public ::testing::TestWithParam<const BentCut*>
{
};

TEST_P (ABentCurveCut, PlaysWhatTheWholePlayed)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, c.curve, 1.0, 12.0, c.curve == Curve::pitch ? glide (0.0, 2.0, 1.5) : glide (0.2, 0.8, 0.3));
    const auto whole = stored (w, id);
    const auto [left, right] = altCut (w, whole, 1.0 + 12.0 * c.fraction);
    if (HasFailure())
        return;
    expectPiecesPlayTheWhole (whole, left, right, c.curve, "the cut");
}

INSTANTIATE_TEST_SUITE_P (Table, ABentCurveCut, ::testing::ValuesIn (pointersTo (bentCuts)),
                          [] (const ::testing::TestParamInfo<const BentCut*>& info) { return std::string (info.param->name); });

//==============================================================================
// A bend whose handles reach past each other in time, as the roll's handle drag lets a user draw
// it: on a note on beats 1..13, from note time .2 (1 semitone) to .7 (-2), out-handle .47/.3 on the
// first point and in-handle -.46/-.8 on the second; the same shape on the pressure lane (.7 to .25).
// And handles longer than their segment, each the other way, so the bend's time stands still in
// its middle (at beat 6.391, where it stands upright: off the beats compared at), cut there too,
// zoomed in, within the cut's reach of that middle (the point the division adds there stays). Cut
// with Alt off the grid, each half plays what the whole played: read to the last digit, and as the
// evaluators play it, within what their own solve of a bend this steep may be off by (but right
// beside where the time stands still, where that solve stops before it closes in).
PointList crossingHandles (Curve c)
{
    if (c == Curve::pitch)
        return { pt (0.2, 1.0, 0.0, 0.0, 0.47, 0.3), pt (0.7, -2.0, -0.46, -0.8, 0.0, 0.0) };
    return { pt (0.2, 0.7, 0.0, 0.0, 0.47, 0.1), pt (0.7, 0.25, -0.46, -0.15, 0.0, 0.0) };
}

PointList handlesPastTheirSegment (Curve c)
{
    if (c == Curve::pitch)
        return { pt (0.0, 0.0), pt (0.1513, 0.5, -0.05, 0.0, 0.81, -0.4), pt (0.7471, 2.5, -0.9, 1.3, 0.0, 0.0), pt (1.0, 1.0) };
    return { pt (0.0, 0.5), pt (0.1513, 0.3, -0.05, 0.0, 0.81, -0.1), pt (0.7471, 0.8, -0.9, 0.15, 0.0, 0.0), pt (1.0, 0.6) };
}

struct ReachingHandlesCut
{
    const char* name;
    Curve curve;
    PointList (*shape) (Curve);
    double beat;
    double standsStillAt; // the beat where the bend's time stands still, 0 for none
    float zoom = 4.0f;
};

const ReachingHandlesCut reachingHandlesCuts[] = {
    { "PitchHandlesPastEachOther", Curve::pitch, crossingHandles, 6.23, 0.0 },
    { "PressureHandlesPastEachOther", Curve::pressure, crossingHandles, 6.23, 0.0 },
    { "PitchHandlesPastTheirSegment", Curve::pitch, handlesPastTheirSegment, 5.37, 6.391 },
    { "SlideHandlesPastTheirSegment", Curve::slide, handlesPastTheirSegment, 8.61, 6.391 },
    { "PitchBesideWhereItsTimeStandsStill", Curve::pitch, handlesPastTheirSegment, 6.396, 6.391, 16.0f },
};

class ABendWithReachingHandlesCut : public ::testing::TestWithParam<const ReachingHandlesCut*>
{
};

TEST_P (ABendWithReachingHandlesCut, PlaysWhatTheWholePlayed)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, c.curve, 1.0, 12.0, c.shape (c.curve));
    const auto whole = stored (w, id);
    w.roll->view.horizontalZoom = c.zoom;
    w.roll->view.scrollBeat = (float) std::floor (c.beat - 2.0);
    const auto [left, right] = altCut (w, whole, c.beat);
    if (HasFailure())
        return;
    ASSERT_NEAR (right.startBeat, c.beat, 0.04 / c.zoom) << "cut where the tool went down";
    const double cut = right.startBeat;
    for (const double beat : beatsAround (whole.startBeat, whole.startBeat + whole.lengthBeats, cut))
    {
        const auto& half = beat < cut ? left : right;
        EXPECT_NEAR (exactlyPlays (half, c.curve, beat), exactlyPlays (whole, c.curve, beat), 1.0e-9) << "at beat " << beat;
        // As the evaluators read them, each solving the bend's time within 1e-4 of its segment (at
        // most 7.2 beats here): within what the whole plays over that much time either side.
        const double solve = 1.0e-4 * 7.2;
        const double spread = std::abs (exactlyPlays (whole, c.curve, beat + solve) - exactlyPlays (whole, c.curve, beat - solve));
        if (std::abs (beat - c.standsStillAt) > 0.01)
            EXPECT_NEAR (plays (half, c.curve, beat), plays (whole, c.curve, beat), spread + 1.0e-9) << "as played, at beat " << beat;
    }
    EXPECT_NEAR (exactlyPlays (left, c.curve, cut), exactlyPlays (whole, c.curve, cut), 1.0e-9) << "the left half's last instant";
}

INSTANTIATE_TEST_SUITE_P (Table, ABendWithReachingHandlesCut, ::testing::ValuesIn (pointersTo (reachingHandlesCuts)),
                          [] (const ::testing::TestParamInfo<const ReachingHandlesCut*>& info) { return std::string (info.param->name); });

//==============================================================================
// A pitch LFO over a curve whose every point has handles (in -0.02/-0.6, out 0.02/+0.6, the sign
// alternating point to point), cut with Alt off its special points; then the part's far point
// dragged away and back with Alt and Ctrl, "Edit LFO..." applied as it opens, the host's save and
// load and the same drag. Each piece plays what the whole played, at every step.
PointList handledPitchCurve()
{
    const double times[] = { 0.0, 0.25, 0.3, 0.35, 0.5, 0.65, 0.7, 0.75, 1.0 };
    const double values[] = { 0.0, 1.0, 1.6, 1.9, 2.5, 2.2, 1.8, 1.5, 0.0 };
    PointList curve;
    for (size_t i = 0; i < std::size (times); ++i)
    {
        const double sign = i % 2 == 0 ? 1.0 : -1.0;
        curve.push_back (pt (times[i], values[i], -0.02, -0.6 * sign, 0.02, 0.6 * sign));
    }
    return curve;
}

class APitchPartOnABentCurve : public ::testing::TestWithParam<double>
{
};

TEST_P (APitchPartOnABentCurve, PlaysTheWholeThroughEveryEditThatLaysItAgain)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, handledPitchCurve());
    layLfo (w, id, Curve::pitch, 1, 7, { 0.8, 3.7 });
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    ASSERT_EQ (whole.pitchLfos.size(), 1u);
    auto [leftAtCut, rightAtCut] = altCut (w, whole, GetParam());
    if (HasFailure())
        return;
    NoteData left = leftAtCut, right = rightAtCut;
    expectPiecesPlayTheWhole (whole, left, right, Curve::pitch, "the cut");

    const auto again = [&] (const char* after)
    {
        left = noteAt (w, whole.startBeat);
        right = noteAt (w, left.startBeat + left.lengthBeats);
        expectPiecesPlayTheWhole (whole, left, right, Curve::pitch, after);
    };
    for (const bool onLeft : { true, false })
    {
        const auto& piece = onLeft ? left : right;
        awayAndBack (w, piece.id, Curve::pitch, farPointOf (piece, Curve::pitch, onLeft), 20.0f, alt | ctrlHeld, 3);
    }
    again ("the far points dragged away and back");
    for (const int piece : { left.id, right.id })
        ASSERT_TRUE (editLfoUnchanged (w, piece, Curve::pitch));
    again ("Edit LFO... applied as it opens");
    saveAndLoad (w);
    again ("the save and load");
    for (const bool onLeft : { true, false })
    {
        const auto& piece = onLeft ? left : right;
        awayAndBack (w, piece.id, Curve::pitch, farPointOf (piece, Curve::pitch, onLeft), 20.0f, alt | ctrlHeld, 1);
    }
    again ("the save and load, then the far points dragged away and back");
}

INSTANTIATE_TEST_SUITE_P (Beats, APitchPartOnABentCurve, ::testing::Values (5.74, 7.13, 9.71));

//==============================================================================
// A pitch part laid again beside a turn of the curve: points at beats 1 (0), 3.4 (.5), 5 (1),
// 6.97 (1.6), 7.5 (.2), 11.2 (.8) and 13 (0), an LFO of 2.7 cycles over 3.4..11.2; cut with Alt
// just before the turn, on the peak itself (a point, on the grid), and with the wave's points far
// apart (0.6 cycles). A part turned perpendicular (which only a document can set) too.
const PointList turningCurve { pt (0.0, 0.0), pt (2.4 / 12.0, 0.5), pt (4.0 / 12.0, 1.0), pt (5.97 / 12.0, 1.6),
                               pt (6.5 / 12.0, 0.2), pt (10.2 / 12.0, 0.8), pt (1.0, 0.0) };

struct TurnCut
{
    const char* name;
    double beat;
    int mods;
    double cycles;
    bool perpendicular;
};

const TurnCut turnCuts[] = {
    { "BeforeTheTurn", 6.93, alt, 2.7, false },
    { "OnThePeak", 6.97, alt, 2.7, false },
    { "OnAPointOnTheGrid", 5.0, 0, 2.7, false },
    { "WavePointsFarApart", 6.93, alt, 0.6, false },
    { "Perpendicular", 6.93, alt, 2.7, true },
    { "PerpendicularWavePointsFarApart", 8.31, alt, 0.6, true },
};

class APitchPartBesideATurn : public ::testing::TestWithParam<const TurnCut*>
{
};

TEST_P (APitchPartBesideATurn, PlaysItsPieceOfTheWaveWhenLaidAgain)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, turningCurve);
    layLfo (w, id, Curve::pitch, 1, 5, { 0.7, c.cycles });
    if (HasFatalFailure())
        return;
    if (c.perpendicular)
    {
        // A document's region, turned across its line: laid from its settings, as a load lays it.
        auto note = stored (w, id);
        ASSERT_EQ (note.pitchLfos.size(), 1u);
        note.pitchLfos.front().perp = true;
        note.pitchLfos.front().generatedPoints = laidAgain (note, note.pitchLfos.front());
        w.store.updateNote (id, note);
        drainMessages();
    }
    const auto whole = stored (w, id);
    const float row = w.roll->noteToY (whole.noteNumber);
    cutDownThrough (w, c.beat, w.roll->noteToY (whole.noteNumber + 4) - 15.0f, row + w.roll->getRowHeight() + 15.0f, c.mods);
    auto left = noteAt (w, 1.0);
    auto right = noteAt (w, left.startBeat + left.lengthBeats);
    ASSERT_NE (left.id, right.id);
    expectPiecesPlayTheWhole (whole, left, right, Curve::pitch, "the cut");

    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece's far point" : "the right piece's far point");
        const auto& piece = onLeft ? left : right;
        awayAndBack (w, piece.id, Curve::pitch, farPointOf (piece, Curve::pitch, onLeft), 16.0f, alt | ctrlHeld, 2);
        left = noteAt (w, 1.0);
        right = noteAt (w, left.startBeat + left.lengthBeats);
        expectPiecesPlayTheWhole (whole, left, right, Curve::pitch, "the far point dragged away and back");
    }
}

INSTANTIATE_TEST_SUITE_P (Table, APitchPartBesideATurn, ::testing::ValuesIn (pointersTo (turnCuts)),
                          [] (const ::testing::TestParamInfo<const TurnCut*>& info) { return std::string (info.param->name); });

//==============================================================================
// A part's far end moved (dragged 16 pixels up with Alt) changes what it plays only as far as its
// own line changes: nothing at its cut end, and nowhere against the drag. Pressure (.3, .42, .55,
// .47, .63, .52, .58, .45 over beats 1..13) with an LFO of 2.7 cycles over points 1..6, cut in the
// flat part of its last partial cycle and mid-wave; slide with 3.3 cycles.
const PointList stepwiseLane { pt (0.0, 0.3), pt (0.2, 0.42), pt (0.29, 0.55), pt (0.46, 0.47), pt (0.57, 0.63), pt (0.71, 0.52),
                               pt (0.85, 0.58), pt (1.0, 0.45) };

// A note on beats 1..13 with the turning pitch curve or the stepwise lane, and an LFO of these
// cycles laid over points 1 and `to` (depth 0.7 semitone, 2.3 on a lane).
int noteWithAnLfo (EntryWorld& w, Curve c, int to, double cycles, bool speedRising = false)
{
    const int id = noteWithPoints (w, c, 1.0, 12.0, c == Curve::pitch ? turningCurve : stepwiseLane);
    layLfo (w, id, c, 1, to, { c == Curve::pitch ? 0.7 : 2.3, cycles, speedRising });
    return id;
}

struct FarEndMove
{
    const char* name;
    Curve curve;
    double cycles;
    double cutBeat;
};

const FarEndMove farEndMoves[] = {
    { "PressureInTheFlatLastCycle", Curve::pressure, 2.7, 10.888 },
    { "SlideInTheFlatLastCycle", Curve::slide, 3.3, 11.145 },
    { "PressureMidWave", Curve::pressure, 2.7, 7.31 },
    { "SlideMidWave", Curve::slide, 3.3, 5.27 },
};

class AFarEndMoved : public ::testing::TestWithParam<const FarEndMove*>
{
};

TEST_P (AFarEndMoved, MovesThePartOnlyAsItsOwnLineMoves)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, c.curve, 1.0, 12.0, stepwiseLane);
    layLfo (w, id, c.curve, 1, 6, { 2.3, c.cycles });
    if (HasFatalFailure())
        return;
    const auto [left, right] = altCut (w, stored (w, id), c.cutBeat);
    if (HasFailure())
        return;
    const auto kind = kindOf (c.curve);

    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece" : "the right piece");
        const auto before = stored (w, onLeft ? left.id : right.id);
        const auto part = *partOf (before, c.curve);
        const int far = farPointOf (before, c.curve, onLeft);
        ASSERT_GE (far, 0);
        ASSERT_TRUE (raise (w, before.id, c.curve, far, 16.0f, alt));
        const auto after = stored (w, before.id);
        const double rise = pointsOf (after, c.curve)[(size_t) far].value - pointsOf (before, c.curve)[(size_t) far].value;
        ASSERT_GT (rise, 0.0);

        const double cutEnd = onLeft ? part.t1 : part.t0;
        const double farEnd = onLeft ? part.t0 : part.t1;
        // Not at the far end itself, which the drag may leave a hair off where it was: a region ends
        // mid-cycle on a jump back to the curve beneath.
        for (int k = 0; k < 200; ++k)
        {
            const double t = cutEnd + (farEnd - cutEnd) * k / 200.0;
            const double beat = before.startBeat + before.lengthBeats * t;
            const double moved = after.expressionAtBeat (kind, beat) - before.expressionAtBeat (kind, beat);
            // The straight line under the part turns about its cut end.
            const double lineMoved = rise * (t - cutEnd) / (farEnd - cutEnd);
            EXPECT_GE (moved, -laneTolerance) << "never against the drag, at note time " << t;
            EXPECT_LE (moved, lineMoved + 0.02) << "no farther than its line, at note time " << t;
        }
        EXPECT_NEAR (after.expressionAtBeat (kind, before.startBeat + before.lengthBeats * cutEnd),
                     before.expressionAtBeat (kind, before.startBeat + before.lengthBeats * cutEnd), laneTolerance)
            << "at its cut end";
        w.key ('z', ctrl);
        drainMessages();
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AFarEndMoved, ::testing::ValuesIn (pointersTo (farEndMoves)),
                          [] (const ::testing::TestParamInfo<const FarEndMove*>& info) { return std::string (info.param->name); });

//==============================================================================
// A part's own point (the one its end at the cut lies on, at the piece's edge beside the cut
// point) goes with its part or when it leaves the edge, and never sounds.
class OwnPointsTest : public ::testing::Test
{
protected:
    // The stepwise pressure curve with an LFO over points 1..6, cut with Alt at 7.31.
    void SetUp() override
    {
        w.roll->view.horizontalZoom = 4.0f;
        const int id = noteWithAnLfo (w, Curve::pressure, 6, 2.7);
        if (HasFatalFailure())
            return;
        whole = stored (w, id);
        std::tie (left, right) = altCut (w, whole, 7.31);
    }

    // The points of a piece's pressure curve at its edge by the cut.
    static std::vector<PitchPoint> atTheCut (const NoteData& piece, bool onLeft)
    {
        std::vector<PitchPoint> points;
        for (const auto& p : piece.pressurePoints)
            if (p.time == (onLeft ? 1.0 : 0.0))
                points.push_back (p);
        return points;
    }

    EntryWorld w;
    NoteData whole, left, right;
};

TEST_F (OwnPointsTest, EachPieceHoldsOneBesideItsCutPoint)
{
    ASSERT_EQ (atTheCut (left, true).size(), 2u);
    ASSERT_EQ (atTheCut (right, false).size(), 2u);
    EXPECT_EQ (ownPointsOf (left).size(), 1u);
    EXPECT_EQ (ownPointsOf (right).size(), 1u);
}

// A trim that takes the edge past the cut: the own point leaves the edge and goes, so the stretch
// the trim adds plays the curve's own value there, and the part plays on as it did.
TEST_F (OwnPointsTest, GoesWhenATrimTakesItOffTheEdge)
{
    for (const bool onLeft : { true, false })
    {
        SCOPED_TRACE (onLeft ? "the left piece's end trimmed later" : "the right piece's start trimmed earlier");
        const auto before = stored (w, onLeft ? left.id : right.id);
        focus (w, before.id, ExpressionLaneState::pressure);
        const auto from = edgeOf (w, before, ! onLeft);
        const double edgeBeat = onLeft ? before.startBeat + before.lengthBeats : before.startBeat;
        const float far = w.roll->beatToX (onLeft ? edgeBeat + 0.5 : edgeBeat - 0.5);
        outAndBack (w, from, far, far, 0, 3);
        const auto after = stored (w, before.id);
        ASSERT_NE (after.lengthBeats, before.lengthBeats) << "the trim took";
        EXPECT_TRUE (ownPointsOf (after).empty());
        EXPECT_EQ (after.pressurePoints.size(), before.pressurePoints.size() - 1) << "the own point went";

        const double cutValue = atTheCut (before, onLeft)[onLeft ? 0 : 1].value;
        const double outside = onLeft ? edgeBeat + 0.25 : edgeBeat - 0.25;
        EXPECT_NEAR (after.pressureAtBeat (outside), cutValue, laneTolerance) << "the stretch the trim added plays the curve";
        const auto& part = after.exprLfos.front();
        for (int k = 0; k <= 50; ++k)
        {
            const double beat = after.startBeat + after.lengthBeats * (part.t0 + (part.t1 - part.t0) * k / 50.0);
            EXPECT_NEAR (after.pressureAtBeat (beat), before.pressureAtBeat (beat), laneTolerance) << "the part, at beat " << beat;
        }
        w.key ('z', ctrl);
        drainMessages();
    }
}

// The cut point dragged inward, then "Delete LFO": the own point goes too, and the curve holds
// the dragged point's value to the edge.
TEST_F (OwnPointsTest, GoesWithItsPartAfterTheCutPointWasDragged)
{
    focus (w, left.id, ExpressionLaneState::pressure);
    const auto piece = stored (w, left.id);
    int cutPoint = -1;
    for (int i = 0; i < (int) piece.pressurePoints.size() && cutPoint < 0; ++i)
        if (piece.pressurePoints[(size_t) i].time == 1.0)
            cutPoint = i;
    ASSERT_GE (cutPoint, 0);
    const auto at = placeOf (w, piece, Curve::pressure, cutPoint);
    leftDrag (w, at, at - juce::Point<float> (pixelsFor (w, 0.4), 0.0f), alt);
    const auto dragged = stored (w, left.id);
    ASSERT_EQ (atTheCut (dragged, true).size(), 1u) << "the cut point left the edge";

    w.rightClick (laneRegionPlace (w, dragged, 0.5 * (dragged.exprLfos.front().t0 + dragged.exprLfos.front().t1)));
    ASSERT_TRUE (w.choose (3)) << "Delete LFO";
    drainMessages();
    const auto bare = stored (w, left.id);
    EXPECT_TRUE (bare.exprLfos.empty());
    EXPECT_TRUE (atTheCut (bare, true).empty()) << "no point is left at the edge";
    const auto& last = bare.pressurePoints.back();
    EXPECT_NEAR (bare.pressureAtBeat (bare.startBeat + bare.lengthBeats), last.value, laneTolerance) << "held to the edge";
}

// Another LFO laid over the part from the lane: the part goes, and its own point with it.
TEST_F (OwnPointsTest, GoesWhenAnotherLfoIsLaidOverItsPart)
{
    const auto piece = stored (w, right.id);
    // From the cut point (index 1, beside the own point at index 0) to the next point but one.
    layLfo (w, right.id, Curve::pressure, 1, 3, { 1.5, 2.0 });
    if (HasFatalFailure())
        return;
    const auto after = stored (w, right.id);
    ASSERT_EQ (after.exprLfos.size(), 1u);
    EXPECT_FALSE (isPartOfAWave (ExpressionLfo::asLfoRegion (after.exprLfos.front()))) << "the new LFO replaced the part";
    EXPECT_EQ (atTheCut (after, false).size(), 1u) << "the own point went";
    EXPECT_EQ (after.pressurePoints.size(), piece.pressurePoints.size() - 1);
    EXPECT_TRUE (regionsOnTheirPoints (after, ExpressionKind::pressure));
}

// A Join of the pieces holds none of their own points: only the curve the user drew.
TEST_F (OwnPointsTest, AJoinHoldsNoneOfThem)
{
    w.select ({ left.id, right.id });
    ASSERT_TRUE (w.key ('j'));
    drainMessages();
    ASSERT_EQ (w.store.getNotes().size(), 1u);
    const auto joined = w.store.getNotes().front();
    const double junction = (right.startBeat - joined.startBeat) / joined.lengthBeats;
    int atJunction = 0;
    for (const auto& p : joined.pressurePoints)
        atJunction += std::abs (p.time - junction) < 1.0e-9 ? 1 : 0;
    EXPECT_EQ (atJunction, 2) << "the two cut points, no own point";
}

//==============================================================================
// A reversed region laid again (from what it keeps, "Edit LFO..." applied as it opens, after a save
// and load) plays the wave Reverse gave it: with a partial last cycle, with a rising speed, on the pitch
// curve, and a part of a cut.
struct ReversedRegion
{
    const char* name;
    Curve curve;
    double cycles;
    bool speedRising;
    double cutBeat; // 0: never cut
};

const ReversedRegion reversedRegions[] = {
    { "PartialLastCycle", Curve::pressure, 2.7, false, 0.0 },
    { "RisingSpeed", Curve::slide, 2.7, true, 0.0 },
    { "Pitch", Curve::pitch, 2.7, false, 0.0 },
    { "APartOfACut", Curve::pressure, 3.3, false, 7.31 },
    { "APitchPartOfACut", Curve::pitch, 3.3, false, 6.37 },
};

class AReversedRegion : public ::testing::TestWithParam<const ReversedRegion*>
{
};

TEST_P (AReversedRegion, StaysReversedWhenLaidAgain)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int partner = w.add (makeNote (72, 13.0, 1.0));
    const int id = noteWithAnLfo (w, c.curve, 5, c.cycles, c.speedRising);
    if (HasFatalFailure())
        return;
    int target = id;
    if (c.cutBeat > 0.0)
        target = altCut (w, stored (w, id), c.cutBeat).second.id;
    const auto forwards = stored (w, target);
    const double lo = forwards.startBeat, hi = stored (w, partner).startBeat + stored (w, partner).lengthBeats;
    ASSERT_TRUE (reverseNotesOnTheRoll (w, target, partner));
    const auto reversed = stored (w, target);
    ASSERT_TRUE (partOf (reversed, c.curve).has_value());

    // It plays what it played, backwards (a partial last cycle held at its start now), read to the
    // last digit; not right at its region's ends, where a wave ending mid-cycle jumps to the curve.
    const auto part0 = *partOf (forwards, c.curve);
    for (int k = 0; k <= 400; ++k)
    {
        const double beat = forwards.startBeat + forwards.lengthBeats * k / 400.0;
        const double t = k / 400.0;
        if (std::abs (t - part0.t0) < 1.0e-6 || std::abs (t - part0.t1) < 1.0e-6)
            continue;
        EXPECT_NEAR (exactlyPlays (reversed, c.curve, lo + hi - beat), exactlyPlays (forwards, c.curve, beat), toleranceFor (c.curve)) << "reversed, at beat " << beat;
    }

    const auto expectPlaysAsReversed = [&] (const char* after)
    {
        const auto now = stored (w, target);
        for (int k = 0; k <= 400; ++k)
        {
            const double beat = reversed.startBeat + reversed.lengthBeats * k / 400.0;
            EXPECT_NEAR (plays (now, c.curve, beat), plays (reversed, c.curve, beat), toleranceFor (c.curve)) << after << ", at beat " << beat;
        }
    };
    // Laid again from what it keeps, it plays what Reverse made of it.
    const auto regionPlays = [&] (const auto& region)
    {
        const auto again = laidAgain (reversed, region);
        for (int k = 0; k <= 400; ++k)
        {
            const double t = region.t0 + (region.t1 - region.t0) * k / 400.0;
            const auto read = [&c] (const PointList& points, double at)
            { return c.curve == Curve::pitch ? evaluatePitchCurve (points, at) : evaluateExpressionCurve (points, at); };
            EXPECT_NEAR (read (again, t), read (region.generatedPoints, t), toleranceFor (c.curve)) << "laid again, at note time " << t;
        }
    };
    if (c.curve == Curve::pitch)
        regionPlays (reversed.pitchLfos.front());
    else
        regionPlays (reversed.exprLfos.front());
    ASSERT_TRUE (editLfoUnchanged (w, target, c.curve));
    expectPlaysAsReversed ("Edit LFO... applied as it opens");
    saveAndLoad (w);
    target = noteAt (w, reversed.startBeat).id;
    ASSERT_TRUE (editLfoUnchanged (w, target, c.curve));
    expectPlaysAsReversed ("the save and load, then Edit LFO... applied as it opens");
}

INSTANTIATE_TEST_SUITE_P (Table, AReversedRegion, ::testing::ValuesIn (pointersTo (reversedRegions)),
                          [] (const ::testing::TestParamInfo<const ReversedRegion*>& info) { return std::string (info.param->name); });

//==============================================================================
// A cut within the reach of a point (which goes to neither piece) or of a region's end (which goes
// to the cut with it, its wave cut short or held to it): each piece's region laid again ("Edit
// LFO..." applied as it opens) plays what the cut left it. Regions over beats 3.4..11.2 (points 1
// and 5); the cut 0.004 beat beside one of their points, well within the reach (0.012 beat).
struct ReachCut
{
    const char* name;
    Curve curve;
    double beat;
};

const ReachCut reachCuts[] = {
    { "PitchBesideAPointUnderAPart", Curve::pitch, 6.966 },
    { "PitchJustBeforeARegionsEnd", Curve::pitch, 11.196 },
    { "PressureJustBeforeARegionsEnd", Curve::pressure, 11.196 },
    { "PressureJustAfterARegionsEnd", Curve::pressure, 11.204 },
    { "PressureJustBeforeARegionsStart", Curve::pressure, 3.396 },
    { "PressureJustAfterARegionsStart", Curve::pressure, 3.404 },
};

class ACutWithinTheReach : public ::testing::TestWithParam<const ReachCut*>
{
};

TEST_P (ACutWithinTheReach, LeavesPartsThatPlayTheSameWhenLaidAgain)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithAnLfo (w, c.curve, c.curve == Curve::pitch ? 5 : 6, 2.7);
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    // Zoomed in on the cut, so the Alt cut lands within the reach.
    w.roll->view.horizontalZoom = 16.0f;
    w.roll->view.scrollBeat = (float) std::floor (c.beat - 2.0);
    const auto [left, right] = altCut (w, whole, c.beat);
    w.roll->view.horizontalZoom = 4.0f;
    w.roll->view.scrollBeat = 0.0f;
    if (HasFailure())
        return;
    const auto& curve = pointsOf (whole, c.curve);
    const double at = (right.startBeat - whole.startBeat) / whole.lengthBeats;
    ASSERT_TRUE (std::any_of (curve.begin(), curve.end(), [at] (const PitchPoint& p) { return std::abs (p.time - at) < 0.001; }))
        << "the cut lies within the reach of a point, at note time " << at;

    for (const auto* piece : { &left, &right })
    {
        // A piece holding a sliver of the region (a few pixels) gives it no body to press.
        const auto part = partOf (*piece, c.curve);
        if (! part.has_value() || (part->t1 - part->t0) * piece->lengthBeats * w.roll->getPixelsPerBeat() < 24.0)
            continue;
        SCOPED_TRACE (piece == &left ? "the left piece" : "the right piece");
        ASSERT_TRUE (editLfoUnchanged (w, piece->id, c.curve));
        const auto again = stored (w, piece->id);
        for (int k = 0; k <= 600; ++k)
        {
            const double beat = piece->startBeat + piece->lengthBeats * k / 600.0;
            EXPECT_NEAR (exactlyPlays (again, c.curve, beat), exactlyPlays (*piece, c.curve, beat), toleranceFor (c.curve)) << "at beat " << beat;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ACutWithinTheReach, ::testing::ValuesIn (pointersTo (reachCuts)),
                          [] (const ::testing::TestParamInfo<const ReachCut*>& info) { return std::string (info.param->name); });

//==============================================================================
// A part of a part: a second cut through a piece's part, and each of the three pieces plays the
// whole's wave through "Edit LFO..." applied as it opens.
TEST (APartOfAPart, PlaysItsPieceOfTheFirstWholeWhenLaidAgain)
{
    for (const auto c : { Curve::pressure, Curve::pitch })
    {
        SCOPED_TRACE (c == Curve::pitch ? "pitch" : "pressure");
        EntryWorld w;
        w.roll->view.horizontalZoom = 4.0f;
        const int id = noteWithPoints (w, c, 1.0, 12.0, c == Curve::pitch ? handledPitchCurve() : stepwiseLane);
        layLfo (w, id, c, 1, 6, { c == Curve::pitch ? 0.8 : 2.3, 3.3 });
        if (HasFatalFailure())
            return;
        const auto whole = stored (w, id);
        const auto [left, right] = altCut (w, whole, 5.37);
        const auto [middle, last] = altCut (w, right, 7.91);
        if (HasFailure())
            return;
        for (const auto* piece : { &left, &middle, &last })
            ASSERT_TRUE (editLfoUnchanged (w, piece->id, c));
        auto beats = beatsAround (whole.startBeat, whole.startBeat + whole.lengthBeats, 5.37);
        for (const double b : beatsAround (7.8, 8.0, 7.91))
            beats.push_back (b);
        for (const double beat : beats)
        {
            const auto& piece = beat < middle.startBeat ? left : beat < last.startBeat ? middle : last;
            EXPECT_NEAR (plays (stored (w, piece.id), c, beat), plays (whole, c, beat), toleranceFor (c)) << "at beat " << beat;
        }
    }
}

// A part whose line moved (its far point raised, so the wave beside its cut end now leans from
// what it plays there to where the moved line carries it), cut again between its cut end and its
// wave's next point: each piece laid again plays what the second cut left it.
TEST (APartCutAgainBesideItsCutEnd, PlaysTheSameWhenLaidAgain)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithAnLfo (w, Curve::pressure, 6, 2.7);
    if (HasFatalFailure())
        return;
    // Points 1 and 6 lie at beats 3.4 and 11.2: the wave's points lie 0.722 beat apart, one at 7.733.
    const auto first = altCut (w, stored (w, id), 7.31);
    const auto piece = first.second;
    const int far = farPointOf (piece, Curve::pressure, false);
    ASSERT_GE (far, 0);
    ASSERT_TRUE (raise (w, piece.id, Curve::pressure, far, 30.0f, alt));
    w.roll->view.horizontalZoom = 16.0f;
    w.roll->view.scrollBeat = 6.0f;
    const auto second = altCut (w, stored (w, piece.id), 7.52);
    w.roll->view.horizontalZoom = 4.0f;
    w.roll->view.scrollBeat = 0.0f;
    if (HasFailure())
        return;
    for (const auto* cut : { &second.first, &second.second })
    {
        SCOPED_TRACE (cut == &second.first ? "the piece between the cuts" : "the piece after the second cut");
        ASSERT_TRUE (editLfoUnchanged (w, cut->id, Curve::pressure));
        const auto again = stored (w, cut->id);
        for (int k = 0; k <= 600; ++k)
        {
            const double beat = cut->startBeat + cut->lengthBeats * k / 600.0;
            EXPECT_NEAR (exactreading::expressionAtBeat (again, ExpressionKind::pressure, beat),
                         exactreading::expressionAtBeat (*cut, ExpressionKind::pressure, beat), laneTolerance)
                << "at beat " << beat;
        }
    }
}

// "Edit LFO..." on a part reads the speed of its whole wave.
TEST (APartsSpeedReadout, IsTheWholeWavesRate)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithAnLfo (w, Curve::pressure, 6, 2.7);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE (openEditLfo (w, id, Curve::pressure));
    const auto wholeRate = shown<LFODialog> (w)->speedLabel.getText();
    press (shown<LFODialog> (w)->cancelButton);
    drainMessages();
    const auto [left, right] = altCut (w, stored (w, id), 7.31);
    for (const auto* piece : { &left, &right })
    {
        ASSERT_TRUE (openEditLfo (w, piece->id, Curve::pressure));
        EXPECT_EQ (shown<LFODialog> (w)->speedLabel.getText(), wholeRate);
        press (shown<LFODialog> (w)->cancelButton);
        drainMessages();
    }
}

// The quick LFO stamps the last LFO's settings as a whole wave of its own, even when that LFO was
// a part's.
TEST (TheQuickLfoAfterAPart, LaysAWholeWave)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, handledPitchCurve());
    const int other = noteWithPoints (w, Curve::pitch, 14.0, 12.0, handledPitchCurve());
    layLfo (w, id, Curve::pitch, 1, 7, { 0.8, 3.7 });
    if (HasFatalFailure())
        return;
    const auto [left, right] = altCut (w, stored (w, id), 5.74);
    ASSERT_TRUE (editLfoUnchanged (w, right.id, Curve::pitch));
    ASSERT_TRUE (isPartOfAWave (w.roll->lastLfoSettings)) << "the last LFO was a part's";

    focus (w, other, ExpressionLaneState::pressure);
    selectPitchPoints (w.roll->selection, w.roll->noteStore, { { other, 1 }, { other, 7 } });
    ASSERT_TRUE (w.key ('l'));
    drainMessages();
    const auto stamped = stored (w, other);
    ASSERT_EQ (stamped.pitchLfos.size(), 1u);
    const auto& r = stamped.pitchLfos.front();
    EXPECT_FALSE (isPartOfAWave (r));
    EXPECT_TRUE (r.waveBase.empty());
    EXPECT_EQ (r.waveNoteScale, 1.0);
    // What the same settings laid as a new region play.
    auto fresh = r;
    fresh.generatedPoints.clear();
    for (int k = 0; k <= 200; ++k)
    {
        const double t = r.t0 + (r.t1 - r.t0) * k / 200.0;
        EXPECT_NEAR (evaluatePitchCurve (r.generatedPoints, t), evaluatePitchCurve (laidAgain (stamped, fresh), t), 1e-12);
    }
}

//==============================================================================
// What a part keeps of its whole tells two notes apart.
TEST (WhatAPartKeeps, TellsNotesApart)
{
    NoteData a = makeNote (60, 0.0, 1.0);
    PitchLfoRegion r;
    r.generatedPoints = { pt (0.0, 0.0), pt (1.0, 1.0) };
    a.pitchLfos = { r };
    ExprLfoRegion e;
    a.exprLfos = { e };
    const std::function<void (NoteData&)> changes[] = {
        [] (NoteData& n) { n.pitchLfos[0].waveBefore = 0.25; },
        [] (NoteData& n) { n.pitchLfos[0].waveAfter = 0.25; },
        [] (NoteData& n) { n.pitchLfos[0].waveBase = { pt (0.0, 1.0) }; },
        [] (NoteData& n) { n.pitchLfos[0].waveNoteScale = 2.0; },
        [] (NoteData& n) { n.pitchLfos[0].waveAtStart = 0.25; },
        [] (NoteData& n) { n.pitchLfos[0].waveAtEnd = -0.25; },
        [] (NoteData& n) { n.pitchLfos[0].reversed = true; },
        [] (NoteData& n) { n.exprLfos[0].waveBefore = 0.25; },
        [] (NoteData& n) { n.exprLfos[0].waveBase = { pt (0.0, 1.0) }; },
        [] (NoteData& n) { n.exprLfos[0].waveNoteScale = 0.5; },
        [] (NoteData& n) { n.exprLfos[0].waveAtEnd = 0.125; },
        [] (NoteData& n) { n.exprLfos[0].reversed = true; },
    };
    for (size_t i = 0; i < std::size (changes); ++i)
    {
        auto b = a;
        changes[i] (b);
        EXPECT_FALSE (Exactly::same (a, b)) << "change " << i;
        EXPECT_TRUE (Exactly::same (b, b)) << "change " << i;
    }
}

} // namespace
