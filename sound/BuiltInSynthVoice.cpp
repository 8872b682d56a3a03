#include "sound/BuiltInSynthVoice.h"

#include <cmath>

namespace
{
constexpr float halfPi = 1.5707964f;
// Start phases of a unison spread over this share of a cycle, so the oscillators do not all
// begin in step.
constexpr double unisonPhaseSpread = 0.15;
// Full channel pressure raises the voice's gain by this share.
constexpr double pressureDepth = 0.3;

double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}
} // namespace

double BuiltInSynthVoice::nextRandom() noexcept
{
    randomState = randomState * 1664525u + 1013904223u;
    return (double) (randomState >> 8) * (1.0 / 16777216.0);
}

void BuiltInSynthVoice::noteOn (int noteNumber, int velocity127) noexcept
{
    note = noteNumber;
    velocity = (float) velocity127 / 127.0f;

    if (active)
    {
        if (envelope.isReleasing())
        {
            envelope.state = envelopeSustain;
            if (envelope.level < envelopeSettings.sustain)
                envelope.level = envelopeSettings.sustain;
        }
        return;
    }

    active = true;
    envelope.start();
    filter.clearState();

    const double base = nextRandom() * phaseRandom + phase;
    for (int i = 0; i < maxUnison; ++i)
    {
        const double spread = (unisonVoices > 1 && i > 0) ? (double) i / (unisonVoices - 1) * unisonPhaseSpread : 0.0;
        const double jitter = i > 0 ? nextRandom() * phaseRandom : 0.0;
        unisonPhase[(size_t) i] = fractionalPart (base + spread + jitter);
    }
}

void BuiltInSynthVoice::noteOff() noexcept
{
    if (active)
        envelope.release();
}

void BuiltInSynthVoice::stop() noexcept
{
    envelope.reset();
    active = false;
    filter.clearState();
}

double BuiltInSynthVoice::frequency() const noexcept
{
    return tuningReference * std::pow (2.0, (note + pitchBend + 12.0 * octave + semitones - 69.0) / 12.0);
}

void BuiltInSynthVoice::render (float* left, float* right, int count) noexcept
{
    if (! active || wavetable == nullptr || count <= 0)
        return;

    // Everything but the envelope is constant between two MIDI events, so the pitch, the
    // detune ratios and the pans are worked out once per span.
    const int n = unisonVoices < 1 ? 1 : (unisonVoices > maxUnison ? maxUnison : unisonVoices);
    const double f0 = frequency();
    double increment[maxUnison];
    double panLeft[maxUnison], panRight[maxUnison];
    for (int j = 0; j < n; ++j)
    {
        const double position = n >= 2 ? (double) j / (n - 1) : 0.5;
        const double offset = n >= 2 ? detune / 100.0 * 2.0 * (position - 0.5) : 0.0;
        increment[j] = f0 * std::pow (2.0, offset / 12.0) / sampleRate;
        const float angle = (float) position * halfPi;
        panLeft[j] = std::cos (angle);
        panRight[j] = std::sin (angle);
    }

    const double norm = 1.0 / std::sqrt ((double) n);
    const float* table = wavetable->data();
    const float gainScale = (float) (velocity * (1.0 + pressureDepth * pressure));

    for (int s = 0; s < count; ++s)
    {
        if (! envelope.step (envelopeSettings, sampleRate))
        {
            active = false;
            return;
        }

        double sumLeft = 0.0, sumRight = 0.0;
        for (int j = 0; j < n; ++j)
        {
            double p = unisonPhase[(size_t) j] + increment[j];
            if (p >= 1.0 || p < 0.0)
                p -= std::floor (p);
            unisonPhase[(size_t) j] = p;

            const double x = p * wavetableSize;
            const int i0 = (int) x;
            const int index = i0 & (wavetableSize - 1);
            const float a = table[index];
            const float b = table[(index + 1) & (wavetableSize - 1)];
            const double sample = a + (b - a) * (x - i0);
            sumLeft += panLeft[j] * sample;
            sumRight += panRight[j] * sample;
        }

        float l = (float) (sumLeft * norm);
        float r = (float) (sumRight * norm);

        if (filter.enabled)
        {
            l = filter.processSample (l, 0);
            r = filter.processSample (r, 1);
        }

        const float g = (float) envelope.level * gainScale;
        left[s] += g * l;
        right[s] += g * r;
    }
}
