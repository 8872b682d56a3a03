/*
 * Loads an audio file whole into memory and finds, limits and previews a loop inside it. A loaded
 * sample starts as a one-shot whose loop spans the file; chooseAutomaticLoop only returns a better
 * range, which the caller stores through setLoopRange. The crossfade limit depends on the loop
 * stored at that moment, so the loop is set first. The preview buffer follows none of these edits
 * until buildCrossfade runs, and it stays empty while the mode is oneShot.
 */
#include "sound/SamplerSample.h"

#include "sound/AudioFileReading.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr int zeroCrossingReach = 256;
constexpr float zeroCrossingDeadBand = 1.0e-6f;

// A file rate outside this range is taken for a damaged header.
constexpr double lowestFileRate = 1000.0;
constexpr double highestFileRate = 1.0e6;

// The inner max keeps the upper bound valid for std::clamp on an empty file. The end is raised
// last, so a reversed range collapses to one sample: 900 to 200 in 1000 samples becomes 900 to
// 901.
std::pair<int, int> clampRange (int start, int end, int numSamples) noexcept
{
    const int first = std::clamp (start, 0, std::max (0, numSamples - 1));
    const int last = std::max (first + 1, std::min (end, numSamples));
    return { first, last };
}
} // namespace

juce::String sampleNameFromPath (const juce::String& path)
{
    const int separator = std::max (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    const int dot = path.lastIndexOfChar ('.');

    // A dot inside a folder name, or one that opens the file name, cuts nothing off: "a.b/kick"
    // gives "kick" and "a/.kick" gives ".kick".
    if (separator + 1 < dot)
        return path.substring (separator + 1, dot);
    return path.substring (separator + 1);
}

std::unique_ptr<SamplerSample> SamplerSample::loadFromFile (const juce::File& file, juce::int64 frameLimit)
{
    const auto reader = openAudioFileReader (file);
    if (reader == nullptr)
        return nullptr;

    const auto length = reader->lengthInSamples;
    const auto rate = reader->sampleRate;
    // The length is checked as 64 bits before it is narrowed to int, and the rate test is negated
    // so that NaN fails it too.
    if (length < 0 || length > std::min (frameLimit, maxFrames) || reader->numChannels < 1
        || ! (rate >= lowestFileRate && rate <= highestFileRate))
        return nullptr;

    try
    {
        auto sample = std::make_unique<SamplerSample>();
        sample->numSamples = (int) length;
        sample->numChannels = std::min ((int) reader->numChannels, maxChannels);
        sample->fileSampleRate = rate;
        sample->name = sampleNameFromPath (file.getFullPathName());
        sample->samples.setSize (sample->numChannels, sample->numSamples);
        sample->samples.clear();

        if (sample->numSamples > 0
            && ! reader->read (sample->samples.getArrayOfWritePointers(), sample->numChannels, 0, sample->numSamples))
            return nullptr;

        for (int c = 0; c < sample->numChannels; ++c)
            replaceNonFiniteSamples (sample->samples.getWritePointer (c), (size_t) sample->numSamples);
        sample->loopMode = oneShot;
        sample->loopStart = 0;
        sample->loopEnd = sample->numSamples;
        return sample;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

const float* SamplerSample::channelData (int channel) const noexcept
{
    return samples.getReadPointer (std::clamp (channel, 0, numChannels - 1));
}

int SamplerSample::findZeroCrossing (int index) const noexcept
{
    if (numSamples < 2)
        return index;

    const float* x = channelData (0);
    const int first = std::max (1, index - zeroCrossingReach);
    const int end = std::min (index + zeroCrossingReach, numSamples - 1);

    int best = index;
    int bestDistance = -1;
    for (int i = first; i < end; ++i)
    {
        // Both neighbours must clear the dead band, so faint noise is no crossing, and neither is
        // a passage through exact zero such as 0.5, 0, -0.5. The index kept is the first sample
        // after the change.
        const bool crosses = (x[i - 1] > zeroCrossingDeadBand && x[i] < -zeroCrossingDeadBand)
                             || (x[i - 1] < -zeroCrossingDeadBand && x[i] > zeroCrossingDeadBand);
        if (! crosses)
            continue;

        const int distance = std::abs (i - index);
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void SamplerSample::setLoopRange (int start, int end) noexcept
{
    const auto [first, last] = clampRange (start, end, numSamples);
    loopStart = first;
    loopEnd = last;
}

void SamplerSample::setPlayRange (int start, int end) noexcept
{
    const auto [first, last] = clampRange (start, end, numSamples);
    playStart = first;
    playEnd = last;
}

void SamplerSample::setCrossfadeLength (int length) noexcept
{
    // A loop from 100 to 1100 allows 500. A loop shortened later does not lower the stored value,
    // so buildCrossfade applies the limit again.
    crossfadeLength = std::clamp (length, 0, std::max (0, (loopEnd.load() - loopStart.load()) / 2));
}

void SamplerSample::buildCrossfade()
{
    const int start = loopStart, end = loopEnd, wanted = crossfadeLength;
    const int length = std::min (wanted, (end - start) / 2);

    if (loopMode == oneShot || start >= end || wanted <= 0 || length <= 0)
    {
        crossfade.setSize (0, 0);
        return;
    }

    constexpr double quarterTurn = 1.5707963267948966;
    crossfade.setSize (numChannels, length);

    const auto at = [this] (const float* x, int i) { return i >= 0 && i < numSamples ? x[i] : 0.0f; };

    for (int c = 0; c < numChannels; ++c)
    {
        const float* x = channelData (c);
        float* out = crossfade.getWritePointer (c);
        for (int j = 0; j < length; ++j)
        {
            // A single-sample blend sits half-way between the loop's end and its start.
            const double theta = length > 1 ? (double) j / (length - 1) * quarterTurn : quarterTurn / 2.0;
            // The squared weights add up to one, which holds the power steady for unrelated
            // signals. The blend runs from the loop's tail into its head: the first value is x[end
            // - length], the last is x[start + length - 1].
            out[j] = (float) (at (x, start + j) * std::sin (theta) + at (x, end - length + j) * std::cos (theta));
        }
    }
}

std::pair<int, int> chooseAutomaticLoop (const SamplerSample& sample)
{
    const int n = sample.numSamples;
    if (n < 100)
        return { 0, n };

    int a = sample.findZeroCrossing (n / 4);
    int b = sample.findZeroCrossing (n - n / 4);
    // Each search reaches up to 256 samples either way, so in a short file the two points can meet
    // or swap. With n = 1000 the seeds are 250 and 750, and a gap under 100 retries from 125 and
    // 875.
    if (b - a < n / 10)
    {
        a = sample.findZeroCrossing (n / 8);
        b = sample.findZeroCrossing (n - n / 8);
    }

    int start = 0, end = n;
    if (b > a + 64)
    {
        start = a;
        end = b;
    }

    const float* x = sample.channelData (0);
    // The slopes read one sample past each loop point, so the end must lie before the last sample.
    if (start > 0 && end < n - 1)
    {
        const bool rising = x[start + 1] - x[start] > 0.0f;
        if (rising != (x[end + 1] - x[end] > 0.0f))
        {
            const int reach = std::min ((end - start) / 4, 50);
            // Stops the end from moving back so far that the loop falls below a tenth of the file.
            const int lowest = start + n / 10;
            int best = -1, bestDistance = 0;

            for (int i = end - reach; i <= end + reach; ++i)
            {
                if (i < lowest || i >= n - 1)
                    continue;

                const bool signChange = (x[i] >= 0.0f) != (x[i + 1] >= 0.0f);
                // A nearly silent sample is accepted as well, since a seam there is hardly audible
                // even without a sign change.
                if (! (signChange || std::abs (x[i]) < 0.01f))
                    continue;
                if ((x[i + 1] - x[i] > 0.0f) != rising)
                    continue;

                const int distance = std::abs (i - end);
                if (best < 0 || distance < bestDistance)
                {
                    best = i;
                    bestDistance = distance;
                }
            }

            if (best >= 0)
                end = best;
        }
    }

    return { start, end };
}
