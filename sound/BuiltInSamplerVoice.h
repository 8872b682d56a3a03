#pragma once

#include "sound/Envelope.h"
#include "sound/SampleReader.h"
#include "sound/VoiceFilter.h"

struct SamplerSample;

// One monophonic voice of the built-in sampler: plays the engine's sample chromatically from
// its play start, with an AHDSR envelope, Hermite or linear interpolation, the sample's loop, a
// filter, and its channel's pitch bend and pressure. Audio thread only; the engine copies its
// settings in and points `sample` at the current sample at the start of every block.
struct BuiltInSamplerVoice
{
    EnvelopeSettings envelopeSettings { 0.005, 0.0, 0.1, 1.0, 0.05 };
    const SamplerSample* sample = nullptr;
    double sampleRate = 44100.0;
    int note = 60;
    float velocity = 0.0f; // note-on velocity / 127
    bool active = false;
    int octave = 0;        // -3..3
    int semitones = 0;     // -24..24
    double position = 0.0; // read position in frames of the file
    bool forward = true;   // direction of travel in a ping-pong loop
    bool hermiteInterpolation = true;
    Envelope envelope;
    VoiceFilter filter;
    double pitchBend = 0.0; // semitones, the channel's last bend
    double pressure = 0.0;  // 0..1, the channel's last pressure

    // Always a fresh start from the play start, with a new attack.
    void noteOn (int noteNumber, int velocity127) noexcept;
    void noteOff() noexcept;

    // Adds the next `count` samples into the two spans. Without a sample (or an empty one) the
    // voice neither sounds nor moves its envelope.
    void render (float* left, float* right, int count) noexcept;

    void stop() noexcept;

    // File frames read per output sample at the voice's note, bend and shifts.
    double playbackRate (int rootNote, double fileSampleRate) const noexcept;
};
