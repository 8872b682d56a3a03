#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <vector>

// One column of the pitch spectrogram: its start in beats and a level 0..1 per MIDI note
// (notes 21..107; every other entry stays 0).
struct SpectrogramFrame
{
    double time = 0.0;
    std::array<float, 128> levels {};
};

// The reference track's pitch spectrogram: 2048-sample Hann windows, one Goertzel filter per
// piano key on the FFT bin nearest the key's frequency, levels in dB mapped from -60..0 to 0..1.
namespace NoteLevelAnalysis
{
constexpr int windowSize = 2048;
constexpr int lowestNote = 21;
constexpr int highestNote = 107;

// Analysis hop in samples for a quality setting: 1 -> 512, 2 -> 256, 3 -> 128, 4 -> 64, else 256.
int hopForQuality (int quality) noexcept;

// How many frames a file of numSamples yields: one per hop while a whole window fits.
int frameCount (int numSamples, int hop) noexcept;

// The mono mix of every channel (the mean), in single precision.
std::vector<float> mixToMono (const juce::AudioBuffer<float>& audio);

// The per-key filters for one sample rate; analyses one window at a time.
class FrameAnalyser
{
public:
    explicit FrameAnalyser (double sampleRate);

    // The FFT bin of a key at this rate (nearest bin of a 2048-point transform).
    static int binForNote (int note, double sampleRate) noexcept;

    // Levels of the window starting at samples[0] (windowSize samples are read).
    void analyse (const float* samples, std::array<float, 128>& levels);

private:
    std::array<float, windowSize> window {};
    std::array<float, windowSize> windowed {};

    // Keys with a usable bin share one filter per distinct bin.
    std::vector<float> coefficients;      // 2 cos (2 pi k / N) per distinct bin
    std::vector<int> filterOfNote;        // per key 21..107: index into coefficients, -1 = level 0
    std::vector<float> state1, state2, magnitude;
};

// Every frame of a mono file, as times in beats (the file's first sample at offsetBeats, bpm
// the tempo it is aligned to). shouldStop is asked before each frame: when it says true the
// analysis returns false and out holds an incomplete list. progress (may be empty) is told the
// fraction of frames done after every tenth frame.
bool analyse (const std::vector<float>& mono, double sampleRate, double bpm, double offsetBeats, int hop,
              std::vector<SpectrogramFrame>& out, const std::function<bool()>& shouldStop,
              const std::function<void (float)>& progress);
} // namespace NoteLevelAnalysis
