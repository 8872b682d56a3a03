/*
 * Analyses a snapshot of a sample ring for a scope: pitch, the stretch to draw, loudness, and the
 * colour and text that go with them. detectPitch gives a raw frequency, with 0 for no pitch, which
 * smoothFrequency can steady from one call to the next. A frequency lets triggeredWindow line the
 * stretch up with the waveform and learnButtonText name a note. The caller keeps the WorkBuffers,
 * so their storage is reused between calls.
 */
#include "sound/ScopeAnalysis.h"

#include <algorithm>
#include <cmath>

namespace ScopeAnalysis
{
namespace
{
constexpr float yinThreshold = 0.15f;
constexpr double maxWindow = 8192.0;
constexpr double minWindow = 64.0;

void resizeIfNeeded (std::vector<float>& buffer, size_t length)
{
    if (buffer.size() != length)
        buffer.resize (length);
}

double limitWindow (double length) noexcept
{
    return juce::jlimit (minWindow, maxWindow, length);
}
} // namespace

float Snapshot::at (long position) const noexcept
{
    // The remainder of a negative position is negative in C++, so ringSize is added before the
    // second one: -1 reads the last slot.
    const long wrapped = ((position % ringSize) + ringSize) % ringSize;
    return samples[wrapped];
}

//==============================================================================
bool detectPitch (const Snapshot& ring, double sampleRate, WorkBuffers& work, float& frequency)
{
    if (! (sampleRate > 0.0))
        return false;

    const double decimatedRate = sampleRate * 0.25;
    // h is the period of 40 Hz in decimated samples. At 48 kHz the decimated rate is 12 kHz, so h
    // = 300, n = 600 and lags = 300, and x[j + tau] below stays inside n.
    const int h = (int) (decimatedRate / 40.0);
    const int n = std::min (2 * h, 2048);
    const int lags = n / 2;
    if (lags < 4)
        return false;

    resizeIfNeeded (work.decimated, (size_t) n);
    resizeIfNeeded (work.yin, (size_t) lags);

    const long first = (long) ring.writePos - 4L * n;
    for (int i = 0; i < n; ++i)
    {
        const long p = first + 4L * i;
        work.decimated[(size_t) i] = (ring.at (p) + ring.at (p + 1) + ring.at (p + 2) + ring.at (p + 3)) * 0.25f;
    }

    const float* x = work.decimated.data();
    float* yin = work.yin.data();
    yin[0] = 1.0f;
    double running = 0.0;

    for (int tau = 1; tau < lags; ++tau)
    {
        double difference = 0.0;
        for (int j = 0; j < lags; ++j)
        {
            const double delta = (double) x[j] - (double) x[j + tau];
            difference += delta * delta;
        }

        // Dividing by the mean difference of the lags so far keeps short lags from looking like a
        // match. Silence leaves the sum at 0 and gets 1, which counts as no pitch.
        running += difference;
        yin[tau] = running > 0.0 ? (float) (tau * difference / running) : 1.0f;
    }

    // Takes the first dip under the threshold, not the deepest, since multiples of the period dip
    // as well and would report a lower octave.
    int tau = 2;
    while (tau < lags && yin[tau] >= yinThreshold)
        ++tau;

    if (tau >= lags)
    {
        frequency = 0.0f;
        return true;
    }

    while (tau + 1 < lags && yin[tau + 1] < yin[tau])
        ++tau;

    double refined = tau;
    if (tau < lags - 1)
    {
        // Fits a parabola through the minimum and its neighbours. Values 0.2, 0.1 and 0.14 give
        // -0.06 / -0.28, moving the lag about 0.21 towards the lower neighbour.
        const double denominator = 2.0 * (2.0 * yin[tau] - yin[tau - 1] - yin[tau + 1]);
        if (std::abs (denominator) > 1.0e-9)
            refined = tau + (yin[tau + 1] - yin[tau - 1]) / denominator;
    }

    const double found = decimatedRate / refined;
    frequency = (found < 20.0 || found > 5000.0) ? 0.0f : (float) found;
    return true;
}

float smoothFrequency (float smoothed, float detected) noexcept
{
    // A first pitch is taken at once and later ones move the value by 8 percent: 440 then 450
    // gives 440.8. Without a pitch it fades by 4 percent a call, and drops to 0 below 15.
    if (detected > 20.0f)
        return smoothed < 20.0f ? detected : 0.92f * smoothed + 0.08f * detected;

    smoothed *= 0.96f;
    return smoothed < 15.0f ? 0.0f : smoothed;
}

//==============================================================================
Window snapWindow (const Snapshot& ring, int windowIndex, double bpm, double sampleRate)
{
    static constexpr double beats[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };
    const double length = limitWindow (60.0 / std::max (bpm, 30.0) * beats[juce::jlimit (0, 4, windowIndex)] * sampleRate);
    return { (double) (ring.writePos - (int) length), length };
}

Window freeWindow (const Snapshot& ring)
{
    return { (double) (ring.writePos - 4096), 4096.0 };
}

Window triggeredWindow (const Snapshot& ring, float k, double sampleRate, WorkBuffers& work)
{
    const bool locked = k > 20.0f && sampleRate > 0.0;
    const int period = locked ? (int) (sampleRate / k) : 0;

    double length = maxWindow;
    if (locked)
        length = limitWindow (3.0 * period <= maxWindow ? 3.0 * period : 2.0 * period);

    Window window { (double) (ring.newest() - (int) length), length };
    if (! locked)
        return window;

    const int search = period > 0 ? period : 256;
    // The search covers one period that ends a full window before the newest sample, so a window
    // starting at any crossing found here still has its whole length recorded.
    const long regionStart = (long) ring.newest() - search - (int) length;

    const double dt = 1.0 / sampleRate;
    // One-pole low-pass with its cutoff at 1.5 times k, which damps harmonics that would add
    // crossings of their own.
    const double alpha = dt / (dt + 1.0 / (2.0 * juce::MathConstants<double>::pi * 1.5 * k));

    resizeIfNeeded (work.filtered, (size_t) search + 1);
    auto& filtered = work.filtered;
    filtered[0] = ring.at (regionStart);
    for (int j = 1; j <= search; ++j)
        filtered[(size_t) j] = (float) (filtered[(size_t) j - 1] + alpha * (ring.at (regionStart + j) - filtered[(size_t) j - 1]));

    for (int j = search; j >= 1; --j)
    {
        const float before = filtered[(size_t) j - 1];
        const float after = filtered[(size_t) j];
        if (before <= 0.0f && after > 0.0f)
        {
            // Places the start between samples: -0.1 followed by 0.3 crosses a quarter of the way
            // along.
            window.start = (double) regionStart + j - 1 + (-before) / (after - before);
            break;
        }
    }

    return window;
}

float levelRms (const Snapshot& ring, double start, double length)
{
    int count = (int) length;
    if (count < 2)
        count = 1;

    const long first = (long) std::floor (start);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double v = ring.at (first + i);
        sum += v * v;
    }

    return (float) std::sqrt (sum / count);
}

juce::Colour levelColour (juce::Colour accent, float level)
{
    const juce::Colour amber (0xfffbbf24), red (0xffef4444);

    // Both ramps meet at amber at 0.25. A level of 0.125 is half-way to amber, and red is reached
    // at 0.5.
    if (level < 0.25f)
        return accent.interpolatedWith (amber, juce::jlimit (0.0f, 1.0f, 4.0f * level));

    return amber.interpolatedWith (red, std::min (1.0f, 4.0f * (level - 0.25f)));
}

juce::String noteName (int noteNumber)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // A negative number would give a negative index into the table. Note 60 becomes "C3" and note
    // 0 "C-2".
    if (noteNumber < 0)
        return {};

    return juce::String (names[noteNumber % 12]) + juce::String (noteNumber / 12 - 2);
}

juce::String learnButtonText (int noteNumber, float noteFrequency)
{
    if (noteNumber >= 0)
        return noteName (noteNumber);

    if (noteFrequency > 0.0f)
    {
        // 440 Hz gives 69, shown as "A3". Frequencies under about 8 Hz round to a negative note
        // and fall through to the plain label.
        const int nearest = (int) std::lround (69.0 + 12.0 * std::log2 (noteFrequency / 440.0));
        if (nearest >= 0)
            return noteName (nearest);
    }

    return "LEARN";
}
} // namespace ScopeAnalysis
