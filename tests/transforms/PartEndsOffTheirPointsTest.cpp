#include "tests/transforms/EdgeByItsPointGesture.h"

#include <cmath>

// A lane part's end at the cut of its wave lies on its own point or on none. An edge moved out by
// the pitch curve's point past that end takes the own point away (inside the note it would be
// heard): the end stays where it was, on no point, keeping its value, beside the cut point the
// user's curve holds there with another. A later edge moved in by the other pitch point through
// the part's other end leaves that end so: it never takes the cut point beside it, and "Edit
// LFO..." applied as it opens plays what the part played. All through the pencil on the roll, Alt
// and Ctrl held so the point goes where the pointer goes.
namespace
{
using namespace entrypoints;
using namespace edgegesture;


// A note on beats 1..13, its lane region over beats 3.4..11.2 cut with Alt at beat 7.855.
const OutThenIn outThenIns[] = {
    { "PressureRightPiece", Curve::pressure, true, 7.3177, 10.4131 },
    { "PanLeftPiece", Curve::pan, false, 8.4219, 3.8123 },
};

// Every end of the note's lane regions that names a point lies on it: its time and its value.
::testing::AssertionResult endsOnTheirPoints (const NoteData& note)
{
    for (const auto& r : note.exprLfos)
    {
        const auto& curve = note.expressionPoints (r.type);
        for (const auto& [key, t, v] : { std::tuple { r.pointKey0, r.t0, r.v0 }, std::tuple { r.pointKey1, r.t1, r.v1 } })
        {
            if (key == 0)
                continue;
            const int i = indexOfKey (curve, key);
            if (i < 0 || curve[(size_t) i].time != t || curve[(size_t) i].value != v)
                return ::testing::AssertionFailure() << "a region's end at " << t << " holding " << v << " names the point "
                                                     << (i < 0 ? std::string ("of no curve") : "holding " + std::to_string (curve[(size_t) i].value));
        }
    }
    return ::testing::AssertionSuccess();
}

// `after` plays on the curve what `before` played, over the whole note, sampled off its points.
::testing::AssertionResult playsTheSame (const NoteData& before, const NoteData& after, Curve c)
{
    const double from = before.startBeat, to = before.startBeat + before.lengthBeats;
    for (int k = 0; k <= 400; ++k)
    {
        const double beat = from + (to - from) * (k + 0.31) / 401.0;
        const double was = exactlyPlays (before, c, beat), now = exactlyPlays (after, c, beat);
        if (! (std::abs (now - was) <= laneTolerance))
            return ::testing::AssertionFailure() << "plays " << now << " at beat " << beat << ", where it played " << was;
    }
    return ::testing::AssertionSuccess();
}

class APartsEndOffItsPoint : public ::testing::TestWithParam<const OutThenIn*>
{
};

TEST_P (APartsEndOffItsPoint, StaysOnNoPointThroughAnEdgeMovedInAndEditLfoPlaysAsBefore)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 1.0, 12.0);
    n.pitchPoints = handled ({ { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.5 }, { 0.75, 1.5 }, { 1.0, 0.0 } }, 30.0);
    n.expressionPoints (kindOf (c.curve)) =
        handled ({ { 0.0, 0.3 }, { 0.2, 0.42 }, { 0.29, 0.55 }, { 0.46, 0.47 }, { 0.57, 0.63 }, { 0.71, 0.52 }, { 0.85, 0.58 }, { 1.0, 0.45 } }, 2.0);
    n.expressionEdited (kindOf (c.curve)) = true;
    const int whole = w.add (n);
    layLfo (w, whole, c.curve, 1, 6, { 2.3, 2.7 });
    if (HasFatalFailure())
        return;
    cutDownThrough (w, 7.855, w.roll->noteToY (n.noteNumber + 4) - 15.0f, w.roll->noteToY (n.noteNumber) + w.roll->getRowHeight() + 15.0f,
                    altHeld);
    int id = -1;
    for (const auto& piece : w.store.getNotes())
        if ((piece.startBeat > 2.0) == c.rightPiece)
            id = piece.id;
    ASSERT_GE (id, 0) << "the note was cut";
    const auto cut = stored (w, id);
    ASSERT_EQ (cut.exprLfos.size(), 1u);
    const int cutEnd = c.rightPiece ? 0 : 1;
    ASSERT_TRUE (endCutsItsWave (cut.exprLfos.front(), cutEnd)) << "a part at the cut";

    // Out past the part's end at the cut: that end keeps its beat and value, on no point, beside
    // the cut point of the user's curve holding another value.
    moveEdgeByItsPoint (w, id, c.rightPiece, c.outTo);
    const auto out = stored (w, id);
    ASSERT_NEAR (c.rightPiece ? out.startBeat : out.startBeat + out.lengthBeats, c.outTo, 0.01) << "the edge went out";
    ASSERT_EQ (out.exprLfos.size(), 1u);
    const auto& offPoint = out.exprLfos.front();
    const double endTime = cutEnd == 0 ? offPoint.t0 : offPoint.t1, endValue = cutEnd == 0 ? offPoint.v0 : offPoint.v1;
    ASSERT_NEAR (beatOf (out, endTime), 7.855, 1.0e-6) << "the part's end kept its beat";
    const auto& curve = pointsOf (out, c.curve);
    const auto beside = std::find_if (curve.begin(), curve.end(), [endTime] (const PitchPoint& p) { return p.time == endTime; });
    ASSERT_NE (beside, curve.end()) << "the cut point stands at the part's end";
    ASSERT_GT (std::abs (beside->value - endValue), 0.01) << "the cut point holds another value than the part's end";
    EXPECT_TRUE (endsOnTheirPoints (out));

    // In through the part's other end: the part is cut there, its end at the old cut untouched.
    moveEdgeByItsPoint (w, id, ! c.rightPiece, c.inTo);
    const auto in = stored (w, id);
    ASSERT_NEAR (c.rightPiece ? in.startBeat + in.lengthBeats : in.startBeat, c.inTo, 0.01) << "the edge went in";
    ASSERT_EQ (in.exprLfos.size(), 1u);
    ASSERT_TRUE (endCutsItsWave (in.exprLfos.front(), 1 - cutEnd)) << "the edge cut the part";
    EXPECT_TRUE (endsOnTheirPoints (in));
    EXPECT_EQ (cutEnd == 0 ? in.exprLfos.front().v0 : in.exprLfos.front().v1, endValue) << "the end kept its value";

    // Laid again from what it keeps, it plays what it played, out to the note's edges.
    ASSERT_TRUE (editLfoUnchanged (w, id, c.curve));
    const auto edited = stored (w, id);
    EXPECT_TRUE (endsOnTheirPoints (edited));
    EXPECT_TRUE (playsTheSame (in, edited, c.curve));
}

INSTANTIATE_TEST_SUITE_P (Table, APartsEndOffItsPoint, ::testing::ValuesIn (pointersTo (outThenIns)),
                          [] (const ::testing::TestParamInfo<const OutThenIn*>& row) { return std::string (row.param->name); });
} // namespace
