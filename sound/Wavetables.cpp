/*
 * Builds single-cycle tables by summing a limited number of harmonics, then scales their peaks and
 * closes each cycle. makeWavetables() does all the computing up front and returns the set by
 * value. wavetableFor() only picks from a set the caller keeps, and its result refers into that
 * set.
 */
#include "sound/Wavetables.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int sawHarmonics = 40;   // saw and pulse: harmonics 1..40
constexpr int oddHarmonicLimit = 39; // triangle and square: odd harmonics 1..39

void normalise (Wavetable& table)
{
    float largest = 0.0f;
    for (float s : table)
        largest = std::max (largest, std::abs (s));

    // Pulse width 0 makes every pulse term 0; dividing that silent table by its peak would give
    // not-a-number.
    if (largest > 0.0f)
        for (float& s : table)
            s /= largest;
}
} // namespace

WavetableSet makeWavetables (double pulseWidth)
{
    WavetableSet tables {};
    const double w = pulseWidth;

    for (int i = 0; i < wavetableSize; ++i)
    {
        const double t = i * (1.0 / wavetableSize);
        const double p = t * 2.0 * pi;

        tables[sineWave][(size_t) i] = (float) std::sin (p);

        double saw = 0.0, pulse = 0.0;
        for (int n = 1; n <= sawHarmonics; ++n)
        {
            saw += ((n % 2) != 0 ? 1.0 : -1.0) * std::sin (n * p) / n;
            // Centred on w / 2, so the high part runs from phase 0 to w; with no constant term the
            // wave averages 0.
            pulse += std::sin (pi * n * w) / n * std::cos (2.0 * pi * n * (t - w / 2.0));
        }

        double triangle = 0.0, square = 0.0;
        for (int n = 1; n <= oddHarmonicLimit; n += 2)
        {
            // For odd n, this bit alternates the sign: plus for 1, minus for 3, plus for 5.
            triangle += ((n & 2) != 0 ? -1.0 : 1.0) * std::sin (n * p) / ((double) n * n);
            square += std::sin (n * p) / n;
        }

        tables[sawWave][(size_t) i] = (float) (2.0 / pi * saw);
        tables[triangleWave][(size_t) i] = (float) (8.0 / (pi * pi) * triangle);
        tables[squareWave][(size_t) i] = (float) (4.0 / pi * square);
        tables[pulseWave][(size_t) i] = (float) (2.0 / pi * pulse);
    }

    // A series cut short overshoots near its jumps, so the peaks need scaling; the sine already
    // reaches 1 at sample 512.
    for (int table = sawWave; table <= pulseWave; ++table)
        normalise (tables[(size_t) table]);

    for (auto& table : tables)
        table[wavetableSize] = table[0];

    return tables;
}

const Wavetable& wavetableFor (const WavetableSet& tables, int waveform) noexcept
{
    return waveform >= sawWave && waveform <= pulseWave ? tables[(size_t) waveform] : tables[sineWave];
}
