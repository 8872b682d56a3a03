#include "sound/PitchDetection.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr int windowLength = 4096;
constexpr double highestPitch = 4000.0; // Hz: the shortest lag
constexpr double lowestPitch = 30.0;    // Hz: the longest lag
constexpr double silenceEnergy = 1.0e-10;
constexpr double minimumCorrelation = 0.5;

// A tone whose period is not a whole number of samples correlates a little better at two or
// three periods than at one, so the best lag alone can name an octave below the tone. The
// fundamental is the first peak that comes this close to the best one.
constexpr double peakShare = 0.9;
} // namespace

int detectPitch (const float* samples, int count, double sampleRate)
{
    if (samples == nullptr || count <= 0 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return -1;

    const int minLag = std::max (2, (int) std::floor (sampleRate / highestPitch));
    const int n = std::min (count, windowLength);
    const int maxLag = std::min ((int) std::floor (sampleRate / lowestPitch), n / 2); // exclusive
    if (maxLag <= minLag)
        return -1;

    const float* x = samples + std::max (0, std::min (count - n, count / 4));

    double energy = 0.0;
    for (int i = 0; i < n; ++i)
        energy += (double) x[i] * x[i];
    if (! (energy >= silenceEnergy))
        return -1;

    // Normalised autocorrelation of every lag; 0 where either part is silent.
    std::array<double, windowLength / 2 + 1> r {};
    int bestLag = -1;
    double best = 0.0;
    for (int lag = minLag; lag < maxLag; ++lag)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int k = 0; k < n - lag; ++k)
        {
            const double a = x[k], b = x[k + lag];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }

        const double root = std::sqrt (aa * bb);
        r[(size_t) lag] = root < 1.0e-10 ? 0.0 : ab / root;
        if (r[(size_t) lag] > best)
        {
            best = r[(size_t) lag];
            bestLag = lag;
        }
    }

    if (bestLag < 0 || best < minimumCorrelation)
        return -1;

    // The first local peak that reaches the share of the best: the fundamental's period.
    int lag = bestLag;
    for (int l = minLag + 1; l < bestLag; ++l)
    {
        const double v = r[(size_t) l];
        if (v >= peakShare * best && v > r[(size_t) l - 1] && v >= r[(size_t) l + 1])
        {
            lag = l;
            break;
        }
    }

    // The period between whole samples, from a parabola through the peak and its neighbours.
    double period = lag;
    if (lag > minLag && lag + 1 < maxLag)
    {
        const double left = r[(size_t) lag - 1], centre = r[(size_t) lag], right = r[(size_t) lag + 1];
        const double curvature = left - 2.0 * centre + right;
        if (curvature < 0.0)
            period += std::clamp (0.5 * (left - right) / curvature, -0.5, 0.5);
    }

    const double note = 12.0 * std::log2 (sampleRate / period / 440.0) + 69.0;
    return std::clamp ((int) std::round (note), 0, 127);
}
