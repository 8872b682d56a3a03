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

void VoiceFilter::updateDrive() noexcept
{
    shapedDrive = drive;
    driveGain = 4.0 * drive + 1.0;
    driveNormaliser = 1.0 / driveTanh (driveGain);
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
