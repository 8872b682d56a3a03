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
