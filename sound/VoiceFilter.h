#pragma once

#include <cmath>

// tanh as plain arithmetic, with no library call and no branch, so that the same steps run on
// several voices' samples at once in vector registers (Value is double or a vector of doubles).
// It agrees with std::tanh to a few parts in 10^14, far finer than the float the drive stage
// rounds it to. For 0 <= a <= 20: expm1 (2a) comes from its Taylor series at 2a / 64 and six
// doublings, expm1 (2b) = u (u + 2), which keeps small values exact in relative terms; then
// tanh (a) = expm1 (2a) / (expm1 (2a) + 2).
template <typename Value>
inline Value tanhOfNonNegative (Value a) noexcept
{
    const Value b = a * (2.0 / 64.0);

    // b / 1! + b^2 / 2! + ... + b^15 / 15!
    Value u = b * (1.0 / 1307674368000.0) + 1.0 / 87178291200.0;
    u = u * b + 1.0 / 6227020800.0;
    u = u * b + 1.0 / 479001600.0;
    u = u * b + 1.0 / 39916800.0;
    u = u * b + 1.0 / 3628800.0;
    u = u * b + 1.0 / 362880.0;
    u = u * b + 1.0 / 40320.0;
    u = u * b + 1.0 / 5040.0;
    u = u * b + 1.0 / 720.0;
    u = u * b + 1.0 / 120.0;
    u = u * b + 1.0 / 24.0;
    u = u * b + 1.0 / 6.0;
    u = u * b + 0.5;
    u = u * b + 1.0;
    u = u * b;

    for (int i = 0; i < 6; ++i)
        u = u * (u + 2.0);

    return u / (u + 2.0);
}

// Beyond this tanh is 1 in double precision.
constexpr double tanhSaturation = 20.0;

// Not-a-number comes out as 1 with its sign, as in the vector form.
inline double driveTanh (double y) noexcept
{
    const double magnitude = std::abs (y);
    return std::copysign (tanhOfNonNegative (magnitude < tanhSaturation ? magnitude : tanhSaturation), y);
}

// One stage of the state-variable filter on input v with integrator states ic1 and ic2: returns
// the low-pass output, the band-pass one through `band`. Value is double or a vector of doubles
// (several voices' filters at once).
template <typename Value>
inline Value filterStage (Value v, Value& ic1, Value& ic2, Value a1, Value a2, Value a3, Value& band) noexcept
{
    const Value e = v - ic2;
    band = a1 * ic1 + a2 * e;
    const Value low = ic2 + a2 * ic1 + a3 * e;
    ic1 = 2.0 * band - ic1;
    ic2 = 2.0 * low - ic2;
    return low;
}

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

    // Filters one sample of each channel in place (left is channel 0, right channel 1), with
    // the settings looked at once.
    void processStereo (float& left, float& right) noexcept
    {
        if (! enabled)
            return;
        prepare();
        left = filterOne (left, 0);
        right = filterOne (right, 1);
    }

    // Works out the coefficients and the drive's gains if a setting changed since; the
    // sample functions do it themselves, renderers that read the coefficients call it first.
    void prepare() noexcept
    {
        if (coefficientsDirty)
            updateCoefficients();
        if (drive != shapedDrive)
            updateDrive();
    }

    // Whether the drive stage shapes the input (at or below 0.001 the input is left untouched).
    bool isDriven() const noexcept { return drive > 0.001; }

    // The drive stage: tanh (x * driveGain) * driveNormaliser, as of the last prepare().
    double getDriveGain() const noexcept { return driveGain; }
    double getDriveNormaliser() const noexcept { return driveNormaliser; }

    // Zeroes the integrator states of both channels and stages.
    void clearState() noexcept;

    // Takes a new cutoff and resonance, marking the coefficients dirty only when one changed.
    void setCutoffAndResonance (double newCutoff, double newResonance) noexcept;

    void setSampleRate (double newRate) noexcept;

private:
    void updateCoefficients() noexcept;

    void updateDrive() noexcept;

    // One stage on channel c: returns the low-pass output, the band-pass one through `band`.
    double stage (double v, int c, int s, double& band) noexcept
    {
        return filterStage (v, ic1eq[c][s], ic2eq[c][s], a1, a2, a3, band);
    }

    float filterOne (float input, int c) noexcept
    {
        float x = input;
        if (isDriven())
            x = (float) (driveTanh ((double) x * driveGain) * driveNormaliser);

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
