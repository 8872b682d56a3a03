#pragma once

#include <algorithm>
#include <cmath>

// Two numbers that stand for one place but were worked out by different sums (a grid's beat and a
// note's start plus its length; a cut's note time and a point's) differ in their last digits, and
// by more the larger they are: they are one while they lie within this share of their size (of 1
// at the least) of each other.
constexpr double roundingShare = 1.0e-9;

// The rounding that numbers of this size carry, in their own unit.
inline double roundingAt (double size) noexcept
{
    return roundingShare * std::max (1.0, std::abs (size));
}

// The rounding a note time worked out from a beat carries (a share of the note's length, for a
// note `lengthBeats` long from `startBeat`): that of numbers the size of the note's beats.
inline double noteTimeRounding (double startBeat, double lengthBeats) noexcept
{
    return roundingAt (std::abs (startBeat) + lengthBeats) / lengthBeats;
}
