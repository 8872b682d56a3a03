#include "sound/ReferenceAudio.h"

ReferenceAudio::~ReferenceAudio()
{
    stopRequested.store (true);
}

void ReferenceAudio::startAnalysis (const juce::String& filePath, double newBpm, double newOffsetBeats)
{
    lastRequest = { filePath, newBpm, newOffsetBeats };
}

void ReferenceAudio::cancelAnalysis()
{
    if (busy.load())
        stopRequested.exchange (true);
}

bool ReferenceAudio::hasSpectrogram() const
{
    const std::lock_guard<std::mutex> guard (framesMutex);
    return ! frames.empty();
}

juce::String ReferenceAudio::getFileName() const
{
    const std::lock_guard<std::mutex> guard (framesMutex);
    return fileName;
}

void ReferenceAudio::clear()
{
    {
        const std::lock_guard<std::mutex> guard (framesMutex);
        frames.clear();
        fileName.clear();
    }

    std::vector<float> released; // freed after the lock so the audio thread is kept out only briefly

    {
        const std::lock_guard<std::mutex> guard (samplesMutex);
        released.swap (monoSamples);
        numSamples.store (0);
    }
}

void ReferenceAudio::setSamples (std::vector<float> samples, double newFileSampleRate, double newBpm, double newOffsetBeats)
{
    const auto count = (int) samples.size();

    {
        const std::lock_guard<std::mutex> guard (samplesMutex);
        samples.swap (monoSamples);
        fileSampleRate = newFileSampleRate;
        bpm = newBpm;
        offsetBeats = newOffsetBeats;
        numSamples.store (count);
    }
    // `samples` now holds the previous file and is freed here, outside the lock.
}

void ReferenceAudio::mixIntoBuffer (juce::AudioBuffer<float>& buffer, double beatAtBlockStart, double beatsPerSample)
{
    if (! playing.load() || numSamples.load() <= 0)
        return;

    std::unique_lock<std::mutex> guard (samplesMutex, std::try_to_lock);
    if (! guard.owns_lock() || monoSamples.empty())
        return;

    const float mixGain = gain.load();
    const double secondsPerBeat = 60.0 / bpm;
    const auto length = (double) monoSamples.size();
    const int numChannels = buffer.getNumChannels();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double position = secondsPerBeat * (beatAtBlockStart + i * beatsPerSample - offsetBeats) * fileSampleRate;

        // Truncation toward zero; the comparison also rejects NaN and positions far outside int.
        if (! (position > -1.0 && position < length))
            continue;

        const float value = mixGain * monoSamples[(size_t) (int) position];

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.addSample (channel, i, value);
    }
}
