#pragma once

// One voice's state-variable filter (linear trapezoidal integration) with an optional drive
// stage in front, for the two stereo channels of a voice. The owner writes the settings
// directly; a change of sampleRate, cutoff or resonance must set coefficientsDirty so the
// coefficients are worked out again before the next sample.
struct VoiceFilter
{
    enum Mode : int
    {
        lowPass12 = 0,
        lowPass24 = 1, // two low-pass stages in series
        highPass12 = 2,
        bandPass12 = 3,
        notch = 4
    };

    double sampleRate = 44100.0;
    int mode = lowPass12;   // any other number passes the driven input through
    double cutoff = 20000.0; // Hz
    double resonance = 0.0;  // 0..1
    double drive = 0.0;      // 0..1
    bool enabled = false;    // off: samples pass unchanged
    bool coefficientsDirty = true;

    double g = 0.0, k = 2.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double ic1eq[2][2] {}; // [channel][stage]
    double ic2eq[2][2] {};

    // Filters one sample of channel 0 (left) or 1 (right); only the channel's lowest bit counts.
    float processSample (float input, int channel) noexcept;

    // Zeroes the integrator states of both channels and stages.
    void clearState() noexcept;

    // Takes a new cutoff and resonance, marking the coefficients dirty only when one changed.
    void setCutoffAndResonance (double newCutoff, double newResonance) noexcept;

    void setSampleRate (double newRate) noexcept;

private:
    void updateCoefficients() noexcept;
};
