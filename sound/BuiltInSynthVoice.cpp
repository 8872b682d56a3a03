/*
 * Handles the note life cycle, pitch and unison spread of one synth voice. noteOn starts the
 * envelope and oscillator phases, noteOff begins the release, and stop silences at once.
 * prepareSpread returns the playable unison count and refreshes the cached ratios and pans when
 * needed.
 */
#include "sound/BuiltInSynthVoice.h"

#include <cmath>

namespace
{
constexpr float halfPi = 1.5707964f;
// Start phases of a unison spread over this share of a cycle, so the oscillators do not all
// begin in step.
constexpr double unisonPhaseSpread = 0.15;

double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}
} // namespace

double BuiltInSynthVoice::nextRandom() noexcept
{
    // The state wraps at 32 bits. Its upper 24 bits, divided by 2^24, stay below 1: state 1 gives
    // about 0.236.
    randomState = randomState * 1664525u + 1013904223u;
    return (double) (randomState >> 8) * (1.0 / 16777216.0);
}

void BuiltInSynthVoice::noteOn (int noteNumber, int velocity127) noexcept
{
    note = noteNumber;
    velocity = (float) velocity127 / 127.0f;

    if (active)
    {
        // A level of 0.3 under a sustain of 0.7 jumps to 0.7, while a higher level is kept. Phases
        // and filter state run on.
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
    // All seven phases are set, so raising the unison count during a note finds valid ones.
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
    // Note 60 one octave up is 3 semitones above 69: 440 Hz becomes about 523.25 Hz.
    return tuningReference * std::exp2 ((note + pitchBend + 12.0 * octave + semitones - 69.0) / 12.0);
}

void BuiltInSynthVoice::updateSpread (int count) noexcept
{
    spreadCount = count;
    spreadDetune = detune;

    for (int j = 0; j < count; ++j)
    {
        // The outermost oscillators sit at -detune and +detune cents, hard left and hard right;
        // a single one plays the note itself in the centre.
        const double position = count >= 2 ? (double) j / (count - 1) : 0.5;
        // Three voices at 25 cents get -0.25, 0 and +0.25 semitones.
        const double offset = count >= 2 ? detune / 100.0 * 2.0 * (position - 0.5) : 0.0;
        detuneRatio[(size_t) j] = std::pow (2.0, offset / 12.0);
        const float angle = (float) position * halfPi;
        panLeft[(size_t) j] = std::cos (angle);
        panRight[(size_t) j] = std::sin (angle);
    }
}

int BuiltInSynthVoice::prepareSpread() noexcept
{
    // The clamp keeps indexes inside the seven-element arrays. spreadCount starts at 0, so the
    // first call computes the spread.
    const int n = unisonVoices < 1 ? 1 : (unisonVoices > maxUnison ? maxUnison : unisonVoices);
    if (n != spreadCount || detune != spreadDetune)
        updateSpread (n);
    return n;
}

