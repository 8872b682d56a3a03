#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The selectable glide lengths of joined notes, in beats.
struct JoinLengthStep
{
    const char* label;
    double beats;
};
extern const std::array<JoinLengthStep, 8> joinLengthSteps;

// The read-out of a fixed transition length: "Instant" below 0.05 beat, else "0.500 beats".
juce::String formatJoinLength (double beats);

// The read-out of a random range between two steps, e.g. "Inst – 1".
juce::String formatJoinRange (int minIndex, int maxIndex);
