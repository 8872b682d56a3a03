/*
 * Checks the steps of reading a sample at a fractional position: keeping the position inside a
 * loop, wrapping frame indexes, interpolating between frames and fetching them from a view. The
 * position and index helpers are tested on plain numbers first. The reads then run on a ramp whose
 * frame values equal their indexes, so a result shows which neighbours went into it.
 */
#include "sound/SampleReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One call of keepInLoop, which changes both position and direction in place. Mode 1 loops forward
// and 2 is ping-pong; 0 and 3 must leave both values alone.
struct LoopCase
{
    const char* what;
    int mode;
    int start, end;
    double position;
    bool forward;
    double expectedPosition;
    bool expectedForward;
};

TEST (SampleReader, LoopsKeepThePositionInside)
{
    // A ping-pong cycle is two loop lengths, out and back. For 350 in 0..100 the remainder is 350
    // - 200 = 150, which is 50 past the end: reflected to 50 and moving backward. For 3300 in
    // 1000..2000 the remainder is 2300 - 2000 = 300, on the way out again: 1300, forward.
    const LoopCase cases[] = {
        { "forward: just past the end wraps to the start", 1, 1000, 2000, 2000.5, true, 1000.5, true },
        { "forward: inside stays", 1, 1000, 2000, 1500.25, true, 1500.25, true },
        { "forward: before the loop stays", 1, 1000, 2000, 10.0, true, 10.0, true },
        { "forward: many loop lengths past the end", 1, 1000, 2000, 5250.0, true, 1250.0, true },
        { "forward: a backward voice turns forward", 1, 1000, 2000, 1500.0, false, 1500.0, true },
        { "ping-pong: past the end reflects and turns", 2, 1000, 2000, 2000.5, true, 1999.5, false },
        { "ping-pong: before the start reflects and turns", 2, 1000, 2000, 999.5, false, 1000.5, true },
        { "ping-pong: exactly at the end turns back", 2, 1000, 2000, 2000.0, true, 2000.0, false },
        { "ping-pong: inside moving back stays", 2, 1000, 2000, 1200.0, false, 1200.0, false },
        { "ping-pong: past the end by more than a loop", 2, 1000, 2000, 3300.0, true, 1300.0, true },
        { "ping-pong: past the end by two and a half loops", 2, 0, 100, 350.0, true, 50.0, false },
        { "one-shot leaves the position", 0, 1000, 2000, 2500.0, true, 2500.0, true },
        { "another mode leaves the position", 3, 1000, 2000, 2500.0, true, 2500.0, true },
        { "an empty loop leaves the position", 1, 500, 500, 800.0, true, 800.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        double position = c.position;
        bool forward = c.forward;
        keepInLoop (position, forward, c.mode, c.start, c.end);
        EXPECT_DOUBLE_EQ (position, c.expectedPosition);
        EXPECT_EQ (forward, c.expectedForward);
    }
}

TEST (SampleReader, HugeStepsOverATinyLoopLandInsideAtOnce)
{
    // A one-sample loop read a million times faster than its rate: the wrap is one remainder.
    for (int mode : { 1, 2 })
    {
        double position = 10.25 + 1.0e6;
        bool forward = true;
        keepInLoop (position, forward, mode, 10, 11);
        EXPECT_GE (position, 10.0) << mode;
        // The end itself is allowed because a ping-pong position may stand exactly on it while
        // turning back.
        EXPECT_LE (position, 11.0) << mode;
    }
}

TEST (SampleReader, IndexesWrapIntoTheLoop)
{
    struct Case
    {
        int index, start, end, expected;
    };
    // The end is exclusive, so 2000 becomes 1000. Indexes before the start need care, as % keeps
    // the sign in C++: -3 % 4 is -3, and one loop length has to be added to get 1.
    const Case cases[] = {
        { 2000, 1000, 2000, 1000 }, { 2001, 1000, 2000, 1001 }, { 999, 1000, 2000, 1999 },
        { 0, 1000, 2000, 1000 },    { 1500, 1000, 2000, 1500 }, { 4999, 1000, 2000, 1999 },
        { 12, 10, 11, 10 },         { 9, 10, 11, 10 },          { -3, 0, 4, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wrapIntoLoop (c.index, c.start, c.end), c.expected) << c.index << " in " << c.start << ".." << c.end;
}

TEST (SampleReader, InterpolationPassesThroughTheFrames)
{
    // The position runs from the second value at 0 to the third at 1; the outer two only shape the
    // curve. At 0 the match must be exact, while at 1 rounding is tolerated.
    EXPECT_EQ (hermiteInterpolate (0.3f, -0.2f, 0.9f, 0.1f, 0.0f), -0.2f);
    EXPECT_FLOAT_EQ (hermiteInterpolate (0.3f, -0.2f, 0.9f, 0.1f, 1.0f), 0.9f);
    // On a straight line the cubic is the line.
    EXPECT_FLOAT_EQ (hermiteInterpolate (1.0f, 2.0f, 3.0f, 4.0f, 0.25f), 2.25f);
    // A step between two equal pairs is crossed at its middle.
    EXPECT_FLOAT_EQ (hermiteInterpolate (0.0f, 0.0f, 1.0f, 1.0f, 0.5f), 0.5f);
}

// A ramp of frames 0, 1, 2, ... so every read tells which frames it used.
struct RampView
{
    std::vector<float> frames;
    SampleView view;

    explicit RampView (int count, int loopMode = 0, int loopStart = 0, int loopEnd = 0)
        : frames ((size_t) count)
    {
        for (int i = 0; i < count; ++i)
            frames[(size_t) i] = (float) i;
        // Both channels share one buffer owned by this object, so the view is valid only while the
        // object lives, and a copy's view would still point into the original's frames.
        view.channels[0] = view.channels[1] = frames.data();
        view.numSamples = count;
        view.loopMode = loopMode;
        view.loopStart = loopStart;
        view.loopEnd = loopEnd;
    }
};

TEST (SampleReader, ReadsBetweenFramesAndSilenceOutsideTheFile)
{
    RampView ramp (100);
    // The last argument selects the interpolation: false is linear, true Hermite. Both give 10.5
    // here because the ramp is a straight line.
    EXPECT_FLOAT_EQ (readSample (ramp.view, 0, 10, 0.5f, false), 10.5f);
    EXPECT_FLOAT_EQ (readSample (ramp.view, 0, 10, 0.5f, true), 10.5f);
    EXPECT_FLOAT_EQ (readSample (ramp.view, 1, 40, 0.0f, true), 40.0f);
    // The last frame's right neighbour lies outside the file and reads 0.
    EXPECT_FLOAT_EQ (readSample (ramp.view, 0, 99, 0.5f, false), 49.5f);
    // Far enough out that all the neighbours are outside too, so even the wider Hermite read gives
    // exactly 0.
    EXPECT_EQ (readSample (ramp.view, 0, 150, 0.5f, true), 0.0f);
    EXPECT_EQ (readSample (ramp.view, 0, -10, 0.5f, false), 0.0f);
}

TEST (SampleReader, LoopedReadsTakeTheSeamsNeighboursFromTheOtherEnd)
{
    // The loop covers frames 20 to 29. A linear read halfway past 29 gives (29 + 20) / 2 = 24.5,
    // where the unlooped ramp would give 29.5.
    RampView looped (100, 1, 20, 30);
    // Between frame 29 and its neighbour, which is frame 20 in the loop.
    EXPECT_FLOAT_EQ (readLoopedSample (looped.view, 0, 29, 0.5f, false), 24.5f);
    // Frame 20's left neighbour is frame 29: the Hermite read at t = 0 is frame 20 itself.
    EXPECT_FLOAT_EQ (readLoopedSample (looped.view, 0, 20, 0.0f, true), 20.0f);
    // The looped read uses frames 28, 29, 20 and 21, the plain one 28, 29, 30 and 31.
    const float across = readLoopedSample (looped.view, 0, 29, 0.5f, true);
    const float plain = readSample (looped.view, 0, 29, 0.5f, true);
    EXPECT_NE (across, plain);

    // Without a loop the looped read is the plain one.
    RampView unlooped (100, 0, 20, 30);
    EXPECT_EQ (readLoopedSample (unlooped.view, 0, 29, 0.5f, true), readSample (unlooped.view, 0, 29, 0.5f, true));
}

// A loop needs a looping mode, a start below its end and an end no greater than the frame count.
// The end is exclusive, so 0..100 covers all of 100 frames and 10..11 is a loop of one frame,
// while 50..101 would read one frame too many.
TEST (SampleReader, OnlyARangeInsideTheFileLoops)
{
    EXPECT_TRUE (RampView (100, 1, 0, 100).view.loops());
    EXPECT_TRUE (RampView (100, 2, 10, 11).view.loops());
    EXPECT_FALSE (RampView (100, 0, 10, 20).view.loops());
    EXPECT_FALSE (RampView (100, 1, 20, 20).view.loops());
    EXPECT_FALSE (RampView (100, 1, 30, 20).view.loops());
    EXPECT_FALSE (RampView (100, 1, 50, 101).view.loops());
}
} // namespace
