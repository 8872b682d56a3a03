#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The oscilloscope's arithmetic on a snapshot of the output ring: YIN pitch detection, the
// readout smoothing, the display window and its trigger, the level and the colours. Positions
// are ring positions that wrap modulo the ring's length (negative ones too).
namespace ScopeAnalysis
{
constexpr int ringSize = 16384;

// A snapshot of the ring and the position the next sample would be written to.
struct Snapshot
{
    const float* samples = nullptr; // ringSize values
    int writePos = 0;

    float at (long position) const noexcept;
    int newest() const noexcept { return writePos - 1; }
};

// Reusable working buffers: resized only when their length changes.
struct WorkBuffers
{
    std::vector<float> decimated, yin, filtered;
};

// YIN on the newest samples, decimated 4:1 (the mean of each four). Writes the frequency in Hz
// into frequency (0 when no period is found, or it lies outside 20..5000 Hz) and returns true;
// returns false and leaves frequency alone when the rate gives too few lags to analyse.
bool detectPitch (const Snapshot& ring, double sampleRate, WorkBuffers& work, float& frequency);

// One paint's step of the Auto readout: follows a detected pitch above 20 Hz (jumping to it from
// below 20 Hz), otherwise decays by 0.96 and drops to 0 below 15 Hz.
float smoothFrequency (float smoothed, float detected) noexcept;

// The samples shown: `length` samples from the fractional position `start`.
struct Window
{
    double start = 0.0;
    double length = 0.0;
};

// Snap mode: windowIndex 0..4 is 1/16, 1/8, 1/4, 1/2 and 1 bar (a tempo below 30 counts as 30),
// limited to 64..8192 samples, ending at the write position.
Window snapWindow (const Snapshot& ring, int windowIndex, double bpm, double sampleRate);

// Free mode: the newest 4096 samples.
Window freeWindow (const Snapshot& ring);

// Auto and MIDI modes with reference frequency k: three periods (two when three exceed 8192
// samples), 64..8192, started at the last rising zero crossing of the low-passed signal within
// one period before the window; 8192 untriggered samples when k is not above 20 Hz.
Window triggeredWindow (const Snapshot& ring, float k, double sampleRate, WorkBuffers& work);

// Root mean square of the window's samples (one sample for lengths below 2).
float levelRms (const Snapshot& ring, double start, double length);

// The waveform's colour for an RMS level: the accent blended toward amber up to 0.25, then amber
// blended toward red.
juce::Colour levelColour (juce::Colour accent, float level);

// "C", "C#", ... and the octave (note 60 is "C3"); empty for a negative note.
juce::String noteName (int noteNumber);

// The LEARN button's text for a followed note: its name from the learned note number, else
// from the nearest note of its frequency, else "LEARN".
juce::String learnButtonText (int noteNumber, float noteFrequency);
} // namespace ScopeAnalysis
