#pragma once

#include <cmath>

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

    // Filters one sample of each channel in place: the same as processSample on channel 0 and
    // then on channel 1, with the settings looked at once.
    void processStereo (float& left, float& right) noexcept
    {
        if (! enabled)
            return;
        prepare();
        left = filterOne (left, 0);
        right = filterOne (right, 1);
    }

    // Zeroes the integrator states of both channels and stages.
    void clearState() noexcept;

    // Takes a new cutoff and resonance, marking the coefficients dirty only when one changed.
    void setCutoffAndResonance (double newCutoff, double newResonance) noexcept;

    void setSampleRate (double newRate) noexcept;

private:
    void updateCoefficients() noexcept;

    void prepare() noexcept
    {
        if (coefficientsDirty)
            updateCoefficients();
        if (drive != shapedDrive)
            updateDrive();
    }

    void updateDrive() noexcept;

    // One stage on channel c: returns the low-pass output, the band-pass one through `band`.
    double stage (double v, int c, int s, double& band) noexcept
    {
        const double e = v - ic2eq[c][s];
        band = a1 * ic1eq[c][s] + a2 * e;
        const double low = ic2eq[c][s] + a2 * ic1eq[c][s] + a3 * e;
        ic1eq[c][s] = 2.0 * band - ic1eq[c][s];
        ic2eq[c][s] = 2.0 * low - ic2eq[c][s];
        return low;
    }

    float filterOne (float input, int c) noexcept
    {
        float x = input;
        if (drive > 0.001) // at or below this the input is left untouched
            x = (float) (std::tanh ((double) x * driveGain) * driveNormaliser);

        const double in = x;
        double band = 0.0;
        const double low = stage (in, c, 0, band);

        switch (mode)
        {
            case lowPass12: return (float) low;
            case lowPass24:
            {
                double secondBand = 0.0;
                return (float) stage (low, c, 1, secondBand);
            }
            case highPass12: return (float) (in - k * band - low);
            case bandPass12: return (float) band;
            case notch: return (float) (in - k * band);
            default: return x;
        }
    }

    // The drive the two values below were worked out for (negative: none yet).
    double shapedDrive = -1.0;
    double driveGain = 1.0;       // 4 x drive + 1
    double driveNormaliser = 1.0; // 1 / tanh (driveGain), so full scale stays full scale
};
