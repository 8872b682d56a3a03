#pragma once

#include "engine/NoteData.h"

#include <juce_core/juce_core.h>

#include <vector>

// The LFO dialog's ready-made settings: ten built-in presets (menu ids 1..10), a random shape
// (id 11) and the user's preset files (ids from 100).
struct LfoBuiltInPreset
{
    int id;
    juce::String name;
    PointList shape;
    bool tied;
    double cycles;
    double depth;
    int icon; // shape icon shown as selected afterwards, -1 to leave the selection as it is
};

inline constexpr int lfoRandomPresetId = 11;
inline constexpr int firstUserLfoPresetId = 100;

const std::vector<LfoBuiltInPreset>& lfoBuiltInPresets();

// Nullptr for ids outside 1..10.
const LfoBuiltInPreset* findLfoBuiltInPreset (int id);

// "🎲 Random"
juce::String lfoRandomPresetName();

struct RandomLfoShape
{
    PointList shape;
    int cycles = 1; // 1..8
};

// A random shape from the given generator: one of a smooth random curve, random steps, a
// jittered sine, triangle or saw, or one of three fixed wobbles. Both random candidates are
// drawn first, then the choice, then the jitter, then the cycle count.
RandomLfoShape makeRandomLfoShape (juce::Random& random);
