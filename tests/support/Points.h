#pragma once

#include "engine/NoteData.h"

#include <initializer_list>
#include <utility>

// A curve point at (time, value) with optional bezier handles, for building test notes briefly.
inline PitchPoint pt (double time, double value, double inX = 0, double inY = 0, double outX = 0, double outY = 0,
                      bool broken = false)
{
    PitchPoint p;
    p.time = time;
    p.value = value;
    p.handleInX = inX;
    p.handleInY = inY;
    p.handleOutX = outX;
    p.handleOutY = outY;
    p.handlesBroken = broken;
    return p;
}

// A curve through `places` whose points all have short handles that tilt by `slope`, up and down in
// turn: a curve bent between every two points, with turns beside each.
inline PointList handled (std::initializer_list<std::pair<double, double>> places, double slope)
{
    PointList curve;
    double sign = 1.0;
    for (const auto& [t, v] : places)
    {
        curve.push_back (pt (t, v, -0.02, -0.02 * slope * sign, 0.02, 0.02 * slope * sign));
        sign = -sign;
    }
    return curve;
}

// A note with default curves at (noteNumber, start, length), for building test documents briefly.
inline NoteData makeNote (int noteNumber, double start, double length, int velocity = 100)
{
    NoteData n;
    n.noteNumber = noteNumber;
    n.startBeat = start;
    n.lengthBeats = length;
    n.velocity = velocity;
    return n;
}
