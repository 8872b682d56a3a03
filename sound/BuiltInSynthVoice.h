#pragma once

#include "sound/Envelope.h"
#include "sound/VoiceFilter.h"
#include "sound/Wavetables.h"

#include <array>
#include <cstdint>

// One monophonic voice of the built-in wavetable synth: an AHDSR envelope, up to seven detuned
// wavetable oscillators spread across the stereo field, a filter, and the MPE pitch bend and
// pressure of its channel. The engine copies its settings into every voice; all of this runs on
// the audio thread.
struct BuiltInSynthVoice
{
    static constexpr int maxUnison = 7;

    EnvelopeSettings envelopeSettings;  // times never negative, sustain within 0..1
    const Wavetable* wavetable = nullptr; // the engine's table of the current waveform
    double sampleRate = 44100.0;
    int note = 60;
    float velocity = 0.0f;              // note-on velocity / 127
    bool active = false;
    int octave = 0;                     // -3..3
    int semitones = 0;                  // -24..24
    int unisonVoices = 1;               // 1..7
    double detune = 25.0;               // cents of the outermost oscillators
    double phaseRandom = 1.0;           // 0..1, scale of the random start phases
    double phase = 0.0;                 // 0..1, common start phase
    double tuningReference = 440.0;     // Hz of note 69
    std::array<double, maxUnison> unisonPhase {};
    uint32_t randomState = 1;
    Envelope envelope;
    VoiceFilter filter;
    double pitchBend = 0.0;             // semitones, the channel's last bend
    double pressure = 0.0;              // 0..1, the channel's last pressure

    // Starts the voice, or gives a sounding voice the new note without a new attack (a voice
    // in release comes back at the sustain level).
    void noteOn (int noteNumber, int velocity127) noexcept;

    // Releases the voice, whatever note it plays.
    void noteOff() noexcept;

    // Renders several voices side by side, four or eight at a time as the processor's vectors
    // allow, adding each voice's next `count` samples into the two spans in the order the
    // voices are given: the sums come out as if each voice were rendered after the other.
    // Inactive voices and voices without a table add nothing.
    static void renderTogether (BuiltInSynthVoice* const* voices, int numVoices, float* left, float* right, int count) noexcept;

    // Silent and idle at once (a change of sample rate): level 0, filter cleared.
    void stop() noexcept;

    // Pitch in Hz of the voice's note with its bend, octave and semitone shift.
    double frequency() const noexcept;

    // Next value of the voice's random generator, in [0, 1).
    double nextRandom() noexcept;

private:
    template <int, typename> friend struct SynthVoiceLanes;

    // Each oscillator's pitch ratio and pan gains, worked out again only when the unison count
    // or the detune changes.
    void updateSpread (int count) noexcept;

    // The unison count as played (1..7), with the spread worked out for it and the detune.
    int prepareSpread() noexcept;

    int spreadCount = 0;
    double spreadDetune = 0.0;
    std::array<double, maxUnison> detuneRatio {};
    std::array<double, maxUnison> panLeft {};
    std::array<double, maxUnison> panRight {};
};
