#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>
#include <vector>

// Signals, spectra and files the sound tests share.
namespace sound_test
{
constexpr double pi = 3.14159265358979323846;

inline double noteFrequency (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

inline std::vector<float> sineTone (double hz, double rate, int count, float amplitude = 0.5f)
{
    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / rate);
    return out;
}

// A band-limited sawtooth of `harmonics` harmonics.
inline std::vector<float> sawTone (double hz, double rate, int count, int harmonics, float amplitude = 0.5f)
{
    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        double v = 0.0;
        for (int n = 1; n <= harmonics; ++n)
            v += std::sin (2.0 * pi * n * hz * i / rate) / n;
        out[(size_t) i] = amplitude * (float) (v * 2.0 / pi);
    }
    return out;
}

// Frequency of the strongest spectral peak of count samples from `data`, Hann-windowed, zero-
// padded to 2^order, the peak refined by a parabola through the log magnitudes around it.
inline double spectralPeakHz (const float* data, int count, double rate, int order = 15)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> work ((size_t) size * 2, 0.0f);
    const int n = std::min (count, size);
    for (int i = 0; i < n; ++i)
        work[(size_t) i] = data[i] * (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / (n - 1)));

    fft.performFrequencyOnlyForwardTransform (work.data());

    int best = 1;
    for (int bin = 1; bin < size / 2 - 1; ++bin)
        if (work[(size_t) bin] > work[(size_t) best])
            best = bin;

    const double a = std::log (work[(size_t) best - 1] + 1e-20);
    const double b = std::log (work[(size_t) best] + 1e-20);
    const double c = std::log (work[(size_t) best + 1] + 1e-20);
    const double curvature = a - 2.0 * b + c;
    const double offset = curvature < 0.0 ? 0.5 * (a - c) / curvature : 0.0;
    return (best + offset) * rate / size;
}

inline double semitonesBetween (double hz, double referenceHz)
{
    return 12.0 * std::log2 (hz / referenceHz);
}

inline double rms (const float* data, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) data[i] * data[i];
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

// Writes the channels as a WAV file; true when written.
inline bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double rate, int bits = 24)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) channels.size(), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();

    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels.front().size());
}

// A fresh folder of its own under the test process's temporary folder, deleted with the object.
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("sound-test", {}, false))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace sound_test
