#include "tests/transforms/WavePartGestures.h"

#include "generators/TuneDialog.h"
#include "tests/support/SelectedPoints.h"

// The Tune Points dialog stays open while the user trims the note it was opened on: its Apply
// tunes the points it was opened on, wherever the trim left them in the curve (a start taken in
// drops the points before it and divides the curve there; one taken out gives the pitch curve a
// point at the old start), as Tune Points opened after the same trim does.
namespace
{
using namespace entrypoints;

// A note on beats 1..9 whose pitch curve has seven points off any pattern; point 5 (beat 7.64) is
// tuned.
int bentNote (EntryWorld& w)
{
    w.roll->view.horizontalZoom = 4.0f;
    const double times[] = { 0.07, 0.13, 0.29, 0.47, 0.66, 0.83, 1.0 };
    const double values[] = { 0.31, 0.56, 0.38, 1.61, 0.42, 3.55, 0.5 };
    PointList curve;
    for (size_t i = 0; i < std::size (times); ++i)
        curve.push_back (pt (times[i], values[i]));
    return noteWithPoints (w, Curve::pitch, 1.0, 8.0, curve);
}

constexpr double tunedBeat = 7.64;

void trimStartWithAlt (EntryWorld& w, int id, double toBeat)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto from = placeOnNote (w, stored (w, id), 0.0) + juce::Point<float> (1.0f, 0.0f);
    leftDrag (w, from, { w.roll->beatToX (toBeat), from.y }, altHeld, 3);
}

// Tune Points from the point menu of the pitch point at `beat`, selected alone.
TuneDialog* openOverThePointAt (EntryWorld& w, int id)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto note = stored (w, id);
    for (int i = 0; i < (int) note.pitchPoints.size(); ++i)
        if (std::abs (note.startBeat + note.lengthBeats * note.pitchPoints[(size_t) i].time - tunedBeat) < 1.0e-9)
        {
            selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, i } });
            w.rightClick (pitchPointPlace (w, note, note.pitchPoints[(size_t) i]));
            w.choose (PointMenuItem::tunePoints);
            drainMessages();
            return shown<TuneDialog> (w);
        }
    return nullptr;
}

class TunePointsOpen : public ::testing::TestWithParam<double>
{
};

TEST_P (TunePointsOpen, TunesItsPointsWhereATrimLeftThem)
{
    const double toBeat = GetParam();
    EntryWorld w;
    const int id = bentNote (w);
    auto* dialog = openOverThePointAt (w, id);
    ASSERT_NE (dialog, nullptr) << "the point menu opens Tune Points";
    trimStartWithAlt (w, id, toBeat);
    ASSERT_NEAR (stored (w, id).startBeat, toBeat, 0.01) << "the start moved";
    dialog = shown<TuneDialog> (w);
    ASSERT_NE (dialog, nullptr) << "the dialog stays open";
    const auto trimmed = stored (w, id);
    dialog->applyButton.onClick();
    drainMessages();

    EntryWorld alone;
    const int aloneId = bentNote (alone);
    trimStartWithAlt (alone, aloneId, toBeat);
    auto* afterTheTrim = openOverThePointAt (alone, aloneId);
    ASSERT_NE (afterTheTrim, nullptr);
    afterTheTrim->applyButton.onClick();
    drainMessages();

    EXPECT_FALSE (sameNotes ({ trimmed }, { stored (alone, aloneId) })) << "the tuning changed the point";
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), byPlace (alone.store.getNotes())));
}

INSTANTIATE_TEST_SUITE_P (Table, TunePointsOpen, ::testing::Values (3.61, 0.37),
                          [] (const ::testing::TestParamInfo<double>& row) { return std::string (row.param > 1.0 ? "StartIn" : "StartOut"); });
} // namespace
