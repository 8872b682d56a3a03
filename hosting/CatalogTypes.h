#pragma once

#include <juce_core/juce_core.h>

#include <map>

// How well a plug-in plays MPE, as the synth browser's panels group them.
using CompatTier = int;

namespace CompatTiers
{
constexpr CompatTier mpeCompatible = 0;  // "MPE COMPATIBLE"; the server's "verified"
constexpr CompatTier basicMidiOnly = 1;  // "BASIC MIDI ONLY"; "compatible"
constexpr CompatTier notCompatible = 2;  // "NOT COMPATIBLE / EFFECTS": an effect or not a synth; "not_synth"
constexpr CompatTier unknown = 3;        // "UNKNOWN", the default; any other server word
} // namespace CompatTiers

// One listed plug-in, a plain value copied freely.
struct PluginEntry
{
    juce::String name;    // the bundle's file name without its extension
    juce::String path;    // full path of the .vst3 bundle (a folder, or a single file)
    CompatTier tier = CompatTiers::unknown;
    juce::String notes;   // MPE setup hint or reason; empty until rated
};

// One row of a compatibility table.
struct SynthCompatInfo
{
    CompatTier tier = CompatTiers::unknown;
    juce::String notes;   // may be empty, which still decides a rating
};

// Lower-case, trimmed plug-in names to their rows, in plain code-point order of the keys.
using CompatTable = std::map<juce::String, SynthCompatInfo>;
