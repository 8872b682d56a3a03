#include "engine/Curves.h"
#include "engine/MpeRenderer.h"
#include "engine/NoteCurveReader.h"
#include "engine/NoteStoreEditing.h"

#include "MidiTestUtil.h"
#include "NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Points stacked at a note's first or last instant (a trim past points leaves them there) never
// sound alone: at its first instant a pitch curve starting there plays what plays right after it
// (the last point stacked there), at its last what played right before it (the first point stacked
// there).
namespace
{
// Just inside a curve's ends: the segment rule reads there, not the rule for the ends themselves.
constexpr double justInside = 1.0e-9;

struct Stacked
{
    const char* name;
    PointList points;
};

// Curves whose first or last time holds several points, with handles and without; the stacked
// values lie far apart, so reading the wrong one of them shows.
const Stacked stackedCurves[] = {
    { "TwoAtTheStart", { pt (0.0, -3.0), pt (0.0, 7.0), pt (0.4, 2.0), pt (1.0, 5.0) } },
    { "ThreeAtTheStartTheLastWithAHandle", { pt (0.0, 4.0), pt (0.0, -6.0), pt (0.0, 9.0, 0.0, 0.0, 0.1, -2.0), pt (0.55, 1.5), pt (1.0, 1.0) } },
    { "TwoAtTheEnd", { pt (0.0, 0.0), pt (0.6, 2.0), pt (1.0, 8.0), pt (1.0, -5.0) } },
    { "ThreeAtTheEndTheFirstWithAHandle", { pt (0.0, 1.0), pt (0.35, -2.5), pt (1.0, 6.0, -0.2, 3.0), pt (1.0, -4.0), pt (1.0, 11.0) } },
    { "AtBothEnds", { pt (0.0, 12.0), pt (0.0, -1.0), pt (0.7, 3.25), pt (1.0, 2.0), pt (1.0, 24.0) } },
    // A curve starting after the note's start reaches its first time by its lead-in from 0: the
    // first point stacked there is what played right before it.
    { "TwoAtALaterFirstTime", { pt (0.3, 5.0), pt (0.3, -8.0), pt (0.8, 1.0) } },
    // A curve ending before the note's end plays, at its last time, the first point stacked there.
    { "TwoAtAnEarlierLastTime", { pt (0.0, 0.0), pt (0.4, -3.0), pt (0.7, 9.0), pt (0.7, 2.0) } },
};

// What a note plays at the curve's time `t`, read beside it: right after the note's start, right
// before any other time (a curve starting later is reached by its lead-in from 0).
double playedBeside (const PointList& points, double t)
{
    return evaluatePitchCurve (points, t == 0.0 ? justInside : t - justInside);
}

class StackedAtTheEdges : public ::testing::TestWithParam<const Stacked*>
{
};
} // namespace

TEST_P (StackedAtTheEdges, APitchCurvePlaysAtItsEndsWhatPlaysBesideThem)
{
    const auto& points = GetParam()->points;
    // Within what a segment's slope moves in justInside.
    constexpr double tolerance = 1.0e-6;

    // The note's two readers: the lookup at a beat, and the cursor the renderer reads blocks with.
    CurveCursor cursor;
    cursor.attach (points);
    for (const double t : { points.front().time, points.back().time })
    {
        const double expected = playedBeside (points, t);
        EXPECT_NEAR (evaluatePitchCurve (points, t), expected, tolerance) << "at " << t;
        EXPECT_NEAR (cursor.pitchAt (t), expected, tolerance) << "the cursor, at " << t;

        // Where points are stacked, one of them lies far from what is heard: the wrong one shows.
        int stacked = 0, far = 0;
        for (const auto& p : points)
        {
            stacked += p.time == t ? 1 : 0;
            far += p.time == t && std::abs (p.value - expected) > 1.0 ? 1 : 0;
        }
        if (stacked > 1)
            EXPECT_GE (far, 1) << "at " << t;
    }
}

INSTANTIATE_TEST_SUITE_P (Curves, StackedAtTheEdges, ::testing::ValuesIn ([] {
                              std::vector<const Stacked*> cases;
                              for (const auto& c : stackedCurves)
                                  cases.push_back (&c);
                              return cases;
                          }()),
                          [] (const auto& info) { return std::string (info.param->name); });

//==============================================================================
namespace
{
using namespace midi_test;

// What the renderer sends on the first member channel for this note, over the blocks around its
// start (beat 0.5, half-way through the first) and its end (beat 1.5, on the sixteenth update of
// the second), and the one after it.
std::vector<Event> rendered (NoteData note)
{
    note.id = 1;
    const NoteList notes { note };
    MpeRenderer renderer;
    juce::MidiBuffer out;
    out.ensureSize (1 << 16);
    std::vector<Event> events;
    for (const double start : { 0.0, 1.0, 2.0 })
    {
        out.clear();
        renderer.renderBlock (out, notes, start, start + 1.0, 512, true);
        for (const auto& e : onChannel (readEvents (out), 2))
            events.push_back (e);
    }
    return events;
}

// The note's curve without the points stacked at its first and last times that are not heard
// there: what it plays everywhere, its edges included, with nothing stacked.
NoteData withoutUnheardStacks (NoteData note)
{
    auto& p = note.pitchPoints;
    const double first = p.front().time, last = p.back().time;
    while (p.size() > 1 && p[1].time == first)
        p.erase (p.begin());
    while (p.size() > 1 && p[p.size() - 2].time == last)
        p.erase (p.end() - 1);
    return note;
}

int pointsAt (const PointList& points, double t)
{
    int count = 0;
    for (const auto& p : points)
        count += p.time == t ? 1 : 0;
    return count;
}
} // namespace

// A note on beats 0.25..2 with pitch points before beat 0.5 and after beat 1.5, its span taken to
// 0.5..1.5 with its points held to it (as a document an older version trimmed keeps them): they
// stack at its edges, and the renderer bends at its note-on and at its last instant as the same note
// with only the points heard there does.
TEST (StackedAtTheEdges, ANoteHeldToItsEdgesBendsAtItsNoteOnAndItsLastInstantAsWhatPlaysBesideThem)
{
    struct Trim
    {
        const char* name;
        double start, length;
    };
    const Trim trims[] = { { "its start", 0.5, 1.5 }, { "its end", 0.25, 1.25 }, { "both ends", 0.5, 1.0 } };

    for (const auto& trim : trims)
    {
        SCOPED_TRACE (trim.name);
        auto note = makeNote (60, 0.25, 1.75);
        // At beats 0.3, 0.4, 0.9, 1.2, 1.6 and 1.8.
        for (const auto& [beat, value] : { std::pair { 0.3, -6.0 }, { 0.4, 5.0 }, { 0.9, 2.5 }, { 1.2, 9.0 }, { 1.6, 4.0 }, { 1.8, -7.0 } })
            note.pitchPoints.push_back (pt ((beat - 0.25) / 1.75, value));
        for (auto& p : note.pitchPoints)
            p.time = std::clamp ((0.25 + 1.75 * p.time - trim.start) / trim.length, 0.0, 1.0);
        note.startBeat = trim.start;
        note.lengthBeats = trim.length;
        // Block [1, 2) reads its sixteenth update at 1.5; a note ending at 2 ends with the block.
        const bool startTrimmed = trim.start > 0.25, endTrimmed = trim.start + trim.length < 2.0;
        ASSERT_EQ (pointsAt (note.pitchPoints, 0.0), startTrimmed ? 2 : 0);
        ASSERT_EQ (pointsAt (note.pitchPoints, 1.0), endTrimmed ? 2 : 0);

        const auto heard = rendered (withoutUnheardStacks (note));
        ASSERT_FALSE (heard.empty());
        EXPECT_EQ (rendered (note), heard);
    }
}

//==============================================================================
namespace
{
// Curves whose last instant is the note's end and whose reading there is not simply their last
// point: a last segment shorter than curveMinSpan (too short to bend, it holds its first point's
// value up to the end), alone or into points stacked at the end, and curves whose points all stack
// at the end (reached, held, from the first of them). The values around the end lie far apart.
struct LastInstant
{
    const char* name;
    int curve; // 0 pitch, else the expression kind + 1
    PointList points;
};

const LastInstant lastInstants[] = {
    { "PitchShortLastSegment", 0, { pt (0.0, 0.0), pt (0.43, 2.6), pt (0.99996, -1.7), pt (1.0, 5.2) } },
    { "PitchShortLastSegmentIntoAStack", 0, { pt (0.0, 0.0), pt (0.58, -2.3), pt (0.99993, 3.1), pt (1.0, -4.4), pt (1.0, 6.5) } },
    { "PressureShortLastSegment", 1, { pt (0.0, 0.3), pt (0.37, 0.71), pt (0.99995, 0.62), pt (1.0, 0.14) } },
    { "SlideShortLastSegmentAfterABend", 2, { pt (0.0, 0.5), pt (0.52, 0.83, -0.1, 0.04, 0.2, -0.3), pt (0.99994, 0.27), pt (1.0, 0.91) } },
    { "PressureAllStackedAtTheEnd", 1, { pt (1.0, 0.23), pt (1.0, 0.78) } },
    { "PanAllStackedAtTheEnd", 3, { pt (1.0, 0.61), pt (1.0, 0.12), pt (1.0, 0.97) } },
};

// A note on beats 0.5..1.5 (the renderer's sixteenth update of block [1, 2) reads its last instant)
// with the curve.
NoteData noteWith (const LastInstant& c, const PointList& points)
{
    auto note = makeNote (60, 0.5, 1.0);
    if (c.curve == 0)
        note.pitchPoints = points;
    else
        note.expressionPoints ((ExpressionKind) (c.curve - 1)) = points;
    return note;
}

// The curve without the points at its last time that a note does not play there: all of them, the
// curve then holding its last value up to the end, or where every point lies there, all but the
// first.
PointList withoutUnheardEnd (PointList points)
{
    const double last = points.back().time;
    if (points.front().time == last)
        return { points.front() };
    while (points.back().time == last)
        points.pop_back();
    return points;
}

class AtTheLastInstant : public ::testing::TestWithParam<const LastInstant*>
{
};
} // namespace

TEST_P (AtTheLastInstant, ANotePlaysWhatPlayedRightBefore)
{
    const auto& c = *GetParam();
    const auto& points = c.points;
    const bool pitch = c.curve == 0;
    const auto kind = (ExpressionKind) (c.curve - 1);
    const auto read = [pitch] (const PointList& p, double t) { return pitch ? evaluatePitchCurve (p, t) : evaluateExpressionCurve (p, t); };

    // Right before the end: inside the short last segment, or before the stack.
    const double before = read (points, 1.0 - 1.0e-6);
    // The candidates lie far apart: reading the wrong one shows.
    for (const auto& p : points)
        if (p.time == 1.0 && ! (p.value == before))
            ASSERT_GT (std::abs (p.value - before), 0.3);

    EXPECT_EQ (read (points, 1.0), before) << "the evaluator";
    CurveCursor cursor;
    cursor.attach (points);
    EXPECT_EQ (pitch ? cursor.pitchAt (1.0) : cursor.heldAt (1.0, 0.5), before) << "the cursor";

    const auto note = noteWith (c, points);
    const double end = note.startBeat + note.lengthBeats;
    ASSERT_EQ ((end - note.startBeat) / note.lengthBeats, 1.0);
    EXPECT_EQ (pitch ? note.pitchOffsetAtBeat (end) : note.expressionAtBeat (kind, end), before) << "the note's lookup";
    NoteCurveReader reader;
    reader.attach (note);
    const auto values = reader.read (end);
    const double readerValue = pitch ? values.pitch : kind == ExpressionKind::pressure ? values.pressure : kind == ExpressionKind::slide ? values.slide : values.pan;
    EXPECT_EQ (readerValue, before) << "the renderer's reader";

    // The renderer sends what the same note plays with nothing unheard at its end.
    EXPECT_EQ (rendered (note), rendered (noteWith (c, withoutUnheardEnd (points))));
}

INSTANTIATE_TEST_SUITE_P (Curves, AtTheLastInstant, ::testing::ValuesIn ([] {
                              std::vector<const LastInstant*> cases;
                              for (const auto& c : lastInstants)
                                  cases.push_back (&c);
                              return cases;
                          }()),
                          [] (const auto& row) { return std::string (row.param->name); });
