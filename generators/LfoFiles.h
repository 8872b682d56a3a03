#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

// The LFO dialog's two small JSON files, both written as the framework's multi-line JSON text
// with CR LF line ends and no byte-order mark:
//   preset (.kqlfop):   "version" 1, "cycles", "depth", "shape" (a point list)
//   waveform (.kqwav):  "points" (a point list), "version" 1
// A point is an object with "t", "v", "hix", "hiy", "hox", "hoy" and "hb".
//
// Both come back from outside, so reading checks everything before the dialog uses it: a file
// that is too large, not JSON, or holds a shape that is not a sane one-cycle curve (numbers that
// are not finite or absurdly large, times outside 0..1 or out of order, too many points) is
// refused as a whole with a message saying why.

namespace LfoFileLimits
{
constexpr size_t maxFileBytes = 1u << 20;
constexpr size_t maxPoints = 1024;
constexpr double maxMagnitude = 1000.0; // values and handle offsets
constexpr int maxNesting = 16;          // the formats need 3 levels
} // namespace LfoFileLimits

inline const char* const lfoPresetExtension = ".kqlfop";
inline const char* const waveformExtension = ".kqwav";

// Documents / "Kestrelune" / "LFO Presets" (the home folder stands in for documents where there
// is none), created with any missing parent on every call.
juce::File getLfoPresetFolder();

// The preset files of a folder ("*.kqlfop", files only, not hidden, not in subfolders), in
// listing order.
juce::Array<juce::File> findLfoPresetFiles (const juce::File& folder);

// --- Writing -------------------------------------------------------------------------------

juce::var lfoPointToJson (const PitchPoint& point);
juce::String lfoPresetToJson (double cycles, double depth, const PointList& shape);
juce::String waveformToJson (const PointList& points);

// Write through a hidden temporary file that replaces the target only when complete; the
// result says whether the target now holds the new text.
juce::Result writeLfoPresetFile (const juce::File& target, double cycles, double depth, const PointList& shape);
juce::Result writeWaveformFile (const juce::File& target, const PointList& points);

// --- Reading -------------------------------------------------------------------------------

struct LfoPresetReadResult
{
    // A missing "cycles" or "depth" reads as 0 (the dialog's sliders bring it into range).
    double cycles = 0.0;
    double depth = 0.0;
    PointList shape; // empty when the file has no usable "shape": the current shape stays
    juce::String error;

    bool wasOk() const noexcept { return error.isEmpty(); }
};

struct WaveformReadResult
{
    PointList points; // at least one point when the read succeeded
    juce::String error;

    bool wasOk() const noexcept { return error.isEmpty(); }
};

LfoPresetReadResult parseLfoPreset (const void* data, size_t numBytes);
LfoPresetReadResult readLfoPresetFile (const juce::File& file);

WaveformReadResult parseWaveform (const void* data, size_t numBytes);
WaveformReadResult readWaveformFile (const juce::File& file);
