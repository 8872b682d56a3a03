/*
 * Stateless arithmetic that turns envelope times and filter settings into pixel widths and
 * decibels. The marker offset is measured along the segment widths, so the shape and its marker
 * line up only when both use the same EnvelopeSegments. A column's frequency divided by the cutoff
 * gives the ratio the filter response takes.
 */
#include "sound/PanelGraphs.h"

#include "sound/Envelope.h"

#include <algorithm>
#include <cmath>

EnvelopeSegments envelopeSegments (double attack, double hold, double decay, double release, float boxWidth) noexcept
{
    double total = attack + hold + decay + release + 0.2;
    if (total < 0.001)
        total = 1.0;

    const auto share = [&] (double seconds) { return (float) (seconds / total * boxWidth); };

    EnvelopeSegments s;
    s.attack = std::max (share (attack), 4.0f);
    s.hold = std::max (share (hold), hold > 0.0001 ? 4.0f : 0.0f);
    s.decay = std::max (share (decay), 4.0f);
    s.sustain = std::max (share (0.2), 4.0f);
    s.release = std::max (share (release), 4.0f);

    // Scaling can take a segment below the 4 px floor again: times 0, 0, 0.3 and 0.5 in a 100 px
    // box give 4 + 0 + 30 + 20 + 50 = 104, and the attack ends at about 3.85 px.
    const float sum = s.total();
    if (sum > 0.0f)
    {
        const float scale = boxWidth / sum;
        s.attack *= scale;
        s.hold *= scale;
        s.decay *= scale;
        s.sustain *= scale;
        s.release *= scale;
    }

    return s;
}

float envelopeMarkerOffset (const EnvelopeSegments& s, int state, double level, double sustain) noexcept
{
    switch (state)
    {
        case envelopeAttack:  return (float) level * s.attack;
        case envelopeHold:    return s.holdStart() + s.hold * 0.5f;
        // The level falls from 1 to the sustain while the marker crosses the segment; the 0.001
        // keeps the divisor above zero at full sustain.
        case envelopeDecay:   return s.decayStart() + (float) (1.0 - (level - sustain) / (1.0 - sustain + 0.001)) * s.decay;
        case envelopeSustain: return s.sustainStart() + s.sustain * 0.5f;
        case envelopeRelease: return s.releaseStart() + (float) (1.0 - level / (sustain + 0.001)) * s.release;
        default:              return 0.0f;
    }
}

double filterResponseDb (int filterType, double u, double resonance) noexcept
{
    const double q = 15.0 * resonance + 0.5;
    const double u2 = u * u;
    // At the cutoff (u = 1) this is 1 / q, so resonance 0.1 gives q = 2 and a peak of about +6 dB
    // for type 0, or +12 dB for type 1, which squares it.
    const double m = std::max (std::sqrt (u2 / (q * q) + (1.0 - u2) * (1.0 - u2)), 0.0001);

    double magnitude = 0.0;
    switch (filterType)
    {
        case 0: magnitude = 1.0 / m; break;
        case 1: magnitude = 1.0 / (m * m); break;
        case 2: magnitude = u2 / m; break;
        case 3: magnitude = (u / q) / m; break;
        case 4: magnitude = std::abs (1.0 - u2) / m; break;
        default: break;
    }

    // The 0.001 floor keeps the logarithm finite when the magnitude is 0, as for the notch at u =
    // 1.
    return std::clamp (20.0 * std::log10 (std::max (magnitude, 0.001)), -24.0, 18.0);
}

double responseColumnFrequency (double i, double n) noexcept
{
    return 20.0 * std::pow (1000.0, i / n);
}
