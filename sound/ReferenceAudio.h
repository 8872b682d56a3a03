#pragma once

#include "sound/NoteLevelAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An imported audio file played along with the notes as a reference track, and its pitch
// spectrogram, which the piano roll draws behind the notes. The file is kept as one mono
// channel aligned to the beats it was imported at.
//
// Threads: the message thread starts, cancels and clears analyses and reads the frames for
// drawing; one worker thread per analysis decodes and analyses; the audio thread mixes. The
// audio thread never waits: a block that finds the samples being replaced goes without them.
// A worker publishes only while its analysis is still the newest one and was not cancelled.
class ReferenceAudio
{
public:
    ReferenceAudio() = default;
    ~ReferenceAudio();

    // Drawing and mixing settings (message thread writes, paint and audio thread read).
    std::atomic<float> overlayOpacity { 0.5f }; // 0..1
    std::atomic<float> thresholdDb { -45.0f };  // -60..0, levels below it are not drawn
    std::atomic<float> intensity { 1.5f };      // 0..4
    std::atomic<bool> playing { false };        // mix the file into the output
    std::atomic<float> gain { 0.5f };           // 0..1
    std::atomic<int> quality { 2 };             // analysis hop, see NoteLevelAnalysis::hopForQuality

    // Whether an analysis can read the file: an audio file of a format the track reads, not
    // empty. The commands that offer a scan ask it first.
    static bool canRead (const juce::File& file);

    // Message thread. Stops a running analysis (waiting up to 500 ms for it to notice) and
    // starts a new one on a thread of its own; does not wait for the new one.
    void startAnalysis (const juce::String& filePath, double bpm, double offsetBeats);
    bool isAnalyzing() const noexcept { return busy.load(); }
    float getAnalysisProgress() const noexcept { return progress.load(); }

    // Asks a running analysis to stop; from then on it publishes nothing. Returns whether a
    // stop had already been asked for; false when none runs. Does not wait.
    bool cancelAnalysis();

    bool hasSpectrogram() const;
    std::vector<SpectrogramFrame> getSpectrogramFrames() const;

    // Empties the spectrogram and the decoded samples. A running analysis is
    // not touched: cancel it first to keep its result out.
    void clear();

    // Replaces the decoded mono samples: the file's rate, the tempo it is aligned to and the beat
    // at which its first sample lies; only when `stillWanted`, asked under the samples' lock, says
    // so (always without one). The previous samples are freed afterwards, outside the lock. Not the
    // audio thread.
    bool setSamples (std::shared_ptr<const std::vector<float>> monoSamples, double fileSampleRate, double bpm,
                     double offsetBeats, const std::function<bool()>& stillWanted = {});

    int getNumSamples() const noexcept { return numSamples.load(); }

    // Audio thread. Adds gain x sample to every channel; positions outside the file add nothing.
    // Never waits: while another thread is replacing the samples this block goes without them.
    void mixIntoBuffer (juce::AudioBuffer<float>& buffer, double beatAtBlockStart, double beatsPerSample);

private:
    // One analysis: its own stop signal, so a newer start can stop it without the newer one's
    // flag being mistaken for its own.
    struct Run
    {
        int generation = 0;
        std::atomic<bool> stop { false };
        std::atomic<bool> finished { false };
        std::thread thread;
    };

    // The worker: decodes and analyses, publishing only while `run` is still the newest
    // analysis and not stopped. False when the file cannot be read or the run was stopped.
    void runAnalysisJob (Run& run, juce::String filePath, double bpm, double offsetBeats);
    bool analyseFile (Run& run, const juce::String& filePath, double bpm, double offsetBeats);
    bool isCurrent (const Run& run) const noexcept;
    void setProgressIfCurrent (const Run& run, float value);
    void joinFinishedRuns();

    std::atomic<float> progress { 0.0f };
    std::atomic<bool> busy { false };

    // Message thread only: every analysis still running (or not yet joined), newest last.
    std::vector<std::unique_ptr<Run>> runs;
    std::atomic<int> generation { 0 }; // of the newest analysis

    // Start and the worker's end change `busy` and `generation` together.
    std::mutex runLock;

    mutable std::mutex framesMutex;     // guards the spectrogram
    std::vector<SpectrogramFrame> frames;

    mutable std::mutex samplesMutex;    // guards the fields below
    std::shared_ptr<const std::vector<float>> monoSamples; // freed only by the message thread or a worker
    double fileSampleRate = 44100.0;
    double bpm = 120.0;
    double offsetBeats = 0.0;
    std::atomic<int> numSamples { 0 };  // also read without the lock to skip an empty track

    JUCE_DECLARE_NON_COPYABLE (ReferenceAudio)
};
