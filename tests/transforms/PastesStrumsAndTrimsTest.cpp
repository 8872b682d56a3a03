#include "tests/transforms/RegionGestures.h"

#include "generators/StrumDialog.h"
#include "tests/support/MpeJsonText.h"
#include "tests/support/StoreEdits.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// What a writer does to a note it says, and nothing is taken for what it is not: a lane paste
// puts in points of its own, never the points it copied; a strum that keeps the notes' ends is a
// trim of their starts; and a trim dragged away and back to where it began leaves the note as it
// was pressed, with no undo step, whatever a resize would have made of its curves.
namespace
{
using namespace entrypoints;

//==============================================================================
// A note with a region on five points (fivePointsWithARegion). A range of the lane is copied and
// pasted over one of the region's ends; the pasted copy of that end's point is a point of its
// own, and the end follows the rule for an end whose point is gone: the nearest point within
// 0.05, else where it was.
struct LanePaste
{
    const char* name;
    double copyFrom, copyTo; // the header range, in note time
    double pasteAt;          // the paste cursor
    bool overTheStart;       // the paste replaces the region's start point, else its end point
};

const LanePaste lanePastes[] = {
    { "OverTheRegionsStartPoint", 0.2, 0.6, 0.0, true },
    { "OverTheRegionsEndPoint", 0.6, 1.0, 0.5, false },
};

// A left click on the lane's header places the paste cursor.
void placePasteCursor (EntryWorld& w, const NoteData& note, double at)
{
    const float y = ExpressionLane::headerBounds (w.roll->lane, w.roll->getWidth(), w.roll->getHeight()).getCentreY();
    const juce::Point<float> p (w.roll->beatToX (note.startBeat + at * note.lengthBeats), y);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    w.roll->pointerDown (pointer (p.x, p.y, left, p));
    w.roll->pointerUp (pointer (p.x, p.y, left, p));
    drainMessages();
}

// Pressure (0, .2), (.25, .35), (.5, .7), (.75, .5), (1, .85) on beats 5..9, with a lane LFO over
// points 1..3 (0.25..0.75).
int fivePointsWithARegion (EntryWorld& w)
{
    w.roll->view.horizontalZoom = 4.0f;
    auto n = makeNote (60, 5.0, 4.0);
    n.pressurePoints = { pt (0.0, 0.2), pt (0.25, 0.35), pt (0.5, 0.7), pt (0.75, 0.5), pt (1.0, 0.85) };
    n.pressureEdited = true;
    const int id = w.add (n);
    addLaneLfo (w, id, 1, 3);
    return id;
}

// No point of `after` within [from, to] is one of `before`'s.
::testing::AssertionResult pointsOfTheirOwn (const PointList& before, const PointList& after, double from, double to)
{
    std::set<uint32_t> keysBefore;
    for (const auto& p : before)
        keysBefore.insert (p.key);
    for (const auto& p : after)
        if (p.time >= from && p.time <= to && keysBefore.count (p.key) != 0)
            return ::testing::AssertionFailure() << "the pasted point at " << p.time << " took over an old point";
    return ::testing::AssertionSuccess();
}

// Where a region's end whose point is gone goes: the nearest point within 0.05 of note time,
// else where it was.
double whereAGoneEndGoes (const PointList& curve, double was)
{
    double wanted = was, nearest = 0.05;
    for (const auto& p : curve)
        if (std::abs (p.time - was) <= nearest)
        {
            nearest = std::abs (p.time - was);
            wanted = p.time;
        }
    return wanted;
}

class LanePasteOverARegionsEnd : public ::testing::TestWithParam<const LanePaste*>
{
};

TEST_P (LanePasteOverARegionsEnd, PutsInPointsOfItsOwn)
{
    const auto& c = *GetParam();
    EntryWorld w;
    const int id = fivePointsWithARegion (w);
    if (HasFatalFailure())
        return;
    const auto placed = stored (w, id);
    ASSERT_EQ (placed.exprLfos.size(), 1u);
    const double endBefore = c.overTheStart ? placed.exprLfos.front().t0 : placed.exprLfos.front().t1;
    const auto document = byId (w.store.getNotes());

    focus (w, id, ExpressionLaneState::pressure);
    pickRange (w, placed, c.copyFrom, c.copyTo);
    const auto& range = w.roll->lane.laneSelection;
    ASSERT_TRUE (range.active);
    const double a = std::min (range.t0, range.t1), b = std::max (range.t0, range.t1);
    ASSERT_LT (a, endBefore);
    ASSERT_GT (b, endBefore) << "the copied range holds the region's end point";
    ASSERT_TRUE (w.key ('c', ctrl));
    placePasteCursor (w, placed, c.pasteAt);
    ASSERT_TRUE (w.roll->lane.lanePasteCursor.set);
    const double e = w.roll->lane.lanePasteCursor.time;
    const double f = std::min (1.0, e + (b - a));
    ASSERT_TRUE (e <= endBefore && endBefore <= f) << "the paste replaces the region's end point";
    ASSERT_TRUE (w.key ('v', ctrl));
    drainMessages();

    const auto pasted = stored (w, id);
    ASSERT_EQ (pasted.exprLfos.size(), 1u);
    EXPECT_TRUE (pointsOfTheirOwn (placed.pressurePoints, pasted.pressurePoints, e, f));

    const auto& region = pasted.exprLfos.front();
    const double end = c.overTheStart ? region.t0 : region.t1;
    EXPECT_NE (end, e + (endBefore - a)) << "the end went to the pasted copy of its point";
    EXPECT_NEAR (end, whereAGoneEndGoes (pasted.pressurePoints, endBefore), 1.0e-9) << "the rule for an end whose point is gone";

    stepHistory (w, false);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "one Ctrl+Z";
}

INSTANTIATE_TEST_SUITE_P (Table, LanePasteOverARegionsEnd, ::testing::ValuesIn (pointersTo (lanePastes)),
                          [] (const ::testing::TestParamInfo<const LanePaste*>& info) { return std::string (info.param->name); });

// Another note's whole curve copied on the lane and pasted over the whole curve of the note, as
// many points as it had: every point the paste wrote is new, so each end of the region follows
// the rule for an end whose point is gone, never a pasted point by its place in the list.
TEST (LanePasteOverAWholeCurve, PutsInPointsOfItsOwnHoweverManyItReplaces)
{
    EntryWorld w;
    const int id = fivePointsWithARegion (w);
    if (HasFatalFailure())
        return;
    auto source = makeNote (62, 0.0, 4.0);
    source.pressurePoints = { pt (0.0, 0.2), pt (0.1875, 0.5), pt (0.5, 0.3), pt (0.8125, 0.9), pt (1.0, 0.4) };
    source.pressureEdited = true;
    const int sourceId = w.add (source);
    const auto placed = stored (w, id);
    ASSERT_EQ (placed.exprLfos.size(), 1u);
    const auto document = byId (w.store.getNotes());

    focus (w, sourceId, ExpressionLaneState::pressure);
    pickRange (w, stored (w, sourceId), 0.0, 1.0);
    ASSERT_TRUE (w.key ('c', ctrl));
    focus (w, id, ExpressionLaneState::pressure);
    pickRange (w, placed, 0.0, 1.0);
    const auto& range = w.roll->lane.laneSelection;
    ASSERT_TRUE (range.active);
    ASSERT_LE (std::min (range.t0, range.t1), 0.0);
    ASSERT_GE (std::max (range.t0, range.t1), 1.0) << "the range holds the whole curve";
    ASSERT_TRUE (w.key ('v', ctrl));
    drainMessages();

    const auto pasted = stored (w, id);
    ASSERT_EQ (pasted.pressurePoints.size(), placed.pressurePoints.size()) << "as many points as before";
    EXPECT_TRUE (pointsOfTheirOwn (placed.pressurePoints, pasted.pressurePoints, 0.0, 1.0));
    ASSERT_EQ (pasted.exprLfos.size(), 1u);
    const auto& region = pasted.exprLfos.front();
    EXPECT_NEAR (region.t0, whereAGoneEndGoes (pasted.pressurePoints, placed.exprLfos.front().t0), 1.0e-9);
    EXPECT_NEAR (region.t1, whereAGoneEndGoes (pasted.pressurePoints, placed.exprLfos.front().t1), 1.0e-9);

    stepHistory (w, false);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "one Ctrl+Z";
}

//==============================================================================
// A 4-beat note of 64 on beats 0..4 whose pressure rises to a point at 0.05, with a lane LFO over
// its points at 0.3 and 0.6 (beats 1.2 and 2.4), those two points then deleted on the lane so
// the region's ends lie on no point; and a plain 60 beside it. A strum of 1 beat, Up, Maintain
// trims the 64's start to beat 1: its region stays at its beats, as the store's own trim of the
// note keeps it.
struct StrumScene
{
    int upper = -1, lower = -1;
};

StrumScene strumScene (EntryWorld& w)
{
    w.roll->view.horizontalZoom = 4.0f;
    StrumScene s;
    auto upper = makeNote (64, 0.0, 4.0);
    upper.pressurePoints = { pt (0.0, 0.1), pt (0.05, 0.6), pt (0.3, 0.5), pt (0.6, 0.7), pt (1.0, 0.4) };
    upper.pressureEdited = true;
    s.upper = w.add (upper);
    s.lower = w.add (makeNote (60, 0.0, 4.0));
    addLaneLfo (w, s.upper, 2, 3);
    focus (w, s.upper, ExpressionLaneState::pressure);
    selectLanePoints (w.roll->lane, w.roll->noteStore, s.upper, { 2, 3 });
    EXPECT_TRUE (w.key (juce::KeyPress::deleteKey));
    drainMessages();
    const auto note = stored (w, s.upper);
    EXPECT_EQ (note.pressurePoints.size(), 3u);
    EXPECT_EQ (note.exprLfos.size(), 1u);
    w.select ({ s.upper, s.lower });
    return s;
}

struct StrumWay
{
    const char* name;
    std::function<void (EntryWorld&)> strum;
};

const StrumWay strumWays[] = {
    { "QuickStrum",
      [] (EntryWorld& w)
      {
          w.roll->strumSettings.amount = 1.0;
          w.roll->strumSettings.direction = strumUp;
          w.roll->strumSettings.keepEnds = true;
          w.roll->strumSettingsStored = true;
          ASSERT_TRUE (w.key ('g'));
          drainMessages();
      } },
    { "StrumDialog",
      [] (EntryWorld& w)
      {
          w.roll->strumSettingsStored = false;
          ASSERT_TRUE (w.key ('g', ctrl));
          drainMessages();
          auto* d = shown<StrumDialog> (w);
          ASSERT_NE (d, nullptr);
          ASSERT_EQ (d->direction, strumUp);
          ASSERT_EQ (d->endMode, strumMaintain);
          d->amountSlider.setValue (1.0, juce::sendNotificationSync);
          drainMessages();
          press (d->applyButton);
          drainMessages();
      } },
};

class StrumThatKeepsTheEnds : public ::testing::TestWithParam<const StrumWay*>
{
};

TEST_P (StrumThatKeepsTheEnds, TrimsAsTheStoreTrims)
{
    EntryWorld trimmedByTheStore;
    const auto reference = strumScene (trimmedByTheStore);
    if (HasFatalFailure())
        return;
    storeedits::trimNote (trimmedByTheStore.store, reference.upper, 1.0, 3.0);
    const auto wanted = stored (trimmedByTheStore, reference.upper);
    ASSERT_EQ (wanted.exprLfos.size(), 1u);
    const auto& kept = wanted.exprLfos.front();
    EXPECT_NEAR (wanted.startBeat + kept.t0 * wanted.lengthBeats, 1.2, 1.0e-9) << "the store's trim keeps the region's beats";
    EXPECT_NEAR (wanted.startBeat + kept.t1 * wanted.lengthBeats, 2.4, 1.0e-9);

    EntryWorld w;
    const auto s = strumScene (w);
    if (HasFatalFailure())
        return;
    const auto document = byId (w.store.getNotes());
    GetParam()->strum (w);
    if (HasFatalFailure())
        return;
    const auto strummed = stored (w, s.upper);
    ASSERT_EQ (strummed.startBeat, 1.0) << "the upper note's start moved a beat";
    ASSERT_EQ (strummed.lengthBeats, 3.0) << "its end stayed";
    EXPECT_TRUE (sameLfoRegions (strummed, wanted)) << "the region at the store's trim's beats";
    EXPECT_TRUE (sameNote (strummed, wanted)) << "the note as the store trims it";

    stepHistory (w, false);
    EXPECT_TRUE (sameNotes (byId (w.store.getNotes()), document)) << "one Ctrl+Z";
}

INSTANTIATE_TEST_SUITE_P (Table, StrumThatKeepsTheEnds, ::testing::ValuesIn (pointersTo (strumWays)),
                          [] (const ::testing::TestParamInfo<const StrumWay*>& info) { return std::string (info.param->name); });

//==============================================================================
// Trims dragged away and back. On the triplet grid (chosen from the tools popup), notes whose
// start and length lie on it, with a lane LFO over two of their pressure points; each edge is
// dragged a beat out and back onto its own grid beat, or, free of the grid (Alt), back to where
// it was pressed. The note comes back as pressed, bit for bit, and no undo step is left. So does
// a note whose pressure curve was read from a file without its edited flag, a curve a resize
// would put back to its default: an MPE file gives its points without "prEd" (dropped onto the
// roll), a saved document holds such a curve with a region on it (reopened as a host restores
// its project).
enum class MadeBy
{
    theLane,
    anMpeFileDrop,
    aSavedDocument
};

struct OutAndBack
{
    const char* name;
    double start, length;
    bool fromStart;
    bool backToThePress; // with Alt, back to the press; else onto the edge's own grid beat
    MadeBy madeBy = MadeBy::theLane;
};

const OutAndBack outAndBacks[] = {
    { "OneThirdAtBeat1_End", 1.0, 1.0 / 3.0, false, false },
    { "OneThirdAtBeat1_Start", 1.0, 1.0 / 3.0, true, false },
    { "TwoThirdsAtFourThirds_End", 4.0 / 3.0, 2.0 / 3.0, false, false },
    { "TwoThirdsAtFourThirds_Start", 4.0 / 3.0, 2.0 / 3.0, true, false },
    { "FiveThirdsAtSevenThirds_End", 7.0 / 3.0, 5.0 / 3.0, false, false },
    { "FiveThirdsAtSevenThirds_Start", 7.0 / 3.0, 5.0 / 3.0, true, false },
    { "OneThirdAtBeat1_EndFreeBackToThePress", 1.0, 1.0 / 3.0, false, true },
    { "OneThirdAtBeat1_StartFreeBackToThePress", 1.0, 1.0 / 3.0, true, true },
    { "MpeFile_End", 4.0 / 3.0, 2.0 / 3.0, false, false, MadeBy::anMpeFileDrop },
    { "MpeFile_Start", 4.0 / 3.0, 2.0 / 3.0, true, false, MadeBy::anMpeFileDrop },
    { "MpeFile_EndFreeBackToThePress", 4.0 / 3.0, 2.0 / 3.0, false, true, MadeBy::anMpeFileDrop },
    { "SavedDocument_End", 4.0 / 3.0, 2.0 / 3.0, false, false, MadeBy::aSavedDocument },
    { "SavedDocument_Start", 4.0 / 3.0, 2.0 / 3.0, true, false, MadeBy::aSavedDocument },
    { "SavedDocument_StartFreeBackToThePress", 4.0 / 3.0, 2.0 / 3.0, true, true, MadeBy::aSavedDocument },
    // Far along the timeline a note's start plus its length and the grid's beat differ by more.
    { "MpeFileAtBeat10000_End", 10000.0 + 1.0 / 3.0, 4.0 / 3.0, false, false, MadeBy::anMpeFileDrop },
    { "MpeFileAtBeat10000_Start", 10000.0 + 1.0 / 3.0, 4.0 / 3.0, true, false, MadeBy::anMpeFileDrop },
    { "MpeFileAtBeat10000TwoThirds_End", 10000.0 + 2.0 / 3.0, 4.0 / 3.0, false, false, MadeBy::anMpeFileDrop },
};

// The row's note in the document, made as the row says; its id, -1 when none came in.
int noteToTrim (EntryWorld& w, const OutAndBack& c)
{
    auto n = makeNote (60, c.start, c.length);
    n.pressurePoints = { pt (0.0, 0.3), pt (0.4, 0.6), pt (0.7, 0.5), pt (1.0, 0.8) };
    n.pressureEdited = c.madeBy == MadeBy::theLane;
    if (c.madeBy == MadeBy::theLane)
    {
        const int id = w.add (n);
        addLaneLfo (w, id, 1, 2);
        return id;
    }
    if (c.madeBy == MadeBy::anMpeFileDrop)
    {
        const auto file = juce::File::createTempFile (".mpe");
        file.replaceWithText (juce::String (notesToMpeJsonText ({ n }, {})));
        w.roll->filesDropped ({ file.getFullPathName() }, 400, 200);
        file.deleteFile();
    }
    else
    {
        n.exprLfos = { pressureRegionOver (n.pressurePoints, 1, 2) };
        DocumentWorld writer;
        writer.add (n);
        juce::MemoryBlock block;
        writer.processor.getStateInformation (block);
        w.processor.setStateInformation (block.getData(), (int) block.getSize());
    }
    drainMessages();
    w.roll->syncNotesFromModel();
    const auto notes = w.store.getNotes();
    return notes.size() == 1 ? notes.front().id : -1;
}

class TrimOutAndBack : public ::testing::TestWithParam<const OutAndBack*>
{
};

TEST_P (TrimOutAndBack, GivesTheNoteAsPressed)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    ASSERT_TRUE (tripletGridChosen (w));

    const int id = noteToTrim (w, c);
    if (HasFatalFailure())
        return;
    ASSERT_GE (id, 0) << "the note came in";
    const auto pressed = stored (w, id);
    ASSERT_EQ (pressed.pressureEdited, c.madeBy == MadeBy::theLane);
    ASSERT_EQ (pressed.pressurePoints.size(), 4u);
    ASSERT_EQ (pressed.exprLfos.size(), c.madeBy == MadeBy::anMpeFileDrop ? 0u : 1u);
    const auto depth = w.store.undoDepth();

    focus (w, id, ExpressionLaneState::pressure);
    w.roll->view.scrollBeat = (float) std::max (0.0, std::floor (c.start) - 2.0); // the note in view
    const auto from = edgeOf (w, pressed, c.fromStart);
    const double edgeBeat = c.fromStart ? c.start : c.start + c.length;
    const float far = w.roll->beatToX (c.fromStart ? edgeBeat - 1.0 : edgeBeat + 1.0);
    const float back = c.backToThePress ? from.x : w.roll->beatToX (edgeBeat);
    for (const int moves : { 1, 4 })
    {
        SCOPED_TRACE (moves);
        outAndBack (w, from, far, back, c.backToThePress ? juce::ModifierKeys::altModifier : 0, moves);
        EXPECT_TRUE (sameNote (stored (w, id), pressed)) << "the note as pressed, every curve and region too";
        EXPECT_EQ (w.store.undoDepth(), depth) << "no undo step";
    }

    // The control: the same edge dragged out and released there changes the note, in one step
    // that gives it back.
    outAndBack (w, from, far, far, c.backToThePress ? juce::ModifierKeys::altModifier : 0, 1);
    EXPECT_FALSE (sameNote (stored (w, id), pressed));
    ASSERT_EQ (w.store.undoDepth(), depth + 1);
    stepHistory (w, false);
    EXPECT_TRUE (sameNote (stored (w, id), pressed)) << "one Ctrl+Z";
}

INSTANTIATE_TEST_SUITE_P (Table, TrimOutAndBack, ::testing::ValuesIn (pointersTo (outAndBacks)),
                          [] (const ::testing::TestParamInfo<const OutAndBack*>& info) { return std::string (info.param->name); });

// A bent note whose pitch curve ends at 0.75: its end edge dragged out and back in 30 moves each
// way leaves it as pressed, with no end point added and no undo step; released away from where
// it began, it gets its end point at the pitch it ends on, in the trim's one step.
TEST (TrimOutAndBack, ABentNoteGetsNoEndPointUnlessItsLengthChanged)
{
    for (const bool longer : { true, false })
    {
        SCOPED_TRACE (longer ? "lengthened" : "shortened");
        EntryWorld w;
        w.roll->view.horizontalZoom = 4.0f;
        auto n = makeNote (60, 5.0, 4.0);
        n.pitchPoints = { pt (0.0, 0.0), pt (0.5, 1.0), pt (0.75, 1.0) };
        const int id = w.add (n);
        const auto pressed = stored (w, id);
        const auto depth = w.store.undoDepth();
        focus (w, id, ExpressionLaneState::pressure);
        // Past its curve's last point a press on the bent note takes its end.
        const auto from = placeOnNote (w, pressed, 0.9);
        const float far = w.roll->beatToX (longer ? 10.0 : 8.25);

        outAndBack (w, from, far, from.x, 0, 30);
        EXPECT_TRUE (sameNote (stored (w, id), pressed)) << "out and back";
        EXPECT_EQ (w.store.undoDepth(), depth);

        outAndBack (w, from, far, far, 0, 30);
        const auto trimmed = stored (w, id);
        EXPECT_NE (trimmed.lengthBeats, pressed.lengthBeats);
        ASSERT_FALSE (trimmed.pitchPoints.empty());
        EXPECT_EQ (trimmed.pitchPoints.back().time, 1.0) << "the end point";
        EXPECT_EQ (w.store.undoDepth(), depth + 1);
    }
}
} // namespace
