#pragma once

#include <juce_core/juce_core.h>

// A length in beats shown as time at a tempo: below one second whole milliseconds ("63ms"),
// below ten seconds up to two decimals with trailing zeros dropped down to one ("1.25s",
// "1.5s", "1.0s"), from ten seconds one decimal ("12.0s").
juce::String formatBeatsAsTime (double beats, double bpm);
