#include "tests/transforms/WavePartGestures.h"

#include "generators/LFODialog.h"
#include "tests/support/SelectedPoints.h"

#include <initializer_list>

// The points a user chose stay the chosen points through a trim that drops points before them:
// a start taken in with Alt drops the points before the new start and puts one of its own there,
// so every point after it stands at another index. Ctrl+L and Apply, or Delete in the lane, then
// act on the chosen points, as they do when the same points are chosen after the trim.
namespace
{
using namespace entrypoints;

// Seven points off any pattern on a note on beats 1..9: at beats 1.56, 2.04, 3.32, 4.76, 6.28,
// 7.64 and 9. The points at 4.76 and 6.28 are chosen; the trim drops the three before 3.61.
constexpr double pointTimes[] = { 0.07, 0.13, 0.29, 0.47, 0.66, 0.83, 1.0 };
constexpr double chosenFrom = 4.76, chosenTo = 6.28;
constexpr double trimTo = 3.61;

int sevenPointNote (EntryWorld& w, Curve c, std::initializer_list<double> values)
{
    w.roll->view.horizontalZoom = 4.0f;
    PointList curve;
    auto value = values.begin();
    for (const double t : pointTimes)
        curve.push_back (pt (t, *value++));
    return noteWithPoints (w, c, 1.0, 8.0, curve);
}

int bentNote (EntryWorld& w) { return sevenPointNote (w, Curve::pitch, { 0.31, 0.56, 0.38, 1.61, 0.42, 3.55, 0.5 }); }
int pressureNote (EntryWorld& w) { return sevenPointNote (w, Curve::pressure, { 0.31, 0.56, 0.38, 0.61, 0.42, 0.55, 0.5 }); }

// The indices of the curve's points at these beats of the note.
std::set<int> pointsAtBeats (const NoteData& note, const PointList& curve, std::initializer_list<double> beats)
{
    std::set<int> found;
    for (int i = 0; i < (int) curve.size(); ++i)
        for (const double beat : beats)
            if (std::abs (note.startBeat + note.lengthBeats * curve[(size_t) i].time - beat) < 1.0e-9)
                found.insert (i);
    return found;
}

// The note's start taken in to `toBeat` with Alt, the selection left as it is.
void trimStartWithAlt (EntryWorld& w, int id, double toBeat)
{
    const auto from = placeOnNote (w, stored (w, id), 0.0) + juce::Point<float> (1.0f, 0.0f);
    leftDrag (w, from, { w.roll->beatToX (toBeat), from.y }, altHeld, 3);
    ASSERT_NEAR (stored (w, id).startBeat, toBeat, 0.01) << "the start moved";
}

void selectChosenPitchPoints (EntryWorld& w, int id)
{
    const auto note = stored (w, id);
    std::set<std::pair<int, int>> chosen;
    for (const int i : pointsAtBeats (note, note.pitchPoints, { chosenFrom, chosenTo }))
        chosen.insert ({ id, i });
    ASSERT_EQ (chosen.size(), 2u);
    selectPitchPoints (w.roll->selection, w.store, chosen);
}

void selectChosenPressurePoints (EntryWorld& w, int id)
{
    const auto note = stored (w, id);
    const auto chosen = pointsAtBeats (note, note.pressurePoints, { chosenFrom, chosenTo });
    ASSERT_EQ (chosen.size(), 2u);
    selectLanePoints (w.roll->lane, w.store, id, chosen);
}

void ctrlLThenApply (EntryWorld& w)
{
    ASSERT_TRUE (w.key ('l', ctrl));
    drainMessages();
    auto* dialog = shown<LFODialog> (w);
    ASSERT_NE (dialog, nullptr) << "Ctrl+L opens the LFO dialog";
    dialog->applyButton.onClick();
    drainMessages();
}

TEST (SelectionsThroughATrim, CtrlLLaysTheLfoOnThePitchPointsChosenBeforeTheTrim)
{
    EntryWorld w;
    const int id = bentNote (w);
    focus (w, id, ExpressionLaneState::pressure);
    selectChosenPitchPoints (w, id);
    trimStartWithAlt (w, id, trimTo);
    ctrlLThenApply (w);

    const auto laid = stored (w, id);
    ASSERT_EQ (laid.pitchLfos.size(), 1u);
    const auto& region = laid.pitchLfos.front();
    EXPECT_NEAR (laid.startBeat + laid.lengthBeats * region.t0, chosenFrom, 1.0e-9);
    EXPECT_NEAR (laid.startBeat + laid.lengthBeats * region.t1, chosenTo, 1.0e-9);

    EntryWorld after;
    const int afterId = bentNote (after);
    focus (after, afterId, ExpressionLaneState::pressure);
    trimStartWithAlt (after, afterId, trimTo);
    selectChosenPitchPoints (after, afterId);
    ctrlLThenApply (after);
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), byPlace (after.store.getNotes())))
        << "as the same points chosen after the trim";
}

TEST (SelectionsThroughATrim, DeleteInTheLaneDeletesThePointsChosenBeforeTheTrim)
{
    EntryWorld w;
    const int id = pressureNote (w);
    focus (w, id, ExpressionLaneState::pressure);
    selectChosenPressurePoints (w, id);
    trimStartWithAlt (w, id, trimTo);
    ASSERT_TRUE (w.key (juce::KeyPress::deleteKey));
    drainMessages();

    const auto left = stored (w, id);
    EXPECT_TRUE (pointsAtBeats (left, left.pressurePoints, { chosenFrom, chosenTo }).empty()) << "the chosen points went";
    const auto kept = pointsAtBeats (left, left.pressurePoints, { 7.64, 9.0 });
    ASSERT_EQ (kept.size(), 2u) << "the points after them stay";
    EXPECT_EQ (left.pressurePoints[(size_t) *kept.begin()].value, 0.55);
    EXPECT_EQ (left.pressurePoints[(size_t) *kept.rbegin()].value, 0.5);

    EntryWorld after;
    const int afterId = pressureNote (after);
    focus (after, afterId, ExpressionLaneState::pressure);
    trimStartWithAlt (after, afterId, trimTo);
    selectChosenPressurePoints (after, afterId);
    ASSERT_TRUE (after.key (juce::KeyPress::deleteKey));
    drainMessages();
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), byPlace (after.store.getNotes())))
        << "as the same points chosen after the trim";
}
} // namespace
