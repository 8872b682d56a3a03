#pragma once

// The geometry of the two graphs both built-in panels draw: the AHDSR shape with its live
// marker, and the voice filter's magnitude response. Plain functions of the settings.

// Widths of the five envelope segments in a box of the given width. Each time takes its share
// of the total (the sustain shown as 0.2 s), at least 4 px (the hold none when it is 0.0001 s
// or less); then all five are scaled so that they fill the box exactly.
struct EnvelopeSegments
{
    float attack = 0.0f, hold = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;

    float holdStart() const noexcept    { return attack; }
    float decayStart() const noexcept   { return attack + hold; }
    float sustainStart() const noexcept { return attack + hold + decay; }
    float releaseStart() const noexcept { return attack + hold + decay + sustain; }
    float total() const noexcept        { return releaseStart() + release; }
};

EnvelopeSegments envelopeSegments (double attack, double hold, double decay, double release, float boxWidth) noexcept;

// Where along the shape (from its left edge) a voice's envelope stands: by state, from its level
// and the sustain level. Idle and unknown states stand at 0.
float envelopeMarkerOffset (const EnvelopeSegments& segments, int envelopeState, double level, double sustain) noexcept;

// The filter's level in dB, limited to -24..+18, at frequency ratio u = frequency / cutoff, for
// filter type 0 "LP 12", 1 "LP 24", 2 "HP 12", 3 "BP 12", 4 "Notch" (any other type is silent)
// and resonance 0..1.
double filterResponseDb (int filterType, double u, double resonance) noexcept;

// The frequency of column i of n columns spread logarithmically over 20 Hz .. 20 kHz.
double responseColumnFrequency (double i, double n) noexcept;
