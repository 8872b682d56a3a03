#include "sound/ReferenceAudio.h"

#include "sound/AudioFileReading.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <utility>
#include <limits>


ReferenceAudio::~ReferenceAudio()
{
    for (auto& run : runs)
        run->stop.store (true);

    // No worker outlives the track.
    for (auto& run : runs)
        if (run->thread.joinable())
            run->thread.join();
}

//==============================================================================
void ReferenceAudio::startAnalysis (const juce::String& filePath, double newBpm, double newOffsetBeats)
{
    // Ask the running analysis to stop and give it up to 500 ms to notice.
    if (! runs.empty())
    {
        runs.back()->stop.store (true);

        for (int attempt = 0; attempt < 100 && busy.load(); ++attempt)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    joinFinishedRuns();

    auto run = std::make_unique<Run>();

    {
        // Taken with both data locks, so a worker that checks it is still current while it
        // publishes either finishes publishing first or sees it has been overtaken.
        const std::lock_guard<std::mutex> samplesGuard (samplesMutex);
        const std::lock_guard<std::mutex> framesGuard (framesMutex);
        const std::lock_guard<std::mutex> runGuard (runLock);
        run->generation = generation.load() + 1;
        generation.store (run->generation);
        busy.store (true);
        progress.store (0.01f);
    }

    auto& started = *run;
    runs.push_back (std::move (run));
    started.thread = std::thread ([this, &started, path = filePath, newBpm, newOffsetBeats]
                                  { runAnalysisJob (started, path, newBpm, newOffsetBeats); });
}

bool ReferenceAudio::cancelAnalysis()
{
    if (! busy.load() || runs.empty())
        return false;

    const std::lock_guard<std::mutex> samplesGuard (samplesMutex);
    const std::lock_guard<std::mutex> framesGuard (framesMutex);
    return runs.back()->stop.exchange (true);
}

void ReferenceAudio::joinFinishedRuns()
{
    for (auto it = runs.begin(); it != runs.end();)
    {
        if ((*it)->finished.load())
        {
            if ((*it)->thread.joinable())
                (*it)->thread.join();
            it = runs.erase (it);
        }
        else
        {
            ++it; // still winding down after its stop; joined by a later start or the destructor
        }
    }
}

bool ReferenceAudio::isCurrent (const Run& run) const noexcept
{
    return run.generation == generation.load() && ! run.stop.load();
}

void ReferenceAudio::setProgressIfCurrent (const Run& run, float value)
{
    const std::lock_guard<std::mutex> guard (runLock);
    if (isCurrent (run))
        progress.store (value);
}

void ReferenceAudio::runAnalysisJob (Run& run, juce::String filePath, double analysisBpm, double analysisOffset)
{
    try
    {
        analyseFile (run, filePath, analysisBpm, analysisOffset);
    }
    catch (...)
    {
        // A file the decoder or the memory cannot cope with ends the analysis like an unreadable one.
    }

    {
        const std::lock_guard<std::mutex> guard (runLock);
        if (run.generation == generation.load())
            busy.store (false);
    }

    run.finished.store (true);
}

bool ReferenceAudio::analyseFile (Run& run, const juce::String& filePath, double analysisBpm, double analysisOffset)
{
    const int hop = NoteLevelAnalysis::hopForQuality (quality.load());
    const auto stopped = [&run] { return run.stop.load(); };

    std::vector<float> mono;
    double rate = 0.0;

    if (! decodeAudioFileToMono (juce::File (filePath), mono, rate, stopped))
    {
        if (! stopped())
            setProgressIfCurrent (run, 0.0f);
        return false;
    }

    setProgressIfCurrent (run, 0.15f);

    // The file is built outside the lock and swapped in, so mixing goes on while it decodes.
    // The analysis below reads the same samples through its own reference.
    const auto decoded = std::make_shared<const std::vector<float>> (std::move (mono));
    if (! setSamples (decoded, rate, analysisBpm, analysisOffset, [this, &run] { return isCurrent (run); }))
        return false;

    std::vector<SpectrogramFrame> newFrames;
    const bool complete = NoteLevelAnalysis::analyse (*decoded, rate, analysisBpm, analysisOffset, hop, newFrames, stopped,
                                                        [this, &run] (float done) { setProgressIfCurrent (run, done * 0.8f + 0.15f); });
    if (! complete)
        return false;

    {
        const std::lock_guard<std::mutex> guard (framesMutex);
        if (! isCurrent (run))
            return false;

        frames.swap (newFrames);
    }

    setProgressIfCurrent (run, 1.0f);
    return true;
}

//==============================================================================
bool ReferenceAudio::canRead (const juce::File& file)
{
    return openAnalysableAudioFile (file) != nullptr;
}

bool ReferenceAudio::hasSpectrogram() const
{
    const std::lock_guard<std::mutex> guard (framesMutex);
    return ! frames.empty();
}

std::vector<SpectrogramFrame> ReferenceAudio::getSpectrogramFrames() const
{
    const std::lock_guard<std::mutex> guard (framesMutex);
    return frames;
}

void ReferenceAudio::clear()
{
    std::vector<SpectrogramFrame> releasedFrames;
    {
        const std::lock_guard<std::mutex> guard (framesMutex);
        releasedFrames.swap (frames);
    }

    std::shared_ptr<const std::vector<float>> released; // freed after the lock
    {
        const std::lock_guard<std::mutex> guard (samplesMutex);
        released = std::exchange (monoSamples, nullptr);
        numSamples.store (0);
    }
}

bool ReferenceAudio::setSamples (std::shared_ptr<const std::vector<float>> samples, double newFileSampleRate, double newBpm,
                                 double newOffsetBeats, const std::function<bool()>& stillWanted)
{
    const auto count = samples != nullptr ? (int) samples->size() : 0;
    {
        const std::lock_guard<std::mutex> guard (samplesMutex);
        if (stillWanted && ! stillWanted())
            return false;

        std::swap (samples, monoSamples);
        fileSampleRate = newFileSampleRate;
        bpm = newBpm;
        offsetBeats = newOffsetBeats;
        numSamples.store (count);
    }
    // `samples` now holds the previous file and is freed here, outside the lock.
    return true;
}

void ReferenceAudio::mixIntoBuffer (juce::AudioBuffer<float>& buffer, double beatAtBlockStart, double beatsPerSample)
{
    if (! playing.load() || numSamples.load() <= 0)
        return;

    std::unique_lock<std::mutex> guard (samplesMutex, std::try_to_lock);
    if (! guard.owns_lock() || monoSamples == nullptr || monoSamples->empty())
        return;

    const auto& samples = *monoSamples;
    const float mixGain = gain.load();
    const double secondsPerBeat = 60.0 / bpm;
    const auto length = (double) samples.size();
    const int numChannels = buffer.getNumChannels();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double position = secondsPerBeat * (beatAtBlockStart + i * beatsPerSample - offsetBeats) * fileSampleRate;

        // Truncation toward zero; the comparison also rejects NaN and positions far outside int.
        if (! (position > -1.0 && position < length))
            continue;

        const float value = mixGain * samples[(size_t) (int) position];

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.addSample (channel, i, value);
    }
}
