#pragma once

#include <juce_core/juce_core.h>

class BuiltInSynthEngine;

// The built-in synth's settings as attributes of the saved state's root ("bisWave", "bisOct", ...).
void writeBuiltInSynthState (juce::XmlElement& root, const BuiltInSynthEngine& synth);

// Reads them back; the synth's setters clamp what they are given, and a missing or non-finite
// value takes its default.
void restoreBuiltInSynthState (const juce::XmlElement& root, BuiltInSynthEngine& synth);
