#pragma once

#include <array>

// The built-in synth's single-cycle wavetables. Sample i of a table stands for phase i / size
// of one cycle.
constexpr int wavetableSize = 2048;
constexpr int numWavetables = 5;

// One cycle of wavetableSize samples, then sample 0 once more, so that interpolating between
// the last sample and the first reads two neighbours without wrapping.
using Wavetable = std::array<float, wavetableSize + 1>;
using WavetableSet = std::array<Wavetable, numWavetables>;

// Waveform numbers, in table order.
enum Waveform : int
{
    sineWave = 0,
    sawWave = 1,
    triangleWave = 2,
    squareWave = 3,
    pulseWave = 4
};

// Builds the five band-limited tables in waveform order. Every table but the sine is scaled so
// that its largest magnitude is exactly 1. The pulse's duty cycle is pulseWidth (0..1).
WavetableSet makeWavetables (double pulseWidth = 0.25);

// The table a waveform number plays: 1..4 their own, anything else the sine.
const Wavetable& wavetableFor (const WavetableSet& tables, int waveform) noexcept;
