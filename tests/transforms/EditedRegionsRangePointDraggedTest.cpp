#include "tests/transforms/WavePartGestures.h"

// "Edit LFO..." open on a region while the user drags, beside it, the point the roll shows at the
// region's start (the preview's first point, which stands for the range's own): Cancel leaves the
// notes as the same drag with no dialog open leaves them, the region's start on its point where
// the drag put it, and Apply lays the region over that point. Through the roll's own presses.
namespace
{
using namespace entrypoints;

// A note on beats 1..9 with five pitch points off any pattern; the region lies over points 1..3.
constexpr double noteStart = 1.0, noteLength = 8.0;
constexpr int rangeFrom = 1, rangeTo = 3;

int buildNote (EntryWorld& w)
{
    w.roll->view.horizontalZoom = 4.0f;
    const double times[] = { 0.0, 0.23, 0.41, 0.74, 1.0 };
    const double values[] = { 0.37, 1.21, -0.62, 0.83, 0.18 };
    PointList curve;
    for (size_t i = 0; i < std::size (times); ++i)
        curve.push_back (pt (times[i], values[i]));
    return noteWithPoints (w, Curve::pitch, noteStart, noteLength, curve);
}

// The region's first point pressed where the roll shows it and dragged off the grid line and the
// semitone it stood on, no key held: it lands on the grid and a whole semitone.
void dragTheRangesStart (EntryWorld& w, int id)
{
    focus (w, id, laneFor (Curve::pitch));
    const auto note = stored (w, id);
    const auto at = placeOf (w, note, Curve::pitch, rangeFrom);
    leftDrag (w, at, at + juce::Point<float> (7.0f, -23.0f), 0, 3);
}

class ARangePointDraggedBesideEditLfo : public ::testing::TestWithParam<bool>
{
};

TEST_P (ARangePointDraggedBesideEditLfo, LeavesTheNotesAsTheDragAlone)
{
    const bool apply = GetParam();
    EntryWorld alone;
    const int aloneId = buildNote (alone);
    layLfo (alone, aloneId, Curve::pitch, rangeFrom, rangeTo, { 1.3, 2.7 });
    if (HasFatalFailure())
        return;
    const auto laid = stored (alone, aloneId);
    dragTheRangesStart (alone, aloneId);
    const auto dragged = stored (alone, aloneId);
    ASSERT_NE (dragged.pitchPoints[(size_t) rangeFrom].time, laid.pitchPoints[(size_t) rangeFrom].time) << "the drag moved the point in time";

    EntryWorld w;
    const int id = buildNote (w);
    layLfo (w, id, Curve::pitch, rangeFrom, rangeTo, { 1.3, 2.7 });
    if (HasFatalFailure())
        return;
    ASSERT_TRUE (openEditLfo (w, id, Curve::pitch));
    dragTheRangesStart (w, id);
    auto* dialog = shown<LFODialog> (w);
    ASSERT_NE (dialog, nullptr) << "the dialog stays open";
    press (apply ? dialog->applyButton : dialog->cancelButton);
    drainMessages();

    const auto note = stored (w, id);
    const auto part = partOf (note, Curve::pitch);
    ASSERT_TRUE (part.has_value()) << "one region";
    const int at = indexOfKey (note.pitchPoints, part->key0);
    ASSERT_GE (at, 0) << "its start lies on a point";
    EXPECT_EQ (note.pitchPoints[(size_t) at].time, part->t0) << "its start lies where its point went";
    EXPECT_EQ (note.pitchPoints[(size_t) at].time, dragged.pitchPoints[(size_t) rangeFrom].time);
    EXPECT_EQ (note.pitchPoints[(size_t) at].value, dragged.pitchPoints[(size_t) rangeFrom].value);
    if (! apply)
        EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), byPlace (alone.store.getNotes())));
}

INSTANTIATE_TEST_SUITE_P (Table, ARangePointDraggedBesideEditLfo, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& row) { return std::string (row.param ? "Apply" : "Cancel"); });
} // namespace
