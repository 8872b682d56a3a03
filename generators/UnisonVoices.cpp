/*
 * Computes the pitch offsets of a unison stack and applies them to copies of a source note.
 * buildUnisonVoices takes one offset at a time from unisonVoiceOffsets and lets applyVoiceOffset
 * raise the copy's pitch curve, then its LFO regions, which are laid on the finished curve. The
 * depth curve scales each offset by 0 to 1 over the note's time. The remaining functions convert
 * and format detune values for display.
 */
#include "generators/UnisonVoices.h"

#include "engine/Curves.h"
#include "engine/LfoGenerator.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

std::vector<double> unisonVoiceOffsets (int voices, double detune)
{
    std::vector<double> offsets;
    if (voices < 2)
        return offsets;

    offsets.reserve ((size_t) voices);

    // Odd counts step by detune / k on both sides of a literal 0.0, so the middle voice has no
    // rounding error. Five voices at 2 st give k = 2 and the offsets -2, -1, 0, 1, 2.
    if (voices % 2 == 1)
    {
        const int k = (voices - 1) / 2;
        for (int n = k; n >= 1; --n)
            offsets.push_back (-detune * n / k);
        offsets.push_back (0.0);
        for (int i = 1; i <= k; ++i)
            offsets.push_back (detune * i / k);
    }
    else
    {
        // Even counts use odd multiples of detune / (voices - 1), which leaves the same gap across
        // the centre as elsewhere. Four voices at 2 st give -2, -0.67, 0.67, 2.
        const int m = voices / 2;
        const int b = voices - 1;
        for (int n = m; n >= 1; --n)
            offsets.push_back (-detune * (2 * n - 1) / b);
        for (int i = 1; i <= m; ++i)
            offsets.push_back (detune * (2 * i - 1) / b);
    }

    return offsets;
}

namespace
{
// A depth point turned into a pitch point scaled by the voice offset h: handles keep their x
// and scale their y by h.
PitchPoint scaledDepthPoint (const PitchPoint& depthPoint, double value, double h)
{
    // The caller works out the value, as it may include the source's own pitch. Handle heights go
    // from depth units to semitones: 0.5 with h = -2 becomes -1, so the shape flips for voices
    // below the source.
    PitchPoint p;
    p.time = depthPoint.time;
    p.value = value;
    if (depthPoint.hasHandles())
    {
        p.handleInX = depthPoint.handleInX;
        p.handleInY = depthPoint.handleInY * h;
        p.handleOutX = depthPoint.handleOutX;
        p.handleOutY = depthPoint.handleOutY * h;
        p.handlesBroken = depthPoint.handlesBroken;
    }
    return p;
}

void applyVoiceOffset (NoteData& voice, const NoteData& source, double h, const PointList& depth)
{
    auto& curve = voice.pitchPoints;

    // Without a depth curve, or for the centre voice, the whole curve moves by h and no depth
    // points are added. A note without a curve gets a flat one at h.
    if (depth.empty() || std::abs (h) < 0.0001)
    {
        if (curve.empty())
        {
            PitchPoint a, b;
            a.time = 0.0;
            a.value = h;
            b.time = 1.0;
            b.value = h;
            curve = { a, b };
        }
        else
        {
            for (auto& p : curve)
                p.value += h;
        }
    }
    else if (curve.empty())
    {
        // With no pitch curve in the source, the depth curve itself, scaled by h, becomes the
        // voice's curve.
        for (const auto& d : depth)
            curve.push_back (scaledDepthPoint (d, juce::jlimit (0.0, 1.0, d.value) * h, h));
    }
    else
    {
        // Existing points rise by the depth at their own time: a depth of 0.5 with h = 2 adds 1
        // semitone.
        for (auto& p : curve)
            p.value += juce::jlimit (0.0, 1.0, evaluatePitchCurve (depth, p.time)) * h;

        // Depth points between the source's points are added too, otherwise a bend drawn there
        // would be lost. The ends are skipped.
        for (const auto& d : depth)
        {
            if (! (d.time > 0.001 && d.time < 0.999))
                continue;

            // A point this close has already been raised by nearly the same depth, and a second
            // one beside it could make a kink.
            const bool nearExisting = std::any_of (curve.begin(), curve.end(),
                                                   [&] (const PitchPoint& p) { return std::abs (p.time - d.time) < 0.005; });
            if (nearExisting)
                continue;

            // Read the pitch from the untouched source: curve already holds the depth offset,
            // which would then count twice, and it is not sorted while points are being appended.
            const double value = evaluatePitchCurve (source.pitchPoints, d.time) + juce::jlimit (0.0, 1.0, d.value) * h;
            curve.push_back (scaledDepthPoint (d, value, h));
        }

        std::stable_sort (curve.begin(), curve.end(),
                          [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    }

    // Each region rides the voice's curve: its ends and the curve a part keeps of its whole move as
    // the curve does there (beyond the note, as at its nearest edge), and its wave is laid again on
    // the curve as the voice has it, as every edit lays it.
    const auto offsetAt = [&depth, h] (double t)
    { return depth.empty() || std::abs (h) < 0.0001 ? h : juce::jlimit (0.0, 1.0, evaluatePitchCurve (depth, juce::jlimit (0.0, 1.0, t))) * h; };
    // The curve must be final before this loop, because the rebuilt waves are laid on it.
    for (auto& region : voice.pitchLfos)
    {
        region.p0 += offsetAt (region.t0);
        region.p1 += offsetAt (region.t1);
        const auto stretch = WaveStretch::of (region);
        for (auto& p : region.waveBase)
            p.value += offsetAt (stretch.timeAt (p.time));
        // Comes last as it needs the raised ends and base points. A region without generated
        // points stays without them.
        if (! region.generatedPoints.empty())
            region.generatedPoints = generateLfoPoints (region, pitchWaveBase (curve, region.t0, region.p0, region.t1, region.p1));
    }
}
} // namespace

std::vector<NoteData> buildUnisonVoices (const NoteData& source, int voices, double detune, const PointList& depth)
{
    std::vector<NoteData> result;
    // Written as a negated comparison so that a NaN detune is rejected along with zero and
    // negative ones.
    if (voices <= 1 || ! (detune >= 0.0001))
        return result;

    for (const double h : unisonVoiceOffsets (voices, detune))
    {
        NoteData voice = source;
        applyVoiceOffset (voice, source, h, depth);
        result.push_back (std::move (voice));
    }

    return result;
}

double convertDetuneUnit (double value, bool fromCents, bool toCents) noexcept
{
    if (fromCents == toCents)
        return value;
    return toCents ? value * 100.0 : value / 100.0;
}

juce::String formatDetune (double value, bool cents)
{
    if (cents)
        return juce::String ((int) value) + " c";
    return juce::String (value, 2) + " st";
}

juce::String formatVoiceOffset (double o, bool cents)
{
    // Negative numbers bring their own minus sign; zero is shown with a plus, as "+0c".
    const juce::String sign = o >= 0.0 ? "+" : "";
    if (cents)
        return sign + juce::String (juce::roundToInt (o * 100.0)) + "c";
    return sign + juce::String (o, 2) + "st";
}
