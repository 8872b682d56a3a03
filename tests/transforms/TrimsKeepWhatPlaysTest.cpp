#include "tests/transforms/WavePartGestures.h"

#include "engine/NoteEquality.h"

#include <cmath>

// A trim or a resize keeps every curve in beats: where the note still lies, it plays what it played,
// bent lane segments included (their handles' time parts scale with the note, as the pitch
// curve's do), up to an edge taken into a segment, where the curve is divided. All through the
// roll's edge drags.
namespace
{
using namespace entrypoints;

// Points of a lane curve with handles of alternating slope on beats 1..9, off any pattern.
PointList bentLane()
{
    return { pt (0.0, 0.31, 0.0, 0.0, 0.07, 0.09),    pt (0.23, 0.56, -0.06, 0.05, 0.06, -0.05),
             pt (0.41, 0.38, -0.05, -0.07, 0.05, 0.07), pt (0.66, 0.61, -0.08, 0.04, 0.08, -0.04),
             pt (0.87, 0.42, -0.04, 0.03, 0.04, -0.03), pt (1.0, 0.5, -0.03, -0.02, 0.0, 0.0) };
}

struct EdgeTrim
{
    const char* name;
    Curve curve;
    bool fromStart;
    double toBeat; // where the edge is released, on the grid
};

const EdgeTrim edgeTrims[] = {
    { "SlideEndIn", Curve::slide, false, 8.5 },        { "SlideEndOut", Curve::slide, false, 10.75 },
    { "PressureStartIn", Curve::pressure, true, 1.75 }, { "PanStartOut", Curve::pan, true, 0.25 },
    { "PressureEndFarIn", Curve::pressure, false, 6.25 },
};

class AnEdgeTrimmed : public ::testing::TestWithParam<const EdgeTrim*>
{
};

TEST_P (AnEdgeTrimmed, KeepsWhatTheLanePlaysWhereTheNoteStillLies)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, c.curve, 1.0, 8.0, bentLane());
    const auto pressed = stored (w, id);
    focus (w, id, laneFor (c.curve));
    const auto from = edgeOf (w, pressed, c.fromStart);
    leftDrag (w, from, { w.roll->beatToX (c.toBeat), from.y }, 0, 3);
    const auto trimmed = stored (w, id);
    ASSERT_NE (trimmed.lengthBeats, pressed.lengthBeats) << "the edge moved";

    // Wherever both lie, up to the edge.
    const double lo = std::max (pressed.startBeat, trimmed.startBeat);
    const double hi = std::min (pressed.startBeat + pressed.lengthBeats, trimmed.startBeat + trimmed.lengthBeats);
    ASSERT_LT (lo, hi);
    for (int k = 0; k <= 300; ++k)
    {
        const double beat = lo + (hi - lo) * (k + 0.29) / 301.0;
        EXPECT_NEAR (exactlyPlays (trimmed, c.curve, beat), exactlyPlays (pressed, c.curve, beat), 1.0e-9) << "at beat " << beat;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, AnEdgeTrimmed, ::testing::ValuesIn (pointersTo (edgeTrims)),
                          [] (const ::testing::TestParamInfo<const EdgeTrim*>& row) { return std::string (row.param->name); });
} // namespace

namespace
{
using namespace entrypoints;

// Where the pencil takes a note's end for a trim: its bent curve's end handle (the note selected),
// else its end zone; and its start zone, above the curve clear of any point there.
juce::Point<float> endTrimPlace (const EntryWorld& w, const NoteData& note)
{
    if (note.pitchPoints.empty() && note.pitchLfos.empty())
        return { w.roll->beatToX (note.startBeat + note.lengthBeats) - 2.0f, placeOnNote (w, note, 1.0).y };
    const float size = std::min (w.roll->getRowHeight() - 2.0f, 20.0f);
    const auto end = placeOnNote (w, note, 1.0);
    return { w.roll->beatToX (note.startBeat + note.lengthBeats) + 6.0f + 0.5f * size, end.y };
}

juce::Point<float> startTrimPlace (const EntryWorld& w, const NoteData& note)
{
    const auto start = placeOnNote (w, note, 0.0);
    return { start.x + 1.0f, start.y };
}

// A curve of seven points from note time .2, off any pattern: the pitch curve rises to it from the
// note's own pitch, so no point stands where the start is pressed.
PointList sevenPoints (std::initializer_list<double> values)
{
    const double times[] = { 0.2, 0.29, 0.46, 0.57, 0.71, 0.85, 1.0 };
    PointList curve;
    size_t i = 0;
    for (const double v : values)
        curve.push_back (pt (times[i++], v));
    return curve;
}

struct RegionTrim
{
    const char* name;
    Curve curve;
    bool fromStart;
    double toBeat;
};

// The region lies over beats 3.4..11.2 (3.3 cycles); each edge is taken into it with Alt.
const RegionTrim regionTrims[] = {
    { "PitchEndIn", Curve::pitch, false, 10.37 },      { "PitchStartIn", Curve::pitch, true, 4.13 },
    { "PressureEndIn", Curve::pressure, false, 8.71 }, { "PanStartIn", Curve::pan, true, 6.03 },
};

// The note on beats 1..13 and its region, laid as a user lays it.
int noteWithARegionToTrim (EntryWorld& w, Curve c)
{
    w.roll->view.horizontalZoom = 4.0f;
    const auto curve = c == Curve::pitch ? sevenPoints ({ 0.6, 1.3, 0.9, 1.7, 1.2, 1.4, 0.0 })
                                         : sevenPoints ({ 0.42, 0.55, 0.47, 0.63, 0.52, 0.58, 0.45 });
    const int id = noteWithPoints (w, c, 1.0, 12.0, curve);
    layLfo (w, id, c, 0, 5, { c == Curve::pitch ? 0.9 : 2.3, 3.3 });
    return id;
}

// A trim's edge dragged with Alt from where the pencil takes it to `toBeat`, in three moves.
void trimWithAlt (EntryWorld& w, int id, bool fromStart, double toBeat)
{
    focus (w, id, ExpressionLaneState::pressure);
    const auto note = stored (w, id);
    const auto from = fromStart ? startTrimPlace (w, note) : endTrimPlace (w, note);
    leftDrag (w, from, { w.roll->beatToX (toBeat), from.y }, altHeld, 3);
}

// What the note plays over [from, to] is what `expected` plays there, sampled off its points.
void expectSame (const NoteData& note, const NoteData& expected, Curve c, double from, double to, double tolerance, const std::string& after)
{
    for (int k = 0; k <= 400; ++k)
    {
        const double beat = from + (to - from) * (k + 0.31) / 401.0;
        EXPECT_NEAR (exactlyPlays (note, c, beat), exactlyPlays (expected, c, beat), tolerance) << after << ", at beat " << beat;
    }
}

class ARegionTrimmedInto : public ::testing::TestWithParam<const RegionTrim*>
{
};

// A region cut short by a trim is a part of its wave, as a cut leaves it: it plays what it played,
// and laid again (Edit LFO... applied as it opens, the host's save and load) it plays that still.
TEST_P (ARegionTrimmedInto, IsAPartOfItsWave)
{
    const auto& c = *GetParam();
    EntryWorld w;
    const int id = noteWithARegionToTrim (w, c.curve);
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    trimWithAlt (w, id, c.fromStart, c.toBeat);
    const auto trimmed = stored (w, id);
    ASSERT_NEAR (c.fromStart ? trimmed.startBeat : trimmed.startBeat + trimmed.lengthBeats, c.toBeat, 0.01) << "the edge moved";
    const double from = trimmed.startBeat, to = trimmed.startBeat + trimmed.lengthBeats;
    // The pitch curve is read here to the last digit; the wave was laid on it as the program reads
    // it, whose solve for a bend's time stops within 1e-4 of its segment.
    const double tolerance = c.curve == Curve::pitch ? 0.002 : 1.0e-6;
    expectSame (trimmed, whole, c.curve, from, to, tolerance, "the trim");
    const auto part = partOf (trimmed, c.curve);
    ASSERT_TRUE (part.has_value());
    EXPECT_NE (c.fromStart ? part->waveBefore : part->waveAfter, 0.0) << "a part of its wave";

    ASSERT_TRUE (editLfoUnchanged (w, id, c.curve));
    expectSame (stored (w, id), whole, c.curve, from, to, tolerance, "Edit LFO... applied as it opens");
    saveAndLoad (w);
    const auto loaded = noteStartingAt (w, from);
    ASSERT_TRUE (loaded.has_value());
    expectSame (*loaded, whole, c.curve, from, to, tolerance, "the save and load");
}

INSTANTIATE_TEST_SUITE_P (Table, ARegionTrimmedInto, ::testing::ValuesIn (pointersTo (regionTrims)),
                          [] (const ::testing::TestParamInfo<const RegionTrim*>& row) { return std::string (row.param->name); });

// A part left with no span by a trim goes: the right piece of a cut whose pitch part starts at its
// edge, its start taken with Alt past the part's end, plays at its first instant what it plays right
// after, as the whole did there.
TEST (APartTrimmedAway, LeavesNothingAtTheNotesStart)
{
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, sevenPoints ({ 0.6, 1.3, 0.9, 1.7, 1.2, 1.4, 0.0 }));
    layLfo (w, id, Curve::pitch, 0, 2, { 0.9, 2.3 });
    if (HasFatalFailure())
        return;
    const auto whole = stored (w, id);
    // Across the row and the curve above it, on the grid.
    cutDownThrough (w, 5.0, w.roll->noteToY (whole.noteNumber + 4) - 15.0f, w.roll->noteToY (whole.noteNumber) + w.roll->getRowHeight() + 15.0f);
    const auto right = noteStartingAt (w, 5.0);
    ASSERT_TRUE (right.has_value());
    ASSERT_EQ (right->pitchLfos.size(), 1u);
    const double partEnd = right->startBeat + right->lengthBeats * right->pitchLfos.front().t1;
    trimWithAlt (w, right->id, true, partEnd + 1.27);
    const auto trimmed = stored (w, right->id);
    ASSERT_GT (trimmed.startBeat, partEnd);
    EXPECT_TRUE (trimmed.pitchLfos.empty()) << "no part with no span is left";
    const double start = trimmed.startBeat;
    EXPECT_NEAR (exactlyPlays (trimmed, Curve::pitch, start), exactlyPlays (trimmed, Curve::pitch, start + 1.0e-7), 1.0e-5);
    EXPECT_NEAR (exactlyPlays (trimmed, Curve::pitch, start), exactlyPlays (whole, Curve::pitch, start), 1.0e-5);
    EXPECT_NEAR (trimmed.pitchOffsetAtBeat (start), whole.pitchOffsetAtBeat (start + 1.0e-7), 1.0e-3) << "as the program plays it";
}
} // namespace

//==============================================================================
// A pitch curve rises from the note's own pitch at its start up to its first point, and a trim of
// the start keeps that rise in its beats too: taken in (on the grid, or off it with Alt) into the
// rise or past the first point, the note plays from its new start what it played there; taken out,
// the rise still begins where it began, the note playing its own pitch before it.
namespace
{
using namespace entrypoints;

struct RiseTrim
{
    const char* name;
    double toBeat;
    bool alt;
};

// The note over beats 1..13, its curve's first point at beat 3.4: the rise lies over beats 1..3.4.
const RiseTrim riseTrims[] = {
    { "InIntoTheRise", 2.25, false },
    { "InIntoTheRiseWithAlt", 2.9137, true },
    { "InPastTheFirstPointWithAlt", 4.1371, true },
    { "OutOnTheGrid", 0.25, false },
    { "OutWithAlt", 0.6173, true },
};

class AStartTrimmedOverTheRise : public ::testing::TestWithParam<const RiseTrim*>
{
};

TEST_P (AStartTrimmedOverTheRise, KeepsThePitchWhereTheNoteStillLies)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, sevenPoints ({ 0.6, 1.3, 0.9, 1.7, 1.2, 1.4, 0.0 }));
    const auto pressed = stored (w, id);
    focus (w, id, ExpressionLaneState::pressure);
    const auto from = startTrimPlace (w, pressed);
    leftDrag (w, from, { w.roll->beatToX (c.toBeat), from.y }, c.alt ? altHeld : 0, 3);
    const auto trimmed = stored (w, id);
    ASSERT_NEAR (trimmed.startBeat, c.toBeat, 0.01) << "the start moved";
    ASSERT_NEAR (trimmed.startBeat + trimmed.lengthBeats, pressed.startBeat + pressed.lengthBeats, 1.0e-9) << "the end stayed";

    // Read to the last digit: the curve is straight between its points.
    const double end = pressed.startBeat + pressed.lengthBeats;
    const double from0 = std::max (pressed.startBeat, trimmed.startBeat);
    for (int k = 0; k <= 400; ++k)
    {
        const double beat = from0 + (end - from0) * (k + 0.29) / 401.0;
        EXPECT_NEAR (exactlyPlays (trimmed, Curve::pitch, beat), exactlyPlays (pressed, Curve::pitch, beat), 1.0e-9) << "at beat " << beat;
    }
    EXPECT_NEAR (exactlyPlays (trimmed, Curve::pitch, trimmed.startBeat), exactlyPlays (pressed, Curve::pitch, from0), 1.0e-9)
        << "at its first instant";
    // Taken out: before the rise, the note's own pitch, as at its old start.
    for (double beat = trimmed.startBeat; beat < pressed.startBeat; beat += 0.0371)
        EXPECT_NEAR (exactlyPlays (trimmed, Curve::pitch, beat), exactlyPlays (pressed, Curve::pitch, pressed.startBeat), 1.0e-9)
            << "before the old start, at beat " << beat;
}

INSTANTIATE_TEST_SUITE_P (Table, AStartTrimmedOverTheRise, ::testing::ValuesIn (pointersTo (riseTrims)),
                          [] (const ::testing::TestParamInfo<const RiseTrim*>& row) { return std::string (row.param->name); });
} // namespace

//==============================================================================
// A bent pitch curve whose last point lies inside the note holds that point's value to the end; a
// trim gives the note an end point at the pitch it ends on, and the held stretch plays as before,
// the last point's out handle shaping nothing there still.
namespace
{
using namespace entrypoints;

struct HeldEndTrim
{
    const char* name;
    bool fromStart;
    double toBeat;
};

const HeldEndTrim heldEndTrims[] = {
    { "StartIn", true, 2.4137 },
    { "EndOut", false, 14.2913 },
    { "EndIn", false, 12.3171 },
};

class ATrimOfACurveEndingInside : public ::testing::TestWithParam<const HeldEndTrim*>
{
};

TEST_P (ATrimOfACurveEndingInside, KeepsTheHeldPitch)
{
    const auto& c = *GetParam();
    EntryWorld w;
    w.roll->view.horizontalZoom = 4.0f;
    // Rising from the note's own pitch to its first point (no point where the start is pressed),
    // handles on every point, the last one's out handle pointing up.
    const PointList curve { pt (0.17, 0.6, -0.03, -0.2, 0.03, 0.4), pt (0.31, 1.3, -0.04, -0.5, 0.04, 0.5), pt (0.57, 0.8, -0.05, 0.3, 0.05, -0.3),
                            pt (0.73, 1.6, -0.03, -0.4, 0.06, 0.7) };
    const int id = noteWithPoints (w, Curve::pitch, 1.0, 12.0, curve);
    const auto pressed = stored (w, id);
    trimWithAlt (w, id, c.fromStart, c.toBeat);
    const auto trimmed = stored (w, id);
    ASSERT_NEAR (c.fromStart ? trimmed.startBeat : trimmed.startBeat + trimmed.lengthBeats, c.toBeat, 0.01) << "the edge moved";
    const double from = std::max (pressed.startBeat, trimmed.startBeat);
    const double to = std::min (pressed.startBeat + pressed.lengthBeats, trimmed.startBeat + trimmed.lengthBeats);
    expectSame (trimmed, pressed, Curve::pitch, from, to, 1.0e-9, "the trim");
}

INSTANTIATE_TEST_SUITE_P (Table, ATrimOfACurveEndingInside, ::testing::ValuesIn (pointersTo (heldEndTrims)),
                          [] (const ::testing::TestParamInfo<const HeldEndTrim*>& row) { return std::string (row.param->name); });
} // namespace
