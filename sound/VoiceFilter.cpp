#include "sound/VoiceFilter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Highest usable cutoff as a share of the sample rate: the tangent below blows up at one half.
constexpr double maxCutoffShare = 0.49;
// Resonance 1 leaves a little damping (k = 0.04), so the filter never self-oscillates away.
constexpr double resonanceDepth = 0.98;
// Drive at or below this leaves the input untouched.
constexpr double driveThreshold = 0.001;
} // namespace

void VoiceFilter::updateCoefficients() noexcept
{
    g = std::tan (pi * std::min (maxCutoffShare * sampleRate, cutoff) / sampleRate);
    k = 2.0 - 2.0 * resonanceDepth * resonance;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    coefficientsDirty = false;
}

float VoiceFilter::processSample (float input, int channel) noexcept
{
    if (! enabled)
        return input;

    if (coefficientsDirty)
        updateCoefficients();

    float x = input;
    if (drive > driveThreshold)
    {
        const double gain = 4.0 * drive + 1.0;
        x = (float) (std::tanh ((double) x * gain) / std::tanh (gain));
    }

    const int c = channel & 1;
    const double in = x;

    // One stage: returns the low-pass output, band-pass output through `band`.
    const auto stage = [this, c] (double v, int s, double& band) noexcept
    {
        const double e = v - ic2eq[c][s];
        band = a1 * ic1eq[c][s] + a2 * e;
        const double low = ic2eq[c][s] + a2 * ic1eq[c][s] + a3 * e;
        ic1eq[c][s] = 2.0 * band - ic1eq[c][s];
        ic2eq[c][s] = 2.0 * low - ic2eq[c][s];
        return low;
    };

    double band = 0.0;
    const double low = stage (in, 0, band);

    switch (mode)
    {
        case lowPass12: return (float) low;
        case lowPass24:
        {
            double secondBand = 0.0;
            return (float) stage (low, 1, secondBand);
        }
        case highPass12: return (float) (in - k * band - low);
        case bandPass12: return (float) band;
        case notch: return (float) (in - k * band);
        default: return x;
    }
}

void VoiceFilter::clearState() noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 2; ++s)
            ic1eq[c][s] = ic2eq[c][s] = 0.0;
}

void VoiceFilter::setCutoffAndResonance (double newCutoff, double newResonance) noexcept
{
    if (newCutoff != cutoff)
    {
        cutoff = newCutoff;
        coefficientsDirty = true;
    }
    if (newResonance != resonance)
    {
        resonance = newResonance;
        coefficientsDirty = true;
    }
}

void VoiceFilter::setSampleRate (double newRate) noexcept
{
    sampleRate = newRate;
    coefficientsDirty = true;
}
