#include "tests/transforms/WavePartGestures.h"

#include <cmath>

// A change and back plays as before: a part of a cut whose settings change in "Edit LFO..." and
// then, opened again, are all set back to what they were, plays what it played before the change,
// also where what it plays at its cut end had moved off its whole's wave since the cut (a point
// of the curve beneath dragged, its far end moved, a trim in and out again). All through the
// roll's gestures.
namespace
{
using namespace entrypoints;

const PointList laneCurve { pt (0.0, 0.3), pt (0.2, 0.42), pt (0.29, 0.55), pt (0.46, 0.47), pt (0.57, 0.63), pt (0.71, 0.52),
                            pt (0.85, 0.58), pt (1.0, 0.45) };
const PointList pitchCurve { pt (0.0, 0.0), pt (0.2, 0.6), pt (0.29, 1.3), pt (0.46, 0.9), pt (0.57, 1.7), pt (0.71, 1.2), pt (0.85, 1.4),
                             pt (1.0, 0.0) };

// What happens to the right piece of the cut before the change.
enum class Before
{
    nothing,
    pointBesideTheCutRaised, // the first point inside its part, dragged up with Alt
    farEndRaised,            // the point its part ends on away from the cut, dragged up with Alt
    trimmedInThenOut         // its start taken in with Alt into the part, then out again short of the cut
};

// A change a user makes in the dialog, and the same setting set back to what it showed.
enum class Setting
{
    depth,
    cycles,
    shape,
    speed
};

struct ChangeAndBack
{
    const char* name;
    Curve curve;
    bool speedRising; // the LFO laid with a rising speed envelope
    Before before;
    Setting setting;
};

const ChangeAndBack changesAndBack[] = {
    { "PitchDepthRightAfterTheCut", Curve::pitch, false, Before::nothing, Setting::depth },
    { "PitchDepthAfterAPointBesideTheCutRaised", Curve::pitch, false, Before::pointBesideTheCutRaised, Setting::depth },
    { "PitchShapeAfterAPointBesideTheCutRaised", Curve::pitch, false, Before::pointBesideTheCutRaised, Setting::shape },
    { "PitchCyclesAfterATrimInAndOut", Curve::pitch, false, Before::trimmedInThenOut, Setting::cycles },
    { "PitchSpeedAfterATrimInAndOut", Curve::pitch, true, Before::trimmedInThenOut, Setting::speed },
    { "PressureDepthAfterItsFarEndRaised", Curve::pressure, false, Before::farEndRaised, Setting::depth },
    { "PanCyclesAfterItsFarEndRaised", Curve::pan, true, Before::farEndRaised, Setting::cycles },
    { "SlideShapeAfterATrimInAndOut", Curve::slide, false, Before::trimmedInThenOut, Setting::shape },
};

// The note's start dragged with Alt from where the pencil takes it to `toBeat`.
void trimStartWithAlt (EntryWorld& w, int id, double toBeat)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto note = stored (w, id);
    const auto start = placeOnNote (w, note, 0.0);
    const juce::Point<float> from (start.x + 1.0f, start.y);
    leftDrag (w, from, { w.roll->beatToX (toBeat), from.y }, altHeld, 3);
}

// The most the two notes' curves differ over [from, to], read to the last digit off any special point.
double mostApart (const NoteData& a, const NoteData& b, Curve c, double from, double to)
{
    double most = 0.0;
    for (int k = 0; k <= 600; ++k)
    {
        const double beat = from + (to - from) * (k + 0.37) / 601.0;
        most = std::max (most, std::abs (exactlyPlays (a, c, beat) - exactlyPlays (b, c, beat)));
    }
    return most;
}

class AChangeAndBack : public ::testing::TestWithParam<const ChangeAndBack*>
{
};

TEST_P (AChangeAndBack, PlaysAsBeforeTheChange)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, c.curve, 1.0, 12.0, c.curve == Curve::pitch ? pitchCurve : laneCurve);
    layLfo (w, id, c.curve, 1, 6, { c.curve == Curve::pitch ? 0.7 : 2.3, 2.7, c.speedRising });
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    constexpr double cutBeat = 7.31;
    const float row = w.roll->noteToY (whole.noteNumber);
    cutDownThrough (w, cutBeat, w.roll->noteToY (whole.noteNumber + 4) - 15.0f, row + w.roll->getRowHeight() + 15.0f, altHeld);
    std::optional<NoteData> right;
    for (const auto& n : w.store.getNotes())
        if (std::abs (n.startBeat - cutBeat) < 0.01)
            right = n;
    ASSERT_TRUE (right.has_value()) << "the note was cut";
    const int piece = right->id;
    ASSERT_TRUE (partOf (*right, c.curve).has_value());

    switch (c.before)
    {
        case Before::nothing: break;
        case Before::pointBesideTheCutRaised:
        {
            const auto& curve = pointsOf (*right, c.curve);
            const auto inside = std::find_if (curve.begin(), curve.end(), [] (const PitchPoint& p) { return p.time > 0.0; });
            ASSERT_NE (inside, curve.end());
            ASSERT_TRUE (raise (w, piece, c.curve, (int) (inside - curve.begin()), 14.0f, altHeld));
            break;
        }
        case Before::farEndRaised:
            ASSERT_TRUE (raise (w, piece, c.curve, indexOfKey (pointsOf (*right, c.curve), partOf (*right, c.curve)->key1), 14.0f, altHeld));
            break;
        case Before::trimmedInThenOut:
            trimStartWithAlt (w, piece, 7.77);
            trimStartWithAlt (w, piece, 7.53);
            ASSERT_NEAR (stored (w, piece).startBeat, 7.53, 0.01) << "the start came out again";
            break;
    }
    const auto before = stored (w, piece);
    ASSERT_TRUE (partOf (before, c.curve).has_value());
    const double from = before.startBeat, to = before.startBeat + before.lengthBeats;

    // The change.
    ASSERT_TRUE (openEditLfo (w, piece, c.curve));
    auto* dialog = shown<LFODialog> (w);
    const double depth = dialog->depthSlider.getValue(), cycles = dialog->cyclesSlider.getValue();
    const auto shape = dialog->shapeCanvas.points, speed = dialog->speedCanvas.points;
    const int icon = dialog->selectedShapeIcon;
    switch (c.setting)
    {
        case Setting::depth: dialog->depthSlider.setValue (depth + 0.7, juce::sendNotificationSync); break;
        case Setting::cycles: dialog->cyclesSlider.setValue (cycles + 0.8, juce::sendNotificationSync); break;
        case Setting::shape: press (dialog->shapeIconButtons[2]); break;
        case Setting::speed: dialog->speedCanvas.setPoints ({ pt (0.0, 0.35), pt (0.33, 0.9), pt (1.0, 0.6) }); break;
    }
    press (dialog->applyButton);
    drainMessages();
    const auto changed = stored (w, piece);
    EXPECT_GT (mostApart (changed, before, c.curve, from, to), 0.01) << "the change changed what plays";

    // And back: every setting as the dialog first showed it.
    ASSERT_TRUE (openEditLfo (w, piece, c.curve));
    dialog = shown<LFODialog> (w);
    dialog->depthSlider.setValue (depth, juce::sendNotificationSync);
    dialog->cyclesSlider.setValue (cycles, juce::sendNotificationSync);
    if (c.setting == Setting::shape && icon >= 0)
        press (dialog->shapeIconButtons[(size_t) icon]);
    dialog->shapeCanvas.setPoints (shape);
    dialog->speedCanvas.setPoints (speed);
    press (dialog->applyButton);
    drainMessages();
    const auto back = stored (w, piece);
    // Within the rounding of the arithmetic that took the change there and back, in the scale of
    // the curve's values.
    EXPECT_LE (mostApart (back, before, c.curve, from, to), 1.0e-9 * (c.curve == Curve::pitch ? 12.0 : 1.0)) << "set back";
}

INSTANTIATE_TEST_SUITE_P (Table, AChangeAndBack, ::testing::ValuesIn (pointersTo (changesAndBack)),
                          [] (const ::testing::TestParamInfo<const ChangeAndBack*>& row) { return std::string (row.param->name); });
} // namespace
