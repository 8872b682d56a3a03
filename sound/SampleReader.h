#pragma once

// Reading a sampler sample between its frames, and moving a read position through a loop.

// What a voice reads of a sample for one stretch of rendering: its audio and a consistent copy
// of the loop fields, taken once so that edits on another thread never tear a stretch.
struct SampleView
{
    const float* channels[2] {}; // left and right; a mono file gives the same data twice
    int numSamples = 0;
    int loopMode = 0;            // 0 one-shot, 1 forward, 2 ping-pong
    int loopStart = 0;
    int loopEnd = 0;             // exclusive

    // A loop that playback honours: a looping mode and a non-empty range inside the file.
    bool loops() const noexcept
    {
        return loopMode != 0 && loopStart >= 0 && loopStart < loopEnd && loopEnd <= numSamples;
    }
};

// Four-point Catmull-Rom cubic through y1 (t = 0) and y2 (t = 1).
float hermiteInterpolate (float y0, float y1, float y2, float y3, float t) noexcept;

// Frame `index` of a channel plus fraction t, Hermite (four frames) or linear (two); frames
// outside the file read 0.
float readSample (const SampleView& view, int channel, int index, float t, bool hermite) noexcept;

// As readSample, but every frame index is first wrapped into the loop, so the frames around the
// loop's seam come from its other end.
float readLoopedSample (const SampleView& view, int channel, int index, float t, bool hermite) noexcept;

// An index wrapped into [loopStart, loopEnd) (the range must not be empty).
int wrapIntoLoop (int index, int loopStart, int loopEnd) noexcept;

// Keeps a read position inside a loop after it moved: a forward loop wraps from its end to its
// start, a ping-pong loop reflects off either end and turns. Works by remainder, so a step of
// any length costs the same. Other modes and empty loops leave the position alone.
void keepInLoop (double& position, bool& forward, int loopMode, int loopStart, int loopEnd) noexcept;
