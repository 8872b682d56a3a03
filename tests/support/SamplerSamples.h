#pragma once

#include "sound/SamplerSample.h"

#include <algorithm>
#include <memory>

// A sample record of the given audio at the file rate, as a loaded file makes it: loop over the
// whole of it, one-shot; the buffer's first two channels are kept.
inline std::unique_ptr<SamplerSample> makeSamplerSample (const juce::AudioBuffer<float>& audio, double rate,
                                                         const juce::String& name)
{
    auto sample = std::make_unique<SamplerSample>();
    sample->numChannels = juce::jlimit (1, SamplerSample::maxChannels, audio.getNumChannels());
    sample->numSamples = audio.getNumChannels() > 0 ? audio.getNumSamples() : 0;
    sample->samples.setSize (sample->numChannels, sample->numSamples);
    sample->samples.clear();
    for (int c = 0; c < std::min (sample->numChannels, audio.getNumChannels()); ++c)
        sample->samples.copyFrom (c, 0, audio, c, 0, sample->numSamples);

    sample->fileSampleRate = rate;
    sample->name = name;
    sample->loopEnd = sample->numSamples;
    return sample;
}
