#include "tests/transforms/WavePartGestures.h"
#include "tests/support/SelectedPoints.h"

#include <cmath>

// An LFO dialog open over two points of a curve (the pitch curve's Ctrl+L, the lane's "Add
// LFO...") stays on those very points while the user trims the note with Alt at either edge,
// drags a point beside them, or trims and takes the trim back with Ctrl+Z: Apply lays the region
// over the points the user chose, at their beats and values, on the curve the gesture left; Cancel
// leaves the notes, bit for bit, as the same gesture with no dialog open leaves them. All through
// the roll's own presses and keys.
namespace
{
using namespace entrypoints;

// A note on beats 1..9 whose curve has seven points off any pattern; the dialog opens over points
// 3 and 4, at beats 4.76 and 6.28.
constexpr double noteStart = 1.0, noteLength = 8.0;
constexpr int rangeFrom = 3, rangeTo = 4;

PointList sevenPoints()
{
    const double times[] = { 0.07, 0.13, 0.29, 0.47, 0.66, 0.83, 1.0 };
    const double values[] = { 0.31, 0.56, 0.38, 0.61, 0.42, 0.55, 0.5 };
    PointList curve;
    for (size_t i = 0; i < std::size (times); ++i)
        curve.push_back (pt (times[i], values[i]));
    return curve;
}

int buildNote (EntryWorld& w, Curve c)
{
    w.roll->view.horizontalZoom = 4.0f;
    return noteWithPoints (w, c, noteStart, noteLength, sevenPoints());
}

// The dialog over the range's points as a user opens it, its cycles and depth turned and its
// shape one of its icons where given (the square's wave starts off the line between the points).
::testing::AssertionResult openOverTheRange (EntryWorld& w, int id, Curve c, int shapeIcon)
{
    focus (w, id, laneFor (c));
    const auto note = stored (w, id);
    if (c == Curve::pitch)
    {
        selectPitchPoints (w.roll->selection, w.roll->noteStore, { { id, rangeFrom }, { id, rangeTo } });
        w.key ('l', ctrl);
    }
    else
    {
        selectLanePoints (w.roll->lane, w.roll->noteStore, id, { rangeFrom, rangeTo });
        w.rightClick (lanePointPlace (w, note, pointsOf (note, c)[(size_t) rangeFrom]));
        if (! w.choose (4))
            return ::testing::AssertionFailure() << "the point popup offers no Add LFO...";
    }
    drainMessages();
    auto* dialog = shown<LFODialog> (w);
    if (dialog == nullptr)
        return ::testing::AssertionFailure() << "no LFO dialog opened";
    dialog->cyclesSlider.setValue (2.7, juce::sendNotificationSync);
    dialog->depthSlider.setValue (1.3, juce::sendNotificationSync);
    if (shapeIcon >= 0)
        dialog->shapeIconButtons[(size_t) shapeIcon].onClick();
    drainMessages();
    return ::testing::AssertionSuccess();
}

// Where the pencil takes the note's edges: its start just inside it on its curve, its end on the
// bent curve's end handle (or just inside a note with no pitch points).
juce::Point<float> edgePlace (const EntryWorld& w, const NoteData& note, bool start)
{
    if (start)
        return placeOnNote (w, note, 0.0) + juce::Point<float> (1.0f, 0.0f);
    if (note.pitchPoints.empty())
        return { w.roll->beatToX (note.startBeat + note.lengthBeats) - 2.0f, placeOnNote (w, note, 1.0).y };
    const float size = std::min (w.roll->getRowHeight() - 2.0f, 20.0f);
    return { w.roll->beatToX (note.startBeat + note.lengthBeats) + 6.0f + 0.5f * size, placeOnNote (w, note, 1.0).y };
}

void trimWithAlt (EntryWorld& w, int id, Curve c, bool start, double toBeat)
{
    focus (w, id, laneFor (c));
    const auto from = edgePlace (w, stored (w, id), start);
    leftDrag (w, from, { w.roll->beatToX (toBeat), from.y }, altHeld, 3);
}

struct Gesture
{
    const char* name;
    std::function<void (EntryWorld&, int id, Curve)> make;
    // Undo and the cut settle the previews first: the dialog goes as Cancel.
    bool closesTheDialog = false;
};

const Gesture gestures[] = {
    { "StartInWithAlt", [] (EntryWorld& w, int id, Curve c) { trimWithAlt (w, id, c, true, 3.61); } },
    { "StartOutWithAlt", [] (EntryWorld& w, int id, Curve c) { trimWithAlt (w, id, c, true, 0.37); } },
    { "EndInWithAlt", [] (EntryWorld& w, int id, Curve c) { trimWithAlt (w, id, c, false, 7.29); } },
    { "EndOutWithAlt", [] (EntryWorld& w, int id, Curve c) { trimWithAlt (w, id, c, false, 10.43); } },
    { "StartInThenOut", [] (EntryWorld& w, int id, Curve c)
      {
          trimWithAlt (w, id, c, true, 3.61);
          trimWithAlt (w, id, c, true, 2.17);
      } },
    { "StartInAndEndIn", [] (EntryWorld& w, int id, Curve c)
      {
          trimWithAlt (w, id, c, true, 2.83);
          trimWithAlt (w, id, c, false, 8.11);
      } },
    { "PointBesideRaisedThenStartIn", [] (EntryWorld& w, int id, Curve c)
      {
          ASSERT_TRUE (raise (w, id, c, 1, 11.0f));
          trimWithAlt (w, id, c, true, 2.37);
      } },
    { "StartInThenUndone", [] (EntryWorld& w, int id, Curve c)
      {
          trimWithAlt (w, id, c, true, 3.61);
          ASSERT_TRUE (w.key ('z', ctrl));
          drainMessages();
      },
      true },
    { "EndInThenCutBeside", [] (EntryWorld& w, int id, Curve c)
      {
          trimWithAlt (w, id, c, false, 7.29);
          cutDownThrough (w, stored (w, id), 2.5);
      },
      true },
};

struct Case
{
    const Gesture* gesture;
    Curve curve;
    int shapeIcon; // -1: the dialog's own sine
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const auto& g : gestures)
        for (const auto c : { Curve::pressure, Curve::pitch })
            for (const int shape : { -1, 3 })
                all.push_back ({ &g, c, shape });
    return all;
}

LFODialog* dialogOf (const EntryWorld& w) { return shown<LFODialog> (w); }

::testing::AssertionResult inTimeOrder (const PointList& curve)
{
    for (size_t i = 1; i < curve.size(); ++i)
        if (curve[i].time < curve[i - 1].time)
            return ::testing::AssertionFailure() << "point " << i << " at " << curve[i].time << " after " << curve[i - 1].time;
    return ::testing::AssertionSuccess();
}

class AnOpenLfoDialog : public ::testing::TestWithParam<Case>
{
};

TEST_P (AnOpenLfoDialog, ApplyLaysTheRegionOnTheChosenPoints)
{
    const auto& row = GetParam();
    EntryWorld w;
    const int id = buildNote (w, row.curve);
    const auto a = sevenPoints()[(size_t) rangeFrom], b = sevenPoints()[(size_t) rangeTo];
    ASSERT_TRUE (openOverTheRange (w, id, row.curve, row.shapeIcon));
    const double beatA = noteStart + noteLength * a.time, beatB = noteStart + noteLength * b.time;

    row.gesture->make (w, id, row.curve);
    if (HasFatalFailure())
        return;
    auto* dialog = dialogOf (w);
    if (row.gesture->closesTheDialog)
    {
        EXPECT_EQ (dialog, nullptr) << "the gesture settles the preview first";
        return;
    }
    ASSERT_NE (dialog, nullptr) << "the dialog stays open";
    press (dialog->applyButton);
    drainMessages();

    const auto note = stored (w, id);
    const auto part = partOf (note, row.curve);
    ASSERT_TRUE (part.has_value()) << "one region";
    EXPECT_NEAR (note.startBeat + note.lengthBeats * part->t0, beatA, 1.0e-9);
    EXPECT_NEAR (note.startBeat + note.lengthBeats * part->t1, beatB, 1.0e-9);
    const auto& curve = pointsOf (note, row.curve);
    const int at = indexOfKey (curve, part->key0), to = indexOfKey (curve, part->key1);
    ASSERT_GE (at, 0) << "its start lies on a point";
    ASSERT_GE (to, 0) << "its end lies on a point";
    EXPECT_EQ (curve[(size_t) at].value, a.value);
    EXPECT_EQ (curve[(size_t) to].value, b.value);
    EXPECT_TRUE (inTimeOrder (curve));
}

TEST_P (AnOpenLfoDialog, CancelLeavesTheNotesAsTheGestureAlone)
{
    const auto& row = GetParam();
    EntryWorld w;
    const int id = buildNote (w, row.curve);
    ASSERT_TRUE (openOverTheRange (w, id, row.curve, row.shapeIcon));
    row.gesture->make (w, id, row.curve);
    if (HasFatalFailure())
        return;
    auto* dialog = dialogOf (w);
    ASSERT_EQ (dialog == nullptr, row.gesture->closesTheDialog) << "the dialog stays open unless the gesture settles it";
    if (dialog != nullptr)
        press (dialog->cancelButton);
    drainMessages();

    EntryWorld alone;
    const int aloneId = buildNote (alone, row.curve);
    focus (alone, aloneId, laneFor (row.curve));
    row.gesture->make (alone, aloneId, row.curve);
    if (HasFatalFailure())
        return;

    for (const auto& n : w.store.getNotes())
        EXPECT_TRUE (inTimeOrder (pointsOf (n, row.curve)));
    EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), byPlace (alone.store.getNotes())));
}

// A host's save while the start is held taken in with Alt, a point after the range raised before
// it: the document it saves is the one the same gestures make with no dialog open.
class AHostSaveDuringATrim : public ::testing::TestWithParam<Case>
{
};

// The raise, and the start pressed and dragged with Alt to beat 3.61 in three moves, held there.
void raiseThenHoldATrim (EntryWorld& w, int id, Curve c)
{
    // Point 5 as the document has it: the preview stands in for points 3 and 4.
    const int shown = indexAt (pointsOf (stored (w, id), c), sevenPoints()[5]);
    ASSERT_GE (shown, 0);
    ASSERT_TRUE (raise (w, id, c, shown, 11.0f));
    focus (w, id, laneFor (c));
    const auto from = edgePlace (w, stored (w, id), true);
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | altHeld);
    w.roll->pointerDown (pointer (from.x, from.y, press, from));
    const float to = w.roll->beatToX (3.61);
    for (int step = 1; step <= 3; ++step)
    {
        const float x = from.x + (to - from.x) * (float) step / 3.0f;
        w.roll->pointerDrag (pointer (x, from.y, held, from));
    }
}

TEST_P (AHostSaveDuringATrim, SavesTheNotesAsTheGesturesAlone)
{
    const auto& row = GetParam();
    EntryWorld w;
    const int id = buildNote (w, row.curve);
    ASSERT_TRUE (openOverTheRange (w, id, row.curve, row.shapeIcon));
    raiseThenHoldATrim (w, id, row.curve);
    if (HasFatalFailure())
        return;
    ASSERT_NE (dialogOf (w), nullptr) << "the dialog stays open";

    EntryWorld alone;
    const int aloneId = buildNote (alone, row.curve);
    raiseThenHoldATrim (alone, aloneId, row.curve);
    if (HasFatalFailure())
        return;
    ASSERT_NEAR (stored (alone, aloneId).startBeat, 3.61, 0.01) << "the start moved";
    EXPECT_TRUE (sameNotes (savedByTheHost (w), savedByTheHost (alone)));
}

INSTANTIATE_TEST_SUITE_P (Table, AHostSaveDuringATrim,
                          ::testing::Values (Case { &gestures[0], Curve::pressure, -1 }, Case { &gestures[0], Curve::pressure, 3 },
                                             Case { &gestures[0], Curve::pitch, -1 }, Case { &gestures[0], Curve::pitch, 3 }),
                          [] (const ::testing::TestParamInfo<Case>& row)
                          {
                              return std::string (row.param.curve == Curve::pitch ? "Pitch" : "Pressure")
                                   + (row.param.shapeIcon >= 0 ? "Square" : "Sine");
                          });

// "Edit LFO..." of a region laid over the range, open while the start is taken in with Alt: Cancel
// leaves the notes as the trim alone, and Apply keeps the region on its points.
class AnEditedRegion : public ::testing::TestWithParam<Curve>
{
};

TEST_P (AnEditedRegion, KeepsItsPointsThroughATrim)
{
    const auto c = GetParam();
    const auto a = sevenPoints()[(size_t) rangeFrom], b = sevenPoints()[(size_t) rangeTo];
    for (const bool apply : { true, false })
    {
        SCOPED_TRACE (apply ? "Apply" : "Cancel");
        EntryWorld alone;
        const int aloneId = buildNote (alone, c);
        layLfo (alone, aloneId, c, rangeFrom, rangeTo, { 1.3, 2.7 });
        if (HasFatalFailure())
            return;
        trimWithAlt (alone, aloneId, c, true, 3.61);

        EntryWorld w;
        const int id = buildNote (w, c);
        layLfo (w, id, c, rangeFrom, rangeTo, { 1.3, 2.7 });
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (openEditLfo (w, id, c));
        trimWithAlt (w, id, c, true, 3.61);
        auto* dialog = dialogOf (w);
        ASSERT_NE (dialog, nullptr) << "the dialog stays open";
        press (apply ? dialog->applyButton : dialog->cancelButton);
        drainMessages();

        if (! apply)
        {
            // The region's wave is retimed by sums of each world's own: its curve is the same bit
            // for bit, and what it plays within rounding.
            const auto cancelled = stored (w, id), trimmed = stored (alone, aloneId);
            EXPECT_EQ (cancelled.startBeat, trimmed.startBeat);
            EXPECT_EQ (cancelled.lengthBeats, trimmed.lengthBeats);
            EXPECT_TRUE (samePoints (pointsOf (cancelled, c), pointsOf (trimmed, c)));
            ASSERT_TRUE (partOf (cancelled, c).has_value()) << "the region is back";
            for (int k = 0; k <= 300; ++k)
            {
                const double beat = trimmed.startBeat + trimmed.lengthBeats * (k + 0.37) / 301.0;
                EXPECT_NEAR (exactlyPlays (cancelled, c, beat), exactlyPlays (trimmed, c, beat), 1.0e-9) << "at beat " << beat;
            }
            continue;
        }
        const auto note = stored (w, id);
        const auto part = partOf (note, c);
        ASSERT_TRUE (part.has_value()) << "one region";
        EXPECT_NEAR (note.startBeat + note.lengthBeats * part->t0, noteStart + noteLength * a.time, 1.0e-9);
        EXPECT_NEAR (note.startBeat + note.lengthBeats * part->t1, noteStart + noteLength * b.time, 1.0e-9);
        const auto& curve = pointsOf (note, c);
        const int at = indexOfKey (curve, part->key0), to = indexOfKey (curve, part->key1);
        ASSERT_GE (at, 0);
        ASSERT_GE (to, 0);
        EXPECT_EQ (curve[(size_t) at].value, a.value);
        EXPECT_EQ (curve[(size_t) to].value, b.value);
        EXPECT_TRUE (inTimeOrder (curve));
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AnEditedRegion, ::testing::Values (Curve::pressure, Curve::pitch),
                          [] (const ::testing::TestParamInfo<Curve>& row) { return std::string (row.param == Curve::pitch ? "Pitch" : "Pressure"); });

// A trim that takes the range's first point away (the start taken in past it, into the range)
// leaves nothing to lay the LFO on: Apply and Cancel alike leave the notes as the trim alone, with
// no point of the preview's wave left in the curve.
struct AwayCase
{
    Curve curve;
    int shapeIcon;
};

class ARangeTrimmedAway : public ::testing::TestWithParam<AwayCase>
{
};

TEST_P (ARangeTrimmedAway, LeavesTheNotesAsTheTrimAlone)
{
    const auto& row = GetParam();
    EntryWorld alone;
    const int aloneId = buildNote (alone, row.curve);
    trimWithAlt (alone, aloneId, row.curve, true, 5.37);
    ASSERT_NEAR (stored (alone, aloneId).startBeat, 5.37, 0.01) << "the start moved";

    for (const bool apply : { true, false })
    {
        SCOPED_TRACE (apply ? "Apply" : "Cancel");
        EntryWorld w;
        const int id = buildNote (w, row.curve);
        ASSERT_TRUE (openOverTheRange (w, id, row.curve, row.shapeIcon));
        trimWithAlt (w, id, row.curve, true, 5.37);
        auto* dialog = dialogOf (w);
        ASSERT_NE (dialog, nullptr) << "the dialog stays open";
        press (apply ? dialog->applyButton : dialog->cancelButton);
        drainMessages();
        EXPECT_EQ (dialogOf (w), nullptr);
        EXPECT_TRUE (sameNotes (byPlace (w.store.getNotes()), byPlace (alone.store.getNotes())));
    }
}

INSTANTIATE_TEST_SUITE_P (Table, ARangeTrimmedAway,
                          ::testing::Values (AwayCase { Curve::pressure, -1 }, AwayCase { Curve::pitch, 3 }),
                          [] (const ::testing::TestParamInfo<AwayCase>& row) { return std::string (row.param.curve == Curve::pitch ? "Pitch" : "Pressure"); });

INSTANTIATE_TEST_SUITE_P (Table, AnOpenLfoDialog, ::testing::ValuesIn (cases()),
                          [] (const ::testing::TestParamInfo<Case>& row)
                          {
                              return std::string (row.param.gesture->name) + (row.param.curve == Curve::pitch ? "Pitch" : "Pressure")
                                   + (row.param.shapeIcon >= 0 ? "Square" : "Sine");
                          });
} // namespace
