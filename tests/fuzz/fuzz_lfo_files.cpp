// Feeds arbitrary bytes to the LFO preset and waveform readers, as if they were a file's contents.
#include "generators/LfoFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
bool samePoints (const PointList& a, const PointList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].handleInX != b[i].handleInX
            || a[i].handleInY != b[i].handleInY || a[i].handleOutX != b[i].handleOutX
            || a[i].handleOutY != b[i].handleOutY || a[i].handlesBroken != b[i].handlesBroken)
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
        check (again.wasOk() && again.cycles == preset.cycles && again.depth == preset.depth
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
