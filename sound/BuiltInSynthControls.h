#pragma once

#include <juce_core/juce_core.h>

class BuiltInSynthEngine;

// The eight built-in synth controls that parameter slots can drive, by target index:
// 0 "Cutoff", 1 "Resonance", 2 "Attack", 3 "Decay", 4 "Sustain", 5 "Release", 6 "Detune", 7 "Level".
constexpr int numBuiltInSynthControls = 8;

// The control's name, or an empty string for an index outside 0..7.
juce::String getBuiltInSynthControlName (int targetIndex);

// Applies a slot value v (0..1) to the control's setter through the control's own scaling.
// Returns false, touching nothing, for an index outside 0..7.
bool applyBuiltInSynthControl (BuiltInSynthEngine& synth, int targetIndex, float v);
