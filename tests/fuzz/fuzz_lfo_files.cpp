// Feeds arbitrary bytes to the LFO preset and waveform readers, as if they were a file's contents.
#include "generators/LfoFiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The files' number form keeps about 16 significant digits (the format's text is fixed), so a
// value read back may differ from the one written in its last binary digits, never more.
bool nearlyEqual (double a, double b)
{
    return std::abs (a - b) <= 1.0e-12 * std::max (1.0, std::max (std::abs (a), std::abs (b)));
}

bool samePoints (const PointList& a, const PointList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (! nearlyEqual (a[i].time, b[i].time) || ! nearlyEqual (a[i].value, b[i].value)
            || ! nearlyEqual (a[i].handleInX, b[i].handleInX) || ! nearlyEqual (a[i].handleInY, b[i].handleInY)
            || ! nearlyEqual (a[i].handleOutX, b[i].handleOutX) || ! nearlyEqual (a[i].handleOutY, b[i].handleOutY)
            || a[i].handlesBroken != b[i].handlesBroken)
            return false;
    return true;
}

void check (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Whatever a reader accepts is a sane shape, and writing it and reading it back gives the
    // same values.
    const auto preset = parseLfoPreset (data, size);
    if (preset.wasOk())
    {
        check (preset.shape.size() <= LfoFileLimits::maxPoints);
        for (size_t i = 0; i < preset.shape.size(); ++i)
            check (preset.shape[i].time >= 0.0 && preset.shape[i].time <= 1.0
                   && (i == 0 || preset.shape[i - 1].time <= preset.shape[i].time));

        const auto text = lfoPresetToJson (preset.cycles, preset.depth, preset.shape);
        const auto again = parseLfoPreset (text.toRawUTF8(), text.getNumBytesAsUTF8());
        check (again.wasOk() && nearlyEqual (again.cycles, preset.cycles) && nearlyEqual (again.depth, preset.depth)
               && samePoints (again.shape, preset.shape));
    }

    const auto wave = parseWaveform (data, size);
    if (wave.wasOk())
    {
        check (! wave.points.empty() && wave.points.size() <= LfoFileLimits::maxPoints);
        const auto text = waveformToJson (wave.points);
        const auto again = parseWaveform (text.toRawUTF8(), text.getNumBytesAsUTF8());
        check (again.wasOk() && samePoints (again.points, wave.points));
    }
    return 0;
}
