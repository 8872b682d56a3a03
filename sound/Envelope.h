#pragma once

// Stages of a built-in voice's AHDSR envelope; the panels read them to draw where a voice is.
enum EnvelopeState : int
{
    envelopeIdle = 0,
    envelopeAttack = 1,
    envelopeHold = 2,
    envelopeDecay = 3,
    envelopeSustain = 4,
    envelopeRelease = 5
};

// Envelope times in seconds and the sustain level, as a voice plays them (never negative,
// sustain within 0..1).
struct EnvelopeSettings
{
    double attack = 0.005;
    double hold = 0.0;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.05;
};

// An AHDSR envelope stepped once per output sample. Attack rises linearly to 1; decay and
// release fall linearly at the rate of a full-scale fall in their time, from wherever the level
// is, so a release begun at half level takes half the release time.
struct Envelope
{
    int state = envelopeIdle;
    double level = 0.0;
    double holdCounter = 0.0; // samples spent holding

    // Advances one sample at the sample rate; returns false when the release has just ended
    // (the envelope is idle and the voice should stop).
    bool step (const EnvelopeSettings& settings, double sampleRate) noexcept;

    // From silence: attack from level 0.
    void start() noexcept;

    // Into release from any sounding stage.
    void release() noexcept;

    void reset() noexcept;

    bool isReleasing() const noexcept { return state == envelopeRelease; }
};
