#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

// One column of the pitch spectrogram: its start in beats and a level 0..1 per MIDI note.
struct SpectrogramFrame
{
    double time = 0.0;
    std::array<float, 128> levels {};
};

// An imported audio file played along with the notes as a reference track, and (later) its
// pitch spectrogram. The file is kept as one mono channel aligned to the beats it was imported at.
class ReferenceAudio
{
public:
    ReferenceAudio() = default;
    ~ReferenceAudio();

    // Mix the file into the output while the transport plays (message thread writes, audio reads).
    std::atomic<bool> playing { false };
    std::atomic<float> gain { 0.5f };

    // Message thread. Remembers the file, its tempo and the beat of its first sample for the
    // analysis; returns at once.
    void startAnalysis (const juce::String& filePath, double bpm, double offsetBeats);
    bool isAnalyzing() const noexcept { return busy.load(); }
    float getAnalysisProgress() const noexcept { return progress.load(); }

    // Asks a running analysis to stop; changes nothing when none runs. Does not wait.
    void cancelAnalysis();

    bool hasSpectrogram() const;
    juce::String getFileName() const;

    // Empties the spectrogram, the file name and the decoded samples.
    void clear();

    // Replaces the decoded mono samples: the file's rate, the tempo it is aligned to and the beat
    // at which its first sample lies. Not the audio thread.
    void setSamples (std::vector<float> monoSamples, double fileSampleRate, double bpm, double offsetBeats);

    int getNumSamples() const noexcept { return numSamples.load(); }

    // Audio thread. Adds gain x sample to every channel; positions outside the file add nothing.
    // Never waits: while another thread is replacing the samples this block goes without them.
    void mixIntoBuffer (juce::AudioBuffer<float>& buffer, double beatAtBlockStart, double beatsPerSample);

private:
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> busy { false };
    std::atomic<bool> stopRequested { false };

    mutable std::mutex framesMutex;     // guards the spectrogram and the file name
    std::vector<SpectrogramFrame> frames;
    juce::String fileName;

    // The last analysis asked for (message thread only).
    struct AnalysisRequest
    {
        juce::String filePath;
        double bpm = 120.0;
        double offsetBeats = 0.0;
    };
    AnalysisRequest lastRequest;

    std::mutex samplesMutex;            // guards the fields below
    std::vector<float> monoSamples;
    double fileSampleRate = 44100.0;
    double bpm = 120.0;
    double offsetBeats = 0.0;
    std::atomic<int> numSamples { 0 };  // also read without the lock to skip an empty track

    JUCE_DECLARE_NON_COPYABLE (ReferenceAudio)
};
