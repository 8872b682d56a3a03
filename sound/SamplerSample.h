#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <utility>

// One audio file loaded whole for the built-in sampler, with the note at which it sounds at its
// own pitch, the range every note plays and its loop.
//
// The audio, its length, channel count, rate and name never change once the record is built.
// The root note, loop and play fields are edited on the message thread while the audio thread
// plays the sample, so each is an atomic of its own; the voices accept any combination of them.
struct SamplerSample
{
    enum LoopMode : int
    {
        oneShot = 0,
        forwardLoop = 1,
        pingPong = 2
    };

    // Longest file the sampler takes, in sample frames (about six minutes at 44.1 kHz); a
    // longer one fails to load rather than taking memory without bound.
    static constexpr juce::int64 maxFrames = juce::int64 (1) << 24;
    // The sampler plays the first two channels of a file and keeps only those.
    static constexpr int maxChannels = 2;

    juce::AudioBuffer<float> samples;   // numChannels x numSamples
    double fileSampleRate = 44100.0;
    int numSamples = 0;
    int numChannels = 1;                // channels kept: the file's, at most two
    juce::String name;                  // file name without folder and extension

    std::atomic<int> rootNote { 60 };
    std::atomic<int> loopMode { oneShot };
    std::atomic<int> loopStart { 0 };
    std::atomic<int> loopEnd { 0 };     // exclusive
    std::atomic<int> crossfadeLength { 512 };
    std::atomic<int> playStart { 0 };
    std::atomic<int> playEnd { 0 };     // exclusive; 0 or less: the end of the file

    // The loop's seam blended over crossfadeLength samples, for drawing (playback wraps plainly).
    juce::AudioBuffer<float> crossfade;

    SamplerSample() = default;

    // Message thread. Reads the whole file; nothing for an empty path, a folder, a missing file,
    // a format no reader takes, a file longer than frameLimit, a bad rate or a failed read.
    static std::unique_ptr<SamplerSample> loadFromFile (const juce::File& file, juce::int64 frameLimit = maxFrames);

    // The nearest sign change of channel 0 within 256 samples of index, or index itself.
    int findZeroCrossing (int index) const noexcept;

    // Loop start clamped into the file, end at least one past it and at most the file's end.
    void setLoopRange (int start, int end) noexcept;
    // The same rules for the range every note plays.
    void setPlayRange (int start, int end) noexcept;
    // Clamped to 0..half the loop's length.
    void setCrossfadeLength (int length) noexcept;

    // Rebuilds `crossfade` from the loop, the loop mode and crossfadeLength.
    void buildCrossfade();

    const float* channelData (int channel) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (SamplerSample)
};

// The name a sample takes from its file's path: what lies between the last folder separator
// ('/' or '\') and the last dot, or everything after the separator when the name has no dot.
juce::String sampleNameFromPath (const juce::String& path);

// Loop points for a sample without any: between zero crossings a quarter into the file and a
// quarter from its end (an eighth when those lie too close together), the end nudged to a
// crossing whose slope matches the start's; the whole file when it is short or nothing fits.
std::pair<int, int> chooseAutomaticLoop (const SamplerSample& sample);
