/*
 * Moves a level through a chain of stages, one sample per step and at most one stage change in
 * each. start sets off the attack from 0, release can cut in and keeps the level reached, and the
 * step that brings the release down to 0 returns false. Increments are worked out anew each
 * sample, so changed times act in mid-stage.
 */
#include "sound/Envelope.h"

#include <algorithm>

namespace
{
// Samples a stage of the given length takes; a zero time still takes one sample.
double stageSamples (double sampleRate, double seconds) noexcept
{
    return std::max (1.0, sampleRate * seconds);
}
} // namespace

bool Envelope::step (const EnvelopeSettings& s, double sampleRate) noexcept
{
    switch (state)
    {
        case envelopeAttack:
            level += 1.0 / stageSamples (sampleRate, s.attack);
            if (level >= 1.0)
            {
                level = 1.0;
                holdCounter = 0.0;
                state = envelopeHold;
            }
            break;

        case envelopeHold:
            holdCounter += 1.0;
            // Tested after counting, so a hold of 0 still spends one sample here.
            if (holdCounter >= sampleRate * s.hold)
                state = envelopeDecay;
            break;

        case envelopeDecay:
            // With sustain 0.7 and 0.1 s at 44100 Hz, each sample drops 0.3 / 4410.
            level -= (1.0 - s.sustain) / stageSamples (sampleRate, s.decay);
            if (level <= s.sustain)
            {
                level = s.sustain;
                state = envelopeSustain;
            }
            break;

        case envelopeSustain:
            level = s.sustain;
            break;

        case envelopeRelease:
            level -= 1.0 / stageSamples (sampleRate, s.release);
            if (level <= 0.0)
            {
                level = 0.0;
                state = envelopeIdle;
                return false;
            }
            break;

        default:
            return false;
    }

    return true;
}

void Envelope::start() noexcept
{
    state = envelopeAttack;
    level = 0.0;
    holdCounter = 0.0;
}

void Envelope::release() noexcept
{
    state = envelopeRelease;
}

void Envelope::reset() noexcept
{
    state = envelopeIdle;
    level = 0.0;
    holdCounter = 0.0;
}
