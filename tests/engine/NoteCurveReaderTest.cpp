#include "engine/Curves.h"
#include "engine/NoteCurveReader.h"
#include "tests/support/Points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The renderer reads its voices' curves with cursors that take up each search where the last
// one ended; the MIDI it sends must not change by a bit for that, so every reading here must be
// exactly the evaluators' own.

namespace
{
const double nan = std::numeric_limits<double>::quiet_NaN();

bool sameValue (double a, double b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

// Positions forward through and beyond the list's times, each point's own time among them
// (where two segments meet), then a few back and a few that are not numbers.
std::vector<double> positionsFor (const PointList& points)
{
    std::vector<double> xs { -0.5, -0.0, 0.0 };
    for (int i = 0; i <= 200; ++i)
        xs.push_back (i / 200.0);
    std::vector<double> times;
    for (const auto& p : points)
        if (! std::isnan (p.time))
            times.push_back (p.time);
    std::sort (times.begin(), times.end());
    std::vector<double> forward;
    for (const double x : xs)
        forward.push_back (x);
    forward.insert (forward.end(), times.begin(), times.end());
    std::sort (forward.begin(), forward.end());
    forward.push_back (1.5);
    forward.push_back (1.5);
    // Back again, then on, through a position that is not a number.
    for (const double x : { 0.3, 0.31, nan, 0.32, 0.2, 0.9, nan, nan, 0.95 })
        forward.push_back (x);
    return forward;
}

struct ListCase
{
    std::string name;
    PointList points;
};

std::vector<ListCase> listCases()
{
    std::vector<ListCase> cases {
        { "empty", {} },
        { "onePoint", { pt (0.4, 2.0) } },
        { "onePointAtStartWithHandle", { pt (0.0, 2.0, -0.1, 0.5) } },
        { "straight", { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.5, -1.0), pt (1.0, 0.5) } },
        { "bezier", { pt (0.1, 0.0, -0.05, 0.3, 0.1, 0.2), pt (0.4, 1.0, -0.1, -0.2, 0.1, 0.4),
                      pt (0.7, -2.0, -0.1, 0.1, 0.05, 0.0), pt (0.9, 0.5, -0.2, 0.3) } },
        { "sharedTimes", { pt (0.0, 0.0), pt (0.3, 1.0), pt (0.3, 2.0), pt (0.3, 3.0), pt (0.6, 0.5), pt (1.0, 1.0) } },
        { "shorterThanTheShortestSpan", { pt (0.2, 0.0), pt (0.20005, 1.0, 0.0, 0.0, 0.1, 0.1), pt (0.8, 0.3) } },
        { "outOfOrder", { pt (0.0, 0.0), pt (0.6, 1.0), pt (0.3, -1.0), pt (0.9, 0.2), pt (0.5, 0.7) } },
        { "backwards", { pt (1.0, 1.0), pt (0.5, 0.0), pt (0.0, -1.0) } },
        { "timeNotANumber", { pt (0.0, 0.0), pt (nan, 1.0), pt (0.5, 2.0), pt (1.0, 0.0) } },
        { "valueNotANumber", { pt (0.0, 0.0), pt (0.5, nan), pt (1.0, 1.0) } },
    };

    // Lists like those drawn by hand and by the LFO generator, in time order and not.
    std::mt19937 random (7);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int c = 0; c < 40; ++c)
    {
        ListCase list { "random" + std::to_string (c), {} };
        const int count = 2 + c % 30;
        for (int i = 0; i < count; ++i)
        {
            const double time = c % 4 == 3 ? unit (random) : (double) i / (count - 1);
            list.points.push_back (c % 2 == 0 ? pt (time, unit (random) * 4.0 - 2.0)
                                              : pt (time, unit (random), -unit (random) * 0.1, unit (random) - 0.5,
                                                    unit (random) * 0.1, unit (random) - 0.5));
        }
        cases.push_back (list);
    }
    return cases;
}
} // namespace

TEST (CurveCursor, ReadsExactlyWhatTheEvaluatorsReadWhereverItGoes)
{
    for (const auto& c : listCases())
    {
        SCOPED_TRACE (c.name);
        CurveCursor pitch, held;
        pitch.attach (c.points);
        held.attach (c.points);
        EXPECT_TRUE (pitch.isAttachedTo (c.points));

        for (const double x : positionsFor (c.points))
        {
            SCOPED_TRACE (x);
            EXPECT_TRUE (sameValue (pitch.pitchAt (x), evaluatePitchCurve (c.points, x)));
            EXPECT_TRUE (sameValue (clampUnit (held.heldAt (x, 0.5)), evaluateExpressionCurve (c.points, x)));
        }
    }
}

TEST (CurveCursor, AttachingAgainStartsOverOnTheNewList)
{
    const PointList first { pt (0.0, 0.0), pt (0.5, 1.0), pt (1.0, 0.0) };
    const PointList second { pt (0.0, 5.0), pt (0.1, 6.0), pt (0.2, 7.0), pt (1.0, 8.0) };
    CurveCursor cursor;
    cursor.attach (first);
    EXPECT_EQ (cursor.pitchAt (0.9), evaluatePitchCurve (first, 0.9));

    cursor.attach (second);
    EXPECT_FALSE (cursor.isAttachedTo (first));
    EXPECT_EQ (cursor.pitchAt (0.05), evaluatePitchCurve (second, 0.05));
    EXPECT_EQ (cursor.pitchAt (0.5), evaluatePitchCurve (second, 0.5));
}

TEST (NoteCurveReader, ReadsExactlyWhatTheNoteReadsAlongItsBlocks)
{
    std::vector<NoteData> notes;

    auto drawn = makeNote (60, 2.0, 3.0);
    drawn.pitchPoints = { pt (0.1, 0.0, -0.05, 0.3, 0.1, 0.2), pt (0.5, 3.0, -0.1, -0.2, 0.1, 0.4), pt (0.9, -1.0) };
    drawn.pressurePoints = { pt (0.0, 0.2), pt (0.5, 1.3), pt (1.0, -0.1) };
    drawn.slidePoints = { pt (0.0, 0.5, 0.0, 0.0, 0.2, 0.4), pt (1.0, 0.1, -0.3, 0.2) };
    notes.push_back (drawn);

    // LFO regions over parts of the pitch and two expressions, one region covering another.
    auto withRegions = drawn;
    PitchLfoRegion vibrato;
    vibrato.t0 = 0.2;
    vibrato.t1 = 0.6;
    for (int i = 0; i <= 40; ++i)
        vibrato.generatedPoints.push_back (pt (0.2 + 0.01 * i, std::sin (i * 0.7)));
    withRegions.pitchLfos.push_back (vibrato);
    ExprLfoRegion tremolo;
    tremolo.type = ExpressionKind::pan;
    tremolo.t0 = 0.5;
    tremolo.t1 = 1.0;
    for (int i = 0; i <= 10; ++i)
        tremolo.generatedPoints.push_back (pt (0.5 + 0.05 * i, i % 2 == 0 ? 0.1 : 0.9));
    withRegions.exprLfos.push_back (tremolo);
    auto inner = tremolo;
    inner.type = ExpressionKind::pressure;
    inner.t0 = 0.3;
    inner.t1 = 0.4;
    withRegions.exprLfos.push_back (inner);
    notes.push_back (withRegions);

    notes.push_back (makeNote (40, 1.0, 2.0)); // nothing drawn
    auto empty = withRegions;
    empty.lengthBeats = 0.0; // no length: its own start reads as not a number
    notes.push_back (empty);
    auto tiny = drawn;
    tiny.lengthBeats = 0.00005;
    notes.push_back (tiny);
    auto unordered = drawn;
    unordered.pitchPoints = { pt (0.0, 0.0), pt (0.8, 1.0), pt (0.3, 2.0), pt (1.0, 0.0) };
    notes.push_back (unordered);

    for (size_t n = 0; n < notes.size(); ++n)
    {
        const auto& note = notes[n];
        NoteCurveReader reader;

        // Blocks of sixteen positions from before the note to after it, the reader attached
        // afresh to each, as the renderer does.
        for (int block = 0; block < 50; ++block)
        {
            reader.attach (note);
            for (int k = 0; k < 16; ++k)
            {
                const double beat = 0.9 + block * 0.09 + k * 0.09 / 16.0;
                SCOPED_TRACE ("note " + std::to_string (n) + " at beat " + std::to_string (beat));
                const auto values = reader.read (beat);
                EXPECT_TRUE (sameValue (values.pitch, note.pitchOffsetAtBeat (beat)));
                EXPECT_TRUE (sameValue (values.pressure, note.pressureAtBeat (beat)));
                EXPECT_TRUE (sameValue (values.slide, note.slideAtBeat (beat)));
                EXPECT_TRUE (sameValue (values.pan, note.panAtBeat (beat)));
            }
        }

        reader.attach (note);
        const double start = note.startBeat;
        for (const double beat : { start, start, start + 0.5 * note.lengthBeats, start + 0.1 })
        {
            const auto values = reader.read (beat);
            EXPECT_TRUE (sameValue (values.pitch, note.pitchOffsetAtBeat (beat)));
            EXPECT_TRUE (sameValue (values.pressure, note.pressureAtBeat (beat)));
        }
    }
}
