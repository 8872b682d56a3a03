#include "tests/transforms/EdgeByItsPointGesture.h"

#include "engine/SavedState.h"

#include <cmath>

// A lane part's end at the cut of its wave lies on its own point or on none, and the index a
// document keeps for it (its anchor) says the same. Two ways an anchor could name the user's point
// standing at that time with another value, each kept apart from the other:
//   - an edge moved in through the part's other end, after the edge moved out past its cut end
//     took its own point away: the document as a host saves it then names no such point;
//   - a document read back that names such a point (as a build before this rule saved it): the
//     end still lies on no point, and "Edit LFO..." applied as it opens plays what the part played.
// All through the roll: a cut with Alt, edges moved by the pitch curve's first and last points
// (the pencil with Alt and Ctrl), the host's save and load, the lane's region popup.
namespace
{
using namespace entrypoints;
using namespace edgegesture;


// A note on beats 1..13, its lane region over its points 1..6 (beats 3.64..10.36) cut with Alt at
// beat 7.855, off the region's middle and off the points.
const OutThenIn parts[] = {
    { "SlideRightPiece", Curve::slide, true, 7.2913, 11.0371 },
    { "PressureLeftPiece", Curve::pressure, false, 8.6137, 4.1189 },
};

// The part of the piece the cut left, its end at the cut taken off its own point by the edge moved
// out past it: the piece's id and the end (0 its start, 1 its end).
struct OffItsPoint
{
    int id = -1;
    int cutEnd = 0;
};

OffItsPoint cutAndMovedOutPastTheCut (EntryWorld& w, const OutThenIn& c)
{
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 1.0, 12.0);
    n.pitchPoints = handled ({ { 0.0, 0.0 }, { 0.23, 1.1 }, { 0.52, 2.3 }, { 0.77, 1.4 }, { 1.0, 0.0 } }, 30.0);
    n.expressionPoints (kindOf (c.curve)) =
        handled ({ { 0.0, 0.31 }, { 0.22, 0.44 }, { 0.31, 0.57 }, { 0.47, 0.46 }, { 0.58, 0.64 }, { 0.78, 0.51 }, { 0.87, 0.59 }, { 1.0, 0.43 } }, 2.0);
    n.expressionEdited (kindOf (c.curve)) = true;
    const int whole = w.add (n);
    layLfo (w, whole, c.curve, 1, 6, { 2.3, 2.7 });
    cutDownThrough (w, 7.855, w.roll->noteToY (n.noteNumber + 4) - 15.0f, w.roll->noteToY (n.noteNumber) + w.roll->getRowHeight() + 15.0f,
                    altHeld);
    OffItsPoint part;
    for (const auto& piece : w.store.getNotes())
        if ((piece.startBeat > 2.0) == c.rightPiece)
            part.id = piece.id;
    part.cutEnd = c.rightPiece ? 0 : 1;
    if (part.id >= 0)
        moveEdgeByItsPoint (w, part.id, c.rightPiece, c.outTo);
    return part;
}

// The index of the user's point standing at the part's cut end with another value than the end's.
int pointBesideTheEnd (const NoteData& piece, Curve c, int cutEnd)
{
    const auto& r = piece.exprLfos.front();
    const double t = cutEnd == 0 ? r.t0 : r.t1, v = cutEnd == 0 ? r.v0 : r.v1;
    const auto& curve = pointsOf (piece, c);
    for (int i = 0; i < (int) curve.size(); ++i)
        if (curve[(size_t) i].time == t && std::abs (curve[(size_t) i].value - v) > 0.01)
            return i;
    return -1;
}

// Every end of the note's lane regions that names a point, by key or by index, lies on it: its
// time and its value.
::testing::AssertionResult endsOnTheirPoints (const NoteData& note)
{
    for (const auto& r : note.exprLfos)
    {
        const auto& curve = note.expressionPoints (r.type);
        for (const auto& [key, anchor, t, v] : { std::tuple { r.pointKey0, r.anchorIndex0, r.t0, r.v0 }, std::tuple { r.pointKey1, r.anchorIndex1, r.t1, r.v1 } })
        {
            const int byKey = key == 0 ? -2 : indexOfKey (curve, key);
            for (const int i : { byKey, (int) anchor })
            {
                if (i == -2 || (i == anchor && anchor < 0))
                    continue;
                if (i < 0 || i >= (int) curve.size() || curve[(size_t) i].time != t || curve[(size_t) i].value != v)
                    return ::testing::AssertionFailure()
                           << "a region's end at " << t << " holding " << v << " names " << (i == byKey ? "by key" : "by index") << " the point "
                           << (i < 0 || i >= (int) curve.size() ? std::string ("of no curve") : "holding " + std::to_string (curve[(size_t) i].value));
            }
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

// The notes as the host's save keeps them, read back as a document holds them.
NoteList savedNotes (EntryWorld& w)
{
    juce::MemoryBlock block;
    w.processor.getStateInformation (block);
    const auto state = SavedState::parseStateBlock (block.getData(), block.getSize());
    return state != nullptr ? state->notes : NoteList {};
}

class APartsCutEnd : public ::testing::TestWithParam<const OutThenIn*>
{
};

TEST_P (APartsCutEnd, MovedInThroughTheOtherEndIsSavedOnNoPointOfAnotherValue)
{
    const auto& c = *GetParam();
    EntryWorld w;
    const auto part = cutAndMovedOutPastTheCut (w, c);
    ASSERT_GE (part.id, 0) << "the note was cut";
    const auto out = stored (w, part.id);
    ASSERT_EQ (out.exprLfos.size(), 1u);
    ASSERT_TRUE (endCutsItsWave (out.exprLfos.front(), part.cutEnd)) << "a part at the cut";
    ASSERT_GE (pointBesideTheEnd (out, c.curve, part.cutEnd), 0) << "the user's point of another value stands at the part's cut end";

    // In through the part's other end: the edge cuts the part there, and the end at the old cut
    // stays where it was.
    moveEdgeByItsPoint (w, part.id, ! c.rightPiece, c.inTo);
    const auto in = stored (w, part.id);
    ASSERT_NEAR (c.rightPiece ? in.startBeat + in.lengthBeats : in.startBeat, c.inTo, 0.01) << "the edge went in";
    ASSERT_EQ (in.exprLfos.size(), 1u);
    ASSERT_TRUE (endCutsItsWave (in.exprLfos.front(), 1 - part.cutEnd)) << "the edge cut the part";
    ASSERT_GE (pointBesideTheEnd (in, c.curve, part.cutEnd), 0);
    EXPECT_TRUE (endsOnTheirPoints (in));

    // The document as the host keeps it says the same.
    bool found = false;
    for (const auto& n : savedNotes (w))
        if (std::abs (n.startBeat - in.startBeat) < 1.0e-9 && ! n.exprLfos.empty())
        {
            found = true;
            EXPECT_TRUE (endsOnTheirPoints (n)) << "as saved";
        }
    EXPECT_TRUE (found) << "the piece is in the saved document";
}

TEST_P (APartsCutEnd, ReadBackNamingAPointOfAnotherValueLiesOnNoneAndEditLfoPlaysAsBefore)
{
    const auto& c = *GetParam();
    EntryWorld w;
    const auto part = cutAndMovedOutPastTheCut (w, c);
    ASSERT_GE (part.id, 0) << "the note was cut";
    const auto out = stored (w, part.id);
    ASSERT_EQ (out.exprLfos.size(), 1u);
    ASSERT_TRUE (endCutsItsWave (out.exprLfos.front(), part.cutEnd)) << "a part at the cut";
    const int beside = pointBesideTheEnd (out, c.curve, part.cutEnd);
    ASSERT_GE (beside, 0) << "the user's point of another value stands at the part's cut end";

    // The host's state, its part's cut end anchored on the point beside it, read back.
    juce::MemoryBlock block;
    w.processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    int anchored = 0;
    if (auto* notes = xml->getChildByName ("Notes"))
        for (auto* note : notes->getChildIterator())
            if (std::abs (note->getDoubleAttribute ("start") - out.startBeat) < 1.0e-9)
                for (auto* region : note->getChildWithTagNameIterator ("ExprLFO"))
                {
                    region->setAttribute (part.cutEnd == 0 ? "ai0" : "ai1", beside);
                    ++anchored;
                }
    ASSERT_EQ (anchored, 1) << "the piece's part in the saved state";
    juce::MemoryBlock anchoredState;
    juce::AudioProcessor::copyXmlToBinary (*xml, anchoredState);
    w.processor.setStateInformation (anchoredState.getData(), (int) anchoredState.getSize());
    drainMessages();
    w.roll->syncNotesFromModel();

    int id = -1;
    for (const auto& n : w.store.getNotes())
        if (std::abs (n.startBeat - out.startBeat) < 1.0e-9 && ! n.exprLfos.empty())
            id = n.id;
    ASSERT_GE (id, 0) << "the piece read back";
    const auto read = stored (w, id);
    EXPECT_TRUE (playsTheSame (out, read, c.curve)) << "read back";
    const auto& end = read.exprLfos.front();
    EXPECT_EQ (part.cutEnd == 0 ? end.pointKey0 : end.pointKey1, 0u) << "the part's cut end lies on no point";

    ASSERT_TRUE (editLfoUnchanged (w, id, c.curve));
    const auto edited = stored (w, id);
    EXPECT_TRUE (playsTheSame (read, edited, c.curve)) << "Edit LFO... applied as it opens";
}

INSTANTIATE_TEST_SUITE_P (Table, APartsCutEnd, ::testing::ValuesIn (pointersTo (parts)),
                          [] (const ::testing::TestParamInfo<const OutThenIn*>& row) { return std::string (row.param->name); });
} // namespace
