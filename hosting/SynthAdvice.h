#pragma once

#include "hosting/CatalogTypes.h"

#include <vector>

// What the program tells the user about a loaded synth's MPE setup.

// The generated notes for a synth the catalogue does not know.
juce::String genericSynthNotes (const juce::String& name);

// Tier from a synth's notes alone: 2 "no mpe"/"not supported"/"basic midi only", else 0
// "ready"/"out of the box"/"mpe presets", else 3 "may or may not", else 1.
CompatTier compatTierForNotes (const juce::String& notes);

// The notes for a loaded plug-in of this name: the first entry with the same name (ignoring
// case); else, of the entries with notes whose name is a whole word (or words) of the
// plug-in's name, the longest, the earlier on a tie; else genericSynthNotes.
juce::String findAdviceNotes (const std::vector<PluginEntry>& entries, const juce::String& pluginName);
