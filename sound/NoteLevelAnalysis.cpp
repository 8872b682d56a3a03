/*
 * Turns a mono signal into spectrogram frames with a level for each piano key. The free analyse
 * function builds one FrameAnalyser for the sample rate, slides a window along the signal by the
 * hop and stores a frame for each position. The analyser prepares its window shape and filters
 * once and then reuses its buffers, so one instance must not analyse two windows at the same time.
 */
#include "sound/NoteLevelAnalysis.h"

#include <algorithm>
#include <cmath>

namespace NoteLevelAnalysis
{
namespace
{
constexpr int numKeys = highestNote - lowestNote + 1;

float keyFrequency (int note) noexcept
{
    // Equal temperament from note 69 at 440 Hz: note 21 gives 27.5 Hz.
    return (float) (440.0 * std::pow (2.0, (note - 69) / 12.0));
}
} // namespace

int hopForQuality (int quality) noexcept
{
    switch (quality)
    {
        case 1:  return 512;
        case 3:  return 128;
        case 4:  return 64;
        default: return 256;
    }
}

int frameCount (int numSamples, int hop) noexcept
{
    if (hop <= 0 || numSamples < windowSize)
        return 0;

    // With 4096 samples and a hop of 512 this is 2048 / 512 + 1 = 5.
    return (numSamples - windowSize) / hop + 1;
}

std::vector<float> mixToMono (const juce::AudioBuffer<float>& audio)
{
    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    std::vector<float> mono ((size_t) juce::jmax (0, length), 0.0f);

    if (channels <= 0)
        return mono;

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* source = audio.getReadPointer (ch);
        for (int i = 0; i < length; ++i)
            mono[(size_t) i] += source[i];
    }

    const float scale = (float) channels;
    for (auto& value : mono)
        value /= scale;

    return mono;
}

//==============================================================================
int FrameAnalyser::binForNote (int note, double sampleRate) noexcept
{
    // Adding 0.5 before the floor rounds to the nearest bin: note 69 at 44100 Hz gives 20.43, so
    // bin 20.
    return (int) std::floor (keyFrequency (note) * (float) windowSize / (float) sampleRate + 0.5f);
}

FrameAnalyser::FrameAnalyser (double sampleRate)
{
    for (int i = 0; i < windowSize; ++i)
        window[(size_t) i] = (float) ((1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * i / (windowSize - 1))) * 0.5);

    filterOfNote.assign ((size_t) numKeys, -1);
    std::vector<int> bins;

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        const int bin = binForNote (note, sampleRate);
        // Bin 0 and bins from half the window upwards are left out. At 192000 Hz note 21 falls on
        // bin 0, so it keeps -1 and its level stays 0.
        if (bin < 1 || bin > windowSize / 2 - 1)
            continue;

        // Low keys lie closer together than the bins: at 44100 Hz notes 21 and 22 both land on bin
        // 1, share one filter and so get equal levels.
        auto found = std::find (bins.begin(), bins.end(), bin);
        if (found == bins.end())
        {
            bins.push_back (bin);
            coefficients.push_back ((float) (2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * bin / windowSize)));
            // push_back may have moved the storage, so the iterator has to be taken again.
            found = bins.end() - 1;
        }

        filterOfNote[(size_t) (note - lowestNote)] = (int) (found - bins.begin());
    }

    state1.assign (coefficients.size(), 0.0f);
    state2.assign (coefficients.size(), 0.0f);
    magnitude.assign (coefficients.size(), 0.0f);
}

void FrameAnalyser::analyse (const float* samples, std::array<float, 128>& levels)
{
    for (int i = 0; i < windowSize; ++i)
        windowed[(size_t) i] = samples[i] * window[(size_t) i];

    const size_t filters = coefficients.size();
    // Filter state left from the previous window would leak into this one.
    std::fill (state1.begin(), state1.end(), 0.0f);
    std::fill (state2.begin(), state2.end(), 0.0f);

    float* s1 = state1.data();
    float* s2 = state2.data();
    const float* c = coefficients.data();

    // All filters advance together sample by sample; each one's arithmetic is the plain
    // Goertzel recurrence in the same order, so the loop over filters can be vectorised.
    for (int i = 0; i < windowSize; ++i)
    {
        const float x = windowed[(size_t) i];
        for (size_t f = 0; f < filters; ++f)
        {
            const float s = x + c[f] * s1[f] - s2[f];
            s2[f] = s1[f];
            s1[f] = s;
        }
    }

    for (size_t f = 0; f < filters; ++f)
    {
        const float power = s1[f] * s1[f] + s2[f] * s2[f] - c[f] * s1[f] * s2[f];
        // Rounding can take the power slightly below 0, which the square root would turn into NaN.
        magnitude[f] = std::sqrt (juce::jmax (0.0f, power));
    }

    levels.fill (0.0f);

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        const int filter = filterOfNote[(size_t) (note - lowestNote)];
        if (filter < 0)
            continue;

        // The floor keeps the logarithm finite in silence. A sine of amplitude 1 centred on a bin
        // reaches about a quarter of the window size, so -12 dB and a level near 0.8.
        const float db = 20.0f * std::log10 (juce::jmax (1.0e-10f, magnitude[(size_t) filter] / (float) windowSize));
        levels[(size_t) note] = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
    }
}

//==============================================================================
bool analyse (const std::vector<float>& mono, double sampleRate, double bpm, double offsetBeats, int hop,
              std::vector<SpectrogramFrame>& out, const std::function<bool()>& shouldStop,
              const std::function<void (float)>& progress)
{
    out.clear();

    const int numSamples = (int) juce::jmin (mono.size(), (size_t) std::numeric_limits<int>::max());
    const int frames = frameCount (numSamples, hop);
    const int total = juce::jmax (1, frames);
    out.reserve ((size_t) frames);

    FrameAnalyser analyser (sampleRate);
    // Tempo and sample rate both act as divisors, so they must be above 0.
    const double secondsPerBeat = 60.0 / bpm;

    // The same conditions as in frameCount, so the reserved space matches the frames stored; a hop
    // of 0 would never advance.
    for (int start = 0; hop > 0 && start + windowSize <= numSamples; start += hop)
    {
        if (shouldStop && shouldStop())
            return false;

        SpectrogramFrame frame;
        // At 48000 Hz and 120 bpm a beat lasts 0.5 s, so sample 24000 lies one beat after the
        // offset.
        frame.time = start / sampleRate / secondsPerBeat + offsetBeats;
        analyser.analyse (mono.data() + start, frame.levels);
        out.push_back (frame);

        // The last report can stay below 1: with 25 frames it is 20 / 25 = 0.8.
        if (progress && out.size() % 10 == 0)
            progress ((float) out.size() / (float) total);
    }

    return true;
}
} // namespace NoteLevelAnalysis
